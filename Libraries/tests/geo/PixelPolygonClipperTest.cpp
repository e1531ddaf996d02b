/*
 * Feeds closed pixel boundaries to the clipper and compares the polygons and border lines that
 * come out with lists worked out by hand. The order of calls is the same throughout: AddPoint for
 * the first point, AddPointClipped for the rest including the repeated first one, then the north
 * and south counts where a test needs them, and GetResult last. The counts decide what becomes of
 * a boundary that lies wholly outside: it yields either the whole view or nothing. The last test
 * draws clipped areas to PNG files and reads pixels back.
 */
#include <geo/PixelPolygonClipper.h>

#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using plat::gdi::Point;
using plat::gdi::PointF;
using plat::gdi::RectL;

namespace {

const RectL View{0, 0, 100, 100};
const PointF Up{0, -10000};

struct Result {
    std::vector<std::vector<Point>> polygons;
    std::vector<std::vector<PointF>> borderLines;
};

// Feeds a closed boundary (last point repeats the first) and collects what
// comes out, polygon by polygon.
Result Clip(const std::vector<PointF>& ring, bool enclosing = false, bool withLines = false)
{
    CPixelPolygonClipper clipper(View, Up, int(ring.size()));
    clipper.AddPoint(ring.front());
    for (size_t i = 1; i < ring.size(); ++i)
        clipper.AddPointClipped(ring[i]);
    // The clipper is told of an enclosure through these counts, it does not find it from the
    // points: the same ring round the view gives no polygon when they are left alone. Both must be
    // odd, and 1 and 3 are.
    if (enclosing) {
        clipper.m_northCount = 1;
        clipper.m_southCount = 3;
    }
    CPixelPolygons out;
    geo::CPixelPolyLines lines;
    clipper.GetResult(out, withLines ? &lines : nullptr);
    Result r;
    // The vertices of all polygons lie in one array, and m_counts says how many belong to each.
    // With counts 4 and 3, the first polygon is points 0 to 3 and the second 4 to 6.
    size_t at = 0;
    for (int32_t n : out.m_counts) {
        r.polygons.emplace_back(out.m_points.begin() + long(at), out.m_points.begin() + long(at + size_t(n)));
        at += size_t(n);
    }
    at = 0;
    for (int32_t n : lines.m_counts) {
        r.borderLines.emplace_back(lines.m_points.begin() + long(at), lines.m_points.begin() + long(at + size_t(n)));
        at += size_t(n);
    }
    return r;
}

using Poly = std::vector<Point>;

} // namespace

// Expected vertex lists worked out by hand from the clipping rules on the
// view (0, 0) - (100, 100); y grows downward, "clockwise" is on the screen.
TEST(PixelPolygonClipper, GoldenVertexLists)
{
    struct Row {
        const char* name;
        std::vector<PointF> ring;
        bool enclosing;
        std::vector<Poly> expected;
    };
    // A piece starts where the boundary enters the view and runs to where it leaves; the gap is
    // closed by walking clockwise along the border from exit to entry. The direction of the ring
    // therefore decides which side is kept. The clockwise square leaves at (100, 20) and enters at
    // (100, 80), a straight walk down the right edge. Turned round, it leaves at (100, 80) and
    // enters at (100, 20), so the walk passes all four corners and the result is the view without
    // the square.
    const Row rows[] = {
        {"wholly inside: rounded, first point last",
         {{10.4f, 10}, {50, 10}, {50, 50.5f}, {10, 50}, {10.4f, 10}}, false,
         {{{50, 10}, {50, 51}, {10, 50}, {10, 10}}}},
        {"starts on the border: first point stored at once, closing point kept",
         {{0, 10}, {50, 10}, {50, 50}, {0, 50}, {0, 10}}, false,
         {{{0, 10}, {50, 10}, {50, 50}, {0, 50}, {0, 10}}}},
        {"wholly outside, enclosing the view",
         {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}}, true,
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}},
        {"wholly outside, not enclosing",
         {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}}, false, {}},
        {"clockwise square over the right edge: closed along that edge",
         {{50, 20}, {150, 20}, {150, 80}, {50, 80}, {50, 20}}, false,
         {{{100, 80}, {50, 80}, {50, 20}, {100, 20}}}},
        {"counter-clockwise square over the right edge: once round the view",
         {{50, 20}, {50, 80}, {150, 80}, {150, 20}, {50, 20}}, false,
         {{{100, 20}, {50, 20}, {50, 80}, {100, 80}, {100, 100}, {0, 100}, {0, 0}, {100, 0}}}},
        {"out through the top, back through the right: top-right corner added",
         {{50, 50}, {80, -20}, {130, 30}, {50, 50}}, false,
         {{{100, 38}, {50, 50}, {71, 0}, {100, 0}}}},
        {"cutting the top-right corner region only: nothing",
         {{90, -20}, {120, 10}, {130, -30}, {90, -20}}, false, {}},
        {"wholly beyond the right edge: nothing",
         {{110, 10}, {150, 10}, {150, 90}, {110, 90}, {110, 10}}, false, {}},
        {"a V from outside touching the right edge leaves a one-point piece that takes no part",
         {{50, 20}, {150, 20}, {100, 50}, {150, 80}, {50, 80}, {50, 20}}, false,
         {{{100, 80}, {50, 80}, {50, 20}, {100, 20}}}},
        {"leaving and re-entering at the same border point",
         {{50, 10}, {100, 50}, {150, 30}, {150, 70}, {100, 50}, {50, 90}, {50, 10}}, false,
         {{{100, 50}, {50, 90}, {50, 10}, {100, 50}}}},
    };
    for (const auto& row : rows) {
        const Result r = Clip(row.ring, row.enclosing);
        EXPECT_EQ(r.polygons, row.expected) << row.name;
    }
}

