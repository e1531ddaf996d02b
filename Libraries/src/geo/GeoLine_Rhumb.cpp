#include <geo/GeoLine_Rhumb.h>

#include "GeoMath.h"

#include <pvc/Ellipsoid.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace geo {

namespace {

using detail::Pi;


double LatRad(const pvc::CGeoPoint& p) { return p.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians); }
double LonRad(const pvc::CGeoPoint& p) { return p.Lon(pvc::AngleUnits::Radians); }
double PsiRad(const pvc::CGeoPoint& p) { return IsometricLatitude(LatRad(p)); }

// Metres east-west per radian of longitude along a rhumb line between two
// latitudes, dM / dpsi. Differences of the meridian arc and the isometric
// latitude give it well when the latitudes are apart; close together they
// would cancel, and their ratio is then taken from Simpson's rule on the two
// derivatives, which is exact to rounding there (at equal latitudes it is the
// parallel's radius). Zero at a pole.
double EastWestScale(double phi1, double phi2)
{
    if (std::fabs(phi2 - phi1) > 0.0001)
        return (MeridianDistance(phi2) - MeridianDistance(phi1)) / (IsometricLatitude(phi2) - IsometricLatitude(phi1));
    const double a = pvc::EllipsoidWGS84.a, e2 = pvc::EllipsoidWGS84.e2;
    // rho = dM/dphi and dpsi/dphi = rho / (parallel radius).
    auto Rho = [&](double phi) {
        const double s = std::sin(phi);
        const double w = 1.0 - e2 * s * s;
        return a * (1.0 - e2) / (w * std::sqrt(w));
    };
    auto DPsi = [&](double phi) {
        const double s = std::sin(phi);
        return (1.0 - e2) / ((1.0 - e2 * s * s) * std::cos(phi));
    };
    const double mid = (phi1 + phi2) / 2.0;
    const double dM = Rho(phi1) + 4.0 * Rho(mid) + Rho(phi2);
    const double dPsi = DPsi(phi1) + 4.0 * DPsi(mid) + DPsi(phi2);
    if (!std::isfinite(dPsi))
        return 0.0;
    return dM / dPsi;
}

double DeltaLon(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2)
{
    double d = LonRad(p2) - LonRad(p1);
    if (d > Pi)
        d -= 2.0 * Pi;
    else if (d < -Pi)
        d += 2.0 * Pi;
    return d;
}

} // namespace

pvc::CBrg CGeoLine_Rhumb_Impl::RhumbBearing(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2)
{
    if (!p1.IsDefined() || !p2.IsDefined())
        return pvc::CBrg(std::numeric_limits<double>::quiet_NaN());
    return pvc::CBrg::Normalise(std::atan2(DeltaLon(p1, p2), PsiRad(p2) - PsiRad(p1)), pvc::AngleUnits::Radians);
}

pvc::CDistance CGeoLine_Rhumb_Impl::RhumbLength(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2)
{
    if (!p1.IsDefined() || !p2.IsDefined())
        return pvc::CDistance::NaN();
    const double dLon = DeltaLon(p1, p2);
    const double dM = MeridianDistance(LatRad(p2)) - MeridianDistance(LatRad(p1));
    const double eastWest = dLon * EastWestScale(LatRad(p1), LatRad(p2));
    return pvc::CDistance::Metres(std::hypot(dM, eastWest));
}

pvc::CGeoPoint CGeoLine_Rhumb_Impl::RhumbEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                             const pvc::CDistance& length)
{
    if (!start.IsDefined())
        return pvc::CGeoPoint();
    const double s = length.GetMetres();
    const double course = bearing.InUnit(pvc::AngleUnits::Radians);
    const double north = s * std::cos(course);
    const double east = s * std::sin(course);
    const double phi1 = LatRad(start);
    const double phi2 = LatitudeFromMeridianDistance(MeridianDistance(phi1) + north);
    const double scale = EastWestScale(phi1, phi2);
    double dLon = scale == 0.0 ? 0.0 : east / scale;
    // Further than half the world east or west, or through a pole, where
    // the isometric latitude runs off to infinity. A line whose ends are
    // exactly half the world apart gives a change of longitude that rounds a
    // few units in the last place to either side of 180 degrees: that much
    // still reaches the far meridian.
    constexpr double kRoundingPastHalf = 1e-12;
    if (!(std::fabs(dLon) <= Pi * (1.0 + kRoundingPastHalf)))
        return pvc::CGeoPoint();
    dLon = std::clamp(dLon, -Pi, Pi);
    pvc::CGeoPoint end;
    end.Set(phi2, LonRad(start) + dLon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians, true);
    return end;
}

