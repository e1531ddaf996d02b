#include <geo/GeoLine_GreatCircle.h>

#include <gtest/gtest.h>

#include <cmath>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoLine_GreatCircle;
using pvc::CGeoPoint;

// Shortest difference of two bearings in degrees.
using geotest::BearingError;
// Ground distance in metres between two nearby positions (degrees).
using geotest::PositionError;
// Reference values from GeographicLib (Debian geographiclib-tools 2.1.2) on
// the ellipsoid a = 6378137, f = (a - b) / a with b = 6356752.3142:
//   GeodSolve -i -e 6378137 0.0033528106718309896 -p 9
// with input lines "lat1 lon1 lat2 lon2"; output azi1 azi2 s12 (azi2 the
// forward azimuth at the second point).
struct SGeodesicInverseCase {
    const char* what;
    double lat1, lon1, lat2, lon2;
    double azi1, azi2, s12;
};

const SGeodesicInverseCase GeodesicInverseCases[] = {
    {"equator 10 degrees", 0, 0, 0, 10, 90.0, 90.0, 1113194.907932736},
    {"short, 1.3 km", 50.1, -5.2, 50.11, -5.19, 32.74370231133931, 32.75137452263593, 1322.507176860},
    {"short, 64 km", 10, 20, 10.5, 20.3, 30.69551046990142, 30.74889416278421, 64333.524614816},
    {"long, northern", 51.5, -0.1, 40.7, -74.0, -71.62462023658925, -128.76351505195134, 5587819.517402829},
    {"long, southern", -33.9, 18.4, -34.0, 151.2, 142.03830579609075, 38.01402778878464, 11025282.452224432},
    {"over the north pole", 60, 0, 30, 180, 0.0, 180.0, 10029745.241217786},
    {"over the north pole, short", 80, 0, 80, 180, 0.0, 180.0, 2233651.714767091},
    {"over the south pole", -70, 10, -60, -170, 180.0, 0.0, 5580877.911396299},
    {"over the pole, 223 m", 89.999, 30, 89.999, -150, 0.0, 180.0, 223.387959121},
    {"along a meridian", 0, 0, 89, 0, 0.0, 0.0, 9890271.864362273},
    {"along the equator, 90 degrees", 0, 0, 0, 90, 90.0, 90.0, 10018754.171394622},
    {"along the equator, 179 degrees", 0, 0, 0, 179, 90.0, 90.0, 19926188.851995971},
    {"across the 180th meridian", 10, 179, -5, -178, 168.52710911420192, 168.65913174398690, 1691774.431193063},
    {"across the 180th meridian, north", 50, 170, 55, -160, 63.05195902710254, 87.07707969956301, 2093863.166776244},
    {"across the 180th meridian, short", -45, -179.9, -44.9, 179.95, -46.86044403990213, -46.75447055229944, 16236.446807187},
    {"nearly antipodal", 0, 0, 0.5, 179.5, 25.67187284110017, 154.32708549713459, 19936288.578908417},
    {"nearly antipodal, off the equator", 30, 0, -29.9, 179.8, 18.10947523218525, 161.90926278571322, 19989832.827543858},
    {"nearly antipodal, iteration fails", 0, 0, 0.5, 179.7, 15.55688277606534, 164.44251390828086, 19944127.420685403},
    {"antipodal", 10, 20, -10, -160, 0.0, 180.0, 20003931.458554536},
};

TEST(GeoLine_GreatCircle, InverseAgreesWithReference)
{
    // Vincenty's series are good to about 0.02 mm on these lines; nearly
    // antipodal pairs, where the lambda iteration does not converge, are
    // solved by the azimuth search with the same series, equally close in
    // length. The azimuth there is ill-conditioned (a change of 1e-8 degree
    // moves the far end by well under a millimetre), hence its wider bound.
    for (const SGeodesicInverseCase& c : GeodesicInverseCases) {
        SCOPED_TRACE(c.what);
        const CGeoPoint p1(c.lat1, c.lon1), p2(c.lat2, c.lon2);
        const CGeoLine_GreatCircle line(p1, p2);
        const bool antipodal = std::fabs(c.s12 - 2.0e7) < 1e5;
        EXPECT_NEAR(line.Length(p1, p2).GetMetres(), c.s12, 1e-4);
        EXPECT_LT(BearingError(line.Bearing(p1, p2).Degrees(), c.azi1), antipodal ? 1e-7 : 1e-9);
        EXPECT_LT(BearingError(line.EndBearing().Degrees(), c.azi2), antipodal ? 1e-7 : 1e-9);
        // The reverse line: the same length, the courses turned round.
        const CGeoLine_GreatCircle back(p2, p1);
        EXPECT_NEAR(back.Length(p2, p1).GetMetres(), c.s12, 1e-4);
        if (!antipodal) {  // both ways round the earth are geodesics there
            EXPECT_LT(BearingError(back.Bearing(p2, p1).Degrees(), c.azi2 + 180.0), 1e-9);
        }
    }
}

