#include <dag/LatLonFmtGridLambertConical.h>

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
struct SLambertRef {
    double lat, lon, easting, northing;
};

struct SZone {
    std::shared_ptr<CLatLonFmtGridLambertConical> grid;
    // Reference values; offsets the EPSG definition adds to ours; tolerance.
    std::vector<SLambertRef> refs;
    double dE, dN, tolerance;
};

} // namespace

// Reference values from PROJ:
//   Algeria, same ellipsoid, EPSG false origin 500135, 300090 (ours 500000, 300000):
//     echo "lat lon" | cs2cs -f %.4f EPSG:4307 EPSG:30791   (and EPSG:30792)
//   Morocco and Tunisia, EPSG ellipsoid Clarke 1880 (IGN), which differs from the
//   grids' Clarke 1880 by 5.5 cm and 13 cm in the axes; Nord Tunisie also takes
//   k0 0.999625544 where the grid takes 0.999625769; both stay within 6 cm here:
//     echo "lat lon" | cs2cs -f %.4f EPSG:4261 EPSG:26191   (26192; EPSG:4223 to 22391, 22392)
TEST(LatLonFmtGridLambertConical, NationalGridsAgreeWithProj)
{
    const SZone zones[] = {
        {std::make_shared<CLatLonFmtGridLambertConicalNAlgerie>(),
         {{36.75, 3.05, 531382.8474, 383338.9088},
          {36.0, 2.7, 500135.0, 300090.0},
          {35.2, -0.6, 199748.9959, 216447.4623},
          {34.5, 6.5, 849038.4136, 140523.5571},
          {36.9, 7.7, 945484.8416, 411348.2839}},
         135.0, 90.0, 0.001},
        {std::make_shared<CLatLonFmtGridLambertConicalSAlgerie>(),
         {{30.5, 2.0, 432880.2160, -10154.2870},
          {33.3, 2.7, 500135.0, 300090.0},
          {31.5, -1.5, 101174.6992, 108561.5028},
          {32.5, 8.5, 1044786.6217, 226541.0562}},
         135.0, 90.0, 0.001},
        {std::make_shared<CLatLonFmtGridLambertConicalNMaroc>(),
         {{32.0, -11.5, -76030.1965, 172720.1448},
          {33.3, -5.4, 500000.0, 300000.0},
          {34.0, -6.8, 370699.4653, 378478.1844},
          {35.7, -5.9, 454723.5970, 566311.9513},
          {31.5, -3.0, 728018.7696, 103064.2778}},
         0.0, 0.0, 0.06},
        {std::make_shared<CLatLonFmtGridLambertConicalSMaroc>(),
         {{30.5, -9.6, 96996.1471, 395966.7257}, {29.7, -5.4, 500000.0, 300000.0}, {30.9, -3.0, 729402.0012, 435361.4466}},
         0.0, 0.0, 0.06},
        {std::make_shared<CLatLonFmtGridLambertConicalNTunisie>(),
         {{36.8, 10.18, 524982.3641, 388775.6072},
          {36.0, 9.9, 500000.0, 300000.0},
          {34.3, 10.4, 546033.5693, 111564.7377},
          {37.2, 9.87, 497336.9730, 433119.9636}},
         0.0, 0.0, 0.06},
        {std::make_shared<CLatLonFmtGridLambertConicalSTunisie>(),
         {{33.88, 10.1, 518497.5477, 364322.7442},
          {33.3, 9.9, 500000.0, 300000.0},
          {31.0, 9.0, 414008.2985, 45364.3544},
          {32.9, 8.2, 341007.9001, 256950.6765}},
         0.0, 0.0, 0.06},
    };
    for (const SZone& z : zones) {
        for (const SLambertRef& r : z.refs) {
            double n = 0, e = 0;
            z.grid->GridFromGeo(n, e, pvc::CGeoPoint(r.lat, r.lon));
            EXPECT_NEAR(e, r.easting - z.dE, z.tolerance) << z.grid->Name().size() << " " << r.lat << " " << r.lon;
            EXPECT_NEAR(n, r.northing - z.dN, z.tolerance) << r.lat << " " << r.lon;
            pvc::CGeoPoint back;
            z.grid->GeoFromGrid(back, n, e);
            EXPECT_NEAR(back.Lat(), r.lat, 1e-9);
            EXPECT_NEAR(back.Lon(), r.lon, 1e-9);
        }
    }
}