// Border lines are the stretches that the clipper adds along the view's border, from exit to
// entry, and not parts of the boundary itself.
TEST(PixelPolygonClipper, BorderLinesFollowTheWalk)
{
    // Along the right edge only.
    Result r = Clip({{50, 20}, {150, 20}, {150, 80}, {50, 80}, {50, 20}}, false, true);
    ASSERT_EQ(r.borderLines.size(), 1u);
    EXPECT_EQ(r.borderLines[0], (std::vector<PointF>{{100, 20}, {100, 80}}));
    // Once round: the stretches join into one polyline through the corners.
    r = Clip({{50, 20}, {50, 80}, {150, 80}, {150, 20}, {50, 20}}, false, true);
    ASSERT_EQ(r.borderLines.size(), 1u);
    EXPECT_EQ(r.borderLines[0],
              (std::vector<PointF>{{100, 80}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 20}}));
    // The whole view when the boundary encloses it.
    r = Clip({{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}}, true, true);
    ASSERT_EQ(r.borderLines.size(), 1u);
    // This polyline repeats its first corner to close, whereas the polygon for the same ring has
    // four points.
    EXPECT_EQ(r.borderLines[0], (std::vector<PointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    // A boundary inside the view has no border lines.
    r = Clip({{10, 10}, {50, 10}, {50, 50}, {10, 10}}, false, true);
    EXPECT_TRUE(r.borderLines.empty());
}

TEST(PixelPolygonClipper, EnclosureNeedsBothCountsOdd)
{
    const std::vector<PointF> around{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}};
    struct Row { int north; int south; bool whole; };
    // The ring stays the same and the counts alone vary. The row with -1 guards the parity test
    // for negative counts: in C++ -1 % 2 is -1, so a comparison with 1 would take it for even.
    for (const Row row : {Row{1, 1, true}, Row{1, 2, false}, Row{0, 1, false}, Row{-1, 3, true}}) {
        CPixelPolygonClipper c(View, Up, 5);
        c.AddPoint(around[0]);
        for (size_t i = 1; i < around.size(); ++i)
            c.AddPointClipped(around[i]);
        c.m_northCount = row.north;
        c.m_southCount = row.south;
        CPixelPolygons out;
        c.GetResult(out, nullptr);
        EXPECT_EQ(out.m_counts.size(), row.whole ? 1u : 0u) << row.north << "," << row.south;
    }
}

TEST(PixelPolygonClipper, BorderSidesAndCorners)
{
    CPixelPolygonClipper c(View, Up, 0);
    struct Row { PointF p; int side; };
    // Sides are numbered clockwise from the left: 0 left, 1 top, 2 right, 3 bottom, and 5 for a
    // point that is not on the border. A corner belongs to the side that begins there on a
    // clockwise walk, so (100, 0) is on the right side, not the top.
    const Row rows[] = {
        {{0, 0}, 1}, {{100, 0}, 2}, {{100, 100}, 3}, {{0, 100}, 0},
        {{50, 0}, 1}, {{100, 50}, 2}, {{50, 100}, 3}, {{0, 50}, 0}, {{50, 50}, 5}, {{100.5f, 50}, 5},
    };
    for (const auto& r : rows)
        EXPECT_EQ(c.BorderSide(r.p), r.side) << r.p.X << "," << r.p.Y;
    // One bit for each side: 1 above, 2 below, 4 right, 8 left. A point beyond a corner has two,
    // so (-1, -1) gives 8 + 1 = 9. Points on the edge itself count as inside.
    EXPECT_EQ(c.OutCode({50, -1}), 1u);
    EXPECT_EQ(c.OutCode({50, 101}), 2u);
    EXPECT_EQ(c.OutCode({101, 50}), 4u);
    EXPECT_EQ(c.OutCode({-1, -1}), 9u);
    EXPECT_EQ(c.OutCode({100, 100}), 0u);
}

