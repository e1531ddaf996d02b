// The attributes a cell build derives for portrayal, on small cells
// assembled from nodes, edges and feature records: edge depth texts, lights
// that share a node, floating aids, depths under obstructions, the coverage
// features' cell facts, and that a derivation runs once per cell.
#include <s57/model/Cell.h>

#include <s57/model/FeatureGeometry.h>

#include "CellDeriveFixture.h"

#include <gtest/gtest.h>

using namespace s57test;

namespace {

// The chart's features become the cell's discrete features, the index is
// built over them and the group-1 features are collected, as the builder
// does; then the derivation runs.
s57::CCell::FeatureSet IndexChart(CSmallChart& chart, s57::CCell& cell)
{
    pvc::CGeoRect extent;
    for (const auto& f : chart.features) {
        f->AddRef();
        cell.DiscreteFeatures().push_back(f.get());
        extent = extent.Union(s57::GetFeatureGeometryExtent(*f));
    }
    cell.SpatialIndex().Build(cell.DiscreteFeatures(), extent);
    s57::CCell::FeatureSet group1;
    for (const s57::CFeature* f : cell.GetDiscreteFeatures())
        if (f->IsGroup1())
            group1.insert(f);
    return group1;
}

void DeriveChart(CSmallChart& chart, s57::CCell& cell, const std::wstring& baseName = L"GB5X01SW",
                 bool nameFlag = true)
{
    cell.DeriveFeatureAttributes(IndexChart(chart, cell), baseName, nameFlag);
}

std::wstring EdgeText(const CSmallChart& chart, int32_t edge)
{
    return DerivedValue(chart.EdgeAt(edge)->Attributes(), s57::kAttrEdgeDepths);
}

} // namespace

