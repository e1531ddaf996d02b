// A small chart assembled in memory for the derived-attribute tests: nodes
// and edges placed by degrees, and features made from feature records the
// way the cell builder makes them (rings built and shared by edge key).
#pragma once

#include <s57/Feature.h>
#include <s57/Vector_Edge.h>
#include <s57/Vector_Point.h>

#include <pvc/GeoPos.h>

#include "FeatureRecordImage.h"
#include "SampleCellFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace s57test {

inline pvc::CGeoPos DegPos(double lat, double lon)
{
    return pvc::CGeoPos(pvc::LatToUnits(lat), pvc::LonToUnits(lon));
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
    uint32_t Edge(uint32_t from, uint32_t to, std::vector<pvc::CGeoPos> interior = {})
    {
        const uint32_t rcid = m_nextEdge++;
        auto* edge =
            new s57::CVector_Edge(std::move(interior), connectedNodes.at(from).get(), connectedNodes.at(to).get());
        edges[rcid] = edge;
        edgeIds[edge] = rcid;
        edgesById[rcid] = edge;
        return rcid;
    }
    // One edge between each pair of consecutive nodes.
    std::vector<uint32_t> Chain(const std::vector<uint32_t>& nodes)
    {
        std::vector<uint32_t> out;
        for (size_t i = 1; i < nodes.size(); ++i)
            out.push_back(Edge(nodes[i - 1], nodes[i]));
        return out;
    }
    // The four edges of a rectangle, clockwise from its south-west corner.
    std::vector<uint32_t> Box(double south, double west, double north, double east)
    {
        const uint32_t sw = Node(south, west), nw = Node(north, west), ne = Node(north, east), se = Node(south, east);
        return Chain({sw, nw, ne, se, sw});
    }
    s57::CVector_Edge* EdgeAt(uint32_t rcid) const { return edges.at(rcid).get(); }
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
    // Edges forwards (ORNT 1, USAG 1).
    s57::CFeature& Line(uint16_t objl, const std::vector<uint32_t>& ids, s57::AttributeList attf = {})
    {
        SFeatureSpec spec;
        spec.prim = 2;
        spec.objl = objl;
        spec.attf = std::move(attf);
        for (const uint32_t e : ids)
            spec.fspt.push_back({130, e, 1, 1, 255});
        return Make(spec);
    }
    // One exterior ring of edges walked forwards; usage 3 for the edges
    // listed as data-limit edges.
    s57::CFeature& Area(uint16_t objl, const std::vector<uint32_t>& ring, s57::AttributeList attf = {},
                        uint8_t grup = 2, const std::vector<uint32_t>& limitEdges = {})
    {
        SFeatureSpec spec;
        spec.prim = 3;
        spec.objl = objl;
        spec.grup = grup;
        spec.attf = std::move(attf);
        for (const uint32_t e : ring) {
            const bool limit = std::find(limitEdges.begin(), limitEdges.end(), e) != limitEdges.end();
            spec.fspt.push_back({130, e, 1, uint8_t(limit ? 3 : 1), 255});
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
    uint32_t m_nextNode = 1;
    uint32_t m_nextEdge = 1;
    uint32_t m_nextFeature = 1;
};

} // namespace s57test
