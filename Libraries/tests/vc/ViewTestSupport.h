// Helpers shared by the view tests: the centre of the window as the views
// take it, positions in the stored units, and the display scale of a pixel
// size (0.2 mm pixels).
#pragma once

#include <plat/gdi/Types.h>
#include <pvc/GeoPos.h>

#include <cmath>
#include <cstdint>

namespace viewtest {

constexpr plat::gdi::Point kCentre{-1, -1};

inline pvc::CGeoPos Pos(double lat, double lon)
{
    return pvc::CGeoPos(pvc::LatToUnits(lat), pvc::LonToUnits(lon));
}

inline uint32_t ScaleForDegreesPerPixel(double dpp)
{
    return static_cast<uint32_t>(std::lround(dpp * 60.0 * 1852.0 / 0.0002));
}

} // namespace viewtest