// Pictures for people to look at: an area with a hole, clipped to the view
// ring by ring and filled through one path with the alternate rule, so the
// hole stays open where it lies inside and is cut where it crosses the
// border.
TEST(PixelPolygonClipper, PictureOfClippedAreasWithHoles)
{
    using namespace plat::gdi;
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "test-pictures" / "geo";
    std::filesystem::create_directories(folder);
    struct Picture {
        const char* file;
        std::vector<std::vector<PointF>> rings;
    };
    // The outline comes first and the hole second; the pixel check further down relies on that
    // order.
    const Picture pictures[] = {
        {"clipped-hole-inside.png",
         {{{-30, 20}, {70, -40}, {140, 60}, {60, 130}, {-30, 20}},
          {{30, 35}, {65, 35}, {65, 70}, {30, 70}, {30, 35}}}},
        {"clipped-hole-over-border.png",
         {{{-30, 20}, {70, -40}, {140, 60}, {60, 130}, {-30, 20}},
          {{60, 30}, {130, 40}, {120, 75}, {55, 70}, {60, 30}}}},
        {"clipped-view-enclosed-with-hole.png",
         {{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}},
          {{20, 20}, {80, 30}, {50, 85}, {20, 20}}}},
    };
    for (const auto& pic : pictures) {
        CPixelPolygons polygons;
        geo::CPixelPolyLines border;
        bool first = true;
        for (const auto& ring : pic.rings) {
            CPixelPolygonClipper c(View, Up, int(ring.size()));
            c.AddPoint(ring.front());
            for (size_t i = 1; i < ring.size(); ++i)
                c.AddPointClipped(ring[i]);
            // Of the outlines, the one that starts at x = -50 goes round the whole view and needs
            // odd counts to give a polygon. The hole must not get them, hence the test for the
            // first ring.
            if (first && ring.front().X == -50) {
                c.m_northCount = 1;
                c.m_southCount = 1;
            }
            first = false;
            // Results of both rings gather in the same set, so that one path holds outline and
            // hole together and the alternate rule can leave the hole open.
            c.GetResult(polygons, &border);
        }
        const auto path = folder / pic.file;
        auto dc = DeviceContext::CreatePng(path.string(), 120, 120);
        {
            Graphics g(*dc);
            // A margin of 10 pixels round the view of 100, which is why the pixel checks below add
            // 10.
            g.TranslateTransform(10, 10);
            Pen frame(0xFF808080, 1);
            g.DrawRectangle(frame, RectF{0, 0, 100, 100});
            GraphicsPath area(FillMode::Alternate);
            polygons.AddToPath(area);
            SolidBrush fill(0xFF3070C0);
            g.FillPath(fill, area);
            Pen clipEdge(0xFFE02020, 1);
            border.Draw(g, clipEdge);
            EXPECT_EQ(g.GetLastStatus(), Status::Ok);
        }
        ASSERT_EQ(dc->Close(), Status::Ok);
        // The hole is open: the middle of the first hole ring is not filled.
        Status st;
        auto back = Bitmap::FromFile(path.string(), st);
        ASSERT_TRUE(back) << pic.file;
        const auto& hole = pic.rings[1];
        // Halfway between the hole's first and third points. In the first picture that is (47.5,
        // 52.5), cut to (47, 52) and moved by the margin to pixel (57, 62).
        const int hx = int((hole[0].X + hole[2].X) / 2) + 10, hy = int((hole[0].Y + hole[2].Y) / 2) + 10;
        ARGB c = 0;
        back->GetPixel(hx, hy, c);
        EXPECT_EQ(c, 0xFFFFFFFFu) << pic.file;
        // View position (2, 50): just inside the left border, clear of the frame and the red line,
        // and within the area but outside the hole in all three pictures.
        back->GetPixel(12, 60, c);
        EXPECT_EQ(c, 0xFF3070C0u) << pic.file;
    }
}
