// Clipping rhumb areas to view rectangles, arcs kept as arcs.
#include <geo/GeoArea_Rhumb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Rhumb;
using pvc::CGeoPoint;

using geotest::P;
using geotest::Len;

// Every vertex inside the rectangle grown by about a centimetre.
void ExpectWithin(const CGeoArea_Rhumb& a, const pvc::CGeoRect& r, const char* what)
{
    const pvc::CGeoRect grown = r.Inflated(2, 2);
    for (const auto& v : a.arcs)
        EXPECT_TRUE(grown.ContainsPoint(v.vertex)) << what << ": " << pvc::CGeoPos(v.vertex.ToPos()).ToText();
}

TEST(RhumbAreaClip, ContainedAndDisjoint)
{
    const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({P(50, 0), P(50.1, 0), P(50.1, 0.15), P(49.9, 0.1)}, {1});
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(a.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(51, 49, 1, -1)), 1);
    ASSERT_EQ(o1.arcs.size(), a.arcs.size());
    EXPECT_EQ(o1.rect, a.rect);
    EXPECT_EQ(o1.refLon, a.refLon);
    for (size_t i = 0; i < a.arcs.size(); ++i) {
        EXPECT_EQ(o1.arcs[i].vertex, a.arcs[i].vertex);
        EXPECT_EQ(o1.arcs[i].isArc, a.arcs[i].isArc);
    }
    CGeoArea_Rhumb n1, n2;
    EXPECT_EQ(a.ClipToRect(n1, n2, pvc::CGeoRect::FromAngles(40, 39, 1, -1)), 0);
    EXPECT_TRUE(n1.arcs.empty());
    EXPECT_TRUE(n1.rect.IsEmpty());
}

// A view across the 180th meridian over an area that spans nearly the
// whole parallel without crossing it: two pieces, east of 170 and west of -170.
TEST(RhumbAreaClip, ViewAcrossTheDateLineGivesTwoAreas)
{
    const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromRect(pvc::CGeoRect::FromAngles(10, -10, 179, -179));
    ASSERT_FALSE(a.rect.CrossesDateLine());
    const pvc::CGeoRect view = pvc::CGeoRect::FromAngles(5, -5, -170, 170);
    CGeoArea_Rhumb east, west;
    ASSERT_EQ(a.ClipToRect(east, west, view), 2);
    const pvc::CGeoRect eastPiece = pvc::CGeoRect::FromAngles(5, -5, 179, 170);
    const pvc::CGeoRect westPiece = pvc::CGeoRect::FromAngles(5, -5, -170, -179);
    ExpectWithin(east, eastPiece, "east");
    ExpectWithin(west, westPiece, "west");
    EXPECT_EQ(east.rect, eastPiece);
    EXPECT_EQ(west.rect, westPiece);
    EXPECT_EQ(east.Locate(P(0, 175)), 1);
    EXPECT_EQ(east.Locate(P(0, -175)), 0);
    EXPECT_EQ(west.Locate(P(0, -175)), 1);
    EXPECT_EQ(west.Locate(P(4.9, -170.1)), 1);
    EXPECT_EQ(west.Locate(P(5.1, -175)), 0);

    // Only the second piece holds part of the area: it comes first.
    const CGeoArea_Rhumb westOnly = CGeoArea_Rhumb::FromRect(pvc::CGeoRect::FromAngles(10, -10, -100, -179));
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(westOnly.ClipToRect(o1, o2, view), 1);
    ExpectWithin(o1, westPiece, "west only");
    EXPECT_TRUE(o2.arcs.empty());
}

// An area that itself crosses the 180th meridian, seen through a view that
// does not: the intersection falls apart into two areas.
TEST(RhumbAreaClip, AreaAcrossTheDateLineIsClippedIntoTwo)
{
    const CGeoArea_Rhumb a({P(2, 175), P(2, -175), P(-2, -175), P(-2, 175)});
    ASSERT_TRUE(a.rect.CrossesDateLine());
    const pvc::CGeoRect view = pvc::CGeoRect::FromAngles(1, -1, 178, -178);
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(a.ClipToRect(o1, o2, view), 2);
    const pvc::CGeoRect west = pvc::CGeoRect::FromAngles(1, -1, -175, -178);
    const pvc::CGeoRect east = pvc::CGeoRect::FromAngles(1, -1, 178, 175);
    const bool firstEast = o1.rect.LonW() > 0;
    ExpectWithin(firstEast ? o1 : o2, east, "east");
    ExpectWithin(firstEast ? o2 : o1, west, "west");
    EXPECT_EQ((firstEast ? o1 : o2).rect, east);
    EXPECT_EQ((firstEast ? o2 : o1).rect, west);
    EXPECT_EQ((firstEast ? o1 : o2).Locate(P(0.5, 177)), 1);
    EXPECT_EQ((firstEast ? o2 : o1).Locate(P(-0.5, -176)), 1);
}

