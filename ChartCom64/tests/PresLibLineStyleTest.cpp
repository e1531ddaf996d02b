// Complex line styles along pixel polylines: the dash-mode decision, the
// copies and connecting pieces of general mode, the dashed line and placed
// symbols of dash mode, and the draft's styles.
#include "PresLibSymbolsTestSupport.h"
#include "SymbolCanvasTestSupport.h"

#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolDB.h"

#include <geo/PixelPolyLines.h>
#include <plat/gdi/Font.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace s57;
using plat::gdi::PointF;
using s57test::Cmd;
using s57test::SCanvas;

namespace {

// 254 dpi: one pixel is (almost exactly) 10 symbol units.
constexpr float kLineDpi = 254;
constexpr plat::gdi::ARGB kLineRed = 0xFFFF0000u;
constexpr plat::gdi::ARGB kLineBlue = 0xFF0000FFu;
constexpr int32_t kLineRefRed = kPaletteColourReference + 5;
constexpr int32_t kLineRefBlue = kPaletteColourReference + 9;
constexpr int32_t kPenCmd = 0;
constexpr int32_t kPolylineCmd = 2;
constexpr int32_t kCircleCmd = 4;
constexpr int32_t kUprightCmd = 8;

CPresLibSymbol MakeLineStyle(CPresLibSymbol::Commands commands, CPresLibSymbol::Points points,
                             CPresLibSymbol::SubSymbols calls = {}, bool connecting = true)
{
    return CPresLibSymbol(L"LineVector", L"TESTLINE", {0, -50, 400, 50}, L"", L"", 2540, std::move(points),
                          std::move(calls), {}, std::move(commands), connecting);
}

// A blue plus of 6 by 6 pixels at 254 dpi around its pivot.
CPresLibSymbol BluePlus()
{
    return s57test::MakeSymbol(L"TESTPLUS", L"SPB;SW1;PU-30,0;PD30,0;PU0,-30;PD0,30;", {-30, -30, 30, 30});
}

geo::CPixelPolyLines Polyline(std::vector<PointF> points)
{
    geo::CPixelPolyLines lines;
    lines.m_counts.push_back(static_cast<int32_t>(points.size()));
    lines.m_points = std::move(points);
    return lines;
}

// The x positions where runs of pixels of a colour start and end on a row.
std::vector<std::pair<int, int>> RunsOnRow(SCanvas& canvas, int y, plat::gdi::ARGB colour)
{
    auto snap = canvas.Snapshot();
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < snap->Width(); ++x) {
        plat::gdi::ARGB c = 0;
        snap->GetPixel(x, y, c);
        if (c != colour)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

std::vector<int> RunCentres(const std::vector<std::pair<int, int>>& runs)
{
    std::vector<int> centres;
    for (const auto& [a, b] : runs)
        centres.push_back((a + b) / 2);
    return centres;
}

// The smallest float end on the row for which the segment from x is at
// least the length (the scale is a hair above 10 units a pixel).
float EndAtLeast(float x, double length)
{
    float end = static_cast<float>(x + length);
    while (end - x < length)
        end = std::nextafter(end, 1e9f);
    return end;
}

// A general-mode style one repeat (400 units, 40 pixels) long: blue ticks
// 10 pixels high at its start and end, the last pen red.
CPresLibSymbol TickStyle(bool connecting = true)
{
    return MakeLineStyle({Cmd(kPenCmd, kLineRefBlue, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPolylineCmd, 2, 2),
                          Cmd(kPenCmd, kLineRefRed, 10)},
                         {{0, -50}, {0, 50}, {400, -50}, {400, 50}}, {}, connecting);
}

} // namespace

TEST(PresLibLineStyle, GeneralModeCentresWholeCopiesInEachSegment)
{
    const CPresLibSymbol style = TickStyle();
    ASSERT_FALSE(style.IsDashMode());
    ASSERT_EQ(style.RepeatLength(), 400);
    const double repeat = CSymbolDrawContext::ScaleOf(kLineDpi) * 400;

    // Exactly one repeat: one copy from the segment's start to its end.
    {
        SCanvas canvas(120, 40);
        const float end = EndAtLeast(20.5f, repeat);
        EXPECT_TRUE(style.DrawAlongPolylines(*canvas.surface, Polyline({{20.5f, 20.5f}, {end, 20.5f}}), kLineDpi));
        EXPECT_EQ(RunCentres(RunsOnRow(canvas, 17, kLineBlue)), (std::vector<int>{20, 60}));
        EXPECT_EQ(canvas.Count([](int, int y) { return y == 20; }), 2) << "only the ticks cross the line";
    }
    // 2.5 repeats (100 pixels): two copies from 10 to 90, a quarter repeat
    // of connecting piece at each end, dashed in the last pen colour.
    {
        SCanvas canvas(140, 40);
        style.DrawAlongPolylines(*canvas.surface, Polyline({{20.5f, 20.5f}, {120.5f, 20.5f}}), kLineDpi);
        EXPECT_EQ(RunCentres(RunsOnRow(canvas, 17, kLineBlue)), (std::vector<int>{30, 70, 110}));
        // Each piece starts with 3 pixels off, then 12 on (cut at 10).
        EXPECT_EQ(RunsOnRow(canvas, 20, kLineRed), (std::vector<std::pair<int, int>>{{23, 29}, {113, 119}}));
    }
    // Without connecting pieces the stretches stay empty.
    {
        SCanvas canvas(140, 40);
        TickStyle(false).DrawAlongPolylines(*canvas.surface, Polyline({{20.5f, 20.5f}, {120.5f, 20.5f}}), kLineDpi);
        EXPECT_TRUE(RunsOnRow(canvas, 20, kLineRed).empty());
        EXPECT_EQ(RunCentres(RunsOnRow(canvas, 17, kLineBlue)), (std::vector<int>{30, 70, 110}));
    }
}

TEST(PresLibLineStyle, SegmentsShorterThanARepeatAreOneDashedConnectingLine)
{
    // Three collinear segments of 30 pixels, each shorter than the repeat:
    // one dashed line through all of them, 12 on and 6 off from 3 pixels in.
    const geo::CPixelPolyLines line = Polyline({{10, 20.5f}, {40, 20.5f}, {70, 20.5f}, {100, 20.5f}});
    SCanvas canvas(120, 40);
    EXPECT_TRUE(TickStyle().DrawAlongPolylines(*canvas.surface, line, kLineDpi));
    EXPECT_EQ(RunsOnRow(canvas, 20, kLineRed),
              (std::vector<std::pair<int, int>>{{13, 24}, {31, 42}, {49, 60}, {67, 78}, {85, 96}}));
    EXPECT_EQ(canvas.Count([](int, int y) { return y != 20; }), 0) << "no copy, no blue";

    // A style that draws no connecting pieces ("CHCRID...") draws nothing.
    SCanvas none(120, 40);
    TickStyle(false).DrawAlongPolylines(*none.surface, line, kLineDpi);
    EXPECT_EQ(none.Count([](int, int) { return true; }), 0);

    // Every polyline of the list is drawn; an empty one is passed over.
    geo::CPixelPolyLines two;
    two.m_points = {{10, 10.5f}, {40, 10.5f}, {10, 30.5f}, {40, 30.5f}};
    two.m_counts = {2, 0, 2};
    SCanvas both(60, 40);
    EXPECT_TRUE(TickStyle().DrawAlongPolylines(*both.surface, two, kLineDpi));
    EXPECT_EQ(RunsOnRow(both, 10, kLineRed), (std::vector<std::pair<int, int>>{{13, 24}, {31, 39}}));
    EXPECT_EQ(RunsOnRow(both, 30, kLineRed), (std::vector<std::pair<int, int>>{{13, 24}, {31, 39}}));

        // Fewer than two points draw nothing.
    EXPECT_FALSE(TickStyle().DrawAlongPolylines(*none.surface, Polyline({{10, 10}}), kLineDpi));
    CSymbolDrawContext context;
    const PointF one{10, 10};
    EXPECT_FALSE(TickStyle().DrawRepeatedAlongPolyline(*none.surface, context, &one, 1, kLineDpi));
    EXPECT_FALSE(TickStyle().DrawDashedAlongPolyline(*none.surface, context, &one, 1, kLineDpi));
}

TEST(PresLibLineStyle, DashModeDecision)
{
    const CPresLibSymbol plus = BluePlus();
    const CPresLibSymbol::SubSymbols calls{&plus};
    const CPresLibSymbol::Points dashPoints{{50, 0}, {150, 0}, {250, 0}, {350, 0}, {200, 0}};
    struct Case {
        const char* what;
        CPresLibSymbol::Commands commands;
        CPresLibSymbol::Points points;
        bool dashMode;
    };
    const Case cases[] = {
        {"dashes on y = 0 and a symbol call",
         {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPolylineCmd, 2, 2), Cmd(kUprightCmd, 0, 4)},
         dashPoints, true},
        {"one dash at y = 1",
         {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPolylineCmd, 2, 2), Cmd(kUprightCmd, 0, 4)},
         {{50, 0}, {150, 0}, {250, 1}, {350, 1}, {200, 0}}, false},
        {"a pen after the symbol call",
         {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kUprightCmd, 0, 4),
          Cmd(kPenCmd, kLineRefBlue, 10), Cmd(kPolylineCmd, 2, 2)},
         dashPoints, false},
        {"a pen before the first symbol call",
         {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPenCmd, kLineRefBlue, 10),
          Cmd(kPolylineCmd, 2, 2), Cmd(kUprightCmd, 0, 4)},
         dashPoints, true},
        {"dashes only", {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPolylineCmd, 2, 2)},
         dashPoints, false},
        {"a polyline of three points",
         {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 3), Cmd(kUprightCmd, 0, 4)}, dashPoints, false},
        {"a circle", {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kCircleCmd, 4, 20), Cmd(kUprightCmd, 0, 4)}, dashPoints,
         false},
    };
    for (const Case& c : cases) {
        const CPresLibSymbol style = MakeLineStyle(c.commands, c.points, calls);
        EXPECT_EQ(style.IsDashMode(), c.dashMode) << c.what;
        if (!c.dashMode) {
            EXPECT_EQ(style.GetCommands(), c.commands) << c.what;
            continue;
        }
        // Only the symbol call is left, with the one point it uses.
        EXPECT_EQ(style.GetCommands(), (CPresLibSymbol::Commands{Cmd(kUprightCmd, 0, 0)})) << c.what;
        EXPECT_EQ(style.GetPoints(), (CPresLibSymbol::Points{{200, 0}})) << c.what;
        // Dashes 50..150 and 250..350 of a repeat of 350, in pen widths of
        // 10 units: offset 5, dash 10, gap 10, dash 10, and the gap of 5 to
        // the next repeat's first dash.
        EXPECT_EQ(style.RepeatLength(), 350) << c.what;
        EXPECT_FLOAT_EQ(style.DashOffset(), 5) << c.what;
        EXPECT_EQ(style.Dashes(), (std::vector<float>{10, 10, 10, 5})) << c.what;
    }
}

