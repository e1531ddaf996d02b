// Drawing presentation-library symbols and looking them up.
#include "PresLibSymbolsTestSupport.h"
#include "SymbolCanvasTestSupport.h"

#include "preslib/PaletteDB.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolDB.h"

#include <gdix/DrawSurface.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace s57;
using plat::gdi::ARGB;
using s57test::Cmd;

namespace {

using s57test::kCanvasWhite;
using s57test::SCanvas;

// Builds a vector symbol directly from commands and points, without going through definition text.
// With 2540 units per inch the constructor has nothing to convert, so lengths stay as written, and
// at 254 dpi ten units make one pixel.
CPresLibSymbol HandMade(CPresLibSymbol::Commands commands, CPresLibSymbol::Points points,
                        CPresLibSymbol::Texts texts = {}, const plat::gdi::RectL& box = {-10, -10, 10, 10})
{
    return CPresLibSymbol(L"SymbolVector", L"HANDMADE", box, L"", L"", 2540, std::move(points), {}, std::move(texts),
                          std::move(commands));
}

// Pen and brush colours are references to palette entries, not colour values. On a canvas with its
// default palette, kRefRed comes out as 0xFFFF0000, which the pixel checks below rely on.
constexpr int32_t kRefRed = kPaletteColourReference + 5;
constexpr int32_t kRefBlue = kPaletteColourReference + 9;

} // namespace

// The nearest point is the origin clamped into the box: an axis whose range includes 0 gives 0,
// otherwise the edge closer to 0 counts. For x from -300 to -100 that is -100, and for x from 40
// to 100 it is 40.
TEST(PresLibSymbol, NearestPointAndItsPixelOffset)
{
    const CPresLibSymbol around = HandMade({}, {}, {}, {-100, -50, 200, 80});
    EXPECT_EQ(around.NearestPoint(), (plat::gdi::Point{0, 0}));
    EXPECT_EQ(around.GetNearestPointOffset(96), (plat::gdi::Point{0, 0}));
    const CPresLibSymbol upperLeft = HandMade({}, {}, {}, {-300, -200, -100, -50});
    // The offset is that point in pixels, -100 / 2540 * 96 = -3.78, and gives -4; cutting off the
    // fraction would give -3.
    EXPECT_EQ(upperLeft.NearestPoint(), (plat::gdi::Point{-100, -50}));
    // -100 and -50 units at 96 dpi are -3.78 and -1.89 pixels.
    EXPECT_EQ(upperLeft.GetNearestPointOffset(96), (plat::gdi::Point{-4, -2}));
    const CPresLibSymbol lowerRight = HandMade({}, {}, {}, {40, 60, 100, 90});
    EXPECT_EQ(lowerRight.NearestPoint(), (plat::gdi::Point{40, 60}));
    EXPECT_EQ(lowerRight.GetPixelHeight(254), 3) << "30 units at 254 dpi are exactly 3 pixels";
}

// A symbol with a single pen colour gets square line ends, one with two gets flat ends. The
// colours of the whole command list count, not just the pen that draws the line.
TEST(PresLibSymbol, PenColoursDecideTheLineEnds)
{
    // Without any pen command the colour is 0 and the width 1, so callers have a usable width even
    // for an empty symbol.
    const CPresLibSymbol none = HandMade({}, {});
    EXPECT_EQ(none.LastPenColour(), 0);
    EXPECT_EQ(none.LastPenWidth(), 1);
    EXPECT_EQ(none.PenColourCount(), 0);

    // A thick horizontal line from x 20 to x 60 pixels (254 dpi: 10 units a
    // pixel): square ends reach half the width beyond, flat ones stop.
    auto inkBeforeStart = [](CPresLibSymbol::Commands pens) {
        pens.push_back(Cmd(2, 0, 2));
        const CPresLibSymbol s = HandMade(pens, {{0, 0}, {400, 0}});
        SCanvas canvas(80, 40);
        s.DrawAt(*canvas.surface, {20, 20}, 0, 254);
        return canvas.Count([](int x, int) { return x < 20; });
    };
    // The last pen command wins for LastPenColour, while the count covers both colours. This
    // symbol is only queried, so it needs no points.
    const CPresLibSymbol two = HandMade({Cmd(0, kRefRed, 90), Cmd(0, kRefBlue, 90)}, {});
    EXPECT_EQ(two.PenColourCount(), 2);
    EXPECT_EQ(two.LastPenColour(), kRefBlue);
    EXPECT_GT(inkBeforeStart({Cmd(0, kRefRed, 90)}), 0);
    // Red draws the line in both cases; only the additional blue pen before it changes the ends.
    EXPECT_EQ(inkBeforeStart({Cmd(0, kRefBlue, 90), Cmd(0, kRefRed, 90)}), 0);
}

