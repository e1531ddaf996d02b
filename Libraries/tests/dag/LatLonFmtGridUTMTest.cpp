/*
 * Tests the UTM and MGRS grids against GeographicLib output and against their own inverse. One
 * table of positions serves both: UTM figures are compared as numbers within 2 cm, MGRS references
 * as exact text at the same index. Other tests pin the choice of zone and band, the next-zone
 * rule, the refusal of impossible parts and the limits at 80 S and 84 N. The round trips go from a
 * position through ValueToParts and PartsToValue, and the last test projects the result again
 * through the Transverse Mercator class to see that it stays in its cell.
 */
#include <dag/LatLonFmtGridTransMercator.h>
#include <dag/LatLonFmtGridUTM.h>

#include <pvcui/MultiWordFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GridTestSupport.h"

using namespace dag;
using P = pvcui::CLatLonFormatter::PartType;

namespace {

using dagtest::Text;
// Easting and northing are metres with the false origins included: 500000 on a zone's central
// meridian, and 10000000 added south of the equator. So 0.00001 S gives 9999998.895, some 1.1 m
// short of ten million.
struct SUtmRef {
    double lat, lon;
    int zone;
    double easting, northing;
};

// echo "lat lon" | GeoConvert -u -p 3   (GeographicLib 2.1.2; WGS84)
// The row at 60 N 5 E uses -z 31: plain UTM zones ignore the Norway exception.
const SUtmRef kUtm[] = {
    {0, 3, 31, 500000.000, 0.000},
    {0.5, 0.001, 31, 166145.523, 55341.337},
    {-0.00001, 3, 31, 500000.000, 9999998.895},
    {51.5, -0.1, 30, 701277.665, 5709417.125},
    {-33.9, 151.2, 56, 333568.941, 6247473.337},
    {45.3, 7.9, 32, 413756.834, 5016865.966},
    {10.0, 2.99, 31, 498904.045, 1105412.508},
    {-45.0, -70.5, 19, 381777.034, 5015955.202},
    {60, 5, 31, 611544.042, 6653097.435},
    {70, 20.9, 34, 496182.875, 7765876.266},
    {-79.5, 100, 47, 520343.228, 1174046.407},
    {83.5, -30, 26, 462101.337, 9273261.909},
    {35.68, 139.76, 54, 387789.174, 3949165.002},
    {-22.9, -43.2, 23, 684623.673, 7466421.401},
    {64.1, -21.9, 27, 456137.554, 7108467.417},
    {-54.8, -68.3, 19, 545000.053, 3927239.381},
    {19.4, -99.1, 14, 489500.411, 2145090.574},
    {1.3, 103.8, 48, 366494.367, 143721.029},
    {-12.05, -77.04, 18, 277925.346, 8667091.851},
    {40.7, -74.0, 18, 584482.352, 4505935.869},
};

// echo "lat lon" | GeoConvert -m -p 0   (same points; MGRS zones include the
// Norway exception, so 60 N 5 E lies in 32V)
const wchar_t* const kMgrs[] = {
    L"31NEA0000000000", L"31NAA6614555341", L"31MEV0000099998", L"30UYC0127709417", L"56HLH3356847473",
    L"32TMR1375616865", L"31PDM9890405412", L"19GCL8177715955", L"32VKM7697958157", L"34WDC9618265876",
    L"47CNM2034374046", L"26XMT6210173261", L"54SUE8778949165", L"23KPQ8462366421", L"27WVM5613708467",
    L"19FEV4500027239", L"14QMG8950045090", L"48NUG6649443721", L"18LTM7792567091", L"18TWL8448205935",
};

// "31NEA0000000000" -> "31 N EA 00000 00000"
std::wstring Spaced(const std::wstring& m)
{
    // Cuts at fixed positions, so a reference must have 15 characters and a two-digit zone.
    return m.substr(0, 2) + L" " + m.substr(2, 1) + L" " + m.substr(3, 2) + L" " + m.substr(5, 5) + L" " +
           m.substr(10, 5);
}

} // namespace

