// The cut searches of the grid splitting: the nearest valid cut from an
// interior point, and the shortest valid cut joining a component of rings
// to the rest. Both choose, among the valid cuts, the one of least
// (weighted) squared distance, ties going to the earlier pair in a fixed
// visiting order. Pairs are looked at in rounds of growing radius around
// each searching vertex, taken from a uniform grid of the other vertices,
// and each round's pairs are validated in that order: the first valid one is
// the answer, as no later round can give a shorter or earlier one.
#include "PolygonConnections.h"

#include <plat/Thread.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vc {

namespace {

// Function objects rather than functions, so that the heap and the sort
// call them inline.
struct SPolyConnEarlier {
    bool operator()(const CPolyConnPair& x, const CPolyConnPair& y) const
    {
        if (x.distance != y.distance)
            return x.distance < y.distance;
        if (x.order1 != y.order1)
            return x.order1 < y.order1;
        return x.order2 < y.order2;
    }
};

struct SPolyConnFarther {
    bool operator()(const CPolyConnPair& x, const CPolyConnPair& y) const { return x.distance > y.distance; }
};

// Rounds of (lo, hi] over the squared distance, hi growing fourfold from
// a quarter of the grid cell (squared) until it holds every pair;
// collect(lo, hi, radius) adds the round's pairs (radius infinite in the
// last round). The first valid pair in order is the answer, wherever the
// rounds end: they only share out the work. Vertices crowd where a chart
// is detailed, so the answer mostly lies well within a cell, and a first
// round of a whole cell would gather many more pairs than are looked at.
// The pairs come off a heap by distance, those of one distance together,
// so the many a round holds beyond the first valid one are never sorted.
// Only pairs of equal distance need their places in the visiting order:
// settle(first, last) gives them those places (a search whose pairs
// already have them does nothing), and they are then looked at in that
// order. No two pairs of a round are equal in that order.
template <class Collect, class Settle, class Valid>
std::pair<int, int> PolyConnRounds(std::vector<CPolyConnPair>& round, double cell, double farthest, Collect collect,
                                   Settle settle, Valid valid)
{
    double lo = -1, hi = cell * cell / 16;
    for (;;) {
        const bool last = hi >= farthest;
        if (last)
            hi = std::numeric_limits<double>::infinity();
        round.clear();
        collect(round, lo, hi, last ? hi : std::sqrt(hi) + 2);
        std::make_heap(round.begin(), round.end(), SPolyConnFarther());
        auto end = round.end();
        while (end != round.begin()) {
            // The nearest pairs go to [end, tieEnd).
            const auto tieEnd = end;
            const double d = round.front().distance;
            do {
                std::pop_heap(round.begin(), end, SPolyConnFarther());
                --end;
            } while (end != round.begin() && round.front().distance == d);
            if (tieEnd - end > 1) {
                settle(end, tieEnd);
                std::sort(end, tieEnd, SPolyConnEarlier());
            }
            for (auto c = end; c != tieEnd; ++c)
                if (valid(c->from, c->to))
                    return {c->from, c->to};
        }
        if (last)
            return {-1, -1};
        lo = hi;
        hi *= 4;
    }
}

// The shuffle's draws, kept by the thread: the same sequence for every
// polygon, drawn once.
struct SShuffleDrawsTag;

std::vector<uint32_t>& ShuffleDrawsOfThread()
{
    return plat::thread::ThreadOwned<std::vector<uint32_t>, SShuffleDrawsTag>();
}

const bool g_shuffleDrawsPrimed = (plat::thread::AddThreadPrimer([] { ShuffleDrawsOfThread(); }), true);

} // namespace

void CPolygon::CNearSearch::Prepare(const CPolygon& polygon, const std::vector<int>& labels)
{
    // Labels come in runs (the rings' vertices, then each group's points):
    // one look-up a run.
    std::vector<int32_t>* group = nullptr;
    int groupLabel = 0;
    for (size_t v = 0; v < polygon.Vertices().size(); ++v) {
        if (!group || labels[v] != groupLabel) {
            groupLabel = labels[v];
            group = &groups[groupLabel];
        }
        group->push_back(static_cast<int32_t>(v));
    }
    PrepareGrid(polygon);
}

