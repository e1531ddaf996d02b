/*
 * Handles great circles by closed formulas on a sphere: points become unit vectors, and angles
 * between them are turned into metres by one constant factor. ArcLength, Bearings and ArcEnd work
 * from their arguments alone; the const methods wrap them and keep the results for the line's own
 * ends. FindPerpendicularFoot is the iterative part: it walks along a CGeoLine of whatever kind
 * until the given point is seen at a right angle, and one constructor uses it to set the line's
 * end.
 */
#include <geo/GeoLine_ParametricGC.h>

#include "GeoMath.h"

#include <geo/GeoLine_GreatCircle.h>

#include <pvc/Vector3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace geo {

namespace {

using detail::Pi;
using detail::VectorOf;
using detail::PointOf;

// Metres per radian of arc at one nautical mile per minute.
constexpr double MetresPerRadian = 180.0 / Pi * 60.0 * 1852.0;
// Halvings of a step that keeps leaving the line's reach before giving up.
constexpr int MaxHalvings = 64;

} // namespace

pvc::CDistance CGeoLine_ParametricGC_Impl::ArcLength(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2)
{
    if (!p1.IsDefined() || !p2.IsDefined())
        return pvc::CDistance::NaN();
    const CVector3 u = VectorOf(p1);
    const CVector3 v = VectorOf(p2);
    const double c = u.Dot(v);
    // The chord forms keep their precision where acos loses it, near 0 and pi.
    double angle = 0.0;
    // 0.75 is the cosine of about 41 degrees, and a quarter turn, where c = 0, comes out as
    // 10000.8 km.
    if (std::fabs(c) < 0.75)
        angle = std::acos(c);
    else if (c >= 0.75)
        angle = 2.0 * std::asin(std::min(1.0, (u - v).Length() / 2.0));
    else
        angle = Pi - 2.0 * std::asin(std::min(1.0, (u + v).Length() / 2.0));
    return pvc::CDistance::Metres(angle * MetresPerRadian);
}

