/*
 * Collects rings of vertices into a polygon and splits it into smaller pieces along cuts. All
 * vertices sit in one array, ring after ring; the first ring is the perimeter and later ones are
 * holes. Closing a ring removes degenerate vertices and fills in longitudes relative to the centre
 * of the bounds, which the geometry tests use. Split lays interior points on a grid, links them by
 * cuts, joins every remaining component to the perimeter and has the pieces extracted. It adds
 * those points to the polygon itself, and pieces refer to vertices by index, so the polygon must
 * outlive them unchanged.
 */
#include <vc/Polygon.h>

#include "PolygonConnections.h"
#include "RectBounds.h"

#include <vc/SegmentPredicates.h>

#include <qvx/Logger.h>

#include <plat/Thread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

namespace {

// Relaxed order is enough because the flag is merely polled and publishes no other data.
bool PolyCancelled(const CPolygon::CancelFlag& cancel) { return cancel.load(std::memory_order_relaxed) != 0; }

double PolySquare(double v) { return v * v; }

struct SAdjacencyScratchTag;

std::vector<std::vector<int>>& AdjacencyScratchOfThread()
{
    return plat::thread::ThreadOwned<std::vector<std::vector<int>>, SAdjacencyScratchTag>();
}

// The comma expression runs the registration during static initialisation; the bool exists to give
// it a place.
const bool g_adjacencyScratchPrimed = (plat::thread::AddThreadPrimer([] { AdjacencyScratchOfThread(); }), true);

} // namespace

// ---------------------------------------------------------------------------
// Building

int CPolygon::OpenRingStart() const
{
    // Vertices past the end of the last stored ring belong to the ring still open.
    return m_rings.empty() ? 0 : m_rings.back().first + m_rings.back().count;
}

int32_t CPolygon::CentreLon() const { return m_bounds.IsEmpty() ? 0 : m_bounds.Centre().lon; }

void CPolygon::AddVertex(const CGeoPos& pos, int32_t id)
{
    // An id of 0 asks for a generated one.
    if (id == 0)
        id = ++m_nextId;
    // The ring index is the one the open ring will get when stored. The relative coordinates stay
    // at INT32_MIN until PrepareRing fills them, since the centre can still move while the first
    // ring grows.
    m_vertices.push_back(CVertex{pos.lat, pos.lon, INT32_MIN, INT32_MIN, static_cast<int32_t>(m_rings.size()), id});
    if (m_rings.empty() && static_cast<int>(m_vertices.size()) - OpenRingStart() > 1)
        m_bounds = BoundsUnion(m_bounds, SegmentBounds(pos, m_vertices[m_vertices.size() - 2].Position()));
}

void CPolygon::AddRing(const CRing& ring)
{
    // Room for the ring at once, still growing geometrically over many rings.
    const size_t need = m_vertices.size() + static_cast<size_t>(ring.Count());
    if (need > m_vertices.capacity())
        m_vertices.reserve(std::max(need, 2 * m_vertices.capacity()));
    // As AddVertex for each, in one loop: only the first ring grows the
    // bounds, at once when it is the polygon's first vertices.
    const int32_t ringIndex = static_cast<int32_t>(m_rings.size());
    const std::vector<CRing::CVertex>& vertices = ring.Vertices();
    bool bounds = m_rings.empty();
    if (bounds && m_vertices.empty() && m_bounds.IsEmpty() &&
        PlainBounds(vertices.size(), [&](size_t k) { return vertices[k].Position(); }, m_bounds))
        bounds = false;
    // Counted from the open ring's start, not from the first vertex added here: vertices left open
    // by AddVertex become part of the same ring.
    const size_t start = static_cast<size_t>(OpenRingStart());
    for (const CRing::CVertex& v : vertices) {
        m_vertices.push_back(CVertex{v.lat, v.lon, INT32_MIN, INT32_MIN, ringIndex, v.tag != 0 ? v.tag : ++m_nextId});
        if (bounds && m_vertices.size() - start > 1)
            m_bounds = BoundsUnion(m_bounds, SegmentBounds(v.Position(), m_vertices[m_vertices.size() - 2].Position()));
    }
    CloseRing();
}