void CPolygon::CNearSearch::PrepareGrid(const CPolygon& polygon)
{
    std::vector<int32_t> all(polygon.Vertices().size());
    for (size_t v = 0; v < all.size(); ++v)
        all[v] = static_cast<int32_t>(v);
    grid.Build(polygon.Vertices(), all);
    farthest = 0;
    for (const CVertex& x : polygon.Vertices())
        farthest = std::max(farthest, grid.FarthestSquared(x.relLon, x.relLat));
}

void CPolygon::CNearSearch::Shuffle(std::vector<int32_t>& values)
{
    if (values.size() < 2)
        return;
    thread_local std::mt19937 generator(1);
    std::vector<uint32_t>& draws = ShuffleDrawsOfThread();
    while (draws.size() < values.size() - 1)
        draws.push_back(static_cast<uint32_t>(generator()));
    size_t k = 0;
    for (size_t i = values.size(); i > 1; --i) {
        const size_t j = draws[k++] % i;
        std::swap(values[i - 1], values[j]);
    }
}

const std::vector<int32_t>& CPolygon::CNearSearch::Places(size_t k)
{
    std::vector<int32_t>& place = places[k];
    if (place.size() == k)
        return place;
    // Coarse to fine over the candidate range: 0, then halves, quarters,
    // ... of the largest power of two within it.
    std::vector<size_t> order{0};
    order.reserve(k);
    size_t d = 1;
    while (d * 2 <= k)
        d *= 2;
    for (; d >= 1; d /= 2) {
        const size_t before = order.size();
        for (size_t q = 0; q < before; ++q)
            if (order[q] + d < k)
                order.push_back(order[q] + d);
    }
    place.assign(k, 0);
    for (size_t q = 0; q < order.size(); ++q)
        place[order[q]] = static_cast<int32_t>(q);
    return place;
}

std::pair<int, int> CPolygon::FindNearestConnection(const std::vector<int>& labels, const CSegmentIndex& index, int p,
                                                    int n) const
{
    CNearSearch search;
    search.Prepare(*this, labels);
    return FindNearestConnection(labels, index, p, n, search);
}

std::pair<int, int> CPolygon::FindNearestConnection(const std::vector<int>& labels, const CSegmentIndex& index, int p,
                                                    int n, CNearSearch& search) const
{
    // Candidates are the vertices of other labels, numbered in index order.
    const std::vector<int32_t>& own = search.groups[labels[static_cast<size_t>(p)]];
    const size_t k = m_vertices.size() - own.size();
    if (k == 0)
        return {-1, -1};
    const std::vector<int32_t>& place = search.Places(k);

    const auto single = [&](int v) { return RingSizeOf(v) == 1; };
    const auto weighted = [&](int a, int b) {
        double f = DistanceSquared(a, b);
        const CVertex& x = m_vertices[static_cast<size_t>(a)];
        const CVertex& y = m_vertices[static_cast<size_t>(b)];
        if ((x.relLat == y.relLat || x.relLon == y.relLon) && single(a) && single(b))
            f *= 0.25;
        return f;
    };
    const CVertex& from = m_vertices[static_cast<size_t>(p)];
    const int label = labels[static_cast<size_t>(p)];
    const auto collect = [&](std::vector<CPolyConnPair>& round, double lo, double hi, double radius) {
        // A weighted distance is at least a quarter of the plain one.
        search.grid.ForNear(from.relLon, from.relLat, std::isinf(radius) ? radius : 2 * radius, [&](int32_t h) {
            if (labels[static_cast<size_t>(h)] == label)
                return;
            const double f = weighted(p, h);
            if (f <= lo || f > hi)
                return;
            if (n != -1 && f > weighted(n, h))
                return;
            const size_t before = static_cast<size_t>(std::lower_bound(own.begin(), own.end(), h) - own.begin());
            const size_t idx = static_cast<size_t>(h) - before;
            round.push_back(CPolyConnPair{f, static_cast<uint64_t>(place[idx]), 0, p, h});
        });
    };
    return PolyConnRounds(
        search.round, search.grid.Cell(), search.farthest, collect, [](auto, auto) {},
        [&](int a, int b) { return IsValidCut(a, b, index); });
}

