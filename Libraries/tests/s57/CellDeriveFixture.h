// A small chart assembled in memory for the derived-attribute tests: nodes
// and edges placed by degrees, and features made from feature records the
// way the cell builder makes them (rings built and shared by edge key).
#pragma once

#include <s57/model/Feature.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <pvc/GeoPos.h>

#include "FeatureRecordImage.h"
#include <qvtest/s57/SampleCellFeatures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace s57test {

inline pvc::CGeoPos DegPos(double lat, double lon)
{
    return pvc::CGeoPos(pvc::LatToUnits(lat), pvc::LonToUnits(lon));
}

// The value of a code in an attribute block, "-" when the block has none;
// how many entries of the code it holds.
inline std::wstring DerivedValue(const s57::CAttributeBlock& block, uint16_t code)
{
    std::wstring value;
    return block.Find(code, value) ? value : L"-";
}

inline int DerivedCount(const s57::CAttributeBlock& block, uint16_t code)
{
    int n = 0;
    for (size_t i = 0; i < block.Count(); ++i)
        n += block.CodeAt(i) == code;
    return n;
}

// The maps and features are those of a sample cell's features.
class CSmallChart : public SCellFeatures {
public:
    // A connected node / an isolated node; returns its RCID.
    uint32_t Node(double lat, double lon)
    {
        const uint32_t rcid = m_nextNode++;
        connectedNodes[rcid] = new s57::CVector_Point(DegPos(lat, lon));
        return rcid;
    }
    uint32_t Isolated(double lat, double lon)
    {
        const uint32_t rcid = m_nextNode++;
        isolatedNodes[rcid] = new s57::CVector_Point(DegPos(lat, lon));
        return rcid;
    }
    // An edge between two connected nodes; returns its RCID.
    int32_t Edge(uint32_t from, uint32_t to, std::vector<pvc::CGeoPos> interior = {})
    {
        const uint32_t rcid = m_nextEdge++;
        auto* edge =
            new s57::CVector_Edge(std::move(interior), connectedNodes.at(from).get(), connectedNodes.at(to).get());
        edges[rcid] = edge;
        edgeIds[edge] = rcid;
        edgesById[rcid] = edge;
        return int32_t(rcid);
    }
    // One edge between each pair of consecutive nodes.
    std::vector<int32_t> Chain(const std::vector<uint32_t>& nodes)
    {
        std::vector<int32_t> out;
        for (size_t i = 1; i < nodes.size(); ++i)
            out.push_back(Edge(nodes[i - 1], nodes[i]));
        return out;
    }
    // The four edges of a rectangle, clockwise from its south-west corner:
    // west, north, east and south side.
    std::vector<int32_t> Box(double south, double west, double north, double east)
    {
        const uint32_t sw = Node(south, west), nw = Node(north, west), ne = Node(north, east), se = Node(south, east);
        return Chain({sw, nw, ne, se, sw});
    }
    // Nodes and edges of a one-degree grid, made once each: the same corner
    // is the same node, the same side the same edge (negative when asked
    // for against its direction).
    uint32_t GridNode(int lat, int lon)
    {
        const auto key = std::make_pair(lat, lon);
        const auto hit = m_gridNodes.find(key);
        return hit != m_gridNodes.end() ? hit->second : (m_gridNodes[key] = Node(lat, lon));
    }
    int32_t GridEdge(int lat1, int lon1, int lat2, int lon2)
    {
        const auto key = std::make_pair(std::make_pair(lat1, lon1), std::make_pair(lat2, lon2));
        const auto reversed = std::make_pair(key.second, key.first);
        if (const auto hit = m_gridEdges.find(key); hit != m_gridEdges.end())
            return hit->second;
        if (const auto hit = m_gridEdges.find(reversed); hit != m_gridEdges.end())
            return -hit->second;
        return m_gridEdges[key] = Edge(GridNode(lat1, lon1), GridNode(lat2, lon2));
    }
    // The sides of the grid square north-east of a corner, clockwise: west,
    // north, east, south.
    std::vector<int32_t> Square(int south, int west)
    {
        return {GridEdge(south, west, south + 1, west), GridEdge(south + 1, west, south + 1, west + 1),
                GridEdge(south + 1, west + 1, south, west + 1), GridEdge(south, west + 1, south, west)};
    }
    s57::CVector_Edge* EdgeAt(int32_t rcid) const { return edges.at(uint32_t(rcid < 0 ? -rcid : rcid)).get(); }
    s57::CVector_Point* NodeAt(uint32_t rcid) const
    {
        const auto c = connectedNodes.find(rcid);
        return c != connectedNodes.end() ? c->second.get() : isolatedNodes.at(rcid).get();
    }

