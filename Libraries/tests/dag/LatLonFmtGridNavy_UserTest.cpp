/*
 * Tests a grid that gives positions as a colour and two unsigned distances in data miles from a
 * movable origin. The origin is derived from a reference point and that point's own grid
 * coordinates, set either through a stored record or through SetReference. The tests follow
 * positions to text and to parts and back, and check the 1000 data mile limit on both offsets and
 * coordinates. Refusals are reported through return values, and several cases check that a refused
 * call leaves earlier data alone.
 */
#include <dag/LatLonFmtGridNavy_User.h>

#include <dag/LatLonFmtGrid.h>
#include <pvcui/MultiWordFormat.h>
#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GridTestSupport.h"

using namespace dag;
using P = pvcui::CLatLonFormatter::PartType;

namespace {

using dagtest::Text;
// A navy grid whose origin is at the reference point.
std::unique_ptr<CLatLonFmtGridNavy_User> GridAt(double lat, double lon, double north = 0.0, double east = 0.0)
{
    // The last two fields are the reference point's northing and easting in the grid. With both at
    // 0 the origin coincides with the point; otherwise it lies that far away from it.
    // std::to_wstring writes six decimals, enough for the values used here.
    auto grid = std::make_unique<CLatLonFmtGridNavy_User>(L"Navy");
    qvx::CProfileString definition(L"Navy,WGE,1,6378137,6356752.314245179," + std::to_wstring(lat) + L"," +
                                   std::to_wstring(lon) + L"," + std::to_wstring(north) + L"," +
                                   std::to_wstring(east));
    grid->Persist(definition, false);
    return grid;
}

} // namespace

TEST(LatLonFmtGridNavy_User, TextsAroundAnOrigin)
{
    const auto owner = GridAt(50.0, -5.0);
    const CLatLonFmtGridNavy_User& grid = *owner;
    pvc::CGeoPoint o;
    grid.Origin(o);
    EXPECT_NEAR(o.Lat(), 50.0, 1e-7);
    EXPECT_NEAR(o.Lon(), -5.0, 1e-7);
    // The colour gives the quadrant, so the numbers carry no sign; easting comes first, then
    // northing. The point 49.9 N 5.2 W is 7.856 west and 6.071 south of the origin, which makes it
    // Green. showLat controls the northing and showLon the easting; with both off, the colour and
    // its trailing space remain.
    const struct {
        double lat, lon;
        bool showLat, showLon;
        const wchar_t* text;
    } rows[] = {
        {50.0, -5.0, true, true, L"White 000.000 000.000"},
        {50.1, -5.0, true, true, L"White 000.000 006.082"},
        {49.9, -5.2, true, true, L"Green 007.856 006.071"},
        {51.0, -3.0, true, true, L"White 076.765 061.864"},
        {49.9, -5.2, true, false, L"Green 006.071"},
        {49.9, -5.2, false, false, L"Green "},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Text(grid, pvc::CGeoPoint(r.lat, r.lon), r.showLat, r.showLon), r.text) << r.lat << " " << r.lon;
    double north = 0, east = 0;
    ASSERT_TRUE(grid.GridFromGeo(north, east, pvc::CGeoPoint(50.1, -5.0)));
    // A tenth of a degree of latitude here is about 11123 m, and a data mile is 1828.8 m: 11123 /
    // 1828.8 = 6.082.
    EXPECT_NEAR(north, 6.0821, 0.0001);
    // Far beyond 1000 data miles: refused, no text.
    EXPECT_FALSE(grid.GridFromGeo(north, east, pvc::CGeoPoint(10.0, -5.0)));
    // Forty degrees south is roughly 2400 data miles, so the validity test and the text must agree
    // with the projection's refusal.
    EXPECT_FALSE(grid.IsValidAt(pvc::CGeoPoint(10.0, -5.0)));
    EXPECT_EQ(Text(grid, pvc::CGeoPoint(10.0, -5.0)), L"");
    EXPECT_FALSE(grid.IsValidAt(pvc::CGeoPoint()));
}

