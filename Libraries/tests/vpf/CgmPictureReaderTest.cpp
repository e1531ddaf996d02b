#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <plat/Text.h>
#include <vpf/CgmPictureReader.h>

#include "CgmTestSupport.h"

namespace cgmpicturereader_test {

using cgmtest::CCgmParams;
using cgmtest::CCgmWriter;
using cgmtestsupport::Finish;
using cgmtestsupport::Parsed;
using vpf::CCgmBaseFile;
using vpf::CCgmPictureReader;
using vpf::CgmCode;
using vpf::ECgmElement;

constexpr uint32_t kBlack = 0xFF000000u;

// Steps to the first element of the code; false when the picture ends first.
bool StepTo(CCgmPictureReader& reader, ECgmElement element)
{
    while (reader.Next())
        if (reader.CurrentCode() == CgmCode(element))
            return true;
    return false;
}

uint32_t PixelOf(const plat::gdi::Bitmap& bitmap, int x, int y)
{
    plat::gdi::ARGB c = 0;
    EXPECT_EQ(bitmap.GetPixel(x, y, c), plat::gdi::Status::Ok);
    return c;
}

TEST(CgmPictureReader, Nav1PictureSteps994ElementsThenEnds)
{
    const CCgmBaseFile file(plat::text::FromUtf8(cgmtestsupport::SampleCgm("nav1.cgm").string()));
    CCgmPictureReader reader(file);
    EXPECT_EQ(reader.CurrentCode(), CgmCode(ECgmElement::E_BeginPictureBody));
    int steps = 0, polylines = 0;
    while (reader.Next()) {
        ++steps;
        polylines += reader.CurrentCode() == CgmCode(ECgmElement::E_Polyline);
    }
    EXPECT_EQ(steps, 994);
    EXPECT_EQ(polylines, 434);
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.CurrentCode(), CgmCode(ECgmElement::E_EndPicture));
    // Its last attributes (element 999 sets the width, 975 the direct
    // colour black, 983 the fill colour).
    EXPECT_EQ(reader.LineWidth(), 8);
    EXPECT_EQ(reader.LineColour(), kBlack);
    EXPECT_EQ(reader.FillColour(), kBlack);
}

TEST(CgmPictureReader, InitialStateAndEmptyPictures)
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("empty", 255);
    const CCgmBaseFile file = Parsed(Finish(w));
    CCgmPictureReader reader(file);
    EXPECT_EQ(reader.ColourTable().size(), 255u);
    EXPECT_EQ(reader.ColourTable()[254], kBlack);
    EXPECT_EQ(reader.LineColour(), 0u);
    EXPECT_EQ(reader.LineType(), 1);
    EXPECT_EQ(reader.LineWidth(), 2);
    EXPECT_EQ(reader.InteriorStyle(), 0);
    EXPECT_EQ(reader.PatternCount(), 0u);
    EXPECT_EQ(reader.PatternIndex(), 0);
    EXPECT_EQ(reader.PatternHeight(), 16);
    EXPECT_EQ(reader.PatternWidth(), 16);
    EXPECT_EQ(reader.FillColour(), 0u);
    EXPECT_EQ(reader.EdgeColour(), 0u);
    EXPECT_EQ(reader.EdgeType(), 1);
    EXPECT_EQ(reader.EdgeWidth(), 2);
    EXPECT_FALSE(reader.EdgeVisible());
    EXPECT_EQ(reader.LineCap(), 2);
    EXPECT_EQ(reader.DashCap(), 2);
    EXPECT_EQ(reader.LineJoin(), 2);
    EXPECT_EQ(reader.LineTypeContinuation(), 1);
    EXPECT_TRUE(reader.Transparency());
    // Nothing between BEGIN PICTURE BODY and END PICTURE.
    EXPECT_FALSE(reader.Next());

    // No elements at all; and a picture body after its END PICTURE.
    const CCgmBaseFile none = Parsed({});
    CCgmPictureReader emptyReader(none);
    EXPECT_EQ(emptyReader.CurrentCode(), -1);
    EXPECT_TRUE(emptyReader.ReadPoints().empty());
    EXPECT_FALSE(emptyReader.Next());
    CCgmWriter backwards;
    backwards.EndPicture().LineWidth(9).BeginPictureBody();
    const CCgmBaseFile b = Parsed(backwards.Bytes());
    CCgmPictureReader backwardsReader(b);
    EXPECT_FALSE(backwardsReader.Next());
    EXPECT_EQ(backwardsReader.LineWidth(), 2);

    // A huge MAXIMUM COLOUR INDEX: the table is capped, the rest is black.
    CCgmWriter huge;
    huge.ColourIndexPrecision(32)
        .MaximumColourIndex(0xFFFFFFFFu)
        .ColourSelectionMode(0)
        .BeginPictureBody()
        .ColourTable(65535, {0xFF0000AAu, 0xFF0000BBu})
        .LineColour(70000)
        .FillColour(65535)
        .EndPicture();
    const CCgmBaseFile h = Parsed(huge.Bytes());
    CCgmPictureReader hugeReader(h);
    EXPECT_EQ(hugeReader.ColourTable().size(), vpf::kCgmMaxColourTable);
    while (hugeReader.Next()) {
    }
    EXPECT_EQ(hugeReader.LineColour(), kBlack);
    EXPECT_EQ(hugeReader.FillColour(), 0xFF0000AAu);
    EXPECT_EQ(hugeReader.FirstIndexPastTable(), std::optional<uint32_t>(70000));
}

