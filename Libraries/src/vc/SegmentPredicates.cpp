#include <vc/SegmentPredicates.h>

#include <pvc/GeoRect.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vc {

using pvc::CGeoPos;

namespace {

bool SegPredLatitudesApart(const CGeoPos& p1, const CGeoPos& p2, const CGeoPos& p3, const CGeoPos& p4)
{
    return std::max(p1.lat, p2.lat) < std::min(p3.lat, p4.lat) || std::max(p3.lat, p4.lat) < std::min(p1.lat, p2.lat);
}

constexpr int64_t kSegPredHalfTurn = pvc::Units180;

int32_t SegPredHalfTurn(int32_t x)
{
    return static_cast<int32_t>(x >= 0 ? int64_t{x} - kSegPredHalfTurn : int64_t{x} + kSegPredHalfTurn);
}

CGeoPos SegPredMoved(const CGeoPos& p) { return CGeoPos(p.lat, SegPredHalfTurn(p.lon)); }

// zero length is collinear with every position but holds only its own.
bool SegPredOnSegment(const CGeoPos& a, const CGeoPos& b, const CGeoPos& c)
{
    if (a == b)
        return c == a;
    return IsWithinSegmentRange(a, b, c);
}

int32_t SegPredTruncate(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return pvc::GeoUndefined;
    return static_cast<int32_t>(v);
}

// The frame shared by the two wrapped operations: how the longitudes must be
// moved before the planar operation, or that the segments cannot meet.
enum class WrapFrame { Apart, Plain, HalfTurn, Relative };

WrapFrame SegPredWrapFrame(const CGeoPos& p1, const CGeoPos& p2, const CGeoPos& p3, const CGeoPos& p4, int64_t& t)
{
    if (SegPredLatitudesApart(p1, p2, p3, p4))
        return WrapFrame::Apart;
    const bool first = SegmentCrossesAntimeridian(p1, p2);
    const bool second = SegmentCrossesAntimeridian(p3, p4);
    if (first && second)
        return WrapFrame::HalfTurn;
    const int32_t lo1 = std::min(p1.lon, p2.lon), hi1 = std::max(p1.lon, p2.lon);
    const int32_t lo2 = std::min(p3.lon, p4.lon), hi2 = std::max(p3.lon, p4.lon);
    if (!first && !second)
        return (hi1 < lo2 || hi2 < lo1) ? WrapFrame::Apart : WrapFrame::Plain;
    // One segment runs across the 180th meridian: the plain one cannot meet
    // it when it lies inside the gap the other leaves free.
    if (!first && hi1 < hi2 && lo1 > lo2)
        return WrapFrame::Apart;
    if (first && hi1 > hi2 && lo1 < lo2)
        return WrapFrame::Apart;
    const pvc::CGeoRect u = pvc::CGeoRect::FromCorners(p1, p2).Union(pvc::CGeoRect::FromCorners(p3, p4));
    t = u.Centre().lon;
    return WrapFrame::Relative;
}

} // namespace

bool SegmentsIntersect(const CGeoPos& p1, const CGeoPos& p2, const CGeoPos& p3, const CGeoPos& p4, bool strict)
{
    if (SegPredLatitudesApart(p1, p2, p3, p4))
        return false;
    const int o3 = Orientation(p1, p2, p3);
    const int o4 = Orientation(p1, p2, p4);
    const int o1 = Orientation(p3, p4, p1);
    const int o2 = Orientation(p3, p4, p2);
    if (o3 == 0 || o4 == 0 || o1 == 0 || o2 == 0) {
        // An endpoint on the other segment's line: a touch (or a collinear
        // overlap), never a proper crossing. Every such endpoint is looked
        // at, so overlapping collinear segments meet whichever end lies
        // inside the other, and a segment of zero length meets only what
        // passes through its point.
        if (strict)
            return false;
        return (o3 == 0 && SegPredOnSegment(p1, p2, p3)) || (o4 == 0 && SegPredOnSegment(p1, p2, p4)) ||
               (o1 == 0 && SegPredOnSegment(p3, p4, p1)) || (o2 == 0 && SegPredOnSegment(p3, p4, p2));
    }
    return o3 != o4 && o1 != o2;
}

