/*
 * Tests the two containers for clipped pixel geometry: CPixelPolygons for filled areas and
 * CPixelPolyLines for open lines. Both keep their points in one array with a parallel list of
 * counts, and drawing, hit tests and bounds work from these two. Several tests check the arrays
 * directly, as joining, dropping and rounding of points show there first. The drawing tests paint
 * on a small image and read pixels back.
 */
#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>

#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

using namespace plat::gdi;

namespace {

CPixelPolygons Square(int l, int t, int r, int b)
{
    CPixelPolygons p;
    p.AddRect(l, t, r, b);
    return p;
}

ARGB PixelOf(DeviceContext& dc, int x, int y)
{
    ARGB c = 0;
    dc.Snapshot()->GetPixel(x, y, c);
    return c;
}

} // namespace

TEST(PixelPolygons, EmptySetsDoNothingAndAnswerNo)
{
    CPixelPolygons none;
    geo::CPixelPolyLines noLines;
    auto dc = DeviceContext::CreateImage(10, 10);
    Graphics g(*dc);
    GraphicsPath path;
    none.AddToPath(path);
    EXPECT_TRUE(path.IsEmpty());
    none.Fill(g, SolidBrush(0xFF000000));
    noLines.Draw(g, Pen(0xFF000000));
    EXPECT_EQ(PixelOf(*dc, 5, 5), 0xFFFFFFFFu);
    EXPECT_FALSE(none.HitTest(RectF{0, 0, 10, 10}));
    EXPECT_FALSE(none.CoversRect(RectF{0, 0, 10, 10}));
    EXPECT_FALSE(noLines.IsNear(5, RectF{0, 0, 10, 10}));
    EXPECT_EQ(none.BoundingRect(), Rect{});
    EXPECT_EQ(noLines.BoundingRect(), RectF{});
}

TEST(PixelPolygons, HitAndCoverTests)
{
    // RectF takes position and size, so this spans 10 to 30 both ways, while Square and AddRect
    // take left, top, right and bottom.
    const RectF r{10, 10, 20, 20};
    EXPECT_TRUE(Square(10, 10, 30, 30).CoversRect(r));
    EXPECT_TRUE(Square(10, 10, 30, 30).HitTest(r));
    EXPECT_FALSE(Square(10, 10, 29, 30).CoversRect(r));
    EXPECT_FALSE(Square(30, 10, 40, 30).HitTest(r));  // shares the right edge only
    EXPECT_TRUE(Square(29, 10, 40, 30).HitTest(r));
    // Neither half covers the rectangle alone; the answer has to come from both together.
    CPixelPolygons halves = Square(10, 10, 20, 30);
    halves.AddRect(20, 10, 30, 30);
    EXPECT_TRUE(halves.CoversRect(r));
    // The second polygon decides; a third that does not touch changes nothing.
    halves.AddRect(500, 500, 600, 600);
    EXPECT_TRUE(halves.CoversRect(r));
    CPixelPolygons tri;
    // The slanted side is x + y = 40. It runs through the corners (30, 10) and (10, 30) of the
    // rectangle, so half of that is covered and the corner (30, 30) is not.
    const PointF t[] = {{0, 0}, {40, 0}, {0, 40}};
    tri.AddRoundedRing(t, 3);
    EXPECT_TRUE(tri.HitTest(r));
    EXPECT_FALSE(tri.CoversRect(r));
}

TEST(PixelPolygons, HoleFilledSeparatelyOrThroughOnePath)
{
    CPixelPolygons area = Square(0, 0, 30, 30);
    area.AddRect(10, 10, 20, 20);
    for (bool throughPath : {false, true}) {
        auto dc = DeviceContext::CreateImage(30, 30);
        Graphics g(*dc);
        SolidBrush black(0xFF000000);
        if (throughPath) {
            GraphicsPath p(FillMode::Alternate);
            area.AddToPath(p);
            g.FillPath(black, p);
        } else {
            area.Fill(g, black);
        }
        EXPECT_EQ(PixelOf(*dc, 5, 5), 0xFF000000u);
        // Filled one by one, the inner square is simply painted over again. In one path with the
        // alternate rule it is enclosed twice, an even number, and stays open.
        EXPECT_EQ(PixelOf(*dc, 15, 15), throughPath ? 0xFFFFFFFFu : 0xFF000000u);
    }
}

TEST(PixelPolygons, MalformedCountsStopTheWalk)
{
    CPixelPolygons p = Square(0, 0, 10, 10);
    // The square has used up all four points, so a count of 7 would read past the end of the
    // array. The walk stops there, and the square before it still counts.
    p.m_counts.push_back(7);  // more points than there are
    p.m_counts.push_back(-2);
    GraphicsPath path;
    p.AddToPath(path);
    EXPECT_EQ(path.GetPointCount(), 4);
    EXPECT_TRUE(p.HitTest(RectF{1, 1, 2, 2}));
}

