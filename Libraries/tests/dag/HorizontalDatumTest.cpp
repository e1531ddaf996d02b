/*
 * Exercises datum conversions, extents, identifiers and the text form of user datums. Expected
 * values come from PROJ output, from closed formulas or from sending a point through FromWGS84 and
 * back through ToWGS84. The tests build a datum, often through MakeThreeTerm, and query it; the
 * serialization tests write or supply a definition text and read it into another object. Datums
 * share one identifier counter and one factory pointer, so a test that installs a factory has to
 * put back nullptr before its local factory object ends.
 */
#include <dag/HorizontalDatum.h>

#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "GridTestSupport.h"

namespace {

using dag::CHorDatum;
using dag::CHorDatumSevenTerm;
using dag::CHorDatumSevenTerm_User;
using dag::CHorDatumThreeTerm;
using dag::CHorDatumWGS84;
using pvc::CDistance;
using pvc::CGeoPoint;

// Fails every ordered comparison, so a range check written as two rejections (below the minimum,
// above the maximum) would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the margins of rectangle extents. There one nautical mile counts as one minute of
// latitude, so 5 moves a bound by 5/60 of a degree.
CDistance NauticalMiles(double value)
{
    return CDistance(value, pvc::DistanceUnits::NauticalMiles);
}

// Ground distance between two points in metres, good to a few per cent for
// the millimetre-to-metre differences these tests measure.
using dagtest::MetresBetween;
// dY is added to the Y shift of 160 m, which lets a test push points east at longitude 0 by a
// chosen amount. A null extent is replaced by a new whole-world one. A caller's extent goes to the
// constructor as a raw pointer and is not deleted here, so hand over a fresh heap object, not the
// address of a local.
std::unique_ptr<CHorDatumThreeTerm> MakeThreeTerm(const std::wstring& code, const std::wstring& variant,
                                                  double dY = 0.0, CHorDatum::CExtent* extent = nullptr)
{
    // After the texts come the ellipsoid differences (semi-major axis in metres, flattening times
    // 10000), then shift and accuracy in turn for each axis: -8 with 5, 160 with 5, 176 with 6.
    // The definition text orders them differently: three shifts first, then three accuracies.
    return std::make_unique<CHorDatumThreeTerm>(code, L"North American 1927", L"NAD27", L"North America (CONUS)",
                                                variant, -69.4, -0.37264639, -8.0, 5.0, 160.0 + dY, 5.0, 176.0, 6.0,
                                                extent ? extent : new CHorDatum::CExtentWholeWorld);
}

// Call it after the last write: Flush runs first, and ReadValue then returns the text as one
// string for comparison.
std::wstring Written(qvx::CProfileString& text)
{
    text.Flush();
    return text.ReadValue();
}

// Conversion must hand back the very same point, hence exact equality here instead of a distance
// in metres.
TEST(HorizontalDatum, WGS84IsTheIdentity)
{
    const CHorDatumWGS84 wgs84;
    const CGeoPoint point(51.25, -1.5);
    EXPECT_EQ(wgs84.FromWGS84(point), point);
    EXPECT_EQ(wgs84.ToWGS84(point), point);
    EXPECT_TRUE(wgs84.IsInExtent(point, true));
    // The south pole and the 180 degree meridian are the limits of the coordinate range and still
    // count as inside.
    EXPECT_TRUE(wgs84.IsInExtent(CGeoPoint(-90.0, 180.0), false));
    EXPECT_TRUE(wgs84.ErrorDistanceMetres().IsZero());
    // Starting from 1.0 shows that the call writes both outputs; with 0.0 an untouched variable
    // would pass.
    double da = 1.0, df = 1.0;
    EXPECT_TRUE(wgs84.EllipsoidDifference(da, df));
    EXPECT_EQ(da, 0.0);
    EXPECT_EQ(df, 0.0);
    EXPECT_EQ(wgs84.GetKind(), 0);
    EXPECT_TRUE(wgs84.IsIdentifiedByDefinition());
    EXPECT_EQ(wgs84.GetCode(), L"WGE");
    EXPECT_EQ(wgs84.GetName(0, true), L"WGS84");
    EXPECT_EQ(wgs84.GetName(1, true), L"World Geodetic System 1984");
}

// A code of four characters, counted after blanks and tabs are trimmed, is split: NASC gives NAS
// and the letter C. An empty variant is then filled from the letter, and a given one is kept. The
// other lengths tried here leave the code whole, set the letter to 0 and drop the variant.
TEST(HorizontalDatum, CodesAreTrimmedAndSplitByLength)
{
    struct Case {
        std::wstring code, variant;
        std::wstring expectCode;
        wchar_t expectLetter;
        std::wstring expectVariant;
    };
    const Case cases[] = {
        {L"NASC", L"", L"NAS", L'C', L"C"},
        {L"NASC", L"CONUS", L"NAS", L'C', L"CONUS"},
        {L"  NASC\t", L"CONUS", L"NAS", L'C', L"CONUS"},
        {L"AB", L"ignored", L"AB", 0, L""},
        {L"ABCDE", L"ignored", L"ABCDE", 0, L""},
        {L"OGB", L"ignored", L"OGB", 0, L""},
        {L"", L"ignored", L"", 0, L""},
    };
    for (const Case& c : cases) {
        const auto datum = MakeThreeTerm(c.code, c.variant);
        EXPECT_EQ(datum->GetCode(), c.expectCode) << c.code;
        EXPECT_EQ(datum->GetSubAreaLetter(), c.expectLetter) << c.code;
        EXPECT_EQ(datum->GetVariant(), c.expectVariant) << c.code;
    }
}

// The first argument of GetName picks the text: 0 short, 1 long, 2 region, 3 variant. The second
// asks for the variant in brackets, which follows the short name directly and the other texts
// after a blank.
TEST(HorizontalDatum, NamesWithAndWithoutTheVariant)
{
    const auto nad27 = MakeThreeTerm(L"NASC", L"CONUS");
    EXPECT_EQ(nad27->GetName(0, true), L"NAD27(CONUS)");
    EXPECT_EQ(nad27->GetName(1, true), L"North American 1927 (CONUS)");
    EXPECT_EQ(nad27->GetName(2, true), L"North America (CONUS) (CONUS)");
    EXPECT_EQ(nad27->GetName(3, true), L"CONUS (CONUS)");
    EXPECT_EQ(nad27->GetName(0, false), L"NAD27");
    EXPECT_EQ(nad27->ShortName(), L"NAD27") << "the short name leaves the variant out";
    // GetText numbers its texts differently from GetName: 1 is the short name, 2 the long one, and
    // other values such as 0 and 7 give the code.
    EXPECT_EQ(nad27->GetText(1), L"NAD27");
    EXPECT_EQ(nad27->GetText(2), L"North American 1927");
    EXPECT_EQ(nad27->GetText(0), L"NAS");
    EXPECT_EQ(nad27->GetText(7), L"NAS");

    // The three-character code has already dropped the variant passed in, so asking for it adds no
    // brackets.
    const auto plain = MakeThreeTerm(L"NAS", L"CONUS");
    EXPECT_EQ(plain->GetName(0, true), L"NAD27");
    EXPECT_EQ(plain->GetName(1, true), L"North American 1927");
}

// Differences are WGS84 minus local. The axis is 6378137 - (-69.4) = 6378206.4, and the flattening
// is 1/298.257223563 + 0.37264639/10000, about 0.0033900753, which is 1/294.9786982.
TEST(HorizontalDatum, LocalEllipsoidFromItsDifferences)
{
    const auto nad27 = MakeThreeTerm(L"NAS", L"");
    // Clarke 1866: a = 6378206.4, 1/f = 294.9786982.
    EXPECT_DOUBLE_EQ(nad27->GetSemiMajorAxis(), 6378206.4);
    EXPECT_NEAR(nad27->GetFlattening(), 1.0 / 294.9786982, 1e-12);
    EXPECT_DOUBLE_EQ(nad27->GetSemiMinorAxis(), (1.0 - nad27->GetFlattening()) * 6378206.4);
    double da = 0.0, df = 0.0;
    // The flattening difference comes back in the ten-thousandths it was given in, not as a plain
    // ratio.
    EXPECT_TRUE(nad27->EllipsoidDifference(da, df));
    EXPECT_NEAR(da, -69.4, 1e-9);
    EXPECT_NEAR(df, -0.37264639, 1e-12);
    // The error distance is the root of the summed squares of the axis accuracies: 5, 5 and 6 m
    // give sqrt(86), about 9.27 m.
    EXPECT_NEAR(nad27->ErrorDistanceMetres().GetMetres(), std::sqrt(25.0 + 25.0 + 36.0), 1e-12);
    EXPECT_EQ(nad27->GetKind(), 0);
    EXPECT_FALSE(nad27->IsIdentifiedByDefinition());
}

TEST(HorizontalDatum, GeodeticToGeocentricAgreesWithPROJ)
{
    // cs2cs -r -f %.6f +proj=longlat +datum=WGS84 +to +proj=geocent +datum=WGS84
    // (and +ellps=airy on both sides for the last row).
    struct Row {
        // The semi-axes a and b are in metres and passed explicitly, so the same two functions
        // serve WGS84 and Airy; x, y and z are the expected geocentric metres.
        double lat, lon, a, b, x, y, z;
    };
    const Row rows[] = {
        {51.5, -0.1, 6378137.0, 6356752.314245179, 3978642.470838, -6944.048139, 4968362.457291},
        {-33.9, 151.2, 6378137.0, 6356752.314245179, -4643946.027417, 2553030.933105, -3537245.347905},
        {51.5, -0.1, 6377563.396, 6356256.909237285, 3978255.496666, -6943.372740, 4967998.452495},
        // The axes themselves.
        {0.0, 0.0, 6378137.0, 6356752.3141, 6378137.0, 0.0, 0.0},
        {0.0, 90.0, 6378137.0, 6356752.3141, 0.0, 6378137.0, 0.0},
        {90.0, 0.0, 6378137.0, 6356752.3141, 0.0, 0.0, 6356752.3141},
    };
    for (const Row& r : rows) {
        const dag::SVector3 v = dag::GeodeticToGeocentric(CGeoPoint(r.lat, r.lon), 0.0, r.a, r.b);
        EXPECT_NEAR(v.x, r.x, 1e-3) << r.lat << " " << r.lon;
        EXPECT_NEAR(v.y, r.y, 1e-3) << r.lat << " " << r.lon;
        EXPECT_NEAR(v.z, r.z, 1e-3) << r.lat << " " << r.lon;
        // Bowring's single step brings a surface point back to well below
        // a millimetre (1e-9 degree is 0.1 mm).
        const CGeoPoint back = dag::GeocentricToGeodetic(v, r.a, r.b);
        EXPECT_NEAR(back.Lat(), r.lat, 1e-9);
        // At a pole x and y are practically zero, so the longitude carries no information and only
        // the latitude is compared.
        if (std::fabs(r.lat) < 90.0) {
            EXPECT_NEAR(back.Lon(), r.lon, 1e-9);
        }
    }
    // Height runs along the ellipsoid normal, so raising a point by 100 m must move it by 100 m in
    // space even though all three coordinates change.
    const dag::SVector3 up = dag::GeodeticToGeocentric(CGeoPoint(45.0, 45.0), 100.0, 6378137.0, 6356752.3141);
    const dag::SVector3 ground = dag::GeodeticToGeocentric(CGeoPoint(45.0, 45.0), 0.0, 6378137.0, 6356752.3141);
    EXPECT_NEAR(std::sqrt(std::pow(up.x - ground.x, 2) + std::pow(up.y - ground.y, 2) + std::pow(up.z - ground.z, 2)),
                100.0, 1e-6);
    // One NaN component is enough to make the whole resulting point undefined.
    EXPECT_TRUE(dag::GeocentricToGeodetic(dag::SVector3{kNaN, 0.0, 0.0}, 6378137.0, 6356752.3141).IsUndefined());
}

// The matrix holds the departure from the identity: its diagonal carries s, not 1 + s, so
// parameters of zero give the zero matrix and Times yields just the change to a vector.
TEST(HorizontalDatum, ScaleAndRotationMatrix)
{
    const dag::SMatrix3x3 zero = dag::SMatrix3x3::FromScaleAndRotations(0.0, 0.0, 0.0, 0.0);
    const dag::SMatrix3x3 scaled = dag::SMatrix3x3::FromScaleAndRotations(1e-6, 0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(zero.m[i][j], 0.0);
            EXPECT_NEAR(scaled.m[i][j], i == j ? 1e-6 : 0.0, 1e-15);
        }
    // Small angles: close to rows (s, -rZ, rY), (rZ, s, -rX), (-rY, rX, s).
    const double s = -20.4894e-6, rx = 0.1502 / 3600 * 0.017453292519943295, ry = 0.247 / 3600 * 0.017453292519943295,
                 rz = 0.8421 / 3600 * 0.017453292519943295;
    // Angles enter in radians: 0.1502 arc seconds become about 7.28e-7. The largest product of two
    // of these angles, rz squared, is about 1.7e-11, so the small-angle form fits within 1e-10.
    const dag::SMatrix3x3 m = dag::SMatrix3x3::FromScaleAndRotations(s, rx, ry, rz);
    const double approx[3][3] = {{s, -rz, ry}, {rz, s, -rx}, {-ry, rx, s}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i][j], approx[i][j], 1e-10);
    // The components 1, 2 and 3 differ, so a product taken over columns instead of rows would give
    // other sums.
    const dag::SVector3 v = m.Times(dag::SVector3{1.0, 2.0, 3.0});
    EXPECT_DOUBLE_EQ(v.x, m.m[0][0] + 2 * m.m[0][1] + 3 * m.m[0][2]);
    EXPECT_DOUBLE_EQ(v.z, m.m[2][0] + 2 * m.m[2][1] + 3 * m.m[2][2]);
}