bool SegmentIntersection(CGeoPos& out, const CGeoPos& p1, const CGeoPos& p2, const CGeoPos& p3, const CGeoPos& p4)
{
    const double x1 = p1.lat, y1 = p1.lon, x2 = p2.lat, y2 = p2.lon;
    const double x3 = p3.lat, y3 = p3.lon, x4 = p4.lat, y4 = p4.lon;
    const double d = (x3 - x4) * (y2 - y1) + (x2 - x1) * (y4 - y3);
    if (d != 0) {
        const double t = ((x1 - x4) * y3 + (x4 - x3) * y1 + (x3 - x1) * y4) / d;
        const double s = -((x3 - x2) * y1 + (x1 - x3) * y2 + (x2 - x1) * y3) / d;
        if (t < 0 || t > 1 || s < 0 || s > 1)
            return false;
        out = CGeoPos(SegPredTruncate(x1 + t * (x2 - x1)), SegPredTruncate(y1 + t * (y2 - y1)));
        return true;
    }
    const CGeoPos* const candidates[4][3] = {{&p3, &p1, &p2}, {&p4, &p1, &p2}, {&p1, &p3, &p4}, {&p2, &p3, &p4}};
    for (const auto& c : candidates) {
        if (Orientation(*c[1], *c[2], *c[0]) == 0 && IsWithinSegmentRange(*c[1], *c[2], *c[0])) {
            out = *c[0];
            return true;
        }
    }
    return false;
}

bool SegmentsIntersectWrapped(const CGeoPos& p1, const CGeoPos& p2, const CGeoPos& p3, const CGeoPos& p4,
                              bool strict)
{
    int64_t t = 0;
    switch (SegPredWrapFrame(p1, p2, p3, p4, t)) {
    case WrapFrame::Apart:
        return false;
    case WrapFrame::Plain:
        return SegmentsIntersect(p1, p2, p3, p4, strict);
    case WrapFrame::HalfTurn:
        return SegmentsIntersect(SegPredMoved(p1), SegPredMoved(p2), SegPredMoved(p3), SegPredMoved(p4), strict);
    case WrapFrame::Relative:
        break;
    }
    const auto rel = [t](const CGeoPos& p) { return CGeoPos(p.lat, RelativeLon(p.lon, t)); };
    return SegmentsIntersect(rel(p1), rel(p2), rel(p3), rel(p4), strict);
}

bool SegmentIntersectionWrapped(CGeoPos& out, const CGeoPos& p1, const CGeoPos& p2, const CGeoPos& p3,
                                const CGeoPos& p4)
{
    int64_t t = 0;
    CGeoPos found;
    switch (SegPredWrapFrame(p1, p2, p3, p4, t)) {
    case WrapFrame::Apart:
        return false;
    case WrapFrame::Plain:
        return SegmentIntersection(out, p1, p2, p3, p4);
    case WrapFrame::HalfTurn:
        if (!SegmentIntersection(found, SegPredMoved(p1), SegPredMoved(p2), SegPredMoved(p3), SegPredMoved(p4)))
            return false;
        out = CGeoPos(found.lat, SegPredHalfTurn(found.lon));
        return true;
    case WrapFrame::Relative:
        break;
    }
    const auto rel = [t](const CGeoPos& p) { return CGeoPos(p.lat, RelativeLon(p.lon, t)); };
    if (!SegmentIntersection(found, rel(p1), rel(p2), rel(p3), rel(p4)))
        return false;
    out = CGeoPos(found.lat, AbsoluteLon(found.lon, t));
    return true;
}

} // namespace vc
