// Area rings made of plain topology edges, for the area building tests.
#pragma once

#include <s57/model/Vector_Areas.h>

#include <qvtest/s57/RecordingLogger.h>

#include <vc/Edge.h>
#include <vc/Node.h>

#include <cstdint>
#include <vector>

namespace s57test {

// Edges between corner nodes, each with one interior point: the midpoint
// moved a tenth of the way out from the ring's centre, so that cleaning keeps
// it. Identifiers from 100 on.
class AreaRings {
public:
    std::vector<vc::CEdge*> AddRing(const std::vector<pvc::CGeoPos>& corners)
    {
        std::vector<vc::CRefPtr<vc::CNode>> nodes;
        for (const auto& c : corners)
            nodes.emplace_back(new vc::CNode(c));
        std::vector<vc::CEdge*> ring;
        int32_t cLat = 0, cLon = 0;
        for (const auto& c : corners) {
            cLat += c.lat / static_cast<int32_t>(corners.size());
            cLon += c.lon / static_cast<int32_t>(corners.size());
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto& a = nodes[i]->Position();
            const auto& b = nodes[(i + 1) % nodes.size()]->Position();
            const int32_t mLat = (a.lat + b.lat) / 2, mLon = (a.lon + b.lon) / 2;
            const pvc::CGeoPos mid{mLat + (mLat - cLat) / 10, mLon + (mLon - cLon) / 10};
            vc::CRefPtr<vc::CEdge> e(new vc::CEdge({mid}, nodes[i].get(),
                                                   nodes[(i + 1) % nodes.size()].get()));
            const uint32_t id = 100 + static_cast<uint32_t>(m_edges.size());
            m_ids[e.get()] = id;
            m_byId[id] = e.get();
            m_edges.push_back(e);
            ring.push_back(e.get());
        }
        return ring;
    }
    const s57::EdgeIdMap& Ids() const { return m_ids; }
    const s57::EdgeByIdMap& ById() const { return m_byId; }

private:
    std::vector<vc::CRefPtr<vc::CEdge>> m_edges;
    s57::EdgeIdMap m_ids;
    s57::EdgeByIdMap m_byId;
};

inline s57::SAreaBuildSettings AreaSettings(CRecordingLogger& log, bool retry = false, int32_t spacing = 10000000)
{
    s57::SAreaBuildSettings s;
    s.retry = retry;
    s.lonSpacing = spacing;
    s.latSpacing = spacing;
    s.logger = &log;
    s.description = L"DEPARE 7: ";
    return s;
}

// A square of 0.1 degree, clockwise.
constexpr int32_t kSide = 1000000;
inline const std::vector<pvc::CGeoPos> kSquare = {{kSide, 0}, {kSide, kSide}, {0, kSide}, {0, 0}};

} // namespace s57test