// A clockwise circle starting west of the east side and cut by it: an arc
// to the northern crossing, the side down to the southern one, an arc back.
TEST(RhumbAreaClip, CircleCutByEastSideKeepsItsArcs)
{
    const CGeoPoint K = P(10, 0), L = P(10, 0.2);
    const CGeoArea_Rhumb circle = CGeoArea_Rhumb::FromPoints({K, L}, {1});
    ASSERT_EQ(circle.arcs.size(), 1u);
    ASSERT_TRUE(circle.arcs[0].isArc);
    ASSERT_TRUE(circle.arcs[0].clockwise);
    const CGeoPoint centre = circle.arcs[0].centre;
    const double R = Len(K, centre);

    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(circle.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(11, 9, 0.15, -1)), 1);
    ASSERT_EQ(o1.arcs.size(), 3u);
    EXPECT_TRUE(o1.arcs[0].isArc);
    EXPECT_EQ(o1.arcs[0].vertex, K);
    EXPECT_FALSE(o1.arcs[1].isArc);
    EXPECT_TRUE(o1.arcs[2].isArc);
    const CGeoPoint& north = o1.arcs[1].vertex;
    const CGeoPoint& south = o1.arcs[2].vertex;
    EXPECT_NEAR(north.Lon(), 0.15, 1e-9);
    EXPECT_NEAR(south.Lon(), 0.15, 1e-9);
    EXPECT_GT(north.Lat(), 10.0);
    EXPECT_LT(south.Lat(), 10.0);
    // The crossings lie on the circle (refined to 1 m), and the pieces keep its centre.
    EXPECT_NEAR(Len(north, centre), R, 1.0);
    EXPECT_NEAR(Len(south, centre), R, 1.0);
    EXPECT_EQ(o1.arcs[0].centre, centre);
    EXPECT_EQ(o1.arcs[2].centre, centre);
    EXPECT_NEAR(Len(o1.arcs[0].through, centre), R, 0.01);
    EXPECT_LE(o1.rect.LonE(), 0.15 + 1e-7);
    EXPECT_EQ(o1.Locate(P(10, 0.1)), 1);
    EXPECT_EQ(o1.Locate(P(10, 0.16)), 0);
}

TEST(RhumbAreaClip, StraightEdgesCutAtEverySide)
{
    // A diamond sticking out of the view on all four sides.
    const CGeoArea_Rhumb diamond({P(2, 0), P(0, 2), P(-2, 0), P(0, -2)});
    const pvc::CGeoRect view = pvc::CGeoRect::FromAngles(1.2, -1.2, 1.2, -1.2);
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(diamond.ClipToRect(o1, o2, view), 1);
    EXPECT_EQ(o1.arcs.size(), 8u);   // an octagon
    ExpectWithin(o1, view, "octagon");
    EXPECT_EQ(o1.rect, view);
    // The cuts lie on the diamond's sides: |lat| + |lon| = 2 near the equator.
    for (const auto& v : o1.arcs)
        EXPECT_NEAR(std::fabs(v.vertex.Lat()) + std::fabs(v.vertex.Lon()), 2.0, 0.01);
    EXPECT_EQ(o1.Locate(P(0, 0)), 1);
    EXPECT_EQ(o1.Locate(P(1.15, 1.15)), 0);   // cut-off corner of the view
    EXPECT_EQ(o1.Locate(P(1.19, 0)), 1);
    EXPECT_EQ(o1.Locate(P(1.21, 0)), 0);      // north of the view

    // A view wholly inside the area: the view's own rectangle.
    CGeoArea_Rhumb inner1, inner2;
    ASSERT_EQ(diamond.ClipToRect(inner1, inner2, pvc::CGeoRect::FromAngles(0.5, -0.5, 0.5, -0.5)), 1);
    EXPECT_EQ(inner1.arcs.size(), 4u);
    EXPECT_EQ(inner1.rect, pvc::CGeoRect::FromAngles(0.5, -0.5, 0.5, -0.5));
}