void CPolygon::CloseRing()
{
    const size_t start = static_cast<size_t>(OpenRingStart());
    // The closing edge must enter the bounds before the centre is taken, as the relative
    // longitudes depend on it.
    if (m_rings.empty() && m_vertices.size() - start > 1)
        m_bounds = m_bounds.Union(SegmentBounds(m_vertices.back().Position(), m_vertices[start].Position()));
    const int32_t c = CentreLon();

    size_t i = start;
    while (i < m_vertices.size()) {
        const size_t last = m_vertices.size() - 1;
        const CVertex& prev = m_vertices[i == start ? last : i - 1];
        const CVertex& cur = m_vertices[i];
        const CVertex& next = m_vertices[i == last ? start : i + 1];
        bool erase = false;
        if (prev.lat == cur.lat && prev.lon == cur.lon) {
            // A spike: the ring goes out to this vertex and straight back to where it came from.
            erase = true;
        } else if (prev.lat == next.lat && prev.lon == next.lon) {
            // Exact test for three points in line. The largest product, about 3.6e9 * 1.8e9 =
            // 6.5e18, still fits in 64 bits.
            erase = true;
        } else if ((int64_t{cur.lon} - next.lon) * (int64_t{prev.lat} - next.lat) ==
                   (int64_t{prev.lon} - next.lon) * (int64_t{cur.lat} - next.lat)) {
            const double rp = RelativeLon(prev.lon, c), rc = RelativeLon(cur.lon, c), rn = RelativeLon(next.lon, c);
            const double dPN = PolySquare(double(prev.lat) - next.lat) + PolySquare(rp - rn);
            const double dPC = PolySquare(double(prev.lat) - cur.lat) + PolySquare(rp - rc);
            const double dCN = PolySquare(double(cur.lat) - next.lat) + PolySquare(rc - rn);
            // Points in line are erased where the ring doubles back, and kept on a straight run.
            // With longitudes 0, 10, 4 on one latitude, dPN = 16 is less than dPC = 100, so the 10
            // goes; with 0, 4, 10, dPN = 100 exceeds both 16 and 36, so the 4 stays.
            erase = dPN < dPC || dPN < dCN;
        }
        if (!erase) {
            ++i;
            continue;
        }
        m_vertices.erase(m_vertices.begin() + static_cast<std::ptrdiff_t>(i));
        // Only the neighbours of the erased vertex changed; the first vertex
        // sees the last one, so a change at either end starts over.
        i = (i <= start + 1 || i >= last) ? start : i - 1;
    }
    // A ring with fewer than three vertices left is dropped. With nothing open this changes
    // nothing, so CloseRing may be called repeatedly, as Split and OrientRings do.
    const size_t n = m_vertices.size() - start;
    if (n > 2) {
        m_rings.push_back(CRingSpan{static_cast<int32_t>(start), static_cast<int32_t>(n)});
        PrepareRing(static_cast<int>(m_rings.size()) - 1);
    } else {
        m_vertices.resize(start);
    }
}

// Derives relative coordinates for one ring from the current centre. Rings prepared at different
// times agree because the bounds stop growing once the first ring is stored.
void CPolygon::PrepareRing(int ring)
{
    const int32_t c = CentreLon();
    m_relBounds = m_bounds.IsEmpty() ? CGeoRect()
                                     : CGeoRect(m_bounds.latN, m_bounds.latS, RelativeLon(m_bounds.lonE, c),
                                                RelativeLon(m_bounds.lonW, c));
    const CRingSpan& span = m_rings[static_cast<size_t>(ring)];
    for (int v = span.first; v < span.first + span.count; ++v) {
        CVertex& x = m_vertices[static_cast<size_t>(v)];
        x.relLat = x.lat;
        x.relLon = RelativeLon(x.lon, c);
    }
}

// Moves whole vertices, so ids and relative coordinates travel along but indices change meaning.
// It has to happen before an index or cut refers to them.
void CPolygon::ReverseSpan(const CRingSpan& span)
{
    std::reverse(m_vertices.begin() + span.first, m_vertices.begin() + span.first + span.count);
}

// Leaves the perimeter with positive area, clockwise with north up, and holes with negative area.
// The interior is then on the same side of every edge, which IsInsideCorner depends on.
void CPolygon::OrientRings()
{
    CloseRing();
    for (size_t r = 0; r < m_rings.size(); ++r) {
        const CRingSpan& span = m_rings[r];
        const double area = SignedArea(span.first, span.first + span.count);
        if ((r == 0 && area < 0) || (r > 0 && area > 0))
            ReverseSpan(span);
    }
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// Sums a fan of triangles from the first vertex and returns twice the signed area, positive when
// clockwise. For (lat, lon) = (0, 0), (10, 0), (10, 10) the sum is 10 * 10 - 10 * 0 = 100, twice
// the triangle's 50.
template <class IndexAt>
double PolyShoelace(size_t n, IndexAt at)
{
    if (n < 3)
        return 0;
    const CPolygon::CVertex& o = at(0);
    double sum = 0;
    for (size_t j = 2; j < n; ++j) {
        const CPolygon::CVertex& a = at(j);
        const CPolygon::CVertex& b = at(j - 1);
        sum += (double(a.relLon) - o.relLon) * (double(b.relLat) - o.relLat) -
               (double(a.relLat) - o.relLat) * (double(b.relLon) - o.relLon);
    }
    return sum;
}

} // namespace