TEST(PresLibLineStyle, DashListFromTheDashes)
{
    const CPresLibSymbol plus = BluePlus();
    const CPresLibSymbol::SubSymbols calls{&plus};
    // Two dashes start at 50: the later end (200) holds. A symbol whose box
    // reaches to 450 + 30 + 3 widens the repeat and the box.
    const CPresLibSymbol style = MakeLineStyle(
        {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPolylineCmd, 2, 2), Cmd(kPolylineCmd, 4, 2),
         Cmd(kUprightCmd, 0, 6)},
        {{100, 0}, {50, 0}, {50, 0}, {200, 0}, {300, 0}, {400, 0}, {450, 0}}, calls);
    ASSERT_TRUE(style.IsDashMode());
    EXPECT_EQ(style.RepeatLength(), 483);
    EXPECT_EQ(style.Box().right, 483);
    EXPECT_FLOAT_EQ(style.DashOffset(), 5);
    ASSERT_EQ(style.Dashes().size(), 4u);
    EXPECT_FLOAT_EQ(style.Dashes()[0], 15);
    EXPECT_FLOAT_EQ(style.Dashes()[1], 10);
    EXPECT_FLOAT_EQ(style.Dashes()[2], 10);
    EXPECT_FLOAT_EQ(style.Dashes()[3], 48.3f + 5 - 40);

    // The pen: width 10 units times the scale, offset and lengths in pen
    // widths; under one pixel they are multiplied by the width.
    SCanvas canvas(10, 10);
    const plat::gdi::Pen whole = style.MakeDashModePen(*canvas.surface, 0.1);
    EXPECT_FLOAT_EQ(whole.GetWidth(), 1.0f);
    EXPECT_EQ(whole.GetColor(), kLineRed);
    EXPECT_FLOAT_EQ(whole.GetDashOffset(), -5);
    EXPECT_EQ(whole.GetDashPattern(), style.Dashes());
    const plat::gdi::Pen half = style.MakeDashModePen(*canvas.surface, 0.05);
    EXPECT_FLOAT_EQ(half.GetWidth(), 0.5f);
    ASSERT_EQ(half.GetDashPattern().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(half.GetDashPattern()[i], style.Dashes()[i] / 2) << i;
    EXPECT_FLOAT_EQ(half.GetDashOffset(), -2.5f);

    // The connecting pen.
    plat::gdi::Pen connecting(0xFF000000u, 1.0f);
    style.SetConnectingPen(*canvas.surface, connecting, 2.5f);
    EXPECT_EQ(connecting.GetColor(), kLineRed);
    EXPECT_FLOAT_EQ(connecting.GetWidth(), 2.5f);
    EXPECT_FLOAT_EQ(connecting.GetDashOffset(), -3);
    EXPECT_EQ(connecting.GetDashPattern(), (std::vector<float>{12, 6}));
}

