// Small measures shared by the rhumb area's units: the point forms in
// degrees, and rhumb lengths, bearings and ends without building lines.
#pragma once

#include <geo/GeoArea_Rhumb.h>

namespace geo::rhumb_detail {

inline double Psi(const pvc::CGeoPoint& p) { return p.Lat(pvc::LatitudeKinds::Isometric, pvc::AngleUnits::Degrees); }
inline double Lat(const pvc::CGeoPoint& p) { return p.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees); }
inline double Lon(const pvc::CGeoPoint& p) { return p.Lon(pvc::AngleUnits::Degrees); }

inline double Length(const pvc::CGeoPoint& p, const pvc::CGeoPoint& q)
{
    return CGeoLine_Rhumb_Impl::RhumbLength(p, q).GetMetres();
}
inline double Bearing(const pvc::CGeoPoint& p, const pvc::CGeoPoint& q)
{
    return CGeoLine_Rhumb_Impl::RhumbBearing(p, q).Degrees();
}
inline pvc::CGeoPoint End(const pvc::CGeoPoint& start, double bearing, double metres)
{
    return CGeoLine_Rhumb(start, pvc::CBrg::Normalise(bearing, pvc::AngleUnits::Degrees),
                          pvc::CDistance::Metres(metres))
        .Point2();
}
inline pvc::CGeoPoint FromIsometric(double psi, double lon, bool normalise)
{
    pvc::CGeoPoint p;
    p.Set(psi, lon, pvc::LatitudeKinds::Isometric, pvc::AngleUnits::Degrees, normalise);
    return p;
}
inline pvc::CGeoPoint FromGeodetic(double lat, double lon, bool normalise)
{
    pvc::CGeoPoint p;
    p.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, normalise);
    return p;
}
// Not further apart than the point tolerance.
inline bool Same(const pvc::CGeoPoint& p, const pvc::CGeoPoint& q)
{
    return !p.IsFurtherThan(q, RhumbPointTolerance());
}
// A list that encloses nothing: fewer than 3 vertices and no arc.
inline bool IsDegenerate(const std::vector<CGeoArea_Rhumb::CArcPoint>& v)
{
    if (v.size() >= 3)
        return false;
    for (const auto& a : v)
        if (a.isArc)
            return false;
    return true;
}

} // namespace geo::rhumb_detail
