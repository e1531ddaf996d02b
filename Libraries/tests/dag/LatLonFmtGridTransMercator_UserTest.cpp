/*
 * Checks the user-defined Transverse Mercator grid, and beside it the Mercator one, against PROJ
 * reference values and against their own stored form. The reference grids are made by reading a
 * comma-separated record, then asked for projected coordinates, their area or their text, so a
 * change to the order of the record's fields reaches all the tests. Expected coordinate ranges are
 * worked out from GridFromGeo itself, so they check the margins and not the projection, which the
 * PROJ figures cover.
 */
#include <dag/LatLonFmtGridMercator_User.h>
#include <dag/LatLonFmtGridTransMercator_User.h>

#include <pvcui/MultiWordFormat.h>
#include <plat/Archive.h>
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
// Persist with false loads, and the record's values replace what the constructor set. After the
// version, name, datum and one more field come the semi-axes, the scale, the origin's latitude and
// longitude, the false northing before the false easting, then the box as south, north, west,
// east.
template <class TGrid>
std::unique_ptr<TGrid> Read(const std::wstring& record)
{
    auto grid = std::make_unique<TGrid>(L"u");
    qvx::CProfileString text(record);
    grid->Persist(text, false);
    return grid;
}

// lat0 33.5 S, lon0 20 E, k0 0.9999, N0 1000000, E0 300000; box 35..32 S, 18..22 E.
const wchar_t* const kCape =
    L"1,Cape,WGE,1,6378137,6356752.314245179,0.9999,-33.5,20,1000000,300000,-35,-32,18,22";

} // namespace

// echo "lon lat" | cs2cs -f %.4f +proj=longlat +a=6378137 +b=6356752.314245179 +to +proj=tmerc
//      +lat_0=-33.5 +lon_0=20 +k_0=0.9999 +x_0=300000 +y_0=1000000 +a=6378137 +b=6356752.314245179
TEST(LatLonFmtGridTransMercator_User, AgreesWithProjAndFormats)
{
    const auto grid = Read<CLatLonFmtGridTransMercator_User>(kCape);
    const struct {
        double lat, lon, easting, northing;
        const wchar_t* text;
    } refs[] = {
        {-33.0, 20.0, 300000.0, 1055448.9129, L"0300000 1055448"},
        {-32.0, 21.0, 394485.8120, 1165896.4630, L"0394485 1165896"},
        {-34.5, 19.5, 254084.3906, 888975.2173, L"0254084 0888975"},
    };
    for (const auto& r : refs) {
        double n = 0, e = 0;
        // GridFromGeo hands back the northing first, while the text puts the easting first;
        // swapped arguments would still compile.
        grid->GridFromGeo(n, e, pvc::CGeoPoint(r.lat, r.lon));
        EXPECT_NEAR(e, r.easting, 0.001);
        EXPECT_NEAR(n, r.northing, 0.001);
        // The text cuts the fraction instead of rounding and pads to seven digits: 394485.8120
        // becomes 0394485.
        EXPECT_EQ(Text(*grid, pvc::CGeoPoint(r.lat, r.lon)), r.text);
    }
    // The two flags choose the halves of the text; true, false leaves the northing alone.
    EXPECT_EQ(Text(*grid, pvc::CGeoPoint(-33.0, 20.0), true, false), L"1055448");
    EXPECT_FALSE(grid->IsValidAt(pvc::CGeoPoint(-31.9, 20.0)));   // outside the box
    EXPECT_EQ(Text(*grid, pvc::CGeoPoint(-31.9, 20.0)), L"");
    EXPECT_TRUE(grid->IsUserDefined());
    EXPECT_EQ(grid->DefaultPart(), 210);
}

