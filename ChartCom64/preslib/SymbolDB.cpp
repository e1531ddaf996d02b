/*
 * Imports the symbol definitions of one kind from the library text and files them under numbers,
 * then answers look-ups by number and by name. BuildSymbols gets the whole list from the importer
 * of its kind and passes each definition to File, which picks the number and updates the maps
 * together. The free functions at the end add the QUESMRK1 fallback that the class's own look-ups
 * do not have. Pointers they return belong to the table and end with the definition they point to.
 */
#include "preslib/SymbolDB.h"

#include "preslib/PresLibFile_Symbols.h"

#include <env/ContextScope.h>
#include <qvx/NumberWords.h>

#include <type_traits>

namespace s57 {

template <class E>
CSymbolDB<E>::CSymbolDB() : m_nextNumber(kFirstOtherNumber)
{
    // Sized before any symbol is entered: the look-ups run for every
    // instruction the drawing side parses.
    const auto buckets = NextPrime(static_cast<uint32_t>(2 * kBuiltInCount));
    m_symbols.reserve(buckets);
    m_numbers.reserve(buckets);
}

template <class E>
void CSymbolDB<E>::BuildSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                const CSymbolDB<SymbolPoint>& pointSymbols, std::vector<std::wstring>* problems)
{
    if (m_built)
        return;
    std::vector<CPresLibSymbol> definitions;
    // The kind is chosen at compile time, so each instantiation holds one importer call. The
    // context scope covers the import and not the filing below.
    if constexpr (std::is_same_v<E, SymbolArea>) {
        env::CContextScope scope(L"Building symbol table for Area features", L"", L"SymbolDB", 34);
        definitions = ImportAreaSymbols(text, length, monitor, pointSymbols, problems);
    } else if constexpr (std::is_same_v<E, SymbolLine>) {
        env::CContextScope scope(L"Building symbol table for Line features", L"", L"SymbolDB", 37);
        definitions = ImportLineSymbols(text, length, monitor, pointSymbols, problems);
    } else {
        env::CContextScope scope(L"Building symbol table for Point features", L"", L"SymbolDB", 40);
        definitions = ImportPointSymbols(text, length, monitor, pointSymbols, problems);
    }
    // Filing starts after the import has returned, so an exception from the importer leaves the
    // maps untouched and m_built false.
    for (const CPresLibSymbol& definition : definitions)
        File(definition);
    m_built = true;
}

template <class E>
void CSymbolDB<E>::File(const CPresLibSymbol& definition)
{
    const std::wstring& name = definition.Name();
    E builtIn{};
    if (FindBuiltInSymbol(name, builtIn)) {
        // Assigning here destroys an earlier definition of the same name, so a pointer got from
        // FindDefinition before this does not survive it.
        m_symbols[static_cast<int32_t>(builtIn)] = std::make_unique<CPresLibSymbol>(definition);
        m_numbers[name] = builtIn;
        return;
    }
    // Returning before the counter moves keeps the numbers free of gaps: for areas the first two
    // new names get 35 and 36, and a repeat of either uses up nothing.
    if (m_numbers.contains(name))
        return;
    const int32_t n = m_nextNumber++;
    m_numbers.emplace(name, static_cast<E>(n));
    m_names.emplace(n, name);
    m_symbols[n] = std::make_unique<CPresLibSymbol>(definition);
}

template <class E>
std::wstring CSymbolDB<E>::NameOf(E number) const
{
    const auto n = static_cast<int32_t>(number);
    // Built-in names come from the fixed list and are not in m_names. A number in the gap, such as
    // 25 to 34 for areas, is in neither and gives an empty name.
    if (n >= 0 && n < kBuiltInCount)
        return std::wstring(BuiltInSymbolName(number));
    const auto it = m_names.find(n);
    return it != m_names.end() ? it->second : std::wstring();
}

template <class E>
bool CSymbolDB<E>::FindNumber(std::wstring_view name, E& number) const
{
    const auto it = m_numbers.find(std::wstring(name));
    if (it == m_numbers.end())
        return false;
    number = it->second;
    return true;
}

template <class E>
const CPresLibSymbol* CSymbolDB<E>::FindDefinition(E number) const
{
    const auto it = m_symbols.find(static_cast<int32_t>(number));
    return it != m_symbols.end() ? it->second.get() : nullptr;
}

template <class E>
int32_t CSymbolDB<E>::NumberEnd() const
{
    int32_t end = 0;
    for (const auto& entry : m_symbols)
        end = std::max(end, entry.first + 1);
    return end;
}

// The member functions are defined in this source file, so these instantiations are what other
// units link against; a new kind needs its own line.
template class CSymbolDB<SymbolArea>;
template class CSymbolDB<SymbolLine>;
template class CSymbolDB<SymbolPoint>;

namespace {

template <class E>
const CPresLibSymbol* FindInTable(E id, const CSymbolDB<E>& table)
{
    if (const CPresLibSymbol* found = table.FindDefinition(id))
        return found;
    E fallback{};
    return table.FindNumber(L"QUESMRK1", fallback) ? table.FindDefinition(fallback) : nullptr;
}

template <class E>
E IdInTable(std::wstring_view name, const CSymbolDB<E>& table)
{
    E number{};
    // A failed FindNumber leaves the number alone, so the second call can reuse the same variable.
    if (table.FindNumber(name, number) || table.FindNumber(L"QUESMRK1", number))
        return number;
    // A number no table gives out.
    return static_cast<E>(CSymbolDB<E>::kBuiltInCount);
}

} // namespace

const CPresLibSymbol* FindSymbol(SymbolPoint id, const CSymbolDB_Point& table) { return FindInTable(id, table); }
const CPresLibSymbol* FindLineStyle(SymbolLine id, const CSymbolDB_Line& table) { return FindInTable(id, table); }
const CPresLibSymbol* FindPattern(SymbolArea id, const CSymbolDB_Area& table) { return FindInTable(id, table); }
SymbolPoint GetSymbolId(std::wstring_view name, const CSymbolDB_Point& table) { return IdInTable(name, table); }
SymbolLine GetLineStyleId(std::wstring_view name, const CSymbolDB_Line& table) { return IdInTable(name, table); }
SymbolArea GetPatternId(std::wstring_view name, const CSymbolDB_Area& table) { return IdInTable(name, table); }
std::wstring GetBuiltInSymbolName(SymbolPoint id, const CSymbolDB_Point& table) { return table.NameOf(id); }
std::wstring GetBuiltInLineStyleName(SymbolLine id, const CSymbolDB_Line& table) { return table.NameOf(id); }
std::wstring GetBuiltInPatternName(SymbolArea id, const CSymbolDB_Area& table) { return table.NameOf(id); }

void ShiftPatternPhases(std::vector<PatternPhase>& phases, const CSymbolDB_Area& patterns,
                        const std::function<void(const CPresLibSymbol& pattern, PatternPhase& phase)>& step)
{
    // The vector grows but never shrinks, and phases already reached are kept.
    if (phases.size() < patterns.DefinitionCount())
        phases.resize(patterns.DefinitionCount(), PatternPhase{0, 0});
    // Numbers without a definition are skipped and keep their phase.
    for (size_t n = 0; n < phases.size(); ++n)
        if (const CPresLibSymbol* pattern = patterns.FindDefinition(static_cast<SymbolArea>(n)))
            step(*pattern, phases[n]);
}

} // namespace s57
