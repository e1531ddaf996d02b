// The geometry questions the derived attributes ask of a cell's features:
// extents by geometry kind, whether two features meet, and the mid points of
// lines and edges.
#include <s57/model/FeatureGeometry.h>

#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Edge.h>

#include "CellDeriveFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace s57test;

// Runs the geometry helpers directly, without a cell build, on charts held in memory. Where
// features are needed, a CSmallChart makes nodes first, then edges that name the nodes by RCID,
// then features that name the edges, and it must outlive the references taken from it. Positions
// go in as degrees and come back as whole units of 1e-7 degree, so 10.5 is expected as 105000000.
// The mid point setters return nothing; their result is read back from the attribute block of the
// line or edge they were given.
TEST(CellDeriveGeometry, DerivedCodesAreTheCatalogueExtensions)
{
    const std::pair<uint16_t, const wchar_t*> codes[] = {
        {s57::kAttrFloatingAid, L"floatv"},      {s57::kAttrLeastDepth, L"mndepd"},
        {s57::kAttrGreatestAreaDepth, L"mxldep"}, {s57::kAttrExtendedArc, L"xarcrd"},
        {s57::kAttrMultipleUnsectored, L"muuslt"}, {s57::kAttrMidPoint, L"midpnt"},
        {s57::kAttrCompilationScale, L"cscale"},  {s57::kAttrOfficial, L"officl"},
        {s57::kAttrCellName, L"celnam"},          {s57::kAttrLeastDryingFreeDepth, L"mnldep"},
        {s57::kAttrEdgeDepths, L"depedg"},        {s57::kAttrUnsectoredRank, L"musltr"}};
    // Checked in both directions, since a code that only maps one way could be written under a
    // name that does not lead back to it.
    for (const auto& [code, acronym] : codes) {
        EXPECT_EQ(s57::CAttribute::GetAcronym(s57::AttributeCode(code)), acronym);
        // Compared as 32 bits, so that a result beyond the 16-bit range cannot wrap round to a
        // matching code.
        EXPECT_EQ(uint32_t(s57::CAttribute::FromAcronym(acronym)), code);
    }
}

TEST(CellDeriveGeometry, ExtentByGeometryKind)
{
    CSmallChart chart;
    // A single position gives a rectangle without height or width, which must still differ from
    // the empty one expected further down.
    const auto& point = chart.Point(75, chart.Isolated(10.5, -20.25));
    const auto& line = chart.Line(30, chart.Chain({chart.Node(1, 2), chart.Node(1.5, 3), chart.Node(0.5, 4)}));
    const auto& area = chart.Area(42, chart.Box(-2, 170, -1, 171));
    // Make fills in only the RCID and FOID, so this record has no spatial pointers added to it.
    const auto& none = chart.Make(s57test::SFeatureSpec{});
    // Made outside the chart, so the CRefPtr keeps it alive for the test.
    const vc::CRefPtr<s57::CFeature_Sounding> sounding(new s57::CFeature_Sounding());

    // The rectangle's arguments run north, south, east, west. For the line below, latitudes 1, 1.5
    // and 0.5 and longitudes 2, 3 and 4 give 15000000, 5000000, 40000000, 20000000. In the
    // southern hemisphere north is still the greater number: -1 degree before -2.
    EXPECT_EQ(s57::GetFeatureGeometryExtent(point), pvc::CGeoRect(105000000, 105000000, -202500000, -202500000));
    EXPECT_EQ(s57::GetFeatureGeometryExtent(line), pvc::CGeoRect(15000000, 5000000, 40000000, 20000000));
    EXPECT_EQ(s57::GetFeatureGeometryExtent(area), pvc::CGeoRect(-10000000, -20000000, 1710000000, 1700000000));
    EXPECT_TRUE(s57::GetFeatureGeometryExtent(none).IsEmpty());
    EXPECT_TRUE(s57::GetFeatureGeometryExtent(*sounding).IsEmpty()) << "a sounding feature without soundings";
}

