/*
 * Tests the user-defined Mercator grid against PROJ values, in both directions, and checks that
 * its parameters survive storage. Most grids here are built by Grid(), which passes a
 * comma-separated record through Persist in reading mode, so the projection tests depend on the
 * record being parsed correctly. The last test builds grids from constructor arguments instead and
 * compares the Mercator one with a grid read from a record. Grid calls take and return northing
 * before easting, while the reference tables list easting first.
 */
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridMercator_User.h>
#include <dag/LatLonFmtGridTransMercator_User.h>

#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <string>

using namespace dag;

namespace {

// A Mercator grid with the given parameters, through its stored form.
std::unique_ptr<CLatLonFmtGridMercator_User> Grid(const std::wstring& record)
{
    // The name "m" is provisional: Persist with false reads the record and replaces it, as the
    // "Chart" test shows.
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
    // After the scale factor 0.9 come latitude 0, central meridian 10, then false northing 200000
    // before false easting 100000, the reverse of PROJ's x_0, y_0 order. The last four fields are
    // the latitude and longitude limits.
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
        // The inverse starts from PROJ's coordinates, not from n and e, so equal and opposite
        // errors in the two directions cannot cancel out.
        grid->GeoFromGrid(back, r.northing, r.easting);
        EXPECT_NEAR(back.Lat(), r.lat, 5e-9) << r.lat;
        EXPECT_NEAR(back.Lon(), r.lon, 1e-9) << r.lat;
    }
    // The false origin maps to the central meridian on the equator.
    double n = 0, e = 0;
    grid->GridFromGeo(n, e, pvc::CGeoPoint(0.0, 10.0));
    EXPECT_NEAR(n, 200000.0, 1e-6);
    // On the central meridian the longitude difference is zero, so the easting must equal the
    // false easting exactly; the northing gets a small tolerance.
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
    // Northings are accepted up to and including 100000000. Since p holds a defined position
    // before the easting of 21000001 is tried, the undefined result there shows that a refusal
    // clears the point.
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
    // Doubles are written with enough digits to read back as the same value, hence the long tail
    // on 0.9. The 0 after it is the latitude field, which keeps the record's column positions.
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

TEST(LatLonFmtGridMercator, ScaleFactorAtALatitude)
{
    const double a = 6378137.0, b = 6356752.314245179;
    // The factor is cos(phi) / sqrt(1 - e^2 sin^2(phi)). At 50 degrees that is 0.642788 / 0.998034
    // = 0.644054; with equal axes e is 0 and only the cosine remains.
    EXPECT_NEAR(MercatorScaleFactor(a, b, 50.0), 0.644054, 5e-7);
    EXPECT_NEAR(MercatorScaleFactor(a, b, 30.0), 0.866751, 5e-7);
    EXPECT_DOUBLE_EQ(MercatorScaleFactor(a, b, 0.0), 1.0);
    EXPECT_NEAR(MercatorScaleFactor(a, a, 60.0), 0.5, 1e-15) << "on a sphere cos(phi)";
}

// The user grids made with their parameters project as those parameters
// read from a stored record do.
TEST(LatLonFmtGridMercator, UserGridsFromTheirParameters)
{
    // This constructor takes no latitude of origin and no limits: after the scale factor come the
    // central meridian, false northing and false easting.
    const CLatLonFmtGridMercator_User made(L"<Mercator from file>", L"", 6378137, 6356752.314245179, 0.9, 10,
                                           200000, 100000);
    const auto stored = Grid(L"1,m,WGE,1,6378137,6356752.314245179,0.9,0,10,200000,100000,-89,89,-180,180");
    double n1 = 0, e1 = 0, n2 = 0, e2 = 0;
    made.GridFromGeo(n1, e1, pvc::CGeoPoint(40.0, 12.5));
    stored->GridFromGeo(n2, e2, pvc::CGeoPoint(40.0, 12.5));
    EXPECT_NEAR(n1, n2, 1e-6);
    EXPECT_NEAR(e1, e2, 1e-6);
    EXPECT_TRUE(made.IsUserDefined());
    EXPECT_EQ(made.Name(), L"<Mercator from file>");
    EXPECT_EQ(made.DatumId(), L"");
    EXPECT_DOUBLE_EQ(made.ScaleFactor(), 0.9);

    // Unlike Mercator, this grid and the conical one below take a latitude of origin before the
    // central meridian: here 49 and -2, then northing -100000 and easting 400000.
    const CLatLonFmtGridTransMercator_User tm(L"t", L"OGB", 6377563.396, 6356256.909, 0.9996012717, 49, -2, -100000,
                                              400000);
    EXPECT_DOUBLE_EQ(tm.ScaleFactor(), 0.9996012717);
    EXPECT_EQ(tm.DatumId(), L"OGB");
    EXPECT_TRUE(tm.IsUserDefined());
    const CLatLonFmtGridLambertConical_User lcc(L"l", L"", 6378137, 6356752.314245179, 1.0, 46.5, 3, 6600000,
                                                700000);
    EXPECT_DOUBLE_EQ(lcc.ScaleFactor(), 1.0);
    EXPECT_TRUE(lcc.IsUserDefined());
}
