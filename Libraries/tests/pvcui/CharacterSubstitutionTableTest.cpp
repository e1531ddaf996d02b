#include <pvcui/CharacterSubstitutionTable.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

using pvcui::CCharacterSubstitutionTable;
using T = CCharacterSubstitutionTable;

namespace {

TEST(CharacterSubstitutionTable, TheThreeSetsHoldTheirEntries)
{
    T table;
    pvcui::MakeDefaultTable(table);
    EXPECT_EQ(table.Count(), 12u);
    pvcui::MakeDatabaseTable(table);
    EXPECT_EQ(table.Count(), 16u);
    pvcui::MakeInputTable(table);
    EXPECT_EQ(table.Count(), 43u);
    // Insertion order within a kind.
    EXPECT_EQ(table.Substitutes(T::SecondSymbol),
              (std::vector<std::wstring>{L"\u2033", L"\"", L"\u201D", L"\u0384\u0384", L"''", L"\u2019\u2019"}));
    EXPECT_EQ(table.Substitutes(T::LatitudeLabel),
              (std::vector<std::wstring>{L"Sit. Lat.", L"Lat.:", L"Lat.", L"S Lat."}));
    // The builders leave the flags to the owner.
    EXPECT_TRUE(table.LatitudePositiveNorth && table.LongitudePositiveEast);
}

void ExpectRefused(T& table, T::ECharacter kind, const std::wstring& text, const std::wstring& detail, int line)
{
    const size_t before = table.Count();
    try {
        table.Add(kind, text);
        ADD_FAILURE() << "accepted " << static_cast<int>(kind);
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Cannot use the same character for a space and something else");
        EXPECT_EQ(e.GetDetail(), detail);
        EXPECT_EQ(e.GetSourceFile(), L"CharacterSubstitutionTable");
        EXPECT_EQ(e.GetSourceLine(), line);
    }
    EXPECT_EQ(table.Count(), before);
}

TEST(CharacterSubstitutionTable, ASpaceIsNeverSharedWithAnotherKind)
{
    for (auto build : {&pvcui::MakeDefaultTable, &pvcui::MakeDatabaseTable, &pvcui::MakeInputTable}) {
        T table;
        build(table);
        const size_t n = table.Count();
        table.Add(T::Space, L" ");
        EXPECT_EQ(table.Count(), n);
        ExpectRefused(table, T::Space, L"N", L"expected(5) substitute(N)", 122);
    }
    T database;
    pvcui::MakeDatabaseTable(database);
    ExpectRefused(database, T::DecimalPoint, L",", L"expected(4) substitute(,)", 134);
    database.Add(T::CoordinateSeparator, L",");
    database.Add(T::NumberSeparator, L",");
    EXPECT_EQ(database.Count(), 18u);
}

TEST(CharacterSubstitutionTable, ADuplicateOfAnotherKindIsAddedAgain)
{
    T table;
    pvcui::MakeDefaultTable(table);
    table.Add(T::DegreeSymbol, L"\u00B0");
    EXPECT_EQ(table.Substitutes(T::DegreeSymbol), (std::vector<std::wstring>{L"\u00B0", L"\u00B0"}));
    pvcui::CTextPosition p = pvcui::CTextPosition::AtStart(L"\u00B0x");
    EXPECT_TRUE(table.Match(T::DegreeSymbol, p, p.End()));
    EXPECT_EQ(p.Index(), 1u);
}

TEST(CharacterSubstitutionTable, MatchTakesTheLongestSubstituteWithinTheLimit)
{
    T table;
    pvcui::MakeInputTable(table);
    const std::wstring text = L"Sit. Lat.:50";
    pvcui::CTextPosition p = pvcui::CTextPosition::AtStart(text);
    EXPECT_TRUE(table.Match(T::LatitudeLabel, p, p.End()));
    EXPECT_EQ(p.Index(), 9u);
    // Two apostrophes are a second symbol, one a minute symbol.
    pvcui::CTextPosition q = pvcui::CTextPosition::AtStart(L"''");
    EXPECT_TRUE(table.Match(T::SecondSymbol, q, q.End()));
    EXPECT_EQ(q.Index(), 2u);
    // A limit before the end hides the rest of the text.
    pvcui::CTextPosition r = pvcui::CTextPosition::AtStart(L"Lat.");
    pvcui::CTextPosition limit = r;
    limit.Advance(3);
    EXPECT_FALSE(table.Match(T::LatitudeLabel, r, limit));
    EXPECT_EQ(r.Index(), 0u);
}

} // namespace