// Each transparency step from 0 to 3 takes away a quarter of the opacity. A value outside that
// range, such as 7, draws opaque.
TEST(PresLibSymbol, BrushTransparencyGivesAlpha)
{
    struct Row {
        int32_t transparency;
        int alpha;
    };
    for (const Row r : {Row{0, 255}, Row{1, 192}, Row{2, 128}, Row{3, 64}, Row{7, 255}}) {
        // Command 7 fills a circle around point 0 with a radius of 100 units. That is 10 pixels
        // here, so the sampled pixel is the centre, far from any smoothed edge.
        const CPresLibSymbol s = HandMade({Cmd(1, kRefRed, r.transparency), Cmd(7, 0, 100)}, {{0, 0}});
        SCanvas canvas(40, 40);
        s.DrawAt(*canvas.surface, {20, 20}, 0, 254);
        // Red at that alpha over white: green and blue keep 255 - alpha.
        const ARGB c = canvas.At(20, 20);
        // Step 1 has alpha 192, so green must be about 63. The tolerance of 1 allows for rounding
        // in the blend; red stays 255 because both red and white have it in full.
        EXPECT_NEAR(plat::gdi::GreenOf(c), 255 - r.alpha, 1) << r.transparency;
        EXPECT_EQ(plat::gdi::RedOf(c), 255) << r.transparency;
    }
}

TEST(PresLibSymbol, DotIsOnePixelLong)
{
    // Two pen colours for flat ends and a zero width, one device pixel.
    const CPresLibSymbol s = HandMade({Cmd(0, kRefBlue, 0), Cmd(0, kRefRed, 0), Cmd(5, 0, 0)}, {{0, 0}});
    // The dot starts at (10.5, 10.5), the centre of pixel (10, 10). Starting on a pixel boundary
    // could spread the ink over neighbouring pixels.
    SCanvas canvas(20, 20);
    s.DrawAt(*canvas.surface, {10.5f, 10.5f}, 0, 96);
    // The predicate accepts all positions, so this counts the ink of the whole canvas: one pixel,
    // and the next check says which.
    EXPECT_EQ(canvas.Count([](int, int) { return true; }), 1);
    EXPECT_EQ(canvas.At(10, 10), 0xFFFF0000u);
}

TEST(PresLibSymbol, FilledShapesDropARepeatedLastPoint)
{
    // A packed shape is a first point and a count, and a negative count is a circle's radius. (0,
    // 5) takes five points from index 0, whose last repeats the first; (5, -50) is a circle of 50
    // units around point 5.
    const CPresLibSymbol s =
        HandMade({Cmd(1, kRefRed, 0), Cmd(14, PackShape(0, 5), PackShape(5, -50), 0)},
                 {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {300, 300}});
    CSymbolDrawContext context;
    context.SetTransform({0, 0}, 0, 254);
    SCanvas canvas(60, 60);
    s.Draw(*canvas.surface, context);
    // The path is made with the same context as the drawing, so the elements checked below belong
    // to the shapes whose pixels are sampled.
    const plat::gdi::GraphicsPath path = s.MakeShapesPath(context, s.GetCommands()[1]);
    ASSERT_GE(path.Elements().size(), 4u);
    // The square of four points, then the circle as a figure of its own.
    int squarePoints = 0;
    // Counting stops at the first curve, so it covers the square and the move that opens the
    // circle. If the repeated corner were kept, the sum would be 6 instead of 5.
    for (const auto& e : path.Elements()) {
        if (e.op == plat::gdi::GraphicsPath::Op::Curve)
            break;
        squarePoints += e.op == plat::gdi::GraphicsPath::Op::Move || e.op == plat::gdi::GraphicsPath::Op::Line;
    }
    EXPECT_EQ(squarePoints, 4 + 1) << "four corners and the circle's start";
    EXPECT_EQ(canvas.At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(30, 30), 0xFFFF0000u) << "the circle of radius 5 pixels around (30, 30)";
    // This pixel lies between the two: outside the square, which ends at 10, and 14 pixels from
    // the circle's centre. Ink here would mean the figures were joined.
    EXPECT_EQ(canvas.At(20, 20), kCanvasWhite);
}