TEST(CgmPictureReader, AttributesOfThePointSymbol)
{
    const CCgmBaseFile file = Parsed(cgmtestsupport::PointSymbolFixture());
    CCgmPictureReader reader(file);
    ASSERT_TRUE(StepTo(reader, ECgmElement::E_Polyline));
    EXPECT_EQ(reader.ColourTable().size(), 16u);
    EXPECT_EQ(reader.ColourTable()[2], 0xFFFF0000u);
    EXPECT_EQ(reader.ColourTable()[5], kBlack);
    EXPECT_EQ(reader.LineType(), 1);
    EXPECT_EQ(reader.LineWidth(), 20);
    EXPECT_EQ(reader.LineColour(), 0xFFFF0000u);
    EXPECT_EQ(reader.LineCap(), 1);
    EXPECT_EQ(reader.DashCap(), 3);
    EXPECT_EQ(reader.LineJoin(), 1);
    EXPECT_EQ(reader.LineTypeContinuation(), 2);
    const auto line = reader.ReadPoints();
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], (plat::gdi::PointF{-400, -400}));
    EXPECT_EQ(line[2], (plat::gdi::PointF{400, 400}));

    ASSERT_TRUE(StepTo(reader, ECgmElement::E_Polygon));
    EXPECT_EQ(reader.InteriorStyle(), 1);
    EXPECT_EQ(reader.FillColour(), 0xFF00FF00u);
    EXPECT_TRUE(reader.EdgeVisible());
    EXPECT_EQ(reader.EdgeType(), 2);
    EXPECT_EQ(reader.EdgeWidth(), 8);
    EXPECT_EQ(reader.EdgeColour(), 0xFF0000FFu);
    EXPECT_EQ(reader.ReadPoints().size(), 3u);

    ASSERT_TRUE(StepTo(reader, ECgmElement::E_Circle));
    const auto circle = reader.ReadCircle();
    EXPECT_EQ(circle.x, 0.0f);
    EXPECT_EQ(circle.radius, 150.0f);
    ASSERT_TRUE(StepTo(reader, ECgmElement::E_Ellipse));
    const auto ellipse = reader.ReadEllipse();
    EXPECT_EQ(ellipse.angle, 0.0f);
    EXPECT_EQ(ellipse.radius1, 200.0f);
    EXPECT_EQ(ellipse.radius2, 100.0f);
    EXPECT_TRUE(reader.Next());
    EXPECT_EQ(reader.CurrentCode(), CgmCode(ECgmElement::E_EllipticalArc));
    EXPECT_FALSE(reader.Next());
}