// Gives the course at p1 and the course on arrival at p2, both in the direction of travel. start
// and end are written on every path, as NaN for undefined points.
void CGeoLine_ParametricGC_Impl::Bearings(pvc::CBrg& start, pvc::CBrg& end, const pvc::CGeoPoint& p1,
                                          const pvc::CGeoPoint& p2)
{
    if (!p1.IsDefined() || !p2.IsDefined()) {
        start = end = pvc::CBrg(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const CVector3 u = VectorOf(p1);
    const CVector3 v = VectorOf(p2);
    const double c1 = std::sqrt(u.x * u.x + u.y * u.y);
    const double c2 = std::sqrt(v.x * v.x + v.y * v.y);
    // At a pole the longitude is arbitrary and cannot yield a course; from the north pole every
    // way leads south.
    if (c1 < 1e-10) {
        start = end = pvc::CBrg(u.z > 0.0 ? 180.0 : 0.0);
        return;
    }
    if (c2 < 1e-10) {
        start = end = pvc::CBrg(v.z > 0.0 ? 0.0 : 180.0);
        return;
    }
    const double lon1 = std::atan2(u.y, u.x);
    const double lon2 = std::atan2(v.y, v.x);
    const double m = std::fabs(lon1 - lon2);
    // On one meridian the triangle collapses and T would be 0 in the divisions below. Equal points
    // come out as 0.
    if (m <= 1e-14) {
        start = end = pvc::CBrg(u.z > v.z ? 180.0 : 0.0);
        return;
    }
    // Napier's analogies in the triangle pole - p1 - p2.
    const double theta1 = Pi / 2.0 - std::atan2(u.z, c1);
    const double theta2 = Pi / 2.0 - std::atan2(v.z, c2);
    const double sumHalf = (theta2 + theta1) / 2.0;
    const double diffHalf = (theta2 - theta1) / 2.0;
    const double T = m > Pi ? std::tan(Pi - m / 2.0) : std::tan(m / 2.0);
    double X = std::atan(std::cos(diffHalf) / (std::cos(sumHalf) * T));
    // atan turns negative when the mean latitude is southern, but half the sum of two triangle
    // angles lies between 0 and pi.
    if (X < 0.0)
        X += Pi;
    const double Y = std::atan(std::sin(diffHalf) / (std::sin(sumHalf) * T));
    const double K = std::fabs(X + Y);
    const double I = std::fabs(X - Y);
    const bool eastward = m <= Pi ? lon2 > lon1 : lon1 > lon2;
    const double startAngle = eastward ? K : -K;
    const double endAngle = eastward ? -I : I;
    start = pvc::CBrg::Normalise(startAngle, pvc::AngleUnits::Radians);
    end = pvc::CBrg::Normalise(endAngle, pvc::AngleUnits::Radians) + (-180.0);
}

pvc::CGeoPoint CGeoLine_ParametricGC_Impl::ArcEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                                  const pvc::CDistance& length)
{
    if (!start.IsDefined())
        return pvc::CGeoPoint();
    // A negative length needs no special case: sin(delta) changes sign with it, and the end falls
    // behind the start.
    const double delta = length.GetMetres() / MetresPerRadian;
    const double alpha = bearing.InUnit(pvc::AngleUnits::Radians);
    const CVector3 s = VectorOf(start);
    const double cosBeta = std::sqrt(s.x * s.x + s.y * s.y);
    const double sinBeta = s.z;
    const double t = cosBeta * std::cos(delta) - sinBeta * std::sin(delta) * std::cos(alpha);
    const double q = -std::sin(delta) * std::sin(alpha);
    const double sinBeta2 = cosBeta * std::sin(delta) * std::cos(alpha) + sinBeta * std::cos(delta);
    // On the equator, heading 90 for 10 degrees of arc, q = -sin 10 and t = cos 10, so longitude
    // grows by 10.
    double lon2 = std::atan2(s.y, s.x) - std::atan2(q, t);
    if (lon2 > Pi)
        lon2 -= 2.0 * Pi;
    else if (lon2 < -Pi)
        lon2 += 2.0 * Pi;
    // Rounding can push the sine just beyond 1 at a pole, where the root would be NaN.
    const double cosBeta2 = std::fabs(sinBeta2) < 1.0 ? std::sqrt(1.0 - sinBeta2 * sinBeta2) : 0.0;
    return PointOf({std::cos(lon2) * cosBeta2, std::sin(lon2) * cosBeta2, sinBeta2});
}

pvc::CGeoPoint CGeoLine_ParametricGC_Impl::InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                                               const pvc::CDistance& length) const
{
    return ArcEnd(start, bearing, length);
}

pvc::CGeoPoint CGeoLine_ParametricGC_Impl::Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    // Unlike the length, the midpoint is stored for the forward order only; reversed ends are
    // computed each time.
    const bool ownEnds = p1 == Point1() && p2 == Point2();
    if (ownEnds && m_midpointValid)
        return m_midpoint;
    if (!p1.IsDefined() || !p2.IsDefined())
        return pvc::CGeoPoint();
    const CVector3 u = VectorOf(p1);
    const CVector3 v = VectorOf(p2);
    CVector3 s = u + v;
    if (s.Length() == 0.0) {
        // Antipodal ends: every meridian-like half circle is a midpoint; a
        // slightly perturbed cross product picks one that is well defined.
        const double dx = v.y - u.y, dy = u.x - v.x;
        // With v = -u the vector (dx, dy, 0) is at right angles to u, and the 0.01 keeps it from
        // being zero when the ends are the poles. A cross product with u lies a quarter turn from
        // both ends.
        s = CVector3::Cross(u, CVector3(dx + (dx > 0.0 ? 0.01 : -0.01), dy + (dy > 0.0 ? 0.01 : -0.01), 0.0));
    }
    const pvc::CGeoPoint mid = PointOf(s);
    if (ownEnds) {
        m_midpoint = mid;
        m_midpointValid = true;
    }
    return mid;
}

pvc::CDistance CGeoLine_ParametricGC_Impl::Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    if ((p1 == e1 && p2 == e2) || (p1 == e2 && p2 == e1)) {
        if (!m_lengthValid) {
            m_length = ArcLength(e1, e2);
            m_lengthValid = true;
        }
        return m_length;
    }
    return ArcLength(p1, p2);
}

