#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <plat/Text.h>
#include <vpf/CgmSymbol.h>

#include "CgmDrawTestSupport.h"

namespace cgmsymbol_test {

using cgmdrawtest::CCanvas;
using cgmdrawtest::kBlack;
using cgmdrawtest::kBlue;
using cgmdrawtest::kDpi;
using cgmdrawtest::kGreen;
using cgmdrawtest::kPxPerMm;
using cgmdrawtest::kRed;
using cgmdrawtest::kWhite;
using cgmdrawtest::kYellow;
using cgmdrawtest::WrittenSymbol;
using cgmtest::CCgmWriter;
using vpf::CCgmSymbol;

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

std::map<int, int> KindCounts(const CCgmSymbol& s)
{
    std::map<int, int> counts;
    for (const auto& c : s.Commands())
        ++counts[c.kind];
    return counts;
}

TEST(CgmSymbol, Nav1DrawsItsPolylinesPolygonsAndEllipsesFillingItsExtent)
{
    const vpf::CCgmBaseFile file(plat::text::FromUtf8(cgmtestsupport::SampleCgm("nav1.cgm").string()));
    const CCgmSymbol symbol(file);
    EXPECT_EQ(symbol.Name(), L"nav1");
    EXPECT_FLOAT_EQ(symbol.Scale(), 0.0254f);
    EXPECT_EQ(symbol.VdcExtent().x, 722);
    EXPECT_EQ(symbol.VdcExtent().y, 1596);
    EXPECT_EQ(symbol.VdcExtent().width, 7059);
    EXPECT_EQ(symbol.VdcExtent().height, 8558);
    // 434 polylines; 26 polygons, each with its edge, 12 of them filled
    // solid; 35 ellipse outlines. Arcs, polygon sets and texts add nothing.
    const auto kinds = KindCounts(symbol);
    EXPECT_EQ(kinds.at(CCgmSymbol::E_Polyline), 434);
    EXPECT_EQ(kinds.at(CCgmSymbol::E_FillPolygon), 12);
    EXPECT_EQ(kinds.at(CCgmSymbol::E_EllipseOutline), 35);
    EXPECT_EQ(kinds.count(CCgmSymbol::E_FillEllipse) + kinds.count(CCgmSymbol::E_FillCircle) +
                  kinds.count(CCgmSymbol::E_CircleOutline),
              0u);
    EXPECT_GE(kinds.at(CCgmSymbol::E_PolygonOutline), 26);
    EXPECT_EQ(symbol.BrushCount(), 12u);
    EXPECT_EQ(symbol.FirstColour(), kBlack);

    // The extent times 0.0254 mm at 96 dpi is 677.7 x 821.6 pixels; its
    // top left corner at the image's.
    CCanvas canvas(680, 825);
    const float k = 0.0254f / 25.4f * kDpi;
    symbol.Draw(*canvas.graphics, {-722 * k, (1596 + 8558) * k}, 0, kDpi);
    EXPECT_EQ(canvas.graphics->GetLastStatus(), plat::gdi::Status::Ok);
    canvas.Save("nav1");
    const auto inked = canvas.Inked();
    // The drawing spreads over the image (its outermost strokes lie within
    // about 40 pixels of the extent's edges).
    EXPECT_LE(inked[0], 40);
    EXPECT_LE(inked[1], 50);
    EXPECT_GE(inked[2], 640);
    EXPECT_GE(inked[3], 770);
    EXPECT_GT(canvas.Count(kBlack), 8000);
}

TEST(CgmSymbol, SizeOnTheDeviceFollowsTheExtentAndScale)
{
    // 400 VDC units of 0.01 mm: 4 mm, about 15 pixels at 96 dpi.
    const auto symbol = WrittenSymbol(
        [](CCgmWriter& w) {
            w.InteriorStyle(1).FillColour(2).EdgeColour(2).EdgeWidth(1).Polygon({{0, 0}, {400, 0}, {400, 200}, {0, 200}});
        },
        0.01, {0, 0}, {400, 200});
    CCanvas canvas(40, 40);
    symbol->Draw(*canvas.graphics, {10, 30}, 0, kDpi);
    canvas.Save("size-4mm");
    const auto inked = canvas.Inked();
    EXPECT_NEAR(inked[2] - inked[0], 15, 1);
    EXPECT_NEAR(inked[3] - inked[1], 8, 1);
    // VDC y up: the symbol lies above its origin.
    EXPECT_LE(inked[3], 31);
}

TEST(CgmSymbol, HollowPolygonGivesTheFillColourOutlineThenTheEdge)
{
    // 1 mm per VDC unit, so the 1-unit fill-colour outline is 3.8 pixels
    // wide, and a dashed edge of the same width shows it between dashes.
    const auto symbol = WrittenSymbol(
        [](CCgmWriter& w) {
            w.InteriorStyle(0).FillColour(3).EdgeType(2).EdgeWidth(1).EdgeColour(2).Polygon(
                {{0, 0}, {40, 0}, {40, 20}, {0, 20}});
        },
        1.0, {0, 0}, {40, 20});
    ASSERT_EQ(symbol->Commands().size(), 2u);
    EXPECT_EQ(symbol->Commands()[0].kind, CCgmSymbol::E_PolygonOutline);
    EXPECT_EQ(symbol->Commands()[1].kind, CCgmSymbol::E_PolygonOutline);
    EXPECT_EQ(symbol->Commands()[1].start, 4);
    ASSERT_EQ(symbol->Pens().size(), 2u);
    EXPECT_EQ(symbol->Pens()[0].colour, kGreen);
    EXPECT_EQ(symbol->Pens()[0].width, 1.0f);
    EXPECT_EQ(symbol->Pens()[0].dashStyle, 0);
    EXPECT_EQ(symbol->Pens()[1].colour, kRed);
    EXPECT_EQ(symbol->Pens()[1].dashStyle, 1);
    EXPECT_EQ(symbol->BrushCount(), 0u);
    EXPECT_EQ(symbol->FirstColour(), kGreen);

    CCanvas canvas(170, 90);
    symbol->Draw(*canvas.graphics, {8, 84}, 0, kDpi);
    canvas.Save("hollow-polygon");
    // Along the bottom edge both colours show; the inside stays white.
    EXPECT_GT(canvas.Count(kRed, 0, 80, 170, 90), 50);
    EXPECT_GT(canvas.Count(kGreen, 0, 80, 170, 90), 20);
    EXPECT_EQ(canvas.AtF(8 + 20 * kPxPerMm, 84 - 10 * kPxPerMm), kWhite);
}

TEST(CgmSymbol, SolidAndPatternFillsThePatternsTransparentCellsShowTheBackground)
{
    // A 2 x 2 pattern: index 0 transparent, 1 the fill colour (red), 4 blue.
    const auto symbol = WrittenSymbol(
        [](CCgmWriter& w) {
            w.FillColour(2)
                .PatternTable(1, 2, 2, 8, {0, 1, 4, 0})
                .InteriorStyle(2)
                .PatternIndex(1)
                .EdgeColour(0)
                .EdgeWidth(0)
                .Polygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}})
                .InteriorStyle(1)
                .FillColour(3)
                .Polygon({{500, 0}, {900, 0}, {900, 400}, {500, 400}});
        },
        0.1);
    ASSERT_EQ(symbol->BrushCount(), 2u);
    EXPECT_NE(dynamic_cast<const plat::gdi::TextureBrush*>(&symbol->BrushAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<const plat::gdi::SolidBrush*>(&symbol->BrushAt(1)), nullptr);
    // The texture brush touches no colour; the edge (black) comes first.
    EXPECT_EQ(symbol->FirstColour(), kBlack);

    CCanvas canvas(400, 200);
    canvas.graphics->Clear(kYellow);
    symbol->Draw(*canvas.graphics, {20, 180}, 0, kDpi);
    canvas.Save("solid-and-pattern-fill");
    // The pattern square (151 px) holds red, blue and the yellow background
    // in its transparent cells; the solid one is green.
    const int red = canvas.Count(kRed, 25, 30, 165, 175);
    const int blue = canvas.Count(kBlue, 25, 30, 165, 175);
    const int yellow = canvas.Count(kYellow, 25, 30, 165, 175);
    EXPECT_NEAR(red, blue, red / 10);
    EXPECT_NEAR(yellow, red + blue, yellow / 10);
    EXPECT_EQ(canvas.AtF(20 + 70 * kPxPerMm, 180 - 20 * kPxPerMm), kGreen);
}