TEST(CgmPictureReader, ColourTableAndIndexesAtTheEdgeOfTheTable)
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("colours", 255);
    std::vector<uint32_t> ten;
    for (uint32_t i = 0; i < 10; ++i)
        ten.push_back(0xFF000000u | (0x10 + i));
    w.LineColour(255).ColourTable(250, ten).LineColour(254).FillColour(249);
    // Direct colours that stop short: the missing bytes are 0.
    w.Element(5, 34, CCgmParams().U8(3).U8(0xAA).U8(0xBB).U8(0xCC).U8(0xDD).bytes);
    const CCgmBaseFile file = Parsed(Finish(w));
    CCgmPictureReader reader(file);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.LineColour(), kBlack); // index 255 of a 255-entry table
    ASSERT_TRUE(reader.Next());
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(reader.ColourTable()[250 + i], 0xFF000010u + i);
    EXPECT_EQ(reader.ColourTable()[249], kBlack);
    EXPECT_EQ(reader.ColourTable().size(), 255u);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.LineColour(), 0xFF000014u);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.FillColour(), kBlack);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.ColourTable()[3], 0xFFAABBCCu);
    EXPECT_EQ(reader.ColourTable()[4], 0xFFDD0000u);
    EXPECT_FALSE(reader.Next());
}

TEST(CgmPictureReader, PatternTables)
{
    // Transparency on: cell 0 transparent, 1 the fill colour of the moment.
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("patterns", 8);
    w.ColourTable(0, {0xFF111111u, 0xFF222222u, 0xFF333333u})
        .FillColour(1)
        .PatternTable(3, 3, 2, 8, {0, 1, 2, 1, 9, 0})
        .FillColour(0);
    const CCgmBaseFile file = Parsed(Finish(w));
    CCgmPictureReader reader(file);
    ASSERT_TRUE(StepTo(reader, ECgmElement::E_PatternTable));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.FillColour(), 0xFF111111u);
    ASSERT_EQ(reader.PatternCount(), 4u);
    EXPECT_EQ(reader.Pattern(0), nullptr);
    EXPECT_EQ(reader.Pattern(1), nullptr);
    EXPECT_EQ(reader.Pattern(2), nullptr);
    const plat::gdi::Bitmap* p = reader.Pattern(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), 3);
    EXPECT_EQ(p->Height(), 2);
    EXPECT_EQ(p->Format(), plat::gdi::PixelFormat::Argb32);
    EXPECT_EQ(PixelOf(*p, 0, 0), 0u);
    EXPECT_EQ(PixelOf(*p, 1, 0), 0xFF222222u); // the fill colour when the table was read
    EXPECT_EQ(PixelOf(*p, 2, 0), 0xFF333333u);
    EXPECT_EQ(PixelOf(*p, 0, 1), 0xFF222222u);
    EXPECT_EQ(PixelOf(*p, 1, 1), kBlack); // index 9 past the table
    EXPECT_EQ(reader.FirstIndexPastTable(), std::optional<uint32_t>(9));
    EXPECT_EQ(PixelOf(*p, 2, 1), 0u);

    // Transparency off: cell 0 is colour table entry 0; 1 stays the fill
    // colour. Also pattern size, interior style and index.
    const CCgmBaseFile area = Parsed(cgmtestsupport::AreaPatternFixture());
    CCgmPictureReader areaReader(area);
    ASSERT_TRUE(StepTo(areaReader, ECgmElement::E_Polygon));
    EXPECT_FALSE(areaReader.Transparency());
    EXPECT_EQ(areaReader.InteriorStyle(), 2);
    EXPECT_EQ(areaReader.PatternIndex(), 1);
    EXPECT_EQ(areaReader.PatternHeight(), 24);
    EXPECT_EQ(areaReader.PatternWidth(), 12);
    const plat::gdi::Bitmap* a = areaReader.Pattern(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PixelOf(*a, 0, 0), 0xFF102030u);
    EXPECT_EQ(PixelOf(*a, 1, 0), 0xFF405060u);
    EXPECT_EQ(PixelOf(*a, 2, 0), 0xFF708090u);
    EXPECT_EQ(PixelOf(*a, 3, 0), kBlack); // entry 15, never set
    EXPECT_EQ(PixelOf(*a, 0, 1), 0xFF708090u);
    EXPECT_EQ(PixelOf(*a, 3, 1), 0xFF102030u);
}

