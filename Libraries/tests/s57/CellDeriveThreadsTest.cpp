// The derived portrayal attributes of a real cell do not depend on how many
// threads the build may use: the attribute blocks of every feature, edge and
// node come out the same with one thread and with several. Its mid points
// come out as the position iterators walk its lines and edges.
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include "CellLoadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace s57test;

namespace {

// The attribute blocks of a built cell: the features in array order (slaves,
// then the discrete ones), each followed by its edges or its node, every
// vector once, where the walk first meets it.
struct SDerivedBlocks {
    std::vector<std::vector<uint16_t>> blocks;
    std::vector<uint16_t> indexTable; // the spatial index's buckets (built on the workers too)
    pvc::CGeoRect indexRect;          // from the features' extent, taken in parts on the workers
    int leastDepths = 0;
    int coverageFacts = 0; // appended once every find is done, the others mostly after each find
    int lineMidPoints = 0;
    int edgeDepths = 0;
    int edgeMidPoints = 0;
    int floatingNodes = 0;
};

SDerivedBlocks CollectBlocks(const s57::CCell& cell)
{
    SDerivedBlocks out;
    std::set<const void*> seen;
    const auto edge = [&](const s57::CVector_Edge* e) {
        if (!e || !seen.insert(e).second)
            return;
        out.blocks.push_back(e->Attributes().Units());
        out.edgeDepths += e->Attributes().Has(s57::kAttrEdgeDepths) ? 1 : 0;
        out.edgeMidPoints += e->Attributes().Has(s57::kAttrMidPoint) ? 1 : 0;
    };
    const auto feature = [&](const s57::CFeature* f) {
        out.blocks.push_back(f->Attributes().Units());
        out.leastDepths += f->Attributes().Has(s57::kAttrLeastDepth) ? 1 : 0;
        out.coverageFacts += f->Attributes().Has(s57::kAttrCellName) ? 1 : 0;
        switch (f->Geometry()) {
        case s57::FG_Point: {
            const auto* point = static_cast<const s57::CFeature_Point*>(f);
            if (point->HasPoint() && seen.insert(point->Point()).second) {
                out.blocks.push_back(point->Point()->Attributes().Units());
                out.floatingNodes += point->Point()->Attributes().Has(s57::kAttrFloatingAid) ? 1 : 0;
            }
            break;
        }
        case s57::FG_Line:
            out.lineMidPoints += f->Attributes().Has(s57::kAttrMidPoint) ? 1 : 0;
            for (const s57::CVector_Edge* e : static_cast<const s57::CFeature_Line*>(f)->Edges())
                edge(e);
            break;
        case s57::FG_Area:
            for (const s57::CVector_Edge* e : static_cast<const s57::CFeature_Area*>(f)->Edges())
                edge(e);
            break;
        default:
            break;
        }
    };
    for (const s57::CFeature* f : cell.GetSlaveFeatures())
        feature(f);
    for (const s57::CFeature* f : cell.GetDiscreteFeatures())
        feature(f);
    out.indexTable = cell.GetSpatialIndex().Table();
    out.indexRect = cell.GetSpatialIndex().IndexRect();
    return out;
}

SDerivedBlocks DeriveWithThreads(const SBaseImage& image, unsigned threads)
{
    s57::SetAreaBuildThreads(threads);
    CRecordingMonitor monitor;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    const auto cell = BuildCell(image.bytes, monitor, settings, L"US4MD81M");
    s57::SetAreaBuildThreads(0);
    return CollectBlocks(*cell);
}

} // namespace

TEST(CellDeriveThreads, RealCellSameAttributesOnOneThreadAndSeveral)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    const SDerivedBlocks one = DeriveWithThreads(image, 1);
    // The cell has every kind of derived attribute the workers find.
    EXPECT_GT(one.leastDepths, 0);
    EXPECT_GT(one.coverageFacts, 0);
    EXPECT_GT(one.lineMidPoints, 100);
    EXPECT_GT(one.edgeDepths, 1000);
    EXPECT_GT(one.edgeMidPoints, 100);
    EXPECT_GT(one.floatingNodes, 0);
    EXPECT_GT(one.indexTable.size(), 100u);
    EXPECT_FALSE(one.indexRect.IsEmpty());
    for (const unsigned threads : {3u, 8u}) {
        const SDerivedBlocks several = DeriveWithThreads(image, threads);
        EXPECT_EQ(several.indexTable, one.indexTable) << threads;
        EXPECT_TRUE(several.indexRect == one.indexRect) << threads;
        ASSERT_EQ(several.blocks.size(), one.blocks.size()) << threads;
        for (size_t i = 0; i < one.blocks.size(); ++i)
            ASSERT_EQ(several.blocks[i], one.blocks[i]) << "block " << i << ", threads " << threads;
    }
}

// The mid points read the edges' positions in place: the same texts as the
// chain of a line's point iterator (each edge in its own direction, a
// following edge without its first position) and of an edge's own position
// iterator, for every line and edge of a real cell.
TEST(CellDeriveThreads, RealCellMidPointsAsTheIteratorsWalkThem)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    CRecordingMonitor monitor;
    const auto cell = BuildCell(image.bytes, monitor, s57::CCellUpdateLogAndCheckSettings::Defaults(), L"US4MD81M");
    const auto chainText = [](const std::vector<pvc::CGeoPos>& positions,
                              const pvc::CGeoRect& rect) -> std::optional<std::wstring> {
        if (rect.IsEmpty())
            return std::nullopt;
        if (const auto mid = s57::ChainMidPoint(positions, rect.Centre().Lat()))
            return s57::MidPointText(*mid);
        return std::nullopt;
    };
    int lines = 0, reversedFollowing = 0, edges = 0;
    std::set<const s57::CVector_Edge*> seen;
    const auto check = [&](const s57::CFeature* feature) {
        if (feature->Geometry() != s57::FG_Line)
            return;
        const auto& line = static_cast<const s57::CFeature_Line&>(*feature);
        std::vector<pvc::CGeoPos> positions;
        for (s57::CFeature_Line::CPointIterator it(line, true, line.BoundingRect()); it.Next();)
            positions.push_back(it.Current());
        EXPECT_EQ(s57::LineMidPointText(line), chainText(positions, line.BoundingRect())) << "line " << lines;
        ++lines;
        for (size_t i = 0; i < line.Edges().size(); ++i) {
            const s57::CVector_Edge* edge = line.Edges()[i];
            if (i > 0 && s57::EdgeOrientation(line.Flags().at(i)) != 1)
                ++reversedFollowing;
            if (!edge || !seen.insert(edge).second)
                continue;
            std::vector<pvc::CGeoPos> own;
            for (vc::CEdge::CPositionIterator it(*edge, true); it.Next();)
                own.push_back(it.Position());
            EXPECT_EQ(s57::EdgeMidPointText(*edge), chainText(own, edge->BoundingRect())) << "edge " << edges;
            ++edges;
        }
    };
    for (const s57::CFeature* f : cell->GetSlaveFeatures())
        check(f);
    for (const s57::CFeature* f : cell->GetDiscreteFeatures())
        check(f);
    EXPECT_GT(lines, 100);
    EXPECT_GT(reversedFollowing, 0);
    EXPECT_GT(edges, 1000);
}