pvc::CBrg CGeoLine_ParametricGC_Impl::Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    const bool forward = from == e1 && to == e2;
    const bool backward = from == e2 && to == e1;
    // One call fills both bearings, so after the constructor that takes a bearing, a query from
    // end to start also replaces the stored start bearing.
    if ((forward && !m_startBearingValid) || (backward && !m_endBearingValid)) {
        Bearings(m_startBearing, m_endBearing, e1, e2);
        m_startBearingValid = m_endBearingValid = true;
    }
    if (forward)
        return m_startBearing;
    if (backward)
        return m_endBearing + 180.0;
    pvc::CBrg start, end;
    Bearings(start, end, from, to);
    return start;
}

pvc::CGeoRect CGeoLine_ParametricGC_Impl::BoundingRect() const
{
    if (!m_rect.IsEmpty())
        return m_rect;
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    if (!e1.IsDefined() || !e2.IsDefined()) {
        m_rect = pvc::CGeoRect::FromPoints(e1, e2);
        return m_rect;
    }
    const double lat1 = e1.Lat(), lon1 = e1.Lon(), lat2 = e2.Lat(), lon2 = e2.Lon();
    double dlon = std::fabs(lon1 - lon2);
    if (dlon > 180.0)
        dlon = 360.0 - dlon;
    const double dlat = std::fabs(lat1 - lat2);
    // Steep lines use the ends alone; flatter ones are widened in latitude and keep the longitudes
    // of the ends.
    if (dlat > 1.01 * dlon || dlon < 1e-6) {
        m_rect = pvc::CGeoRect::FromPoints(e1, e2);
    } else {
        const double north = BulgedLatitude(e1, e2, true);
        const double south = BulgedLatitude(e1, e2, false);
        m_rect = pvc::CGeoRect::FromPoints(pvc::CGeoPoint(north, lon1), pvc::CGeoPoint(south, lon2));
    }
    return m_rect;
}

bool CGeoLine_ParametricGC_Impl::IsValid() const
{
    return Point1().IsDefined() && Point2().IsDefined();
}

CGeoLine_ParametricGC::CGeoLine_ParametricGC(const pvc::CGeoPoint& start, const pvc::CGeoPoint& end)
    : m_start(start), m_end(end)
{
}

CGeoLine_ParametricGC::CGeoLine_ParametricGC(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                             const pvc::CDistance& length)
    : m_start(start), m_end(ArcEnd(start, bearing, length))
{
    const SForwardCourse course = ForwardCourse(bearing, length);
    m_length = course.length;
    m_startBearing = course.bearing;
    m_startBearingValid = true;
    m_lengthValid = true;
}

CGeoLine_ParametricGC::CGeoLine_ParametricGC(const pvc::CGeoPoint& start, const CGeoLine& line) : m_start(start)
{
    // The foot becomes the end even when the search did not converge; m_footConverged tells the
    // two cases apart.
    const SPerpendicularFoot foot = FindPerpendicularFoot(start, line);
    m_end = foot.foot;
    m_footConverged = foot.converged;
}

std::unique_ptr<CGeoLine> CGeoLine_ParametricGC::CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    return std::make_unique<CGeoLine_ParametricGC>(p1, p2);
}

std::unique_ptr<CGeoLine> CGeoLine_ParametricGC::Clone() const
{
    return std::make_unique<CGeoLine_ParametricGC>(*this);
}

// The result is v less its part along u, so it points from the start towards the end. Its length
// is the sine of the arc, not 1, and is zero for equal or antipodal ends.
CVector3 CGeoLine_ParametricGC::StartTangent() const
{
    const CVector3 u = VectorOf(m_start);
    const CVector3 v = VectorOf(m_end);
    return CVector3::Cross(CVector3::Cross(u, v), u);
}

// Taken from the reversed line, so it points from the end back to the start.
CVector3 CGeoLine_ParametricGC::EndTangent() const
{
    return CGeoLine_ParametricGC(m_end, m_start).StartTangent();
}