TEST(LatLonFmtGridUTM, AgreesWithGeographicLib)
{
    // The first flag shows the central meridian in place of the zone number, the second turns on
    // the next-zone rule. The MGRS grids take only the second.
    const CLatLonFmtGridUTM_WGS84 utm(false, false);
    for (const SUtmRef& r : kUtm) {
        const CLatLonFmtGridUTM::SGridValue v = utm.GridFromGeo(r.lat, r.lon);
        EXPECT_EQ(v.zone, r.zone) << r.lat << " " << r.lon;
        // The series stay within 2 cm of the exact projection inside a zone.
        EXPECT_NEAR(v.easting, r.easting, 0.02) << r.lat << " " << r.lon;
        EXPECT_NEAR(v.northing, r.northing, 0.02) << r.lat << " " << r.lon;
        double lat = 0, lon = 0;
        // The hemisphere has to be passed in because northings north and south of the equator
        // overlap; the equator itself counts as north.
        utm.GeoFromGrid(r.zone, r.lat >= 0, r.northing, r.easting, lat, lon);
        // Along a meridian 2e-7 degrees is about 2.2 cm, in step with the tolerance in metres
        // above.
        EXPECT_NEAR(lat, r.lat, 2e-7) << r.lat << " " << r.lon;
        EXPECT_NEAR(lon, r.lon, 2e-7) << r.lat << " " << r.lon;
    }
}

TEST(LatLonFmtGridUTM, MgrsTextsAgreeWithGeographicLib)
{
    const CLatLonFmtGridMGRS_WGS84 mgrs(false);
    // Both tables are walked by one index, so a row added, removed or moved in one needs the same
    // change in the other.
    for (size_t i = 0; i < std::size(kUtm); ++i) {
        const pvc::CGeoPoint p(kUtm[i].lat, kUtm[i].lon);
        // The square letters replace the 100 km digits and the rest is cut to whole metres:
        // 166145.523 and 55341.337 in zone 31 become AA 66145 55341.
        EXPECT_EQ(Text(mgrs, p), Spaced(kMgrs[i])) << kUtm[i].lat << " " << kUtm[i].lon;
        // Parsing the parts back lands in the same metre cell.
        pvcui::CLatLonFormatter::CParts parts;
        ASSERT_TRUE(mgrs.ValueToParts(parts, p));
        pvc::CGeoPoint back;
        ASSERT_TRUE(mgrs.PartsToValue(back, parts)) << kUtm[i].lat << " " << kUtm[i].lon;
        EXPECT_EQ(Text(mgrs, back), Spaced(kMgrs[i]));
    }
}

TEST(LatLonFmtGridUTM, TextsOfTheExamples)
{
    const CLatLonFmtGridUTM_WGS84 utm(false, false);
    const CLatLonFmtGridUTM_WGS84 utmCm(true, false);
    const CLatLonFmtGridMGRS_WGS84 mgrs(false);
    const CLatLonFmtGridMGRS_Bessel1841 mgrsBessel(false);
    const pvc::CGeoPoint p(0.0, 3.0);
    // 3 E is the central meridian of zone 31, since 6 * 31 - 183 = 3, hence the easting of 500000.
    EXPECT_EQ(Text(utm, p), L"31 N 0500000 0000000");
    // With the central meridian shown, the letter stands for the hemisphere and not for the
    // latitude band: 10 S, which lies in band L, is written with S.
    EXPECT_EQ(Text(utmCm, p), L"E003 N 0500000 0000000");
    // echo "-10 -75.5" | GeoConvert -u -p 3 gives 18s 445201.588 8894545.988;
    // zone 18's central meridian is 75 W.
    EXPECT_EQ(Text(utmCm, pvc::CGeoPoint(-10.0, -75.5)), L"W075 S 0445201 8894545");
    // The first flag keeps the letter and the northing, the second the zone and the easting.
    EXPECT_EQ(Text(utm, p, true, false), L"N 0000000");
    EXPECT_EQ(Text(utm, p, false, true), L"31 0500000");
    EXPECT_EQ(Text(mgrs, p), L"31 N EA 00000 00000");
    // With both flags off MGRS still writes zone, band and square; only the digits go.
    EXPECT_EQ(Text(mgrs, p, false, false), L"31 N EA");
    // The Bessel grid shifts its rows by ten letters: from A, leaving out I, ten steps lead to L.
    EXPECT_EQ(Text(mgrsBessel, p), L"31 N EL 00000 00000");
    // Even zones start their rows at F on the equator. Zone 30 uses the columns S to Z, where 500
    // km falls on W.
    EXPECT_EQ(Text(mgrs, pvc::CGeoPoint(0.0, -3.0)).substr(0, 10), L"30 N WF 00");
    // 1e-7 degrees is about 1 cm, so the northing is 9999999.989. Rounding would give ten million,
    // an eighth digit, instead of the last metre of the southern half.
    EXPECT_EQ(Text(utm, pvc::CGeoPoint(-1e-7, 3.0)), L"31 M 0500000 9999999");
    EXPECT_EQ(Text(utm, pvc::CGeoPoint(85.0, 3.0)), L"");
}