// A southern cone, checked against
//   echo "lon lat" | cs2cs -f %.4f +proj=longlat +ellps=WGS84 +to +proj=lcc +lat_1=-35 +lat_0=-35
//        +lon_0=150 +k_0=0.9999 +x_0=400000 +y_0=800000 +ellps=WGS84
TEST(LatLonFmtGridLambertConical, SouthernConeAndApex)
{
    CLatLonFmtGridLambertConical_User grid(L"South");
    grid.Init(L"South", L"WGE", 6378137.0, 6356752.314245179, 0.9999, -35.0, 150.0, 800000.0, 400000.0);
    const SLambertRef refs[] = {{-35.0, 150.0, 400000.0, 800000.0},
                         {-33.9, 151.2, 510997.9863, 921352.1271},
                         {-36.5, 148.5, 265585.6954, 632556.8198}};
    for (const SLambertRef& r : refs) {
        double n = 0, e = 0;
        grid.GridFromGeo(n, e, pvc::CGeoPoint(r.lat, r.lon));
        EXPECT_NEAR(e, r.easting, 0.001);
        EXPECT_NEAR(n, r.northing, 0.001);
        pvc::CGeoPoint back;
        grid.GeoFromGrid(back, n, e);
        EXPECT_NEAR(back.Lat(), r.lat, 1e-9);
        EXPECT_NEAR(back.Lon(), r.lon, 1e-9);
    }
    // The apex of this cone lies south of the origin: there and beyond it
    // there is no position (the arctangent would give the far side's).
    const CLatLonFmtGridLambertConicalNAlgerie north;
    double n = 0, e = 0;
    north.GridFromGeo(n, e, pvc::CGeoPoint(89.999999, 2.7));
    pvc::CGeoPoint p;
    north.GeoFromGrid(p, n, e);
    EXPECT_NEAR(p.Lat(), 89.999999, 1e-6);
    // The pole is the apex: northing 300000 + rho0.
    north.GridFromGeo(n, e, pvc::CGeoPoint(90.0, 2.7));
    const double apex = n;
    EXPECT_NEAR(apex - 300000.0, 8.78e6, 0.05e6);
    north.GeoFromGrid(p, apex + 10.0, 500000.0);
    EXPECT_TRUE(p.IsUndefined());
    north.GeoFromGrid(p, apex + 1000.0, 600000.0);
    EXPECT_TRUE(p.IsUndefined());
    // A degenerate cone (latitude of origin 0) has no inverse at all.
    CLatLonFmtGridLambertConical_User flat(L"Flat");
    flat.Init(L"Flat", L"WGE", 6378137.0, 6356752.314245179, 1.0, 0.0, 0.0, 0.0, 0.0);
    flat.GeoFromGrid(p, 1000.0, 1000.0);
    EXPECT_TRUE(p.IsUndefined());
    north.GeoFromGrid(p, 11000001.0, 500000.0);
    EXPECT_TRUE(p.IsUndefined());
    north.GeoFromGrid(p, 300000.0, 500000.0);
    EXPECT_NEAR(p.Lat(), 36.0, 1e-9);
}

TEST(LatLonFmtGridLambertConical, TextsAndShiftedValues)
{
    const CLatLonFmtGridLambertConicalNAlgerie nAlg;
    const CLatLonFmtGridLambertConicalSAlgerie sAlg;
    const CLatLonFmtGridLambertConicalNMaroc nMar;
    const pvc::CGeoPoint algiers(36.75, 3.05);
    EXPECT_EQ(Text(nAlg, algiers), L"531247 383248 (N Algerie)");
    EXPECT_EQ(Text(nAlg, algiers, true, false), L"383248");
    EXPECT_EQ(Text(nAlg, algiers, false, true), L"531247");
    EXPECT_EQ(Text(sAlg, pvc::CGeoPoint(30.5, 2.0)), L"0432745 0989755 (S Algerie)");

    pvcui::CLatLonFormatter::CParts parts;
    ASSERT_TRUE(nMar.ValueToParts(parts, pvc::CGeoPoint(32.0, -11.5)));
    EXPECT_EQ(parts.Get(P::GridCoordinate1), 923969);
    pvc::CGeoPoint back;
    ASSERT_TRUE(nMar.PartsToValue(back, parts));
    double n = 0, e = 0;
    nMar.GridFromGeo(n, e, back);
    EXPECT_NEAR(e, -76030.5, 0.001);

    pvcui::CLatLonFormatter::CParts south;
    ASSERT_TRUE(sAlg.ValueToParts(south, pvc::CGeoPoint(30.5, 2.0)));
    EXPECT_EQ(south.Get(P::GridCoordinate4), 989755);
    ASSERT_TRUE(sAlg.PartsToValue(back, south));
    sAlg.GridFromGeo(n, e, back);
    EXPECT_NEAR(n, -10244.5, 0.001);

    EXPECT_EQ(nAlg.DefaultPart(), 208);
    EXPECT_EQ(sAlg.DefaultPart(), 210);
    pvcui::CLatLonFormatter::CA words;
    sAlg.Layout(words);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].PartType, 209);
    EXPECT_EQ(words[2].PartType, 210);
}

