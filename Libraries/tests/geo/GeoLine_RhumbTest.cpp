#include <geo/GeoLine_Rhumb.h>

#include <gtest/gtest.h>

#include <cmath>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoLine_Rhumb;
using pvc::CGeoPoint;

using geotest::BearingError;

using geotest::PositionError;
// Reference values from GeographicLib (Debian geographiclib-tools 2.1.2):
//   RhumbSolve -i -e 6378137 0.0033528106718309896 -p 9
// with input lines "lat1 lon1 lat2 lon2"; output azi12 s12 (the ellipsoid of
// a = 6378137, b = 6356752.3142).
struct SRhumbInverseCase {
    const char* what;
    double lat1, lon1, lat2, lon2;
    double azi12, s12;
};

const SRhumbInverseCase RhumbInverseCases[] = {
    {"short diagonal", 0, 0, 1, 1, 45.19094926171121, 156899.568452006},
    {"along the equator", 0, 0, 0, 10, 90.0, 1113194.907932736},
    {"along 60N", 60, 0, 60, 90, 90.0, 5022000.141545975},
    {"equator across the 180th meridian", 0, 179, 0, -179, 90.0, 222638.981586547},
    {"along a meridian", 10, 0, 30, 0, 0.0, 2214258.564680391},
    {"short, 1.3 km", 50.1, -5.2, 50.11, -5.19, 32.74753819058056, 1322.507177849},
    {"long, northern", 51.5, -0.1, 40.7, -74.0, -101.91892246111851, 5812568.388851607},
    {"long, nearly east", -33.9, 18.4, -34.0, 151.2, 90.05177087914215, 12275885.248168997},
    {"across the 180th meridian", 10, 170, -20, -150, 127.11872347198249, 5498581.226861861},
    {"half the world east at 70N", 70, -10, 70.00001, 170, 89.99999070057071, 6873575.782875180},
    {"pole to pole latitudes", -60, 100, 80, -100, 36.74160766140727, 19391500.122650646},
    {"179 degrees east, 1e-7 north", 45, 0, 45.0000001, 179, 89.99999995488471, 14113583.469597002},
    {"nearly east, 0.0057 degrees north", 60, 0, 60.0057, 170, 89.99616394352741, 9485184.353126090},
    {"nearly west, southern", -75, -100, -75.005, 60, 90.00691593963431, 4623568.225153730},
    {"nearly west across the 180th meridian", 30, 10, 30.0057, -170, -89.99791542615466, 17367034.162403356},
    {"nearly east from the equator", 0, 0, 0.0057, 179.9, 89.99819677791410, 20026376.370815519},
    {"east, 1e-8 degree north", 60, 0, 60.00000001, 170, 89.99999999327066, 9486000.265933231},
    {"east, 1e-6 degree north", 60, 0, 60.000001, 170, 89.99999932706579, 9486000.124224953},
};

TEST(GeoLine_Rhumb, InverseAgreesWithReference)
{
    // Closed-form isometric latitude and the meridian series in n are exact
    // to well under a micrometre; the lines reach a few micrometres at most,
    // nearly east-west ones included.
    for (const SRhumbInverseCase& c : RhumbInverseCases) {
        SCOPED_TRACE(c.what);
        const CGeoPoint p1(c.lat1, c.lon1), p2(c.lat2, c.lon2);
        const CGeoLine_Rhumb line(p1, p2);
        EXPECT_NEAR(line.Length(p1, p2).GetMetres(), c.s12, 1e-5);
        EXPECT_LT(BearingError(line.Bearing(p1, p2).Degrees(), c.azi12), 1e-9);
        // Backwards: the same length, the bearing turned round.
        EXPECT_NEAR(line.Length(p2, p1).GetMetres(), c.s12, 1e-5);
        EXPECT_LT(BearingError(line.Bearing(p2, p1).Degrees(), c.azi12 + 180.0), 1e-9);
        EXPECT_LT(BearingError(line.EndBearing().Degrees(), c.azi12), 1e-9);
    }
}

// RhumbSolve -e 6378137 0.0033528106718309896 -p 12 with input lines
// "lat1 lon1 azi12 s12"; output lat2 lon2.
struct SRhumbDirectCase {
    const char* what;
    double lat1, lon1, azi12, s12;
    double lat2, lon2;
};

