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

#include <cstdint>

namespace vc {

// Longitude x relative to the meridian c, within +-180 degrees: x - c, moved
// by 360 degrees (down when c <= 0, up when c > 0) when further than 180
// degrees away; exactly 180 degrees is kept.
int32_t RelativeLon(int32_t x, int64_t c);
// A relative longitude back to an absolute one within +-180 degrees.
int32_t AbsoluteLon(int32_t relative, int64_t c);

// 1 when A, B, C turn clockwise (longitude east, latitude north), -1 when
// counterclockwise, 0 when collinear.
int Orientation(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& c);

// For C already collinear with A-B: whether C lies within the segment's
// extent (by longitude when A and B share a latitude, else by latitude).
bool IsWithinSegmentRange(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& c);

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