TEST(LatLonFmtGridTransMercator_User, AreaAndRanges)
{
    CLatLonFmtGridTransMercator_User grid(L"u");
    // SetArea takes north, south, east, west, so each pair is the reverse of the record's.
    grid.SetArea(52.0, 50.0, -1.0, -3.0);
    EXPECT_EQ(grid.Area().maxLat, 52.0);
    EXPECT_EQ(grid.Area().minLat, 50.0);
    EXPECT_EQ(grid.Area().maxLon, -1.0);
    EXPECT_EQ(grid.Area().minLon, -3.0);
    // Limits beyond the globe are pulled in, not refused: 95 becomes 90 and -190 becomes -180.
    grid.SetArea(95.0, -100.0, 200.0, -190.0);
    EXPECT_EQ(grid.Area().maxLat, 90.0);
    EXPECT_EQ(grid.Area().minLat, -90.0);
    EXPECT_EQ(grid.Area().maxLon, 180.0);
    EXPECT_EQ(grid.Area().minLon, -180.0);

    // Origin inside the box: the northing range is the box's span on the
    // central meridian widened by a quarter of it on each side.
    const auto cape = Read<CLatLonFmtGridTransMercator_User>(kCape);
    // Northings are sampled on the central meridian and eastings on the origin's latitude, not at
    // the box corners.
    double nN = 0, nS = 0, eE = 0, eW = 0, unused = 0;
    cape->GridFromGeo(nN, unused, pvc::CGeoPoint(-32.0, 20.0));
    cape->GridFromGeo(nS, unused, pvc::CGeoPoint(-35.0, 20.0));
    cape->GridFromGeo(unused, eE, pvc::CGeoPoint(-33.5, 22.0));
    cape->GridFromGeo(unused, eW, pvc::CGeoPoint(-33.5, 18.0));
    // Offsets from the false origin are cut to whole metres before the origin is added back. On
    // the negative side the order matters: an offset of -166349.7 becomes -166349 and so 833651,
    // whereas cutting 833650.3 directly gives 833650.
    const int64_t t = static_cast<int64_t>(nN - 1000000.0), v = -static_cast<int64_t>(1000000.0 - nS);
    const int64_t u = static_cast<int64_t>(eE - 300000.0), w = -static_cast<int64_t>(300000.0 - eW);
    // Here t and v are each about 166 km in size, so the span is near 333 km and the margin near
    // 83 km. The integer division drops the remainder, which the exact comparison relies on.
    EXPECT_EQ(cape->Area().maxN, 1000000 + t + (t - v) / 4);
    EXPECT_EQ(cape->Area().minN, 1000000 + v - (t - v) / 4);
    EXPECT_EQ(cape->Area().maxE, 300000 + u + (u - w) / 4);
    EXPECT_EQ(cape->Area().minE, 300000 + w - (u - w) / 4);
    // Inside the box but outside the ranges: far from the central meridian
    // the northing of the box's northern edge grows beyond the margin.
    const auto wide = Read<CLatLonFmtGridTransMercator_User>(
        L"1,N,WGE,1,6378137,6356752.314245179,1,60,0,0,500000,59,61,-30,30");
    // On a sphere, arctan(tan 61 / cos 29) is about 64.1 degrees, so this point projects some 460
    // km north of the origin at 60 N. The range ends at about 111 + 56 = 167 km.
    EXPECT_TRUE(wide->IsInBox(pvc::CGeoPoint(61.0, 29.0)));
    EXPECT_FALSE(wide->IsValidAt(pvc::CGeoPoint(61.0, 29.0)));
    EXPECT_TRUE(wide->IsValidAt(pvc::CGeoPoint(60.0, 0.0)));

    // The Mercator user grid widens by a thousandth.
    const auto merc = Read<CLatLonFmtGridMercator_User>(
        L"1,M,WGE,1,6378137,6356752.314245179,1,0,0,0,0,10,20,30,40");
    double mN = 0, mS = 0;
    // Longitude 0 lies outside this box of 30 to 40 E, yet GridFromGeo still projects it, and a
    // Mercator northing does not depend on longitude.
    merc->GridFromGeo(mN, unused, pvc::CGeoPoint(20.0, 0.0));
    merc->GridFromGeo(mS, unused, pvc::CGeoPoint(10.0, 0.0));
    const int64_t mt = static_cast<int64_t>(mN), mv = static_cast<int64_t>(mS);
    EXPECT_EQ(merc->Area().maxN, mt + (mt - mv) / 1000);
    EXPECT_EQ(merc->Area().minN, mv - (mt - mv) / 1000);
}

TEST(LatLonFmtGridTransMercator_User, NegativeValuesWrapInSevenDigits)
{
    // False easting 0, box across the central meridian: western eastings
    // are negative.
    const auto grid = Read<CLatLonFmtGridTransMercator_User>(
        L"1,W,WGE,1,6378137,6356752.314245179,1,10,20,0,0,9,11,19,21");
    double n = 0, e = 0;
    pvc::CGeoPoint p;
    grid->GeoFromGrid(p, 1000.5, -1199.5);
    grid->GridFromGeo(n, e, p);
    ASSERT_NEAR(e, -1199.5, 0.001);
    pvcui::CLatLonFormatter::CParts parts;
    ASSERT_TRUE(grid->ValueToParts(parts, p));
    // The fraction is cut towards zero, -1199.5 to -1199, and ten million is added: 10000000 -
    // 1199 = 9998801.
    EXPECT_EQ(parts.Get(P::GridCoordinate3), 9998801);
    EXPECT_EQ(Text(*grid, p), L"9998801 0001000");
    pvc::CGeoPoint back;
    ASSERT_TRUE(grid->PartsToValue(back, parts));
    grid->GridFromGeo(n, e, back);
    // Reading undoes the wrap and adds half a metre: -1199 + 0.5 = -1198.5 and 1000 + 0.5 =
    // 1000.5.
    EXPECT_NEAR(e, -1198.5, 0.001);
    EXPECT_NEAR(n, 1000.5, 0.001);
    // South of the origin: a negative northing.
    grid->GeoFromGrid(p, -5000.2, 100.0);
    EXPECT_EQ(Text(*grid, p), L"0000100 9995000");
    pvcui::CLatLonFormatter::CParts empty;
    EXPECT_FALSE(grid->PartsToValue(back, empty));
}