// Every pair both ways round: the relation is symmetric.
TEST(CellDeriveGeometry, FeaturesIntersectByKind)
{
    CSmallChart chart;
    auto& unit = chart.Area(42, chart.Box(0, 0, 1, 1));
    auto& overlapping = chart.Area(42, chart.Box(0.5, 0.5, 2, 2));
    auto& far = chart.Area(42, chart.Box(5, 5, 6, 6));

    const uint32_t west = chart.Node(0.5, -1);
    // Runs along latitude 0.5 from longitude -1 to 0.5. It enters the unit square at longitude 0
    // and meets the next line at longitude -0.5, in the middle of a segment on both, so no shared
    // node can give the answer away.
    auto& intoUnit = chart.Line(30, chart.Chain({west, chart.Node(0.5, 0.5)}));
    auto& crossing = chart.Line(30, chart.Chain({chart.Node(0, -0.5), chart.Node(1, -0.5)}));
    // Touches no side of the unit square, so comparing edges alone would miss it; the area has to
    // be asked whether it contains the line.
    auto& inside = chart.Line(30, chart.Chain({chart.Node(0.2, 0.2), chart.Node(0.3, 0.3)}));
    const uint32_t farStart = chart.Node(10, 10);
    auto& farLine = chart.Line(30, chart.Chain({farStart, chart.Node(10, 11)}));

    auto& atLineEnd = chart.Point(75, farStart);            // the line's own node object
    auto& sameSpot = chart.Point(75, chart.Isolated(10, 10)); // another node at that position
    auto& atInterior = chart.Point(75, chart.Isolated(10, 10.5));
    auto& inUnit = chart.Point(86, chart.Isolated(0.5, 0.25));
    auto& onUnitEdge = chart.Point(86, chart.Isolated(0, 0.5));
    auto& outside = chart.Point(86, chart.Isolated(3, 3));
    auto& none = chart.Make(s57test::SFeatureSpec{});
    const vc::CRefPtr<s57::CFeature_Sounding> sounding(new s57::CFeature_Sounding());

    struct SCase {
        const char* what;
        const s57::CFeature* a;
        const s57::CFeature* b;
        bool meet;
    };
    // A point meets a line only through the line's own end node, while two points meet by
    // position: sameSpot therefore misses farLine but meets atLineEnd, although both points lie at
    // 10,10.
    const SCase cases[] = {
        {"overlapping areas", &unit, &overlapping, true},
        {"distant areas", &unit, &far, false},
        {"line ending inside an area", &intoUnit, &unit, true},
        {"line wholly inside an area", &inside, &unit, true},
        {"line outside an area", &crossing, &unit, false},
        {"crossing lines", &intoUnit, &crossing, true},
        {"distant lines", &intoUnit, &farLine, false},
        {"point at a line's end node", &atLineEnd, &farLine, true},
        {"point at a line's end position, other node", &sameSpot, &farLine, false},
        {"point on a line's interior", &atInterior, &farLine, false},
        {"points at one position", &atLineEnd, &sameSpot, true},
        {"points apart", &atLineEnd, &atInterior, false},
        {"point inside an area", &inUnit, &unit, true},
        {"point on an area's boundary", &onUnitEdge, &unit, true},
        {"point outside an area", &outside, &unit, false},
        {"no geometry", &none, &unit, false},
        {"no geometry with itself", &none, &none, false},
        {"sounding", sounding.get(), &inUnit, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s57::FeaturesIntersect(*c.a, *c.b), c.meet) << c.what;
        EXPECT_EQ(s57::FeaturesIntersect(*c.b, *c.a), c.meet) << c.what << " (reversed)";
    }
    // The named predicates answer as the dispatch does.
    const auto& unitArea = static_cast<const s57::CFeature_Area&>(unit);
    // The static casts hold because Area, Line and Point each write their own geometry kind into
    // the record. The point lies on the south side of the square, and the boundary counts as
    // inside.
    EXPECT_TRUE(s57::AreaContainsPoint(unitArea, static_cast<const s57::CFeature_Point&>(onUnitEdge)));
    EXPECT_FALSE(s57::AreaIntersectsLine(unitArea, static_cast<const s57::CFeature_Line&>(crossing)));
    EXPECT_TRUE(s57::LineTouchesPoint(static_cast<const s57::CFeature_Line&>(farLine),
                                      static_cast<const s57::CFeature_Point&>(atLineEnd)));
}