// GeodSolve -e 6378137 0.0033528106718309896 -p 12 with input lines
// "lat1 lon1 azi1 s12"; output lat2 lon2 azi2. A negative s12 travels backwards.
struct SGeodesicDirectCase {
    const char* what;
    double lat1, lon1, azi1, s12;
    double lat2, lon2;
};

const SGeodesicDirectCase GeodesicDirectCases[] = {
    {"equator", 0, 0, 90, 1113194.907932736, 0.0, 10.000000000000004},
    {"short", 50.1, -5.2, 32.7, 1322.5, 50.110004849009769, -5.190011917232131},
    {"long", 51.5, -0.1, 288.4, 5587819.5, 40.714787666064495, -74.015601740223445},
    {"long, southern", -33.9, 18.4, 142, 11025282.4, -33.976583241260634, 151.164052928955584},
    {"to the pole", 0, 0, 0, 10001965.729, 89.999999997517619, 0.0},
    {"over the pole", 60, 0, 0, 10029745.24, 30.000000010985644, 180.0},
    {"across the 180th meridian", 10, 179, 168.5, 1691774.4, -4.998591411401127, -177.993006699875110},
    {"across the 180th meridian, north", 50, 170, 63, 2093863, 55.016730454981293, -160.001501787847587},
    {"across the 180th meridian, short", -45, -179.9, 313.1, 16236.4, -44.900073786169600, 179.949903234906373},
    {"19,000 km", 0, 0, 45, 19000000, 6.299623382196868, 173.277816639413970},
    {"nearly antipodal", 0, 0, 25.67, 19936288.5, 0.500015485115579, 179.500030365278860},
    {"backwards", 40, -70, 10, -1000, 39.991130600728866, -70.002033234255663},
    {"near the pole", 85, 100, 20, 3000000, 67.767265777966244, -104.115936573879111},
};

TEST(GeoLine_GreatCircle, DirectAgreesWithReference)
{
    for (const SGeodesicDirectCase& c : GeodesicDirectCases) {
        SCOPED_TRACE(c.what);
        const CGeoLine_GreatCircle line(CGeoPoint(c.lat1, c.lon1), pvc::CBrg(c.azi1), pvc::CDistance::Metres(c.s12));
        const CGeoPoint end = line.Point2();
        ASSERT_TRUE(end.IsDefined());
        EXPECT_LT(PositionError(c.lat2, c.lon2, end.Lat(), end.Lon()), 1e-4);
        // The same from any line through InitandCalculateEnd.
        const CGeoPoint again = CGeoLine_GreatCircle().InitandCalculateEnd(CGeoPoint(c.lat1, c.lon1), pvc::CBrg(c.azi1),
                                                                           pvc::CDistance::Metres(c.s12));
        EXPECT_EQ(again.Lat(), end.Lat());
        EXPECT_EQ(again.Lon(), end.Lon());
    }
}

