// The symbol databases of one presentation library: its area patterns, line
// styles and point symbols, each filed under a number of its kind's
// enumeration (SymbolEnums.h). A built-in name keeps its built-in number; a
// name the built-in list does not know gets the next number from the
// built-in count + 10 (area 35, line 66, point 624) in the order of its
// first definition. The database owns its definitions.
//
// The look-ups by number and by name fall back to QUESMRK1 of the same
// table; only a table without QUESMRK1 gives nothing (a null definition, or
// the built-in count as a number, which finds nothing).
#pragma once

#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolEnums.h"

#include <plat/gdi/Types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {

template <class E>
inline constexpr int32_t kBuiltInSymbolCount = 0;
template <>
inline constexpr int32_t kBuiltInSymbolCount<SymbolArea> = kSymbolAreaCount;
template <>
inline constexpr int32_t kBuiltInSymbolCount<SymbolLine> = kSymbolLineCount;
template <>
inline constexpr int32_t kBuiltInSymbolCount<SymbolPoint> = kSymbolPointCount;

template <class E>
class CSymbolDB {
public:
    static constexpr int32_t kBuiltInCount = kBuiltInSymbolCount<E>;
    static constexpr int32_t kFirstOtherNumber = kBuiltInCount + 10;

    CSymbolDB();
    CSymbolDB(const CSymbolDB&) = delete;
    CSymbolDB& operator=(const CSymbolDB&) = delete;

    bool IsBuilt() const { return m_built; }
    // Reads the text's definitions of this kind and files them, once; later
    // calls do nothing. pointSymbols is the library's point symbol table,
    // through which the definitions' symbol calls are resolved. A malformed
    // definition throws env::CExceptionUser and files nothing of the text;
    // with problems given it is left out and described there instead.
    void BuildSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                      const CSymbolDB<SymbolPoint>& pointSymbols, std::vector<std::wstring>* problems = nullptr);

    // Files a copy of a definition under its name: a built-in name under its
    // number (a later definition replaces an earlier one), another name
    // under the next number, unless it was filed before (the first stays).
    void File(const CPresLibSymbol& definition);

    // The built-in name below the built-in count, whether or not the
    // library defines it; a name filed under a later number; else empty.
    std::wstring NameOf(E number) const;
    // The number of a name the library defines (exact, case-sensitive).
    bool FindNumber(std::wstring_view name, E& number) const;
    // The definition under a number; null when there is none.
    const CPresLibSymbol* FindDefinition(E number) const;

    size_t DefinitionCount() const { return m_symbols.size(); }
    // One past the highest number a definition is filed under; 0 when none is.
    int32_t NumberEnd() const;
    E NextNumber() const { return static_cast<E>(m_nextNumber); }

private:
    bool m_built = false;
    int32_t m_nextNumber;
    std::unordered_map<int32_t, std::unique_ptr<CPresLibSymbol>> m_symbols;
    std::unordered_map<std::wstring, E> m_numbers;
    std::unordered_map<int32_t, std::wstring> m_names;
};

using CSymbolDB_Area = CSymbolDB<SymbolArea>;
using CSymbolDB_Line = CSymbolDB<SymbolLine>;
using CSymbolDB_Point = CSymbolDB<SymbolPoint>;

// Definitions by number, QUESMRK1 of the table for a number without one.
const CPresLibSymbol* FindSymbol(SymbolPoint id, const CSymbolDB_Point& table);
const CPresLibSymbol* FindLineStyle(SymbolLine id, const CSymbolDB_Line& table);
const CPresLibSymbol* FindPattern(SymbolArea id, const CSymbolDB_Area& table);
// Numbers by name, the number of QUESMRK1 for a name the table lacks.
SymbolPoint GetSymbolId(std::wstring_view name, const CSymbolDB_Point& table);
SymbolLine GetLineStyleId(std::wstring_view name, const CSymbolDB_Line& table);
SymbolArea GetPatternId(std::wstring_view name, const CSymbolDB_Area& table);
// The name the table gives a number.
std::wstring GetBuiltInSymbolName(SymbolPoint id, const CSymbolDB_Point& table);
std::wstring GetBuiltInLineStyleName(SymbolLine id, const CSymbolDB_Line& table);
std::wstring GetBuiltInPatternName(SymbolArea id, const CSymbolDB_Area& table);

// The fill phase of one area pattern, element n of the drawing list's
// vector being that of pattern number n.
using PatternPhase = plat::gdi::PointF;
// Grows the phases to at least the number of patterns the table holds,
// with (0, 0), then hands every pattern whose number lies below the
// vector's size, with its phase, to the step (the pattern's phase shift).
void ShiftPatternPhases(std::vector<PatternPhase>& phases, const CSymbolDB_Area& patterns,
                        const std::function<void(const CPresLibSymbol& pattern, PatternPhase& phase)>& step);

} // namespace s57