// The two crossings of the north side lie 340 degrees apart: a middle
// vertex keeps the side from taking the short way round.
TEST(RhumbAreaClip, LongNorthSideGetsAMiddleVertex)
{
    const CGeoArea_Rhumb band = CGeoArea_Rhumb::FromRect(pvc::CGeoRect::FromAngles(10, -10, 170, -170));
    ASSERT_EQ(band.arcs.size(), 6u);
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(band.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(5, -20, 175, -175)), 1);
    ASSERT_EQ(o1.arcs.size(), 6u);
    int onSide = 0;
    bool middle = false;
    for (const auto& v : o1.arcs) {
        if (std::fabs(v.vertex.Lat() - 5.0) < 1e-7) {
            ++onSide;
            middle = middle || std::fabs(v.vertex.Lon()) < 1e-7;
        }
    }
    EXPECT_EQ(onSide, 3);
    EXPECT_TRUE(middle);
    EXPECT_EQ(o1.rect, pvc::CGeoRect::FromAngles(5, -10, 170, -170));
    EXPECT_EQ(o1.Locate(P(0, 0)), 1);
    EXPECT_EQ(o1.Locate(P(0, 160)), 1);
    EXPECT_EQ(o1.Locate(P(7, 0)), 0);
}

// Edges wholly beyond the east side in a row shrink to one before the
// side is clipped; the result is the part of the area inside the view.
TEST(RhumbAreaClip, EdgesBeyondOneSideAreMerged)
{
    const CGeoArea_Rhumb a({P(0, 0), P(1, 0), P(1, 2), P(0.8, 2.1), P(0.5, 2.2), P(0.2, 2.1), P(0, 2)});
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(a.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(2, -1, 1.5, -1)), 1);
    EXPECT_EQ(o1.arcs.size(), 4u);
    EXPECT_EQ(o1.rect, pvc::CGeoRect::FromAngles(1, 0, 1.5, 0));
    // A view over the eastern bulge alone, and one beside it inside the
    // area's rectangle that meets no part of the area.
    EXPECT_EQ(a.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(2, -1, 2.3, 2.15)), 1);
    EXPECT_EQ(o1.Locate(P(0.5, 2.18)), 1);
    EXPECT_EQ(a.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(1, 0.9, 2.5, 2.15)), 0);
    EXPECT_TRUE(o1.arcs.empty());
}

// Side codes of an edge against the window: reaches beyond (low bits) and
// wholly beyond (high bits).
TEST(RhumbAreaClip, EdgeCodes)
{
    const CGeoArea_Rhumb::CClipWindow w(pvc::CGeoRect::FromAngles(1, -1, 1, -1), 0.0);
    struct Row { CGeoPoint a, b; int32_t code; const char* why; } rows[] = {
        {P(0, 0), P(0.5, 0.5), 0, "inside"},
        {P(0, 0), P(2, 0), 0x001, "reaches north"},
        {P(1.5, 0), P(2, 0), 0x101, "wholly north"},
        {P(0, 0), P(-2, 0), 0x002, "reaches south"},
        {P(0, 2), P(0, 3), 0x404, "wholly east"},
        {P(0, -2), P(0, 0), 0x008, "reaches west"},
        {P(2, 2), P(3, 3), 0x505, "wholly north and east"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(w.EdgeCode(CGeoArea_Rhumb::CArcPoint(row.a), row.b), row.code) << row.why;
}

// Only straight edges take the points that keep them off the cut; an edge
// is an arc when the vertex it starts from is one.
TEST(RhumbAreaClip, FromClippedPointsSplitsOnlyStraightEdges)
{
    CGeoArea_Rhumb::CArcPoint arc(P(0, 179.9));
    arc.isArc = true;
    arc.centre = P(0, 180.0);
    arc.through = P(0.05, 180.0);
    arc.clockwise = true;
    const CGeoArea_Rhumb::CArcPoint back(P(0, -179.9));
    // Cut at 180: both edges span 359.8 degrees in that frame.
    const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromClippedPoints({arc, back}, 180.0);
    ASSERT_EQ(a.arcs.size(), 4u);
    // The straight edge from `back` to the arc gets its two points...
    EXPECT_FALSE(a.arcs[0].isArc);
    EXPECT_FALSE(a.arcs[1].isArc);
    EXPECT_NEAR(a.arcs[0].vertex.Lon(), -179.9 + 0.3333 * 359.8, 1e-9);
    EXPECT_NEAR(a.arcs[1].vertex.Lon(), -179.9 + 0.6667 * 359.8, 1e-9);
    // ...the arc edge none: the arc still ends at `back`.
    EXPECT_TRUE(a.arcs[2].isArc);
    EXPECT_EQ(a.arcs[2].vertex, arc.vertex);
    EXPECT_EQ(a.arcs[3].vertex, back.vertex);
}

} // namespace