TEST(PresLibLineStyle, DashModePlacesSymbolsByTheDistanceTravelled)
{
    // A repeat of 40 pixels: a red dash from 0 to 10 pixels, the plus at 30.
    const CPresLibSymbol plus = BluePlus();
    const CPresLibSymbol style =
        MakeLineStyle({Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kUprightCmd, 0, 2)},
                      {{0, 0}, {100, 0}, {300, 0}, {400, 0}}, {&plus});
    ASSERT_TRUE(style.IsDashMode());
    ASSERT_EQ(style.RepeatLength(), 400);
    struct Case {
        float length;
        std::vector<int> pluses;
    };
    for (const Case& c : {Case{25, {}}, Case{35, {40}}, Case{75, {40, 80}}}) {
        SCanvas canvas(120, 40);
        style.DrawAlongPolylines(*canvas.surface, Polyline({{10.5f, 20.5f}, {10.5f + c.length, 20.5f}}), kLineDpi);
        // A symbol beyond the end of the line is not drawn.
        EXPECT_EQ(RunCentres(RunsOnRow(canvas, 18, kLineBlue)), c.pluses) << c.length;
        const auto dashes = RunsOnRow(canvas, 20, kLineRed);
        ASSERT_FALSE(dashes.empty()) << c.length;
        EXPECT_EQ(dashes.front(), (std::pair<int, int>{10, 19})) << "the first dash from the line's start";
    }

    // Round a corner: 20 pixels to the right, then down. The plus falls 10
    // pixels below the corner, the dashes run on around it.
    SCanvas canvas(80, 120);
    style.DrawAlongPolylines(*canvas.surface, Polyline({{10.5f, 20.5f}, {30.5f, 20.5f}, {30.5f, 110.5f}}),
                             kLineDpi);
    EXPECT_EQ(canvas.At(30, 30), kLineBlue);
    EXPECT_EQ(canvas.At(27, 30), kLineBlue);
    EXPECT_EQ(canvas.Count([](int, int y) { return y < 18; }), 0) << "nothing drawn on the first segment";
    EXPECT_EQ(canvas.At(30, 45), kLineRed) << "the second repeat's dash, 40 to 50 pixels along";
    EXPECT_EQ(canvas.At(30, 65), s57test::kCanvasWhite);
    EXPECT_EQ(canvas.At(30, 70), kLineBlue) << "the second repeat's plus, at 70 along";
    EXPECT_EQ(canvas.At(30, 85), kLineRed) << "the third repeat's dash";
}

