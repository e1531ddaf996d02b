#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_ParametricGC.h>
#include <geo/GeoLine_Rhumb.h>

#include <gtest/gtest.h>

#include <cmath>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoLine_ParametricGC;
using pvc::CGeoPoint;

constexpr double Pi = std::numbers::pi;

using geotest::BearingError;

using geotest::PositionError;
// The line is a great circle on the sphere of parametric latitudes with one
// nautical mile per minute of arc, i.e. radius 1852 * 60 * 180 / pi m. Its
// reference is GeographicLib on that sphere (Debian geographiclib-tools):
//   GeodSolve -i -e 6366707.019493707 0 -p 9
// fed with the parametric latitudes atan((b/a) tan(lat)) of the points
// below; output azi1 azi2 s12.
struct SArcCase {
    double lat1, lon1, lat2, lon2;
    double azi1, azi2, s12;
};

const SArcCase ArcCases[] = {
    {0, 0, 0, 1, 90.0, 90.0, 111120.0},
    {0, 0, 0, 90, 90.0, 90.0, 10000800.0},
    {10, 20, 10.5, 20.3, 30.61381977162973, 30.66703011936012, 64372.905449865},
    {51.5, -0.1, 40.7, -74.0, -71.68623829290637, -128.73805875290930, 5578943.309544113},
    {-33.9, 18.4, -34.0, 151.2, 141.92594510400249, 38.12660057102330, 11011373.144859847},
    {10, 179, -5, -178, 168.56430981060649, 168.69589295968973, 1694163.124623991},
    {60, 0, 60, 90, 49.13047032273001, 130.86952967727001, 4613567.043296523},
    {-70, 10, -60, -170, 180.0, 0.0, 5572147.499652408},
    {0, 0, 0.5, 179.5, 45.09512131223774, 134.90270431302059, 19923158.394760445},
    {45, 45, 45.0001, 45.0001, 35.30977453493762, 35.30984512683921, 13.616925525},
};

TEST(GeoLine_ParametricGC, ArcsAgreeWithSphereReference)
{
    // Exact spherical formulas: lengths to a micrometre, bearings to 1e-8
    // degree (the half-chord forms keep short and nearly antipodal arcs exact).
    for (const SArcCase& c : ArcCases) {
        SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " " << c.lat2 << " " << c.lon2);
        const CGeoPoint p1(c.lat1, c.lon1), p2(c.lat2, c.lon2);
        const CGeoLine_ParametricGC line(p1, p2);
        EXPECT_NEAR(line.Length(p1, p2).GetMetres(), c.s12, 1e-6);
        EXPECT_LT(BearingError(line.Bearing(p1, p2).Degrees(), c.azi1), 1e-8);
        EXPECT_LT(BearingError(line.EndBearing().Degrees(), c.azi2), 1e-8);
        EXPECT_LT(BearingError(line.Bearing(p2, p1).Degrees(), c.azi2 + 180.0), 1e-8);
    }
}

// GeodSolve -e 6366707.019493707 0 -p 12 from the parametric latitude of the
// start; the parametric latitude reached turned back to geodetic.
struct SParametricGCDirectCase {
    double lat1, lon1, azi1, s12;
    double lat2, lon2;
};

const SParametricGCDirectCase ParametricGCDirectCases[] = {
    {0, 0, 0, 111120.0, 1.0033634032459566, 0.0},
    {0, 0, 90, 1000000, 0.0, 8.999280057595392},
    {51.5, -0.1, 288.4, 5587819.5, 40.70169998201742, -74.13671599551283},
    {10, 179, 168.5, 1691774.4, -4.975519944428468, -177.98760861543244},
    {-45, -179.9, 313.1, 16236.4, -44.900062913370114, 179.9496337987508},
    {85, 100, 20, 3000000, 67.722869106717, -104.10398298380048},
    {40, -70, 10, -1000, 39.99113219833496, -70.00203688451471},
};

TEST(GeoLine_ParametricGC, DirectAgreesWithSphereReference)
{
    for (const SParametricGCDirectCase& c : ParametricGCDirectCases) {
        SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " " << c.azi1 << " " << c.s12);
        const CGeoLine_ParametricGC line(CGeoPoint(c.lat1, c.lon1), pvc::CBrg(c.azi1), pvc::CDistance::Metres(c.s12));
        EXPECT_LT(PositionError(c.lat2, c.lon2, line.Point2().Lat(), line.Point2().Lon()), 1e-6);
    }
}

