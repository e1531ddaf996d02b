// Shared helpers of the raster image mapping's units (point, line and area
// code): pixel rounding, rectangle tests and polynomial evaluation.
#pragma once

#include <plat/gdi/Types.h>
#include <pvc/GeoPoint.h>
#include <ras/PolyMap.h>

#include <cstdint>

namespace ras::geopiximage {

// 360 degrees plus one unit of 1e-7 degree: the unwrapping step about the
// reference longitude.
inline constexpr int64_t kGeoPixImageUnwrap = 3600000001;

// Half away from zero, saturating; NaN gives INT_MIN.
int32_t RoundPixel(double v);
plat::gdi::Point RoundedPixel(const plat::gdi::PointF& p);
// Right and bottom exclusive.
bool PtInRect(const plat::gdi::RectL& r, const plat::gdi::Point& p);
// All zero when they do not meet.
plat::gdi::RectL IntersectRect(const plat::gdi::RectL& a, const plat::gdi::RectL& b);
pvc::CGeoPoint PointFromSeconds(double lonSeconds, double latSeconds);

// A longitude in seconds brought once into [-648000, 648000], the range the
// map's cells are looked up and evaluated in.
inline double WrapSecondsForEvaluation(double lon)
{
    if (lon > 648000.0)
        return lon - 1296000.0;
    if (lon < -648000.0)
        return lon + 1296000.0;
    return lon;
}

// lookupNudge moves the cell look-up (not the evaluation) off a cell edge.
inline plat::gdi::PointF GeoToPixelSeconds(const CGeoPolyMap& map, double lonSeconds, double latSeconds,
                                           double lookupNudge = 0.0)
{
    const double lon = WrapSecondsForEvaluation(lonSeconds);
    const SPolyCoefBlock& block = map.Blocks()[static_cast<size_t>(map.FindBlock(lon + lookupNudge, latSeconds))];
    double x = 0.0;
    double y = 0.0;
    block.Evaluate(lon, latSeconds, x, y);
    return plat::gdi::PointF{static_cast<float>(x), static_cast<float>(y)};
}

} // namespace ras::geopiximage