TEST(LatLonFmtGridUTM, ZonesBandsAndLimits)
{
    const CLatLonFmtGridUTM_WGS84 utm(false, false);
    const CLatLonFmtGridMGRS_WGS84 mgrs(false);
    // Both limits belong to the grid, while a millionth of a degree beyond them, about 11 cm, is
    // refused.
    EXPECT_TRUE(utm.IsValidAt(pvc::CGeoPoint(84.0, 0.0)));
    EXPECT_TRUE(utm.IsValidAt(pvc::CGeoPoint(-80.0, 0.0)));
    EXPECT_FALSE(utm.IsValidAt(pvc::CGeoPoint(84.000001, 0.0)));
    EXPECT_FALSE(utm.IsValidAt(pvc::CGeoPoint(-80.000001, 0.0)));
    EXPECT_FALSE(utm.IsValidAt(pvc::CGeoPoint()));
    pvcui::CLatLonFormatter::CParts parts;
    EXPECT_FALSE(mgrs.ValueToParts(parts, pvc::CGeoPoint(84.000001, 0.0)));

    // Bands are 8 degrees high and counted from 80 S: (72 + 80) / 8 = 19. The last one is longer,
    // so 84 N, which would divide to 20.5, is held at 19.
    EXPECT_EQ(utm.GridFromGeo(72.0, 0.0).band, 19);
    EXPECT_EQ(utm.GridFromGeo(84.0, 0.0).band, 19);
    EXPECT_EQ(utm.GridFromGeo(71.999, 0.0).band, 18);
    EXPECT_EQ(utm.GridFromGeo(-80.0, 0.0).band, 0);
    // Converting NaN to an integer is undefined in C++, so it has to be caught beforehand; band 0
    // and, below, zone 1 are the fixed answers.
    EXPECT_EQ(utm.GridFromGeo(std::nan(""), 0.0).band, 0);
    // (180 + 180) / 6 + 1 makes 61, which is held at 60 and not carried round to zone 1.
    EXPECT_EQ(utm.Zone(0.0, 180.0), 60);
    EXPECT_EQ(utm.Zone(0.0, -180.0), 1);
    EXPECT_EQ(utm.Zone(0.0, std::nan("")), 1);
    EXPECT_EQ(utm.Zone(60.0, 5.0), 31);
    EXPECT_EQ(mgrs.Zone(60.0, 5.0), 32);
    // Around Svalbard MGRS has no zones 32, 34 and 36. The regular 6 degree rule would give 32 at
    // 8 E, 34 at 22 E and 36 at 32 E and 34 E; these go to 31, 35, 35 and 37.
    EXPECT_EQ(mgrs.Zone(78.0, 15.0), 33);
    EXPECT_EQ(mgrs.Zone(78.0, 8.0), 31);
    EXPECT_EQ(mgrs.Zone(78.0, 22.0), 35);
    EXPECT_EQ(mgrs.Zone(78.0, 32.0), 35);
    EXPECT_EQ(mgrs.Zone(78.0, 34.0), 37);
}

TEST(LatLonFmtGridUTM, NextZoneRule)
{
    const CLatLonFmtGridUTM_WGS84 plain(false, false);
    const CLatLonFmtGridUTM_WGS84 next(false, true);
    // 30 km west of the 6 E meridian at 50 N.
    const double lon = 6.0 - 30.0 / (std::cos(50.0 * pvc::DegreesToRadians) * 111.12);
    // The longitude comes to about 5.58 E, since a degree there is some 71 km wide, so the regular
    // zone is still 31.
    EXPECT_EQ(plain.GridFromGeo(50.0, lon).zone, 31);
    const CLatLonFmtGridUTM::SGridValue v = next.GridFromGeo(50.0, lon);
    EXPECT_EQ(v.zone, 32);
    // Measured from zone 32's meridian at 9 E the point is about 245 km west, an easting near
    // 255000. In zone 31 it would be well above 500000.
    EXPECT_LT(v.easting, 300000.0);
    EXPECT_EQ(next.Name(), L"UTM (next zone)");
    EXPECT_EQ(plain.Name(), L"UTM");
    // Across the 180th meridian the longitude is carried over, not wrapped.
    const CLatLonFmtGridUTM::SGridValue w = next.GridFromGeo(0.0, 179.9);
    EXPECT_EQ(w.zone, 1);
    // Zone 1 is centred on 177 W, so 179.9 E has to count as 180.1 W, 3.1 degrees or 345 km west
    // of it, giving an easting near 155000. Without the carry the difference would be almost a
    // full turn.
    EXPECT_LT(w.easting, 200000.0);
    double lat = 0, lon2 = 0;
    next.GeoFromGrid(w.zone, true, w.northing, w.easting, lat, lon2);
    // The inverse brings the longitude back into the usual range, 179.9 and not -180.1.
    EXPECT_NEAR(lon2, 179.9, 1e-6);
}