TEST(HorizontalDatum, DefaultSevenTermIsWGS84WithTwoSemiMinorAxes)
{
    const CHorDatumSevenTerm datum;
    EXPECT_EQ(datum.GetCode(), L"WGE");
    EXPECT_EQ(datum.GetName(0, false), L"WGS84");
    EXPECT_EQ(datum.GetName(1, false), L"World Geodetic System 1984");
    // The conversions use a rounded b of 6356752.3141 for the WGS84 side, about 0.145 mm less than
    // this one. Points are therefore compared by distance below, not for equality.
    EXPECT_DOUBLE_EQ(datum.GetSemiMinorAxis(), 6356752.314245179);
    EXPECT_TRUE(datum.ErrorDistanceMetres().IsZero());
    double da = 1, df = 1;
    EXPECT_TRUE(datum.EllipsoidDifference(da, df));
    EXPECT_EQ(da, 0.0);
    EXPECT_EQ(df, 0.0);
    for (const CGeoPoint& p : {CGeoPoint(0.0, 0.0), CGeoPoint(45.0, 10.0), CGeoPoint(-70.0, -170.0)}) {
        // The local side computes its own b; the results still differ from
        // the input by far less than a millimetre.
        EXPECT_LT(MetresBetween(datum.ToWGS84(p), p), 1e-3);
        EXPECT_LT(MetresBetween(datum.FromWGS84(p), p), 1e-3);
        EXPECT_TRUE(datum.IsInExtent(p, false));
    }
    const CHorDatumSevenTerm_User user;
    EXPECT_EQ(user.GetCode(), L"WGE");
    EXPECT_TRUE(user.IsIdentifiedByDefinition());
}

