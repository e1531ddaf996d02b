/*
 * Measures line segments, clips them to rectangles and finds where two of them cross. Clip trims a
 * copy one side at a time and returns a default segment when nothing is left; IntersectsRect makes
 * quick tests first and then judges by the length of what Clip returns.
 */
#include <geo/LineSegmentF.h>

#include <algorithm>
#include <cmath>

using plat::gdi::PointF;
using plat::gdi::RectF;

float CLineSegmentF::Length() const
{
    return std::hypot(x2 - x1, y2 - y1);
}

CLineSegmentF CLineSegmentF::Clip(const RectF& rect) const
{
    const float L = rect.X, R = rect.X + rect.Width, T = rect.Y, B = rect.Y + rect.Height;
    auto inside = [&](float x, float y) { return x >= L && x <= R && y >= T && y <= B; };
    // More than a short cut: a segment lying on the left or top line fails the strict tests below
    // and would come back as the default segment.
    if (inside(x1, y1) && inside(x2, y2))
        return *this;

    float ax = x1, ay = y1, bx = x2, by = y2;
    // Point on the current segment where x (or y) takes the value v.
    auto atX = [&](float v, float& x, float& y) {
        // Reached only with the two ends on different sides of v, so the divisor is not zero.
        const float t = (v - ax) / (bx - ax);
        y = ay + t * (by - ay);
        x = v;
    };
    auto atY = [&](float v, float& x, float& y) {
        const float t = (v - ay) / (by - ay);
        x = ax + t * (bx - ax);
        y = v;
    };
    // Left: the start is kept when it lies right of L.
    if (ax > L) {
        if (!(bx > L))
            atX(L, bx, by);
    } else if (bx > L) {
        atX(L, ax, ay);
    } else {
        return CLineSegmentF();
    }
    // Right: a start beyond R moves, an end beyond R moves.
    if (ax > R) {
        if (bx > R)
            return CLineSegmentF();
        atX(R, ax, ay);
    } else if (bx > R) {
        atX(R, bx, by);
    }
    // Top, as the left side.
    if (ay > T) {
        if (!(by > T))
            atY(T, bx, by);
    } else if (by > T) {
        atY(T, ax, ay);
    } else {
        return CLineSegmentF();
    }
    // Bottom, as the right side.
    if (ay > B) {
        if (by > B)
            return CLineSegmentF();
        atY(B, ax, ay);
    } else if (by > B) {
        atY(B, bx, by);
    }
    return CLineSegmentF(ax, ay, bx, by);
}

bool CLineSegmentF::Intersect(const CLineSegmentF& o, PointF* at) const
{
    if (std::max(y1, y2) < std::min(o.y1, o.y2) || std::max(o.y1, o.y2) < std::min(y1, y2))
        return false;
    if (std::max(x1, x2) < std::min(o.x1, o.x2) || std::max(o.x1, o.x2) < std::min(x1, x2))
        return false;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double ex = double(o.x2) - o.x1, ey = double(o.y2) - o.y1;
    const double den = ey * dx - ex * dy;
    // Parallel segments stop here, so two that overlap on one line report no crossing.
    if (std::fabs(den) < 1e-7)
        return false;
    const double qx = double(o.x1) - x1, qy = double(o.y1) - y1;
    const double s = (qx * dy - qy * dx) / den;
    if (s < 0 || s > 1)
        return false;
    // s runs along the other segment and t along this one, and 0 and 1 count, so touching ends
    // cross. (0, 0)-(4, 4) against (0, 4)-(4, 0) gives den -32, s and t 0.5, and the point (2, 2).
    const double t = (qx * ey - qy * ex) / den;
    if (t < 0 || t > 1)
        return false;
    if (at)
        *at = PointF{float(x1 + t * dx), float(y1 + t * dy)};
    return true;
}

bool CLineSegmentF::IntersectsRect(const RectF& rect) const
{
    const float L = rect.X, R = rect.X + rect.Width, T = rect.Y, B = rect.Y + rect.Height;
    if ((y1 < T && y2 < T) || (x1 < L && x2 < L) || (x1 > R && x2 > R) || (y1 > B && y2 > B))
        return false;
    auto inside = [&](float x, float y) { return x >= L && x < R && y >= T && y < B; };
    // Settles a zero-length segment inside the rectangle, which the length test below would
    // reject.
    if (inside(x1, y1) || inside(x2, y2))
        return true;
    return Clip(rect).Length() != 0;
}
