// Helpers shared by the grid and datum tests: a position's grid text, and
// the ground distance between two close positions.
#pragma once

#include <pvc/GeoPoint.h>
#include <pvcui/LatLonFormatter.h>

#include <cmath>
#include <string>

namespace dagtest {

inline std::wstring Text(const pvcui::CLatLonFormatter& f, const pvc::CGeoPoint& p, bool lat = true, bool lon = true)
{
    std::wstring t;
    f.Format(t, p, lat, lon);
    return t;
}

// Metres between two positions a few kilometres apart at most (flat earth).
inline double MetresBetween(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b)
{
    const double dLat = (a.Lat() - b.Lat()) * 111320.0;
    const double dLon = (a.Lon() - b.Lon()) * 111320.0 * std::cos(a.Lat() * 0.017453292519943295);
    return std::hypot(dLat, dLon);
}

} // namespace dagtest