// A round trip alone would also pass if both directions did nothing, hence the lower limit of 10 m
// on the first leg.
TEST(HorizontalDatum, RoundTripsComeBackWithinMillimetres)
{
    const auto nad27 = MakeThreeTerm(L"NAS", L"");
    // Shift and accuracy alternate as in the three-term constructor. Then follow the scale as a
    // plain factor, -20.4894 parts per million, and the rotations in degrees, hence arc seconds
    // divided by 3600.
    const CHorDatumSevenTerm osgb(L"OGB", L"Ordnance Survey of GB 1936", L"OSGB36", L"UK", L"", 573.604, 0.11960023,
                                  446.448, 10, -125.157, 10, 542.06, 15, -0.0000204894, 0.1502 / 3600,
                                  0.247 / 3600, 0.8421 / 3600, new CHorDatum::CExtentWholeWorld);
    struct Row {
        const CHorDatum* datum;
        double lat, lon;
        double tolerance;   // metres
    };
    const Row rows[] = {
        {nad27.get(), 40.0, -100.0, 0.002}, {nad27.get(), 25.0, -80.0, 0.002}, {nad27.get(), 60.0, -150.0, 0.002},
        {&osgb, 52.0, -1.0, 0.004},         {&osgb, 58.5, -5.0, 0.004},        {&osgb, 50.0, 1.5, 0.004},
    };
    for (const Row& r : rows) {
        const CGeoPoint wgs84(r.lat, r.lon);
        const CGeoPoint local = r.datum->FromWGS84(wgs84);
        EXPECT_GT(MetresBetween(local, wgs84), 10.0) << "the shift must move the point";
        EXPECT_LT(MetresBetween(r.datum->ToWGS84(local), wgs84), r.tolerance) << r.lat << " " << r.lon;
    }
    EXPECT_TRUE(nad27->ToWGS84(CGeoPoint()).IsUndefined());
    EXPECT_TRUE(osgb.FromWGS84(CGeoPoint()).IsUndefined());
}

