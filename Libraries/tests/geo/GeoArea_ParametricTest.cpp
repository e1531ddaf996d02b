/*
 * Checks areas on the globe whose boundary is a ring of arcs, where each arc holds its start
 * vertex and its pole and ends at the vertex of the next arc. Points or a rectangle go in, and the
 * tests inspect the resulting arcs and bounding rectangle. Geometry is checked through distances
 * from the pole: a quarter of the circumference for a great circle, the circle's own radius for a
 * small one. The later tests turn arcs into sampled points and check that these stay on their
 * circle, keep their order and reach the arc's end.
 */
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoLine_ParametricGC.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Parametric;
using pvc::CGeoPoint;

using geotest::Points;
using geotest::Metres;
TEST(GeoArea_Parametric, BuiltFromPoints)
{
    const auto square = Points({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const CGeoArea_Parametric area = CGeoArea_Parametric::FromPoints(square);
    ASSERT_EQ(area.Arcs().size(), 4u);
    for (const auto& arc : area.Arcs()) {
        EXPECT_FALSE(arc.smallCircle);
        EXPECT_TRUE(arc.clockwise);
        EXPECT_TRUE(arc.edgeVisible);
        EXPECT_TRUE(arc.through.IsUndefined());
    }
    // The pole of a clockwise ring's edge lies on the inside, to the right
    // of travel: the first edge runs east along 10 N, so its pole is south.
    EXPECT_NEAR(area.Arcs()[0].pole.Lat(), -80.0, 0.1);
    // A great circle lies 90 degrees from its pole, so dividing a quarter turn in radians by
    // radians per metre gives the expected distance in metres.
    EXPECT_NEAR(Metres(area.Arcs()[0].pole, area.Arcs()[0].vertex), M_PI / 2 / CGeoArea_Parametric::RadiansPerMetre,
                1e-3);
    // The rectangle holds the bulge of the northern edge above 10 N.
    EXPECT_GT(area.Rect().LatN(), 10.03);
    // The southern edge runs along the equator, itself a great circle, so it has no bulge. The
    // northern edge peaks at atan(tan 10 / cos 5), about 10.04, just over the limit above.
    EXPECT_NEAR(area.Rect().LatS(), 0.0, 1e-6);

    // A ring closed by repeating its first point must not gain a zero-length fifth edge: five
    // points still give four arcs.
    auto repeated = square;
    repeated.push_back(square.front());
    const CGeoArea_Parametric same = CGeoArea_Parametric::FromPoints(repeated);
    ASSERT_EQ(same.Arcs().size(), 4u);
    EXPECT_EQ(same.Rect(), area.Rect());

    // One point or none encloses nothing and gives an empty area instead of a failure.
    EXPECT_TRUE(CGeoArea_Parametric::FromPoints(Points({{5, 5}})).IsEmpty());
    EXPECT_TRUE(CGeoArea_Parametric::FromPoints({}).Rect().IsEmpty());
}

TEST(GeoArea_Parametric, RoundedCorners)
{
    const auto square = Points({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // A corner at vertex 1 becomes the circle through vertices 0, 1 and 2.
    const CGeoArea_Parametric rounded = CGeoArea_Parametric::FromPoints(square, {1, -1, 7});
    // Indices -1 and 7 name no vertex of the four and have no effect. Corner 1 stops being a
    // vertex and is kept as the arc's `through` point, so four points give three arcs.
    ASSERT_EQ(rounded.Arcs().size(), 3u);
    const auto& circle = rounded.Arcs()[0];
    EXPECT_TRUE(circle.smallCircle);
    EXPECT_TRUE(circle.clockwise);
    EXPECT_TRUE(circle.through == square[1]);
    const double r = Metres(circle.pole, square[0]);
    EXPECT_NEAR(Metres(circle.pole, square[1]), r, 1e-3);
    EXPECT_NEAR(Metres(circle.pole, square[2]), r, 1e-3);
    // The circle's arc ends at vertex 2, where the next arc takes over.
    EXPECT_TRUE(rounded.Arcs()[1].vertex == square[2]);

    struct SCase {
        std::vector<std::pair<double, double>> points;
        size_t arcs;
        const char* why;
    } refused[] = {
        {{{0, 0}, {0, 10}, {0, 20}, {-10, 10}}, 4u, "corner on one great circle with its neighbours"},
        {{{0, -90}, {60, 0}, {0, 90}, {-30, 0}}, 4u, "circle of more than 5000 NM radius"},
    };
    for (const SCase& c : refused) {
        // A refused corner stays an ordinary vertex between two great circle edges, so no point is
        // lost and the count remains four.
        const CGeoArea_Parametric area = CGeoArea_Parametric::FromPoints(Points(c.points), {1});
        ASSERT_EQ(area.Arcs().size(), c.arcs) << c.why;
        for (const auto& arc : area.Arcs())
            EXPECT_FALSE(arc.smallCircle) << c.why;
    }
}

TEST(GeoArea_Parametric, FromRectangles)
{
    const pvc::CDistance none;
    struct SCase {
        // The order matches FromAngles, with east before west: east 100 and west -100 span 200
        // degrees, while east -170 and west 170 span 20 degrees through the 180th meridian.
        double north, south, east, west;
        double marginNm;
        size_t vertices;
        const char* why;
    } cases[] = {
        {10, 0, 10, 0, 0, 4u, "ten degrees"},
        {10, 0, 100, -100, 0, 8u, "200 degrees wide: eight vertices"},
        {10, 0, 170, -170, 0, 8u, "340 degrees wide"},
        {10, 0, 170, -170, 600, 0u, "margin of 10 degrees makes it 360 wide: empty"},
        {10, 0, -170, 170, 0, 4u, "across the 180th meridian"},
        {90, 80, 10, 0, 0, 4u, "up to the pole"},
    };
    for (const SCase& c : cases) {
        const auto rect = pvc::CGeoRect::FromAngles(c.north, c.south, c.east, c.west);
        const CGeoArea_Parametric area =
            CGeoArea_Parametric::FromRect(rect, pvc::CDistance(c.marginNm, pvc::DistanceUnits::NauticalMiles));
        EXPECT_EQ(area.Arcs().size(), c.vertices) << c.why;
        // At latitude 90 both northern corners would be the same point whatever their longitudes,
        // leaving no edge between them; the limit of 89.99 keeps them apart.
        for (const auto& arc : area.Arcs())
            EXPECT_LE(std::fabs(arc.vertex.Lat()), 89.99 + 1e-9) << c.why;
    }
    // A southern rectangle: the northern corners move towards the equator so
    // that the arc between them touches the rectangle's north edge.
    const CGeoArea_Parametric south =
        CGeoArea_Parametric::FromRect(pvc::CGeoRect::FromAngles(-30, -50, 30, -30), none);
    ASSERT_EQ(south.Arcs().size(), 4u);
    // A great circle between two points at -30 bows towards the south pole and would cut off part
    // of the rectangle. For its middle to lie at -30 with ends at longitudes -30 and 30, the
    // corners must be at atan(tan 30 * cos 30), about 26.6 south.
    EXPECT_GT(south.Arcs()[0].vertex.Lat(), -30.0);
    const CGeoPoint top = geo::CGeoLine_ParametricGC(south.Arcs()[0].vertex, south.Arcs()[1].vertex)
                              .Midpoint(south.Arcs()[0].vertex, south.Arcs()[1].vertex);
    EXPECT_NEAR(top.Lat(), -30.0, 1e-6);
    EXPECT_NEAR(top.Lon(), 0.0, 1e-6);
    // And a northern one likewise at its south edge.
    const CGeoArea_Parametric north = CGeoArea_Parametric::FromRect(pvc::CGeoRect::FromAngles(50, 30, 30, -30), none);
    // Arcs 0 and 1 start at the northern corners, 2 and 3 at the southern ones, so the southern
    // edge runs from vertex 2 to vertex 3.
    EXPECT_LT(north.Arcs()[2].vertex.Lat(), 30.0);
    const CGeoPoint bottom = geo::CGeoLine_ParametricGC(north.Arcs()[2].vertex, north.Arcs()[3].vertex)
                                 .Midpoint(north.Arcs()[2].vertex, north.Arcs()[3].vertex);
    EXPECT_NEAR(bottom.Lat(), 30.0, 1e-6);
}

TEST(GeoArea_Parametric, OutlineOfASmallSquareIsItsVertices)
{
    // At latitude 0.5 an edge one degree long bows only about 2 m from its parallel, far below the
    // smoothness of 1 NM, so no points are added.
    const CGeoArea_Parametric square =
        CGeoArea_Parametric::FromPoints(Points({{0.5, 0}, {0.5, 1}, {-0.5, 1}, {-0.5, 0}}));
    std::vector<CGeoPoint> out;
    square.OutlinePoints(out, pvc::CDistance(1, pvc::DistanceUnits::NauticalMiles), CGeoPoint(0, 0));
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(out[i] == square.Arcs()[i].vertex) << i;

    // A long high-latitude edge is bisected; every sample lies on its great
    // circle, in order.
    const CGeoArea_Parametric wide = CGeoArea_Parametric::FromPoints(Points({{60, -40}, {60, 40}, {50, 0}}));
    wide.OutlinePoints(out, pvc::CDistance(1, pvc::DistanceUnits::NauticalMiles), CGeoPoint(60, 0));
    EXPECT_GT(out.size(), 10u);
    const auto& first = wide.Arcs()[0];
    // Starts below zero so that the edge's own first vertex, at distance 0, passes the strict
    // comparison.
    double previous = -1.0;
    for (const CGeoPoint& p : out) {
        if (p == wide.Arcs()[2].vertex)
            continue;
        const double d = Metres(first.pole, p);
        // Picks out the samples of the first edge by their quarter-circumference distance from its
        // pole; points of the other two edges fail this and are not compared.
        if (std::fabs(d - M_PI / 2 / CGeoArea_Parametric::RadiansPerMetre) < 1e-3) {
            const double along = Metres(first.vertex, p);
            EXPECT_GT(along, previous);
            previous = along;
        }
    }
    // Guards against a loop that matched nothing, or just the start vertex, and so proved no
    // ordering.
    EXPECT_GT(previous, 0.0);
}

TEST(GeoArea_Parametric, SmallCirclesAreSampledByAngle)
{
    // A whole circle: the arc ends where it starts, through a point apart.
    CGeoArea_Parametric::CArcPoint circle;
    circle.vertex = CGeoPoint(0, 5);
    circle.pole = CGeoPoint(0, 0);
    circle.smallCircle = true;
    circle.through = CGeoPoint(5, 0);
    std::vector<CGeoPoint> out;
    const pvc::CDistance smoothness(1, pvc::DistanceUnits::NauticalMiles);
    CGeoArea_Parametric::DensifyArc(circle, out, circle, smoothness, CGeoPoint(0, 0));
    EXPECT_GT(out.size(), 20u);
    const double r = Metres(circle.pole, circle.vertex);
    for (const CGeoPoint& p : out)
        EXPECT_NEAR(Metres(circle.pole, p), r, 1e-3);
    // The samples go once round: their bearings from the centre cover 360.
    double turned = 0.0;
    // The steps can add up to a full turn only if the first and last samples share a bearing, so
    // the output must hold the closing point as well.
    for (size_t i = 1; i < out.size(); ++i) {
        pvc::CBrg a, b, unused;
        geo::CGeoLine_ParametricGC::Bearings(a, unused, circle.pole, out[i - 1]);
        geo::CGeoLine_ParametricGC::Bearings(b, unused, circle.pole, out[i]);
        // The remainder brings each step into -180 to 180, so passing north from 350 to 10 counts
        // as +20 and not -340. A positive total means the samples run clockwise.
        turned += std::remainder(b.Degrees() - a.Degrees(), 360.0);
    }
    EXPECT_NEAR(turned, 360.0, 1e-6);

    // About the north pole the circle is the parallel, in longitude steps.
    CGeoArea_Parametric::CArcPoint parallel = circle;
    parallel.pole = CGeoPoint(90, 0);
    parallel.vertex = CGeoPoint(80, 0);
    // The three points lie at longitudes 0, -45 and -90, a quarter turn westward; the copied arc
    // keeps its small circle flag and direction.
    parallel.through = CGeoPoint(80, -45);
    CGeoArea_Parametric::CArcPoint next = parallel;
    next.vertex = CGeoPoint(80, -90);
    // Emptied so that the checks below see this arc's points alone.
    out.clear();
    CGeoArea_Parametric::DensifyArc(parallel, out, next, smoothness, CGeoPoint(80, 0));
    ASSERT_GT(out.size(), 3u);
    for (const CGeoPoint& p : out)
        EXPECT_NEAR(p.Lat(), 80.0, 1e-9);
    // Clockwise about the north pole is westward.
    EXPECT_LT(std::remainder(out[1].Lon() - out[0].Lon(), 360.0), 0.0);
    // Compared exactly, because the following arc starts at this very vertex and a rounded end
    // would leave a gap in the outline.
    EXPECT_TRUE(out.back() == next.vertex);
}

} // namespace
