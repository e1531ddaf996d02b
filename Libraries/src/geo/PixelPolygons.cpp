/*
 * Keeps many integer polygons in one flat list and draws, measures and tests them. m_points holds
 * their corners end to end, and m_counts says how many each polygon takes, in the same order, so
 * adding a shape must extend both lists together. Methods that go polygon by polygon keep a
 * running offset and stop at the first count that does not fit.
 */
#include <geo/PixelPolygons.h>

#include <plat/gdi/Graphics.h>

#include <algorithm>

using namespace plat::gdi;

namespace {

GraphicsPath PolygonPath(const Point* pts, int count)
{
    GraphicsPath p(FillMode::Alternate);
    p.AddPolygon(pts, count);
    return p;
}

} // namespace

void CPixelPolygons::AddToPath(GraphicsPath& path) const
{
    size_t at = 0;
    for (int32_t n : m_counts) {
        // The offset never passes m_points.size(), so the subtraction cannot wrap, and a negative
        // count is caught before the cast would make it huge.
        if (n < 0 || size_t(n) > m_points.size() - at)
            break;
        path.AddPolygon(m_points.data() + at, n);
        at += size_t(n);
    }
}

void CPixelPolygons::Fill(Graphics& graphics, const Brush& brush) const
{
    size_t at = 0;
    for (int32_t n : m_counts) {
        if (n < 0 || size_t(n) > m_points.size() - at)
            break;
        graphics.FillPolygon(brush, m_points.data() + at, n, FillMode::Alternate);
        at += size_t(n);
    }
}

Rect CPixelPolygons::BoundingRect() const
{
    if (m_points.empty())
        return Rect{};
    int32_t x0 = m_points[0].X, y0 = m_points[0].Y, x1 = x0, y1 = y0;
    for (const auto& p : m_points) {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool CPixelPolygons::HitTest(const RectF& rect) const
{
    if (m_points.empty())
        return false;
    size_t at = 0;
    for (int32_t n : m_counts) {
        if (n < 0 || size_t(n) > m_points.size() - at)
            break;
        const Region region(PolygonPath(m_points.data() + at, n));
        if (region.IsVisible(rect))
            return true;
        at += size_t(n);
    }
    return false;
}

bool CPixelPolygons::CoversRect(const RectF& rect) const
{
    if (m_points.empty())
        return false;
    // Holds what is still uncovered. Each polygon is cut out of it, so two polygons that cover
    // half each give true together.
    Region rest(rect);
    size_t at = 0;
    for (int32_t n : m_counts) {
        if (n < 0 || size_t(n) > m_points.size() - at)
            break;
        rest.Exclude(PolygonPath(m_points.data() + at, n));
        if (!rest.IsVisible(rect))
            return true;
        at += size_t(n);
    }
    return false;
}

void CPixelPolygons::AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_points.push_back({left, top});
    m_points.push_back({right, top});
    m_points.push_back({right, bottom});
    m_points.push_back({left, bottom});
    m_counts.push_back(4);
}

void CPixelPolygons::AddRoundedRing(const PointF* ring, size_t count)
{
    if (ring == nullptr || count == 0)
        return;
    const size_t start = m_points.size();
    m_points.reserve(start + count);
    for (size_t i = 0; i < count; ++i) {
        const Point p{RoundHalfAway(ring[i].X), RoundHalfAway(ring[i].Y)};
        // Rounding can make neighbours equal: (0.2, 0.2), (0.4, 0.1), (5, 0), (5, 5) keeps three
        // points. Only neighbours are compared, so a last point equal to the first stays.
        if (m_points.size() > start && m_points.back() == p)
            continue;
        m_points.push_back(p);
    }
    const size_t kept = m_points.size() - start;
    // Fewer than three points enclose no area, so they are taken back to keep m_points in step
    // with m_counts.
    if (kept >= 3)
        m_counts.push_back(int32_t(kept));
    else
        m_points.resize(start);
}
