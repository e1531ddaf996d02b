/*
 * Holds a polygon of integer points and can scale, clip, hit-test and archive it. The ring is
 * stored open: code that walks the edges joins the last vertex to the first by index modulo.
 * Clipping tags vertices with the sides of the rectangle they lie beyond and cuts the ring one
 * side at a time. Bounds are calculated on demand and cached in m_bounds, where an empty rectangle
 * means not yet known, so code that changes m_vertices must reset it.
 */
#include <qvx/PlanePolygon.h>

#include <plat/Archive.h>

#include <algorithm>
#include <cmath>

using plat::gdi::Point;
using plat::gdi::RectL;

namespace qvx {

namespace {

// One bit for each side, so a point beyond the top left corner has Top | Left = 9.
enum : uint32_t { Top = 1, Bottom = 2, Right = 4, Left = 8 };

// Top and left belong to the rectangle, bottom and right do not: with a bottom of 10, y = 9 is
// inside and y = 10 gets Bottom.
uint32_t OutCode(const Point& p, const RectL& r)
{
    return (p.Y < r.top ? Top : 0u) | (p.Y >= r.bottom ? Bottom : 0u) | (p.X >= r.right ? Right : 0u) |
           (p.X < r.left ? Left : 0u);
}

// Keeps the code beside the point, so that ClipSide can test a side without comparing coordinates
// again.
struct SCoded {
    Point p;
    uint32_t code;
};

// (a * b) / c in 64 bits, truncated towards zero; c is never 0 here.
int32_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    return int32_t(a * b / c);
}

// Cuts the ring at one side of the rectangle. False when fewer than three
// vertices remain.
bool ClipSide(std::vector<SCoded>& ring, uint32_t side, const RectL& r, uint32_t& orCodes)
{
    std::vector<SCoded> out;
    out.reserve(ring.size() + 4);
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        // Each step handles the edge from the previous vertex a to b. The first edge starts at the
        // last vertex, which closes the ring. A crossing is added where the edge changes sides,
        // then b if it is inside.
        const SCoded& a = ring[(i + n - 1) % n];
        const SCoded& b = ring[i];
        const bool inA = !(a.code & side), inB = !(b.code & side);
        bool endInside = inB;
        if (inA != inB) {
            const int64_t x0 = a.p.X, y0 = a.p.Y, x1 = b.p.X, y1 = b.p.Y;
            SCoded c{};
            bool parallel = false;
            switch (side) {
            case Top:
            case Bottom: {
                // Guards the division below, which uses this difference as its divisor.
                if (y1 == y0) {
                    parallel = true;
                    break;
                }
                const int32_t e = side == Top ? r.top : r.bottom;
                // For the edge (0,-10) to (20,10) and a top of 0, x is 0 + 20 * 10 / 20 = 10, so
                // the new vertex is (10,0).
                c.p = Point{int32_t(x0 + MulDiv(x1 - x0, e - y0, y1 - y0)), e};
                c.code = (c.p.X >= r.right ? Right : 0u) | (c.p.X < r.left ? Left : 0u);
                if (side == Top)
                    c.code |= r.top >= r.bottom ? Bottom : 0u;
                else
                    c.code |= Bottom | (r.bottom < r.top ? Top : 0u);
                break;
            }
            default: {
                if (x1 == x0) {
                    parallel = true;
                    break;
                }
                const int32_t e = side == Right ? r.right : r.left;
                c.p = Point{e, int32_t(y0 + MulDiv(y1 - y0, e - x0, x1 - x0))};
                c.code = (c.p.Y < r.top ? Top : 0u) | (c.p.Y >= r.bottom ? Bottom : 0u);
                if (side == Right)
                    c.code |= Right | (r.right < r.left ? Left : 0u);
                else
                    c.code |= r.left >= r.right ? Right : 0u;
                break;
            }
            }
            if (parallel) {
                endInside = true;
            } else {
                out.push_back(c);
                // The new vertex may lie beyond a side still to come, which must then not be
                // skipped.
                orCodes |= c.code;
            }
        }
        if (endInside)
            out.push_back(b);
    }
    ring.swap(out);
    return ring.size() >= 3;
}

} // namespace

// A null pointer gives an empty polygon. A last point equal to the first is dropped: a triangle
// passed as four points is stored as three.
void CPlanePolygon::Assign(const Point* points, size_t count)
{
    if (points == nullptr)
        count = 0;
    if (count > 1 && points[count - 1] == points[0])
        --count;
    m_vertices.assign(points, points + count);
    m_bounds = RectL{};
}

// The bounds are scaled from the source's own values, not taken from the rounded vertices. If they
// come out empty, GetBounds calculates them from the vertices.
CPlanePolygon::CPlanePolygon(const CPlanePolygonF& source, double factor)
{
    m_vertices.reserve(source.vertices.size());
    for (const auto& p : source.vertices)
        m_vertices.push_back(
            Point{plat::gdi::RoundHalfAway(double(p.X) * factor), plat::gdi::RoundHalfAway(double(p.Y) * factor)});
    m_bounds = RectL{plat::gdi::RoundHalfAway(double(source.left) * factor),
                     plat::gdi::RoundHalfAway(double(source.top) * factor),
                     plat::gdi::RoundHalfAway(double(source.right) * factor),
                     plat::gdi::RoundHalfAway(double(source.bottom) * factor)};
}

