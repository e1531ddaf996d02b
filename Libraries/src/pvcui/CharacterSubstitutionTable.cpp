/*
 * Keeps, for each kind of character, the texts that may stand for it, and fills such a table with
 * one of three ready sets. Entries go in through Add, which refuses a text that would mean both a
 * space and something else, with an exception for the two separator kinds. Add judges an entry
 * against those already stored, so the order of calls matters. The Make functions empty the table
 * first, so its earlier contents are lost.
 */
#include <pvcui/CharacterSubstitutionTable.h>

#include <env/Exception.h>

namespace pvcui {

namespace {

constexpr const wchar_t* kCharacterSubstitutionTableUnit = L"CharacterSubstitutionTable";
constexpr int kSpaceTakenLine = 122;
constexpr int kIsSpaceLine = 134;

[[noreturn]] void ThrowSharedSpace(int32_t expected, const std::wstring& substitute, int line)
{
    throw env::CExceptionUser(L"Cannot use the same character for a space and something else",
                              env::FormatNamedValue(L"expected", env::IntToText(expected)) + L" " +
                                  env::FormatNamedValue(L"substitute", substitute),
                              kCharacterSubstitutionTableUnit, line);
}

using T = CCharacterSubstitutionTable;

void AddDefaultSet(T& table)
{
    table.Add(T::DegreeSymbol, L"\u00B0");
    table.Add(T::DecimalPoint, L"\u00B7");
    table.Add(T::MinuteSymbol, L"\u2032");
    table.Add(T::SecondSymbol, L"\u2033");
    // The space comes before the separators that share its text.
    table.Add(T::Space, L" ");
    table.Add(T::MinusSign, L"-");
    table.Add(T::CoordinateSeparator, L" ");
    table.Add(T::NumberSeparator, L" ");
    table.Add(T::North, L"N");
    table.Add(T::East, L"E");
    table.Add(T::South, L"S");
    table.Add(T::West, L"W");
}

} // namespace

// Throws before anything is stored, so a refused entry leaves the table as it was.
void CCharacterSubstitutionTable::Add(ECharacter expected, const std::wstring& substitute)
{
    auto hasPair = [this](int32_t kind, const std::wstring& text) {
        const auto range = m_substitutes.equal_range(kind);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == text)
                return true;
        return false;
    };

    // A new space text must be unused by every kind, separators included. With L" " already stored
    // as CoordinateSeparator, adding it as Space throws, while the reverse order succeeds.
    if (expected == Space) {
        // This test has to come first: a repeated space would otherwise find itself in the scan
        // below and throw.
        if (hasPair(Space, substitute))
            return;
        for (const auto& entry : m_substitutes)
            if (entry.second == substitute)
                ThrowSharedSpace(expected, substitute, kSpaceTakenLine);
    } else if (expected != CoordinateSeparator && expected != NumberSeparator) {
        if (hasPair(Space, substitute))
            ThrowSharedSpace(expected, substitute, kIsSpaceLine);
    }
    // Repeats are filtered for Space alone; another kind given the same text twice keeps both.
    m_substitutes.emplace(expected, substitute);
}

std::vector<std::wstring> CCharacterSubstitutionTable::Substitutes(ECharacter kind) const
{
    std::vector<std::wstring> texts;
    const auto range = m_substitutes.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        texts.push_back(it->second);
    return texts;
}

void MakeDefaultTable(CCharacterSubstitutionTable& table)
{
    table.RemoveAll();
    AddDefaultSet(table);
}

void MakeDatabaseTable(CCharacterSubstitutionTable& table)
{
    MakeDefaultTable(table);
    // No default entry is a comma, so the scan in Add passes. From here on, adding a comma as a
    // decimal point would throw.
    table.Add(T::Space, L",");
    table.Add(T::MinuteSymbol, L"'");
    table.Add(T::SecondSymbol, L"\"");
    table.Add(T::DecimalPoint, L".");
}

void MakeInputTable(CCharacterSubstitutionTable& table)
{
    MakeDefaultTable(table);
    for (const wchar_t* text : {L"\u00BA", L"\u02DA", L"\u2070"})
        table.Add(T::DegreeSymbol, text);
    // Comma and full stop serve as decimal point and as coordinate separator alike. Add permits
    // that because neither is a space in this table.
    for (const wchar_t* text : {L".", L"\u2022", L","})
        table.Add(T::DecimalPoint, text);
    for (const wchar_t* text : {L"\u00B4", L"'", L"\u2019", L"\u0384"})
        table.Add(T::MinuteSymbol, text);
    for (const wchar_t* text : {L"\"", L"\u201D", L"\u0384\u0384", L"''", L"\u2019\u2019"})
        table.Add(T::SecondSymbol, text);
    for (const wchar_t* text : {L",", L"\n", L"/", L"- ", L".", L"\t"})
        table.Add(T::CoordinateSeparator, text);
    table.Add(T::East, L"\u00C5");
    table.Add(T::NumberSeparator, L"-");
    for (const wchar_t* text : {L"Sit. Lat.", L"Lat.:", L"Lat.", L"S Lat."})
        table.Add(T::LatitudeLabel, text);
    for (const wchar_t* text : {L"Sit. Long.", L"Long.", L"Long.:", L"S Long."})
        table.Add(T::LongitudeLabel, text);
}

} // namespace pvcui
