// Area patterns: the grid of copies, its anchoring to the pixel origin and
// the phase, the phase shifts, and the draft's patterns.
#include "PresLibSymbolsTestSupport.h"
#include "SymbolCanvasTestSupport.h"

#include "preslib/PatternPhases.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolDB.h"

#include <geo/PixelPolygons.h>
#include <plat/gdi/Font.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace s57;
using plat::gdi::Point;
using s57test::Cmd;
using s57test::SCanvas;

namespace {

// 254 dpi: one pixel is (almost exactly) 10 symbol units.
constexpr float kFillDpi = 254;
constexpr plat::gdi::ARGB kFillRed = 0xFFFF0000u;

// A pattern whose drawing is one red pixel at its pivot: box {0, 0, 10, 10}
// (pixel bounds -2, -2, 4, 4), the tile 10 units plus the distance.
CPresLibSymbol PixelPattern(bool staggered, int32_t minimumDistance, const plat::gdi::RectL& box = {0, 0, 10, 10})
{
    return CPresLibSymbol(L"PatternVector", L"TESTPATT", box, L"", L"", 2540, {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                          {}, {},
                          {Cmd(1, kPaletteColourReference + 5, 0), Cmd(6, 0, 4)}, staggered, minimumDistance);
}

std::vector<Point> Rectangle(int left, int top, int right, int bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// The red pixels of the canvas.
std::set<std::pair<int, int>> RedPixels(SCanvas& canvas)
{
    auto snap = canvas.Snapshot();
    std::set<std::pair<int, int>> red;
    for (int y = 0; y < snap->Height(); ++y)
        for (int x = 0; x < snap->Width(); ++x) {
            plat::gdi::ARGB c = 0;
            snap->GetPixel(x, y, c);
            if (c == kFillRed)
                red.insert({x, y});
        }
    return red;
}

std::set<std::pair<int, int>> Fill(const CPresLibSymbol& pattern, const std::vector<Point>& ring, Point origin,
                                   Point phase = {0, 0})
{
    SCanvas canvas(140, 140);
    EXPECT_TRUE(pattern.FillPolygon(*canvas.surface, ring.data(), static_cast<int32_t>(ring.size()), kFillDpi, phase,
                                    origin));
    return RedPixels(canvas);
}

CPixelPolygons PolygonsOf(const std::vector<std::vector<Point>>& rings)
{
    CPixelPolygons polygons;
    for (const auto& ring : rings) {
        polygons.m_points.insert(polygons.m_points.end(), ring.begin(), ring.end());
        polygons.m_counts.push_back(static_cast<int32_t>(ring.size()));
    }
    return polygons;
}

} // namespace

TEST(PresLibPatternFill, LinearGridOnTheOriginAndThePixelBounds)
{
    // A tile of 100 x 100 units, 10 x 10 pixels.
    const CPresLibSymbol pattern = PixelPattern(false, 90);
    CSymbolDrawContext context;
    context.SetTransform({0, 0}, 0, kFillDpi);
    EXPECT_EQ(pattern.GetTileSpacing(context), (Point{10, 10}));
    const plat::gdi::RectL r = pattern.GetPixelBounds({0, 0}, 0, kFillDpi);
    ASSERT_EQ(r.left, -2);
    ASSERT_EQ(r.top, -2);

    const Point origin{3, 4};
    const auto red = Fill(pattern, Rectangle(20, 20, 100, 100), origin);
    std::set<std::pair<int, int>> expected;
    for (int x = 20; x < 100; ++x)
        for (int y = 20; y < 100; ++y)
            if ((x - origin.X - r.left) % 10 == 0 && (y - origin.Y - r.top) % 10 == 0)
                expected.insert({x, y});
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(red, expected);

    // Moving the origin by one column spacing (or one row period) changes
    // nothing; a phase of 30 units moves the grid 3 pixels left.
    EXPECT_EQ(Fill(pattern, Rectangle(20, 20, 100, 100), {origin.X + 10, origin.Y}), red);
    EXPECT_EQ(Fill(pattern, Rectangle(20, 20, 100, 100), {origin.X - 10, origin.Y + 10}), red);
    std::set<std::pair<int, int>> moved;
    for (const auto& [x, y] : Fill(pattern, Rectangle(20, 20, 100, 100), origin, {30, 0}))
        if (x + 3 < 100)
            moved.insert({x + 3, y});
    std::set<std::pair<int, int>> inner;
    for (const auto& p : red)
        if (p.first >= 23)
            inner.insert(p);
    EXPECT_EQ(moved, inner);
}

TEST(PresLibPatternFill, StaggeredRowsShiftEveryOtherRowByHalfAColumn)
{
    const CPresLibSymbol pattern = PixelPattern(true, 90);
    CSymbolDrawContext context;
    context.SetTransform({0, 0}, 0, kFillDpi);
    EXPECT_EQ(pattern.GetTileSpacing(context), (Point{10, 20})) << "the row period is twice the row step";

    const Point origin{3, 4};
    for (const auto& ring : {Rectangle(20, 20, 100, 100), Rectangle(33, 41, 120, 127)}) {
        const auto red = Fill(pattern, ring, origin);
        std::set<std::pair<int, int>> expected;
        for (int x = ring[0].X; x < ring[2].X; ++x)
            for (int y = ring[0].Y; y < ring[2].Y; ++y) {
                const int row = y - origin.Y + 2;
                if (row % 10 != 0)
                    continue;
                // The rows on the period are the shifted ones.
                const int shift = ((row % 20) + 20) % 20 == 0 ? 5 : 0;
                if (((x - origin.X + 2 + shift) % 10 + 10) % 10 == 0)
                    expected.insert({x, y});
            }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(red, expected) << ring[0].X << "," << ring[0].Y;
    }
}

TEST(PresLibPatternFill, SmallSymbolsWithWideGapsAreDrawnOnlyWhole)
{
    // A tile of 300 units (30 pixels), the symbol 7 pixels wide with its
    // bounds: only copies whose four corners lie in the area are drawn.
    const CPresLibSymbol sparse = PixelPattern(false, 290);
    const auto red = Fill(sparse, Rectangle(20, 20, 120, 120), {0, 0});
    std::set<std::pair<int, int>> expected;
    for (int x : {28, 58, 88})
        for (int y : {28, 58, 88})
            expected.insert({x, y});
    EXPECT_EQ(red, expected) << "the copies at 118 reach past the area's edge at 120";

    // A dense grid (gaps below half a symbol) draws every copy the area
    // meets and lets the clip cut them: the copies at 118 are there.
    const CPresLibSymbol dense = PixelPattern(false, 90);
    const auto all = Fill(dense, Rectangle(20, 20, 120, 120), {0, 0});
    EXPECT_EQ(all.size(), 100u);
    EXPECT_EQ(all.count({118, 118}), 1u);
}

TEST(PresLibPatternFill, SparseCopiesReachingIntoAHoleAreLeftOut)
{
    // The grid of the test above over the same area with a hole at 50..70:
    // the copies whose bounds meet the hole (at 58, 58 and its neighbours
    // whose corners fall into it) are not drawn; the others are.
    const CPresLibSymbol sparse = PixelPattern(false, 290);
    SCanvas canvas(140, 140);
    ASSERT_TRUE(sparse.FillPixelPolygons(*canvas.surface, PolygonsOf({Rectangle(20, 20, 120, 120), Rectangle(50, 50, 70, 70)}),
                                         kFillDpi, {0, 0}, {0, 0}));
    std::set<std::pair<int, int>> expected;
    for (int x : {28, 58, 88})
        for (int y : {28, 58, 88})
            // Copy bounds x - 2 .. x + 4: the one at 58 lies in the hole.
            if (x != 58 || y != 58)
                expected.insert({x, y});
    EXPECT_EQ(RedPixels(canvas), expected);
}

TEST(PresLibPatternFill, AShapedClipCutsTheFillAndIsKept)
{
    // The surface's clip leaves a frame: a dense fill of the whole canvas
    // draws only inside the frame, and the clip is the frame afterwards.
    const CPresLibSymbol dense = PixelPattern(false, 90);
    SCanvas canvas(140, 140);
    plat::gdi::Region frame(plat::gdi::RectF{10, 10, 120, 120});
    frame.Exclude(plat::gdi::RectF{40, 40, 60, 60});
    canvas.graphics->SetClip(frame);
    const std::vector<Point> ring = Rectangle(0, 0, 140, 140);
    ASSERT_TRUE(dense.FillPolygon(*canvas.surface, ring.data(), 4, kFillDpi, {0, 0}, {0, 0}));
    const auto red = RedPixels(canvas);
    EXPECT_GT(red.size(), 100u);
    for (const auto& [x, y] : red) {
        EXPECT_TRUE(x >= 10 && x < 130 && y >= 10 && y < 130) << x << "," << y;
        EXPECT_FALSE(x >= 40 && x < 100 && y >= 40 && y < 100) << x << "," << y;
    }
    plat::gdi::Region after;
    canvas.graphics->GetClip(after);
    EXPECT_FALSE(after.IsVisible(plat::gdi::RectF{50, 50, 1, 1}));
    EXPECT_TRUE(after.IsVisible(plat::gdi::RectF{20, 20, 1, 1}));
}

TEST(PresLibPatternFill, CopiesReachingInFromBeyondTheEdgesAreDrawn)
{
    // The drawing fills its box, which lies left of the pivot: 20 x 1
    // pixels; the tile is the box, so the copies cover the area without a
    // gap, up to its right edge.
    const CPresLibSymbol pattern(L"PatternVector", L"TESTLEFT", {-200, 0, 0, 10}, L"", L"", 2540,
                                 {{-200, 0}, {0, 0}, {0, 10}, {-200, 10}}, {}, {},
                                 {Cmd(1, kPaletteColourReference + 5, 0), Cmd(6, 0, 4)}, false, 0);
    for (const Point origin : {Point{0, 0}, Point{7, 3}, Point{-13, 5}}) {
        const auto red = Fill(pattern, Rectangle(20, 20, 100, 60), origin);
        EXPECT_EQ(red.size(), 80u * 40u) << origin.X;
        EXPECT_EQ(red.count({99, 59}), 1u) << origin.X;
    }
}

TEST(PresLibPatternFill, HolesStayEmpty)
{
    // Vertical strokes 1 pixel wide and 10 high, every 5 pixels, over a
    // slanted outline with a square hole.
    const CPresLibSymbol ticks(L"PatternVector", L"TESTTICK", {0, 0, 10, 100}, L"", L"", 2540,
                               {{0, 0}, {0, 100}}, {}, {}, {Cmd(0, kPaletteColourReference + 5, 10), Cmd(2, 0, 2)},
                               false, 40);
    const CPixelPolygons polygons =
        PolygonsOf({{{10, 10}, {120, 15}, {130, 110}, {60, 130}, {12, 100}}, {{40, 40}, {90, 40}, {90, 90}, {40, 90}}});
    SCanvas canvas(140, 140);
    EXPECT_TRUE(ticks.FillPixelPolygons(*canvas.surface, polygons, kFillDpi, {0, 0}, {0, 0}));
    EXPECT_GT(canvas.Count([](int, int) { return true; }), 500);
    EXPECT_EQ(canvas.Count([](int x, int y) { return x >= 40 && x < 90 && y >= 40 && y < 90; }), 0);
}

TEST(PresLibPatternFill, NothingToFill)
{
    SCanvas canvas(60, 60);
    canvas.graphics->SetClip(plat::gdi::RectF{5, 5, 40, 40});
    const plat::gdi::RectF clip = canvas.graphics->GetClipBounds();
    const CPresLibSymbol pattern = PixelPattern(false, 90);
    const std::vector<Point> ring = Rectangle(0, 0, 50, 50);
    EXPECT_FALSE(pattern.FillPolygon(*canvas.surface, ring.data(), 2, kFillDpi, {0, 0}, {0, 0}));
    EXPECT_FALSE(pattern.FillPixelPolygons(*canvas.surface, CPixelPolygons{}, kFillDpi, {0, 0}, {0, 0}));
    // At 1 dpi the tile is a twenty-fifth of a pixel: no grid, no fill.
    EXPECT_FALSE(pattern.FillPolygon(*canvas.surface, ring.data(), 4, 1, {0, 0}, {0, 0}));
    // An empty box with no distance has no tile at any resolution.
    const CPresLibSymbol empty = PixelPattern(false, 0, {0, 0, 0, 0});
    EXPECT_FALSE(empty.FillPolygon(*canvas.surface, ring.data(), 4, kFillDpi, {0, 0}, {0, 0}));
    EXPECT_EQ(canvas.Count([](int, int) { return true; }), 0);

    // A fill leaves the clip as it found it.
    EXPECT_TRUE(pattern.FillPolygon(*canvas.surface, ring.data(), 4, kFillDpi, {0, 0}, {0, 0}));
    const plat::gdi::RectF after = canvas.graphics->GetClipBounds();
    EXPECT_EQ(after.X, clip.X);
    EXPECT_EQ(after.Width, clip.Width);
    EXPECT_EQ(canvas.Count([](int x, int y) { return x < 5 || y < 5 || x >= 45 || y >= 45; }), 0)
        << "the surface's clip held";
}

TEST(PresLibPatternFill, PhaseShiftsStayWithinTheTile)
{
    // A tile of 100 x 60 units; at 254 dpi a pixel is about 10 units.
    const CPresLibSymbol pattern = PixelPattern(false, 50, {0, 0, 50, 10});
    ASSERT_EQ(pattern.TileWidth(), 100);
    ASSERT_EQ(pattern.TileHeight(), 60);
    const double perUnit = CSymbolDrawContext::ScaleOf(kFillDpi);
    struct Case {
        plat::gdi::PointF offset;
        plat::gdi::PointF from;
        plat::gdi::PointF to;
    };
    const Case cases[] = {
        // One whole tile changes nothing.
        {{float(100 * perUnit), float(60 * perUnit)}, {20, 30}, {20, 30}},
        // Backwards stays within [0, tile).
        {{-3, -2}, {20, 10}, {90, 50}},
        {{-25, -13}, {0, 0}, {50, 50}},
        {{2.5f, 1}, {95, 55}, {20, 5}},
    };
    for (const Case& c : cases) {
        plat::gdi::PointF phase = c.from;
        pattern.ShiftPhase(phase, c.offset, kFillDpi);
        EXPECT_NEAR(phase.X, c.to.X, 0.01) << c.offset.X;
        EXPECT_NEAR(phase.Y, c.to.Y, 0.01) << c.offset.Y;
        EXPECT_GE(phase.X, 0);
        EXPECT_LT(phase.X, 100);
        EXPECT_GE(phase.Y, 0);
        EXPECT_LT(phase.Y, 60);
    }
    // A tile width of 0 keeps the x phase.
    const CPresLibSymbol flat = PixelPattern(false, 0, {0, 0, 0, 10});
    ASSERT_EQ(flat.TileWidth(), 0);
    plat::gdi::PointF phase{7, 3};
    flat.ShiftPhase(phase, {13, 4}, kFillDpi);
    EXPECT_EQ(phase.X, 7);
    EXPECT_NEAR(phase.Y, std::fmod(4 / perUnit + 3, 10), 0.01);
}

TEST(PresLibPatternFill, ShiftPatternPhasesReachesEveryFiledNumber)
{
    // The built-in DIAMOND1 and a name the built-in list lacks, filed under
    // number 35.
    CSymbolDB_Area patterns;
    patterns.File(CPresLibSymbol(L"PatternVector", L"DIAMOND1", {0, 0, 50, 50}, L"", L"", 2540, {{0, 0}}, {}, {},
                                 {}, false, 50));
    patterns.File(CPresLibSymbol(L"PatternVector", L"EXTRA001", {0, 0, 50, 50}, L"", L"", 2540, {{0, 0}}, {}, {},
                                 {}, false, 150));
    SymbolArea extra{};
    ASSERT_TRUE(patterns.FindNumber(L"EXTRA001", extra));
    ASSERT_EQ(static_cast<int>(extra), 35);
    std::vector<PatternPhase> phases;
    const float dpi = 96;
    const double perUnit = CSymbolDrawContext::ScaleOf(dpi);
    ShiftPatternPhases(phases, {7, 3}, dpi, patterns);
    ASSERT_EQ(phases.size(), 36u);
    const auto diamond = static_cast<size_t>(SymbolArea::DIAMOND1);
    EXPECT_NEAR(phases[diamond].X, std::fmod(7 / perUnit, 100), 0.01);
    EXPECT_NEAR(phases[diamond].Y, std::fmod(3 / perUnit, 100), 0.01);
    EXPECT_NEAR(phases[35].X, std::fmod(7 / perUnit, 200), 0.01);
    EXPECT_NEAR(phases[35].Y, std::fmod(3 / perUnit, 200), 0.01);
    EXPECT_EQ(phases[0].X, 0) << "no pattern under number 0: left as it was";
    // The shifts add up.
    ShiftPatternPhases(phases, {-7, -3}, dpi, patterns);
    EXPECT_NEAR(phases[35].X, 0, 0.01);
    EXPECT_NEAR(phases[diamond].Y, 0, 0.01);
}

// Two neighbouring areas filled one after the other continue one grid: the
// same pixels as the two filled as one area. With QV_SYMBOL_PICTURES set to
// a folder, the draft's patterns fill a polygon with a hole into
// "patterns_fill.png", the same after ShiftPatternPhases by (7, 3) pixels
// into "patterns_fill_shifted.png", and two neighbouring areas of DIAMOND1
// go to "diamond1_neighbours.png".
TEST(PresLibPatternFill, DraftPatterns)
{
    const std::string dai = s57test::ReadDraftText();
    qvx::CProgressMonitor monitor;
    CSymbolDB_Point points;
    CSymbolDB_Area patterns;
    points.BuildSymbols(dai.data(), dai.size(), monitor, points);
    patterns.BuildSymbols(dai.data(), dai.size(), monitor, points);
    ASSERT_EQ(patterns.DefinitionCount(), 25u);
    const auto& day = s57test::DraftDayColours();
    const char* folder = std::getenv("QV_SYMBOL_PICTURES");
    const float dpi = 96;

    // DIAMOND1 over two areas sharing the edge x = 150.
    const CPresLibSymbol* diamond = patterns.FindDefinition(SymbolArea::DIAMOND1);
    ASSERT_NE(diamond, nullptr);
    const std::vector<Point> left{{20, 20}, {150, 20}, {150, 200}, {40, 180}};
    const std::vector<Point> right{{150, 20}, {280, 40}, {260, 200}, {150, 200}};
    const std::vector<Point> both{{20, 20}, {150, 20}, {280, 40}, {260, 200}, {150, 200}, {40, 180}};
    const Point origin{5, 9};
    const Point phase{40, 70};
    SCanvas apart(300, 220, &day);
    EXPECT_TRUE(diamond->FillPolygon(*apart.surface, left.data(), 4, dpi, phase, origin));
    EXPECT_TRUE(diamond->FillPolygon(*apart.surface, right.data(), 4, dpi, phase, origin));
    SCanvas whole(300, 220, &day);
    EXPECT_TRUE(diamond->FillPolygon(*whole.surface, both.data(), 6, dpi, phase, origin));
    auto a = apart.Snapshot();
    auto w = whole.Snapshot();
    int differ = 0;
    int ink = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 300; ++x) {
            plat::gdi::ARGB ca = 0, cw = 0;
            a->GetPixel(x, y, ca);
            w->GetPixel(x, y, cw);
            differ += ca != cw;
            ink += cw != s57test::kCanvasWhite;
        }
    EXPECT_GT(ink, 500);
    EXPECT_EQ(differ, 0);
    if (folder) {
        apart.graphics->DrawLine(plat::gdi::Pen(0xFF808080u), {150, 20}, {150, 200});
        apart.Snapshot()->SavePng((std::filesystem::path(folder) / "diamond1_neighbours.png").string());
    }

    // Every pattern over a polygon with a hole, before and after a shift.
    const std::vector<std::vector<Point>> rings{{{10, 10}, {260, 25}, {285, 225}, {135, 285}, {20, 210}},
                                                {{105, 90}, {195, 90}, {195, 180}, {105, 180}}};
    constexpr int kColumns = 5;
    constexpr int kCell = 300;
    const plat::gdi::Font label(L"Arial", 10, plat::gdi::FontStyleRegular, plat::gdi::Unit::Pixel);
    const plat::gdi::SolidBrush black(0xFF000000u);
    std::vector<PatternPhase> phases;
    for (const char* file : {"patterns_fill.png", "patterns_fill_shifted.png"}) {
        SCanvas sheet(kColumns * kCell, 5 * kCell, &day);
        int n = 0;
        for (int i = 0; i < kSymbolAreaCount; ++i) {
            const CPresLibSymbol* p = patterns.FindDefinition(static_cast<SymbolArea>(i));
            if (!p)
                continue;
            const int x = n % kColumns * kCell;
            const int y = n / kColumns * kCell;
            ++n;
            std::vector<std::vector<Point>> moved = rings;
            for (auto& ring : moved)
                for (Point& q : ring)
                    q = {q.X + x, q.Y + y};
            const Point at = i < static_cast<int>(phases.size())
                                 ? Point{int(std::lround(phases[i].X)), int(std::lround(phases[i].Y))}
                                 : Point{0, 0};
            SCanvas cell(kCell, kCell, &day);
            EXPECT_TRUE(p->FillPixelPolygons(*cell.surface, PolygonsOf(rings), dpi, at, {0, 0}));
            EXPECT_EQ(cell.Count([](int px, int py) { return px >= 105 && px < 195 && py >= 90 && py < 180; }), 0)
                << testing::PrintToString(p->Name()) << " draws in the hole";
            // Without the hole every pattern draws (the sparse ones only
            // where a copy fits whole, which the hole may leave nowhere).
            SCanvas whole(kCell, kCell, &day);
            EXPECT_TRUE(p->FillPixelPolygons(*whole.surface, PolygonsOf({rings[0]}), dpi, at, {0, 0}));
            EXPECT_GT(whole.Count([](int, int) { return true; }), 10) << testing::PrintToString(p->Name());
            EXPECT_GE(whole.Count([](int, int) { return true; }), cell.Count([](int, int) { return true; }));
            if (!folder)
                continue;
            p->FillPixelPolygons(*sheet.surface, PolygonsOf(moved), dpi, at, {0, 0});
            CPixelPolygons outline = PolygonsOf(moved);
            plat::gdi::GraphicsPath path;
            outline.AddToPath(path);
            sheet.graphics->DrawPath(plat::gdi::Pen(0xFFB0B0B0u), path);
            sheet.graphics->DrawString(p->Name(), label, plat::gdi::PointF{float(x + 4), float(y + kCell - 14)},
                                       nullptr, black);
        }
        if (folder)
            sheet.Snapshot()->SavePng((std::filesystem::path(folder) / file).string());
        ShiftPatternPhases(phases, {7, 3}, dpi, patterns);
        ASSERT_EQ(phases.size(), static_cast<size_t>(kSymbolAreaCount));
    }
}