pvc::CGeoPoint CGeoLine_Rhumb_Impl::InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                                        const pvc::CDistance& length) const
{
    return RhumbEnd(start, bearing, length);
}

pvc::CGeoPoint CGeoLine_Rhumb_Impl::Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    const bool ownEnds = p1 == Point1() && p2 == Point2();
    if (ownEnds && m_midpointValid)
        return m_midpoint;
    if (!p1.IsDefined() || !p2.IsDefined())
        return pvc::CGeoPoint();
    const pvc::CGeoRect r = pvc::CGeoRect::FromPoints(p1, p2);
    const double dlat = r.LatN() - r.LatS();
    const double w = r.Width();
    const pvc::CGeoPos centre = r.Centre();
    // Short lines at moderate latitudes: the rectangle's centre is on the
    // line to well within the positions' own resolution.
    if ((dlat < 0.01 && w > 2e-6 && w < 179.999998 && centre.Lat() < 60.0) || (w < 2e-7 && dlat > 2e-6))
        return pvc::CGeoPoint::FromPos(centre);
    const double phiM = LatitudeFromIsometric((PsiRad(p1) + PsiRad(p2)) / 2.0);
    const double lon1 = LonRad(p1), lon2 = LonRad(p2);
    double lonM = (lon1 + lon2) / 2.0;
    if (std::fabs(lon1 - lon2) > Pi)
        lonM += lonM < 0.0 ? Pi : -Pi;
    pvc::CGeoPoint mid;
    mid.Set(phiM, lonM, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians, false);
    if (ownEnds) {
        m_midpoint = mid;
        m_midpointValid = true;
    }
    return mid;
}

pvc::CDistance CGeoLine_Rhumb_Impl::Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    if ((p1 == e1 && p2 == e2) || (p1 == e2 && p2 == e1)) {
        if (!m_lengthValid) {
            m_length = RhumbLength(e1, e2);
            m_lengthValid = true;
        }
        return m_length;
    }
    return RhumbLength(p1, p2);
}

pvc::CBrg CGeoLine_Rhumb_Impl::Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    const bool forward = from == e1 && to == e2;
    const bool backward = from == e2 && to == e1;
    if (forward || backward) {
        if (!m_bearingValid) {
            m_bearing = RhumbBearing(e1, e2);
            m_bearingValid = true;
        }
        return forward ? m_bearing : m_bearing + 180.0;
    }
    return RhumbBearing(from, to);
}

pvc::CGeoRect CGeoLine_Rhumb_Impl::BoundingRect() const
{
    // Latitude changes monotonically along a rhumb line and its longitude
    // takes the shorter way, so the rectangle of the ends holds it.
    if (m_rect.IsEmpty())
        m_rect = pvc::CGeoRect::FromPoints(Point1(), Point2());
    return m_rect;
}

CGeoLine_Rhumb::CGeoLine_Rhumb(const pvc::CGeoPoint& start, const pvc::CGeoPoint& end)
    : m_start(start), m_end(end)
{
    m_valid = start.IsDefined() && end.IsDefined();
}

CGeoLine_Rhumb::CGeoLine_Rhumb(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length)
    : m_start(start), m_end(RhumbEnd(start, bearing, length))
{
    // An end beyond reach is undefined; the line then has no valid ends to
    // draw or measure, whatever its start.
    m_valid = m_start.IsDefined() && m_end.IsDefined();
    const SForwardCourse course = ForwardCourse(bearing, length);
    m_length = course.length;
    m_bearing = course.bearing;
    m_lengthValid = true;
    m_bearingValid = true;
}

std::unique_ptr<CGeoLine> CGeoLine_Rhumb::CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    return std::make_unique<CGeoLine_Rhumb>(p1, p2);
}

std::unique_ptr<CGeoLine> CGeoLine_Rhumb::Clone() const
{
    return std::make_unique<CGeoLine_Rhumb>(*this);
}

} // namespace geo