TEST(CellDeriveGeometry, LineMidPointHalfWayAlongTheFlatLength)
{
    struct SCase {
        const char* what;
        std::vector<std::pair<double, double>> nodes;
        const wchar_t* expected;
    };
    const SCase cases[] = {
        // 3 degrees along the equator: half way lies on the second edge.
        {"equator", {{0, 0}, {0, 1}, {0, 3}}, L"0,15000000"},
        // East 2 degrees at 60 N, then north 1 degree: longitudes count
        // cos(60.5 deg) (the extent's centre) of their length, so the middle
        // lies just north of the corner: 60 + (1 - 2 cos(60.5 deg)) / 2.
        {"shrunk longitudes", {{60, 0}, {60, 2}, {61, 2}}, L"600075764,20000000"},
        // Half way across the 180th meridian, taken the short way.
        {"across 180", {{10, 179.5}, {10, -179}}, L"100000000,-1797500000"},
        // South of the equator, westwards.
        {"southern", {{-33, 151}, {-33, 150}}, L"-330000000,1505000000"},
    };
    for (const auto& c : cases) {
        CSmallChart chart;
        std::vector<uint32_t> nodes;
        for (const auto& [lat, lon] : c.nodes)
            nodes.push_back(chart.Node(lat, lon));
        auto& line = static_cast<s57::CFeature_Line&>(chart.Line(30, chart.Chain(nodes)));
        s57::SetLineMidPoint(line);
        // A missing mid point reads as "-", which no expected text equals. In the first case the
        // length is 3 degrees and half is 1.5: the first edge uses up 1, leaving 0.5 on the
        // second, hence 15000000.
        EXPECT_EQ(DerivedValue(line.Attributes(), s57::kAttrMidPoint), c.expected) << c.what;
    }
}

TEST(CellDeriveGeometry, OnePositionLineGetsNoMidPoint)
{
    CSmallChart chart;
    const uint32_t n = chart.Node(45, 7);
    // An edge from a node back to itself with no interior positions has length zero, so there is
    // no half way to find. The attribute must then be absent altogether, not present with some
    // fallback position.
    const int32_t loop = chart.Edge(n, n);
    auto& line = static_cast<s57::CFeature_Line&>(chart.Line(30, {loop}));
    s57::SetLineMidPoint(line);
    EXPECT_FALSE(line.Attributes().Has(s57::kAttrMidPoint));
    s57::SetEdgeMidPoint(*chart.EdgeAt(loop));
    EXPECT_FALSE(chart.EdgeAt(loop)->Attributes().Has(s57::kAttrMidPoint));
}

// The edge's own positions, forwards; a second call adds nothing. A line
// feature is not guarded: that is why the derivation runs once per build.
TEST(CellDeriveGeometry, EdgeMidPointOncePerEdge)
{
    CSmallChart chart;
    // The positions are at longitudes 0, 1, 2 and 4, so half of the length of 4 falls exactly on
    // the interior position at 2. Leaving out the interior or either end node would move the
    // result or break the edge's order.
    const int32_t e = chart.Edge(chart.Node(0, 0), chart.Node(0, 4), {DegPos(0, 1), DegPos(0, 2)});
    s57::CVector_Edge& edge = *chart.EdgeAt(e);
    s57::SetEdgeMidPoint(edge);
    s57::SetEdgeMidPoint(edge);
    EXPECT_EQ(DerivedValue(edge.Attributes(), s57::kAttrMidPoint), L"0,20000000");
    // Reading the value would not show a duplicate entry, so the entries are counted as well.
    EXPECT_EQ(DerivedCount(edge.Attributes(), s57::kAttrMidPoint), 1);
}

// Latitude "," longitude in plain decimal, a sign only when negative, the
// ends of the 32-bit range whole.
TEST(CellDeriveGeometry, MidPointTextDecimalLatitudeCommaLongitude)
{
    // Only the text form is tested, so the last row may lie outside real coordinates. INT32_MIN
    // has no positive counterpart in 32 bits: code that negates the number before printing its
    // digits would fail there.
    const struct {
        int32_t lat, lon;
        const wchar_t* expected;
    } cases[] = {
        {0, 0, L"0,0"},
        {384512345, -764123456, L"384512345,-764123456"},
        {-900000000, 1800000000, L"-900000000,1800000000"},
        {INT32_MIN, INT32_MAX, L"-2147483648,2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s57::MidPointText(pvc::CGeoPos(c.lat, c.lon)), c.expected) << c.lat << "," << c.lon;
}