TEST(PresLibSymbol, SubSymbolsStayUprightOrTurnWithTheirParent)
{
    // The sub-symbol: a line 30 pixels to the right of its pivot (254 dpi).
    const CPresLibSymbol bar = s57test::MakeSymbol(L"EMBAR001", L"SPA;SW1;PU0,0;PD300,0;");
    CSymbolDB_Point table;
    table.File(bar);
    table.File(s57test::MakeSymbol(L"QUESMRK1", L"SPA;SW1;PU0,0;PD1,1;"));
    // The digit after the sub-symbol's name chooses its orientation: with 0 it ignores the
    // parent's turn, with 2 it follows it.
    for (int orientation : {0, 2}) {
        const auto parent = s57test::MakeSymbol(
            L"PARENT01", L"SPA;SW1;PU0,0;SCEMBAR001," + std::to_wstring(orientation) + L";", {-10, -10, 10, 10},
            &table);
        SCanvas canvas(80, 80);
        parent.DrawAt(*canvas.surface, {20.5f, 20.5f}, 45, 254);
        // Both counts start at x 30, ten pixels from the pivot, because nearer to it the
        // horizontal and the diagonal band overlap and a line in one would also count in the
        // other.
        const int alongX = canvas.Count([](int x, int y) { return y >= 18 && y <= 22 && x >= 30; });
        const int alongDiagonal = canvas.Count([](int x, int y) { return x >= 30 && std::abs((x - 20) - (y - 20)) <= 2; });
        if (orientation == 0) {
            EXPECT_GT(alongX, 15) << "upright";
            EXPECT_EQ(alongDiagonal, 0) << "upright";
        } else {
            EXPECT_EQ(alongX, 0) << "perpendicular";
            EXPECT_GT(alongDiagonal, 15) << "perpendicular";
        }
    }
}