// A rectangle answers with exact bounds for WGS84 points and grown ones for local points. Five
// nautical miles add 0.0833 degrees to the latitudes; for the longitudes this is divided by the
// cosine of the latitude, 0.5 at the north edge of 60, which makes 0.1667 degrees.
TEST(HorizontalDatum, RectangleExtentGrowsByItsMargin)
{
    const CHorDatum::CExtentRect rect(50.0, 60.0, -10.0, 2.0, NauticalMiles(5.0));
    double s, n, w, e;
    rect.GetBounds(s, n, w, e);
    EXPECT_EQ(s, 50.0);
    EXPECT_EQ(n, 60.0);
    EXPECT_EQ(w, -10.0);
    EXPECT_EQ(e, 2.0);
    rect.GetGrownBounds(s, n, w, e);
    const double g = 5.0 / 60.0;
    EXPECT_NEAR(s, 50.0 - g, 1e-12);
    EXPECT_NEAR(n, 60.0 + g, 1e-12);
    EXPECT_NEAR(w, -10.0 - g / 0.5, 1e-9);   // cos 60 = 0.5
    EXPECT_NEAR(e, 2.0 + g / 0.5, 1e-9);

    // Bounds belong to the rectangle.
    EXPECT_TRUE(rect.ContainsWGS84(CGeoPoint(50.0, -10.0)));
    EXPECT_TRUE(rect.ContainsWGS84(CGeoPoint(60.0, 2.0)));
    EXPECT_FALSE(rect.ContainsWGS84(CGeoPoint(60.01, 0.0)));
    // Outside the exact bounds, yet 60.05 is below the grown north edge of 60.0833 and 2.1 below
    // the grown east edge of 2.1667. The next point, at 60.1, is beyond both.
    EXPECT_TRUE(rect.ContainsLocal(CGeoPoint(60.05, 2.1)));
    EXPECT_FALSE(rect.ContainsLocal(CGeoPoint(60.1, 0.0)));

    // The cosine at 90 degrees is zero, so no finite longitude margin exists and the bounds open
    // to the full circle. The north edge stays at the pole instead of passing it.
    const CHorDatum::CExtentRect polar(80.0, 90.0, -10.0, 10.0, NauticalMiles(5.0));
    polar.GetGrownBounds(s, n, w, e);
    EXPECT_EQ(w, -180.0);
    EXPECT_EQ(e, 180.0);
    EXPECT_EQ(n, 90.0);
    // 600 nautical miles are 10 degrees: the north edge moves from -80 to -70 while the south edge
    // is held at -90.
    const CHorDatum::CExtentRect south(-90.0, -80.0, 0.0, 10.0, NauticalMiles(600.0));
    south.GetGrownBounds(s, n, w, e);
    EXPECT_EQ(s, -90.0);
    EXPECT_EQ(n, -70.0);
}

