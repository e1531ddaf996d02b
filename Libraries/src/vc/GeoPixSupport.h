// Arithmetic the views share: longitude unwrapping about a centre meridian,
// conversions that saturate instead of overflowing (pixels far off the
// surface, the Mercator ordinate of a pole), angle normalisation and pixel
// rectangle helpers.
#pragma once

#include <geo/GeoPix.h>
#include <plat/gdi/Region.h>
#include <plat/gdi/Types.h>
#include <pvc/Angle.h>
#include <pvc/GeoPos.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vc::geopix {

// The circle by which views unwrap longitudes, one unit more than 360
// degrees so that a point on the far meridian never equals its twin.
inline constexpr int64_t kUnwrapStep = 3'600'000'001LL;

inline int64_t UnwrapAbout(int64_t lon, int64_t centre)
{
    if (centre > 0 && lon < centre - pvc::Units180)
        return lon + kUnwrapStep;
    if (centre < 0 && lon > centre + pvc::Units180)
        return lon - kUnwrapStep;
    return lon;
}

inline int64_t WrapBackAbout(int64_t lon, int64_t centre)
{
    if (centre > 0 && lon > pvc::Units180)
        return lon - kUnwrapStep;
    if (centre < 0 && lon < -int64_t{pvc::Units180})
        return lon + kUnwrapStep;
    return lon;
}

// A longitude brought into +-180 degrees by whole circles of 360 degrees.
inline int64_t WrapWholeCircles(int64_t lon)
{
    if (lon >= -int64_t{pvc::Units180} && lon <= pvc::Units180)
        return lon;
    int64_t r = lon % pvc::Units360;
    if (r > pvc::Units180)
        r -= pvc::Units360;
    else if (r < -int64_t{pvc::Units180})
        r += pvc::Units360;
    return r;
}

inline int64_t SaturatingTrunc64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Half away from zero.
inline int64_t SaturatingRound64(double v)
{
    return SaturatingTrunc64(std::round(v));
}

inline int32_t SaturatingInt32(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

inline int32_t SaturatingInt32(__int128 v)
{
    return static_cast<int32_t>(std::clamp<__int128>(v, INT32_MIN, INT32_MAX));
}

// Half away from zero, limited to the 32-bit range.
inline int32_t SaturatingRound32(double v)
{
    return SaturatingInt32(std::round(v));
}

inline int32_t SaturatingAdd32(int32_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

inline int64_t SaturatingAdd64(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

inline float SaturatingFloat(double v)
{
    if (std::isnan(v))
        return static_cast<float>(v);
    return static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

inline double RadToDeg(double radians)
{
    return radians * (180.0 / 3.14159265358979323846);
}

// Degrees into [0, 360).
inline double NormaliseDegrees(double x)
{
    double r = std::fmod(x, 360.0);
    if (r < 0.0)
        r += 360.0;
    if (r >= 360.0)
        r -= 360.0;
    return r;
}

// x - y in [0, 360) for x and y already in [0, 360).
inline double NormalisedDifference(double x, double y)
{
    double r = std::fmod((x < y ? x + 360.0 : x) - y, 360.0);
    if (r < 0.0)
        r += 360.0;
    if (r >= 360.0)
        r -= 360.0;
    return r;
}

// Whether the pixel, rounded half away from zero, lies in the rectangle
// (right and bottom exclusive); decided in double precision so that no
// far-off pixel overflows an integer.
inline bool PixelInRect(const plat::gdi::PointF& p, const plat::gdi::RectL& r)
{
    const double x = std::round(static_cast<double>(p.X));
    const double y = std::round(static_cast<double>(p.Y));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

inline bool PointTestAnswer(geo::CGeoPix::EPointTest test, bool inView)
{
    switch (test) {
    case geo::CGeoPix::PointTestNone:
    case geo::CGeoPix::PointTestInImage:
        return true;
    case geo::CGeoPix::PointTestInView:
        return inView;
    }
    return false;
}

// The common part; (0, 0, 0, 0) when the rectangles do not meet.
inline plat::gdi::RectL IntersectRects(const plat::gdi::RectL& a, const plat::gdi::RectL& b)
{
    const plat::gdi::RectL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                             std::min(a.bottom, b.bottom)};
    if (r.IsEmpty())
        return plat::gdi::RectL{0, 0, 0, 0};
    return r;
}

inline plat::gdi::Rect ToGdiRect(const plat::gdi::RectL& r)
{
    return plat::gdi::Rect{r.left, r.top, static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.right} - r.left, 0, INT32_MAX)),
                           static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.bottom} - r.top, 0, INT32_MAX))};
}

// x, y, width, height of a pixel rectangle, for the float clip of segments.
inline plat::gdi::RectF ClipRectF(const plat::gdi::RectL& r)
{
    return plat::gdi::RectF{float(r.left), float(r.top), float(int64_t{r.right} - r.left),
                            float(int64_t{r.bottom} - r.top)};
}

// Bounding box of four pixels with right and bottom one beyond the
// greatest.
inline plat::gdi::RectL BoundingRectPlusOne(const plat::gdi::Point (&corners)[4])
{
    plat::gdi::RectL r{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const auto& c : corners) {
        r.left = std::min(r.left, c.X);
        r.top = std::min(r.top, c.Y);
        r.right = std::max(r.right, c.X);
        r.bottom = std::max(r.bottom, c.Y);
    }
    r.right = SaturatingAdd32(r.right, 1);
    r.bottom = SaturatingAdd32(r.bottom, 1);
    return r;
}

// The region of the part of the rectangle inside the view; an empty region
// when they do not meet. The surface's logical units are its device units, so
// the device form converts nothing and only leaves the region alone when
// nothing meets.
inline void SetClipRegionLogical(plat::gdi::Region& region, const plat::gdi::RectL& rect, const plat::gdi::RectL& view)
{
    region = plat::gdi::Region(ToGdiRect(IntersectRects(rect, view)));
}

inline void SetClipRegionDevice(plat::gdi::Region& region, const plat::gdi::RectL& rect, const plat::gdi::RectL& view)
{
    const plat::gdi::RectL i = IntersectRects(rect, view);
    if (!i.IsEmpty())
        region = plat::gdi::Region(ToGdiRect(i));
}

// The last step of placing a position at a pixel: the centre moves by the
// latitude error and by the longitude error scaled to the centre's parallel.
// The longitude error is taken the short way round before it is scaled, and
// the result is wrapped by whole circles, so a position shown across the
// 180th meridian or a centre near a pole cannot throw the centre by whole
// turns of the earth or out of the integer range.
inline pvc::CGeoPos CorrectedCentre(const pvc::CGeoPos& centre, const pvc::CGeoPos& wanted, const pvc::CGeoPos& shown)
{
    const int64_t lat = std::clamp<int64_t>(int64_t{centre.lat} + (int64_t{wanted.lat} - shown.lat), -pvc::Units90,
                                            pvc::Units90);
    const double cosCentre = pvc::DegCos(centre.Lat());
    int64_t lon = centre.lon;
    if (std::fabs(cosCentre) > 1e-12) {
        const int64_t dlon = WrapWholeCircles(int64_t{shown.lon} - wanted.lon);
        lon = WrapWholeCircles(
            SaturatingAdd64(lon, -SaturatingTrunc64(double(dlon) * pvc::DegCos(wanted.Lat()) / cosCentre)));
    }
    return pvc::CGeoPos(static_cast<int32_t>(lat), static_cast<int32_t>(lon));
}

} // namespace vc::geopix