double CPolygon::SignedArea(int first, int end) const
{
    if (end - first < 3)
        return 0;
    return PolyShoelace(static_cast<size_t>(end - first),
                        [&](size_t k) -> const CVertex& { return m_vertices[static_cast<size_t>(first) + k]; });
}

double CPolygon::SignedAreaOf(const std::vector<int32_t>& vertices) const
{
    return PolyShoelace(vertices.size(),
                        [&](size_t k) -> const CVertex& { return m_vertices[static_cast<size_t>(vertices[k])]; });
}

// Counts crossings of a ray from p: inside means an odd number with the perimeter and an even
// number with holes. A point on an edge counts as outside. Call it while the index holds ring
// edges alone, because a cut starting at a ring vertex would be counted as an edge.
bool CPolygon::ContainsPoint(const CGeoPos& p, const CSegmentIndex& index) const
{
    // The ray runs to a pole the polygon does not reach, south if the bounds touch the north pole.
    // Its far end is one unit aside, so the ray does not run exactly along a meridian.
    const CGeoPos r(m_relBounds.latN == pvc::Units90 ? -pvc::Units90 : pvc::Units90, p.lon <= 0 ? p.lon + 1 : p.lon - 1);
    CSegmentIndex::CQuery query(index, SegmentBounds(r, p));
    int perimeter = 0, holes = 0;
    while (const CSegmentIndex::CSegment* seg = query.Next()) {
        const CVertex& a = m_vertices[static_cast<size_t>(seg->from)];
        // Interior points are stored as rings of one vertex and enclose nothing.
        if (m_rings[static_cast<size_t>(a.ring)].count == 1)
            continue;
        const CGeoPos s1 = a.Relative();
        const CGeoPos s2 = m_vertices[static_cast<size_t>(seg->to)].Relative();
        if (Orientation(s1, s2, p) == 0 && IsWithinSegmentRange(s1, s2, p))
            return false;
        if (SegmentsIntersect(p, r, s1, s2, false))
            ++(a.ring == 0 ? perimeter : holes);
    }
    return perimeter % 2 == 1 && holes % 2 == 0;
}

bool CPolygon::IsInsideCorner(int a, int o, int b, int x) const
{
    const CGeoPos O = m_vertices[static_cast<size_t>(o)].Relative();
    // The difference of two products can reach about 1.3e19, beyond 64 bits, hence the 128-bit
    // arithmetic.
    const auto cross = [&](int pi, int qi) {
        const CGeoPos P = m_vertices[static_cast<size_t>(pi)].Relative();
        const CGeoPos Q = m_vertices[static_cast<size_t>(qi)].Relative();
        return static_cast<__int128>(int64_t{P.lat} - O.lat) * (int64_t{Q.lon} - O.lon) -
               static_cast<__int128>(int64_t{P.lon} - O.lon) * (int64_t{Q.lat} - O.lat);
    };
    const __int128 tAB = cross(a, b), tAX = cross(a, x), tBX = cross(b, x);
    // At a straight or reflex corner x needs to be on the inner side of one edge; at a convex
    // corner it must be strictly inside both, so a point along an edge fails.
    if (tAB >= 0)
        return tAX < 0 || tBX > 0;
    return tAX < 0 && tBX > 0;
}

// Tests the corners at both ends first, then looks for crossings in the index. Ends with a ring
// size of two or less have no corner to respect, so interior points skip that test.
bool CPolygon::IsValidCut(int i, int j, const CSegmentIndex& index) const
{
    if (i == j || m_rings.empty())
        return false;
    if (RingSizeOf(i) > 2) {
        const int pi = PrevInRing(i), ni = NextInRing(i);
        // A cut to a ring neighbour would repeat an existing edge.
        if (j == pi || j == ni || !IsInsideCorner(pi, i, ni, j))
            return false;
    }
    if (RingSizeOf(j) > 2 && !IsInsideCorner(PrevInRing(j), j, NextInRing(j), i))
        return false;
    const CGeoPos pi = m_vertices[static_cast<size_t>(i)].Relative();
    const CGeoPos pj = m_vertices[static_cast<size_t>(j)].Relative();
    CSegmentIndex::CQuery query(index, SegmentBounds(pi, pj));
    while (const CSegmentIndex::CSegment* seg = query.Next()) {
        // Segments that share an end with the cut meet it there by design and are no obstacle.
        if (seg->from == i || seg->from == j || seg->to == i || seg->to == j)
            continue;
        if (SegmentsIntersect(pi, pj, m_vertices[static_cast<size_t>(seg->from)].Relative(),
                              m_vertices[static_cast<size_t>(seg->to)].Relative(), false))
            return false;
    }
    return true;
}