TEST(HorizontalDatum, AnUndefinedPointIsOutsideEveryExtent)
{
    // A NaN coordinate passes no comparison: it must not count as inside.
    CGeoPoint nanLat;
    nanLat.Set(kNaN, 1.0);
    CGeoPoint nanLon;
    nanLon.Set(1.0, kNaN);
    const CGeoPoint undefined;
    const CHorDatum::CExtentRect rect(-10.0, 10.0, -10.0, 10.0, NauticalMiles(5.0));
    const CHorDatum::CExtentWholeWorld world;
    const CHorDatumWGS84 wgs84;
    const auto nad27 = MakeThreeTerm(L"NAS", L"", 0.0, new CHorDatum::CExtentRect(-10, 10, -10, 10, NauticalMiles(5)));
    for (const CGeoPoint& p : {nanLat, nanLon, undefined}) {
        EXPECT_FALSE(rect.ContainsWGS84(p));
        EXPECT_FALSE(rect.ContainsLocal(p));
        EXPECT_FALSE(world.ContainsWGS84(p));
        EXPECT_FALSE(world.ContainsLocal(p));
        EXPECT_FALSE(wgs84.IsInExtent(p, true));
        // True marks the point as WGS84, false as local, so the datum has to refuse it on both
        // paths.
        EXPECT_FALSE(nad27->IsInExtent(p, true));
        EXPECT_FALSE(nad27->IsInExtent(p, false));
    }
    // Control case: the rectangle does accept an ordinary point, so the refusals above come from
    // the coordinates.
    EXPECT_TRUE(rect.ContainsWGS84(CGeoPoint(1.0, 1.0)));
}