TEST(LatLonFmtGridTransMercator_User, StoredTextRecreatesTheGrid)
{
    const auto grid = Read<CLatLonFmtGridTransMercator_User>(kCape);
    const std::wstring text = DefinitionText(*grid);
    EXPECT_EQ(text.substr(0, 12), L"1,Cape,WGE,1");
    auto copy = std::make_unique<CLatLonFmtGridTransMercator_User>(L"fresh");
    ASSERT_TRUE(ReadDefinitionText(*copy, text));
    EXPECT_EQ(DefinitionText(*copy), text);
    // The coordinate ranges are not fields of the record, so equal values show that reading
    // derives them again.
    EXPECT_EQ(copy->Area().maxN, grid->Area().maxN);
    EXPECT_EQ(copy->Area().minE, grid->Area().minE);
    // The sweep runs half a degree past the box on each side, so empty texts are compared as well
    // as digits.
    for (double lat = -35.5; lat <= -31.5; lat += 0.25)
        for (double lon = 17.5; lon <= 22.5; lon += 0.25)
            EXPECT_EQ(Text(*copy, pvc::CGeoPoint(lat, lon)), Text(*grid, pvc::CGeoPoint(lat, lon)));

    // A record of another version is not read at all.
    CLatLonFmtGridTransMercator_User untouched(L"keep");
    // Name, datum and scale all differ from the constructor's values, so even a partial read would
    // show.
    qvx::CProfileString other(L"2,Other,XYZ,1,1,1,1,1,1,1,1,0,1,0,1");
    untouched.Persist(other, false);
    EXPECT_EQ(untouched.Name(), L"keep");
    EXPECT_EQ(untouched.DatumId(), L"WGE");
    EXPECT_EQ(untouched.ScaleFactor(), 0.996);

    // Garbage never crashes and gives a grid that shows nothing absurd.
    CLatLonFmtGridTransMercator_User junk(L"junk");
    // 1e400 is too large for a double. A text that does appear must have seven digits, a space and
    // seven digits, 15 in all.
    qvx::CProfileString bad(L"1,\"unclosed,NAN,x,,,1e400,-1e400");
    junk.Persist(bad, false);
    std::wstring t;
    junk.Format(t, pvc::CGeoPoint(0.5, 0.5), true, true);
    EXPECT_TRUE(t.empty() || t.size() == 15u);

    const auto merc = Read<CLatLonFmtGridMercator_User>(
        L"1,M,WGE,1,6378137,6356752.314245179,1,0,3,0,0,10,20,30,40");
    auto mercCopy = std::make_unique<CLatLonFmtGridMercator_User>(L"m");
    ASSERT_TRUE(ReadDefinitionText(*mercCopy, DefinitionText(*merc)));
    for (double lat = 9.0; lat <= 21.0; lat += 1.0)
        EXPECT_EQ(Text(*mercCopy, pvc::CGeoPoint(lat, 35.0)), Text(*merc, pvc::CGeoPoint(lat, 35.0)));
    EXPECT_EQ(DefinitionText(*mercCopy), DefinitionText(*merc));
}

TEST(LatLonFmtGridTransMercator_User, ArchiveFormIsTheStoredText)
{
    const auto grid = Read<CLatLonFmtGridTransMercator_User>(kCape);
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        grid->SerializeSettings(ar, true);
        ar.Close();
    }
    plat::mfc::CMemoryArchiveStream input(stream.Bytes());
    plat::mfc::CArchive ar(input, plat::mfc::CArchive::load);
    EXPECT_EQ(ar.ReadStringW(), DefinitionText(*grid));

    // Loading uses up a stream, so the second load opens a new one on the same bytes.
    plat::mfc::CMemoryArchiveStream again(stream.Bytes());
    plat::mfc::CArchive loader(again, plat::mfc::CArchive::load);
    CLatLonFmtGridTransMercator_User copy(L"x");
    copy.SerializeSettings(loader, false);
    EXPECT_EQ(DefinitionText(copy), DefinitionText(*grid));
    EXPECT_EQ(Text(copy, pvc::CGeoPoint(-33.0, 20.0)), L"0300000 1055448");
}
