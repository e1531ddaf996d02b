// The SDK's static tables hold the values the portrayal, the display
// settings and the geodesy read, whichever unit keeps them.
#include "preslib/StaticTables.h"

#include <geo/GeoArea_Parametric.h>
#include <geo/SpatialIndex2.h>
#include <pvc/Ellipsoid.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace static_tables_test {

TEST(StaticTables, DateModesByValueAndByName)
{
    // Each row is read in both directions, value to name and name to value, so the two functions
    // are held to the same three pairs.
    struct Row {
        int32_t mode;
        const wchar_t* name;
    };
    for (const Row& row : {Row{0, L"UseSystemDate"}, Row{1, L"UseSetDate"}, Row{2, L"IgnoreDates"}}) {
        EXPECT_EQ(s57::DateModeName(row.mode), row.name);
        EXPECT_EQ(s57::DateModeFromName(row.name), row.mode);
    }
    // Values outside the table write the first name; names are matched
    // exactly, so another spelling reads as the first value.
    EXPECT_EQ(s57::DateModeName(7), L"UseSystemDate");
    // A negative mode takes the same way out as one past the end, so the value has to be checked
    // at both ends before it indexes the table.
    EXPECT_EQ(s57::DateModeName(-1), L"UseSystemDate");
    EXPECT_EQ(s57::DateModeFromName(L"usesetdate"), 0);
    // Nothing is trimmed: the trailing space alone makes the name unknown, and it reads as 0
    // instead of 2.
    EXPECT_EQ(s57::DateModeFromName(L"IgnoreDates "), 0);
    EXPECT_EQ(s57::DateModeFromName(L""), 0);
}

TEST(StaticTables, NauticalMileWidthsByLatitudeBand)
{
    // Band k is the width at latitude k + 1 degrees: 1e7 / (60 cos((k+1) deg)),
    // truncated. The equator's width, 166666, is not stored.
    struct Row {
        int band;
        int32_t width;
    };
    // Band 0 is latitude 1: 166666.67 / cos 1° = 166692.05, stored as 166692. Band 59 is latitude
    // 60, where the cosine is one half: 333333.33, stored as 333333. Doubling the already
    // truncated 166666 gives only 333332, which is why the last check of this test adds 1.
    for (const Row& row : {Row{0, 166692}, Row{59, 333333}, Row{79, 959795}, Row{80, 1065408}})
        EXPECT_EQ(pvc::LonUnitsPerNauticalMile(row.band), row.width) << "band " << row.band;
    // Valid bands are 0 to 80, that is latitudes 1 to 81; band 80 in the rows above is the last
    // entry.
    EXPECT_EQ(pvc::LonUnitsBands, 81);
    // Latitude 60 is twice the equator's 166666 within the truncation.
    EXPECT_EQ(pvc::LonUnitsPerNauticalMile(59), 2 * 166666 + 1);
}

TEST(StaticTables, LightColourCodes)
{
    struct Row {
        const wchar_t* text;
        int32_t code;
    };
    // A code is the first letter times 65536 plus the second letter, or plus 0 for a single
    // letter. "Bu" gives 66 * 65536 + 117 = 4325493. Text of any other shape gives 0, which no
    // real colour can have.
    const Row rows[] = {
        {L"W", 87 * 65536},
        {L"R", 82 * 65536},
        {L"G", 71 * 65536},
        {L"Bu", 66 * 65536 + 117},
        {L"Y", 89 * 65536},
        {L"Vi", 86 * 65536 + 105},
        {L"bu", 0},  // first letter lower-case
        {L"WRG", 0}, // three letters
        {L"BU", 0},  // second letter upper-case
        {L"", 0},
        {L"1", 0},
        {L"\u00c9", 0}, // not ASCII
    };
    for (const Row& row : rows)
        EXPECT_EQ(s57::LightColourCode(row.text), row.code) << std::wstring(row.text).size();
    // The named constants must equal what the function computes from the text, since callers may
    // compare one with the other.
    const auto& codes = s57::LightColourCodes();
    EXPECT_EQ(codes.white, 87 * 65536);
    EXPECT_EQ(codes.blue, 66 * 65536 + 117);
    EXPECT_EQ(codes.violet, 86 * 65536 + 105);
}

TEST(StaticTables, BitSpreadingTables)
{
    // Bit k of the index moves to bit 2k of the entry, leaving the odd bits free for a second
    // spread value. 0xA5 has bits 0, 2, 5 and 7 set; they land on 0, 4, 10 and 14, which is
    // 0x4411.
    const auto& spread = geo::SpreadBitsTable();
    const auto& spread7 = s57::SpreadBits7Table();
    EXPECT_EQ(spread[0xFF], 0x5555);
    EXPECT_EQ(spread[0x01], 0x0001);
    EXPECT_EQ(spread[0x80], 0x4000);
    EXPECT_EQ(spread[0xA5], 0x4411);
    EXPECT_EQ(spread7[0x7F], 0x1555);
    // Bit 7 is dropped: the upper half repeats the lower.
    EXPECT_EQ(spread7[128], spread7[0]);
    EXPECT_EQ(spread7[0xFF], 0x1555);
    // For example entry 0xA5 of the 7-bit table is entry 0x25 of the full one, 0x0411. The
    // assertion stops at the first index that differs and prints it.
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(spread7[i], spread[i & 0x7F]) << i;
}