    s57::CFeature& Point(uint16_t objl, uint32_t node, s57::AttributeList attf = {})
    {
        SFeatureSpec spec;
        spec.prim = 1;
        spec.objl = objl;
        spec.attf = std::move(attf);
        spec.fspt = {{uint8_t(connectedNodes.count(node) ? 120 : 110), node, 255, 255, 255}};
        return Make(spec);
    }
    // Edge RCIDs below: a negative one is the edge walked backwards (ORNT 2).
    static SFeatureSpec::SPointer EdgePointer(int32_t e, uint8_t usage)
    {
        return {130, uint32_t(e < 0 ? -e : e), uint8_t(e < 0 ? 2 : 1), usage, 255};
    }
    s57::CFeature& Line(uint16_t objl, const std::vector<int32_t>& ids, s57::AttributeList attf = {})
    {
        SFeatureSpec spec;
        spec.prim = 2;
        spec.objl = objl;
        spec.attf = std::move(attf);
        for (const int32_t e : ids)
            spec.fspt.push_back(EdgePointer(e, 1));
        return Make(spec);
    }
    // One exterior ring; usage 3 for the edges listed as data-limit edges.
    s57::CFeature& Area(uint16_t objl, const std::vector<int32_t>& ring, s57::AttributeList attf = {},
                        uint8_t grup = 2, const std::vector<int32_t>& limitEdges = {})
    {
        SFeatureSpec spec;
        spec.prim = 3;
        spec.objl = objl;
        spec.grup = grup;
        spec.attf = std::move(attf);
        for (const int32_t e : ring) {
            const bool limit = std::find(limitEdges.begin(), limitEdges.end(), e) != limitEdges.end();
            spec.fspt.push_back(EdgePointer(e, limit ? 3 : 1));
        }
        return Make(spec);
    }
    // Any feature record; RCID and FOID are numbered here.
    s57::CFeature& Make(SFeatureSpec spec)
    {
        spec.rcid = m_nextFeature;
        spec.foid = s57::SFoid{550, m_nextFeature, 1};
        ++m_nextFeature;
        CFeatureRecordImage image;
        image.Add(spec);
        const auto records = image.Records();
        EXPECT_EQ(records.size(), 1u);
        s57::SFeatureBuildContext context;
        context.record = records.at(0).get();
        context.features = &byLongName;
        context.isolatedNodes = &isolatedNodes;
        context.connectedNodes = &connectedNodes;
        context.soundings = &soundings;
        context.edges = &edges;
        context.edgeIds = &edgeIds;
        context.edgesById = &edgesById;
        context.areaGeometry = &areaGeometry;
        context.areaSettings.lonSpacing = context.areaSettings.latSpacing = 1000000;
        s57::CFeature* feature = MakeSampleFeature(context);
        features.emplace_back(feature);
        byLongName.emplace(s57::MakeLongName(feature->Foid()), feature);
        return *feature;
    }

private:
    std::map<std::pair<int, int>, uint32_t> m_gridNodes;
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int32_t> m_gridEdges;
    uint32_t m_nextNode = 1;
    uint32_t m_nextEdge = 1;
    uint32_t m_nextFeature = 1;
};

} // namespace s57test