TEST(LatLonFmtGridUTM, UtmPartsRoundTripAndUntrustedParts)
{
    const CLatLonFmtGridUTM_WGS84 utm(false, false);
    const CLatLonFmtGridUTM_WGS84 utmCm(true, false);
    // The layout without a zone number must lead back to the same place, so its meridian and
    // hemisphere letter have to be enough to find the zone.
    for (const CLatLonFmtGridUTM* f : {&utm, &utmCm}) {
        for (const SUtmRef& r : kUtm) {
            pvcui::CLatLonFormatter::CParts parts;
            const pvc::CGeoPoint p(r.lat, r.lon);
            ASSERT_TRUE(f->ValueToParts(parts, p));
            pvc::CGeoPoint back;
            ASSERT_TRUE(f->PartsToValue(back, parts));
            EXPECT_FALSE(back.IsFurtherThan(p, pvc::CDistance(2.0, 5)));
        }
    }
    pvcui::CLatLonFormatter::CParts parts;
    pvc::CGeoPoint p;
    EXPECT_FALSE(utm.PartsToValue(p, parts));
    parts.Set(P::GridZone1, 61);
    parts.Set(P::GridLatitudeBand, 12);
    parts.Set(P::GridCoordinate4, 1000000);
    parts.Set(P::GridCoordinate5, 500000);
    // Only the zone is out of range: setting it to 31 and leaving the other parts alone makes the
    // next read succeed.
    EXPECT_FALSE(utm.PartsToValue(p, parts));
    parts.Set(P::GridZone1, 31);
    EXPECT_TRUE(utm.PartsToValue(p, parts));
    // A northing far beyond the pole.
    parts.Set(P::GridCoordinate4, 2147483647);
    // This is the largest 32-bit integer, so the part must not be added to as an int before it is
    // checked.
    EXPECT_FALSE(utm.PartsToValue(p, parts));
}

TEST(LatLonFmtGridUTM, MgrsRefusesForeignSquares)
{
    const CLatLonFmtGridMGRS_WGS84 mgrs(false);
    pvcui::CLatLonFormatter::CParts parts;
    ASSERT_TRUE(mgrs.ValueToParts(parts, pvc::CGeoPoint(0.0, 3.0)));
    pvc::CGeoPoint p;
    ASSERT_TRUE(mgrs.PartsToValue(p, parts));
    // Reading may return any point of the 1 m cell; 1e-4 degrees is about 11 m and leaves room for
    // that.
    EXPECT_NEAR(p.Lat(), 0.0, 1e-4);
    EXPECT_NEAR(p.Lon(), 3.0, 1e-4);
    // Column letter S (index 16) belongs to the third set, not to zone 31.
    pvcui::CLatLonFormatter::CParts foreign = parts;
    // The square is packed as column * 20 + row, so EA is 4 * 20 + 0 = 80. Zone 31 uses only the
    // first eight columns, A to H.
    foreign.Set(P::GridSquare3, 16 * 20);
    EXPECT_FALSE(mgrs.PartsToValue(p, foreign));
    // Band N refuses row letter Q (row 15).
    pvcui::CLatLonFormatter::CParts row = parts;
    // Row 15 stands for northings from 1500 km, or 2000 km more for each repeat of the row
    // letters, while band N ends at 8 N, around 884 km.
    row.Set(P::GridSquare3, 4 * 20 + 15);
    EXPECT_FALSE(mgrs.PartsToValue(p, row));
    pvcui::CLatLonFormatter::CParts zone = parts;
    zone.Set(P::GridZone1, -5);
    EXPECT_FALSE(mgrs.PartsToValue(p, zone));
    // The valid zone is put back so that the negative square alone causes the refusal.
    zone.Set(P::GridZone1, 31);
    zone.Set(P::GridSquare3, -1);
    EXPECT_FALSE(mgrs.PartsToValue(p, zone));
}

