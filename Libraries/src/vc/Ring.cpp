#include <vc/Ring.h>

#include "RectBounds.h"

#include <algorithm>
#include <cmath>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

CRing::CRing() = default;

CRing::CRing(const CRing& other) : m_vertices(other.m_vertices), m_relRect(other.m_relRect), m_rect(other.m_rect) {}

CRing& CRing::operator=(const CRing& other)
{
    if (this != &other) {
        m_vertices = other.m_vertices;
        m_relRect = other.m_relRect;
        m_rect = other.m_rect;
        m_columns.reset();
    }
    return *this;
}

CRing::CRing(CRing&& other) noexcept = default;
CRing& CRing::operator=(CRing&& other) noexcept = default;
CRing::~CRing() = default;

void CRing::AddVertex(const CGeoPos& pos, int32_t tag)
{
    m_vertices.push_back(CVertex{pos.lat, pos.lon, INT_MIN, INT_MIN, tag});
    if (m_vertices.size() > 1)
        m_rect = BoundsUnion(m_rect, SegmentBounds(pos, m_vertices[m_vertices.size() - 2].Position()));
    m_columns.reset();
}

void CRing::GrowRect(size_t from)
{
    const size_t n = m_vertices.size(), begin = std::max<size_t>(from, 1);
    if (begin >= n)
        return;
    // While the rectangle and the new positions lie within less than half
    // a turn, every union on the way is plain: the result is the plain
    // bounds of both.
    CGeoRect added;
    if (PlainBounds(n - begin + 1, [&](size_t k) { return m_vertices[begin - 1 + k].Position(); }, added)) {
        if (m_rect.IsEmpty()) {
            m_rect = added;
            return;
        }
        if (m_rect.lonW <= m_rect.lonE) {
            const int32_t west = std::min(m_rect.lonW, added.lonW), east = std::max(m_rect.lonE, added.lonE);
            if (west >= -pvc::Units180 && east <= pvc::Units180 && int64_t{east} - west < pvc::Units180) {
                m_rect = CGeoRect(std::max(m_rect.latN, added.latN), std::min(m_rect.latS, added.latS), east, west);
                return;
            }
        }
    }
    for (size_t k = begin; k < n; ++k)
        m_rect = BoundsUnion(m_rect, SegmentBounds(m_vertices[k].Position(), m_vertices[k - 1].Position()));
}

void CRing::Clear()
{
    m_vertices.clear();
    m_rect.SetEmpty();
    m_relRect.SetEmpty();
    m_columns.reset();
}

void CRing::Reverse()
{
    std::reverse(m_vertices.begin(), m_vertices.end());
    m_columns.reset();
}

namespace {

double RingSquared(double a, double b) { return a * a + b * b; }

} // namespace