TEST(LatLonFmtGridNavy_User, RoundTripsAndParts)
{
    const auto owner = GridAt(50.0, -5.0);
    const CLatLonFmtGridNavy_User& grid = *owner;
    // Positions are compared here, not grid values: the chosen coordinates give p, and p goes
    // forward and back again to give q.
    for (double north : {-480.0, -100.0, 0.0, 37.5, 499.0})
        for (double east : {-490.0, -3.0, 0.0, 250.0, 499.0}) {
            pvc::CGeoPoint p;
            ASSERT_TRUE(grid.GeoFromGrid(p, north, east));
            double n = 0, e = 0;
            ASSERT_TRUE(grid.GridFromGeo(n, e, p));
            pvc::CGeoPoint q;
            ASSERT_TRUE(grid.GeoFromGrid(q, n, e));
            EXPECT_NEAR(q.Lat(), p.Lat(), 1e-6);
            EXPECT_NEAR(q.Lon(), p.Lon(), 1e-6);
        }
    // Part 1 is the quadrant, 0 meaning north and west. Parts 2 and 3 are the whole and
    // thousandths of the easting, parts 4 and 5 those of the northing.
    pvcui::CLatLonFormatter::CParts parts;
    parts.Set(P::GridNavy1, 0);
    parts.Set(P::GridNavy2, 1);
    parts.Set(P::GridNavy3, 500);
    parts.Set(P::GridNavy4, 2);
    parts.Set(P::GridNavy5, 250);
    pvc::CGeoPoint p;
    ASSERT_TRUE(grid.PartsToValue(p, parts));
    double n = 0, e = 0;
    grid.GridFromGeo(n, e, p);
    // Half a thousandth is added after the sign is applied: 2.250 north becomes 2.2505, and 1.500
    // west becomes -1.5 + 0.0005 = -1.4995.
    EXPECT_NEAR(n, 2.2505, 1e-6);
    EXPECT_NEAR(e, -1.4995, 1e-6);
    // 999.999 is the largest distance the digits can show and is still accepted.
    parts.Set(P::GridNavy2, 999);
    parts.Set(P::GridNavy3, 999);
    EXPECT_TRUE(grid.PartsToValue(p, parts));
    parts.Set(P::GridNavy2, 2147483647);
    pvc::CGeoPoint untouched(1.0, 2.0);
    // A refused set of parts must leave the caller's point as it was.
    EXPECT_FALSE(grid.PartsToValue(untouched, parts));
    EXPECT_EQ(untouched.Lat(), 1.0);
    pvcui::CLatLonFormatter::CParts empty;
    EXPECT_FALSE(grid.PartsToValue(p, empty));
    // Exactly on the origin's meridian: north is White, south is Blue.
    pvcui::CLatLonFormatter::CParts q;
    ASSERT_TRUE(grid.ValueToParts(q, pvc::CGeoPoint(50.5, -5.0)));
    EXPECT_EQ(q.Get(P::GridNavy1), 1);
    ASSERT_TRUE(grid.ValueToParts(q, pvc::CGeoPoint(49.5, -5.0)));
    EXPECT_EQ(q.Get(P::GridNavy1), 2);
}

TEST(LatLonFmtGridNavy_User, ReferencePointAndStoredText)
{
    CLatLonFmtGridNavy_User grid(L"Exercise");
    // Being 10 north and 20 east of the origin, the reference point puts the origin to its
    // south-west, about 0.163 degrees south and 0.510 degrees west. Projecting the reference point
    // must then return 10 and 20.
    EXPECT_TRUE(grid.SetReference(pvc::CGeoPoint(50.0, -5.0), 10.0, 20.0));
    pvc::CGeoPoint o;
    grid.Origin(o);
    EXPECT_NEAR(o.Lat(), 49.8367, 0.0001);
    EXPECT_NEAR(o.Lon(), -5.5102, 0.0001);
    double n = 0, e = 0;
    grid.GridFromGeo(n, e, pvc::CGeoPoint(50.0, -5.0));
    EXPECT_NEAR(n, 10.0, 0.0001);
    EXPECT_NEAR(e, 20.0, 0.0001);
    // An offset of exactly 1000 is already too large, in either direction. The origin read
    // afterwards shows that the refused calls did not move it.
    EXPECT_FALSE(grid.SetReference(pvc::CGeoPoint(50.0, -5.0), 1000.0, 0.0));
    EXPECT_FALSE(grid.SetReference(pvc::CGeoPoint(50.0, -5.0), 0.0, -1000.0));
    pvc::CGeoPoint same;
    grid.Origin(same);
    EXPECT_EQ(same.Lat(), o.Lat());

    const auto owner = GridAt(50.0, -5.0, 10.0, 20.0);
    CLatLonFmtGridNavy_User& stored = *owner;
    // Nonzero offsets are used so that a record which lost them would shift the copy's texts.
    const std::wstring text = DefinitionText(stored);
    CLatLonFmtGridNavy_User copy(L"x");
    ASSERT_TRUE(ReadDefinitionText(copy, text));
    EXPECT_EQ(copy.Name(), L"Navy");
    EXPECT_EQ(DefinitionText(copy), text);
    for (double lat = 48.0; lat <= 52.0; lat += 0.5)
        EXPECT_EQ(Text(copy, pvc::CGeoPoint(lat, -4.0)), Text(stored, pvc::CGeoPoint(lat, -4.0)));
    EXPECT_EQ(copy.DefaultPart(), 215);
    pvcui::CLatLonFormatter::CA words;
    copy.Layout(words);
    // Five parts and four fixed texts: colour, space, whole, point, thousandths, space, whole,
    // point, thousandths.
    ASSERT_EQ(words.size(), 9u);
    EXPECT_EQ(words[3].Text, L".");
}