TEST(LatLonFmtGridUTM, EllipsoidsDatumsAndLayouts)
{
    EXPECT_TRUE(CLatLonFmtGridUTM_International1924(true, false).SupportsDatum(L"EUR"));
    EXPECT_TRUE(CLatLonFmtGridUTM_International1924(true, false).SupportsDatum(L"ZAN"));
    EXPECT_FALSE(CLatLonFmtGridUTM_International1924(true, false).SupportsDatum(L"WGE"));
    EXPECT_TRUE(CLatLonFmtGridMGRS_Bessel1841Namibia(false).SupportsDatum(L"SCK"));
    EXPECT_TRUE(CLatLonFmtGridUTM_Bessel1841(false, false).SupportsDatum(L"TOY"));
    EXPECT_TRUE(CLatLonFmtGridUTM_GRS80(false, false).SupportsDatum(L"NAR"));
    // The UTM and MGRS classes keep separate axes even under the same ellipsoid name. For Namibia
    // the semi-major axes differ by 86.71 m, so merging the constants would change coordinates.
    EXPECT_EQ(CLatLonFmtGridUTM_Bessel1841Namibia(false, false).SemiMajorAxis(), 6377397.155);
    EXPECT_EQ(CLatLonFmtGridMGRS_Bessel1841Namibia(false).SemiMajorAxis(), 6377483.865);
    EXPECT_EQ(CLatLonFmtGridUTM_GRS80(false, false).SemiMinorAxis(), 6356752.314245179);
    EXPECT_EQ(CLatLonFmtGridMGRS_GRS80(false).SemiMinorAxis(), 6356752.314140356);
    EXPECT_EQ(CLatLonFmtGridMGRS_Bessel1841(false).RowOffset(), 10);
    EXPECT_EQ(CLatLonFmtGridMGRS_WGS84(true).Name(), L"MGRS (next zone)");
    EXPECT_FALSE(CLatLonFmtGridMGRS_WGS84(false).ShowsCentralMeridian());

    const CLatLonFmtGridUTM_WGS84 utmCm(true, false);
    const CLatLonFmtGridMGRS_WGS84 mgrs(false);
    EXPECT_EQ(utmCm.DefaultPart(), 210);
    EXPECT_EQ(mgrs.DefaultPart(), 205);
    EXPECT_FALSE(mgrs.IsNationalGrid());
    pvcui::CLatLonFormatter::CA words;
    utmCm.Layout(words);
    // ASSERT ends the test before the indexing below could run past the end. Seven entries fit
    // four visible groups with three separators between them, and the nine of MGRS fit five groups
    // with four.
    ASSERT_EQ(words.size(), 7u);
    EXPECT_EQ(words[0].PartType, 200);
    EXPECT_EQ(words[2].PartType, 181);
    EXPECT_EQ(words[4].PartType, 211);
    EXPECT_EQ(words[6].PartType, 210);
    pvcui::CLatLonFormatter::CA m;
    mgrs.Layout(m);
    ASSERT_EQ(m.size(), 9u);
    EXPECT_EQ(m[4].PartType, 204);
}

