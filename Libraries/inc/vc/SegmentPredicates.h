// Predicates on straight segments between integer positions (1e-7 degree):
// the turn of three positions, whether segments meet (with or without a
// touch counting) and where. The positions are taken as planar coordinates,
// latitude first and longitude second; callers pass absolute longitudes or
// longitudes relative to a centre meridian. The turn and meeting tests are
// exact (64-bit products); only the meeting point is computed in doubles and
// truncated toward zero. The "Wrapped" forms take geographic segments that
// may run the short way across the 180th meridian. None allocates: they sit
// in the inner loops of the polygon splitting.
#pragma once

#include <pvc/GeoPos.h>

#include <algorithm>
#include <cstdint>

namespace vc {

// Longitude x relative to the meridian c, within +-180 degrees: x - c, moved
// by 360 degrees (down when c <= 0, up when c > 0) when further than 180
// degrees away; exactly 180 degrees is kept. Inline, like the three below:
// the polygon code calls them for every vertex and segment it passes.
inline int32_t RelativeLon(int32_t x, int64_t c)
{
    int64_t r = int64_t{x} - c;
    if (r > pvc::Units180 || r < -int64_t{pvc::Units180})
        r += c > 0 ? pvc::Units360 : -pvc::Units360;
    return static_cast<int32_t>(r);
}

// Whether the segment a-b runs the short way across the 180th meridian: its
// longitudes more than 180 degrees apart.
inline bool SegmentCrossesAntimeridian(const pvc::CGeoPos& a, const pvc::CGeoPos& b)
{
    const int64_t d = int64_t{b.lon} - a.lon;
    return static_cast<uint32_t>(d < 0 ? -d : d) > static_cast<uint32_t>(pvc::Units180);
}

// A relative longitude back to an absolute one within +-180 degrees.
inline int32_t AbsoluteLon(int32_t relative, int64_t c)
{
    int64_t x = c + relative;
    if (x > pvc::Units180)
        x -= pvc::Units360;
    else if (x < -int64_t{pvc::Units180})
        x += pvc::Units360;
    return static_cast<int32_t>(x);
}

// 1 when A, B, C turn clockwise (longitude east, latitude north), -1 when
// counterclockwise, 0 when collinear.
inline int Orientation(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& c)
{
    // Comparing the two products avoids overflowing their difference, which
    // can exceed 64 bits on relative longitudes.
    const int64_t p = (int64_t{a.lon} - c.lon) * (int64_t{b.lat} - c.lat);
    const int64_t q = (int64_t{b.lon} - c.lon) * (int64_t{a.lat} - c.lat);
    return p < q ? 1 : (p == q ? 0 : -1);
}

// For C already collinear with A-B: whether C lies within the segment's
// extent (by longitude when A and B share a latitude, else by latitude).
inline bool IsWithinSegmentRange(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& c)
{
    if (a.lat == b.lat)
        return std::min(a.lon, b.lon) <= c.lon && c.lon <= std::max(a.lon, b.lon);
    return std::min(a.lat, b.lat) <= c.lat && c.lat <= std::max(a.lat, b.lat);
}

// Whether P1-P2 and P3-P4 meet. Strict: only a proper crossing counts; any
// endpoint on the other segment's line gives false.
bool SegmentsIntersect(const pvc::CGeoPos& p1, const pvc::CGeoPos& p2, const pvc::CGeoPos& p3,
                       const pvc::CGeoPos& p4, bool strict);
bool SegmentsIntersectWrapped(const pvc::CGeoPos& p1, const pvc::CGeoPos& p2, const pvc::CGeoPos& p3,
                              const pvc::CGeoPos& p4, bool strict);

// The meeting point of P1-P2 and P3-P4 (ends inclusive); for parallel
// segments the first endpoint of P3, P4, P1, P2 that lies on the other one.
// The output is written only when the answer is true.
bool SegmentIntersection(pvc::CGeoPos& out, const pvc::CGeoPos& p1, const pvc::CGeoPos& p2,
                         const pvc::CGeoPos& p3, const pvc::CGeoPos& p4);
// As SegmentIntersection on geographic segments; the point's longitude is
// within +-180 degrees.
bool SegmentIntersectionWrapped(pvc::CGeoPos& out, const pvc::CGeoPos& p1, const pvc::CGeoPos& p2,
                                const pvc::CGeoPos& p3, const pvc::CGeoPos& p4);

} // namespace vc