TEST(GeoLine_ParametricGC, BuiltFromBearingAndLength)
{
    // 60 nautical miles north from the equator: parametric latitude 1 degree.
    const CGeoLine_ParametricGC north(CGeoPoint(0, 0), pvc::CBrg(0), pvc::CDistance(60, pvc::DistanceUnits::NauticalMiles));
    EXPECT_NEAR(north.Point2().Lat(pvc::LatitudeKinds::Parametric), 1.0, 1e-12);
    EXPECT_GT(north.Point2().Lat(), 1.0);
    EXPECT_EQ(north.Bearing(north.Point1(), north.Point2()).Degrees(), 0.0);
    // Backwards: the kept length and bearing describe Point1 to Point2.
    const CGeoLine_ParametricGC back(CGeoPoint(20, 30), pvc::CBrg(40), pvc::CDistance::Metres(-50000));
    EXPECT_EQ(back.Length(back.Point1(), back.Point2()).GetMetres(), 50000.0);
    EXPECT_EQ(back.Bearing(back.Point1(), back.Point2()).Degrees(), 220.0);
    EXPECT_NEAR(CGeoLine_ParametricGC::ArcLength(back.Point1(), back.Point2()).GetMetres(), 50000.0, 1e-6);
}

TEST(GeoLine_ParametricGC, BearingsAtPolesAndOnMeridians)
{
    struct { double lat1, lon1, lat2, lon2, start, end; const char* why; } cases[] = {
        {90, 0, 10, 30, 180, 180, "from the north pole"},
        {-90, 0, 10, 30, 0, 0, "from the south pole"},
        {10, 30, 90, 0, 0, 0, "to the north pole"},
        {10, 30, -90, 0, 180, 180, "to the south pole"},
        {10, 30, 40, 30, 0, 0, "north along a meridian"},
        {40, 30, 10, 30, 180, 180, "south along a meridian"},
        {0, 0, 0, 90, 90, 90, "east along the equator"},
    };
    for (const auto& c : cases) {
        pvc::CBrg start, end;
        CGeoLine_ParametricGC::Bearings(start, end, CGeoPoint(c.lat1, c.lon1), CGeoPoint(c.lat2, c.lon2));
        EXPECT_NEAR(start.Degrees(), c.start, 1e-9) << c.why;
        EXPECT_NEAR(end.Degrees(), c.end, 1e-9) << c.why;
    }
}

TEST(GeoLine_ParametricGC, MidpointsAndTangents)
{
    const CGeoPoint a(0, 0), b(0, 90);
    const CGeoLine_ParametricGC line(a, b);
    const CGeoPoint m = line.Midpoint(a, b);
    EXPECT_NEAR(m.Lat(), 0.0, 1e-12);
    EXPECT_NEAR(m.Lon(), 45.0, 1e-12);
    EXPECT_NEAR(line.Length(a, m).GetMetres(), line.Length(m, b).GetMetres(), 1e-6);
    // Antipodal ends still give a defined midpoint a quarter circle from both.
    const CGeoPoint c(0, 0), d(0, 180);
    const CGeoPoint anti = CGeoLine_ParametricGC(c, d).Midpoint(c, d);
    ASSERT_TRUE(anti.IsDefined());
    EXPECT_NEAR(CGeoLine_ParametricGC::ArcLength(c, anti).GetMetres(), 5400.0 * 1852.0, 1e-3);
    EXPECT_NEAR(CGeoLine_ParametricGC::ArcLength(d, anti).GetMetres(), 5400.0 * 1852.0, 1e-3);
    // Tangents along the equator: east at the start, west back at the end.
    const CVector3 start = line.StartTangent();
    EXPECT_NEAR(start.x, 0.0, 1e-15);
    EXPECT_GT(start.y, 0.0);
    EXPECT_NEAR(start.z, 0.0, 1e-15);
    const CVector3 end = line.EndTangent();
    EXPECT_GT(end.x, 0.0);
    EXPECT_NEAR(end.y, 0.0, 1e-15);
    EXPECT_NEAR(end.z, 0.0, 1e-15);
}

TEST(GeoLine_ParametricGC, BoundingRectHoldsTheLine)
{
    const double pairs[][4] = {{60, 0, 60, 90}, {-50, 100, -55, 170}, {30, 170, 35, -150}, {10, -20, 60, 100}, {0, 10, 40, 10}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2] << " " << p[3]);
        const CGeoPoint a(p[0], p[1]), b(p[2], p[3]);
        const CGeoLine_ParametricGC line(a, b);
        const pvc::CGeoRect rect = line.BoundingRect();
        const pvc::CBrg brg = line.Bearing(a, b);
        const double len = line.Length(a, b).GetMetres();
        for (int i = 0; i <= 64; ++i)
            EXPECT_TRUE(rect.ContainsPoint(line.InitandCalculateEnd(a, brg, pvc::CDistance::Metres(len * i / 64.0)))) << i;
    }
}