TEST(PixelPolygons, RoundedRings)
{
    CPixelPolygons p;
    // Rounds to (0, 0), (1, 0), (1, 0), (2, 1); the repeated neighbour is dropped, leaving three
    // points.
    const PointF ring[] = {{0.4f, 0.4f}, {0.6f, 0.4f}, {1.4f, 0.4f}, {1.6f, 1.4f}};
    p.AddRoundedRing(ring, 4);
    EXPECT_EQ(p.m_points, (std::vector<Point>{{0, 0}, {1, 0}, {2, 1}}));
    EXPECT_EQ(p.m_counts, (std::vector<int32_t>{3}));
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const PointF halves[] = {{2.5f, -2.5f}, {-2.5f, 2.5f}, {0, 0}, {2.5f, -2.5f}};
    p.AddRoundedRing(halves, 4);
    EXPECT_EQ(std::vector<Point>(p.m_points.begin() + 3, p.m_points.end()),
              (std::vector<Point>{{3, -3}, {-3, 3}, {0, 0}, {3, -3}}));  // equal but not neighbours: both kept
    // All three points round to (5, 5). A ring shrunk to one point must add neither points nor a
    // count, or the two arrays would no longer match.
    const PointF dot[] = {{5.1f, 5.1f}, {4.9f, 5.2f}, {5.4f, 4.6f}};
    const size_t before = p.m_points.size();
    p.AddRoundedRing(dot, 3);
    p.AddRoundedRing(dot, 2);
    EXPECT_EQ(p.m_points.size(), before);
    EXPECT_EQ(p.m_counts.size(), 2u);
    EXPECT_EQ(p.BoundingRect(), (Rect{-3, -3, 6, 6}));
}

TEST(PixelPolyLines, SegmentsJoinWithinATenthsTolerance)
{
    geo::CPixelPolyLines l;
    l.AddSegment({0, 0}, {10, 0});
    // Starts 0.2 and 0.1 away from the last end, so it continues that polyline. Its own start is
    // not stored: three points, not four.
    l.AddSegment({10.2f, 0.1f}, {20, 0});
    EXPECT_EQ(l.m_counts, (std::vector<int32_t>{3}));
    l.AddSegment({20.3f, 0}, {20.1f, 0.2f});  // ends where it starts: nothing
    EXPECT_EQ(l.m_points.size(), 3u);
    l.AddSegment({25, 0}, {30, 0});  // more than 0.3 away: a new polyline
    EXPECT_EQ(l.m_counts, (std::vector<int32_t>{3, 2}));
    geo::CPixelPolyLines d;
    d.AddSegment({5, 5}, {5.1f, 5.1f});  // a polyline shrunk to a point
    d.AddSegment({40, 40}, {50, 50});   // is reused
    EXPECT_EQ(d.m_points, (std::vector<PointF>{{40, 40}, {50, 50}}));
    EXPECT_EQ(d.m_counts, (std::vector<int32_t>{2}));
    EXPECT_EQ(d.BoundingRect(), (RectF{40, 40, 10, 10}));
}

TEST(PixelPolyLines, ClippedSegments)
{
    PointF a{-10, 5}, b{10, 5};
    const RectF r{0, 0, 8, 8};
    // The caller works out the codes of both ends, and ClipSegment moves the ends in place: x goes
    // from -10 to 0 and from 10 to 8.
    ASSERT_TRUE(geo::CPixelPolyLines::ClipSegment(a, b, geo::CPixelPolyLines::OutCode(a, r),
                                                  geo::CPixelPolyLines::OutCode(b, r), r));
    EXPECT_EQ(a, (PointF{0, 5}));
    EXPECT_EQ(b, (PointF{8, 5}));
    geo::CPixelPolyLines l;
    l.AddClippedSegment({-5, -5}, {-1, 20}, r);   // left of the rectangle
    l.AddClippedSegment({10, -5}, {12, -1}, r);   // beyond the corner
    EXPECT_TRUE(l.m_points.empty());
    // This line is y = x + 8 and touches the rectangle at (0, 8) alone. The next one is y = x + 6,
    // which enters at (0, 6) and leaves at (2, 8).
    l.AddClippedSegment({-4, 4}, {4, 12}, r);     // meets the rectangle only at its excluded corner
    EXPECT_TRUE(l.m_points.empty());
    l.AddClippedSegment({-4, 2}, {4, 10}, r);     // in through the left, out through the bottom
    l.AddClippedSegment({2, 2}, {6, 6}, r);       // inside: unchanged
    ASSERT_EQ(l.m_counts.size(), 2u);
    EXPECT_EQ(l.m_points[0], (PointF{0, 6}));
    EXPECT_EQ(l.m_points[1], (PointF{2, 8}));     // the bottom edge point keeps its bit, not rejected
    EXPECT_EQ(l.m_points[2], (PointF{2, 2}));
}

TEST(PixelPolyLines, NearnessAndDrawing)
{
    geo::CPixelPolyLines l;
    l.AddSegment({0, 0}, {0, 20});
    l.AddSegment({50, 50}, {50, 50});
    // The line is at x = 0 and the rectangle begins at x = 1, a gap of 1: within 2, but not within
    // 0.5.
    EXPECT_TRUE(l.IsNear(2, RectF{1, 5, 2, 2}));
    EXPECT_FALSE(l.IsNear(0.5f, RectF{1, 5, 2, 2}));
    EXPECT_FALSE(l.IsNear(3, RectF{45, 45, 1, 1}));
    auto dc = DeviceContext::CreateImage(30, 30);
    Graphics g(*dc);
    // Set directly, so the count must match the number of points. With x at 5.5, a pen one pixel
    // wide covers column 5 exactly.
    l.m_points = {{5.5f, 2}, {5.5f, 25}, {20, 25}};
    l.m_counts = {3};
    l.Draw(g, Pen(0xFF000000, 1));
    EXPECT_EQ(PixelOf(*dc, 5, 10), 0xFF000000u);
    EXPECT_EQ(PixelOf(*dc, 12, 24), 0xFF000000u);
    EXPECT_EQ(PixelOf(*dc, 12, 10), 0xFFFFFFFFu);
}
