#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <plat/Text.h>
#include <vpf/CgmLine.h>

#include "CgmDrawTestSupport.h"

namespace cgmline_test {

using cgmdrawtest::CCanvas;
using cgmdrawtest::kBlue;
using cgmdrawtest::kDpi;
using cgmdrawtest::kGreen;
using cgmdrawtest::kPxPerMm;
using cgmdrawtest::kRed;
using cgmdrawtest::kWhite;
using cgmdrawtest::WrittenSymbol;
using cgmtest::CCgmWriter;
using vpf::CCgmLine;
using vpf::CCgmSymbol;

constexpr int kTransparentIndex = 0xFFFF;

struct SElem {
    int type = 0;
    double length = 1.0;
    double displacement = 0;
    std::string symbol;
    double scale = 1.0;
    int orientation = 1;
    double angle = 0;
};

struct SComp {
    double width = 0.8;
    int colour = 2; // red
    int anchor = 0;
    int iteration = 0;
    double phase = 0;
    std::vector<SElem> elements;
};

SElem Line(double mm, double displacement = 0)
{
    SElem e;
    e.type = 1;
    e.length = mm;
    e.displacement = displacement;
    return e;
}
SElem Gap(double mm)
{
    SElem e;
    e.length = mm;
    return e;
}
SElem Symbol(const std::string& file, double scale = 1.0, int orientation = 1)
{
    SElem e;
    e.type = 2;
    e.symbol = file;
    e.scale = scale;
    e.orientation = orientation;
    return e;
}

vpf::CCgmBaseFile LineStyleFile(const std::vector<SComp>& components)
{
    CCgmWriter w = cgmtest::SymbolFrame("line", 16);
    cgmdrawtest::StandardColours(w);
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    for (const SComp& c : components) {
        w.BeginApplicationStructure("c", "LineStyleComponent")
            .BeginApplicationStructureBody()
            .AttributeReal("LineWidth", c.width)
            .AttributeIndex("LineColor", c.colour)
            .AttributeInteger("StartAnchor", c.anchor)
            .AttributeInteger("IterationType", c.iteration)
            .AttributeReal("StartPhase", c.phase);
        for (const SElem& e : c.elements) {
            w.BeginApplicationStructure("e", "LineComponentElement")
                .BeginApplicationStructureBody()
                .AttributeInteger("ElementType", e.type)
                .AttributeReal("ElementLength", e.length)
                .AttributeReal("VerticalDisplacement", e.displacement)
                .AttributeReal("SymbolScale", e.scale)
                .AttributeInteger("SymbolOrientation", e.orientation)
                .AttributeReal("SymbolInitialAngle", e.angle);
            if (!e.symbol.empty())
                w.AttributeString("SymbolDefinition", e.symbol);
            w.EndApplicationStructure();
        }
        w.EndApplicationStructure();
    }
    w.EndApplicationStructure();
    return cgmtestsupport::Parsed(cgmtestsupport::Finish(w), L"5001");
}

// The symbols the line styles use: 5107 a blue box 2 x 1 mm from its origin
// along x; 31 a red triangle 2 mm long pointing along x about its origin
// (extent from -1 mm); 20 a green box whose first pen is transparent.
const vpf::CgmSymbolMap& Symbols()
{
    static const vpf::CgmSymbolMap symbols = [] {
        vpf::CgmSymbolMap map;
        map[5107] = WrittenSymbol(
            [](CCgmWriter& w) {
                w.InteriorStyle(1).FillColour(4).EdgeColour(4).EdgeWidth(1).Polygon(
                    {{0, -50}, {200, -50}, {200, 50}, {0, 50}});
            },
            0.01, {0, -50}, {200, 50}, L"5107");
        map[31] = WrittenSymbol(
            [](CCgmWriter& w) {
                w.InteriorStyle(1).FillColour(2).EdgeColour(2).EdgeWidth(1).Polygon({{-100, -60}, {100, 0}, {-100, 60}});
            },
            0.01, {-100, -60}, {100, 60}, L"0031");
        map[20] = WrittenSymbol(
            [](CCgmWriter& w) {
                w.Polyline({{0, 0}, {10, 0}}).InteriorStyle(1).FillColour(3).EdgeColour(3).Polygon(
                    {{0, -50}, {200, -50}, {200, 50}, {0, 50}});
            },
            0.01, {0, -50}, {200, 50}, L"0020");
        return map;
    }();
    return symbols;
}

// The polyline the line styles are drawn along: a long leg east, a sharp
// vertex turning back west-north-west, and a short last segment.
const std::vector<plat::gdi::PointF> kPath = {{40, 150}, {380, 150}, {180, 50}, {170, 45}};

struct SAt {
    double x = 0;
    double y = 0;
    double ux = 0; // direction of travel
    double uy = 0;
};

// The point at arc length s along the path (beyond its ends along the first
// and last segments).
SAt AlongPath(double s)
{
    for (size_t i = 1; i < kPath.size(); ++i) {
        const double dx = kPath[i].X - kPath[i - 1].X, dy = kPath[i].Y - kPath[i - 1].Y;
        const double length = std::hypot(dx, dy);
        if (s <= length || i + 1 == kPath.size() || (s < 0 && i == 1))
            return {kPath[i - 1].X + s * dx / length, kPath[i - 1].Y + s * dy / length, dx / length, dy / length};
        s -= length;
    }
    return {};
}

double PathLength()
{
    double total = 0;
    for (size_t i = 1; i < kPath.size(); ++i)
        total += std::hypot(kPath[i].X - kPath[i - 1].X, kPath[i].Y - kPath[i - 1].Y);
    return total;
}

std::unique_ptr<CCgmLine> Drawn(CCanvas& canvas, const std::vector<SComp>& components, const std::string& picture)
{
    auto line = std::make_unique<CCgmLine>(LineStyleFile(components), Symbols());
    line->Draw(*canvas.graphics, kPath.data(), int(kPath.size()), kDpi);
    EXPECT_EQ(canvas.graphics->GetLastStatus(), plat::gdi::Status::Ok);
    canvas.Save(picture);
    return line;
}

// Samples the centre line every pixel from s0 to s1 and counts the samples
// whose colour is not the one expected (ink where on(s), else white),
// skipping those within margin pixels of a change of on(s) and near the
// vertices.
int Mismatches(CCanvas& canvas, double s0, double s1, const std::function<bool(double)>& on, uint32_t ink,
               double margin = 2.0)
{
    const double vertex1 = 340, vertex2 = 340 + std::hypot(200.0, 100.0);
    int bad = 0;
    for (double s = s0; s <= s1; s += 1.0) {
        if (std::fabs(s - vertex1) < 20 || std::fabs(s - vertex2) < 8)
            continue;
        if (on(s - margin) != on(s) || on(s + margin) != on(s))
            continue;
        const SAt at = AlongPath(s);
        const uint32_t c = canvas.AtF(at.x, at.y);
        bad += c != (on(s) ? ink : kWhite);
    }
    return bad;
}

TEST(CgmLine, ClosingTwoPointLineIsTheSimpleStyle)
{
    // (0, 0) to (15000, 0) ending the picture, 100 VDC units of 0.01 mm
    // wide: one solid red line 1 mm wide.
    CCgmWriter w = cgmtest::SymbolFrame("simple", 16);
    cgmdrawtest::StandardColours(w).LineColour(2).LineWidth(100).Polyline({{0, 0}, {15000, 0}});
    const vpf::CCgmBaseFile file = cgmtestsupport::Parsed(cgmtestsupport::Finish(w), L"0300");
    ASSERT_TRUE(CCgmLine::IsLineStyle(file));
    const CCgmLine line(file, Symbols());
    EXPECT_EQ(line.Name(), L"0300");
    EXPECT_EQ(line.UnitScale(), 1.0f);
    ASSERT_EQ(line.Components().size(), 1u);
    const auto& c = line.Components()[0];
    EXPECT_EQ(c.kind, CCgmLine::E_Continuous);
    EXPECT_EQ(c.colour, kRed);
    EXPECT_FLOAT_EQ(c.width, 1.0f);
    EXPECT_EQ(c.firstElement, -1);

    CCanvas canvas(420, 200);
    line.Draw(*canvas.graphics, kPath.data(), int(kPath.size()), kDpi);
    canvas.Save("line-simple");
    // 3.8 pixels across the first leg; the whole path inked.
    EXPECT_NEAR(canvas.Count(kRed, 200, 140, 201, 160), 4, 1);
    EXPECT_EQ(Mismatches(canvas, 0, PathLength(), [](double) { return true; }, kRed), 0);
}

TEST(CgmLine, IsLineStyleAndTheClosingLineRule)
{
    using Body = std::function<void(CCgmWriter&)>;
    struct SCase {
        const char* name;
        Body body;
        bool lineStyle;
        bool builds; // the closing line alone makes the style, whatever came before
    };
    const SCase cases[] = {
        {"closing line", [](CCgmWriter& w) { w.Polyline({{0, 0}, {15000, 0}}); }, true, true},
        {"towards the origin", [](CCgmWriter& w) { w.Polyline({{-800, 0}, {0, 0}}); }, true, true},
        {"followed by LINE COLOUR", [](CCgmWriter& w) { w.Polyline({{0, 0}, {15000, 0}}).LineColour(2); }, false, false},
        {"neither end at x = 0", [](CCgmWriter& w) { w.Polyline({{-100, 0}, {100, 0}}); }, false, false},
        {"off the x axis", [](CCgmWriter& w) { w.Polyline({{0, 5}, {100, 5}}); }, false, false},
        {"three points", [](CCgmWriter& w) { w.Polyline({{0, 0}, {50, 0}, {100, 0}}); }, false, false},
        {"one point twice", [](CCgmWriter& w) { w.Polyline({{0, 0}, {0, 0}}); }, false, false},
        {"after a polygon",
         [](CCgmWriter& w) { w.Polygon({{0, 0}, {9, 0}, {0, 9}}).Polyline({{0, 0}, {100, 0}}); }, false, true},
        {"after a circle", [](CCgmWriter& w) { w.Circle({0, 0}, 5).Polyline({{0, 0}, {100, 0}}); }, false, true},
        {"after an elliptical arc",
         [](CCgmWriter& w) {
             w.EllipticalArc({0, 0}, {20, 0}, {0, 10}, {1, 0}, {0, 1}).Polyline({{0, 0}, {100, 0}});
         },
         false, true},
        {"no primitives", [](CCgmWriter& w) { w.LineColour(2); }, false, false},
    };
    for (const SCase& c : cases) {
        CCgmWriter w = cgmtest::SymbolFrame("case", 16);
        cgmdrawtest::StandardColours(w);
        c.body(w);
        const vpf::CCgmBaseFile file = cgmtestsupport::Parsed(cgmtestsupport::Finish(w));
        EXPECT_EQ(CCgmLine::IsLineStyle(file), c.lineStyle) << c.name;
        const auto f = cgmtestsupport::FailureOf([&] { CCgmLine line(file, Symbols()); });
        EXPECT_EQ(f.thrown, !c.builds) << c.name;
        if (f.thrown) {
            EXPECT_EQ(f.problem, L"Nothing to draw for line") << c.name;
            EXPECT_EQ(f.detail, L"") << c.name;
            EXPECT_EQ(f.source, L"CgmLine") << c.name;
        }
    }
    // A description makes a line style whatever the picture draws.
    EXPECT_TRUE(CCgmLine::IsLineStyle(LineStyleFile({{0.5, 2, 0, 0, 0, {Line(2), Gap(1)}}})));
    // One without drawable elements, and no closing line, draws nothing.
    const auto f = cgmtestsupport::FailureOf([] { CCgmLine line(LineStyleFile({{0.5, 2, 0, 0, 0, {Line(-1)}}}), Symbols()); });
    EXPECT_EQ(f.problem, L"Nothing to draw for line");
}

TEST(CgmLine, SymbolDefinitionsNameSymbolsByTheNumberBeforeTheDot)
{
    const CCgmLine line(LineStyleFile({{0.5, 2, 0, 0, 0, {Symbol("5107.cgm"), Symbol("0x1F.cgm", 1.5), Symbol("31")}}}),
                        Symbols());
    ASSERT_EQ(line.SymbolRefs().size(), 3u);
    EXPECT_EQ(line.SymbolRefs()[0].symbol, Symbols().at(5107).get());
    EXPECT_EQ(line.SymbolRefs()[1].symbol, Symbols().at(31).get());
    EXPECT_EQ(line.SymbolRefs()[2].symbol, Symbols().at(31).get());
    EXPECT_EQ(line.SymbolRefs()[1].scale, 1.5);
    // Offsets and lengths are the extents in millimetres times the symbol
    // scale: 5107 from 0 over 2 mm, 31 from -1 mm (offset 1.5 mm) over 3 mm.
    ASSERT_EQ(line.Elements().size(), 3u);
    EXPECT_NEAR(line.Elements()[0].offset, 0, 1e-6);
    EXPECT_NEAR(line.Elements()[0].length, 2.0, 1e-6);
    EXPECT_NEAR(line.Elements()[1].offset, 1.5, 1e-6);
    EXPECT_NEAR(line.Elements()[1].length, 3.0, 1e-6);
    EXPECT_EQ(line.Elements()[1].symbolRef, 1);

    for (const char* name : {"5a.cgm", "77.cgm", ".cgm5107", "-5107.cgm"}) {
        const auto f = cgmtestsupport::FailureOf(
            [&] { CCgmLine bad(LineStyleFile({{0.5, 2, 0, 0, 0, {Symbol(name)}}}), Symbols()); });
        EXPECT_EQ(f.problem, L"Symbol not found for line") << name;
        EXPECT_EQ(f.detail, plat::text::FromUtf8(name));
        EXPECT_EQ(f.source, L"CgmLine");
    }
}

TEST(CgmLine, ParseNumberNarrow)
{
    struct SCase {
        const char* text;
        int base;
        int number;
        int result;
    };
    const SCase cases[] = {
        {"5107", 0, 5107, CCgmLine::E_Read},   {"0x1F", 0, 31, CCgmLine::E_Read},
        {"000x1f", 0, 31, CCgmLine::E_Read},   {"0012", 0, 12, CCgmLine::E_Read},
        {"0012", 8, 10, CCgmLine::E_Read},     {"000", 0, 0, CCgmLine::E_Read},
        {"  -42", 10, -42, CCgmLine::E_Read},  {"+7", 0, 7, CCgmLine::E_Read},
        {"ff", 16, 255, CCgmLine::E_Read},     {"0x10", 16, 16, CCgmLine::E_Read},
        {"2147483647", 0, 2147483647, CCgmLine::E_Read},
        {"-2147483648", 0, INT32_MIN, CCgmLine::E_Read},
        {"2147483648", 0, 0, CCgmLine::E_NotANumber},
        {"5a", 0, 0, CCgmLine::E_NotANumber},  {"12 ", 0, 0, CCgmLine::E_NotANumber},
        {"0x", 0, 0, CCgmLine::E_NotANumber},  {"-", 0, 0, CCgmLine::E_NotANumber},
        {"  ", 0, 0, CCgmLine::E_NotANumber},  {"19", 8, 0, CCgmLine::E_NotANumber},
        {"5", 1, 0, CCgmLine::E_NotANumber},   {"", 0, 0, CCgmLine::E_Empty},
    };
    for (const SCase& c : cases) {
        int result = -1;
        EXPECT_EQ(CCgmLine::ParseNumberNarrow(c.text, c.base, result), c.number) << c.text;
        EXPECT_EQ(result, c.result) << c.text << " base " << c.base;
    }
    int result = -1;
    EXPECT_EQ(CCgmLine::ParseNumberNarrow(nullptr, 0, result), 0);
    EXPECT_EQ(result, CCgmLine::E_NoText);
}

TEST(CgmLine, ComponentsFromTheDescription)
{
    // The shared fixture: a component without elements adds nothing; the
    // second is a repeated pattern of a gap, a line and a symbol.
    const vpf::CCgmBaseFile fixture = cgmtestsupport::Parsed(cgmtestsupport::LineStyleFixture());
    const CCgmLine shared(fixture, Symbols());
    ASSERT_EQ(shared.Components().size(), 1u);
    const auto& c = shared.Components()[0];
    EXPECT_EQ(c.kind, CCgmLine::E_Repeated);
    EXPECT_EQ(c.firstElement, 0);
    EXPECT_EQ(c.elementCount, 3);
    EXPECT_EQ(c.colour, 0xFF00A0A0u);
    EXPECT_FLOAT_EQ(c.width, 1.0f);
    ASSERT_EQ(shared.Elements().size(), 3u);
    EXPECT_EQ(shared.Elements()[0].kind, CCgmLine::E_Gap);
    EXPECT_FLOAT_EQ(shared.Elements()[0].length, 2.0f);
    EXPECT_EQ(shared.Elements()[1].kind, CCgmLine::E_Line);
    EXPECT_FLOAT_EQ(shared.Elements()[1].displacement, -0.5f);
    EXPECT_FLOAT_EQ(shared.Elements()[2].length, 1.5f);
    EXPECT_EQ(shared.SymbolRefs()[0].orientation, 0);
    EXPECT_EQ(shared.SymbolRefs()[0].initialAngle, 90.0);

    // Anchors and iteration types give the kinds (an anchor outside 0 to 2
    // counts as 0); zero-length lines are components of their own, in
    // place; the anchor-0 iteration-1 phase ends the pattern at the start.
    const CCgmLine line(LineStyleFile({
                            {0.5, 2, 1, 1, 0, {Line(2)}},
                            {0.5, 2, 2, 0, 0, {Line(2)}},
                            {0.5, 2, 0, 1, 1.0, {Line(2), Gap(1.5)}},
                            {0.5, 2, 7, 0, 0, {Line(2)}},
                            {0.5, 2, 7, 1, 0, {Line(2)}},
                            {0.25, 3, 0, 0, 0.5, {Line(0, 3), Line(0), Line(1)}},
                        }),
                        Symbols());
    std::vector<int> kinds;
    for (const auto& k : line.Components())
        kinds.push_back(k.kind);
    EXPECT_EQ(kinds, (std::vector<int>{3, 4, 2, 5, 2, 1, 0, 5}));
    EXPECT_NEAR(line.Components()[2].phase, (1.0 - 3.5) * 1.0001, 1e-6);
    const auto& parallel = line.Components()[5];
    EXPECT_FLOAT_EQ(parallel.displacement, 3.0f);
    EXPECT_FLOAT_EQ(parallel.phase, 0.5f);
    EXPECT_FLOAT_EQ(parallel.width, 0.25f);
    EXPECT_EQ(parallel.colour, kGreen);
    EXPECT_EQ(parallel.elementCount, 0);
    EXPECT_EQ(line.Components()[7].firstElement, 6);
    EXPECT_EQ(line.Components()[7].elementCount, 1);
}

TEST(CgmLine, DashesContinueAcrossTheVertex)
{
    // 3.6 mm dashes every 5.4 mm from the start to the end.
    CCanvas canvas(420, 200);
    const auto line = Drawn(canvas, {{0.8, 2, 0, 0, 0, {Line(3.6), Gap(1.8)}}}, "line-dashes");
    ASSERT_EQ(line->Components().size(), 1u);
    EXPECT_EQ(line->Components()[0].kind, CCgmLine::E_Repeated);
    const double period = 5.4 * kPxPerMm, dash = 3.6 * kPxPerMm;
    auto on = [&](double s) { return s >= 0 && s <= PathLength() && std::fmod(s, period) < dash; };
    EXPECT_EQ(Mismatches(canvas, 0, PathLength(), on, kRed), 0);
    // About 3 pixels wide.
    EXPECT_NEAR(canvas.Count(kRed, 41, 140, 42, 160), 3, 1);
}

TEST(CgmLine, SymbolOrientationAlongTheLineOrFixed)
{
    // Triangles 4 mm long every 10 mm; on the second leg (travelling
    // west-north-west) orientation 1 points them along the travel,
    // orientation 0 keeps them pointing east.
    for (int orientation : {0, 1}) {
        CCanvas canvas(420, 200);
        Drawn(canvas, {{0.8, 2, 0, 0, 0, {Symbol("31.cgm", 2.0, orientation), Gap(6)}}},
              "line-orientation-" + std::to_string(orientation));
        const double s = 12 * 10 * kPxPerMm + 2 * kPxPerMm; // the centre of the 13th
        const SAt at = AlongPath(s);
        ASSERT_LT(at.ux, 0);
        const double ux = orientation == 1 ? at.ux : 1.0, uy = orientation == 1 ? at.uy : 0.0;
        auto sample = [&](double along, double across) {
            return canvas.AtF(at.x + along * ux - across * uy, at.y + along * uy + across * ux);
        };
        const double a = 1.2 * kPxPerMm, b = 0.7 * kPxPerMm;
        EXPECT_EQ(sample(-a, b), kRed) << orientation;
        EXPECT_EQ(sample(-a, -b), kRed) << orientation;
        EXPECT_EQ(sample(a, b), kWhite) << orientation;
        EXPECT_EQ(sample(a, -b), kWhite) << orientation;
    }
}

TEST(CgmLine, SymbolThatDoesNotFitBeforeTheVertexIsDrawnAsLinePieces)
{
    // A 4 mm box starting 1 mm before the vertex: red line pieces on both
    // sides of it, no box.
    CCanvas canvas(420, 200);
    const double phase = (340 - kPxPerMm) / kPxPerMm;
    Drawn(canvas, {{0.8, 2, 0, 0, phase, {Symbol("5107.cgm", 2.0), Gap(100)}}}, "line-symbol-cut-at-vertex");
    EXPECT_EQ(canvas.Count(kBlue), 0);
    EXPECT_EQ(canvas.At(378, 150), kRed);
    const SAt after = AlongPath(340 + 8);
    EXPECT_EQ(canvas.AtF(after.x, after.y), kRed);
    const SAt beyond = AlongPath(340 + 4 * kPxPerMm + 4);
    EXPECT_EQ(canvas.AtF(beyond.x, beyond.y), kWhite);
    EXPECT_EQ(canvas.At(370, 150), kWhite);

    // The same box where it fits is drawn in its own colour.
    CCanvas fits(420, 200);
    Drawn(fits, {{0.8, 2, 0, 0, 0, {Symbol("5107.cgm", 2.0), Gap(100)}}}, "line-symbol-fits");
    // Two of them, the second 100 mm on, on the second leg.
    EXPECT_NEAR(fits.Count(kBlue), 2 * 15 * 8, 50);
    EXPECT_EQ(fits.Count(kRed), 0);
}

TEST(CgmLine, NegativeGapPullsTheSecondSymbolBack)
{
    CCanvas canvas(420, 200);
    Drawn(canvas, {{0.8, 2, 0, 0, 0, {Symbol("5107.cgm"), Gap(-0.3), Symbol("5107.cgm"), Gap(20)}}},
          "line-negative-gap");
    // Two 2 mm boxes overlapping by 0.3 mm: 3.7 mm of blue from the start.
    int run = 0;
    while (canvas.At(40 + run, 150) == kBlue)
        ++run;
    EXPECT_NEAR(run, 3.7 * kPxPerMm, 1.0);
    EXPECT_EQ(canvas.At(int(40 + 3.7 * kPxPerMm + 2), 150), kWhite);
    // The next round 20 mm on.
    EXPECT_EQ(canvas.AtF(40 + 23.7 * kPxPerMm + 2, 150), kBlue);
}

TEST(CgmLine, AnchorsPlaceOnePatternAtTheMiddleBeyondTheEndOrBeforeTheStart)
{
    {
        // Anchor 1: one box whose left edge is at half the length.
        CCanvas canvas(420, 200);
        Drawn(canvas, {{0.8, 2, 1, 1, 0, {Symbol("5107.cgm", 2.0)}}}, "line-anchor-1");
        const double x = 40 + PathLength() / 2;
        EXPECT_EQ(canvas.AtF(x + 2, 150), kBlue);
        EXPECT_EQ(canvas.AtF(x + 4 * kPxPerMm - 2, 150), kBlue);
        EXPECT_EQ(canvas.AtF(x - 2, 150), kWhite);
        EXPECT_EQ(canvas.AtF(x + 4 * kPxPerMm + 2, 150), kWhite);
        EXPECT_NEAR(canvas.Count(kBlue), 15 * 8, 30);
    }
    {
        // Anchor 2: the pattern from the last point on, along the last
        // segment's direction and no longer than it (11 pixels).
        CCanvas canvas(420, 200);
        Drawn(canvas, {{0.8, 2, 2, 0, 0, {Line(2), Gap(1), Line(2)}}}, "line-anchor-2");
        const SAt end = AlongPath(PathLength());
        const double last = std::hypot(10.0, 5.0);
        auto beyond = [&](double d) { return canvas.AtF(end.x + d * end.ux, end.y + d * end.uy); };
        EXPECT_EQ(beyond(3), kRed);
        EXPECT_EQ(beyond(2 * kPxPerMm + 2), kWhite);
        EXPECT_EQ(beyond(last + 3), kWhite);
        EXPECT_EQ(Mismatches(canvas, 0, PathLength() - 2, [](double) { return false; }, kRed), 0);
    }
    {
        // Anchor 0, iteration 1: the pattern once, ending at the start.
        CCanvas canvas(420, 200);
        Drawn(canvas, {{0.8, 2, 0, 1, 0, {Line(3), Gap(1), Line(2)}}}, "line-anchor-0-iteration-1");
        const double start = 40 - 6 * kPxPerMm;
        auto on = [&](double s) {
            const double x = s - start;
            return x >= 0 && (x < 3 * kPxPerMm || (x >= 4 * kPxPerMm && x < 6 * kPxPerMm));
        };
        int bad = 0;
        for (double x = 5; x < 120; x += 1.0)
            if (on(x - 2) == on(x) && on(x + 2) == on(x))
                bad += canvas.AtF(x, 150) != (on(x) ? kRed : kWhite);
        EXPECT_EQ(bad, 0);
    }
}

TEST(CgmLine, ZeroLengthLineElementDisplacedToTheRight)
{
    // 3 mm to the right of the direction of travel on the screen.
    CCanvas canvas(420, 200);
    const auto line = Drawn(canvas, {{0.8, 2, 0, 0, 0, {Line(0, 3)}}}, "line-displaced-3mm");
    ASSERT_EQ(line->Components().size(), 1u);
    EXPECT_EQ(line->Components()[0].kind, CCgmLine::E_Parallel);
    const double d = 3 * kPxPerMm;
    EXPECT_EQ(canvas.AtF(200, 150 + d), kRed);
    EXPECT_EQ(canvas.AtF(200, 150), kWhite);
    EXPECT_EQ(canvas.AtF(200, 150 - d), kWhite);
    const SAt mid = AlongPath(340 + 110);
    EXPECT_EQ(canvas.AtF(mid.x - d * mid.uy, mid.y + d * mid.ux), kRed);
    EXPECT_EQ(canvas.AtF(mid.x + d * mid.uy, mid.y - d * mid.ux), kWhite);
}

TEST(CgmLine, TransparentLineColourTakesTheFirstSymbolsFirstColour)
{
    CCanvas canvas(420, 200);
    const auto line = Drawn(canvas, {{0.8, kTransparentIndex, 0, 0, 0, {Line(2), Gap(1), Symbol("20.cgm"), Gap(1)}}},
                            "line-colour-from-symbol");
    ASSERT_EQ(line->Components().size(), 1u);
    EXPECT_EQ(line->Components()[0].colour, kGreen);
    // The dashes are drawn in it.
    EXPECT_EQ(canvas.AtF(40 + kPxPerMm, 150), kGreen);
    // With no symbol the component stays transparent.
    const CCgmLine none(LineStyleFile({{0.8, kTransparentIndex, 0, 0, 0, {Line(2)}}}), Symbols());
    EXPECT_EQ(none.Components()[0].colour, 0u);
}

TEST(CgmLine, DegenerateInputsDrawNothingOrSkipTheirEmptySegments)
{
    const CCgmLine dashes(LineStyleFile({{0.8, 2, 0, 0, 0, {Line(3.6), Gap(1.8)}},
                                         {0.8, 4, 0, 0, 0, {Line(0, 2)}},
                                         {0.8, 3, 1, 1, 0, {Line(2), Symbol("5107.cgm"), Line(2)}}}),
                          Symbols());
    // One point: nothing.
    CCanvas one(100, 100);
    dashes.Draw(*one.graphics, kPath.data(), 1, kDpi);
    EXPECT_EQ(one.Count(kWhite), 10000);
    // A repeated point changes nothing.
    const std::vector<plat::gdi::PointF> repeated = {{40, 150}, {40, 150}, {380, 150}, {380, 150}, {180, 50}, {170, 45}};
    CCanvas a(420, 200), b(420, 200);
    dashes.Draw(*a.graphics, kPath.data(), int(kPath.size()), kDpi);
    dashes.Draw(*b.graphics, repeated.data(), int(repeated.size()), kDpi);
    EXPECT_TRUE(a.Pixels() == b.Pixels());
    EXPECT_GT(a.Count(kBlue), 1000);

    // Orientation 2 leaves a blank of the symbol's width between the lines.
    CCanvas blank(420, 200);
    Drawn(blank, {{0.8, 3, 1, 1, 0, {Line(2), Symbol("5107.cgm", 1.0, 2), Line(2)}}}, "line-orientation-2");
    const double x = 40 + PathLength() / 2;
    EXPECT_EQ(blank.AtF(x + 1 * kPxPerMm, 150), kGreen);
    EXPECT_EQ(blank.AtF(x + 3 * kPxPerMm, 150), kWhite);
    EXPECT_EQ(blank.AtF(x + 5 * kPxPerMm, 150), kGreen);
    EXPECT_EQ(blank.Count(kBlue), 0);
}

TEST(CgmLine, ValuesThatAreNotNumbersDrawNothingAndSpoilNothing)
{
    // A symbol turned by NaN degrees and a line displaced by NaN mm are left
    // out; the continuous line after them is drawn.
    SElem turned = Symbol("31.cgm");
    turned.angle = std::nan("");
    CCanvas canvas(420, 200);
    Drawn(canvas,
          {{0.8, 2, 0, 0, 0, {turned, Gap(5)}}, {0.8, 4, 0, 0, 0, {Line(2, std::nan("")), Gap(1)}},
           {0.8, 3, 0, 0, 0, {Line(0)}}},
          "line-not-numbers");
    EXPECT_EQ(canvas.Count(kRed), 0);
    EXPECT_EQ(canvas.Count(kBlue), 0);
    EXPECT_EQ(Mismatches(canvas, 0, PathLength(), [](double) { return true; }, kGreen), 0);
}

TEST(CgmLine, PatternsThatUseUpNoLengthEndTheirWalk)
{
    // Zero-length gaps, and a 1 mm line with a -2 mm gap, repeated: each
    // round uses up no length, so the walk ends after one.
    CCanvas zero(420, 200);
    Drawn(zero, {{0.8, 2, 0, 0, 0, {Gap(0), Gap(0)}}}, "line-zero-length-elements");
    EXPECT_EQ(zero.Count(kWhite), 420 * 200);

    CCanvas back(420, 200);
    Drawn(back, {{0.8, 2, 0, 0, 0, {Line(1), Gap(-2)}}}, "line-negative-round");
    EXPECT_EQ(back.At(41, 150), kRed);
    EXPECT_EQ(back.AtF(40 + kPxPerMm + 3, 150), kWhite);

    // Gaps that give back exactly what the line takes.
    CCanvas even(420, 200);
    Drawn(even, {{0.8, 2, 0, 0, 0, {Line(1), Gap(-1)}}}, "line-even-round");
    EXPECT_EQ(even.AtF(40 + kPxPerMm + 3, 150), kWhite);
}

} // namespace cgmline_test
