// Splitting a single ring where it crosses or touches itself into simple
// loops: every crossing becomes a vertex shared by the loops on both sides;
// the ring is cut into chains from crossing to crossing, and chains are
// joined so that each loop turns away at a crossing instead of passing
// through it.
#include <vc/Polygon.h>

#include <vc/SegmentPredicates.h>

#include <qvx/Logger.h>

#include <algorithm>
#include <array>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

void CPolygon::CIntersectionLists::Add(int32_t edgeStart, int32_t vertex)
{
    std::vector<int32_t>& list = m_lists[edgeStart];
    const double d = m_polygon->DistanceSquared(edgeStart, vertex);
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](int32_t k) { return m_polygon->DistanceSquared(edgeStart, k) > d; });
    list.insert(at, vertex);
}

const std::vector<int32_t>* CPolygon::CIntersectionLists::Find(int32_t edgeStart) const
{
    const auto it = m_lists.find(edgeStart);
    return it == m_lists.end() ? nullptr : &it->second;
}

bool CPolygon::SplitAtSelfIntersections(std::vector<CPiece>& pieces, qvx::CLogger& logger, const CancelFlag& cancel)
{
    const auto cancelled = [&] { return cancel.load(std::memory_order_relaxed) != 0; };
    pieces.clear();
    CloseRing();
    if (m_rings.empty() || m_vertices.size() <= 2)
        return false;
    if (m_rings.size() > 1) {
        logger.Log(2, L"Logical error: attempted vc::CPolygon::SplitAtSelfIntersections() with holes.");
        return false;
    }
    const int first = m_rings[0].first;
    const int last = first + m_rings[0].count - 1;
    CSegmentIndex index(m_relBounds, m_rings[0].count);
    bool stopped = false;
    BuildRingIndex(index, cancel, stopped);
    if (stopped)
        return false;

    // Crossings of every pair of edges that are not neighbours, each made
    // once although it is met from both edges.
    CIntersectionLists lists(*this);
    std::vector<std::array<int32_t, 4>> found;
    for (int g = first; g <= last; ++g) {
        const int h = g == last ? first : g + 1;
        const CGeoPos p1 = m_vertices[static_cast<size_t>(g)].Relative();
        const CGeoPos p2 = m_vertices[static_cast<size_t>(h)].Relative();
        CSegmentIndex::CQuery query(index, CGeoRect::FromCorners(p1, p2));
        while (const CSegmentIndex::CSegment* seg = query.Next()) {
            const int s = seg->from, e = seg->to;
            if (g == s || g == e || h == s || h == e)
                continue;
            CGeoPos x;
            if (!SegmentIntersection(x, p1, p2, m_vertices[static_cast<size_t>(s)].Relative(),
                                     m_vertices[static_cast<size_t>(e)].Relative()))
                continue;
            if (std::find(found.begin(), found.end(), std::array<int32_t, 4>{s, e, g, h}) != found.end())
                continue;
            const int k = AppendPoint(x);
            lists.Add(g, k);
            lists.Add(s, k);
            found.push_back({g, h, s, e});
            if (cancelled())
                return false;
        }
    }
    if (found.empty())
        return false;

    // Chains from crossing to crossing, the flag alternating at each.
    std::vector<CChain> chains(1);
    for (int i = first; i <= last; ++i) {
        chains.back().vertices.push_back(i);
        if (const std::vector<int32_t>* crossings = lists.Find(i)) {
            for (int32_t k : *crossings) {
                chains.back().vertices.push_back(k);
                CChain next;
                next.flag = !chains.back().flag;
                next.vertices.push_back(k);
                chains.push_back(std::move(next));
            }
        }
    }
    std::vector<int32_t>& head = chains.front().vertices;
    head.insert(head.begin(), chains.back().vertices.begin(), chains.back().vertices.end());
    chains.pop_back();

    while (!chains.empty()) {
        size_t k = 0, l = 0;
        bool match = false;
        for (k = 0; k < chains.size() && !match; ++k) {
            for (l = 0; l < chains.size(); ++l) {
                if (cancelled())
                    return false;
                if (chains[l].vertices.front() == chains[k].vertices.back() && chains[l].flag == chains[k].flag) {
                    match = true;
                    break;
                }
            }
        }
        if (!match) {
            logger.Log(2, L"Logical error: attempted vc::CPolygon::SplitAtSelfIntersections() with a bad polygon.");
            return false;
        }
        --k;
        chains[k].vertices.pop_back();
        if (k == l) {
            pieces.push_back(CPiece{this, chains[k].vertices});
        } else {
            chains[k].vertices.insert(chains[k].vertices.end(), chains[l].vertices.begin(), chains[l].vertices.end());
        }
        chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(l));
    }
    return true;
}

} // namespace vc