const SRhumbDirectCase RhumbDirectCases[] = {
    {"short", 0, 0, 45, 100000, 0.639485523294825, 0.635217929166059},
    {"east along the equator", 0, 0, 90, 1000000, 0.0, 8.983152841195215},
    {"east along 60N", 60, 0, 90, 5000000, 60.0, 89.605732241471387},
    {"across the 180th meridian", 10, 170, 120, 3000000, -3.564482441648295, -166.569703717090903},
    {"long, nearly east", -33.9, 18.4, 95, 12000000, -43.321509009030422, 156.004906718589353},
    {"long, west", 51.5, -0.1, 260, 5793000, 42.451319151541320, -75.336022363269251},
    {"north along a meridian", 0, 0, 0, 5000000, 45.135473786992357, 0.0},
    {"backwards", 45, 10, 300, -2000, 44.991001666540058, 10.021965564931813},
    {"nearly east at 70N", 70, -10, 89.99, 600000, 70.000938668412687, 5.712695208050206},
    {"east, 1e-7 degree off", 60, 0, 89.9999999, 5000000, 60.000000078327503, 89.605732347378961},
    {"nearly east, 9000 km", 0, 0, 89.99999, 9000000, 0.000014205802533, 80.848375570756531},
};

TEST(GeoLine_Rhumb, DirectAgreesWithReference)
{
    for (const SRhumbDirectCase& c : RhumbDirectCases) {
        SCOPED_TRACE(c.what);
        const CGeoLine_Rhumb line(CGeoPoint(c.lat1, c.lon1), pvc::CBrg(c.azi12), pvc::CDistance::Metres(c.s12));
        const CGeoPoint end = line.Point2();
        ASSERT_TRUE(end.IsDefined());
        EXPECT_LT(PositionError(c.lat2, c.lon2, end.Lat(), end.Lon()), 1e-5);
        EXPECT_TRUE(line.IsValid());
    }
}

