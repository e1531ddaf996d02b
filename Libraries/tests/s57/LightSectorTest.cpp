/*
 * Checks the light sector geometry with tables of worked rows: whether a bearing falls in a
 * sector, and where the point at a light's range lies.
 */
#include <s57/model/LightSector.h>

#include <gtest/gtest.h>

TEST(LightSector, BearingsInSectors)
{
    struct Row {
        double s1, s2, bearing;
        bool inside;
    };
    // Bearings wrap at 360: 350 lies 20 past -30, inside a sector 60 wide. Equal limits and a
    // width of 0.05 count as all-round, a width of 0.2 does not.
    const Row rows[] = {
        {45, 135, 90, true},    {45, 135, 45, true},   {45, 135, 135, false}, // s2 itself is outside
        {45, 135, 200, false},  {300, 60, 0, true},    {300, 60, 359.9, true}, {300, 60, 90, false},
        {-30, 30, 350, true},   {120, 120, 17, true},  {10, 10.05, 200, true}, // all-round
        {10, 10.2, 200, false}, {10, 370, 200, true},  {90, 450.5, 90.2, true}, {0, 360, 181, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s57::IsBearingInSector(r.s1, r.s2, r.bearing), r.inside) << r.s1 << " " << r.s2 << " " << r.bearing;
}

TEST(LightSector, RangePointsFlatWithOnePercentToSpare)
{
    struct Row {
        pvc::CGeoPos light;
        double direction, range;
        pvc::CGeoPos point;
    };
    // Range 60 is one degree, 10000000 units, and the spare percent makes it 10100000. At latitude
    // 60 the longitude step doubles to 20200000.
    const Row rows[] = {
        {{0, 0}, 0, 60, {10100000, 0}},
        {{0, 0}, 180, 30, {-5050000, 0}},
        {{600000000, 100000000}, 90, 60, {600000000, 120200000}}, // 1.01 / cos 60
        {{900000000, 0}, 90, 60, {900000000, 10100000}},          // 1/cos taken as 1 at the pole
        {{895000000, 0}, 0, 60, {900000000, 0}},                  // clamped at the pole
        {{0, 1795000000}, 90, 60, {0, -1794900000}},              // across 180
        {{0, 0}, 45, 0, {0, 0}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s57::LightRangePoint(r.light, r.direction, r.range), r.point) << r.direction << " " << r.range;
}
