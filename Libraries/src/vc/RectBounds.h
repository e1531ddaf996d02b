// Bounding rectangles grown one segment or position at a time, as
// pvc::CGeoRect::Union and UnionPos grow them, with the usual case done in
// place: while neither rectangle crosses the 180th meridian and together
// they span less than half a turn of longitude, the union is their plain
// bounds (the other way round the globe is then always the longer).
#pragma once

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vc {

// The rectangle of the segment p-q, as pvc::CGeoRect::FromCorners gives it,
// with the usual case done in place: corners less than half a turn of
// longitude apart bound it the short way, west to east.
inline pvc::CGeoRect SegmentBounds(const pvc::CGeoPos& p, const pvc::CGeoPos& q)
{
    const int32_t north = std::max(p.lat, q.lat), south = std::min(p.lat, q.lat);
    if (p.lon <= q.lon && int64_t{q.lon} - p.lon < pvc::Units180)
        return pvc::CGeoRect(north, south, q.lon, p.lon);
    if (q.lon < p.lon && int64_t{p.lon} - q.lon < pvc::Units180)
        return pvc::CGeoRect(north, south, p.lon, q.lon);
    return pvc::CGeoRect::FromCorners(p, q);
}

inline pvc::CGeoRect BoundsUnion(const pvc::CGeoRect& rect, const pvc::CGeoRect& other)
{
    if (!rect.IsEmpty() && !other.IsEmpty() && rect.lonW <= rect.lonE && other.lonW <= other.lonE) {
        const int32_t west = std::min(rect.lonW, other.lonW), east = std::max(rect.lonE, other.lonE);
        if (west >= -pvc::Units180 && east <= pvc::Units180 && int64_t{east} - west < pvc::Units180)
            return pvc::CGeoRect(std::max(rect.latN, other.latN), std::min(rect.latS, other.latS), east, west);
    }
    return rect.Union(other);
}

inline pvc::CGeoRect BoundsUnionPos(const pvc::CGeoRect& rect, const pvc::CGeoPos& pos)
{
    if (!rect.IsEmpty() && rect.lonW <= rect.lonE) {
        const int32_t west = std::min(rect.lonW, pos.lon), east = std::max(rect.lonE, pos.lon);
        if (west >= -pvc::Units180 && east <= pvc::Units180 && int64_t{east} - west < pvc::Units180)
            return pvc::CGeoRect(std::max(rect.latN, pos.lat), std::min(rect.latS, pos.lat), east, west);
    }
    return rect.UnionPos(pos);
}

// The plain bounds of n positions (at(k) the k-th) when they lie within
// less than half a turn of longitude, inside -180..180 degrees: growing an
// empty rectangle by BoundsUnion with the SegmentBounds of segments between
// them (two at least) then always gives those bounds. False otherwise.
template <class At>
bool PlainBounds(size_t n, At at, pvc::CGeoRect& bounds)
{
    if (n < 2)
        return false;
    int32_t north = INT32_MIN, south = INT32_MAX, east = INT32_MIN, west = INT32_MAX;
    for (size_t k = 0; k < n; ++k) {
        const pvc::CGeoPos p = at(k);
        north = std::max(north, p.lat);
        south = std::min(south, p.lat);
        east = std::max(east, p.lon);
        west = std::min(west, p.lon);
    }
    if (west < -pvc::Units180 || east > pvc::Units180 || int64_t{east} - west >= pvc::Units180)
        return false;
    bounds = pvc::CGeoRect(north, south, east, west);
    return true;
}

} // namespace vc
