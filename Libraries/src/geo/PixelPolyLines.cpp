/*
 * Stores many polylines in one flat point array, with a second list telling how many consecutive
 * points belong to each. Segments are added one at a time, clipped first if wanted, and joined to
 * the last polyline where they continue it. Drawing and hit testing walk both lists with a running
 * offset, so the counts must add up to the number of points.
 */
#include <geo/PixelPolyLines.h>

#include <geo/LineSegmentF.h>
#include <plat/gdi/Graphics.h>

#include <algorithm>

using namespace plat::gdi;

namespace geo {

void CPixelPolyLines::Draw(Graphics& graphics, const Pen& pen) const
{
    size_t at = 0;
    for (int32_t n : m_counts) {
        // A negative count, or one larger than the points left, ends the walk before it reads past
        // the array.
        if (n < 0 || size_t(n) > m_points.size() - at)
            break;
        graphics.DrawLines(pen, m_points.data() + at, n);
        at += size_t(n);
    }
}

RectF CPixelPolyLines::BoundingRect() const
{
    if (m_points.empty())
        return RectF{};
    float x0 = m_points[0].X, y0 = m_points[0].Y, x1 = x0, y1 = y0;
    for (const auto& p : m_points) {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

bool CPixelPolyLines::IsNear(float d, const RectF& rect) const
{
    const RectF wide{rect.X - d, rect.Y - d, rect.Width + 2 * d, rect.Height + 2 * d};
    size_t at = 0;
    for (int32_t n : m_counts) {
        if (n < 0 || size_t(n) > m_points.size() - at)
            break;
        // Starting at 1 pairs a point with the one before it in the same polyline, so the gap
        // between two polylines is not tested.
        for (int32_t i = 1; i < n; ++i)
            if (CLineSegmentF(m_points[at + size_t(i) - 1], m_points[at + size_t(i)]).IntersectsRect(wide))
                return true;
        at += size_t(n);
    }
    return false;
}

void CPixelPolyLines::AddSegment(const PointF& from, const PointF& to)
{
    if (!m_points.empty() && !m_counts.empty() && !PixelPointsDiffer(m_points.back(), from)) {
        if (PixelPointsDiffer(m_points.back(), to)) {
            m_points.push_back(to);
            ++m_counts.back();
        }
        return;
    }
    // A last polyline of two points that do not differ is overwritten by the new segment instead
    // of staying as a dot.
    if (!m_counts.empty() && m_counts.back() == 2 && m_points.size() >= 2 &&
        !PixelPointsDiffer(m_points[m_points.size() - 2], m_points.back())) {
        m_points[m_points.size() - 2] = from;
        m_points.back() = to;
        return;
    }
    m_points.push_back(from);
    m_points.push_back(to);
    m_counts.push_back(2);
}

int CPixelPolyLines::OutCode(const PointF& p, const RectF& c)
{
    return (p.X < c.X ? 1 : 0) | (p.X >= c.X + c.Width ? 2 : 0) | (p.Y < c.Y ? 4 : 0) | (p.Y >= c.Y + c.Height ? 8 : 0);
}

bool CPixelPolyLines::ClipSegment(PointF& a, PointF& b, int codeA, int codeB, const RectF& c)
{
    // The ends must share no outside bit on entry. Each side is handled once, so an end moved onto
    // the right or bottom edge, which OutCode counts as outside, is not cut there again.
    for (int bit : {1, 2, 4, 8}) {
        const bool inA = codeA & bit, inB = codeB & bit;
        if (inA == inB)
            continue;
        PointF& o = inA ? a : b;
        const PointF& i = inA ? b : a;
        if (bit == 1 || bit == 2) {
            const float e = bit == 1 ? c.X : c.X + c.Width;
            if (i.X != o.X) {
                o.Y = i.Y + (e - i.X) / (o.X - i.X) * (o.Y - i.Y);
                o.X = e;
            }
        } else {
            const float e = bit == 4 ? c.Y : c.Y + c.Height;
            if (i.Y != o.Y) {
                o.X = i.X + (o.X - i.X) * ((e - i.Y) / (o.Y - i.Y));
                o.Y = e;
            }
        }
        (inA ? codeA : codeB) = OutCode(o, c);
        // A moved end can show that the line misses a corner: with a clip from (0, 0), 10 wide and
        // high, (-4, 2) to (2, -4) has its start moved to (0, -2), and both ends are then above.
        if (codeA & codeB)
            return false;
    }
    return true;
}

void CPixelPolyLines::AddClippedSegment(const PointF& p1, const PointF& p2, const RectF& clip)
{
    const int a = OutCode(p1, clip), b = OutCode(p2, clip);
    if (a & b)
        return;
    if (a == 0 && b == 0) {
        AddSegment(p1, p2);
        return;
    }
    PointF s = p1, e = p2;
    if (ClipSegment(s, e, a, b, clip))
        AddSegment(s, e);
}

} // namespace geo