TEST(CgmSymbol, PatternIndexNamingNoBitmapDrawsOnlyTheEdge)
{
    const auto symbol = WrittenSymbol([](CCgmWriter& w) {
        w.PatternTable(1, 2, 2, 8, {1, 2, 3, 4}).InteriorStyle(2).PatternIndex(2).EdgeColour(4).Polygon(
            {{0, 0}, {100, 0}, {0, 100}});
    });
    ASSERT_EQ(symbol->Commands().size(), 1u);
    EXPECT_EQ(symbol->Commands()[0].kind, CCgmSymbol::E_PolygonOutline);
    EXPECT_EQ(symbol->Pens()[0].colour, kBlue);
    EXPECT_EQ(symbol->BrushCount(), 0u);
}

TEST(CgmSymbol, AttributesOnlyPictureHasNoCommandsAndLeavesTheGraphicsUntouched)
{
    const auto symbol = WrittenSymbol([](CCgmWriter& w) { w.LineColour(2).LineWidth(20).FillColour(3).InteriorStyle(1); });
    EXPECT_TRUE(symbol->Commands().empty());
    EXPECT_EQ(symbol->FirstColour(), 0u);
    CCanvas canvas(20, 20);
    canvas.graphics->TranslateTransform(3, 4);
    const plat::gdi::Matrix before = canvas.graphics->GetTransform();
    symbol->Draw(*canvas.graphics, {10, 10}, 45, kDpi);
    EXPECT_EQ(canvas.graphics->GetTransform(), before);
    EXPECT_EQ(canvas.Count(kWhite), 400);
    EXPECT_EQ(canvas.graphics->GetLastStatus(), plat::gdi::Status::Ok);
}