// Collects, unsorted, where edges meet a line from a to b that has constant latitude or longitude.
// A vertex on the line can be reported by both its edges; Split adds no points between such twins,
// as their distance is 0.
void CPolygon::GridLineCrossings(std::vector<CGeoPos>& out, const CSegmentIndex& index, const CGeoPos& a,
                                 const CGeoPos& b) const
{
    out.clear();
    const bool latitudeLine = a.lat == b.lat;
    CSegmentIndex::CQuery query(index, SegmentBounds(a, b));
    while (const CSegmentIndex::CSegment* seg = query.Next()) {
        const CGeoPos s1 = m_vertices[static_cast<size_t>(seg->from)].Relative();
        const CGeoPos s2 = m_vertices[static_cast<size_t>(seg->to)].Relative();
        // If the edge's own line passes through a, it meets the grid line at a or runs along it,
        // so no other crossing needs computing. The test for b works the same way.
        if (Orientation(s1, s2, a) == 0) {
            if (IsWithinSegmentRange(s1, s2, a))
                out.push_back(a);
            continue;
        }
        if (Orientation(s1, s2, b) == 0) {
            if (IsWithinSegmentRange(s1, s2, b))
                out.push_back(b);
            continue;
        }
        if (std::max(s1.lat, s2.lat) < std::min(a.lat, b.lat) || std::max(a.lat, b.lat) < std::min(s1.lat, s2.lat))
            continue;
        const int o1 = Orientation(a, b, s1), o2 = Orientation(a, b, s2);
        const int oa = Orientation(s1, s2, a), ob = Orientation(s1, s2, b);
        const bool proper = o1 != 0 && o2 != 0 && o1 != o2 && oa != 0 && ob != 0 && oa != ob;
        const bool endOnLine = (o1 == 0 && IsWithinSegmentRange(a, b, s1)) || (o2 == 0 && IsWithinSegmentRange(a, b, s2));
        if (!proper && !endOnLine)
            continue;
        if (latitudeLine) {
            // An edge parallel to the grid line has no single crossing, and the division below
            // would be by zero.
            if (s1.lat == s2.lat)
                continue;
            // Interpolates from s1. For s1 = (0, 0), s2 = (10, 5) and latitude 4, q = (-4 * -5) /
            // -10 = -2, so the longitude is 2. Integer division can shift the result by less than
            // one unit.
            const int64_t q = (int64_t{s1.lat} - a.lat) * (int64_t{s1.lon} - s2.lon) / (int64_t{s1.lat} - s2.lat);
            out.emplace_back(a.lat, static_cast<int32_t>(s1.lon - q));
        } else {
            if (s1.lon == s2.lon)
                continue;
            const int64_t q = (int64_t{s1.lon} - a.lon) * (int64_t{s1.lat} - s2.lat) / (int64_t{s1.lon} - s2.lon);
            out.emplace_back(static_cast<int32_t>(s1.lat - q), a.lon);
        }
    }
}

// ---------------------------------------------------------------------------
// Cut searches

void CPolygon::Shuffle(std::vector<int32_t>& values)
{
    // The fixed seed makes the order repeatable, and taking the remainder of the raw output, whose
    // sequence the standard fixes, keeps it the same across libraries.
    std::mt19937 generator(1);
    for (size_t i = values.size(); i > 1; --i) {
        const size_t j = generator() % i;
        std::swap(values[i - 1], values[j]);
    }
}

void CPolygon::CPointGroups::AddPoint(const CGeoPos& point)
{
    // A non-zero pending starts a new group at the next point and is then cleared, so after one
    // setting two points in a row share a group, which Split turns into a cut.
    if (groups.empty() || (pending != 0 && !groups.back().empty()))
        groups.emplace_back();
    pending = 0;
    groups.back().push_back(point);
}

// Stores an interior point as a ring of its own with one vertex. No ring may be open at this time,
// or its vertices would end up outside any span.
int CPolygon::AppendPoint(const CGeoPos& relative)
{
    const int index = static_cast<int>(m_vertices.size());
    m_vertices.push_back(CVertex{relative.lat, AbsoluteLon(relative.lon, CentreLon()), relative.lat, relative.lon,
                                 static_cast<int32_t>(m_rings.size()), ++m_nextId});
    m_rings.push_back(CRingSpan{index, 1});
    return index;
}

