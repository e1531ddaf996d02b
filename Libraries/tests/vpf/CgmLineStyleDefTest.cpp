/*
 * Checks how CCgmLineStyleDef turns the application structures of a parsed picture into a list of
 * line style components, each with its own elements. The tests write a picture with CCgmWriter or
 * take a shared fixture, parse it into a CCgmBaseFile and build the definition from that. Results
 * are read either as a whole list from Components() or one by one, with NextComponent() called
 * before CurrentComponent(). The cases cover written values, defaults, nesting, colour indexes and
 * the need for a real precision.
 */
#include <gtest/gtest.h>

#include <vpf/CgmLineStyleDef.h>

#include "CgmTestSupport.h"

namespace cgmlinestyledef_test {

using cgmtest::CCgmParams;
using cgmtest::CCgmWriter;
using cgmtestsupport::Finish;
using cgmtestsupport::Parsed;
using vpf::CCgmBaseFile;
using vpf::CCgmLineStyleDef;

TEST(CgmLineStyleDef, ComponentsAndElementsOfTheWrittenLineStyle)
{
    const CCgmBaseFile file = Parsed(cgmtestsupport::LineStyleFixture());
    CCgmLineStyleDef def(file);
    // Components() does not move the walk: the first NextComponent() below still lands on
    // component 0.
    ASSERT_EQ(def.Components().size(), 2u);

    ASSERT_TRUE(def.NextComponent());
    const auto& first = def.CurrentComponent();
    // 0.3 has no exact binary form, so the expected value is the nearest float widened to double;
    // a plain 0.3 would not compare equal. The other reals in this test are exact in binary.
    EXPECT_EQ(first.lineWidth, double(0.3f));
    EXPECT_EQ(first.lineColour, 0xFFC04000u);
    EXPECT_EQ(first.startAnchor, 1);
    EXPECT_EQ(first.iterationType, 2);
    EXPECT_EQ(first.startPhase, 1.5);
    EXPECT_TRUE(first.elements.empty());

    ASSERT_TRUE(def.NextComponent());
    const auto& second = def.CurrentComponent();
    EXPECT_EQ(second.lineWidth, 1.0);
    EXPECT_EQ(second.lineColour, 0xFF00A0A0u);
    // The first component's phase of 1.5 must not carry over to this one.
    EXPECT_EQ(second.startPhase, 0.0);
    ASSERT_EQ(second.elements.size(), 3u);
    // Element types as CCgmLine takes them: 0 is a gap, 1 a line and 2 a symbol.
    EXPECT_EQ(second.elements[0].elementType, 0);
    EXPECT_EQ(second.elements[0].elementLength, 2.0);
    EXPECT_EQ(second.elements[1].elementType, 1);
    EXPECT_EQ(second.elements[1].elementLength, 4.5);
    EXPECT_EQ(second.elements[1].verticalDisplacement, -0.5);
    EXPECT_EQ(second.elements[1].symbolDefinition, "");
    const auto& symbol = second.elements[2];
    EXPECT_EQ(symbol.elementType, 2);
    EXPECT_EQ(symbol.elementLength, 1.0);
    EXPECT_EQ(symbol.symbolDefinition, "5107.cgm");
    EXPECT_EQ(symbol.symbolScale, 0.75);
    // The default is 1, so a 0 shows that the attribute was read.
    EXPECT_EQ(symbol.symbolOrientation, 0);
    EXPECT_EQ(symbol.symbolInitialAngle, 90.0);

    EXPECT_FALSE(def.NextComponent());
    // A further call past the end must stay false and not start the walk again.
    EXPECT_FALSE(def.NextComponent());
    // Past the end the current component is a default one.
    EXPECT_EQ(def.CurrentComponent().lineColour, 0xFF000000u);
    EXPECT_TRUE(def.CurrentComponent().elements.empty());
}

TEST(CgmLineStyleDef, DefaultsAndPicturesWithoutALineStyle)
{
    CCgmWriter w = cgmtest::SymbolFrame("0001", 8);
    w.BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructure("2", "LineStyleComponent")
        .BeginApplicationStructure("3", "LineComponentElement")
        .EndApplicationStructure()
        .EndApplicationStructure()
        .EndApplicationStructure();
    const CCgmBaseFile file = Parsed(Finish(w));
    CCgmLineStyleDef def(file);
    // Opening a structure is enough to create its entry; with no attributes written, its fields
    // keep their defaults.
    ASSERT_TRUE(def.NextComponent());
    const auto& c = def.CurrentComponent();
    EXPECT_EQ(c.lineWidth, 1.0);
    EXPECT_EQ(c.lineColour, 0xFF000000u);
    EXPECT_EQ(c.startAnchor, 0);
    EXPECT_EQ(c.iterationType, 0);
    EXPECT_EQ(c.startPhase, 0.0);
    ASSERT_EQ(c.elements.size(), 1u);
    const auto& e = c.elements[0];
    EXPECT_EQ(e.elementType, 0);
    EXPECT_EQ(e.elementLength, 1.0);
    EXPECT_EQ(e.verticalDisplacement, 0.0);
    EXPECT_EQ(e.symbolDefinition, "");
    EXPECT_EQ(e.symbolScale, 1.0);
    EXPECT_EQ(e.symbolOrientation, 1);
    EXPECT_EQ(e.symbolInitialAngle, 0.0);

    // A point symbol has none; so has nav1 (no structures at all).
    const CCgmBaseFile point = Parsed(cgmtestsupport::PointSymbolFixture());
    CCgmLineStyleDef none(point);
    EXPECT_FALSE(none.NextComponent());
    // Both temporaries live until the end of the full expression, so the list is still valid when
    // empty() reads it.
    EXPECT_TRUE(CCgmLineStyleDef(Parsed({})).Components().empty());
}

// Types in either case; attributes out of place ignored; structures of
// other types nested in between; END without BEGIN; colour indexes.
TEST(CgmLineStyleDef, NestingCaseAndMisplacedAttributes)
{
    // Depth decides what counts: the line style at one, its components at two, their elements at
    // three. The misplaced attributes carry values of their own, so a wrongly accepted one shows
    // up in the checks.
    CCgmWriter w = cgmtest::SymbolFrame("5002", 4);
    w.EndApplicationStructure() // nothing to pop
        .ColourTable(0, {0xFF010101u, 0xFF020202u})
        .AttributeReal("LineWidth", 9) // outside every structure
        .BeginApplicationStructure("a", "linestyle")
        .AttributeReal("LineWidth", 9) // directly in the line style
        .BeginApplicationStructure("b", "LINESTYLECOMPONENT")
        .AttributeReal("linewidth", 2.5)
        .AttributeReal("ElementLength", 7) // an element's attribute on the component
        .AttributeIndex("LineColor", 0xFFFF)
        .BeginApplicationStructure("c", "LineComponentElement")
        .AttributeReal("LineWidth", 8) // a component's attribute on the element
        .AttributeReal("ElementLength", 3)
        .BeginApplicationStructure("d", "LineComponentElement") // four deep: neither
        .AttributeReal("ElementLength", 11)
        .EndApplicationStructure()
        .AttributeReal("SymbolScale", 2)
        .EndApplicationStructure()
        .BeginApplicationStructure("e", "Viewport") // another type at depth three
        .AttributeReal("ElementLength", 12)
        .EndApplicationStructure()
        .EndApplicationStructure()
        .BeginApplicationStructure("f", "LineStyleComponent")
        .AttributeIndex("LineColor", -2)
        .EndApplicationStructure()
        .BeginApplicationStructure("g", "LineStyleComponent")
        .AttributeIndex("LineColor", 4) // the table has 4 entries
        .EndApplicationStructure()
        .BeginApplicationStructure("h", "LineStyleComponent")
        .AttributeIndex("LineColor", 1)
        .ApplicationStructureAttribute("LineColor", {}) // an empty record reads as index 0
        .EndApplicationStructure()
        .EndApplicationStructure()
        .BeginApplicationStructure("x", "Other")
        .BeginApplicationStructure("y", "LineStyleComponent")
        .AttributeReal("LineWidth", 5)
        .EndApplicationStructure()
        .EndApplicationStructure();
    const CCgmBaseFile file = Parsed(Finish(w));
    const CCgmLineStyleDef def(file);
    const auto& cs = def.Components();
    // Structures b, f, g and h count. y has the right type and depth, but its parent x is not a
    // line style.
    ASSERT_EQ(cs.size(), 4u);
    // The widths 9, 9 and 8 were written at the wrong level; 2.5 is the one on the component
    // itself.
    EXPECT_EQ(cs[0].lineWidth, 2.5);
    EXPECT_EQ(cs[0].lineColour, 0u); // 0xFFFF: transparent
    // Only c is an element: d lies one level too deep and e has another type.
    ASSERT_EQ(cs[0].elements.size(), 1u);
    EXPECT_EQ(cs[0].elements[0].elementLength, 3.0);
    // SymbolScale was written after d ended, so closing d must make c the current element again.
    EXPECT_EQ(cs[0].elements[0].symbolScale, 2.0);
    // A table of four entries allows indexes 0 to 3, so -2 here and 4 in the next component both
    // give opaque black.
    EXPECT_EQ(cs[1].lineColour, 0xFF000000u);
    EXPECT_EQ(cs[2].lineColour, 0xFF000000u);
    // The later attribute wins: index 1 would give 0xFF020202, but the empty record after it
    // selects entry 0.
    EXPECT_EQ(cs[3].lineColour, 0xFF010101u);
}

TEST(CgmLineStyleDef, RealsFollowTheFilesRealPrecision)
{
    for (int bits : {16, 32}) {
        const CCgmBaseFile file = Parsed(cgmtestsupport::FixedRealFixture(bits));
        const CCgmLineStyleDef def(file);
        ASSERT_EQ(def.Components().size(), 1u) << bits;
        // 2.25 and -1.75 are whole quarters, exact in binary fixed point, so both precisions can
        // be compared without a tolerance.
        EXPECT_EQ(def.Components()[0].lineWidth, 2.25) << bits;
        EXPECT_EQ(def.Components()[0].startPhase, -1.75) << bits;
    }
    // Without REAL PRECISION a real attribute has no precision to read with.
    CCgmWriter w;
    // Written without SymbolFrame, so that no real precision is set before the picture body.
    w.BeginPictureBody()
        .BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructure("2", "LineStyleComponent")
        .ApplicationStructureAttribute("StartPhase", cgmtest::SdrReal(1, cgmtest::kCgmReal32))
        .EndPicture();
    const CCgmBaseFile none = Parsed(w.Bytes());
    EXPECT_EQ(none.RealPrecision(), -1);
    // Parsing succeeded above; the failure comes from the constructor, which reads the attributes
    // straight away.
    const auto f = cgmtestsupport::FailureOf([&] { CCgmLineStyleDef def(none); });
    EXPECT_EQ(f.problem, L"No real precision");
    // Integer attributes read without it.
    CCgmWriter ints;
    // The structures are still open when the picture ends, and the component is listed all the
    // same.
    ints.BeginPictureBody()
        .BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructure("2", "LineStyleComponent")
        .AttributeInteger("IterationType", -3)
        .EndPicture();
    const CCgmBaseFile i = Parsed(ints.Bytes());
    // The value is kept as written, with no range check on negative numbers. at(0) throws if the
    // list is empty, where [0] would be undefined.
    EXPECT_EQ(CCgmLineStyleDef(i).Components().at(0).iterationType, -3);
}

} // namespace cgmlinestyledef_test