TEST(GeoLine_ParametricGC, PerpendicularFootOnEachLineKind)
{
    const CGeoPoint start(1, 10);
    const geo::CGeoLine_GreatCircle gc(CGeoPoint(0, 0), CGeoPoint(0, 20));
    const CGeoLine_ParametricGC pgc(CGeoPoint(0, 0), CGeoPoint(0, 20));
    const geo::CGeoLine_Rhumb rhumb(CGeoPoint(0, 0), CGeoPoint(0, 20));
    for (const geo::CGeoLine* line : {static_cast<const geo::CGeoLine*>(&gc), static_cast<const geo::CGeoLine*>(&pgc),
                                      static_cast<const geo::CGeoLine*>(&rhumb)}) {
        const geo::SPerpendicularFoot foot = CGeoLine_ParametricGC::FindPerpendicularFoot(start, *line);
        ASSERT_TRUE(foot.converged);
        EXPECT_LT(foot.steps, 100);
        // Within the search tolerance (1e-6 of the 111 km distance) of (0, 10E).
        EXPECT_LT(PositionError(0, 10, foot.foot.Lat(), foot.foot.Lon()), 0.6);
        const CGeoLine_ParametricGC perpendicular(start, *line);
        EXPECT_TRUE(perpendicular.FootConverged());
        // Its length is the arc of 1 degree of geodetic latitude on the
        // parametric sphere: the parametric latitude of 1N, 0.99664 degrees.
        const double beta = std::atan(6356752.3142 / 6378137.0 * std::tan(Pi / 180.0)) * 180.0 / Pi;
        EXPECT_NEAR(perpendicular.Length(start, perpendicular.Point2()).GetMetres(), beta * 60.0 * 1852.0, 0.6);
    }
    // A slanted rhumb line in the English Channel: the way from the foot to
    // the start is square to the line (its along-line part under a metre of
    // 78 km, within the search tolerance).
    const geo::CGeoLine_Rhumb channel(CGeoPoint(50, -5), CGeoPoint(50.5, 0));
    const CGeoPoint ship(51, -3);
    const geo::SPerpendicularFoot foot = CGeoLine_ParametricGC::FindPerpendicularFoot(ship, channel);
    ASSERT_TRUE(foot.converged);
    const double along = channel.Bearing(foot.foot, channel.Point2()).Degrees();
    const double across = CGeoLine_ParametricGC::ArcLength(foot.foot, ship).GetMetres();
    pvc::CBrg toShip, unused;
    CGeoLine_ParametricGC::Bearings(toShip, unused, foot.foot, ship);
    const double miss = across * std::cos((toShip.Degrees() - along) * Pi / 180.0);
    EXPECT_LT(std::fabs(miss), 1.0);
}

TEST(GeoLine_ParametricGC, PerpendicularFootOfUndefinedInputs)
{
    const geo::CGeoLine_GreatCircle line(CGeoPoint(0, 0), CGeoPoint(0, 20));
    EXPECT_FALSE(CGeoLine_ParametricGC::FindPerpendicularFoot(CGeoPoint(), line).foot.IsDefined());
    const geo::CGeoLine_GreatCircle invalid(CGeoPoint(), CGeoPoint(0, 20));
    EXPECT_FALSE(CGeoLine_ParametricGC::FindPerpendicularFoot(CGeoPoint(1, 1), invalid).foot.IsDefined());
    // A line of zero length: its start.
    const geo::CGeoLine_GreatCircle point(CGeoPoint(5, 5), CGeoPoint(5, 5));
    const geo::SPerpendicularFoot foot = CGeoLine_ParametricGC::FindPerpendicularFoot(CGeoPoint(1, 1), point);
    EXPECT_TRUE(foot.converged);
    EXPECT_TRUE(foot.foot == CGeoPoint(5, 5));
}

// A line whose travel never gets anywhere: every step returns to where it
// started, so the search can make no progress.
class CStuckLine : public geo::CGeoLine_GreatCircle {
public:
    CStuckLine(const CGeoPoint& a, const CGeoPoint& b) : geo::CGeoLine_GreatCircle(a, b) {}
    CGeoPoint InitandCalculateEnd(const CGeoPoint& start, const pvc::CBrg&, const pvc::CDistance&) const override
    {
        return start;
    }
};

TEST(GeoLine_ParametricGC, PerpendicularSearchIsBoundedAndSaysSo)
{
    const CStuckLine stuck(CGeoPoint(0, 0), CGeoPoint(0, 20));
    const geo::SPerpendicularFoot foot = CGeoLine_ParametricGC::FindPerpendicularFoot(CGeoPoint(1, 10), stuck);
    EXPECT_FALSE(foot.converged);
    EXPECT_EQ(foot.steps, CGeoLine_ParametricGC::MaxFootSteps);
    // The last estimate is still handed back.
    EXPECT_TRUE(foot.foot == CGeoPoint(0, 0));
    EXPECT_FALSE(CGeoLine_ParametricGC(CGeoPoint(1, 10), stuck).FootConverged());
}

} // namespace
