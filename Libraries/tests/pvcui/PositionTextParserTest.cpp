#include <pvcui/CharacterSubstitutionTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using pvcui::CCharacterSubstitutionTable;

namespace {

CCharacterSubstitutionTable InputTable()
{
    CCharacterSubstitutionTable table;
    pvcui::MakeInputTable(table);
    return table;
}

TEST(PositionTextParser, AcceptedTexts)
{
    const CCharacterSubstitutionTable table = InputTable();
    struct Row { const wchar_t* text; double lat; double lon; };
    // Worked examples of typed positions: symbols, spaces, commas, signs and stray characters.
    const Row rows[] = {
        {L"50°30.5'N 1°20.25'W", 50.5 + 0.5 / 60, -(1 + 20.25 / 60)},
        {L"50 30 N 1 20 W", 50.5, -(1 + 20.0 / 60)},
        {L"50 30, 1 20", 50.5, 1 + 20.0 / 60},
        {L"50°30'N 1°30'W", 50.5, -1.5},
        {L"-50°S 1°E", 50.0, 1.0},
        {L"\u00D85°N \u00D8\u00D81°E", 5.0, 1.0},
        {L"50°N 1°E   ", 50.0, 1.0},
        {L"Lat. 50 30 N, Long. 1 20 W", 50.5, -(1 + 20.0 / 60)},
        {L"50.5 -1.33", 50.5, -1.33},
        {L"50º30′15″N 1º20′15″W", 50.5 + 15.0 / 3600, -(1 + 20.0 / 60 + 15.0 / 3600)},
        {L"50°30'15\"N 1°20'W", 50.5 + 15.0 / 3600, -(1 + 20.0 / 60)},
        {L"50\u00B75°N/1\u00B725°E", 50.5, 1.25},
        {L"12°30'00.0\"N 0°15'00.0\"W", 12.5, -0.25},
    };
    for (const Row& r : rows) {
        const pvc::CGeoPoint p = pvc::GeoPointFromText(r.text, table);
        ASSERT_TRUE(p.IsDefined()) << std::wstring(r.text).size() << " chars: row " << (&r - rows);
        EXPECT_NEAR(p.Lat(), r.lat, 1e-9) << (&r - rows);
        EXPECT_NEAR(p.Lon(), r.lon, 1e-9) << (&r - rows);
    }
}

TEST(PositionTextParser, RefusedTexts)
{
    const CCharacterSubstitutionTable table = InputTable();
    const wchar_t* refused[] = {
        L"50 30 1 20",            // the 1 becomes seconds of the latitude
        L"50°30'15″N 1°20.5'W",   // seconds against decimal minutes
        L"50.5°N 1°30'W",         // decimal degrees against degrees and minutes
        L"50 30 N 1°30'W",        // a degree symbol on one side only
        L"50°30'E 1°20'N",        // a longitude letter on the latitude
        L"50°N 1°E x",            // something other than white space follows
        L"95°N 1°E",              // latitude out of range
        L"50°N 181°E",            // longitude out of range
        L"", L"   ", L"N", L"50°N", L"°N 1°E", L"30'N 1'E",
        L"99999999999999999999°N 1°E",
    };
    for (const wchar_t* text : refused)
        EXPECT_TRUE(pvc::GeoPointFromText(text, table).IsUndefined()) << std::wstring(text).size();
}

TEST(PositionTextParser, HemisphereFlagsGiveTheSignOfUnletteredCoordinates)
{
    CCharacterSubstitutionTable table = InputTable();
    table.LatitudePositiveNorth = false;
    pvc::CGeoPoint p = pvc::GeoPointFromText(L"50 30, 1 20", table);
    ASSERT_TRUE(p.IsDefined());
    EXPECT_NEAR(p.Lat(), -50.5, 1e-9);
    EXPECT_NEAR(p.Lon(), 1 + 20.0 / 60, 1e-9);
    // A typed letter always wins.
    p = pvc::GeoPointFromText(L"50 30 N 1 20 E", table);
    ASSERT_TRUE(p.IsDefined());
    EXPECT_NEAR(p.Lat(), 50.5, 1e-9);
    table.LongitudePositiveEast = false;
    p = pvc::GeoPointFromText(L"50 30 S 1 20 W", table);
    EXPECT_NEAR(p.Lat(), -50.5, 1e-9);
    EXPECT_NEAR(p.Lon(), -(1 + 20.0 / 60), 1e-9);
}

TEST(PositionTextParser, StepsLeaveTheCursorWhereItWasOnFailure)
{
    const CCharacterSubstitutionTable table = InputTable();
    const std::wstring text = L"12°34'x";
    pvcui::CTextPosition p = pvcui::CTextPosition::AtStart(text);
    double value = 0;
    bool fraction = true;
    unsigned form = 0;
    // 12 followed by a degree symbol is not a number of minutes.
    EXPECT_FALSE(table.ParseNumber(p, p.End(), CCharacterSubstitutionTable::MinuteSymbol, value, fraction, form));
    EXPECT_EQ(p.Index(), 0u);
    EXPECT_TRUE(table.ParseAngle(p, p.End(), value, form));
    EXPECT_NEAR(value, 12 + 34.0 / 60, 1e-12);
    EXPECT_EQ(p.Index(), 6u);
    EXPECT_EQ(form, 0x002u | 0x004u | 0x020u | 0x040u);
    pvcui::CTextPosition q = p;
    EXPECT_FALSE(table.ParseCoordinate(q, q.End(), true, value, form));
    EXPECT_EQ(q.Index(), 6u);
}

TEST(PositionTextParser, ArbitraryTextNeverReadsPastItsEnd)
{
    // Characters the tables care about, mixed at random; run under the
    // sanitizers this shows that no text makes the reader overrun or crash.
    const std::wstring alphabet = L"0123456789 .,-'\"°º′″’NSEWLatong.:\u00D8\u0384\t\n/";
    std::mt19937 random(20240501);
    const CCharacterSubstitutionTable table = InputTable();
    for (int i = 0; i < 3000; ++i) {
        std::wstring text(random() % 24, L' ');
        for (auto& c : text)
            c = alphabet[random() % alphabet.size()];
        const pvc::CGeoPoint p = pvc::GeoPointFromText(text, table);
        if (p.IsDefined()) {
            EXPECT_LE(std::fabs(p.Lat()), 90.0);
            EXPECT_LE(std::fabs(p.Lon()), 180.0);
        }
    }
}

} // namespace
