/*
 * Treats latitude and longitude as flat chart axes with 60 nautical miles to the degree on both,
 * without shrinking longitude towards the poles. End, midpoint, length and bearing work on the
 * points passed in, while BoundingRect and IsValid read the line's own ends. Undefined points
 * yield an undefined point or NaN rather than an error.
 */
#include <geo/GeoLine_Cylindrical.h>

#include <pvc/Angle.h>

#include <cmath>

namespace geo {

pvc::CGeoPoint CGeoLine_Cylindrical_Impl::InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                                              const pvc::CDistance& length) const
{
    if (start.IsUndefined())
        return pvc::CGeoPoint();
    const double d = length.InUnit(pvc::DistanceUnits::NauticalMiles) / 60.0;
    double lon = start.Lon() + pvc::DegSin(bearing.Degrees()) * d;
    // Brings longitude back to [-180, 180): 90 miles due east is d = 1.5, so 179.5 becomes 181 and
    // then -179.
    if (lon >= 180.0)
        lon -= 360.0;
    else if (lon < -180.0)
        lon += 360.0;
    double lat = start.Lat() + pvc::DegCos(bearing.Degrees()) * d;
    // A course past a pole stops at the pole, while longitude keeps its full step.
    lat = std::fmax(-90.0, std::fmin(90.0, lat));
    pvc::CGeoPoint end;
    end.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, false);
    return end;
}

pvc::CGeoPoint CGeoLine_Cylindrical_Impl::Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    if (p1.IsUndefined() || p2.IsUndefined())
        return pvc::CGeoPoint();
    const double lon1 = p1.Lon(), lon2 = p2.Lon();
    double lon = (lon1 + lon2) / 2.0;
    // Across the date line the plain mean lies on the wrong side of the globe: 170 and -160
    // average 5, and the turn by 180 gives -175.
    if (std::fabs(lon1 - lon2) > 180.0)
        lon -= 180.0;
    pvc::CGeoPoint mid;
    mid.Set((p1.Lat() + p2.Lat()) / 2.0, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, true);
    return mid;
}

pvc::CDistance CGeoLine_Cylindrical_Impl::Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    if (p1.IsUndefined() || p2.IsUndefined())
        return pvc::CDistance::NaN();
    double dlon = std::fabs(p1.Lon() - p2.Lon());
    // The shorter way round counts: 170 and -170 are 20 degrees apart, not 340.
    if (dlon > 180.0)
        dlon = 360.0 - dlon;
    const double dlat = std::fabs(p1.Lat() - p2.Lat());
    return pvc::CDistance(60.0 * std::sqrt(dlat * dlat + dlon * dlon), pvc::DistanceUnits::NauticalMiles);
}

pvc::CBrg CGeoLine_Cylindrical_Impl::Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const
{
    if (from.IsUndefined() || to.IsUndefined())
        return pvc::CBrg(std::nan(""));
    double dlon = to.Lon() - from.Lon();
    if (dlon > 180.0)
        dlon -= 360.0;
    else if (dlon < -180.0)
        dlon += 360.0;
    const double dlat = to.Lat() - from.Lat();
    // East goes first in atan2, so the angle runs clockwise from north: dlon = dlat = 1 gives 45
    // degrees.
    return pvc::CBrg::Normalise(std::atan2(dlon, dlat), pvc::AngleUnits::Radians);
}

pvc::CGeoRect CGeoLine_Cylindrical_Impl::BoundingRect() const
{
    return pvc::CGeoRect::FromPoints(Point1(), Point2());
}

bool CGeoLine_Cylindrical_Impl::IsValid() const
{
    return Point1().IsDefined() && Point2().IsDefined();
}

std::unique_ptr<CGeoLine> CGeoLine_Cylindrical::CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    return std::make_unique<CGeoLine_Cylindrical>(p1, p2);
}

std::unique_ptr<CGeoLine> CGeoLine_Cylindrical::Clone() const
{
    return std::make_unique<CGeoLine_Cylindrical>(*this);
}

} // namespace geo