// Pattern tables that give no pattern: bad sizes, too many cells, cells
// missing, a negative index (which leaves the table as it is); a later good
// one at the same index replaces the empty entry, and a bad one removes a
// good one.
TEST(CgmPictureReader, PatternTablesThatGiveNoPattern)
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("bad patterns", 8);
    w.PatternTable(0, 2, 2, 8, {2, 2, 2, 2})
        .PatternTable(1, 0, 5, 8, {})
        .PatternTable(2, 5, -1, 8, {})
        .PatternTable(3, 1025, 1024, 8, std::vector<uint32_t>(1025 * 1024, 2))
        .PatternTable(4, 2, 2, 8, {1, 1, 1})
        .PatternTable(-1, 2, 2, 8, {1, 1, 1, 1})
        .PatternTable(5, 2, 2, 16, {0, 0, 0, 3})
        .Element(5, 32, CCgmParams().I16(6).I16(1).I16(1).I16(12).U8(5).bytes)
        .PatternTable(0, 2, 2, 16, {1, 1})
        .PatternTable(7, 1024, 1024, 8, std::vector<uint32_t>(1024 * 1024, 2));
    const CCgmBaseFile file = Parsed(Finish(w));
    CCgmPictureReader reader(file);
    ASSERT_TRUE(reader.Next());
    ASSERT_NE(reader.Pattern(0), nullptr);
    EXPECT_EQ(PixelOf(*reader.Pattern(0), 1, 1), kBlack);
    while (reader.Next()) {
    }
    EXPECT_EQ(reader.PatternCount(), 8u);
    EXPECT_EQ(reader.Pattern(0), nullptr);  // cells missing, replacing the good one
    EXPECT_EQ(reader.Pattern(1), nullptr);  // nx 0
    EXPECT_EQ(reader.Pattern(2), nullptr);  // ny -1
    EXPECT_EQ(reader.Pattern(3), nullptr);  // 1025 x 1024 cells, all present
    EXPECT_EQ(reader.Pattern(4), nullptr);  // one cell short
    EXPECT_EQ(reader.Pattern(-1), nullptr); // negative: not stored
    ASSERT_NE(reader.Pattern(5), nullptr);  // 16-bit cells
    EXPECT_EQ(PixelOf(*reader.Pattern(5), 0, 0), 0u);
    EXPECT_EQ(PixelOf(*reader.Pattern(5), 1, 1), kBlack);
    ASSERT_NE(reader.Pattern(6), nullptr); // a precision the decoder does not know: a byte a cell, read as 0
    EXPECT_EQ(PixelOf(*reader.Pattern(6), 0, 0), 0u);
    ASSERT_NE(reader.Pattern(7), nullptr); // exactly 1024 x 1024
    EXPECT_EQ(reader.Pattern(7)->Width(), 1024);
    EXPECT_EQ(reader.Pattern(7)->Height(), 1024);
    EXPECT_EQ(PixelOf(*reader.Pattern(7), 1023, 1023), kBlack);
}

