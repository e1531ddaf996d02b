/*
 * Pins down how CLineSegmentF is clipped to a rectangle, crosses another segment and is tested
 * against a rectangle. The edges are not treated alike: a segment running along the left or top
 * edge and sticking out past its end is dropped, while one along the right or bottom edge is cut
 * and kept. IntersectsRect shows the same difference between left and right.
 */
#include <geo/LineSegmentF.h>

#include <gtest/gtest.h>

using plat::gdi::PointF;
using plat::gdi::RectF;

TEST(LineSegmentF, ClipKeepsDirectionAndEdges)
{
    const RectF r{0, 0, 10, 10};
    struct Row { CLineSegmentF in; CLineSegmentF out; const char* why; };
    // An expected {} is the default segment, which Clip returns when nothing is left.
    const Row rows[] = {
        {{2, 2, 8, 8}, {2, 2, 8, 8}, "inside"},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, "edges belong when wholly inside"},
        {{-5, 5, 15, 5}, {0, 5, 10, 5}, "through both sides"},
        {{15, 5, -5, 5}, {10, 5, 0, 5}, "the other way round"},
        {{-5, 2, -1, 8}, {}, "wholly left"},
        {{0, -5, 0, 5}, {}, "on the left edge, partly outside"},
        {{-5, 0, 5, 0}, {}, "on the top edge, partly outside"},
        {{10, -5, 10, 5}, {10, 0, 10, 5}, "on the right edge: kept and cut"},
        {{-5, 10, 5, 10}, {0, 10, 5, 10}, "on the bottom edge: kept and cut"},
        {{5, -5, 5, 15}, {5, 0, 5, 10}, "top to bottom"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.in.Clip(r), row.out) << row.why;
}

TEST(LineSegmentF, Crossings)
{
    PointF at{};
    EXPECT_TRUE(CLineSegmentF(0, 0, 10, 10).Intersect(CLineSegmentF(0, 10, 10, 0), &at));
    EXPECT_EQ(at, (PointF{5, 5}));
    EXPECT_TRUE(CLineSegmentF(0, 0, 10, 0).Intersect(CLineSegmentF(10, -5, 10, 5)));   // touching at an end
    EXPECT_FALSE(CLineSegmentF(0, 0, 10, 0).Intersect(CLineSegmentF(5, 0, 15, 0)));    // collinear
    EXPECT_FALSE(CLineSegmentF(0, 0, 10, 0).Intersect(CLineSegmentF(0, 1, 10, 1)));    // parallel
    // The lines meet at (5, 5), but the first segment already ends at (4, 4).
    EXPECT_FALSE(CLineSegmentF(0, 0, 4, 4).Intersect(CLineSegmentF(0, 10, 10, 0)));    // lines cross beyond
}

TEST(LineSegmentF, TouchingRectangles)
{
    const RectF r{0, 0, 10, 10};
    EXPECT_TRUE(CLineSegmentF(5, 5, 50, 50).IntersectsRect(r));
    EXPECT_TRUE(CLineSegmentF(-5, 5, 15, 5).IntersectsRect(r));
    EXPECT_FALSE(CLineSegmentF(-5, -5, 15, -1).IntersectsRect(r));
    // The ends lie beyond different sides, above and to the right, so no single side rules the
    // segment out. At x = 10 it is still at y = -3.
    EXPECT_FALSE(CLineSegmentF(8, -5, 15, 2).IntersectsRect(r));       // cuts past the corner
    EXPECT_FALSE(CLineSegmentF(0, -5, 0, 15).IntersectsRect(r));       // along the left edge: clipped away
    EXPECT_TRUE(CLineSegmentF(10, -5, 10, 15).IntersectsRect(r));      // along the right edge
}