TEST(StaticTables, GeodeticConstantsToTheDigitsGiven)
{
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, so these constants
    // cannot be rounded to fewer digits without failing here.
    EXPECT_DOUBLE_EQ(geo::CGeoArea_Parametric::LargestSmallCircleCosine, 0.1160929141252303);
    const pvc::SEllipsoid& wgs = pvc::EllipsoidWGS84;
    EXPECT_DOUBLE_EQ(wgs.k, 0.996647189328169);
    EXPECT_DOUBLE_EQ(wgs.A0, 0.9983242984492565);
    EXPECT_DOUBLE_EQ(wgs.A2, 0.0025146070658313307);
    EXPECT_DOUBLE_EQ(wgs.A4, 2.6390466054977716e-06);
    EXPECT_DOUBLE_EQ(wgs.A6, 3.4180461082234063e-09);
    // The tolerance, about 0.3087 metres, is read back through a unit conversion and is therefore
    // compared with an absolute margin.
    EXPECT_NEAR(geo::CGeoArea_Parametric::SamePointTolerance.GetMetres(), 1852.0 / 6000.0, 1e-12);
}

std::vector<uint16_t> Values(const s57::CAttributeValueList& list) { return list.Values(); }

TEST(StaticTables, ProcedureValueLists)
{
    using V = std::vector<uint16_t>;
    const s57::SProcedureValueLists& lists = s57::ProcedureValueLists();
    EXPECT_EQ(Values(lists.lights.floodAndSpotlight), (V{8, 11}));
    EXPECT_EQ(Values(lists.lights.directionalAndMoire), (V{1, 16}));
    // Vectors compare element by element, so the order of a list is checked along with its
    // members; this one is not sorted.
    EXPECT_EQ(Values(lists.lights.visibility), (V{7, 8, 3}));
    EXPECT_EQ(Values(lists.lights.colours), (V{1, 6, 11}));
    EXPECT_EQ(Values(lists.soundings.sweptTechniques), (V{4, 6}));
    EXPECT_EQ(Values(lists.soundings.lowAccuracyQualities), (V{3, 4, 5, 8, 9}));
    EXPECT_EQ(Values(lists.restrictedArea.fishingOther), (V{13, 16, 17, 23, 24, 25, 26, 27}));
    EXPECT_EQ(Values(lists.restrictedArea.restrictedCatrea), (V{1, 8, 9, 12, 14, 18, 19, 21, 24, 25, 26}));
    EXPECT_EQ(Values(lists.restrictedArea.cautionCatrea), (V{4, 5, 6, 7, 10, 20, 22, 23}));
    // The restriction lists of RESARE04 and RESTRN01: equal values, separate
    // objects.
    const s57::SProcedureValueLists::SRestrictions& area = lists.restrictedArea;
    const s57::SProcedureValueLists::SRestrictions& symbol = lists.restrictionSymbol;
    // The rows hold references, not copies, so the address comparison in the loop looks at the
    // lists themselves.
    struct Row {
        const char* name;
        const s57::CAttributeValueList& area;
        const s57::CAttributeValueList& symbol;
        V values;
    };
    // The combined lists must follow their parts: "entry-other" is anchoring, fishing and other
    // restriction merged in ascending order, and "anchoring-other" is the same without anchoring.
    // A value added to one part has to be added there too.
    const Row rows[] = {
        {"entry", area.entry, symbol.entry, {7, 8, 14}},
        {"anchoring", area.anchoring, symbol.anchoring, {1, 2}},
        {"fishing", area.fishing, symbol.fishing, {3, 4, 5, 6, 24}},
        {"other restriction", area.otherRestriction, symbol.otherRestriction, {13, 16, 17, 23, 25, 26, 27}},
        {"information", area.information, symbol.information, {9, 10, 11, 12, 15, 18, 19, 20, 21, 22}},
        {"entry-other", area.entryOther, symbol.entryOther, {1, 2, 3, 4, 5, 6, 13, 16, 17, 23, 24, 25, 26, 27}},
        {"anchoring-other", area.anchoringOther, symbol.anchoringOther, {3, 4, 5, 6, 13, 16, 17, 23, 24, 25, 26, 27}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Values(row.area), row.values) << row.name;
        EXPECT_EQ(Values(row.symbol), row.values) << row.name;
        EXPECT_NE(&row.area, &row.symbol) << row.name;
        // Every list is below 32, so the bit test answers membership.
        EXPECT_TRUE(row.area.AllSmall()) << row.name;
    }
    EXPECT_TRUE(area.entry.Contains(14));
    EXPECT_FALSE(area.entry.Contains(13));
    // The mask sets bit v for each value v: 128 + 256 + 16384 = 16768. That works only while every
    // value is below 32.
    EXPECT_EQ(area.entry.Mask(), (1u << 7) | (1u << 8) | (1u << 14));
}

} // namespace static_tables_test