SPerpendicularFoot CGeoLine_ParametricGC::FindPerpendicularFoot(const pvc::CGeoPoint& start, const CGeoLine& line)
{
    SPerpendicularFoot result;
    if (!line.IsValid() || !start.IsDefined())
        return result;
    const pvc::CGeoPoint lineStart = line.Point1();
    if (line.Length(lineStart, line.Point2()).IsZero()) {
        result.foot = lineStart;
        result.converged = true;
        return result;
    }
    // f is the current guess and r a second point that fixes the line's direction there. Nothing
    // holds f between the line's ends, so the foot may lie on the extension.
    pvc::CGeoPoint f = lineStart;
    pvc::CGeoPoint r = line.Point2();
    double g = 0.99;
    for (result.steps = 0; result.steps < MaxFootSteps; ++result.steps) {
        const pvc::CBrg b1 = line.Bearing(f, r);
        pvc::CBrg b2, unused;
        Bearings(b2, unused, f, start);
        const double m = (b1 - b2).InUnit(pvc::AngleUnits::Radians);
        const double d = ArcLength(f, start).GetMetres();
        // Along-track distance from f to the foot: spherical beyond 500 km,
        // planar below.
        double a = 0.0;
        if (d > 500000.0) {
            const double along = std::atan(std::tan(d / MetresPerRadian) * std::cos(m)) * MetresPerRadian;
            // Past a quarter turn tan(d) is negative, so the sign is taken from cos(m) alone:
            // positive when the point lies ahead along b1.
            a = std::copysign(std::fabs(along), std::cos(m));
        } else {
            a = d * std::cos(m);
        }
        // Up to 9000 km this is a millionth of the distance but at least 1 cm: 0.1 m at 100 km.
        const double tolerance = d > 9000000.0 ? 200.0 : std::max(1e-6 * d, 0.01);
        if (std::isnan(a)) {
            result.foot = f;
            return result;
        }
        if (tolerance > std::fabs(a)) {
            result.foot = f;
            result.converged = true;
            return result;
        }
        const double latF = f.Lat(), latR = r.Lat();
        // With both points at a pole the bearing between them means nothing, so the search ends
        // there with the longitude of start.
        if (latF > 89.9999999 && latR > 89.9999999) {
            result.foot = pvc::CGeoPoint(90.0, start.Lon());
            result.converged = true;
            return result;
        }
        if (latF < -89.9999999 && latR < -89.9999999) {
            result.foot = pvc::CGeoPoint(-90.0, start.Lon());
            result.converged = true;
            return result;
        }
        // After the first step r trails f, so b1 looks back the way just come. A positive a then
        // means the last step overshot, and the factor is halved; otherwise the foot is still
        // ahead and the factor grows by 5 percent.
        if (a > 0.0) {
            if (g > 0.01)
                g *= 0.5;
        } else if (g < 0.9) {
            g *= 1.05;
        }
        a *= g;
        // r is put 1 percent short of the new f, and 10 m more for steps under 1 km, to leave
        // enough distance for a bearing: a = 100 gives 89, which is 11 m behind.
        double a2 = 0.99 * a;
        if (std::fabs(a) < 1000.0)
            a2 += a > 0.0 ? -10.0 : 10.0;
        pvc::CGeoPoint q = line.InitandCalculateEnd(f, b1, pvc::CDistance::Metres(a));
        for (int i = 0; i < MaxHalvings && q.IsUndefined(); ++i) {
            a *= 0.5;
            // a2 shrinks with a, so that r still trails the new point.
            a2 *= 0.5;
            q = line.InitandCalculateEnd(f, b1, pvc::CDistance::Metres(a));
        }
        r = line.InitandCalculateEnd(f, b1, pvc::CDistance::Metres(a2));
        for (int i = 0; i < MaxHalvings && r.IsUndefined(); ++i) {
            a2 *= 0.5;
            r = line.InitandCalculateEnd(f, b1, pvc::CDistance::Metres(a2));
        }
        if (q.IsUndefined() || r.IsUndefined()) {
            result.foot = f;
            return result;
        }
        // f moves last, because r is measured from the old f as well.
        f = q;
    }
    // The step limit is reached: the latest guess is returned without setting converged.
    result.foot = f;
    return result;
}

} // namespace geo
