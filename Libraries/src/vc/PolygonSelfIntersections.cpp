// Splitting a single ring where it crosses or touches itself into simple
// loops: every crossing becomes a vertex shared by the loops on both sides;
// the ring is cut into chains from crossing to crossing, and chains are
// joined so that each loop turns away at a crossing instead of passing
// through it.
//
// Most rings do not meet themselves at all: a sweep over longitude first
// looks for any meeting pair, and only a ring where it finds one (or cannot
// tell cheaply) goes through the indexed search that numbers the crossings.
#include <vc/Polygon.h>

#include "GridCells.h"
#include "RectBounds.h"

#include <vc/SegmentPredicates.h>

#include <qvx/Logger.h>

#include <plat/Thread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

namespace {

// Edge b of a ring runs from vertex first + b to the next one.
struct SSelfMeetBox {
    int32_t latS, latN, lonW, lonE;
    // The cells covered: columns c0..c1, rows r0..r1.
    uint32_t c0, c1, r0, r1;
};

// The tables stay with the thread for the next ring.
struct SSelfMeetScratch {
    std::vector<SSelfMeetBox> boxes;
    std::vector<int32_t> start, inCell;
};

SSelfMeetScratch& SelfMeetScratchOfThread()
{
    return plat::thread::ThreadOwned<SSelfMeetScratch>();
}

const bool g_selfMeetScratchPrimed = (plat::thread::AddThreadPrimer([] { SelfMeetScratchOfThread(); }), true);

// Whether two edges of the ring first..last (each from a vertex to the next)
// that share no vertex may meet: false only when no such pair meets by
// SegmentIntersection, taken either way round. Every pair whose bounding
// boxes touch is tested, a superset of the pairs the indexed search tests
// (its segment rectangles are those boxes while no edge spans half a turn of
// longitude). A ring of few edges compares every pair; otherwise the boxes
// go into the cells of a uniform grid over the ring that they cover, and two boxes are compared in the one cell that holds the
// south-west corner of their overlap. An edge spanning half a turn, or more
// work than the grid is meant for (boxes over many cells, crowded cells),
// answers true. The answer does not depend on the cell size, only the work
// does: cells are square with a side that is a power of two.
bool PolySelfMayMeet(const std::vector<CPolygon::CVertex>& vertices, int first, int last)
{
    using SBox = SSelfMeetBox;
    const size_t n = static_cast<size_t>(last - first + 1);
    // Every two edges of a triangle share a vertex.
    if (n <= 3)
        return false;
    SSelfMeetScratch& scratch = SelfMeetScratchOfThread();
    std::vector<SBox>& boxes = scratch.boxes;
    std::vector<int32_t>& start = scratch.start;
    std::vector<int32_t>& inCell = scratch.inCell;
    struct SScratchTrim {
        SSelfMeetScratch& kept;
        ~SScratchTrim()
        {
            constexpr size_t keep = size_t{1} << 20;
            if (kept.boxes.capacity() > keep)
                kept.boxes = std::vector<SBox>();
            if (kept.start.capacity() > 4 * keep || kept.inCell.capacity() > 16 * keep)
                kept.start = kept.inCell = std::vector<int32_t>();
        }
    } trim{scratch};
    boxes.resize(n);
    SBox* const boxAt = boxes.data();
    int64_t south = INT64_MAX, north = INT64_MIN, west = INT64_MAX, east = INT64_MIN;
    for (int g = first; g <= last; ++g) {
        const int h = g == last ? first : g + 1;
        const CPolygon::CVertex& a = vertices[static_cast<size_t>(g)];
        const CPolygon::CVertex& b = vertices[static_cast<size_t>(h)];
        if (std::llabs(int64_t{a.relLon} - b.relLon) + 1 >= pvc::Units180)
            return true;
        SBox& box = boxAt[g - first];
        box.latS = std::min(a.relLat, b.relLat);
        box.latN = std::max(a.relLat, b.relLat);
        box.lonW = std::min(a.relLon, b.relLon);
        box.lonE = std::max(a.relLon, b.relLon);
        south = std::min<int64_t>(south, box.latS);
        north = std::max<int64_t>(north, box.latN);
        west = std::min<int64_t>(west, box.lonW);
        east = std::max<int64_t>(east, box.lonE);
    }
    const auto from = [&](int32_t b) { return vertices[static_cast<size_t>(first + b)].Relative(); };
    const auto to = [&](int32_t b) {
        return vertices[static_cast<size_t>(static_cast<size_t>(b) + 1 == n ? first : first + b + 1)].Relative();
    };
    CGeoPos x;
    const auto meet = [&](int32_t bi, int32_t bj) {
        const CGeoPos p1 = from(bi), p2 = to(bi), p3 = from(bj), p4 = to(bj);
        return SegmentIntersection(x, p1, p2, p3, p4) || SegmentIntersection(x, p3, p4, p1, p2);
    };
    // Cheaper than laying a grid.
    constexpr size_t kFewEdges = 16;
    if (n <= kFewEdges) {
        for (int32_t i = 2; i < static_cast<int32_t>(n); ++i) {
            const SBox& box = boxAt[i];
            // Edge 0 is the last edge's neighbour.
            for (int32_t j = i + 1 == static_cast<int32_t>(n) ? 1 : 0; j + 1 < i; ++j) {
                const SBox& o = boxAt[j];
                if (o.latN < box.latS || box.latN < o.latS || o.lonE < box.lonW || box.lonE < o.lonW)
                    continue;
                if (meet(i, j))
                    return true;
            }
        }
        return false;
    }
    // About one edge a cell (fewer pairs to compare than with two, for
    // little more to count), never many more columns or rows than edges:
    // the side is the power of two nearest to the one that gives that.
    // Offsets from the south-west corner fit 32 bits.
    const int64_t width = east - west + 1, height = north - south + 1, edges = static_cast<int64_t>(n);
    const int64_t side = std::max({int64_t{1},
                                   static_cast<int64_t>(std::sqrt(double(width) * double(height) / double(edges))),
                                   width / (2 * edges) + 1, height / (2 * edges) + 1});
    const int shift = GridShiftNear(double(side), 32);
    const uint64_t cellSide = uint64_t{1} << shift;
    const uint32_t cols = static_cast<uint32_t>((static_cast<uint64_t>(width) - 1) / cellSide + 1);
    const uint32_t rows = static_cast<uint32_t>((static_cast<uint64_t>(height) - 1) / cellSide + 1);
    const auto column = [&](int32_t lon) { return static_cast<uint32_t>(static_cast<uint64_t>(lon - west) >> shift); };
    const auto row = [&](int32_t lat) { return static_cast<uint32_t>(static_cast<uint64_t>(lat - south) >> shift); };
    const auto cellOf = [&](uint32_t c, uint32_t r) { return size_t{r} * cols + c; };

    // The boxes of each cell, by counting: cell k's boxes end up at
    // start[k - 1] (0 for the first cell) up to start[k], in edge order.
    start.assign(size_t{cols} * rows + 1, 0);
    size_t entries = 0;
    for (SBox& box : boxes) {
        box.c0 = column(box.lonW);
        box.c1 = column(box.lonE);
        box.r0 = row(box.latS);
        box.r1 = row(box.latN);
        entries += size_t{box.c1 - box.c0 + 1} * (box.r1 - box.r0 + 1);
        if (entries > 16 * n + 4096)
            return true;
        for (uint32_t r = box.r0; r <= box.r1; ++r)
            for (uint32_t c = box.c0; c <= box.c1; ++c)
                ++start[cellOf(c, r) + 1];
    }
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    inCell.resize(entries);
    for (size_t b = 0; b < n; ++b) {
        const SBox& box = boxes[b];
        for (uint32_t r = box.r0; r <= box.r1; ++r)
            for (uint32_t c = box.c0; c <= box.c1; ++c)
                inCell[static_cast<size_t>(start[cellOf(c, r)]++)] = static_cast<int32_t>(b);
    }

    // The thread's tables would be looked up again after every
    // intersection test.
    const int32_t* const cellStart = start.data();
    const int32_t* const cellBoxes = inCell.data();
    const size_t cells = start.size() - 1;
    const int32_t lastBox = static_cast<int32_t>(n) - 1;
    size_t budget = 64 * n + 4096;
    for (size_t k = 0; k < cells; ++k) {
        const int32_t begin = k == 0 ? 0 : cellStart[k - 1], end = cellStart[k];
        if (end - begin < 2)
            continue;
        const size_t pairs = static_cast<size_t>(end - begin) * static_cast<size_t>(end - begin - 1) / 2;
        if (pairs > budget)
            return true;
        budget -= pairs;
        for (int32_t i = begin + 1; i < end; ++i) {
            const int32_t bi = cellBoxes[i];
            const SBox& box = boxAt[bi];
            for (int32_t j = begin; j < i; ++j) {
                // A cell lists its edges in order: neighbours in the ring
                // share a vertex.
                const int32_t bj = cellBoxes[j];
                if (bi - bj == 1 || (bi == lastBox && bj == 0))
                    continue;
                const SBox& o = boxAt[bj];
                if (o.latN < box.latS || box.latN < o.latS || o.lonE < box.lonW || box.lonE < o.lonW)
                    continue;
                // The south-west corner of the overlap lies in this cell.
                if (cellOf(std::max(o.c0, box.c0), std::max(o.r0, box.r0)) != k)
                    continue;
                if (meet(bi, bj))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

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
    if (!PolySelfMayMeet(m_vertices, first, last))
        return false;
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
        CSegmentIndex::CQuery query(index, SegmentBounds(p1, p2));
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

    // Chains are joined, the earliest chain that has a follower first, to
    // its earliest follower (a chain that begins where it ends, with its
    // flag); a chain that follows itself closes a loop. Chains keep their
    // numbers, so the earliest is the lowest number left. Only the joined
    // chain can gain a follower by a join (an end changes, a beginning does
    // not unless the chain was a single vertex), so the search for the
    // earliest goes on from the joined chain.
    const size_t count = chains.size();
    const auto keyOf = [&](int32_t vertex, bool flag) { return (uint64_t{static_cast<uint32_t>(vertex)} << 1) | flag; };
    std::unordered_map<uint64_t, std::vector<size_t>> followers;
    for (size_t c = 0; c < count; ++c)
        followers[keyOf(chains[c].vertices.front(), chains[c].flag)].push_back(c);
    const auto firstFollower = [&](size_t c) -> size_t {
        const auto it = followers.find(keyOf(chains[c].vertices.back(), chains[c].flag));
        return it == followers.end() || it->second.empty() ? count : it->second.front();
    };
    const auto forget = [&](size_t c) {
        std::vector<size_t>& list = followers[keyOf(chains[c].vertices.front(), chains[c].flag)];
        list.erase(std::lower_bound(list.begin(), list.end(), c));
    };
    std::vector<bool> left(count, true);
    size_t remaining = count, k = 0;
    while (remaining > 0) {
        if (cancelled())
            return false;
        size_t l = count;
        while (k < count && (!left[k] || (l = firstFollower(k)) == count))
            ++k;
        if (k == count) {
            logger.Log(2, L"Logical error: attempted vc::CPolygon::SplitAtSelfIntersections() with a bad polygon.");
            return false;
        }
        const bool single = chains[k].vertices.size() == 1;
        if (single)
            forget(k);
        chains[k].vertices.pop_back();
        if (k == l) {
            pieces.push_back(CPiece{this, chains[k].vertices});
            if (!single)
                forget(k);
        } else {
            forget(l);
            chains[k].vertices.insert(chains[k].vertices.end(), chains[l].vertices.begin(), chains[l].vertices.end());
            if (single) {
                std::vector<size_t>& list = followers[keyOf(chains[k].vertices.front(), chains[k].flag)];
                list.insert(std::lower_bound(list.begin(), list.end(), k), k);
                k = 0;
            }
        }
        left[l] = false;
        --remaining;
    }
    return true;
}

} // namespace vc
