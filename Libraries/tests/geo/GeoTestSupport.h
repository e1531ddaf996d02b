// Helpers shared by the geo tests: points from degrees, lengths along the
// parametric great circle and the rhumb line, and errors of bearings and
// positions in degrees and metres.
#pragma once

#include <geo/GeoLine_ParametricGC.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/GeoPoint.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace geotest {

inline pvc::CGeoPoint P(double lat, double lon) { return pvc::CGeoPoint(lat, lon); }

inline std::vector<pvc::CGeoPoint> Points(const std::vector<std::pair<double, double>>& latLons)
{
    std::vector<pvc::CGeoPoint> points;
    for (const auto& [lat, lon] : latLons)
        points.emplace_back(lat, lon);
    return points;
}

// Length of the parametric great circle between two points, metres.
inline double Metres(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b)
{
    return geo::CGeoLine_ParametricGC::ArcLength(a, b).GetMetres();
}

// Length of the rhumb line between two points, metres.
inline double Len(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b)
{
    return geo::CGeoLine_Rhumb_Impl::RhumbLength(a, b).GetMetres();
}

inline double BearingError(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Ground distance in metres between two nearby positions (degrees).
inline double PositionError(double lat1, double lon1, double lat2, double lon2)
{
    const double dlon = std::remainder(lon2 - lon1, 360.0);
    return std::hypot((lat2 - lat1) * 111320.0, dlon * 111320.0 * std::cos(lat1 * std::numbers::pi / 180.0));
}

} // namespace geotest