// The geometry decoders with whole, short and extreme parameters.
TEST(CgmPictureReader, PointsCirclesAndEllipses)
{
    CCgmWriter w;
    w.BeginPictureBody()
        .Element(4, 12, CCgmParams().I16(-5).I16(7).bytes) // a circle without its radius
        .Element(4, 17, CCgmParams().Point(100, 100).Point(100, 1642).Point(-1442, 100).bytes)
        .Element(4, 17, CCgmParams().Point(0, 0).Point(0, 1542).Point(-1542, 0).bytes)
        .Element(4, 17, CCgmParams().Point(0, 0).Point(30, 0).Point(0, 50).bytes)
        .Element(4, 17, CCgmParams().Point(0, 0).Point(0, 30).Point(50, 0).bytes)
        .Element(4, 17, CCgmParams().Point(0, 0).Point(0, 0).Point(0, 0).bytes)
        .Element(4, 17, CCgmParams().Point(-32768, 0).Point(32767, 0).Point(-32768, 10).bytes)
        .Element(4, 5, CCgmParams().Point(1, 2).Point(3, 4).I16(5).bytes)
        .EndPicture();
    const CCgmBaseFile file = Parsed(w.Bytes());
    CCgmPictureReader r(file);
    ASSERT_TRUE(r.Next());
    const auto c = r.ReadCircle();
    EXPECT_EQ(c.x, -5.0f);
    EXPECT_EQ(c.y, 7.0f);
    EXPECT_EQ(c.radius, 0.0f);
    struct Row {
        float radius1, radius2;
        float angle;
    };
    const Row ellipses[] = {
        {1542, 1542, 0},
        {1542, 1542, 0},
        {30, 50, 0},
        {30, 50, 90},
        {0, 0, 0},
        {1, 10, 0}, // -1 - (-32768) wraps to -1 as a 16-bit difference
    };
    for (const Row& e : ellipses) {
        ASSERT_TRUE(r.Next());
        const auto el = r.ReadEllipse();
        EXPECT_NEAR(el.radius1, e.radius1, 1e-3);
        EXPECT_NEAR(el.radius2, e.radius2, 1e-3);
        // A circle has no axis to speak of.
        if (e.radius1 != e.radius2) {
            EXPECT_NEAR(el.angle, e.angle, 1e-4);
        }
    }
    ASSERT_TRUE(r.Next());
    const auto pts = r.ReadPoints(); // 10 bytes: whole pairs only
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1], (plat::gdi::PointF{3, 4}));
    EXPECT_FALSE(r.Next());
}