// Inserts each ring's edges, the closing one first. When cancelled is set the index is incomplete
// and must not be used.
void CPolygon::BuildRingIndex(CSegmentIndex& index, const CancelFlag& cancel, bool& cancelled) const
{
    cancelled = false;
    for (const CRingSpan& span : m_rings) {
        for (int v = span.first; v < span.first + span.count; ++v) {
            const int prev = v == span.first ? span.first + span.count - 1 : v - 1;
            index.Insert(prev, v, m_vertices[static_cast<size_t>(prev)].Relative(),
                         m_vertices[static_cast<size_t>(v)].Relative());
            if (PolyCancelled(cancel)) {
                cancelled = true;
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Split

void CPolygon::Split(std::vector<CPiece>& pieces, int32_t lonSpacing, int32_t latSpacing, qvx::CLogger& logger,
                     const CancelFlag& cancel)
{
    // Emptied first, so that a return on cancellation or failure leaves no pieces.
    pieces.clear();
    CloseRing();
    if (m_vertices.size() < 3 || m_rings.empty())
        return;
    OrientRings();

    // Grid spacings, widened until the bounds hold about 1000 cells. A
    // spacing of zero or less cannot lay a grid: it is refused like one
    // that is too fine.
    const bool spacingUsable = lonSpacing > 0 && latSpacing > 0;
    int64_t a = lonSpacing, b = latSpacing;
    if (spacingUsable) {
        const double cells = (m_relBounds.WidthUnits() / double(a)) * (m_relBounds.HeightUnits() / double(b));
        // Both spacings grow by the square root of the excess: 4000 cells with spacings of 100
        // give s = 2 and spacings of 201.
        if (cells > 1000) {
            const double s = std::sqrt(cells / 1000);
            a = static_cast<int64_t>(std::trunc(double(a) * s)) + 1;
            b = static_cast<int64_t>(std::trunc(double(b) * s)) + 1;
        }
    }
    // About a tenth of the mean spacing, made even so that N / 2 is exact; spacings of 201 give
    // 402 / 20 = 20. A sum below 160 leaves N under 8 and is refused.
    const int64_t N = spacingUsable ? ((a + b) / 20) & ~int64_t{1} : 0;
    // ContainsPoint needs one pole outside the polygon for its ray.
    const bool poles = m_bounds.latN == pvc::Units90 && m_bounds.latS == -pvc::Units90;
    if (N < 8 || poles) {
        std::wstring message = m_rings.size() == 1 ? L"Warning: Unable to split polygon."
                                                   : L"Error: Unable to split polygon with holes (holes will be lost).";
        if (N < 8)
            message += L" Spacing too small.";
        if (poles)
            message += L" Covers both N and S poles.";
        logger.Log(2, message);
        // The fallback is the perimeter as a single piece.
        CPiece piece{this, {}};
        for (int v = 0; v < m_rings[0].count; ++v)
            piece.vertices.push_back(v);
        pieces.push_back(std::move(piece));
        return;
    }

    // The grid: spacings that are multiples of N, lines kept N/2 and more
    // inside the bounds.
    const int64_t A = std::max(a, 4 * N) / N * N;
    const int64_t B = std::max(b, 4 * N) / N * N;
    const int64_t bN = m_relBounds.latN, bS = m_relBounds.latS, bE = m_relBounds.lonE, bW = m_relBounds.lonW;
    const int64_t h = bN - bS;
    // The total margin takes up the remainder, so the grid's height is a multiple of N unless the
    // bounds are very low. With N = 20 and h = 130 it is 40 + 10 = 50, 25 on each side, leaving
    // 80.
    const int64_t dLat = h < 3 * N ? h / 2 : 2 * N + h % N;
    const int64_t gridN = bN - dLat / 2, gridS = bS + (dLat - dLat / 2);
    const int64_t w = static_cast<uint32_t>(bE - bW);
    const int64_t dLon = w <= 3 * N ? w / 2 : 2 * N + w % N;
    const int64_t gridE = bE - dLon / 2, gridW = bW + (dLon - dLon / 2);
    const CGeoRect grid(static_cast<int32_t>(gridN), static_cast<int32_t>(gridS), static_cast<int32_t>(gridE),
                        static_cast<int32_t>(gridW));
    // Rounded to the nearest count, with the last line placed on the grid's edge. A width of 500
    // with A = 200 gives 3 columns and lines at 0, 200, 400 and 500; a width of 480 gives 2 and
    // lines at 0, 200 and 480.
    const uint32_t cols = static_cast<uint32_t>((grid.WidthUnits() + A / 2) / A);
    const uint32_t rows = static_cast<uint32_t>((grid.HeightUnits() + B / 2) / B);
    const auto phi = [&](uint32_t k) { return static_cast<int32_t>(k < rows ? gridS + k * B : gridN); };
    const auto lambda = [&](uint32_t l) { return static_cast<int32_t>(l < cols ? gridW + l * A : gridE); };

    // A lone ring that gets no interior points gets no cut either: it is
    // its own piece, and the index and graph are not needed. (Most areas
    // of a cell are such rings: small, or within one grid cell.)
    const bool interiorPoints = rows > 0 && cols > 0 && (rows > 1 || cols > 1) && m_vertices.size() > 10;
    if (!interiorPoints && m_rings.size() == 1 && m_rings[0].first == 0 &&
        static_cast<size_t>(m_rings[0].count) == m_vertices.size()) {
        TakeLoneRing(pieces, cancel);
        return;
    }

    // Every use counts or tests the segments it is given, or sorts what it
    // makes of them.
    CSegmentIndex index(m_relBounds, static_cast<int>(m_vertices.size()), CSegmentIndex::EOrder::Any);
    bool cancelled = false;
    BuildRingIndex(index, cancel, cancelled);
    if (cancelled)
        return;

    // Interior points: grid nodes, corner points, and points or short cuts
    // between the events along each grid line.
    CPointGroups groups;
    if (interiorPoints) {
        std::vector<std::vector<CGeoPos>> rowList(rows + 1), colList(cols + 1);
        for (uint32_t k = 0; k <= rows; ++k) {
            for (uint32_t l = 0; l <= cols; ++l) {
                // Each node inside gets a group of its own and is also remembered by row and
                // column, to serve as an event on both lines.
                groups.pending = 1;
                const CGeoPos node(phi(k), lambda(l));
                if (ContainsPoint(node, index)) {
                    groups.AddPoint(node);
                    rowList[k].push_back(node);
                    colList[l].push_back(node);
                    if (PolyCancelled(cancel))
                        return;
                }
            }
        }
        // Halfway between each corner of the grid and that of the bounds.
        const int32_t cornerLats[2] = {static_cast<int32_t>((gridS + bS) / 2), static_cast<int32_t>((gridN + bN) / 2)};
        const int32_t cornerLons[2] = {static_cast<int32_t>(bW + (gridW - bW) / 2),
                                       static_cast<int32_t>(bE + (gridE - bE) / 2)};
        for (int32_t lon : cornerLons) {
            for (int32_t lat : cornerLats) {
                groups.pending = 1;
                if (ContainsPoint(CGeoPos(lat, lon), index))
                    groups.AddPoint(CGeoPos(lat, lon));
                if (PolyCancelled(cancel))
                    return;
            }
        }
        const auto byPosition = [](const CGeoPos& x, const CGeoPos& y) {
            return x.lat != y.lat ? x.lat < y.lat : x.lon < y.lon;
        };
        std::vector<CGeoPos> events;
        for (uint32_t k = 0; k <= rows; ++k) {
            GridLineCrossings(events, index, CGeoPos(phi(k), grid.lonW), CGeoPos(phi(k), grid.lonE));
            // Crossings and inside nodes together divide the line into stretches that are wholly
            // inside or wholly outside, so testing a stretch's midpoint settles all of it.
            events.insert(events.end(), rowList[k].begin(), rowList[k].end());
            std::sort(events.begin(), events.end(), byPosition);
            for (size_t e = 0; e + 1 < events.size(); ++e) {
                const CGeoPos& e0 = events[e];
                const CGeoPos& e1 = events[e + 1];
                const CGeoPos m(e1.lat, static_cast<int32_t>(e0.lon + (int64_t{e1.lon} - e0.lon) / 2));
                if (ContainsPoint(m, index)) {
                    groups.pending = 2;
                    const uint32_t span = static_cast<uint32_t>(int64_t{e1.lon} - e0.lon);
                    // A long stretch gets two points N / 2 from its ends, which form a cut along
                    // the grid line: with N = 20 and events at 0 and 100 they lie at 10 and 90. A
                    // shorter one gets its midpoint, and one of 2 units or less gets nothing.
                    if (span > 2 * N) {
                        groups.AddPoint(CGeoPos(e0.lat, static_cast<int32_t>(e0.lon + N / 2)));
                        groups.AddPoint(CGeoPos(e1.lat, static_cast<int32_t>(e1.lon - N / 2)));
                    } else if (span > 2) {
                        groups.AddPoint(m);
                    }
                }
                if (PolyCancelled(cancel))
                    return;
            }
        }
        // The same along each column, with latitude as the running coordinate.
        for (uint32_t l = 0; l <= cols; ++l) {
            GridLineCrossings(events, index, CGeoPos(grid.latS, lambda(l)), CGeoPos(grid.latN, lambda(l)));
            events.insert(events.end(), colList[l].begin(), colList[l].end());
            std::sort(events.begin(), events.end(), byPosition);
            for (size_t e = 0; e + 1 < events.size(); ++e) {
                const CGeoPos& e0 = events[e];
                const CGeoPos& e1 = events[e + 1];
                const CGeoPos m(static_cast<int32_t>(e0.lat + (int64_t{e1.lat} - e0.lat) / 2), e0.lon);
                if (ContainsPoint(m, index)) {
                    groups.pending = 2;
                    const uint32_t span = static_cast<uint32_t>(int64_t{e1.lat} - e0.lat);
                    if (span > 2 * N) {
                        groups.AddPoint(CGeoPos(static_cast<int32_t>(e0.lat + N / 2), e0.lon));
                        groups.AddPoint(CGeoPos(static_cast<int32_t>(e1.lat - N / 2), e1.lon));
                    } else if (span > 2) {
                        groups.AddPoint(m);
                    }
                }
                if (PolyCancelled(cancel))
                    return;
            }
        }
    }

    // Points become vertices, each group's cut recorded. The vertices get
    // room for them at once rather than moving as they come.
    size_t pointCount = 0;
    for (const std::vector<CGeoPos>& group : groups.groups)
        pointCount += group.size();
    m_vertices.reserve(m_vertices.size() + pointCount);
    const size_t firstNew = m_vertices.size();
    // Ring vertices carry -1 and interior points the number of their group; entries must stay
    // parallel to m_vertices.
    std::vector<int> labels(m_vertices.size(), -1);
    std::vector<std::pair<int, int>> cuts;
    for (size_t g = 0; g < groups.groups.size(); ++g) {
        const std::vector<CGeoPos>& group = groups.groups[g];
        if (group.empty())
            continue;
        int first = -1, last = -1;
        for (const CGeoPos& point : group) {
            last = AppendPoint(point);
            if (first < 0)
                first = last;
            labels.push_back(static_cast<int>(g));
        }
        if (group.size() > 1)
            cuts.emplace_back(last, first);
        // A group of one point enters as a segment of zero length, so the index knows of it too.
        index.Insert(last, first, m_vertices[static_cast<size_t>(last)].Relative(),
                     m_vertices[static_cast<size_t>(first)].Relative());
        if (PolyCancelled(cancel))
            return;
    }

    // The lists stay with the thread for the next polygon, keeping their
    // room, unless there were very many.
    std::vector<std::vector<int>>& adjacencyScratch = AdjacencyScratchOfThread();
    struct SAdjacencyTrim {
        std::vector<std::vector<int>>& kept;
        // A destructor does the trimming so that it happens on every return below.
        ~SAdjacencyTrim()
        {
            if (kept.capacity() > (size_t{1} << 20))
                kept = std::vector<std::vector<int>>();
        }
    } adjacencyTrim{adjacencyScratch};
    std::vector<std::vector<int>>& adjacency = adjacencyScratch;
    // Lists that remain are emptied but keep their room; those that resize adds start empty.
    for (size_t v = 0; v < std::min(adjacency.size(), m_vertices.size()); ++v)
        adjacency[v].clear();
    adjacency.resize(m_vertices.size());
    const auto link = [&](int x, int y) {
        auto& ax = adjacency[static_cast<size_t>(x)];
        // Entries are unique, so a list's size is the number of different partners.
        if (std::find(ax.begin(), ax.end(), y) == ax.end())
            ax.push_back(y);
        auto& ay = adjacency[static_cast<size_t>(y)];
        if (std::find(ay.begin(), ay.end(), x) == ay.end())
            ay.push_back(x);
    };
    for (const auto& [x, y] : cuts)
        link(x, y);

    // Each interior point is connected to its nearest valid partner until
    // it has two cuts.
    std::vector<int> queue;
    CNearSearch search;
    search.Prepare(*this, labels);
    for (size_t v = firstNew; v < m_vertices.size(); ++v)
        if (adjacency[v].size() < 2)
            queue.push_back(static_cast<int>(v));
    // Walked by position because the queue grows during the loop.
    for (size_t qi = 0; qi < queue.size(); ++qi) {
        const int p = queue[qi];
        const auto& ap = adjacency[static_cast<size_t>(p)];
        if (ap.size() < 2) {
            const auto [x, y] = FindNearestConnection(labels, index, p, ap.size() == 1 ? ap[0] : -1, search);
            if (x != -1) {
                // Recorded in the cuts, the adjacency and the index together, so that later
                // searches take this cut into account.
                cuts.emplace_back(x, y);
                link(x, y);
                index.Insert(x, y, m_vertices[static_cast<size_t>(x)].Relative(),
                             m_vertices[static_cast<size_t>(y)].Relative());
                // An end that now has its first cut still needs a second. It is queued again if
                // the walk has already reached it, p itself included; points after p are still to
                // come, and ring vertices need no cuts.
                for (int z : {x, y})
                    if (adjacency[static_cast<size_t>(z)].size() == 1 && z <= p && static_cast<size_t>(z) >= firstNew)
                        queue.push_back(z);
            }
        }
        if (PolyCancelled(cancel))
            return;
    }

    // Components of rings joined by cuts, each labelled by its lowest ring.
    std::vector<int> ringLabels(m_rings.size());
    for (size_t s = 0; s < m_rings.size(); ++s)
        ringLabels[s] = static_cast<int>(s);
    // Follows labels to the component's root, shortening the path on the way.
    const auto root = [&](int r) {
        while (ringLabels[static_cast<size_t>(r)] != r)
            r = ringLabels[static_cast<size_t>(r)] = ringLabels[static_cast<size_t>(ringLabels[static_cast<size_t>(r)])];
        return r;
    };
    for (const auto& [x, y] : cuts) {
        const int a = root(m_vertices[static_cast<size_t>(x)].ring), b = root(m_vertices[static_cast<size_t>(y)].ring);
        // The lower root wins, so ring 0, the perimeter, keeps label 0 and everything linked to it
        // ends up with 0.
        ringLabels[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
    for (size_t s = 0; s < m_rings.size(); ++s)
        ringLabels[s] = root(static_cast<int>(s));
    if (PolyCancelled(cancel))
        return;

    // Every component is joined to the perimeter's.
    for (;;) {
        const auto found = std::find_if(ringLabels.begin(), ringLabels.end(), [](int l) { return l != 0; });
        if (found == ringLabels.end())
            break;
        const int label = *found;
        const CRingSpan& span = m_rings[static_cast<size_t>(label)];
        // If the ring named by the label is an interior point with fewer than two cuts, its
        // component is marked as done without being joined.
        if (span.count == 1 && adjacency[static_cast<size_t>(span.first)].size() < 2) {
            std::replace(ringLabels.begin(), ringLabels.end(), label, 0);
            continue;
        }
        const auto [x, y] = FindComponentConnection(ringLabels, index, label, search);
        if (x == -1) {
            logger.Log(2, L"vc::CPolygon::Split() failed");
            return;
        }
        cuts.emplace_back(x, y);
        link(x, y);
        index.Insert(x, y, m_vertices[static_cast<size_t>(x)].Relative(), m_vertices[static_cast<size_t>(y)].Relative());
        // The component takes over the label at the other end, which need not be the perimeter's;
        // the loop goes on until every label is 0.
        std::replace(ringLabels.begin(), ringLabels.end(), label,
                     ringLabels[static_cast<size_t>(m_vertices[static_cast<size_t>(y)].ring)]);
        if (PolyCancelled(cancel))
            return;
    }

    std::vector<CPiece> result;
    // The result is handed over only when extraction succeeds; otherwise pieces stays empty.
    if (ExtractPieces(result, cuts, cancel))
        pieces = std::move(result);
}

void CPolygon::TakeLoneRing(std::vector<CPiece>& pieces, const CancelFlag& cancel) const
{
    // In the graph every vertex has two neighbours, its ring edges, and a
    // face is only ever merged across a cut to a created point: the one
    // walk, from the lowest vertex, goes round the ring in its order.
    if (PolyCancelled(cancel))
        return;
    const int n = static_cast<int>(m_vertices.size());
    // Split has already oriented the ring to positive area, so this drops a ring whose area comes
    // out as zero.
    if (SignedArea(0, n) <= 0)
        return;
    CPiece piece{this, std::vector<int32_t>(static_cast<size_t>(n))};
    std::iota(piece.vertices.begin(), piece.vertices.end(), 0);
    pieces.push_back(std::move(piece));
}

} // namespace vc