// A look-up that misses returns QUESMRK1 from the table it was given, and nullptr only when that
// is absent too. The first half runs on empty tables, the second after filing.
TEST(PresLibSymbol, LookUpsFallBackToTheQuestionMarkOfTheSameTable)
{
    CSymbolDB_Point points;
    CSymbolDB_Line lines;
    CSymbolDB_Area areas;
    EXPECT_EQ(FindSymbol(SymbolPoint::ACHARE02, points), nullptr);
    EXPECT_EQ(FindPattern(SymbolArea::DIAMOND1, areas), nullptr);
    EXPECT_EQ(FindSymbol(GetSymbolId(L"ACHARE02", points), points), nullptr) << "an id that finds nothing";
    // With no question mark to fall back on, the id is the count of built-in line styles, one past
    // the last built-in number.
    EXPECT_EQ(static_cast<int32_t>(GetLineStyleId(L"ACHARE51", lines)), kSymbolLineCount);

    // Each table gets a question mark of its own, as symbols, line styles and patterns do not
    // share one. Of the built-in symbols asked for below, only ACHARE02 is filed.
    points.File(s57test::MakeSymbol(L"QUESMRK1", L"SPA;SW1;PU0,0;PD1,1;"));
    points.File(s57test::MakeSymbol(L"ACHARE02", L"SPA;SW1;PU0,0;PD2,2;"));
    points.File(s57test::MakeSymbol(L"myown001", L"SPA;SW1;PU0,0;PD3,3;"));
    lines.File(s57test::MakeSymbol(L"QUESMRK1", L"SPA;SW1;PU0,0;PD4,4;"));
    areas.File(s57test::MakeSymbol(L"QUESMRK1", L"SPA;SW1;PU0,0;PD5,5;"));

    EXPECT_EQ(FindSymbol(SymbolPoint::ACHARE02, points)->Name(), L"ACHARE02");
    EXPECT_EQ(FindSymbol(SymbolPoint::BOYLAT13, points)->Name(), L"QUESMRK1");
    EXPECT_EQ(GetSymbolId(L"NOSUCH01", points), SymbolPoint::QUESMRK1);
    // A filed name outside the built-in set gets an id beyond the built-in numbers, and the next
    // line shows that this id leads back to the name.
    EXPECT_EQ(static_cast<int32_t>(GetSymbolId(L"myown001", points)), kSymbolPointCount + 10);
    EXPECT_EQ(GetBuiltInSymbolName(static_cast<SymbolPoint>(kSymbolPointCount + 10), points), L"myown001");
    EXPECT_EQ(FindLineStyle(SymbolLine::ACHARE51, lines)->Name(), L"QUESMRK1");
    EXPECT_EQ(GetLineStyleId(L"ACHARE51", lines), SymbolLine::QUESMRK1);
    EXPECT_EQ(FindPattern(SymbolArea::DIAMOND1, areas)->Name(), L"QUESMRK1");
    EXPECT_EQ(GetPatternId(L"diamond1", areas), SymbolArea::QUESMRK1) << "names are case-sensitive";
    // The name of a built-in number is known even when nothing is filed under it: DIAMOND1 is
    // missing from this table, yet the answer is not the question mark.
    EXPECT_EQ(GetBuiltInPatternName(SymbolArea::DIAMOND1, areas), L"DIAMOND1");
    EXPECT_EQ(GetBuiltInLineStyleName(SymbolLine::ACHARE51, lines), L"ACHARE51");
}

// The box is turned, moved to the anchor, then widened by 2 at the left and top and 3 at the right
// and bottom. Unturned, 100 - 10 - 2 = 88 and 100 + 20 + 3 = 123. Turned by 90 degrees, x runs
// from -15 to 5, which gives 83 and 108.
TEST(PresLibSymbol, PixelBoundsReachTwoBeforeAndThreeBeyondTheBox)
{
    const CPresLibSymbol s = HandMade({}, {}, {}, {-100, -50, 200, 150});
    // At 254 dpi a unit is a tenth of a pixel: the box is (-10, -5)..(20, 15).
    EXPECT_EQ(s.GetPixelBounds({100, 100}, 0, 254), (plat::gdi::RectL{88, 93, 123, 118}));
    // Turned by 90 degrees clockwise: x' = -y, y' = x.
    EXPECT_EQ(s.GetPixelBounds({100, 100}, 90, 254), (plat::gdi::RectL{83, 88, 108, 123}));
}