TEST(GeoLine_GreatCircle, DirectThenInverseRoundTrips)
{
    // From each start, every 30 degrees of bearing, out to 18,000 km (still
    // the shortest line to the point reached): the inverse of the point
    // reached gives back bearing and length.
    const double starts[][2] = {{0, 0}, {45, -30}, {-71, 170}, {89.5, 10}};
    for (const auto& s : starts) {
        for (double brg = 5; brg < 360; brg += 30) {
            for (double len : {10.0, 5e4, 3e6, 1.2e7, 1.8e7}) {
                SCOPED_TRACE(testing::Message() << s[0] << " " << s[1] << " brg " << brg << " len " << len);
                const CGeoPoint p1(s[0], s[1]);
                const CGeoPoint p2 = CGeoLine_GreatCircle().InitandCalculateEnd(p1, pvc::CBrg(brg), pvc::CDistance::Metres(len));
                const CGeoLine_GreatCircle line(p1, p2);
                EXPECT_NEAR(line.Length(p1, p2).GetMetres(), len, 1e-4);
                // The bearing as the sideways offset it makes at the far end:
                // for a 10 m line the ends' own rounding is most of it.
                const double sideways = BearingError(line.Bearing(p1, p2).Degrees(), brg) * 3.14159265358979323846 / 180.0 * len;
                EXPECT_LT(sideways, 1e-5);
            }
        }
    }
}

TEST(GeoLine_GreatCircle, PoleRoutesTurnAtThePole)
{
    // Over the pole the course is north on leaving and south on arrival;
    // the reverse line leaves northwards too.
    const CGeoPoint a(60, 0), b(30, 180);
    const CGeoLine_GreatCircle line(a, b);
    EXPECT_EQ(line.Bearing(a, b).Degrees(), 0.0);
    EXPECT_EQ(line.EndBearing().Degrees(), 180.0);
    EXPECT_EQ(line.Bearing(b, a).Degrees(), 0.0);
    EXPECT_NEAR(line.Length(a, b).GetMetres(), 10029745.24, 0.005);
}

TEST(GeoLine_GreatCircle, CachesAndConstruction)
{
    const CGeoPoint a(0, 0), b(0, 10);
    CGeoLine_GreatCircle line(a, b);
    EXPECT_TRUE(line.IsValid());
    EXPECT_TRUE(line.IsCurved());
    EXPECT_DOUBLE_EQ(line.Bearing(a, b).Degrees(), 90.0);
    // Bearing(Point2, Point1) is the end bearing turned round.
    EXPECT_DOUBLE_EQ(line.Bearing(b, a).Degrees(), 270.0);
    EXPECT_NEAR(line.Length(b, a).GetMetres(), 1113194.9, 0.1);

    // Built from a bearing and a length: the given values are kept.
    const CGeoLine_GreatCircle given(a, pvc::CBrg(37.5), pvc::CDistance::Metres(250000.0));
    EXPECT_EQ(given.Bearing(given.Point1(), given.Point2()).Degrees(), 37.5);
    EXPECT_EQ(given.Length(given.Point1(), given.Point2()).GetMetres(), 250000.0);

    // Zero length: the end is the start. Negative length: the reversed bearing.
    const CGeoLine_GreatCircle zero(a, pvc::CBrg(10), pvc::CDistance::Metres(0));
    EXPECT_TRUE(zero.Point2() == zero.Point1());
    const CGeoPoint back = CGeoLine_GreatCircle().InitandCalculateEnd(CGeoPoint(40, -70), pvc::CBrg(10), pvc::CDistance::Metres(-1000));
    const CGeoPoint fwd = CGeoLine_GreatCircle().InitandCalculateEnd(CGeoPoint(40, -70), pvc::CBrg(190), pvc::CDistance::Metres(1000));
    EXPECT_NEAR(back.Lat(), fwd.Lat(), 1e-12);
    EXPECT_NEAR(back.Lon(), fwd.Lon(), 1e-12);
    // A line built backwards keeps the length and course it really has.
    const CGeoLine_GreatCircle backLine(CGeoPoint(40, -70), pvc::CBrg(10), pvc::CDistance::Metres(-1000));
    EXPECT_EQ(backLine.Length(backLine.Point1(), backLine.Point2()).GetMetres(), 1000.0);
    EXPECT_EQ(backLine.Bearing(backLine.Point1(), backLine.Point2()).Degrees(), 190.0);
    EXPECT_NEAR(CGeoLine_GreatCircle::CalculateLengthAndBearings(backLine.Point1(), backLine.Point2()).startBearing.Degrees(), 190.0, 1e-6);

    // Undefined ends: invalid, undefined results, no crash.
    const CGeoLine_GreatCircle undefined(CGeoPoint(), b);
    EXPECT_FALSE(undefined.IsValid());
    EXPECT_TRUE(std::isnan(undefined.Length(undefined.Point1(), b).GetMetres()));
    EXPECT_FALSE(undefined.Midpoint(undefined.Point1(), b).IsDefined());
    EXPECT_FALSE(CGeoLine_GreatCircle().InitandCalculateEnd(CGeoPoint(), pvc::CBrg(0), pvc::CDistance::Metres(5)).IsDefined());

    // Clone and CreateBetween keep the kind.
    const auto clone = line.Clone();
    EXPECT_EQ(clone->Length(a, b).GetMetres(), line.Length(a, b).GetMetres());
    const auto other = line.CreateBetween(CGeoPoint(10, 10), CGeoPoint(20, 20));
    EXPECT_NE(dynamic_cast<CGeoLine_GreatCircle*>(other.get()), nullptr);
}

