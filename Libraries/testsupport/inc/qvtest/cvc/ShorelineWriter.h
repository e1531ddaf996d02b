// A writer of whole shoreline files for the drawing tests: cell sets of
// cells, each cell with its features placed in the nodes of its feature
// index (the smallest node of the level-9 grid that holds a feature's
// bounds), and one shared position array in either encoding. Features are
// given as geometry: a line as one run of positions, an area as rings. A
// line's parts and a ring's parts are runs of at most kPartLength
// positions; an area's stroked outline runs backwards over its rings'
// positions, so both directions of a part are exercised.
#pragma once

#include <qvtest/cvc/CvcfWriter.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace cvctest {

struct SShorelineFeature {
    uint16_t objectClass = 71;
    uint16_t primitive = 3;
    uint32_t fidn = 0;
    std::vector<std::vector<pvc::CGeoPos>> runs;   // a line: one run; an area: its rings
};

struct SShorelineCell {
    pvc::CGeoRect rect;      // empty: the union of the features' bounds
    uint8_t encoding = 1;
    std::vector<SShorelineFeature> features;
};

struct SShorelineSet {
    uint32_t key = 25;
    std::vector<SShorelineCell> cells;
};

constexpr size_t kPartLength = 200;

inline pvc::CGeoRect BoundsOf(const std::vector<pvc::CGeoPos>& run, size_t from, size_t to)
{
    pvc::CGeoRect r(run[from].lat, run[from].lat, run[from].lon, run[from].lon);
    for (size_t i = from; i < to; ++i) {
        r.latN = std::max(r.latN, run[i].lat);
        r.latS = std::min(r.latS, run[i].lat);
        r.lonE = std::max(r.lonE, run[i].lon);
        r.lonW = std::min(r.lonW, run[i].lon);
    }
    return r;
}

inline pvc::CGeoRect UnionOf(const pvc::CGeoRect& a, const pvc::CGeoRect& b)
{
    return pvc::CGeoRect(std::max(a.latN, b.latN), std::min(a.latS, b.latS), std::max(a.lonE, b.lonE),
                         std::min(a.lonW, b.lonW));
}

// The node of the feature index that holds the bounds: the common prefix
// of the level-9 codes of its corners; node 1 when the bounds cross the
// extent's border or the extent crosses 180 degrees.
inline uint16_t FeatureNode(const pvc::CGeoRect& bounds, const pvc::CGeoRect& extent)
{
    const int64_t dx = int64_t(extent.lonE) - extent.lonW, dy = int64_t(extent.latN) - extent.latS;
    if (dx <= 0 || dy <= 0 || bounds.lonE < bounds.lonW)
        return 1;
    const auto spread = [](uint32_t v) {
        uint32_t s = 0;
        for (int k = 0; k < 8; ++k)
            s |= ((v >> k) & 1u) << (2 * k);
        return s;
    };
    const auto col = [&](int32_t lon) { return uint32_t(std::clamp<int64_t>(32 * (int64_t(lon) - extent.lonW) / dx, 0, 31)); };
    const auto row = [&](int32_t lat) { return uint32_t(std::clamp<int64_t>(16 * (int64_t(lat) - extent.latS) / dy, 0, 15)); };
    uint32_t nw = 512 + spread(col(bounds.lonW)) + 2 * spread(row(bounds.latN));
    uint32_t se = 512 + spread(col(bounds.lonE)) + 2 * spread(row(bounds.latS));
    while (nw != se) {
        nw >>= 1;
        se >>= 1;
    }
    return uint16_t(nw);
}