// The text font is shared by all symbols. It is created when text is first drawn and released when
// the last live symbol goes, so the test depends on counting the live objects.
TEST(PresLibSymbol, SharedFontGoesWithTheLastSymbolAndComesBack)
{
    // A symbol left alive elsewhere would keep the font and falsify the checks below, so the test
    // stops at once.
    ASSERT_EQ(CSymbolTextFont::LiveObjects(), 0) << "no symbol may outlive its test";
    auto drawText = [](const CPresLibSymbol& s) {
        SCanvas canvas(80, 40);
        s.DrawAt(*canvas.surface, {40, 20}, 0, 96);
        return canvas.Count([](int, int) { return true; });
    };
    {
        const CPresLibSymbol s = HandMade({Cmd(0, kRefRed, 30), Cmd(11, 0, 0)}, {{0, 0}}, {L"AB"});
        // A copy counts as a live object of its own. Without that, destroying one of the two would
        // release the font while the other still needs it.
        const CPresLibSymbol copy = s;
        EXPECT_EQ(CSymbolTextFont::LiveObjects(), 2);
        EXPECT_GT(drawText(copy), 0);
        EXPECT_TRUE(CSymbolTextFont::Exists());
        // 476.25 units at 96 dpi: an em of 18 pixels.
        EXPECT_NEAR(CSymbolTextFont::Get(18.0f)->GetSize(), 18.0f, 1e-6);
        const plat::gdi::RectL box = s.MeasureText(s.GetCommands()[1]);
        EXPECT_LT(box.left, 0);
        EXPECT_GT(box.right, 0);
        EXPECT_LT(box.top, 0) << "centred on the point";
    }
    // The block has ended and destroyed both symbols, and the font went with the second.
    EXPECT_EQ(CSymbolTextFont::LiveObjects(), 0);
    EXPECT_FALSE(CSymbolTextFont::Exists());
    const CPresLibSymbol again = HandMade({Cmd(0, kRefRed, 30), Cmd(12, 0, 0)}, {{0, 0}}, {L"AB"});
    // Constructing a symbol with text does not bring the font back; the drawing after it does.
    EXPECT_FALSE(CSymbolTextFont::Exists());
    EXPECT_GT(drawText(again), 0);
    EXPECT_TRUE(CSymbolTextFont::Exists());
}

TEST(PresLibSymbol, ConstructorsConvertToTheirResolution)
{
    // Half the definition units per inch: every length doubles.
    const CPresLibSymbol s(L"SymbolVector", L"HALF0001", {-5, -3, 7, 9}, L"", L"", 1270, {{1, 2}, {-3, 4}}, {}, {},
                           {Cmd(0, kRefRed, 30), Cmd(4, 0, 5), Cmd(7, 1, 6), Cmd(14, PackShape(0, -7), 0, 0)});
    // The factor is 2540 / 1270 = 2, applied to both corners of the box and to all point
    // coordinates.
    EXPECT_EQ(s.Box(), (plat::gdi::RectL{-10, -6, 14, 18}));
    EXPECT_EQ(s.GetPoints(), (CPresLibSymbol::Points{{2, 4}, {-6, 8}}));
    // Only lengths are scaled. The pen keeps its colour reference and doubles its width, and the
    // circle of command 7 keeps point index 1 while its radius goes from 6 to 12.
    EXPECT_EQ(s.GetCommands()[0], Cmd(0, kRefRed, 60));
    EXPECT_EQ(s.GetCommands()[1], Cmd(4, 0, 10));
    EXPECT_EQ(s.GetCommands()[2], Cmd(7, 1, 12));
    // Inside a packed shape only the radius changes, -7 to -14; the point index and the empty
    // slots stay.
    EXPECT_EQ(s.GetCommands()[3], Cmd(14, PackShape(0, -14), 0, 0));
    const CPresLibSymbol pattern(L"PatternVector", L"PATT0001", {0, 0, 10, 10}, L"", L"", 1270, {}, {}, {}, {}, true,
                                 25);
    // The minimum distance is a length as well, so 25 becomes 50.
    EXPECT_EQ(pattern.MinimumDistance(), 50);
    EXPECT_TRUE(pattern.IsStaggered());
}