void CRing::Clean()
{
    m_columns.reset();
    if (m_vertices.size() > 1)
        m_rect = m_rect.Union(SegmentBounds(m_vertices.back().Position(), m_vertices.front().Position()));
    const int32_t c = m_rect.IsEmpty() ? 0 : m_rect.Centre().lon;

    size_t k = 0;
    while (!m_vertices.empty() && k < m_vertices.size()) {
        const size_t n = m_vertices.size();
        const size_t p = k == 0 ? n - 1 : k - 1;
        const size_t q = k + 1 == n ? 0 : k + 1;
        const CVertex& V = m_vertices[k];
        const CVertex& P = m_vertices[p];
        const CVertex& Q = m_vertices[q];
        bool remove = false;
        if (P.lat == V.lat && P.lon == V.lon) {
            remove = true;
        } else if (P.lat == Q.lat && P.lon == Q.lon) {
            remove = true;
        } else {
            const int64_t cross = (int64_t{V.lat} - Q.lat) * (int64_t{P.lon} - Q.lon) -
                                  (int64_t{V.lon} - Q.lon) * (int64_t{P.lat} - Q.lat);
            const double rP = RelativeLon(P.lon, c), rQ = RelativeLon(Q.lon, c), rV = RelativeLon(V.lon, c);
            const double dPQ = RingSquared(double(P.lat) - Q.lat, rP - rQ);
            const double dPV = RingSquared(double(P.lat) - V.lat, rP - rV);
            const double dQV = RingSquared(double(Q.lat) - V.lat, rQ - rV);
            if (cross != 0) {
                // The tip of a very thin spike goes. A spike that is less
                // thin stays as it is: no vertex is put beside its tip to
                // widen it, as that vertex would lie outside the ring (a
                // spike of the area) or take area away (a notch into it).
                const double m = std::max({dPV, dQV, dPQ});
                if (dPQ < m) {
                    const double s = (rQ - rP) * (double(V.lat) - P.lat) - (double(Q.lat) - P.lat) * (rV - rP);
                    remove = 4 * s * s / m < std::min(dPV, dQV) && std::fabs(s) * 100000 < m;
                }
            } else if (dPQ <= dPV || dPQ <= dQV) {
                remove = true;
            } else {
                // A collinear vertex between its neighbours goes, unless they
                // lie (almost) half a turn apart: it then says which way round
                // the globe the ring runs.
                const int64_t lp = RelativeLon(P.lon, V.lon), lq = RelativeLon(Q.lon, V.lon);
                remove = std::llabs(lp - lq) <= 1799990000;
            }
        }
        if (!remove) {
            ++k;
            continue;
        }
        m_vertices.erase(m_vertices.begin() + static_cast<std::ptrdiff_t>(k));
        // Only the neighbours of the removed vertex see new neighbours: go
        // back one vertex, or to the start when it was at the ring's ends.
        k = (k <= 1 || k + 1 >= n) ? 0 : k - 1;
    }
    if (m_vertices.size() < 3) {
        m_vertices.clear();
        return;
    }
    Unwrap();
}

void CRing::Unwrap()
{
    const int32_t c = m_rect.IsEmpty() ? 0 : m_rect.Centre().lon;
    for (CVertex& v : m_vertices) {
        v.relLat = v.lat;
        v.relLon = RelativeLon(v.lon, c);
    }
    m_relRect.SetEmpty();
    const size_t n = m_vertices.size();
    if (PlainBounds(n, [&](size_t k) { return m_vertices[k].Relative(); }, m_relRect))
        return;
    for (size_t j = 1; j < n; ++j)
        m_relRect = BoundsUnion(m_relRect, SegmentBounds(m_vertices[j].Relative(), m_vertices[j - 1].Relative()));
    if (n > 1)
        m_relRect = BoundsUnion(m_relRect, SegmentBounds(m_vertices.front().Relative(), m_vertices.back().Relative()));
}

double CRing::SignedArea(int first, int end) const
{
    if (first < 0 || end > Count() || first + 2 >= end)
        return 0;
    const CVertex& o = m_vertices[static_cast<size_t>(first)];
    double sum = 0;
    for (int i = first + 2; i < end; ++i) {
        const CVertex& a = m_vertices[static_cast<size_t>(i)];
        const CVertex& b = m_vertices[static_cast<size_t>(i - 1)];
        const double xi = double(a.relLon) - o.relLon, yi = double(a.relLat) - o.relLat;
        const double xp = double(b.relLon) - o.relLon, yp = double(b.relLat) - o.relLat;
        sum += xi * yp - yi * xp;
    }
    return sum;
}