// The early returns leave the new polygon empty, which is the result when nothing usable remains
// inside clip.
CPlanePolygon::CPlanePolygon(const CPlanePolygon& source, const RectL& clip)
{
    const auto& v = source.m_vertices;
    size_t n = v.size();
    if (n >= 2 && v[n - 1] == v[0])
        --n;
    if (n <= 2)
        return;
    // Thin the ring: a vertex in the same outside region as both neighbours
    // cannot change the result. Visiting order: last, first, second, ...
    std::vector<SCoded> ring;
    ring.reserve(n);
    uint32_t andCodes = ~0u, orCodes = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (k + n - 1) % n;
        const uint32_t c = OutCode(v[i], clip);
        const uint32_t cp = OutCode(v[(i + n - 1) % n], clip), cn = OutCode(v[(i + 1) % n], clip);
        if (c != 0 && c == cp && c == cn)
            continue;
        ring.push_back(SCoded{v[i], c});
        andCodes &= c;
        orCodes |= c;
    }
    // A bit left in andCodes means that all remaining vertices lie beyond the same side, so no
    // part can reach the rectangle.
    if (ring.size() < 3 || andCodes != 0)
        return;
    for (uint32_t side : {Top, Bottom, Right, Left}) {
        // With no vertex beyond this side there is nothing to cut.
        if (!(orCodes & side))
            continue;
        if (!ClipSide(ring, side, clip, orCodes))
            return;
    }
    std::vector<Point> out;
    out.reserve(ring.size());
    // Cutting at a corner can yield the same point twice in a row; such repeats are merged before
    // the final count of vertices.
    for (const auto& c : ring)
        if (out.empty() || !(out.back() == c.p))
            out.push_back(c.p);
    if (out.size() < 3)
        return;
    m_vertices.swap(out);
}

RectL CPlanePolygon::GetBounds() const
{
    if (m_bounds.IsEmpty() && !m_vertices.empty()) {
        int32_t x0 = m_vertices[0].X, y0 = m_vertices[0].Y, x1 = x0, y1 = y0;
        for (const auto& p : m_vertices) {
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
        // Right and bottom lie one past the largest coordinates, so that the vertices themselves
        // fall inside: (0,0) and (10,5) give 0, 0, 11, 6.
        m_bounds = RectL{x0, y0, int32_t(int64_t(x1) + 1), int32_t(int64_t(y1) + 1)};
    }
    return m_bounds;
}

// Returns 0 for outside, 1 for on or close to an edge and 2 for inside. Edges are tested before
// crossings are counted, so a point on a vertex does not reach the ray test.
int CPlanePolygon::HitTest(const Point& p) const
{
    const RectL b = GetBounds();
    if (p.X < b.left || p.X >= b.right || p.Y < b.top || p.Y >= b.bottom)
        return 0;
    const size_t n = m_vertices.size();
    auto sameStrictSign = [](double a, double c) { return (a > 0 && c > 0) || (a < 0 && c < 0); };
    for (size_t i = 0; i < n; ++i) {
        const Point& a = m_vertices[i];
        const Point& c = m_vertices[(i + 1) % n];
        const double dx1 = double(p.X) - a.X, dx2 = double(p.X) - c.X;
        const double dy1 = double(p.Y) - a.Y, dy2 = double(p.Y) - c.Y;
        // Both ends lie strictly to one side of p, horizontally or vertically, so p is outside the
        // box around this edge.
        if (sameStrictSign(dx1, dx2) || sameStrictSign(dy1, dy2))
            continue;
        // The right side is the distance from the edge's line times the edge length; the left side
        // is a tolerance that grows with the distance from the edge's midpoint. For the edge (0,0)
        // to (10,1) and p = (1,0) this is 5.5 > 1, a hit.
        if (1 + (std::fabs(dx1 + dx2) + std::fabs(dy1 + dy2)) / 2 > std::fabs(dx1 * dy2 - dx2 * dy1))
            return 1;
    }
    // The ray ends above the bounds, so an odd number of crossings means inside. It moves one unit
    // sideways, so between its ends x is never a whole number and no vertex can lie on it there.
    const CPlaneLine ray(p, Point{int32_t(int64_t(p.X) + 1), int32_t(int64_t(b.top) - 10)});
    size_t crossings = 0;
    for (size_t i = 0; i < n; ++i)
        if (ray.Intersects(CPlaneLine(m_vertices[i], m_vertices[(i + 1) % n])))
            ++crossings;
    return (crossings % 2) ? 2 : 0;
}

// Two segments cross when the ends of each lie on different sides of the other. A point exactly on
// the line counts as side -1, so touching is decided by that choice.
bool CPlanePolygon::CPlaneLine::Intersects(const CPlaneLine& other) const
{
    auto side = [](const Point& p, const Point& u, const Point& v) {
        return (double(p.Y) - u.Y) * (double(v.X) - u.X) > (double(v.Y) - u.Y) * (double(p.X) - u.X) ? 1 : -1;
    };
    const Point& a = m_start;
    const Point& b = m_end;
    const Point& d = other.m_start;
    const Point& c = other.m_end;
    return side(d, a, b) != side(c, a, b) && side(a, d, c) != side(b, d, c);
}

// The archive holds a 32-bit count followed by X and Y of each vertex. Bounds are not stored;
// after loading they are calculated again when needed.
void CPlanePolygon::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(m_vertices.size());
        for (const auto& p : m_vertices)
            ar << p.X << p.Y;
        return;
    }
    uint32_t count = 0;
    ar >> count;
    // The count comes from the file: grow while reading so a forged count
    // ends in the archive's end-of-file error, not in a huge allocation.
    std::vector<Point> points;
    points.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i) {
        Point p;
        ar >> p.X >> p.Y;
        points.push_back(p);
    }
    // Swapped in only after all points were read, so a read error leaves the old polygon in place.
    m_vertices.swap(points);
    m_bounds = RectL{};
}

} // namespace qvx

double CPlaneSegment::Length() const
{
    // The subtraction is done in double. Ends at (0,0) and (3,4) give a length of 5.
    const double dx = double(x1) - x2, dy = double(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}