// Start, bearing and length taken from a line give its end back, also when
// the ends are exactly half the world apart in longitude, where the change of
// longitude worked back from them rounds to either side of 180 degrees.
TEST(GeoLine_Rhumb, BearingAndLengthReproduceTheEnd)
{
    struct { double lat1, lon1, lat2, lon2; const char* why; } cases[] = {
        {10, 20, -10, -160, "south-west, 180 degrees of longitude"},
        {89.9, 0, 89.9, 180, "east along 89.9N to the far meridian"},
        {-89.9, 180, -89.9, 0, "east along 89.9S from the 180th meridian"},
        {0, -90, 0, 90, "along the equator, half the world"},
        {45, 179.5, -30, -0.5, "across the 180th meridian, 180 degrees apart"},
        {-60, 100, 80, -100, "pole to pole latitudes, 160 degrees west"},
        {50.1, -5.2, 50.11, -5.19, "short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CGeoPoint p1(c.lat1, c.lon1), p2(c.lat2, c.lon2);
        const CGeoLine_Rhumb byEnds(p1, p2);
        const CGeoLine_Rhumb line(p1, byEnds.Bearing(p1, p2), byEnds.Length(p1, p2));
        const CGeoPoint end = line.Point2();
        ASSERT_TRUE(end.IsDefined());
        EXPECT_TRUE(line.IsValid());
        EXPECT_LT(PositionError(c.lat2, c.lon2, end.Lat(), end.Lon()), 1e-6);
        // And back from the far end.
        const CGeoPoint back = CGeoLine_Rhumb::RhumbEnd(p2, byEnds.Bearing(p2, p1), byEnds.Length(p2, p1));
        ASSERT_TRUE(back.IsDefined());
        EXPECT_LT(PositionError(c.lat1, c.lon1, back.Lat(), back.Lon()), 1e-6);
    }
}

TEST(GeoLine_Rhumb, BearingLengthAndUndefinedEnds)
{
    // Bearing to (1N, 1E) is 45.19, not 45: the isometric latitude of 1N is
    // less than 1 degree in radians on the ellipsoid.
    EXPECT_NEAR(CGeoLine_Rhumb::RhumbBearing(CGeoPoint(0, 0), CGeoPoint(1, 1)).Degrees(), 45.19, 0.005);
    // Across the 180th meridian the short way: east.
    EXPECT_DOUBLE_EQ(CGeoLine_Rhumb::RhumbBearing(CGeoPoint(0, 179), CGeoPoint(0, -179)).Degrees(), 90.0);
    // A meridian line is as long as the meridian arc between its ends.
    EXPECT_NEAR(CGeoLine_Rhumb::RhumbLength(CGeoPoint(10, 5), CGeoPoint(30, 5)).GetMetres(),
                geo::MeridianDistance(30 * 3.14159265358979323846 / 180) - geo::MeridianDistance(10 * 3.14159265358979323846 / 180), 1e-9);
    // More than half the world east: no end point, and no valid line.
    const CGeoLine_Rhumb tooFar(CGeoPoint(0, 0), pvc::CBrg(89.9), pvc::CDistance::Metres(40000000.0));
    EXPECT_FALSE(tooFar.Point2().IsDefined());
    EXPECT_FALSE(tooFar.IsValid());
    // Through a pole: no end point either.
    EXPECT_FALSE(CGeoLine_Rhumb().InitandCalculateEnd(CGeoPoint(80, 0), pvc::CBrg(10), pvc::CDistance::Metres(3000000.0)).IsDefined());
}

TEST(GeoLine_Rhumb, Midpoints)
{
    struct { double lat1, lon1, lat2, lon2, latM, lonM, tol; const char* why; } cases[] = {
        {10, 0, 10, 20, 10, 10, 1e-7, "rectangle centre at low latitude"},
        {70, 0, 70, 20, 70, 10, 1e-9, "isometric mean at high latitude"},
        {0, 170, 10, -170, NAN, -180, 0, "across the 180th meridian: longitude -180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CGeoPoint a(c.lat1, c.lon1), b(c.lat2, c.lon2);
        const CGeoLine_Rhumb line(a, b);
        const CGeoPoint m = line.Midpoint(a, b);
        if (!std::isnan(c.latM)) {
            EXPECT_NEAR(m.Lat(), c.latM, c.tol);
        }
        EXPECT_NEAR(std::fabs(m.Lon()), std::fabs(c.lonM), 1e-9);
    }
    // The isometric mean lies on the line: same bearing from the start, and
    // at half the length of a line in latitude.
    const CGeoPoint a(20, -30), b(60, 10);
    const CGeoLine_Rhumb line(a, b);
    const CGeoPoint m = line.Midpoint(a, b);
    EXPECT_LT(BearingError(CGeoLine_Rhumb::RhumbBearing(a, m).Degrees(), line.Bearing(a, b).Degrees()), 1e-9);
    const CGeoPoint cached = line.Midpoint(a, b);
    EXPECT_EQ(cached.Lat(), m.Lat());
}

TEST(GeoLine_Rhumb, CachesAndConstruction)
{
    const CGeoPoint a(10, 20);
    const CGeoLine_Rhumb given(a, pvc::CBrg(33.0), pvc::CDistance::Metres(123456.0));
    EXPECT_EQ(given.Bearing(given.Point1(), given.Point2()).Degrees(), 33.0);
    EXPECT_EQ(given.Length(given.Point1(), given.Point2()).GetMetres(), 123456.0);
    EXPECT_NEAR(CGeoLine_Rhumb::RhumbLength(given.Point1(), given.Point2()).GetMetres(), 123456.0, 1e-6);
    EXPECT_TRUE(given.IsCurved());
    // Built backwards: the kept length and bearing describe Point1 to Point2.
    const CGeoLine_Rhumb backLine(a, pvc::CBrg(33.0), pvc::CDistance::Metres(-5000.0));
    EXPECT_EQ(backLine.Length(backLine.Point1(), backLine.Point2()).GetMetres(), 5000.0);
    EXPECT_EQ(backLine.Bearing(backLine.Point1(), backLine.Point2()).Degrees(), 213.0);
    EXPECT_NEAR(CGeoLine_Rhumb::RhumbBearing(backLine.Point1(), backLine.Point2()).Degrees(), 213.0, 1e-9);
    EXPECT_NEAR(CGeoLine_Rhumb::RhumbLength(backLine.Point1(), backLine.Point2()).GetMetres(), 5000.0, 1e-6);
    // Bounding rectangle: the ends' rectangle, across the 180th meridian too.
    const CGeoLine_Rhumb across(CGeoPoint(10, 170), CGeoPoint(-20, -150));
    EXPECT_EQ(across.BoundingRect(), pvc::CGeoRect::FromPoints(CGeoPoint(10, 170), CGeoPoint(-20, -150)));
    EXPECT_TRUE(across.BoundingRect().CrossesDateLine());
    // Undefined ends.
    const CGeoLine_Rhumb undefined(CGeoPoint(), a);
    EXPECT_FALSE(undefined.IsValid());
    EXPECT_TRUE(std::isnan(undefined.Length(undefined.Point1(), a).GetMetres()));
    EXPECT_FALSE(CGeoLine_Rhumb().InitandCalculateEnd(CGeoPoint(), pvc::CBrg(0), pvc::CDistance::Metres(5)).IsDefined());
    const auto other = given.CreateBetween(CGeoPoint(1, 1), CGeoPoint(2, 2));
    EXPECT_NE(dynamic_cast<CGeoLine_Rhumb*>(other.get()), nullptr);
    EXPECT_EQ(given.Clone()->Length(given.Point1(), given.Point2()).GetMetres(), 123456.0);
}

} // namespace