std::pair<int, int> CPolygon::FindComponentConnection(const std::vector<int>& ringLabels,
                                                      const CSegmentIndex& index, int label) const
{
    CNearSearch search;
    search.PrepareGrid(*this);
    return FindComponentConnection(ringLabels, index, label, search);
}

// The pairs come from the grid of every vertex, those of the component
// itself passed over; the rounds find the same least pair whatever grid
// they draw from. The visiting order numbers the component's vertices and
// the others each in a shuffled order. The others are many and the order
// only parts pairs of equal distance, so they are listed and shuffled only
// when such pairs come up.
std::pair<int, int> CPolygon::FindComponentConnection(const std::vector<int>& ringLabels,
                                                      const CSegmentIndex& index, int label,
                                                      CNearSearch& search) const
{
    std::vector<int32_t>& in = search.inside;
    in.clear();
    size_t others = 0;
    for (size_t s = 0; s < m_rings.size(); ++s) {
        if (ringLabels[s] != label) {
            others += static_cast<size_t>(m_rings[s].count);
            continue;
        }
        for (int v = m_rings[s].first; v < m_rings[s].first + m_rings[s].count; ++v)
            in.push_back(v);
    }
    search.Shuffle(in);
    if (in.empty() || others == 0)
        return {-1, -1};
    bool slotted = false;
    const auto slotOthers = [&] {
        std::vector<int32_t>& out = search.outside;
        out.clear();
        for (size_t s = 0; s < m_rings.size(); ++s)
            if (ringLabels[s] != label)
                for (int v = m_rings[s].first; v < m_rings[s].first + m_rings[s].count; ++v)
                    out.push_back(v);
        search.Shuffle(out);
        search.slotOf.resize(m_vertices.size());
        for (size_t j = 0; j < out.size(); ++j)
            search.slotOf[static_cast<size_t>(out[j])] = static_cast<int32_t>(j);
        slotted = true;
    };
    const CPolyConnGrid& grid = search.grid;
    double farthest = 0;
    for (int32_t v : in)
        farthest = std::max(farthest, grid.FarthestSquared(m_vertices[static_cast<size_t>(v)].relLon,
                                                           m_vertices[static_cast<size_t>(v)].relLat));
    // A pair holds its inside slot in order2 until it is settled.
    const auto collect = [&](std::vector<CPolyConnPair>& round, double lo, double hi, double radius) {
        for (size_t i = 0; i < in.size(); ++i) {
            const CVertex& x = m_vertices[static_cast<size_t>(in[i])];
            grid.ForNear(x.relLon, x.relLat, radius, [&](int32_t v) {
                if (ringLabels[static_cast<size_t>(m_vertices[static_cast<size_t>(v)].ring)] == label)
                    return;
                const double d = DistanceSquared(in[i], v);
                if (d <= lo || d > hi)
                    return;
                round.push_back(CPolyConnPair{d, 0, uint64_t{i}, in[i], v});
            });
        }
    };
    // The visiting order walks blocks of 64 on either side: block pairs by
    // their larger block number, the diagonal block first, then the earlier
    // inside blocks, then the earlier outside blocks; each block pair row by
    // row.
    const auto settle = [&](std::vector<CPolyConnPair>::iterator first, std::vector<CPolyConnPair>::iterator last) {
        if (!slotted)
            slotOthers();
        for (auto c = first; c != last; ++c) {
            const uint64_t i = c->order2;
            const uint64_t j = static_cast<uint64_t>(search.slotOf[static_cast<size_t>(c->to)]);
            const uint64_t bi = i / 64, bj = j / 64;
            const uint64_t kind = bi == bj ? 0 : (bi < bj ? 1 : 2);
            c->order1 = (std::max(bi, bj) << 2) | kind;
            c->order2 = (i << 32) | j;
        }
    };
    return PolyConnRounds(search.round, grid.Cell(), farthest, collect, settle,
                          [&](int a, int b) { return IsValidCut(a, b, index); });
}

} // namespace vc