// The draft's symbols drawn on its DAY palette: each keeps its ink inside
// its pixel bounds. With QV_SYMBOL_PICTURES set to a folder, the drawings
// are written there to be looked at.
TEST(PresLibSymbol, DraftSymbolsDrawInsideTheirBounds)
{
    const s57test::CDraftSymbols draft;
    CPaletteDB palettes;
    qvx::CProgressMonitor monitor;
    palettes.Build(draft.dai.data(), draft.dai.size(), monitor);
    std::array<uint32_t, 256> day{};
    for (size_t k = 0; k < 256; ++k) {
        const uint32_t bgr = palettes.GetPalette(1).Colour(k);
        // Palette colours have red in the lowest byte, while the canvas table wants it in the
        // third: 0x0000FF becomes 0xFF0000. Green stays where it is.
        day[k] = (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
    }
    // When the variable is not set this is null, and the test draws and checks without writing
    // pictures.
    const char* folder = std::getenv("QV_SYMBOL_PICTURES");
    for (const wchar_t* name : {L"ACHARE02", L"EMNEWOB1", L"QUESMRK1", L"BOYLAT13", L"LIGHTS11"}) {
        SymbolPoint number{};
        ASSERT_TRUE(FindBuiltInSymbol(name, number));
        const CPresLibSymbol* s = FindSymbol(number, draft.points);
        ASSERT_NE(s, nullptr);
        // A missing symbol would come back as the question mark, so a non-null result alone does
        // not prove that the right one was found.
        ASSERT_EQ(s->Name(), name);
        for (float dpi : {96.0f, 192.0f})
            for (float angle : {0.0f, 45.0f}) {
                // A new canvas for each combination keeps the ink of one drawing out of the count
                // of the next.
                SCanvas canvas(160, 160, &day);
                const plat::gdi::PointF at{80, 80};
                s->DrawAt(*canvas.surface, at, angle, dpi);
                // The bounds must be asked for with the same anchor, angle and resolution as the
                // drawing.
                const plat::gdi::RectL b = s->GetPixelBounds(at, angle, dpi);
                const int ink = canvas.Count([](int, int) { return true; });
                // The box holds the outlines' centres: a stroke reaches at
                // most its miter, three half widths, beyond.
                const int reach = int(std::ceil(1.5 * s->LastPenWidth() * dpi * 0.0003937008));
                const int outside = canvas.Count([&](int x, int y) {
                    return x < b.left - reach || x >= b.right + reach || y < b.top - reach || y >= b.bottom + reach;
                });
                // Without this a symbol that draws nothing would pass the check that follows.
                EXPECT_GT(ink, 10) << testing::PrintToString(std::wstring(name)) << " " << dpi << " " << angle;
                EXPECT_EQ(outside, 0) << testing::PrintToString(std::wstring(name)) << " " << dpi << " " << angle;
                if (folder) {
                    std::string file(name, name + std::wcslen(name));
                    file += "_" + std::to_string(int(dpi)) + "dpi_" + std::to_string(int(angle)) + ".png";
                    canvas.Snapshot()->SavePng((std::filesystem::path(folder) / file).string());
                }
            }
    }
    {
        // The surface's colour references: CHRED from the table, red as a
        // COLORREF, and the unknown letter's entry 255, side by side.
        SCanvas canvas(90, 30, &day);
        // In the plain value 0x000000FF the low byte is red, so it must come out as 0xFFFF0000.
        // The other two are resolved through the day table.
        const uint32_t refs[3] = {kPaletteColourReference + 28, 0x000000FFu, 0x0100FFFFu};
        for (int i = 0; i < 3; ++i) {
            const plat::gdi::SolidBrush brush(canvas.surface->GetColour(refs[i], 255));
            canvas.graphics->FillRectangle(brush, {float(i * 30), 0, 30, 30});
        }
        EXPECT_EQ(canvas.At(15, 15), 0xFF000000u | day[28]);
        EXPECT_EQ(canvas.At(45, 15), 0xFFFF0000u);
        EXPECT_EQ(canvas.At(75, 15), 0xFF000000u | day[255]);
        // Compares the table entry with the colour itself: the pixel checks above would also agree
        // if both sides held the same wrong value.
        EXPECT_EQ(day[28] >> 16, 0xFFu) << "CHRED of the day table is red";
        EXPECT_LT(day[28] >> 8 & 0xFFu, 0x80u);
        EXPECT_LT(day[28] & 0xFFu, 0x80u);
        if (folder)
            canvas.Snapshot()->SavePng((std::filesystem::path(folder) / "colour_references.png").string());
    }
}