// A local point first has to pass the grown rectangle unconverted, then ToWGS84 and the exact
// rectangle. The Y shift is 160 + 30000 = 30160 m, about 0.271 degrees at the equator.
TEST(HorizontalDatum, LocalPointsAreTestedCoarselyThenConverted)
{
    // A shift of 30 km east at longitude 0 moves a point by about 0.27
    // degrees of longitude.
    const auto datum = MakeThreeTerm(L"TST", L"", 30000.0, new CHorDatum::CExtentRect(0, 1, 0, 1, NauticalMiles(5)));
    EXPECT_TRUE(datum->IsInExtent(CGeoPoint(0.5, 0.5), false));
    // Inside the grown rectangle, but converted it lies east of the exact one.
    EXPECT_TRUE(datum->IsInExtent(CGeoPoint(0.5, 0.99), true));
    // 0.99 passes the grown east edge of about 1.083 but converts to about 1.26, beyond the exact
    // edge of 1.
    EXPECT_FALSE(datum->IsInExtent(CGeoPoint(0.5, 0.99), false));
    // Outside the grown rectangle: refused before conversion, although the
    // converted point would lie inside.
    const CGeoPoint west(0.5, -0.2);
    // -0.2 converts to about 0.07, inside the exact rectangle, but lies west of the grown edge at
    // about -0.083.
    EXPECT_TRUE(datum->IsInExtent(datum->ToWGS84(west), true));
    EXPECT_FALSE(datum->IsInExtent(west, false));
}

// Hands out consecutive numbers from m_next, so a test can choose the identifier its next datum
// gets.
class FixedIDs : public CHorDatum::CHorDatumIDFactory {
public:
    int32_t NewID() override { return m_next++; }
    int32_t m_next = 5000;
};

TEST(HorizontalDatum, IdentifiersComeFromTheFactoryOrTheCounter)
{
    const CHorDatumWGS84 first;
    const CHorDatumWGS84 second;
    EXPECT_EQ(second.GetID(), first.GetID() + 1);
    EXPECT_GE(first.GetID(), 100);

    FixedIDs factory;
    CHorDatum::SetIDFactory(&factory);
    const CHorDatumWGS84 fromFactory;
    // The setter was given the address of a local. Without this reset, a datum built after the
    // test ends would call through a dangling pointer.
    CHorDatum::SetIDFactory(nullptr);
    EXPECT_EQ(fromFactory.GetID(), 5000);
    const CHorDatumWGS84 third;
    // The counter stood still while the factory supplied the number, so this datum follows the
    // second one directly.
    EXPECT_EQ(third.GetID(), second.GetID() + 1);

    // A definition read with an identifier at or above the counter moves
    // the counter past it.
    CHorDatumSevenTerm_User read;
    const int32_t high = third.GetID() + 1000;
    // Item order: identifier, version, code, long name, short name, region, variant, two ellipsoid
    // differences, three shifts, three accuracies, scale and three rotations, extent kind. Kind 0
    // takes no bounds.
    qvx::CProfileString text(std::to_wstring(high) + L",3,ABC,Long,Short,Region,,0,0,0,0,0,1,1,1,0,0,0,0,0");
    read.SerializeDefinition(text, false);
    EXPECT_EQ(read.GetID(), high);
    const CHorDatumWGS84 after;
    EXPECT_EQ(after.GetID(), high + 1);
}