// The views close an area's rings along the view border on the side that
// a ring running clockwise on a north-up map encloses: the outer ring runs
// clockwise, holes the other way.
inline std::vector<pvc::CGeoPos> Oriented(const std::vector<pvc::CGeoPos>& ring, bool outer)
{
    // Longitudes taken the short way from the first position, so that a
    // ring across 180 degrees keeps its shape.
    const pvc::CGeoPos& o = ring.front();
    const auto x = [&](const pvc::CGeoPos& p) {
        int64_t d = int64_t(p.lon) - o.lon;
        if (d > 1'800'000'000)
            d -= 3'600'000'000LL;
        else if (d < -1'800'000'000)
            d += 3'600'000'000LL;
        return double(d);
    };
    const auto y = [&](const pvc::CGeoPos& p) { return double(int64_t(p.lat) - o.lat); };
    double twiceArea = 0;
    for (size_t j = 2; j < ring.size(); ++j)
        twiceArea += x(ring[j]) * y(ring[j - 1]) - y(ring[j]) * x(ring[j - 1]);
    std::vector<pvc::CGeoPos> out = ring;
    if ((twiceArea > 0) != outer)
        std::reverse(out.begin(), out.end());
    return out;
}

// One cell block: header, positions, node table, feature records by node.
inline std::vector<uint8_t> ShorelineCellBlock(const SShorelineCell& cell, pvc::CGeoRect& rect)
{
    std::vector<pvc::CGeoPos> positions;
    std::map<uint16_t, std::vector<std::vector<uint8_t>>> nodes;
    rect = cell.rect;
    bool first = rect.IsEmpty();
    for (const SShorelineFeature& f : cell.features)
        for (const auto& run : f.runs)
            if (!run.empty()) {
                rect = first ? BoundsOf(run, 0, run.size()) : UnionOf(rect, BoundsOf(run, 0, run.size()));
                first = false;
            }
    for (const SShorelineFeature& f : cell.features) {
        SFeatureSpec spec;
        spec.fidn = f.fidn;
        spec.objectClass = f.objectClass;
        spec.primitive = f.primitive;
        bool any = false;
        for (size_t r = 0; r < f.runs.size(); ++r) {
            if (f.runs[r].empty())
                continue;
            const std::vector<pvc::CGeoPos> run = f.primitive == 3 ? Oriented(f.runs[r], r == 0) : f.runs[r];
            const uint32_t base = uint32_t(positions.size());
            positions.insert(positions.end(), run.begin(), run.end());
            const pvc::CGeoRect bounds = BoundsOf(run, 0, run.size());
            spec.bounds = any ? UnionOf(spec.bounds, bounds) : bounds;
            any = true;
            if (f.primitive == 2) {
                // Consecutive parts share their end positions.
                for (size_t at = 0;; at += kPartLength - 1) {
                    const size_t end = std::min(run.size(), at + kPartLength);
                    spec.edges.push_back({BoundsOf(run, at, end), base + uint32_t(at), int32_t(end - at)});
                    if (end == run.size())
                        break;
                }
                continue;
            }
            SRingSpec ring{bounds, {}};
            for (size_t at = 0; at < run.size(); at += kPartLength) {
                const size_t end = std::min(run.size(), at + kPartLength);
                ring.parts.push_back({BoundsOf(run, at, end), base + uint32_t(at), int32_t(end - at)});
            }
            spec.rings.push_back(ring);
            // The outline: the ring closed by a copy of its first position
            // and walked backwards from that copy to the first position.
            positions.push_back(run.front());
            const std::vector<pvc::CGeoPos> closed(positions.begin() + base, positions.end());
            for (size_t end = closed.size(); end > 1;) {
                const size_t at = end > kPartLength ? end - kPartLength : 0;
                spec.edges.push_back({BoundsOf(closed, at, end), base + uint32_t(end - 1), -int32_t(end - at)});
                end = at + 1;
                if (at == 0)
                    break;
            }
        }
        if (any)
            nodes[FeatureNode(spec.bounds, rect)].push_back(FeatureRecord(spec));
    }

    // 16-bit steps run east from the frame's west border, so a frame across
    // 180 degrees is written with its east border beyond 180 degrees.
    pvc::CGeoRect frame = rect;
    if (cell.encoding == 2 && frame.lonE < frame.lonW)
        frame.lonE = int32_t(int64_t(frame.lonE) + 3'600'000'000LL);
    CBytes b;
    b.Zeros(16);
    b.Rect(rect);    // index extent
    b.Rect(frame);   // coordinate frame
    b.Rect(rect);   // node-0 rectangle
    const size_t nodeTableAt = 64;
    b.U32(0);
    b.U32(0);
    b.Zeros(8);
    b.U8(cell.encoding);
    b.Zeros(3);
    b.U32(uint32_t(positions.size()));
    b.U32(92);
    const double dLat = double(int64_t(frame.latN) - frame.latS), dLon = double(int64_t(frame.lonE) - frame.lonW);
    for (const pvc::CGeoPos& p : positions) {
        if (cell.encoding == 2) {
            const auto step = [](double offset, double span) {
                return uint16_t(span <= 0 ? 0 : std::clamp(std::llround(offset * 65535.0 / span), 0LL, 65535LL));
            };
            const int64_t east = int64_t(p.lon) - frame.lonW;
            b.U16(step(double(int64_t(p.lat) - frame.latS), dLat));
            b.U16(step(double(east < 0 ? east + 3'600'000'000LL : east), dLon));
        } else {
            b.I32(p.lat);
            b.I32(p.lon);
        }
    }
    const uint16_t highest = nodes.empty() ? 0 : nodes.rbegin()->first;
    const uint32_t tableOffset = uint32_t(b.data.size());
    const uint32_t entries = uint32_t(highest) + 2;
    b.Zeros(4 * size_t(entries));
    for (uint32_t code = 0; code < entries; ++code) {
        b.PatchU32(tableOffset + 4 * code, uint32_t(b.data.size()));
        auto it = nodes.find(uint16_t(code));
        if (it != nodes.end())
            for (const auto& record : it->second)
                b.data.insert(b.data.end(), record.begin(), record.end());
    }
    b.PatchU32(nodeTableAt, tableOffset);
    b.PatchU32(nodeTableAt + 4, entries);
    return b.data;
}

inline std::vector<uint8_t> WriteShoreline(const std::vector<SShorelineSet>& sets)
{
    CBytes b;
    const size_t table = WriteHeader(b, sets.size());
    for (size_t s = 0; s < sets.size(); ++s) {
        const size_t records = b.data.size();
        b.Zeros(28 * sets[s].cells.size());
        for (size_t c = 0; c < sets[s].cells.size(); ++c) {
            pvc::CGeoRect rect;
            const std::vector<uint8_t> block = ShorelineCellBlock(sets[s].cells[c], rect);
            const size_t at = records + 28 * c;
            b.PatchU32(at, uint32_t(b.data.size()));
            b.PatchU32(at + 4, uint32_t(block.size()));
            CBytes r;
            r.Rect(rect);
            std::copy(r.data.begin(), r.data.end(), b.data.begin() + at + 8);
            b.data.insert(b.data.end(), block.begin(), block.end());
        }
        b.PatchU32(table + 16 * s, sets[s].key);
        b.PatchU32(table + 16 * s + 4, uint32_t(records));
        b.PatchU32(table + 16 * s + 12, uint32_t(sets[s].cells.size()));
    }
    return b.data;
}

} // namespace cvctest
