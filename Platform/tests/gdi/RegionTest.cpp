/*
 * Checks regions through the questions a caller can ask: whether a point or rectangle is visible,
 * what the bounds are, and which pixel rectangles cover the shape. Regions are built from
 * rectangles and polygons, combined in place, and then queried at spots whose answer follows from
 * simple arithmetic. One test builds the same shapes in two ways and requires equal answers over a
 * grid of queries.
 */
#include <plat/gdi/Region.h>

#include <gtest/gtest.h>

using namespace plat::gdi;

namespace {

GraphicsPath Polygon(std::initializer_list<PointF> pts)
{
    GraphicsPath p;
    p.AddPolygon(pts.begin(), int(pts.size()));
    return p;
}

} // namespace

TEST(GdiRegion, VisibilityOfRectanglesAgainstAPolygon)
{
    // The hypotenuse is the line x + y = 10. The rectangle at (8, 8) starts at a sum of 16 and is
    // outside; the one at (-5, -5) reaches (1, 1) and overlaps. The last row has all its corners
    // outside the triangle, so testing corners alone would miss it.
    const Region tri(Polygon({{0, 0}, {10, 0}, {0, 10}}));
    struct Row { RectF rect; bool visible; const char* why; };
    const Row rows[] = {
        {{1, 1, 2, 2}, true, "inside"},
        {{8, 8, 2, 2}, false, "beyond the hypotenuse"},
        {{-5, -5, 6, 6}, true, "overlapping the corner"},
        {{10, 0, 5, 5}, false, "touching at the right vertex only"},
        {{2, 2, 0, 5}, false, "no area"},
        {{-100, -100, 300, 300}, true, "around it"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(tri.IsVisible(r.rect), r.visible) << r.why;
}

TEST(GdiRegion, ExcludingCoveringPolygonsEmptiesTheRectangle)
{
    Region r(RectF{0, 0, 10, 10});
    // The first polygon leaves the half from x = 5 to 10, so the rectangle is still visible. The
    // second shares the edge x = 5 with it, and no sliver may remain along that edge.
    r.Exclude(Polygon({{0, 0}, {5, 0}, {5, 10}, {0, 10}}));
    EXPECT_TRUE(r.IsVisible(RectF{0, 0, 10, 10}));
    EXPECT_FALSE(r.IsEmpty());
    r.Exclude(Polygon({{5, 0}, {10, 0}, {10, 10}, {5, 10}}));
    EXPECT_FALSE(r.IsVisible(RectF{0, 0, 10, 10}));
    EXPECT_TRUE(r.IsEmpty());
}

TEST(GdiRegion, CombinationsFollowTheirSetMeaning)
{
    // a spans x 0 to 10 and b spans 5 to 15, so the samples at x = 2, 7 and 12 lie in a only, in
    // both, and in b only. Exclude is a without b, Complement is b without a.
    const RectF a{0, 0, 10, 10}, b{5, 0, 10, 10};
    struct Row { CombineMode mode; bool left; bool middle; bool right; };
    const Row rows[] = {
        {CombineMode::Intersect, false, true, false},
        {CombineMode::Union, true, true, true},
        {CombineMode::Xor, true, false, true},
        {CombineMode::Exclude, true, false, false},
        {CombineMode::Complement, false, false, true},
        {CombineMode::Replace, false, true, true},
    };
    for (const auto& r : rows) {
        Region reg(a);
        reg.Combine(Region(b), r.mode);
        EXPECT_EQ(reg.IsVisible(PointF{2, 5}), r.left) << int(r.mode);
        EXPECT_EQ(reg.IsVisible(PointF{7, 5}), r.middle) << int(r.mode);
        EXPECT_EQ(reg.IsVisible(PointF{12, 5}), r.right) << int(r.mode);
    }
    // A composite operand keeps its own shape.
    Region ring(RectF{0, 0, 20, 20});
    // The hole spans 5 to 15 both ways. Were the ring reduced to its bounds in the union, (10, 10)
    // would become visible.
    ring.Exclude(RectF{5, 5, 10, 10});
    Region u(RectF{30, 30, 5, 5});
    u.Union(ring);
    EXPECT_TRUE(u.IsVisible(PointF{2, 2}));
    EXPECT_FALSE(u.IsVisible(PointF{10, 10}));
    EXPECT_TRUE(u.IsVisible(PointF{31, 31}));
    EXPECT_EQ(u.GetBounds(), (Rect{0, 0, 35, 35}));
}

TEST(GdiRegion, InfiniteAndEmptyRegions)
{
    // A default-constructed region covers the whole plane, so an empty one has to be asked for
    // with MakeEmpty.
    Region r;
    EXPECT_TRUE(r.IsInfinite());
    EXPECT_TRUE(r.IsVisible(PointF{-1e6f, 1e6f}));
    r.MakeEmpty();
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_FALSE(r.IsVisible(RectF{0, 0, 100, 100}));
    EXPECT_EQ(r.GetBounds(), Rect{});
}

// A region of whole-pixel rectangles answers visibility without being
// rasterised: the answers are those of the same rectangles given as
// eight-point polygons, which are rasterised.
TEST(GdiRegion, WholePixelRectanglesAnswerAsTheirRasterisedPolygons)
{
    // The extra points are the midpoints of the sides, so the outline is still exactly the
    // rectangle.
    const auto eightPoints = [](const Rect& r) {
        const float x0 = float(r.X), y0 = float(r.Y), x1 = float(r.X + r.Width), y1 = float(r.Y + r.Height);
        const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        return Polygon({{x0, y0}, {mx, y0}, {x1, y0}, {x1, my}, {x1, y1}, {mx, y1}, {x0, y1}, {x0, my}});
    };
    // a spans x 3 to 43 and y -2 to 28, b spans x -10 to 20 and y 5 to 65; both intersections are
    // therefore x 3 to 20, y 5 to 28.
    const Rect a {3, -2, 40, 30}, b {-10, 5, 30, 60};
    Region boxes(a), polygons(eightPoints(a));
    boxes.Intersect(RectF {float(b.X), float(b.Y), float(b.Width), float(b.Height)});
    polygons.Intersect(eightPoints(b));
    // Cutting the infinite region down to a must give the same answers as a alone, which plus
    // holds as a polygon.
    const Region plane, plus(eightPoints(a));
    Region planeCut;
    planeCut.Intersect(RectF {float(a.X), float(a.Y), float(a.Width), float(a.Height)});
    int visible = 0;
    for (float x = -14.5f; x < 48; x += 3.25f)
        for (float y = -6.75f; y < 40; y += 2.5f)
            for (const RectF q : {RectF {x, y, 0.5f, 0.5f}, RectF {x, y, 2.0f, 1.25f}, RectF {x, y, 0.0f, 3.0f}}) {
                EXPECT_EQ(boxes.IsVisible(q), polygons.IsVisible(q)) << q.X << ", " << q.Y << " " << q.Width;
                EXPECT_EQ(planeCut.IsVisible(q), plus.IsVisible(q)) << q.X << ", " << q.Y << " " << q.Width;
                EXPECT_EQ(plane.IsVisible(q), q.Width > 0 && q.Height > 0);
                visible += boxes.IsVisible(q);
            }
    // Without this count the comparisons could all agree on "not visible" and prove nothing.
    EXPECT_GT(visible, 20) << "the queries meet the box";
}

TEST(GdiRegion, ScansAreTheCoveredPixelsInBandsOfEqualRuns)
{
    // A frame: a band above, two side runs, a band below.
    Region frame(RectF{0, 0, 10, 10});
    // The hole covers columns 3 to 6 and rows 2 to 6. The scans are expected top to bottom, and
    // left to right within a band.
    frame.Exclude(RectF{3, 2, 4, 5});
    const std::vector<Rect> scans = frame.GetRegionScans();
    const std::vector<Rect> want = {{0, 0, 10, 2}, {0, 2, 3, 5}, {7, 2, 3, 5}, {0, 7, 10, 3}};
    // The loop indexes scans by the length of want, so a differing size must stop the test here.
    ASSERT_EQ(scans.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(scans[i].X, want[i].X) << i;
        EXPECT_EQ(scans[i].Y, want[i].Y) << i;
        EXPECT_EQ(scans[i].Width, want[i].Width) << i;
        EXPECT_EQ(scans[i].Height, want[i].Height) << i;
    }

    // A triangle has a run of its own on every row; a gap between two
    // rectangles of equal runs keeps them apart.
    EXPECT_EQ(Region(Polygon({{0, 0}, {8, 0}, {0, 8}})).GetRegionScans().size(), 8u);
    // Row 2 is empty between the two rectangles, so the second scan starts at y = 3 although its
    // columns match the first.
    Region apart(RectF{0, 0, 4, 2});
    apart.Union(RectF{0, 3, 4, 2});
    ASSERT_EQ(apart.GetRegionScans().size(), 2u);
    EXPECT_EQ(apart.GetRegionScans()[1].Y, 3);

    Region empty;
    empty.MakeEmpty();
    EXPECT_TRUE(empty.GetRegionScans().empty());
    Region gone(RectF{0, 0, 4, 4});
    gone.Exclude(RectF{0, 0, 4, 4});
    EXPECT_TRUE(gone.GetRegionScans().empty());
}