TEST(HorizontalDatum, UserDatumDefaults)
{
    const CHorDatumSevenTerm_User user(L"MYDX");
    EXPECT_EQ(user.GetCode(), L"MYD");
    EXPECT_EQ(user.GetSubAreaLetter(), L'X');
    EXPECT_EQ(user.GetVariant(), L"X");
    // Both names are made from the whole text MYDX, not from the code left after the split.
    EXPECT_EQ(user.GetName(1, false), L"User Defined Datum MYDX");
    EXPECT_EQ(user.GetName(0, false), L"UMYDX");
    // This is 25 times the root of 3, the result of an accuracy of 25 m on each axis.
    EXPECT_NEAR(user.ErrorDistanceMetres().GetMetres(), 43.30127018922193, 1e-9);
    const auto* rect = dynamic_cast<const CHorDatum::CExtentRect*>(user.GetExtent());
    ASSERT_NE(rect, nullptr);
    double s, n, w, e;
    rect->GetBounds(s, n, w, e);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(n, 1.0);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(e, 1.0);
    EXPECT_TRUE(user.IsIdentifiedByDefinition());
}

TEST(HorizontalDatum, UserDefinitionTextRoundTrips)
{
    FixedIDs factory;
    factory.m_next = 77;
    CHorDatum::SetIDFactory(&factory);
    // The comma, blank and quotes force the quoted form when written. With seven characters the
    // code is not split.
    CHorDatumSevenTerm_User user(L"XY, \"Z\"");
    CHorDatum::SetIDFactory(nullptr);
    user.SetEllipsoidDifference(573.604, 0.11960023);
    user.SetShift(446.448, -125.157, 542.06);
    // sqrt(1 + 4 + 4) is exactly 3, so the error can be compared without a tolerance.
    user.SetShiftAccuracy(1.0, 2.0, 2.0);
    user.SetScaleAndRotation(-0.0000204894, 0.1502 / 3600, 0.247 / 3600, 0.8421 / 3600);
    user.SetExtent(new CHorDatum::CExtentRect(49.5, 61.0, -8.5, 2.0, NauticalMiles(5.0)));
    EXPECT_EQ(user.ErrorDistanceMetres().GetMetres(), 3.0);

    qvx::CProfileString text;
    user.SerializeDefinition(text, true);
    const std::wstring written = Written(text);
    // Identifier and version, then texts (quoted where they must be), then
    // the twelve doubles and the rectangle.
    const std::wstring prefix = L"77,3,\"XY, ?\"Z?\"\",\"User Defined Datum XY, ?\"Z?\"\",\"UXY, ?\"Z?\"\",,,573.60";
    // A quote inside a text is written as a question mark and a quote. The two empty items are
    // region and variant. The prefix stops inside 573.604, so the way its last digits are printed
    // does not matter.
    EXPECT_EQ(written.substr(0, prefix.size()), prefix);
    EXPECT_NE(written.find(L",1,49.5,61,-8.5,2"), std::wstring::npos) << written;

    CHorDatumSevenTerm_User read;
    qvx::CProfileString source(written);
    read.SerializeDefinition(source, false);
    EXPECT_EQ(read.GetID(), 77);
    EXPECT_EQ(read.GetCode(), user.GetCode());
    EXPECT_EQ(read.GetName(1, false), user.GetName(1, false));
    // Exact equality requires the doubles to be written with enough digits to read back unchanged;
    // the conversions below depend on the same.
    EXPECT_EQ(read.GetSemiMajorAxis(), user.GetSemiMajorAxis());
    EXPECT_EQ(read.GetFlattening(), user.GetFlattening());
    EXPECT_EQ(read.ErrorDistanceMetres().GetMetres(), 3.0);
    double s1, r1x, r1y, r1z, s2, r2x, r2y, r2z;
    user.GetScaleAndRotation(s1, r1x, r1y, r1z);
    read.GetScaleAndRotation(s2, r2x, r2y, r2z);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(r1x, r2x);
    EXPECT_EQ(r1z, r2z);
    const CGeoPoint p(52.0, -1.0);
    EXPECT_EQ(read.ToWGS84(p), user.ToWGS84(p));
    EXPECT_EQ(read.FromWGS84(p), user.FromWGS84(p));
    EXPECT_TRUE(read.IsInExtent(CGeoPoint(55.0, -3.0), true));
    EXPECT_FALSE(read.IsInExtent(CGeoPoint(48.0, -3.0), true));
}