TEST(PresLibLineStyle, ARepeatOfNoLengthIsTheConnectingLineOrOneSymbol)
{
    // General mode: every point at x <= 0; the line is all connecting piece.
    const CPresLibSymbol general =
        MakeLineStyle({Cmd(kPenCmd, kLineRefBlue, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kPenCmd, kLineRefRed, 10)},
                      {{-200, -50}, {0, 50}});
    ASSERT_FALSE(general.IsDashMode());
    ASSERT_EQ(general.RepeatLength(), 0);
    SCanvas line(120, 40);
    general.DrawAlongPolylines(*line.surface, Polyline({{10, 20.5f}, {100, 20.5f}}), kLineDpi);
    EXPECT_EQ(RunsOnRow(line, 20, kLineRed).size(), 5u);
    EXPECT_EQ(line.Count([](int, int y) { return y != 20; }), 0) << "no copy";

    const CPresLibSymbol plus = BluePlus();
    // Dash mode: the symbol lies left of the pivot and its box stops short
    // of it; it is placed once per polyline.
    const CPresLibSymbol dashed = MakeLineStyle(
        {Cmd(kPenCmd, kLineRefRed, 10), Cmd(kPolylineCmd, 0, 2), Cmd(kUprightCmd, 0, 2)},
        {{-300, 0}, {-200, 0}, {-100, 0}}, {&plus});
    ASSERT_TRUE(dashed.IsDashMode());
    ASSERT_EQ(dashed.RepeatLength(), 0);
    SCanvas once(240, 40);
    dashed.DrawAlongPolylines(*once.surface, Polyline({{30.5f, 20.5f}, {120.5f, 20.5f}, {230.5f, 20.5f}}), kLineDpi);
    EXPECT_EQ(RunCentres(RunsOnRow(once, 18, kLineBlue)), (std::vector<int>{20}));
}

