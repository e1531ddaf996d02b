// Small measures shared by the geo units: pi, the parametric unit vector of
// a point and back, angles brought into [0, 360), and the step that unwraps
// a longitude across the date line (a hair over a full turn, so that a
// longitude of exactly 180 stays on its side).
#pragma once

#include <pvc/GeoPoint.h>
#include <pvc/Vector3.h>

#include <cmath>
#include <numbers>

namespace geo::detail {

constexpr double Pi = std::numbers::pi;
constexpr double UnwrapStep = 360.00000001;

inline CVector3 VectorOf(const pvc::CGeoPoint& p)
{
    CVector3 v;
    p.GetVector(v.x, v.y, v.z, pvc::LatitudeKinds::Parametric, 0);
    return v;
}

inline pvc::CGeoPoint PointOf(const CVector3& v, bool normalise = true)
{
    pvc::CGeoPoint p;
    p.SetVector(v.x, v.y, v.z, pvc::LatitudeKinds::Parametric, normalise ? 1 : 0);
    return p;
}

inline double Mod360(double v)
{
    double m = std::fmod(v, 360.0);
    if (m < 0.0)
        m += 360.0;
    return m;
}

} // namespace geo::detail