// The ring's segments by longitude for rays along meridians: the relative
// rectangle cut into columns 2^shift units wide, each listing the segments
// whose rectangle reaches into it (about one column per four segments, at most
// four listings per segment on average). A segment whose rectangle wraps or
// leaves the ring's rectangle is listed apart and looked at by every ray.
struct CRing::CColumns {
    struct CEntry {
        CGeoRect rect;
        int32_t to; // the segment from the vertex before
    };
    // The rectangle an index of the ring's segments would have.
    CGeoRect rect;
    int64_t west = 0;
    int64_t east = -1;
    int shift = 0;
    // The ring is narrow enough that no orientation of a ray and a segment
    // overflows and no segment runs the long way round.
    bool narrow = false;
    std::vector<uint32_t> starts; // column c lists entries starts[c] .. starts[c + 1] - 1
    std::vector<CEntry> entries;
    std::vector<CEntry> apart;
};

void CRing::ForgetColumns() { m_columns.reset(); }

const CRing::CColumns& CRing::Columns() const
{
    if (m_columns)
        return *m_columns;
    auto columns = std::make_unique<CColumns>();
    CColumns& k = *columns;
    const size_t n = m_vertices.size();
    const CGeoRect& r = m_relRect;
    k.rect = CSegmentIndex::Widened(r);
    const auto boundsOf = [&](size_t i) {
        return SegmentBounds(m_vertices[i == 0 ? n - 1 : i - 1].Relative(), m_vertices[i].Relative());
    };
    // Each segment's first and last column at the finest width, or none
    // (listed apart).
    constexpr uint32_t None = UINT32_MAX;
    std::vector<std::pair<uint32_t, uint32_t>> spans(n, {None, None});
    if (!r.IsEmpty() && r.lonW <= r.lonE) {
        k.west = r.lonW;
        k.east = r.lonE;
        k.narrow = k.east - k.west < (int64_t{1} << 30);
        const int64_t width = k.east - k.west + 1;
        while (((width - 1) >> k.shift) + 1 > static_cast<int64_t>(std::max<size_t>(n / 4, 1)))
            ++k.shift;
        size_t listings = 0;
        for (size_t i = 0; i < n; ++i) {
            const CGeoRect b = boundsOf(i);
            if (b.IsEmpty() || b.lonW > b.lonE || b.lonW < k.west || b.lonE > k.east)
                continue;
            spans[i] = {static_cast<uint32_t>((b.lonW - k.west) >> k.shift),
                        static_cast<uint32_t>((b.lonE - k.west) >> k.shift)};
            listings += spans[i].second - spans[i].first + 1;
        }
        // Wider columns while the segments would be listed too often.
        int wider = 0;
        while (k.shift + wider < 40 && listings > 4 * n + 64) {
            ++wider;
            listings = 0;
            for (const auto& [first, last] : spans)
                if (first != None)
                    listings += (last >> wider) - (first >> wider) + 1;
        }
        k.shift += wider;
        const size_t count = static_cast<size_t>(((width - 1) >> k.shift) + 1);
        k.starts.assign(count + 1, 0);
        for (auto& [first, last] : spans) {
            if (first == None)
                continue;
            first >>= wider;
            last >>= wider;
            for (uint32_t c = first; c <= last; ++c)
                ++k.starts[c + 1];
        }
        for (size_t c = 0; c < count; ++c)
            k.starts[c + 1] += k.starts[c];
        k.entries.resize(k.starts[count]);
        std::vector<uint32_t> next(k.starts.begin(), k.starts.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const auto [first, last] = spans[i];
            if (first == None)
                continue;
            const CColumns::CEntry entry{boundsOf(i), static_cast<int32_t>(i)};
            for (uint32_t c = first; c <= last; ++c)
                k.entries[next[c]++] = entry;
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (spans[i].first == None)
            k.apart.push_back(CColumns::CEntry{boundsOf(i), static_cast<int32_t>(i)});
    m_columns = std::move(columns);
    return *m_columns;
}

bool CRing::ContainsRing(const CRing& other) const
{
    // Every vertex of a ring without vertices lies inside.
    if (other.m_vertices.empty())
        return true;
    if (!m_rect.ContainsRect(other.m_rect))
        return false;
    const int32_t c = m_rect.Centre().lon;
    for (const CVertex& v : other.m_vertices)
        if (!ContainsPoint(CGeoPos(v.lat, RelativeLon(v.lon, c))))
            return false;
    return true;
}

namespace {

CGeoPos RingRayEnd(const CGeoPos& point)
{
    return CGeoPos(point.lat == pvc::Units90 ? -pvc::Units90 : pvc::Units90,
                   point.lon <= 0 ? point.lon + 1 : point.lon - 1);
}

} // namespace

bool CRing::ContainsPoint(const CGeoPos& point, const CSegmentIndex& index) const
{
    const CGeoPos rayEnd = RingRayEnd(point);
    CSegmentIndex::CQuery query(index, SegmentBounds(rayEnd, point));
    int crossings = 0;
    while (const CSegmentIndex::CSegment* seg = query.Next()) {
        const CGeoPos a = m_vertices[static_cast<size_t>(seg->from)].Relative();
        const CGeoPos b = m_vertices[static_cast<size_t>(seg->to)].Relative();
        if (a == point || b == point)
            return false;
        if (SegmentsIntersectWrapped(a, b, rayEnd, point, false))
            ++crossings;
    }
    return crossings % 2 == 1;
}

// The segments an index would give for the ray's rectangle are those whose
// rectangle meets it; they are found in the columns the ray runs through
// and in the list apart, each once. A segment wholly north of the point,
// short of the pole and reaching past the ray's two longitudes on both
// sides has its ends on either side of the ray and the point and the pole
// on either side of it: it crosses, without the test.
bool CRing::ContainsPoint(const CGeoPos& point) const
{
    const CColumns& k = Columns();
    const CGeoPos rayEnd = RingRayEnd(point);
    const CGeoRect ray = SegmentBounds(rayEnd, point);
    const bool north = rayEnd.lat == pvc::Units90 && k.narrow;
    const size_t n = m_vertices.size();
    int crossings = 0;
    bool touched = false;
    const auto meet = [&](const CColumns::CEntry& e) {
        if (!e.rect.Intersects(ray))
            return;
        if (north && e.rect.latS > point.lat && e.rect.latN < pvc::Units90 && e.rect.lonW <= e.rect.lonE &&
            e.rect.lonW < ray.lonW && e.rect.lonE > ray.lonE) {
            ++crossings;
            return;
        }
        const size_t to = static_cast<size_t>(e.to), from = to == 0 ? n - 1 : to - 1;
        const CGeoPos a = m_vertices[from].Relative(), b = m_vertices[to].Relative();
        if (a == point || b == point)
            touched = true;
        else if (SegmentsIntersectWrapped(a, b, rayEnd, point, false))
            ++crossings;
    };
    // An index gives nothing for a ray that misses its rectangle.
    if (!ray.Intersects(k.rect))
        return false;
    for (const CColumns::CEntry& entry : k.apart)
        meet(entry);
    const uint32_t count = static_cast<uint32_t>(k.starts.empty() ? 0 : k.starts.size() - 1);
    uint32_t first = 0, last = count;
    if (ray.lonW <= ray.lonE) {
        const int64_t w = std::max<int64_t>(ray.lonW, k.west), e = std::min<int64_t>(ray.lonE, k.east);
        if (w <= e) {
            first = static_cast<uint32_t>((w - k.west) >> k.shift);
            last = static_cast<uint32_t>((e - k.west) >> k.shift) + 1;
        } else {
            last = 0;
        }
    }
    for (uint32_t c = first; c < last && !touched; ++c)
        for (uint32_t j = k.starts[c]; j < k.starts[c + 1]; ++j) {
            const CColumns::CEntry& entry = k.entries[j];
            // An entry over several of the ray's columns is met in the first.
            if (c > first && std::max(static_cast<uint32_t>((entry.rect.lonW - k.west) >> k.shift), first) != c)
                continue;
            meet(entry);
        }
    return !touched && crossings % 2 == 1;
}

} // namespace vc