TEST(GeoLine_GreatCircle, MidpointIsOnTheGeodesicNearHalfway)
{
    // Long chords (above about 1.07 degrees) take the direct problem and are
    // exact. Short ones take the plane search, which lands on the geodesic
    // (the two halves add up to the whole within a millimetre) but may sit up
    // to 1e-5 of the length from the exact half: 12 cm on a 64 km line.
    struct { double lat1, lon1, lat2, lon2; bool shortChord; } cases[] = {
        {50.1, -5.2, 50.11, -5.19, true},
        {10, 20, 10.5, 20.3, true},
        {60, 0, 60.5, 1, true},
        {-40, 170, -40.3, -179.6, true},
        {51.5, -0.1, 40.7, -74.0, false},
        {0, 0, 0, 10, false},
        {10, 179, -5, -178, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " " << c.lat2 << " " << c.lon2);
        const CGeoPoint a(c.lat1, c.lon1), b(c.lat2, c.lon2);
        const CGeoLine_GreatCircle line(a, b);
        const CGeoPoint m = line.Midpoint(a, b);
        const double whole = line.Length(a, b).GetMetres();
        const double first = CGeoLine_GreatCircle::CalculateLengthAndBearings(a, m).length.GetMetres();
        const double second = CGeoLine_GreatCircle::CalculateLengthAndBearings(m, b).length.GetMetres();
        EXPECT_NEAR(first + second, whole, 0.001);
        EXPECT_NEAR(first, whole / 2.0, c.shortChord ? 1e-5 * whole : 0.001);
        // Asked the other way round, the cached midpoint comes back.
        const CGeoPoint again = line.Midpoint(b, a);
        EXPECT_EQ(again.Lat(), m.Lat());
        EXPECT_EQ(again.Lon(), m.Lon());
    }
}

TEST(GeoLine_GreatCircle, BoundingRectHoldsTheLine)
{
    // Each line is sampled every 1/64 of its length; every sample must lie
    // in the rectangle (the rectangle's units are 1e-7 degree).
    const double pairs[][4] = {
        {60, 0, 60, 90}, {0, 10, 40, 10}, {-50, 100, -55, 170}, {30, 170, 35, -150},
        {10, -20, 60, 100}, {51.5, -0.1, 40.7, -74.0}, {-10, 20, 50, -170},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2] << " " << p[3]);
        const CGeoPoint a(p[0], p[1]), b(p[2], p[3]);
        const CGeoLine_GreatCircle line(a, b);
        const pvc::CGeoRect rect = line.BoundingRect();
        const pvc::CBrg brg = line.Bearing(a, b);
        const double len = line.Length(a, b).GetMetres();
        for (int i = 0; i <= 64; ++i) {
            const CGeoPoint q = line.InitandCalculateEnd(a, brg, pvc::CDistance::Metres(len * i / 64.0));
            EXPECT_TRUE(rect.ContainsPoint(q)) << i << " " << q.Lat() << " " << q.Lon() << " " << rect.LatN() << " " << rect.LatS();
        }
    }
    // An east-west line along 60N bulges poleward; a meridian line does not.
    EXPECT_GT(CGeoLine_GreatCircle(CGeoPoint(60, 0), CGeoPoint(60, 90)).BoundingRect().LatN(), 65.0);
    const pvc::CGeoRect meridian = CGeoLine_GreatCircle(CGeoPoint(0, 10), CGeoPoint(40, 10)).BoundingRect();
    EXPECT_EQ(meridian, pvc::CGeoRect::FromPoints(CGeoPoint(0, 10), CGeoPoint(40, 10)));
}

} // namespace