// The draft's line styles: ACHARE51 in dash mode with its three dashes and
// four symbol calls, and which of the 55 take dash mode. With
// QV_SYMBOL_PICTURES set to a folder, every style is drawn along one zig-zag
// line with long and short segments at 96 dpi into "line_styles_along.png".
TEST(PresLibLineStyle, DraftStyles)
{
    // The tables of this test only: no symbol may outlive its test.
    const std::string dai = s57test::ReadDraftText();
    qvx::CProgressMonitor monitor;
    CSymbolDB_Point points;
    CSymbolDB_Line lines;
    points.BuildSymbols(dai.data(), dai.size(), monitor, points);
    lines.BuildSymbols(dai.data(), dai.size(), monitor, points);
    std::vector<const CPresLibSymbol*> styles;
    for (int i = 0; i < kSymbolLineCount; ++i)
        if (const CPresLibSymbol* s = lines.FindDefinition(static_cast<SymbolLine>(i)))
            styles.push_back(s);
    ASSERT_EQ(styles.size(), 55u);

    SymbolLine number{};
    ASSERT_TRUE(lines.FindNumber(L"ACHARE51", number));
    const CPresLibSymbol& achare = *lines.FindDefinition(number);
    EXPECT_TRUE(achare.IsDashMode());
    EXPECT_EQ(achare.GetCommands().size(), 4u);
    for (const SSymbolCommand& c : achare.GetCommands())
        EXPECT_EQ(c.kind, static_cast<int32_t>(SymbolCommandKind::SymbolPerpendicular));
    // Its dashes lie at 198..798, 1820..2420 and 2624..3228 units from the
    // pivot, the repeat is 3228 units and the pen 30 units wide.
    EXPECT_EQ(achare.RepeatLength(), 3228);
    EXPECT_NEAR(achare.DashOffset(), 198.0 / 30, 1e-4);
    const std::vector<double> widths{600.0 / 30, 1022.0 / 30, 600.0 / 30, 204.0 / 30, 604.0 / 30, 198.0 / 30};
    ASSERT_EQ(achare.Dashes().size(), widths.size()) << "three dashes and three gaps";
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(achare.Dashes()[i], widths[i], 1e-4) << i;

    std::set<std::wstring> dashMode;
    for (const CPresLibSymbol* s : styles)
        if (s->IsDashMode())
            dashMode.insert(s->Name());
    // Pinned after the drawings were looked at: the styles of plain dashes
    // on the line and placed symbols or texts; the others (ticks, arrows
    // and hatching drawn with the repeat, dashes off the line, pens after
    // symbols, dashes alone) are repeated whole.
    const std::set<std::wstring> expected{
        L"ACHARE51", L"ACHRES51", L"CBLARE51", L"CBLSUB06", L"CTNARE51", L"CTYARE51", L"DWLDEF01", L"DWRTCL05",
        L"DWRTCL06", L"DWRTCL07", L"DWRTCL08", L"DWRUTE51", L"ENTRES51", L"FERYRT01", L"FERYRT02", L"FSHFAC02",
        L"FSHRES51", L"NAVARE51", L"NEWOBJ01", L"PIPARE51", L"PIPARE61", L"PIPSOL05", L"PIPSOL06", L"PRCARE51",
        L"QUESMRK1", L"RCRDEF11", L"RCRTCL11", L"RCRTCL12", L"RCRTCL13", L"RCRTCL14", L"RECDEF02", L"RECTRC09",
        L"RECTRC10", L"RECTRC11", L"RECTRC12", L"RESARE51", L"TIDINF51"};
    EXPECT_EQ(dashMode, expected);
    for (const CPresLibSymbol* s : styles)
        for (float d : s->Dashes())
            EXPECT_GT(d, 0) << testing::PrintToString(s->Name()) << " has a dash or gap the pen refuses";

    // One zig-zag: long and short segments, up and down.
    const std::vector<PointF> zigzag{{10, 40}, {200, 40}, {215, 15}, {230, 40}, {250, 40},
                                     {400, 10}, {410, 30}, {600, 50}};
    const char* folder = std::getenv("QV_SYMBOL_PICTURES");
    constexpr int kColumns = 2;
    constexpr int kCellWidth = 640;
    constexpr int kCellHeight = 64;
    const int rows = (static_cast<int>(styles.size()) + kColumns - 1) / kColumns;
    SCanvas sheet(kColumns * kCellWidth, rows * kCellHeight, &s57test::DraftDayColours());
    const plat::gdi::Font label(L"Arial", 9, plat::gdi::FontStyleRegular, plat::gdi::Unit::Pixel);
    const plat::gdi::SolidBrush black(0xFF000000u);
    for (size_t i = 0; i < styles.size(); ++i) {
        SCanvas cell(kCellWidth, kCellHeight, &s57test::DraftDayColours());
        EXPECT_TRUE(styles[i]->DrawAlongPolylines(*cell.surface, Polyline(zigzag), 96));
        EXPECT_GT(cell.Count([](int, int) { return true; }), 50)
            << testing::PrintToString(styles[i]->Name()) << " draws nothing";
        if (!folder)
            continue;
        const float x = float(i % kColumns * kCellWidth);
        const float y = float(i / kColumns * kCellHeight);
        std::vector<PointF> points;
        for (const PointF& p : zigzag)
            points.push_back({p.X + x, p.Y + y});
        styles[i]->DrawAlongPolylines(*sheet.surface, Polyline(points), 96);
        sheet.graphics->DrawString(styles[i]->Name() + (styles[i]->IsDashMode() ? L" (dash mode)" : L""), label,
                                   PointF{x + 4, y + kCellHeight - 12}, nullptr, black);
    }
    if (folder)
        sheet.Snapshot()->SavePng((std::filesystem::path(folder) / "line_styles_along.png").string());
}