// Every reference written reads back to a position inside its own 1 m cell,
// also on the band's limits, where the cell's centre can lie just beyond
// 80 S or 84 N.
TEST(LatLonFmtGridUTM, ReferencesReadBackInsideTheirCell)
{
    const CLatLonFmtGridUTM_WGS84 utm(false, false);
    const CLatLonFmtGridUTM_WGS84 utmCm(true, false);
    const CLatLonFmtGridMGRS_WGS84 mgrs(false);
    const CLatLonFmtGridMGRS_WGS84 mgrsNext(true);
    const CLatLonFmtGridMGRS_Bessel1841 mgrsBessel(false);

    // The texts the reference tool writes too (GeoConvert -m -p 0 of
    // "-80 10"); GeoConvert reads them back to the cells' centres,
    // 80.0000008 S 9.9999844 E and 84.0000002 N 33.4999711 E, outside the band.
    struct { double lat, lon; const wchar_t* mgrs; } limits[] = {
        {-80.0, 10.0, L"32 C NS 19384 18247"},
        {84.0, 33.5, L"37 X DP 35910 31155"},
    };
    for (const auto& l : limits) {
        const pvc::CGeoPoint p(l.lat, l.lon);
        EXPECT_EQ(Text(mgrs, p), l.mgrs);
        pvcui::CLatLonFormatter::CParts parts;
        ASSERT_TRUE(mgrs.ValueToParts(parts, p));
        pvc::CGeoPoint back;
        ASSERT_TRUE(mgrs.PartsToValue(back, parts)) << l.mgrs;
        // The tolerance admits practically nothing but the limit itself: a cell centre beyond 80 S
        // or 84 N is moved back onto it, which still lies in the same cell.
        EXPECT_NEAR(back.Lat(), l.lat, 1e-12);
        EXPECT_FALSE(back.IsFurtherThan(p, pvc::CDistance(1.5, 5)));
        EXPECT_EQ(Text(mgrs, back), l.mgrs);
    }

    std::vector<double> lats;
    for (double lat = -80.0; lat <= 84.0; lat += 0.7)
        lats.push_back(lat);
    // The steps of 0.7 end near 83.8 and would miss the upper limit. These values add both limits,
    // points from about 1 mm to 6 cm inside them, and both sides of the edge at 72 N.
    for (double lat : {-80.0, -79.99999999, -79.9999995, -0.0000001, 71.9999999, 72.0, 83.9999999, 83.99999999, 84.0})
        lats.push_back(lat);
    const CLatLonFmtGridUTM* const formats[] = {&utm, &utmCm, &mgrs, &mgrsNext, &mgrsBessel};
    for (const CLatLonFmtGridUTM* f : formats) {
        for (const double lat : lats) {
            for (double lon = -180.0; lon < 180.0; lon += 2.9) {
                const pvc::CGeoPoint p(lat, lon);
                // Taken from the format under test, the zone already includes the MGRS exceptions
                // or the next-zone rule, so the check below projects in the zone that was written.
                const CLatLonFmtGridUTM::SGridValue cell = f->GridFromGeo(lat, lon);
                pvcui::CLatLonFormatter::CParts parts;
                ASSERT_TRUE(f->ValueToParts(parts, p)) << f->Name() << " " << lat << " " << lon;
                pvc::CGeoPoint back;
                ASSERT_TRUE(f->PartsToValue(back, parts)) << f->Name() << " " << Text(*f, p);
                // The position read, projected in the reference's own zone
                // (longitudes carried across the 180th meridian as written).
                const double cm = 6.0 * cell.zone - 183.0;
                double dn = 0.0, de = 0.0;
                // Forward works in radians from the central meridian and adds no false origin. The
                // remainder keeps the difference short across the 180th meridian: 179.9 - (-177) =
                // 356.9 becomes -3.1.
                CLatLonFmtGridTransMercator::Forward(f->SemiMajorAxis(), f->SemiMinorAxis(), 0.9996, 0.0,
                                                     back.Lat() * pvc::DegreesToRadians,
                                                     std::remainder(back.Lon() - cm, 360.0) * pvc::DegreesToRadians,
                                                     dn, de);
                const double northing = dn + (back.Lat() < 0.0 ? 10000000.0 : 0.0), easting = de + 500000.0;
                // Equal whole metres mean that the position read lies in the cell from n up to n +
                // 1. For a northing of 9999999.989 it has to project to 9999999 and a fraction.
                EXPECT_EQ(std::floor(northing), std::trunc(cell.northing)) << f->Name() << " " << lat << " " << lon;
                EXPECT_EQ(std::floor(easting), std::trunc(cell.easting)) << f->Name() << " " << lat << " " << lon;
            }
        }
    }

    // A cell wholly beyond the limit is still refused.
    pvcui::CLatLonFormatter::CParts parts;
    ASSERT_TRUE(utm.ValueToParts(parts, pvc::CGeoPoint(84.0, 3.0)));
    // The limit lies between n and n + 1, so a cell starting at n + 2 is at least a metre past it.
    // One metre more might leave the cell too close to tell; below 80 S the same holds for n - 2.
    parts.Set(P::GridCoordinate4, parts.Get(P::GridCoordinate4) + 2);
    pvc::CGeoPoint p;
    EXPECT_FALSE(utm.PartsToValue(p, parts));
    ASSERT_TRUE(utm.ValueToParts(parts, pvc::CGeoPoint(-80.0, 3.0)));
    parts.Set(P::GridCoordinate4, parts.Get(P::GridCoordinate4) - 2);
    EXPECT_FALSE(utm.PartsToValue(p, parts));
}
