#include <dag/LatLonFmtGridMercator_User.h>

#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <string>

using namespace dag;

namespace {

// A Mercator grid with the given parameters, through its stored form.
std::unique_ptr<CLatLonFmtGridMercator_User> Grid(const std::wstring& record)
{
    auto grid = std::make_unique<CLatLonFmtGridMercator_User>(L"m");
    qvx::CProfileString text(record);
    grid->Persist(text, false);
    return grid;
}

} // namespace

// echo "lon lat" | cs2cs -f %.4f +proj=longlat +ellps=WGS84 +to +proj=merc +lon_0=10 +k_0=0.9
//      +x_0=100000 +y_0=200000 +ellps=WGS84
TEST(LatLonFmtGridMercator, AgreesWithProj)
{
    const auto grid = Grid(L"1,m,WGE,1,6378137,6356752.314245179,0.9,0,10,200000,100000,-89,89,-180,180");
    const struct {
        double lat, lon, easting, northing;
    } refs[] = {
        {0.0, 10.0, 100000.0, 200000.0},
        {45.0, 12.0, 300375.0834, 5232166.3267},
        {-60.0, 5.0, -400937.7086, -7326428.6937},
        {80.0, -20.0, -2905626.2514, 14146913.6658},
        {-0.5, 10.0, 100000.0, 150240.9359},
    };
    for (const auto& r : refs) {
        double n = 0, e = 0;
        grid->GridFromGeo(n, e, pvc::CGeoPoint(r.lat, r.lon));
        // The isometric series is truncated after the e^4 sin^4 term: 1.5 mm at 80 degrees.
        EXPECT_NEAR(e, r.easting, 0.002) << r.lat;
        EXPECT_NEAR(n, r.northing, 0.002) << r.lat;
        pvc::CGeoPoint back;
        grid->GeoFromGrid(back, r.northing, r.easting);
        EXPECT_NEAR(back.Lat(), r.lat, 5e-9) << r.lat;
        EXPECT_NEAR(back.Lon(), r.lon, 1e-9) << r.lat;
    }
    // The false origin maps to the central meridian on the equator.
    double n = 0, e = 0;
    grid->GridFromGeo(n, e, pvc::CGeoPoint(0.0, 10.0));
    EXPECT_NEAR(n, 200000.0, 1e-6);
    EXPECT_EQ(e, 100000.0);
    pvc::CGeoPoint o;
    grid->Origin(o);
    EXPECT_EQ(o.Lat(), 0.0);
    EXPECT_EQ(o.Lon(), 10.0);
    // Southern latitudes mirror northern ones.
    double nN = 0, nS = 0;
    grid->GridFromGeo(nN, e, pvc::CGeoPoint(33.0, 11.0));
    grid->GridFromGeo(nS, e, pvc::CGeoPoint(-33.0, 11.0));
    EXPECT_NEAR(nN - 200000.0, 200000.0 - nS, 1e-6);
    pvc::CGeoPoint p;
    grid->GeoFromGrid(p, 100000001.0, 0.0);
    EXPECT_TRUE(p.IsUndefined());
    grid->GeoFromGrid(p, 100000000.0, 0.0);
    EXPECT_TRUE(p.IsDefined());
    grid->GeoFromGrid(p, 0.0, 21000001.0);
    EXPECT_TRUE(p.IsUndefined());
}

TEST(LatLonFmtGridMercator, PersistKeepsSevenParametersAndWritesZeroForLatitude)
{
    const auto grid = Grid(L"1,Chart,WGE,1,6378137,6356752.314245179,0.9,0,10,200000,100000,30,40,5,15");
    qvx::CProfileString out;
    grid->Persist(out, true);
    out.Flush();
    EXPECT_EQ(out.ReadValue(), L"1,Chart,WGE,1,6378137,6356752.3142451793,0.900000000000000022,0,10,200000,100000,"
                               L"30,40,5,15");
    double N0 = 0, E0 = 0;
    grid->FalseOrigin(N0, E0);
    EXPECT_EQ(N0, 200000.0);
    EXPECT_EQ(E0, 100000.0);
    EXPECT_EQ(grid->ScaleFactor(), 0.9);
    EXPECT_EQ(grid->Name(), L"Chart");
    EXPECT_TRUE(grid->SupportsDatum(L"WGE"));
    EXPECT_TRUE(grid->IsUserDefined());
}