TEST(LatLonFmtGridLambertConical, AreasAndPolygons)
{
    const CLatLonFmtGridLambertConicalNAlgerie nAlg;
    const CLatLonFmtGridLambertConicalNMaroc nMar;
    const CLatLonFmtGridLambertConicalNTunisie nTun;
    // Inside the geographic area, outside the polygon.
    EXPECT_TRUE(nMar.IsInArea(pvc::CGeoPoint(31.0, -2.2)));
    EXPECT_FALSE(nMar.IsValidAt(pvc::CGeoPoint(31.0, -2.2)));
    EXPECT_TRUE(nAlg.IsInArea(pvc::CGeoPoint(33.0, -2.6)));
    EXPECT_FALSE(nAlg.IsValidAt(pvc::CGeoPoint(33.0, -2.6)));
    EXPECT_FALSE(nTun.IsValidAt(pvc::CGeoPoint(34.1, 10.8)));
    EXPECT_FALSE(nTun.IsValidAt(pvc::CGeoPoint(34.1, 10.4)));
    EXPECT_TRUE(nTun.IsValidAt(pvc::CGeoPoint(34.3, 10.4)));
    EXPECT_FALSE(nAlg.IsValidAt(pvc::CGeoPoint()));
    // A grid point on a polygon edge (NMaroc's northern edge at 650000).
    pvcui::CLatLonFormatter::CParts parts;
    parts.Set(P::GridCoordinate1, 400000);
    parts.Set(P::GridCoordinate2, 650000);
    pvc::CGeoPoint p;
    // On the edge the polygon accepts the point; the position (north of
    // 36 N) then fails the area test, after the point has been written.
    EXPECT_FALSE(nMar.PartsToValue(p, parts));
    EXPECT_TRUE(p.IsDefined());
    EXPECT_TRUE(nMar.Polygon().Contains(plat::gdi::Point{400000, 650000}));
    parts.Set(P::GridCoordinate2, 650002);
    pvc::CGeoPoint untouched(1.0, 1.0);
    EXPECT_FALSE(nMar.PartsToValue(untouched, parts));
    EXPECT_EQ(untouched.Lat(), 1.0);
    pvcui::CLatLonFormatter::CParts empty;
    EXPECT_FALSE(nMar.PartsToValue(p, empty));
    EXPECT_EQ(nTun.ScaleFactor(), 0.999625769);
    EXPECT_TRUE(nTun.SupportsDatum(L"CGE"));
    EXPECT_EQ(nTun.Name(), L"Nord Tunisie Grid");
}

TEST(LatLonFmtGridLambertConical, UserGridFromItsStoredText)
{
    CLatLonFmtGridLambertConical_User grid(L"Mine");
    EXPECT_TRUE(grid.IsUserDefined());
    qvx::CProfileString definition(L"1,Mine,WGE,1,6378137,6356752.314245179,0.9999,11,21,400000,300000,12,10,22,20");
    grid.Persist(definition, false);
    EXPECT_EQ(grid.Area().maxLat, 12.0);
    EXPECT_EQ(grid.Area().minLat, 10.0);
    EXPECT_EQ(grid.Area().maxLon, 22.0);
    EXPECT_EQ(grid.Area().minLon, 20.0);
    // The northing range runs a quarter of the span beyond the box's edges.
    double nN = 0, nS = 0, unused = 0;
    grid.GridFromGeo(nN, unused, pvc::CGeoPoint(12.0, 21.0));
    grid.GridFromGeo(nS, unused, pvc::CGeoPoint(10.0, 21.0));
    const double span = std::trunc(nN - 400000.0) + std::trunc(400000.0 - nS);
    EXPECT_NEAR(grid.Area().maxN, nN + span / 4.0, 2.0);
    EXPECT_NEAR(grid.Area().minN, nS - span / 4.0, 2.0);

    // Written and read into a fresh grid: same parameters, box, ranges, texts.
    const std::wstring text = DefinitionText(grid);
    auto copy = std::make_shared<CLatLonFmtGridLambertConical_User>(L"other");
    ASSERT_TRUE(ReadDefinitionText(*copy, text));
    EXPECT_EQ(DefinitionText(*copy), text);
    EXPECT_EQ(copy->Area().maxN, grid.Area().maxN);
    EXPECT_EQ(copy->Area().minE, grid.Area().minE);
    for (double lat = 9.5; lat <= 12.5; lat += 0.25)
        for (double lon = 19.5; lon <= 22.5; lon += 0.25)
            EXPECT_EQ(Text(*copy, pvc::CGeoPoint(lat, lon)), Text(grid, pvc::CGeoPoint(lat, lon)));
    EXPECT_EQ(Text(grid, pvc::CGeoPoint(11.0, 21.0)), L"0300000 0400000");
    // Limits given the other way round give the same grid.
    CLatLonFmtGridLambertConical_User swapped(L"Mine");
    qvx::CProfileString reversed(L"1,Mine,WGE,1,6378137,6356752.314245179,0.9999,11,21,400000,300000,10,12,20,22");
    swapped.Persist(reversed, false);
    EXPECT_EQ(DefinitionText(swapped), text);
    EXPECT_EQ(swapped.Area().maxE, grid.Area().maxE);
}
