// Point location in rhumb areas, crossing edges and overlap.
#include <geo/GeoArea_Rhumb.h>

#include <gtest/gtest.h>

#include <vector>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Rhumb;
using pvc::CGeoPoint;

using geotest::P;
CGeoPoint Iso(double psi, double lon)
{
    CGeoPoint p;
    p.Set(psi, lon, pvc::LatitudeKinds::Isometric);
    return p;
}

// The square between isometric latitudes 0 and 1 degree and longitudes 0
// and 1 degree, clockwise.
CGeoArea_Rhumb IsoSquare() { return CGeoArea_Rhumb({Iso(1, 0), Iso(1, 1), Iso(0, 1), Iso(0, 0)}); }

TEST(RhumbAreaLocate, SquareCases)
{
    const CGeoArea_Rhumb sq = IsoSquare();
    struct Row { CGeoPoint p; int32_t expected; const char* why; } rows[] = {
        {Iso(0.5, 0.5), 1, "centre"},
        {Iso(0, 0.5), 2, "middle of the southern edge: one crossing east, none west"},
        {Iso(0.5, 1), 2, "middle of the eastern edge"},
        {Iso(0.5, 2), 0, "same parallel, longitude 2: outside rect"},
        {Iso(0.5, 0.9999), 1, "just inside the eastern edge"},
        {Iso(1, 1), 3, "a vertex"},
        {CGeoPoint(), 0, "undefined point"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(sq.Locate(row.p), row.expected) << row.why;
        EXPECT_EQ(sq.Contains(row.p), row.expected != 0) << row.why;
    }
}

// A point on an edge along a parallel or a meridian is on the boundary
// exactly; beside a diagonal edge the answer changes within a metre.
TEST(RhumbAreaLocate, EdgeMidpoints)
{
    const CGeoArea_Rhumb rect({P(60, 10), P(60, 12), P(59, 12), P(59, 10)});
    EXPECT_EQ(rect.Locate(P(60, 11)), 2);     // northern edge
    EXPECT_EQ(rect.Locate(P(59.5, 12)), 2);   // eastern edge
    EXPECT_EQ(rect.Locate(P(59, 11)), 2);     // southern edge
    EXPECT_EQ(rect.Locate(P(59.5, 10)), 2);   // western edge

    const CGeoArea_Rhumb tri({P(60, 10), P(61, 12.5), P(59.5, 13)});
    for (size_t i = 0; i < 3; ++i) {
        const CGeoPoint& a = tri.arcs[i].vertex;
        const CGeoPoint& b = tri.arcs[(i + 1) % 3].vertex;
        const CGeoPoint mid = geo::CGeoLine_Rhumb(a, b).Midpoint(a, b);
        const double course = geo::CGeoLine_Rhumb_Impl::RhumbBearing(a, b).Degrees();
        // Clockwise ring: the inside is to the right of each edge.
        const CGeoPoint right = geo::CGeoLine_Rhumb(mid, pvc::CBrg(course + 90), pvc::CDistance::Metres(0.5)).Point2();
        const CGeoPoint left = geo::CGeoLine_Rhumb(mid, pvc::CBrg(course - 90), pvc::CDistance::Metres(0.5)).Point2();
        EXPECT_EQ(tri.Locate(right), 1) << i;
        EXPECT_EQ(tri.Locate(left), 0) << i;
        EXPECT_EQ(tri.Locate(a), 3) << i;
    }
}

TEST(RhumbAreaLocate, CircleArea)
{
    const CGeoArea_Rhumb circle = CGeoArea_Rhumb::FromPoints({P(10, 0), P(10, 0.2)}, {1});
    ASSERT_EQ(circle.arcs.size(), 1u);
    // Two crossings of the circle with the parallel, one each side.
    EXPECT_EQ(circle.Locate(P(10, 0.1)), 1);
    EXPECT_EQ(circle.Locate(P(10.05, 0.12)), 1);
    // Inside the rectangle, outside the circle.
    EXPECT_EQ(circle.Locate(P(10.09, 0.01)), 0);
    EXPECT_EQ(circle.Locate(P(9.91, 0.19)), 0);
}

TEST(RhumbAreaLocate, CrossingEdges)
{
    using CArcPoint = CGeoArea_Rhumb::CArcPoint;
    // Straight edges forming an X cross; edges meeting at a vertex do not.
    EXPECT_TRUE(CArcPoint::CrossesEdge(CArcPoint(P(0, 0)), P(1, 1), CArcPoint(P(1, 0)), P(0, 1)));
    EXPECT_FALSE(CArcPoint::CrossesEdge(CArcPoint(P(0, 0)), P(1, 1), CArcPoint(P(1, 1)), P(0, 2)));
    EXPECT_FALSE(CArcPoint::CrossesEdge(CArcPoint(P(0, 0)), P(1, 1), CArcPoint(P(2, 0)), P(3, 1)));

    // Two arcs whose chords run due north, bulging toward each other.
    CArcPoint left(P(0, 0));
    left.isArc = true;
    left.centre = P(0.5, -0.3);
    const CGeoPoint leftEnd = P(1, 0);
    CArcPoint right(P(1, 0.4));
    right.isArc = true;
    right.centre = P(0.5, 0.7);
    const CGeoPoint rightEnd = P(0, 0.4);
    // left: from bearing ~149 (seen from its centre, the start lies south-east)
    // to ~31; counter-clockwise takes the eastern bulge.
    left.clockwise = false;
    // right: from ~329 to ~211; counter-clockwise takes the western bulge.
    right.clockwise = false;
    EXPECT_TRUE(CArcPoint::CrossesEdge(left, leftEnd, right, rightEnd));
    // Bulging away from each other they do not meet.
    left.clockwise = true;
    right.clockwise = true;
    EXPECT_FALSE(CArcPoint::CrossesEdge(left, leftEnd, right, rightEnd));

    // A straight edge across the eastern bulge of the left arc.
    left.clockwise = false;
    EXPECT_TRUE(CArcPoint::CrossesEdge(CArcPoint(P(0.5, 0.0)), P(0.5, 0.4), left, leftEnd));
    EXPECT_TRUE(CArcPoint::CrossesEdge(left, leftEnd, CArcPoint(P(0.5, 0.0)), P(0.5, 0.4)));
    // Short of the bulge (which reaches about 0.283 east) it does not.
    EXPECT_FALSE(CArcPoint::CrossesEdge(CArcPoint(P(0.5, 0.0)), P(0.5, 0.2), left, leftEnd));
}

TEST(RhumbAreaOverlap, Cases)
{
    const CGeoArea_Rhumb a({P(1, 0), P(1, 1), P(0, 1), P(0, 0)});
    const CGeoArea_Rhumb same({P(1, 0), P(1, 1), P(0, 1), P(0, 0)});
    const CGeoArea_Rhumb sharesEdge({P(1, 1), P(1, 2), P(0, 2), P(0, 1)});
    const CGeoArea_Rhumb inside({P(0.8, 0.2), P(0.8, 0.8), P(0.2, 0.8), P(0.2, 0.2)});
    const CGeoArea_Rhumb crossing({P(0.5, 0.5), P(0.5, 1.5), P(-0.5, 1.5), P(-0.5, 0.5)});
    const CGeoArea_Rhumb apart({P(1, 3), P(1, 4), P(0, 4), P(0, 3)});
    const CGeoArea_Rhumb circle = CGeoArea_Rhumb::FromPoints({P(0.5, 0.9), P(0.5, 1.3)}, {1});
    struct Row { const CGeoArea_Rhumb& x; const CGeoArea_Rhumb& y; bool overlaps; const char* why; } rows[] = {
        {a, a, true, "the same object"},
        {a, same, false, "identical areas in two objects: no edge crosses away from its ends"},
        {a, sharesEdge, false, "one whole common edge"},
        {a, inside, true, "wholly inside"},
        {inside, a, true, "wholly containing"},
        {a, crossing, true, "edges cross"},
        {a, apart, false, "apart"},
        {a, circle, true, "a circle across the eastern edge"},
        {circle, a, true, "the same, the other way"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.x.Overlaps(row.y), row.overlaps) << row.why;
}

// Enough edges that the candidate pairs come from edge groups rather than
// all pairs: the answer must not change.
TEST(RhumbAreaOverlap, ManyEdges)
{
    std::vector<CGeoPoint> ring, shifted, far;
    for (int i = 0; i < 40; ++i) {
        const double t = i / 40.0;
        ring.push_back(P(1.0, t));
        shifted.push_back(P(1.5, 0.5 + t));
        far.push_back(P(1.0, 5.0 + t));
    }
    for (int i = 0; i < 40; ++i) {
        const double t = 1.0 - i / 40.0;
        ring.push_back(P(0.0, t));
        shifted.push_back(P(0.5, 0.5 + t));
        far.push_back(P(0.0, 5.0 + t));
    }
    const CGeoArea_Rhumb a(ring), b(shifted), c(far);
    EXPECT_TRUE(a.Overlaps(b));
    EXPECT_TRUE(b.Overlaps(a));
    EXPECT_FALSE(a.Overlaps(c));
}

} // namespace