// Depth areas in a row from west to east, met in that order, each sharing
// its east side with the next: A (DRVAL1 5, its west side a data limit),
// B (10), C (0), D (no DRVAL1); a 10 m contour on the A|B side; a dredged
// area over B, met last: a third depth area on an edge changes nothing.
TEST(CellDerive, DepthEdgeTexts)
{
    CSmallChart chart;
    const int32_t limit = chart.GridEdge(0, 0, 1, 0);
    chart.Area(42, chart.Square(0, 0), {{87, "5"}}, 1, {limit});
    chart.Area(42, chart.Square(0, 1), {{87, "10"}}, 1);
    chart.Area(42, chart.Square(0, 2), {{87, "0"}}, 1);
    chart.Area(42, chart.Square(0, 3), {}, 1);
    const int32_t ab = chart.GridEdge(1, 1, 0, 1);
    auto& contour = chart.Line(43, {ab}, {{174, "10"}});
    chart.Area(46, chart.Square(0, 1), {{87, "7"}}, 1);
    s57::CCell cell;
    DeriveChart(chart, cell);

    struct SCase {
        const char* what;
        int32_t edge;
        const wchar_t* text;
    };
    const SCase cases[] = {
        {"contour between 5 and 10", ab, L"10.0V5.0A10.0BDX"},
        {"between 10 and 0", chart.GridEdge(1, 2, 0, 2), L"v10.0A0.0BDX"},
        {"between 0 and no DRVAL1", chart.GridEdge(1, 3, 0, 3), L"v0.0A-1.0BDX"},
        {"0 alone", chart.GridEdge(1, 2, 1, 3), L"v0.0AbDX"},
        {"no DRVAL1 alone", chart.GridEdge(1, 4, 0, 4), L"v-1.0AbDX"},
        {"5 alone", chart.GridEdge(0, 1, 0, 0), L"v5.0AbDX"},
        {"data limit", limit, L"-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EdgeText(chart, c.edge), c.text) << c.what;

    // The first depth area or the contour gives an edge its mid point,
    // once; the limit edge gets none. The contour as a line has its own.
    EXPECT_EQ(DerivedValue(chart.EdgeAt(ab)->Attributes(), s57::kAttrMidPoint), L"5000000,10000000");
    EXPECT_EQ(DerivedCount(chart.EdgeAt(ab)->Attributes(), s57::kAttrMidPoint), 1);
    EXPECT_EQ(DerivedValue(chart.EdgeAt(chart.GridEdge(1, 2, 1, 3))->Attributes(), s57::kAttrMidPoint),
              L"10000000,25000000");
    EXPECT_FALSE(chart.EdgeAt(limit)->Attributes().Has(s57::kAttrMidPoint));
    EXPECT_EQ(DerivedValue(contour.Attributes(), s57::kAttrMidPoint), L"5000000,10000000");
}

// Land east and north of the sea: a coastline edge reads W and ends in l;
// where a shoreline construction also lies on it, D and ls. Rivers and
// lakes mark their edges p.
TEST(CellDerive, CoastAndWaterEdgeTexts)
{
    CSmallChart chart;
    chart.Area(71, chart.Square(0, 0), {}, 1);
    chart.Area(42, chart.Square(0, 1), {{87, "5"}}, 1);
    chart.Area(42, chart.Square(1, 0), {{87, "2"}}, 1);
    const int32_t north = chart.GridEdge(1, 0, 1, 1);
    chart.Line(122, {north});
    const int32_t river = chart.GridEdge(3, 3, 3, 4);
    chart.Line(114, {river});
    const auto lake = chart.Square(5, 5);
    chart.Area(69, lake);
    s57::CCell cell;
    DeriveChart(chart, cell);

    EXPECT_EQ(EdgeText(chart, chart.GridEdge(1, 1, 0, 1)), L"v5.0AbWXl");
    EXPECT_EQ(EdgeText(chart, north), L"v2.0AbDXls");
    EXPECT_EQ(EdgeText(chart, chart.GridEdge(0, 1, 0, 0)), L"vabWXl") << "land alone";
    EXPECT_EQ(EdgeText(chart, river), L"vabDXp");
    for (const int32_t e : lake)
        EXPECT_EQ(EdgeText(chart, e), L"vabDXp");
}

// Causeways and shoreline-construction areas mark their edges only for
// WATLEV 1, 2 and 6 or a WATLEV that does not read as an integer; dams and
// gates always; shoreline-construction lines always.
TEST(CellDerive, ConstructionsMarkTheirEdgesByWaterLevel)
{
    struct SCase {
        uint16_t objl;
        bool area;
        const char* watlev; // null: no WATLEV
        bool marks;
    };
    const SCase cases[] = {
        {26, false, "1", true},   {26, false, "2", true},   {26, false, "3", false}, {26, false, "4", false},
        {26, false, "6", true},   {26, false, nullptr, true}, {26, false, "1,2", true}, {26, true, "3", false},
        {26, true, "6", true},    {122, true, "3", false},  {122, true, nullptr, true}, {122, false, "3", true},
        {38, true, "3", true},    {61, false, "5", true},
    };
    for (const auto& c : cases) {
        CSmallChart chart;
        s57::AttributeList attf;
        if (c.watlev)
            attf.push_back({187, c.watlev});
        const auto square = chart.Square(0, 0);
        if (c.area)
            chart.Area(c.objl, square, attf);
        else
            chart.Line(c.objl, {square[0]}, attf);
        s57::CCell cell;
        DeriveChart(chart, cell);
        EXPECT_EQ(EdgeText(chart, square[0]), c.marks ? L"vabDXs" : L"-")
            << c.objl << (c.area ? " area" : " line") << " WATLEV " << (c.watlev ? c.watlev : "none");
    }
}

// Lights at one node: ranks of the unsectored lights (the shortest range
// gets the highest number), the node's mark when more than one is
// unsectored, and the extended arc of a sector that another at least as
// wide overlaps.
TEST(CellDerive, LightsSharingANode)
{
    struct SLight {
        s57::AttributeList attf;
        const wchar_t* rank; // "-": none
        bool extendedArc;
    };
    struct SCase {
        const char* what;
        std::vector<SLight> lights;
        bool multiple;
    };
    const SCase cases[] = {
        {"three unsectored", {{{{178, "10"}}, L"2", false}, {{{178, "15"}}, L"1", false}, {{}, L"3", false}}, true},
        {"one unsectored beside sectors",
         {{{{178, "5"}}, L"-", false},
          {{{136, "350"}, {137, "10"}}, L"-", true},
          {{{136, "0"}, {137, "30"}}, L"-", false}},
         false},
        {"emergency light ranks after its range; a CATLIT list keeps the full range",
         {{{{37, "1,17"}, {178, "10"}}, L"2", false},
          {{{178, "10"}}, L"1", false},
          {{{37, "17"}, {178, "10"}}, L"3", false}},
         true},
        {"equal overlapping sectors",
         {{{{136, "0"}, {137, "20"}}, L"-", true}, {{{136, "10"}, {137, "30"}}, L"-", true}},
         false},
        {"touching sectors", {{{{136, "10"}, {137, "20"}}, L"-", false}, {{{136, "20"}, {137, "30"}}, L"-", false}}, false},
        {"one sector limit is unsectored", {{{{136, "90"}, {178, "3"}}, L"2", false}, {{{178, "4"}}, L"1", false}}, true},
        {"a light alone", {{{{178, "3"}}, L"-", false}}, false},
    };
    for (const auto& c : cases) {
        CSmallChart chart;
        const uint32_t node = chart.Isolated(50, -4);
        std::vector<const s57::CFeature*> lights;
        for (const auto& l : c.lights)
            lights.push_back(&chart.Point(75, node, l.attf));
        chart.Point(75, chart.Isolated(50.5, -4), {{178, "20"}}); // another node, another group
        s57::CCell cell;
        DeriveChart(chart, cell);
        for (size_t i = 0; i < lights.size(); ++i) {
            EXPECT_EQ(DerivedValue(lights[i]->Attributes(), s57::kAttrUnsectoredRank), c.lights[i].rank)
                << c.what << ", light " << i;
            EXPECT_EQ(lights[i]->HasAttribute(s57::kAttrExtendedArc), c.lights[i].extendedArc)
                << c.what << ", light " << i;
        }
        EXPECT_EQ(chart.NodeAt(node)->Attributes().Has(s57::kAttrMultipleUnsectored), c.multiple) << c.what;
        EXPECT_LE(DerivedCount(chart.NodeAt(node)->Attributes(), s57::kAttrMultipleUnsectored), 1) << c.what;
    }
}

TEST(CellDerive, FloatingAidNodesAndCoverageFacts)
{
    CSmallChart chart;
    const uint32_t buoys = chart.Isolated(1, 1), mooringBuoy = chart.Isolated(1, 2), bollard = chart.Isolated(1, 3),
                   vessel = chart.Isolated(1, 4), beacon = chart.Isolated(1, 5);
    chart.Point(17, buoys);
    chart.Point(17, buoys);
    chart.Point(84, mooringBuoy, {{40, "7"}});
    chart.Point(84, bollard, {{40, "1"}});
    chart.Point(77, vessel);
    chart.Point(7, beacon);
    auto& coverage = chart.Area(302, chart.Square(0, 0), {{18, "1"}});
    s57::CCell cell;
    cell.SetCompilationScale(22000);
    DeriveChart(chart, cell);

    EXPECT_EQ(DerivedCount(chart.NodeAt(buoys)->Attributes(), s57::kAttrFloatingAid), 1) << "one mark per node";
    EXPECT_TRUE(chart.NodeAt(mooringBuoy)->Attributes().Has(s57::kAttrFloatingAid));
    EXPECT_FALSE(chart.NodeAt(bollard)->Attributes().Has(s57::kAttrFloatingAid));
    EXPECT_TRUE(chart.NodeAt(vessel)->Attributes().Has(s57::kAttrFloatingAid));
    EXPECT_FALSE(chart.NodeAt(beacon)->Attributes().Has(s57::kAttrFloatingAid));
    EXPECT_EQ(DerivedValue(chart.NodeAt(vessel)->Attributes(), s57::kAttrFloatingAid), L"");

    const s57::AttributePairs expected = {{18, L"1"},
                                          {s57::kAttrCompilationScale, L"22000"},
                                          {s57::kAttrOfficial, L"1"},
                                          {s57::kAttrCellName, L"GB5X01SW"}};
    EXPECT_EQ(coverage.Attributes().Pairs(), expected);

    // A data set name that starts with a digit is not official data.
    CSmallChart other;
    auto& unofficial = other.Area(302, other.Square(0, 0), {{18, "1"}});
    s57::CCell otherCell;
    DeriveChart(other, otherCell, L"1R5X0001", false);
    EXPECT_EQ(DerivedValue(unofficial.Attributes(), s57::kAttrOfficial), L"0");
    EXPECT_EQ(DerivedValue(unofficial.Attributes(), s57::kAttrCompilationScale), L"1") << "the default scale";
    EXPECT_EQ(DerivedValue(unofficial.Attributes(), s57::kAttrCellName), L"1R5X0001");
}

// Obstructions, rocks and wrecks learn the depths of the areas under them:
// the least DRVAL1 of the group-1 features (UNSARE left out), the least
// non-negative and the greatest DRVAL1 of the depth and dredged areas.
TEST(CellDerive, DepthsUnderObstructions)
{
    CSmallChart chart;
    chart.Area(42, chart.Square(0, 0), {{87, "-2"}}, 1);
    auto& wreck = chart.Point(159, chart.Isolated(0.5, 0.5));
    chart.Area(42, chart.Square(0, 2), {{87, "5"}}, 1);
    chart.Area(42, chart.Square(0, 3), {{87, "10"}}, 1);
    chart.Area(46, chart.Square(1, 2), {{87, "-1"}}, 2); // a depth area outside group 1
    auto& obstructionArea = chart.Area(86, chart.Box(0.5, 2.5, 1.5, 3.5));
    auto& obstructionLine = chart.Line(86, chart.Chain({chart.Node(0.5, 2.5), chart.Node(0.5, 3.5)}));
    chart.Area(154, chart.Square(0, 5), {{87, "1"}}, 1);
    auto& rockInUnsurveyed = chart.Point(153, chart.Isolated(0.5, 5.5));
    auto& alone = chart.Point(86, chart.Isolated(5, 5));
    s57::CCell cell;
    DeriveChart(chart, cell);

    struct SCase {
        const char* what;
        const s57::CFeature* feature;
        s57::AttributePairs derived;
    };
    const SCase cases[] = {
        {"wreck in a drying area", &wreck, {{s57::kAttrLeastDepth, L"-2.00"}, {s57::kAttrGreatestAreaDepth, L"-2.00"}}},
        {"area over 5, 10 and a -1 dredged area",
         &obstructionArea,
         {{s57::kAttrLeastDepth, L"5.00"},
          {s57::kAttrLeastDryingFreeDepth, L"5.00"},
          {s57::kAttrGreatestAreaDepth, L"10.00"}}},
        {"line over 5 and 10, after its mid point",
         &obstructionLine,
         {{s57::kAttrMidPoint, L"5000000,30000000"},
          {s57::kAttrLeastDepth, L"5.00"},
          {s57::kAttrLeastDryingFreeDepth, L"5.00"},
          {s57::kAttrGreatestAreaDepth, L"10.00"}}},
        {"rock in an unsurveyed area", &rockInUnsurveyed, {}},
        {"obstruction over nothing", &alone, {}},
    };
    for (const auto& c : cases) {
        s57::AttributePairs derived;
        for (const auto& pair : c.feature->Attributes().Pairs())
            if (pair.first >= 45000)
                derived.push_back(pair);
        EXPECT_EQ(derived, c.derived) << c.what;
    }
}

// The derivation only appends: a second run on one cell must not double
// every attribute. Debug builds stop at it; others leave the cell alone.
TEST(CellDerive, RunsOncePerCell)
{
    CSmallChart chart;
    chart.Area(42, chart.Square(0, 0), {{87, "5"}}, 1);
    chart.Line(43, {chart.GridEdge(0, 0, 1, 0)}, {{174, "5"}});
    const uint32_t node = chart.Isolated(0.5, 0.5);
    chart.Point(75, node);
    chart.Point(75, node);
    chart.Point(86, chart.Isolated(0.25, 0.25));
    chart.Area(302, chart.Square(0, 0), {{18, "1"}});
    s57::CCell cell;
    const auto group1 = IndexChart(chart, cell);
    cell.DeriveFeatureAttributes(group1, L"GB5X01SW", true);

    const auto snapshot = [&] {
        std::vector<s57::AttributePairs> blocks;
        for (const auto& f : chart.features)
            blocks.push_back(f->Attributes().Pairs());
        for (const auto& edge : chart.edges)
            blocks.push_back(edge.second->Attributes().Pairs());
        for (const auto& node : chart.isolatedNodes)
            blocks.push_back(node.second->Attributes().Pairs());
        return blocks;
    };
    const auto once = snapshot();
    EXPECT_DEBUG_DEATH(cell.DeriveFeatureAttributes(group1, L"GB5X01SW", true), "once per build");
    EXPECT_EQ(snapshot(), once);
}

namespace {

struct SDerivedChart {
    std::vector<s57::AttributePairs> features, edges, nodes;
};

// Depth areas, a contour, obstructions and lights; with an edge that has no
// place (both its nodes at undefined positions) carried by a coastline made
// last, whose rectangle stays empty however often it is asked.
SDerivedChart DerivedWithPlacelessEdge(bool placeless)
{
    CSmallChart chart;
    for (int lon = 0; lon < 4; ++lon)
        chart.Area(42, chart.Square(0, lon), {{87, std::to_string(lon * 5)}}, 1);
    chart.Line(43, {chart.GridEdge(0, 1, 1, 1)}, {{174, "5"}});
    chart.Point(159, chart.Isolated(0.5, 0.5));
    chart.Area(86, chart.Box(0.25, 2.25, 0.75, 3.75));
    const uint32_t light = chart.Isolated(0.5, 1.5);
    chart.Point(75, light);
    chart.Point(75, light, {{178, "5"}});
    if (placeless) {
        chart.connectedNodes[9001] = new s57::CVector_Point(pvc::CGeoPos());
        chart.connectedNodes[9002] = new s57::CVector_Point(pvc::CGeoPos());
        chart.Line(30, {chart.Edge(9001, 9002)});
    }
    s57::CCell cell;
    DeriveChart(chart, cell);
    SDerivedChart out;
    for (const auto& f : chart.features)
        out.features.push_back(f->Attributes().Pairs());
    for (const auto& edge : chart.edges)
        out.edges.push_back(edge.second->Attributes().Pairs());
    for (const auto& node : chart.isolatedNodes)
        out.nodes.push_back(node.second->Attributes().Pairs());
    return out;
}

bool HasCode(const std::vector<s57::AttributePairs>& blocks, uint16_t code)
{
    for (const auto& block : blocks)
        for (const auto& pair : block)
            if (pair.first == code)
                return true;
    return false;
}

} // namespace

// A rectangle that stays empty keeps the derivation on one thread: the
// other features, edges and nodes get what they get without it, and the
// coastline and its edge get nothing.
TEST(CellDerive, PlacelessEdgeChangesNothingElse)
{
    const SDerivedChart plain = DerivedWithPlacelessEdge(false);
    SDerivedChart placeless = DerivedWithPlacelessEdge(true);
    EXPECT_TRUE(HasCode(plain.features, s57::kAttrLeastDepth));
    EXPECT_TRUE(HasCode(plain.edges, s57::kAttrEdgeDepths));
    EXPECT_TRUE(HasCode(plain.features, s57::kAttrUnsectoredRank));
    ASSERT_EQ(placeless.features.size(), plain.features.size() + 1);
    ASSERT_EQ(placeless.edges.size(), plain.edges.size() + 1);
    EXPECT_TRUE(placeless.features.back().empty());
    EXPECT_TRUE(placeless.edges.back().empty());
    placeless.features.pop_back();
    placeless.edges.pop_back();
    EXPECT_EQ(placeless.features, plain.features);
    EXPECT_EQ(placeless.edges, plain.edges);
    EXPECT_EQ(placeless.nodes, plain.nodes);
}