TEST(CgmSymbol, LineAndEdgeTypesGiveTheirDashStyles)
{
    // Line types 1 to 5 are solid, dash, dot, dash-dot and dash-dot-dot; 7,
    // 0 and -1 solid. Edge types the same.
    const int types[] = {1, 2, 3, 4, 5, 7, 0, -1};
    const int styles[] = {0, 1, 2, 3, 4, 0, 0, 0};
    const auto symbol = WrittenSymbol([&](CCgmWriter& w) {
        for (int t : types)
            w.LineType(t).Polyline({{0, 0}, {10, 0}});
        w.EdgeType(7).InteriorStyle(4).Polygon({{0, 0}, {10, 0}, {0, 10}});
    });
    ASSERT_EQ(symbol->Pens().size(), 9u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(symbol->Pens()[i].dashStyle, styles[i]) << "line type " << types[i];
    EXPECT_EQ(symbol->Pens()[8].dashStyle, 0);
    // Interior style 4 adds no interior.
    EXPECT_EQ(symbol->Commands().size(), 9u);
}

TEST(CgmSymbol, FirstColourSkipsTheTransparentFirstColour)
{
    // The first polyline is drawn in the initial line colour 0; a pattern
    // fill brings no colour; the solid fill's green is the first.
    const auto symbol = WrittenSymbol([](CCgmWriter& w) {
        w.Polyline({{0, 0}, {10, 0}})
            .PatternTable(1, 1, 1, 8, {2})
            .InteriorStyle(2)
            .PatternIndex(1)
            .EdgeColour(0)
            .Transparency(false)
            .Polygon({{0, 0}, {10, 0}, {0, 10}})
            .InteriorStyle(1)
            .FillColour(3)
            .Polygon({{0, 0}, {10, 0}, {0, 10}});
    });
    EXPECT_EQ(symbol->Pens()[0].colour, 0u);
    // Edge colour index 0 is opaque black, which is not 0.
    EXPECT_EQ(symbol->FirstColour(), kBlack);

    const auto later = WrittenSymbol([](CCgmWriter& w) {
        w.Polyline({{0, 0}, {10, 0}}).InteriorStyle(1).FillColour(3).Polygon({{0, 0}, {10, 0}, {0, 10}});
    });
    EXPECT_EQ(later->FirstColour(), kGreen);
}

TEST(CgmSymbol, TwoFilledCirclesAreDrawnAtTheirOwnCentres)
{
    const auto symbol = WrittenSymbol(
        [](CCgmWriter& w) { w.InteriorStyle(1).FillColour(2).Circle({100, 100}, 50).FillColour(4).Circle({300, 100}, 50); },
        0.1);
    ASSERT_EQ(symbol->Commands().size(), 2u);
    EXPECT_EQ(symbol->Commands()[0].kind, CCgmSymbol::E_FillCircle);
    EXPECT_EQ(symbol->Commands()[1].start, 1);
    ASSERT_EQ(symbol->LinePoints().size(), 2u);
    CCanvas canvas(170, 100);
    symbol->Draw(*canvas.graphics, {5, 80}, 0, kDpi);
    canvas.Save("two-circles");
    const double k = 0.1 * kPxPerMm;
    EXPECT_EQ(canvas.AtF(5 + 100 * k, 80 - 100 * k), kRed);
    EXPECT_EQ(canvas.AtF(5 + 300 * k, 80 - 100 * k), kBlue);
    EXPECT_EQ(canvas.AtF(5 + 200 * k, 80 - 100 * k), kWhite);
    // Each about pi r^2 pixels (r = 18.9).
    EXPECT_NEAR(canvas.Count(kRed), 1122, 60);
    EXPECT_NEAR(canvas.Count(kBlue), 1122, 60);
}

TEST(CgmSymbol, RotatedEllipseFillAndOutlineCoincide)
{
    // An ellipse of semi-axes 300 and 150 turned 20 degrees in VDC, edge
    // visible, drawn at a symbol angle of 30 degrees.
    const double a = 20 * kDegToRad;
    const auto symbol = WrittenSymbol(
        [&](CCgmWriter& w) {
            w.InteriorStyle(1).FillColour(3).EdgeVisibility(true).EdgeColour(2).EdgeWidth(10).Ellipse(
                {0, 0}, {int(std::lround(300 * std::cos(a))), int(std::lround(300 * std::sin(a)))},
                {int(std::lround(-150 * std::sin(a))), int(std::lround(150 * std::cos(a)))});
        },
        0.1, {-400, -400}, {400, 400});
    ASSERT_EQ(symbol->Commands().size(), 2u);
    EXPECT_EQ(symbol->Commands()[0].kind, CCgmSymbol::E_FillEllipse);
    EXPECT_EQ(symbol->Commands()[1].kind, CCgmSymbol::E_EllipseOutline);
    EXPECT_NEAR(symbol->Commands()[0].angle, 20, 0.5);
    CCanvas canvas(260, 260);
    const plat::gdi::PointF at{130, 130};
    symbol->Draw(*canvas.graphics, at, 30, kDpi);
    canvas.Save("ellipse-30deg");
    // Points of the ellipse: anticlockwise 20 degrees with VDC y up, then
    // to the device (y down) and turned 30 degrees clockwise there.
    const double k = 0.1 * kPxPerMm;
    int onEdge = 0, inside = 0, outside = 0;
    for (int step = 0; step < 36; ++step) {
        const double t = step * 10 * kDegToRad;
        const double ex = 300 * std::cos(t), ey = 150 * std::sin(t);
        const double vx = ex * std::cos(a) - ey * std::sin(a), vy = ex * std::sin(a) + ey * std::cos(a);
        const double dx = k * vx, dy = -k * vy;
        const double s = 30 * kDegToRad;
        const double px = dx * std::cos(s) - dy * std::sin(s), py = dx * std::sin(s) + dy * std::cos(s);
        onEdge += canvas.AtF(at.X + px, at.Y + py) == kRed;
        inside += canvas.AtF(at.X + 0.85 * px, at.Y + 0.85 * py) == kGreen;
        outside += canvas.AtF(at.X + 1.15 * px, at.Y + 1.15 * py) == kWhite;
    }
    EXPECT_EQ(onEdge, 36);
    EXPECT_EQ(inside, 36);
    EXPECT_EQ(outside, 36);
}

TEST(CgmSymbol, OneSymbolAtZeroThirtyAndMinusNinetyDegrees)
{
    // An arrow along VDC +x: shaft 0..400, head 400..500.
    const auto symbol = WrittenSymbol(
        [](CCgmWriter& w) {
            w.LineColour(4).LineWidth(30).Polyline({{0, 0}, {400, 0}}).InteriorStyle(1).FillColour(2).EdgeColour(2).Polygon(
                {{400, -60}, {500, 0}, {400, 60}});
        },
        0.1, {0, -60}, {500, 60});
    CCanvas canvas(260, 220);
    const double length = 450 * 0.1 * kPxPerMm; // to the middle of the head
    struct SCase {
        plat::gdi::PointF at;
        float angle;
    };
    const SCase cases[] = {{{10, 20}, 0}, {{10, 60}, 30}, {{240, 205}, -90}};
    for (const SCase& c : cases)
        symbol->Draw(*canvas.graphics, c.at, c.angle, kDpi);
    canvas.Save("arrow-0-30-minus90");
    for (const SCase& c : cases) {
        const double r = c.angle * kDegToRad;
        EXPECT_EQ(canvas.AtF(c.at.X + length * std::cos(r), c.at.Y + length * std::sin(r)), kRed) << c.angle;
        EXPECT_EQ(canvas.AtF(c.at.X + 0.5 * length * std::cos(r), c.at.Y + 0.5 * length * std::sin(r)), kBlue)
            << c.angle;
    }
    EXPECT_TRUE(canvas.graphics->GetTransform().IsIdentity());
}

TEST(CgmSymbol, FillAreaTilesThePatternFromTheWorldOriginWithOneBrushOnly)
{
    // A 3 x 2 pattern of red, green, blue / blue, blank, red.
    const auto area = WrittenSymbol([](CCgmWriter& w) {
        w.FillColour(2).PatternTable(1, 3, 2, 8, {1, 3, 4, 4, 0, 2}).InteriorStyle(2).PatternIndex(1).Polygon(
            {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    });
    ASSERT_EQ(area->BrushCount(), 1u);
    CCanvas canvas(120, 90);
    const plat::gdi::Point polygon[] = {{10, 10}, {110, 20}, {60, 80}};
    area->FillArea(*canvas.graphics, polygon, 3);
    canvas.Save("fill-area-pattern");
    const uint32_t expected[2][3] = {{kRed, kGreen, kBlue}, {kBlue, kWhite, kRed}};
    int checked = 0;
    for (int y = 30; y < 40; ++y)
        for (int x = 50; x < 70; ++x, ++checked)
            ASSERT_EQ(canvas.At(x, y), expected[y % 2][x % 3]) << x << "," << y;
    EXPECT_EQ(checked, 200);
    EXPECT_EQ(canvas.At(5, 80), kWhite);

    // One brush and two pens fill; two brushes draw nothing.
    const auto solid = WrittenSymbol([](CCgmWriter& w) {
        w.InteriorStyle(1).FillColour(4).LineColour(2).Polyline({{0, 0}, {1, 1}}).Polygon({{0, 0}, {10, 0}, {0, 10}});
    });
    EXPECT_EQ(solid->BrushCount(), 1u);
    EXPECT_EQ(solid->Pens().size(), 2u);
    CCanvas one(40, 40);
    const plat::gdi::Point square[] = {{5, 5}, {35, 5}, {35, 35}, {5, 35}};
    solid->FillArea(*one.graphics, square, 4);
    EXPECT_EQ(one.Count(kBlue), 900);

    const auto two = WrittenSymbol([](CCgmWriter& w) {
        w.InteriorStyle(1).FillColour(4).Polygon({{0, 0}, {10, 0}, {0, 10}}).Polygon({{0, 0}, {10, 0}, {0, 10}});
    });
    EXPECT_EQ(two->BrushCount(), 2u);
    CCanvas none(40, 40);
    two->FillArea(*none.graphics, square, 4);
    EXPECT_EQ(none.Count(kWhite), 1600);
}

TEST(CgmSymbol, PlacesAndTurnsThatAreNotNumbersDrawNothingAndSpoilNothing)
{
    const auto symbol = WrittenSymbol([](CCgmWriter& w) {
        w.InteriorStyle(1).FillColour(2).Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}).Ellipse({50, 50}, {80, 50}, {50, 60});
    });
    CCanvas canvas(40, 40);
    const float nan = std::nanf("");
    symbol->Draw(*canvas.graphics, {nan, 10}, 0, kDpi);
    symbol->Draw(*canvas.graphics, {10, 10}, nan, kDpi);
    symbol->Draw(*canvas.graphics, {10, 10}, INFINITY, kDpi);
    EXPECT_EQ(canvas.Count(kWhite), 1600);
    EXPECT_TRUE(canvas.graphics->GetTransform().IsIdentity());
    // The graphics still draws.
    symbol->Draw(*canvas.graphics, {5, 35}, 0, kDpi);
    EXPECT_EQ(canvas.At(7, 33), kRed);
    EXPECT_EQ(canvas.graphics->GetLastStatus(), plat::gdi::Status::Ok);
}

TEST(CgmSymbol, DecoderFailuresLeaveNoSymbol)
{
    // A CMYK colour model makes the first direct colour fail.
    CCgmWriter w;
    w.ColourModel(4).BeginPictureBody().ColourSelectionMode(1).LineColour(0xFF112233u).Polyline({{0, 0}, {9, 0}}).EndPicture();
    const vpf::CCgmBaseFile file = cgmtestsupport::Parsed(w.Bytes());
    std::unique_ptr<CCgmSymbol> symbol;
    const auto f = cgmtestsupport::FailureOf([&] { symbol = std::make_unique<CCgmSymbol>(file); });
    EXPECT_EQ(f.problem, L"CMKY not implemented");
    EXPECT_EQ(symbol, nullptr);
}

} // namespace cgmsymbol_test