TEST(HorizontalDatum, DefinitionCodesVersionsAndExtentKinds)
{
    // A two-character code with a letter: code, one blank, letter.
    CHorDatumSevenTerm_User twoLetters;
    qvx::CProfileString in(L"9,3,AB C,Long,Short,Region,Var,0,0,0,0,0,1,1,1,0,0,0,0,0");
    twoLetters.SerializeDefinition(in, false);
    // The blank pads the code to three places and is dropped on reading, so the letter still
    // stands fourth. Writing puts the blank back.
    EXPECT_EQ(twoLetters.GetCode(), L"AB");
    EXPECT_EQ(twoLetters.GetSubAreaLetter(), L'C');
    EXPECT_EQ(twoLetters.GetVariant(), L"Var");
    EXPECT_TRUE(dynamic_cast<const CHorDatum::CExtentWholeWorld*>(twoLetters.GetExtent()));
    qvx::CProfileString out;
    twoLetters.SerializeDefinition(out, true);
    EXPECT_EQ(Written(out).substr(0, 35), L"9,3,AB C,Long,Short,Region,Var,0,0,");

    // Version 2 has no variant: the letter becomes the variant.
    CHorDatumSevenTerm_User version2;
    qvx::CProfileString old(L"9,2,NASC,Long,Short,Region,-69.4,-0.37264639,-8,160,176,5,5,6,0,0,0,0,1,25,49,-125,-66");
    // Version 2 goes straight from the region to the ellipsoid differences. The closing 1 selects
    // a rectangle, followed by south 25, north 49, west -125 and east -66.
    version2.SerializeDefinition(old, false);
    EXPECT_EQ(version2.GetCode(), L"NAS");
    EXPECT_EQ(version2.GetVariant(), L"C");
    EXPECT_DOUBLE_EQ(version2.GetSemiMajorAxis(), 6378206.4);
    EXPECT_EQ(version2.GetShift().y, 160.0);
    EXPECT_TRUE(version2.IsInExtent(CGeoPoint(30.0, -90.0), true));

    // Version 2 without a letter has no variant at all.
    CHorDatumSevenTerm_User noLetter;
    qvx::CProfileString plain(L"9,2,NAS,Long,Short,Region,0,0,0,0,0,0,0,0,0,0,0,0,0");
    noLetter.SerializeDefinition(plain, false);
    EXPECT_EQ(noLetter.GetVariant(), L"");

    // An unknown extent kind keeps the extent the datum had.
    CHorDatumSevenTerm_User keeps(L"KEP");
    const CHorDatum::CExtent* before = keeps.GetExtent();
    qvx::CProfileString kind2(L"9,3,KEP,L,S,R,,0,0,0,0,0,1,1,1,0,0,0,0,2,5,6,7,8");
    keeps.SerializeDefinition(kind2, false);
    // Comparing pointers shows that the same object stays in place, not an equal copy, and that
    // the four numbers after kind 2 did not replace it.
    EXPECT_EQ(keeps.GetExtent(), before);

    // Missing and malformed items read as 0 and empty.
    CHorDatumSevenTerm_User sparse(L"SPR");
    qvx::CProfileString broken(L"x,3,ABC");
    sparse.SerializeDefinition(broken, false);
    EXPECT_EQ(sparse.GetID(), 0);
    EXPECT_EQ(sparse.GetCode(), L"ABC");
    EXPECT_EQ(sparse.GetName(1, false), L"");
    // The missing extent kind reads as 0, and that replaces the default rectangle with the whole
    // world, whereas an unknown kind would have left it.
    EXPECT_TRUE(dynamic_cast<const CHorDatum::CExtentWholeWorld*>(sparse.GetExtent()));
}

} // namespace