// For random conjugate diameters, points of the axis form lie on the
// ellipse c + cos t (p1 - c) + sin t (p2 - c).
TEST(CgmPictureReader, EllipseAxisFormIsTheConjugateDiameterEllipse)
{
    std::mt19937 rng(8632);
    std::uniform_int_distribution<int> centre(-1000, 1000), offset(-1500, 1500);
    CCgmWriter w;
    w.BeginPictureBody();
    struct Case {
        double cx, cy, ux, uy, vx, vy;
    };
    std::vector<Case> cases;
    while (cases.size() < 200) {
        const Case k{double(centre(rng)), double(centre(rng)), double(offset(rng)),
                     double(offset(rng)), double(offset(rng)), double(offset(rng))};
        // Skip nearly degenerate pairs: the check solves for t through M⁻¹.
        if (std::fabs(k.ux * k.vy - k.uy * k.vx) < 1e4)
            continue;
        cases.push_back(k);
        w.Ellipse({int(k.cx), int(k.cy)}, {int(k.cx + k.ux), int(k.cy + k.uy)}, {int(k.cx + k.vx), int(k.cy + k.vy)});
    }
    w.EndPicture();
    const CCgmBaseFile file = Parsed(w.Bytes());
    CCgmPictureReader r(file);
    double worst = 0;
    for (const Case& k : cases) {
        ASSERT_TRUE(r.Next());
        const auto e = r.ReadEllipse();
        EXPECT_GE(e.radius1, 0.0f);
        EXPECT_GE(e.radius2, 0.0f);
        const double a = double(e.angle) * 3.14159265358979323846 / 180.0;
        const double det = k.ux * k.vy - k.uy * k.vx;
        for (int i = 0; i < 36; ++i) {
            const double s = i * 2 * 3.14159265358979323846 / 36;
            const double px = e.radius1 * std::cos(s) * std::cos(a) - e.radius2 * std::sin(s) * std::sin(a);
            const double py = e.radius1 * std::cos(s) * std::sin(a) + e.radius2 * std::sin(s) * std::cos(a);
            const double dx = px + e.x - k.cx, dy = py + e.y - k.cy;
            // The conjugate form is |M⁻¹ d| = 1; to first order the distance
            // of d from it is (|M⁻¹ d|² - 1) / |2 M⁻ᵀ M⁻¹ d|.
            const double wx = (k.vy * dx - k.vx * dy) / det, wy = (-k.uy * dx + k.ux * dy) / det;
            const double gx = 2 * (k.vy * wx - k.uy * wy) / det, gy = 2 * (-k.vx * wx + k.ux * wy) / det;
            worst = std::max(worst, std::fabs(wx * wx + wy * wy - 1) / std::hypot(gx, gy));
        }
        // Both forms enclose the same area: pi r1 r2 = pi |det M|.
        EXPECT_NEAR(double(e.radius1) * e.radius2, std::fabs(det), std::fabs(det) * 1e-5);
    }
    EXPECT_LT(worst, 1e-3);
}

// Attribute elements with parameters that stop short: what is missing reads
// as 0, nothing is read past the element.
TEST(CgmPictureReader, ShortAttributeParameters)
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("short", 8);
    w.ColourTable(0, {0xFF0A0B0Cu})
        .Element(5, 37, CCgmParams().I16(1).bytes)  // LINE CAP without the dash cap
        .Element(5, 33, CCgmParams().I16(4).I16(5).bytes) // PATTERN SIZE without the width vector
        .Element(5, 4)                                // LINE COLOUR without its index: index 0
        .Element(5, 3, CCgmParams().U8(0x01).bytes)   // LINE WIDTH of one byte
        .Element(3, 4)                                // TRANSPARENCY off
        .Element(5, 30, CCgmParams().U8(0).bytes)     // EDGE VISIBILITY of one zero byte
        .Element(5, 32, CCgmParams().I16(2).I16(1).bytes); // PATTERN TABLE without ny: no pattern
    const CCgmBaseFile file = Parsed(Finish(w));
    CCgmPictureReader r(file);
    while (r.Next()) {
    }
    EXPECT_EQ(r.LineCap(), 1);
    EXPECT_EQ(r.DashCap(), 0);
    EXPECT_EQ(r.PatternHeight(), 5);
    EXPECT_EQ(r.PatternWidth(), 0);
    EXPECT_EQ(r.LineColour(), 0xFF0A0B0Cu);
    EXPECT_EQ(r.LineWidth(), 0x100);
    EXPECT_FALSE(r.Transparency());
    EXPECT_FALSE(r.EdgeVisible());
    EXPECT_EQ(r.PatternCount(), 3u);
    EXPECT_EQ(r.Pattern(2), nullptr);
}

TEST(CgmPictureReader, DecoderFailuresPropagateOutOfNext)
{
    CCgmWriter w;
    w.ColourModel(4).BeginPictureBody().ColourSelectionMode(1).LineColour(0xFF112233u).EndPicture();
    const CCgmBaseFile file = Parsed(w.Bytes());
    CCgmPictureReader r(file);
    ASSERT_TRUE(r.Next());
    const auto f = cgmtestsupport::FailureOf([&] { r.Next(); });
    EXPECT_EQ(f.problem, L"CMKY not implemented");
    EXPECT_EQ(f.source, L"CgmBaseFile");
}

} // namespace cgmpicturereader_test
