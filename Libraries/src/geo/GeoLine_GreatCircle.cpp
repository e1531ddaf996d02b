/*
 * Solves geodesics on the WGS84 ellipsoid: length and bearings between two points, the end of a
 * course, the midpoint and a bounding rectangle. Points become unit vectors whose z and horizontal
 * length serve as sine and cosine of the parametric latitude. The inverse solution has three
 * routes: along the meridian for opposite meridians, a longitude iteration in general, and an
 * azimuth search when that does not converge. Results for the line's own ends are kept in members
 * that const methods fill on first request; other point pairs are solved afresh.
 */
#include <geo/GeoLine_GreatCircle.h>

#include "GeoMath.h"

#include <pvc/Ellipsoid.h>
#include <pvc/Vector3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace geo {

namespace {

using detail::Pi;
using detail::VectorOf;
using detail::PointOf;

// In the inverse iteration, reaching this count hands over to the azimuth search; in DirectEnd the
// last value is used as it is.
constexpr int MaxPasses = 100;
// In radians; on the Earth's radius about 0.3 micrometres.
constexpr double Convergence = 5e-14;
// Squared chord between parametric unit vectors above which the midpoint is
// found by the direct problem (about 1.07 degrees of arc).
constexpr double LongChord2 = 0.000346577;

// u2, then the series coefficients A and B of the distance on the auxiliary sphere.
void SeriesAB(double cos2Alpha, double& A, double& B)
{
    const double f = pvc::EllipsoidWGS84.f;
    // cos2Alpha runs from 0 for a line along the equator to 1 for a meridian. At 0, u2 and k1 are
    // 0, giving A = 1 and B = 0, so the length is just b times the arc.
    const double u2 = cos2Alpha * (1.0 / ((1.0 - f) * (1.0 - f)) - 1.0);
    const double s = std::sqrt(1.0 + u2);
    const double k1 = (s - 1.0) / (s + 1.0);
    A = (1.0 + k1 * k1 / 4.0) / (1.0 - k1);
    B = k1 * (1.0 - 3.0 / 8.0 * k1 * k1);
}

// Difference between the arc on the auxiliary sphere and the distance divided by b * A. The
// inverse solution subtracts it from a known arc; DirectEnd adds it and iterates, since there the
// arc is the unknown.
double DeltaSigma(double B, double sinSigma, double cosSigma, double cos2SigmaM)
{
    const double c2 = cos2SigmaM * cos2SigmaM;
    return B * sinSigma *
           (cos2SigmaM + B / 4.0 * (cosSigma * (-1.0 + 2.0 * c2) -
                                    B / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) * (-3.0 + 4.0 * c2)));
}

bool SameEnds(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2)
{
    return a == p1 && b == p2;
}

// Inverse problem for points where the lambda iteration fails (nearly
// antipodal). The points are first brought into a standard position -- the
// longitude difference not negative, the first point the one further from
// the equator, and in the southern hemisphere -- where the geodesic reaching
// the second point's latitude heading north is unique for each start azimuth
// and its longitude difference grows with the azimuth from 0 (due north) to
// pi (due south). Bisection on the azimuth then finds the geodesic through
// the second point; distances use the same series as the iteration.
SLengthAndBearings SolveByAzimuthSearch(double cosU1, double sinU1, double cosU2, double sinU2, double L)
{
    const double f = pvc::EllipsoidWGS84.f;
    const double b = pvc::EllipsoidWGS84.b;
    // L arrives as a plain difference of two atan2 results and may exceed half a turn: 181 degrees
    // becomes -179, and then 179 with lonSign -1.
    L = std::remainder(L, 2.0 * Pi);
    double lonSign = 1.0;
    if (L < 0.0) {
        L = -L;
        lonSign = -1.0;
    }
    // Exchanging the ends means travelling the other way, which turns an eastward line into a
    // westward one; lonSign flips so that the traced line can still head east.
    const bool swapped = std::fabs(sinU1) < std::fabs(sinU2);
    if (swapped) {
        std::swap(cosU1, cosU2);
        std::swap(sinU1, sinU2);
        lonSign = -lonSign;
    }
    // From here on sinU1 <= 0 and |sinU2| <= |sinU1|, hence cosU2 >= cosU1. Trace relies on this
    // for a northward crossing to exist at every azimuth.
    const double latSign = sinU1 > 0.0 ? -1.0 : 1.0;
    sinU1 *= latSign;
    sinU2 *= latSign;

    struct SGeodesic {
        double sigma12, sinSigma12, cosSigma12, cos2SigmaM, sinAlpha0, cos2Alpha0;
        double sinAlpha2, cosAlpha2;
        double lon12;
    };
    auto Trace = [&](double alpha1) {
        SGeodesic g{};
        const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
        // By Clairaut's relation sin(azimuth) * cos(parametric latitude) is constant along the
        // geodesic; the same constant gives the heading at the second point below.
        g.sinAlpha0 = sinAlpha1 * cosU1;
        g.cos2Alpha0 = 1.0 - g.sinAlpha0 * g.sinAlpha0;
        // The heading where the second point's latitude is crossed northwards.
        const double c2 = cosAlpha1 * cosAlpha1 * cosU1 * cosU1 + (cosU2 - cosU1) * (cosU2 + cosU1);
        // The value under the root cannot be negative in exact arithmetic; the clamp removes
        // rounding. cosU2 = 0 means a pole, where due north is put in instead of dividing.
        g.cosAlpha2 = cosU2 > 0.0 ? std::sqrt(std::max(0.0, c2)) / cosU2 : 1.0;
        g.sinAlpha2 = cosU2 > 0.0 ? g.sinAlpha0 / cosU2 : 0.0;
        const double sigma1 = std::atan2(sinU1, cosAlpha1 * cosU1);
        const double sigma2 = std::atan2(sinU2, g.cosAlpha2 * cosU2);
        const double sinS1 = std::sin(sigma1), cosS1 = std::cos(sigma1);
        const double sinS2 = std::sin(sigma2), cosS2 = std::cos(sigma2);
        // The clamp keeps the arc between 0 and pi: a sine of -1e-17 beside a cosine of -1 would
        // otherwise give -pi.
        g.sinSigma12 = std::max(0.0, cosS1 * sinS2 - sinS1 * cosS2);
        g.cosSigma12 = cosS1 * cosS2 + sinS1 * sinS2;
        g.sigma12 = std::atan2(g.sinSigma12, g.cosSigma12);
        g.cos2SigmaM = std::cos(sigma1 + sigma2);
        // Longitudes on the auxiliary sphere, measured from the node.
        const double w1 = std::atan2(g.sinAlpha0 * sinS1, cosS1);
        const double w2 = std::atan2(g.sinAlpha0 * sinS2, cosS2);
        const double sinW12 = std::max(0.0, std::cos(w1) * std::sin(w2) - std::sin(w1) * std::cos(w2));
        const double cosW12 = std::cos(w1) * std::cos(w2) + std::sin(w1) * std::sin(w2);
        const double w12 = std::atan2(sinW12, cosW12);
        const double C = f / 16.0 * g.cos2Alpha0 * (4.0 + f * (4.0 - 3.0 * g.cos2Alpha0));
        // Takes off the flattening term that the iteration in CalculateLengthAndBearings adds to
        // L, so lon12 can be compared with L directly.
        g.lon12 = w12 - (1.0 - C) * f * g.sinAlpha0 *
                            (g.sigma12 + C * g.sinSigma12 *
                                             (g.cos2SigmaM + C * g.cosSigma12 * (-1.0 + 2.0 * g.cos2SigmaM * g.cos2SigmaM)));
        return g;
    };
    double lo = 0.0, hi = Pi;
    // Halving pi down to 1e-15 takes about 52 rounds; the count of 200 only bounds the loop.
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (Trace(mid).lon12 < L)
            lo = mid;
        else
            hi = mid;
    }
    const double alpha1 = 0.5 * (lo + hi);
    const SGeodesic g = Trace(alpha1);
    double A = 0, B = 0;
    SeriesAB(g.cos2Alpha0, A, B);
    SLengthAndBearings r;
    r.length = pvc::CDistance::Metres(b * A * (g.sigma12 - DeltaSigma(B, g.sinSigma12, g.cosSigma12, g.cos2SigmaM)));
    double sinA1 = std::sin(alpha1), cosA1 = std::cos(alpha1);
    double sinA2 = g.sinAlpha2, cosA2 = g.cosAlpha2;
    if (swapped) {
        // The geodesic was traced from the second point: reverse both ends.
        std::swap(sinA1, sinA2);
        std::swap(cosA1, cosA2);
        sinA1 = -sinA1; cosA1 = -cosA1;
        sinA2 = -sinA2; cosA2 = -cosA2;
    }
    // Undoes the mirroring: east-west changes the sign of the sine, north-south that of the
    // cosine. For a swapped line with L positive, the reversal above and lonSign both negate the
    // sine, so the course still runs east.
    sinA1 *= lonSign; sinA2 *= lonSign;
    cosA1 *= latSign; cosA2 *= latSign;
    r.startBearing = pvc::CBrg::Normalise(std::atan2(sinA1, cosA1), pvc::AngleUnits::Radians);
    r.endBearing = pvc::CBrg::Normalise(std::atan2(sinA2, cosA2), pvc::AngleUnits::Radians);
    return r;
}

} // namespace

// Inverse problem for any pair of points, without use of the stored results. The end bearing is
// the course on arrival at p2, still heading onwards, not the way back to p1.
SLengthAndBearings CGeoLine_GreatCircle_Impl::CalculateLengthAndBearings(const pvc::CGeoPoint& p1,
                                                                          const pvc::CGeoPoint& p2)
{
    SLengthAndBearings r;
    if (!p1.IsDefined() || !p2.IsDefined()) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        r.startBearing = pvc::CBrg(nan);
        r.endBearing = pvc::CBrg(nan);
        r.length = pvc::CDistance::Metres(nan);
        return r;
    }
    const pvc::SEllipsoid& el = pvc::EllipsoidWGS84;
    const double a = el.a, b = el.b, f = el.f;
    const CVector3 v1 = VectorOf(p1);
    const CVector3 v2 = VectorOf(p2);

    // On opposite meridians the geodesic runs over a pole, where the
    // iteration below has no stable answer: measure along the meridian.
    if (std::fabs(v1.x * v2.y - v2.x * v1.y) < 1e-16 && v1.x * v2.x + v1.y * v2.y < 0.0) {
        // The pole nearer to the pair gives the shorter way; a sum of exactly 0 goes north.
        const bool north = v1.z + v2.z >= 0.0;
        const double n = (a - b) / (a + b);
        const double n2 = n * n;
        const double halfMeridian = (1.0 + n2 / 4.0 + n2 * n2 / 64.0 + n2 * n2 * n2 / 256.0) * Pi * (a + b) / 2.0;
        const double m1 = MeridianDistance(p1.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians));
        const double m2 = MeridianDistance(p2.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians));
        // Over the pole the course turns from north to south (or back).
        r.startBearing = pvc::CBrg(north ? 0.0 : 180.0);
        r.endBearing = pvc::CBrg(north ? 180.0 : 0.0);
        // m1 and m2 enter as signed distances from the equator, so over the north pole each end
        // contributes a quarter meridian less its own distance. In degrees, ends at 80 and 70
        // north leave 180 - 80 - 70 = 30.
        r.length = pvc::CDistance::Metres(north ? halfMeridian - m1 - m2 : halfMeridian + m1 + m2);
        return r;
    }

    const double lon1 = std::atan2(v1.y, v1.x);
    const double lon2 = std::atan2(v2.y, v2.x);
    const double cosU1 = std::sqrt(v1.x * v1.x + v1.y * v1.y), sinU1 = v1.z;
    const double cosU2 = std::sqrt(v2.x * v2.x + v2.y * v2.y), sinU2 = v2.z;
    const double L = lon2 - lon1;
    double lambda = L;
    double sinLambda = 0, cosLambda = 0, sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0;
    bool converged = false;
    // Solves for lambda, the longitude difference on the auxiliary sphere. Each pass takes the arc
    // and azimuth that the current lambda implies and derives the next lambda from the true
    // difference L.
    for (int pass = 1;; ++pass) {
        sinLambda = std::sin(lambda);
        cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        // For coincident points sinLambda and sinSigma are both 0, and the test avoids 0 / 0.
        const double sinAlpha = sinLambda == 0.0 ? 0.0 : cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1.0 - sinAlpha * sinAlpha;
        // On the equator cos2Alpha is 0. The substitute avoids the division and has no effect,
        // because C and later B are 0 as well.
        cos2SigmaM = cos2Alpha > 0.0 ? cosSigma - 2.0 * sinU1 * sinU2 / cos2Alpha : 2.0 * sinU1 * sinU2;
        const double C = f / 16.0 * cos2Alpha * (4.0 + f * (4.0 - 3.0 * cos2Alpha));
        const double next =
            L + (1.0 - C) * f * sinAlpha *
                    (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
        // The negated test lets NaN end the loop too, carrying NaN into the results instead of
        // starting the azimuth search. Leaving before lambda is replaced keeps the sines and arcs
        // consistent with one another.
        if (!(std::fabs(lambda - next) > Convergence)) {
            converged = true;
            break;
        }
        if (pass >= MaxPasses)
            break;
        lambda = next;
    }
    // Near the antipode the iteration above oscillates or crawls, and its
    // last pass can be kilometres out: search the start azimuth instead.
    if (!converged)
        return SolveByAzimuthSearch(cosU1, sinU1, cosU2, sinU2, L);
    double A = 0, B = 0;
    SeriesAB(cos2Alpha, A, B);
    const double length = b * A * (sigma - DeltaSigma(B, sinSigma, cosSigma, cos2SigmaM));
    r.length = pvc::CDistance::Metres(length);
    r.startBearing = pvc::CBrg::Normalise(std::atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda),
                                          pvc::AngleUnits::Radians);
    r.endBearing = pvc::CBrg::Normalise(std::atan2(cosU1 * sinLambda, cosU1 * sinU2 * cosLambda - sinU1 * cosU2),
                                        pvc::AngleUnits::Radians);
    return r;
}

// Direct problem: the arc is iterated from the length, then latitude and longitude follow in
// closed form.
pvc::CGeoPoint CGeoLine_GreatCircle_Impl::DirectEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                                    const pvc::CDistance& length)
{
    if (!start.IsDefined())
        return pvc::CGeoPoint();
    if (length.IsZero())
        return start;
    const pvc::SEllipsoid& el = pvc::EllipsoidWGS84;
    const double b = el.b, f = el.f;
    double s = length.GetMetres();
    pvc::CBrg course = bearing;
    // A negative length is travelled backwards: -100 m on 090 becomes 100 m on 270. The foot
    // search in CGeoLine_ParametricGC steps back along a line this way.
    if (s < 0.0) {
        course = bearing + 180.0;
        s = -s;
    }
    const double alpha1 = course.InUnit(pvc::AngleUnits::Radians);
    const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
    const CVector3 v = VectorOf(start);
    const double lon1 = std::atan2(v.y, v.x);
    const double cosU1 = std::sqrt(v.x * v.x + v.y * v.y), sinU1 = v.z;
    // atan2(tan U1, cos alpha1), written without dividing by cos U1 (never negative).
    const double twoSigma1 = cosAlpha1 != 0.0 ? 2.0 * std::atan2(sinU1, cosU1 * cosAlpha1) : 0.0;
    const double sinAlpha = cosU1 * sinAlpha1;
    const double cos2Alpha = 1.0 - sinAlpha * sinAlpha;
    double A = 0, B = 0;
    SeriesAB(cos2Alpha, A, B);

    const double s0 = s / (b * A);
    double sigma = s0, next = s0, sinSigma = 0, cosSigma = 0, cos2SigmaM = 0;
    for (int pass = 1;; ++pass) {
        sinSigma = std::sin(sigma);
        cosSigma = std::cos(sigma);
        cos2SigmaM = std::cos(twoSigma1 + sigma);
        // The correction is added to s0, not to the previous arc, so corrections do not pile up
        // from pass to pass.
        next = s0 + DeltaSigma(B, sinSigma, cosSigma, cos2SigmaM);
        if (pass >= MaxPasses || !(std::fabs(next - sigma) > Convergence))
            break;
        sigma = next;
    }
    const double sinU2 = sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1;
    const double t = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
    const double U2 = std::atan2(sinU2, std::sqrt(sinAlpha * sinAlpha + t * t));
    const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    const double C = f / 16.0 * cos2Alpha * (4.0 + f * (4.0 - 3.0 * cos2Alpha));
    // lon2 may pass half a turn; only its sine and cosine are used, so it needs no wrapping.
    const double lon2 = lon1 + lambda -
                        (1.0 - C) * f * sinAlpha *
                            (next + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
    return PointOf({std::cos(lon2) * std::cos(U2), std::sin(lon2) * std::cos(U2), std::sin(U2)}, false);
}

pvc::CGeoPoint CGeoLine_GreatCircle_Impl::InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                                              const pvc::CDistance& length) const
{
    return DirectEnd(start, bearing, length);
}

// One inverse solution supplies all three values, so the flags are set together. After the
// constructor that takes a bearing, this also overwrites the length and start bearing stored
// there.
void CGeoLine_GreatCircle_Impl::FillLengthAndBearings() const
{
    const SLengthAndBearings r = CalculateLengthAndBearings(Point1(), Point2());
    m_length = r.length;
    m_startBearing = r.startBearing;
    m_endBearing = r.endBearing;
    m_lengthValid = m_startBearingValid = m_endBearingValid = true;
}

pvc::CDistance CGeoLine_GreatCircle_Impl::Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    if (SameEnds(p1, p2, e1, e2) || SameEnds(p1, p2, e2, e1)) {
        if (!m_lengthValid)
            FillLengthAndBearings();
        return m_length;
    }
    return CalculateLengthAndBearings(p1, p2).length;
}

pvc::CBrg CGeoLine_GreatCircle_Impl::Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    if (SameEnds(from, to, e1, e2)) {
        if (!m_startBearingValid)
            FillLengthAndBearings();
        return m_startBearing;
    }
    if (SameEnds(from, to, e2, e1)) {
        if (!m_endBearingValid)
            FillLengthAndBearings();
        // m_endBearing points onwards from e2; the way back to e1 is its opposite.
        return m_endBearing + 180.0;
    }
    return CalculateLengthAndBearings(from, to).startBearing;
}

pvc::CGeoPoint CGeoLine_GreatCircle_Impl::Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    if (SameEnds(p1, p2, e1, e2) || SameEnds(p1, p2, e2, e1)) {
        if (!m_midpointValid) {
            // Computed from e1 to e2 whatever order was asked, so both orders get the identical
            // point.
            m_midpoint = ComputeMidpoint(e1, e2);
            m_midpointValid = true;
        }
        return m_midpoint;
    }
    return ComputeMidpoint(p1, p2);
}

pvc::CGeoPoint CGeoLine_GreatCircle_Impl::ComputeMidpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    if (!p1.IsDefined() || !p2.IsDefined())
        return pvc::CGeoPoint();
    const CVector3 P1 = VectorOf(p1);
    const CVector3 P2 = VectorOf(p2);
    const CVector3 m = (P1 + P2).Scale(0.5);
    const CVector3 chord = P1 - P2;
    if (chord.Dot(chord) > LongChord2) {
        // For the line's own ends these two calls also fill the stored length and bearings.
        const pvc::CDistance L = Length(p1, p2);
        const pvc::CBrg beta = Bearing(p1, p2);
        return DirectEnd(p1, beta, L * 0.5);
    }
    // With equal points d would be zero and Q would vanish at s = 1, leaving T to divide by zero.
    if (P1.x == P2.x && P1.y == P2.y && P1.z == P2.z)
        return PointOf(m, false);

    // Short chord: search the plane through the chord's middle for the point
    // whose direction, squeezed by b/a in z, is shortest -- cheaper than the
    // iterative direct problem and as good at these lengths.
    const double k = pvc::EllipsoidWGS84.k;
    const CVector3 d = CVector3::Cross(P2 - P1, m);
    const double m2 = m.Dot(m);
    // Directions at right angles to the chord: s = 0 points along m, s = 1 and s = -1 along d and
    // its opposite.
    auto Q = [&](double s) { return CVector3(m).Scale(1.0 - s * s) + CVector3(d).Scale(s); };
    // Finds the t for which m + t * q has length 1, from V * t * t + U * t + (m2 - 1) = 0. m lies
    // within the unit sphere, so m2 - 1 is not positive and this root is not negative.
    auto T = [&](const CVector3& q) {
        const double U = 2.0 * q.Dot(m);
        const double V = q.Dot(q);
        return (std::sqrt(std::max(0.0, U * U - 4.0 * V * (m2 - 1.0))) - U) / (2.0 * V);
    };
    auto F = [&](double s) {
        const CVector3 q = Q(s);
        const double t = T(q);
        const CVector3 w = {t * q.x, t * q.y, k * t * q.z};
        return w.Length();
    };
    // Share of an interval at which the golden-section search probes: -1 + 2 * 0.38197 = -0.236,
    // the first middle.
    constexpr double Golden = 0.38197;
    double left = -1.0, middle = -0.236, right = 1.0;
    double fl = F(left), fm = F(middle), fr = F(right);
    // While F still falls to the right, the three points move right and spread: -1, -0.236, 1
    // become -0.236, 1, 3, in the same proportion. The next loop does the same to the left.
    for (int i = 0; i < 64 && fl > fm && fm > fr; ++i) {
        const double nr = middle + (right - middle) / Golden;
        left = middle; fl = fm;
        middle = right; fm = fr;
        right = nr; fr = F(right);
    }
    for (int i = 0; i < 64 && fl < fm && fm < fr; ++i) {
        const double nl = middle + (left - middle) / Golden;
        right = middle; fr = fm;
        middle = left; fm = fl;
        left = nl; fl = F(left);
    }
    // Probes the wider side of middle: for -1, -0.236, 1 that is at 0.236. Each step leaves about
    // 0.618 of the bracket, so a width of 2 drops below 0.001 after 16 steps.
    for (int i = 0; i < 200 && std::fabs(left - right) > 0.001; ++i) {
        const bool probeRight = right - middle > middle - left;
        const double t = probeRight ? middle + Golden * (right - middle) : middle + Golden * (left - middle);
        const double ft = F(t);
        // Whichever point is replaced, left, middle and right stay in order and fm stays the
        // lowest value, so an enclosed minimum remains enclosed.
        if (ft < fm) {
            if (probeRight) { left = middle; fl = fm; }
            else { right = middle; fr = fm; }
            middle = t; fm = ft;
        } else if (probeRight) {
            right = t; fr = ft;
        } else {
            left = t; fl = ft;
        }
    }
    // One parabolic step through the final three points.
    const double num = (middle - left) * (middle - left) * (fm - fr) - (middle - right) * (middle - right) * (fm - fl);
    const double den = (middle - left) * (fm - fr) - (middle - right) * (fm - fl);
    // Three equal values make den 0; middle is then kept.
    if (num != 0.0 && den != 0.0)
        middle -= 0.5 * num / den;
    const CVector3 q = Q(middle);
    const double t = T(q);
    return PointOf(m + CVector3(t * q.x, t * q.y, k * t * q.z), true);
}

pvc::CGeoRect CGeoLine_GreatCircle_Impl::BoundingRect() const
{
    // An empty rectangle stands for not computed yet; a line whose result is itself empty is
    // worked out anew on each call.
    if (!m_rect.IsEmpty())
        return m_rect;
    const pvc::CGeoPoint e1 = Point1(), e2 = Point2();
    const pvc::CGeoRect r0 = pvc::CGeoRect::FromPoints(e1, e2);
    if (!e1.IsDefined() || !e2.IsDefined()) {
        m_rect = r0;
        return m_rect;
    }
    const double lat1 = e1.Lat(), lon1 = e1.Lon(), lat2 = e2.Lat(), lon2 = e2.Lon();
    double dlon = std::fabs(lon1 - lon2);
    if (dlon > 180.0)
        dlon = 360.0 - dlon;
    const double dlat = std::fabs(lat1 - lat2);
    // Lines that change more in latitude than in longitude, or follow one meridian, take the plain
    // rectangle of the ends.
    if (dlat > dlon || dlon < 1e-6) {
        m_rect = r0;
    } else if (dlat < 120.0 && dlon < 120.0) {
        const double north = BulgedLatitude(e1, e2, true);
        const double south = BulgedLatitude(e1, e2, false);
        m_rect = pvc::CGeoRect::FromPoints(pvc::CGeoPoint(north, lon1), pvc::CGeoPoint(south, lon2));
    } else {
        const pvc::CGeoPoint c = Midpoint(e1, e2);
        // A circle around the midpoint with a margin: a length of 14000 km gives 7140 km plus 1852
        // m. Only its latitudes are used.
        const pvc::CDistance radius = Length(e1, e2) * 0.51 + pvc::CDistance::Metres(1852.0);
        const pvc::CGeoRect r1 = pvc::CGeoRect::FromPosAndRadius(c.ToPos(), radius);
        m_rect = pvc::CGeoRect(r1.latN, r1.latS, r0.lonE, r0.lonW);
    }
    return m_rect;
}

// Estimates the extreme latitude of the arc between two points on the side chosen by north.
// CGeoLine_ParametricGC_Impl::BoundingRect uses it too.
double BulgedLatitude(const pvc::CGeoPoint& e1, const pvc::CGeoPoint& e2, bool north)
{
    const double lat1 = e1.Lat(), lat2 = e2.Lat();
    double edge = north ? std::max(lat1, lat2) : std::min(lat1, lat2);
    if (north ? edge > 89.9 : edge < -89.9)
        return north ? 90.0 : -90.0;
    // An arc bends towards the pole of its own hemisphere, so an edge on the equator or beyond it
    // is set by an end point.
    if (north ? !(edge > 0.0) : !(edge < 0.0))
        return edge;
    // The great circle leaves the higher end's parallel poleward; the middle
    // of that parallel's chord at the other end's longitude shows how far.
    const bool firstIsHigh = north ? lat1 > lat2 : lat1 < lat2;
    const pvc::CGeoPoint& high = firstIsHigh ? e1 : e2;
    const pvc::CGeoPoint& other = firstIsHigh ? e2 : e1;
    const CVector3 u = VectorOf(high);
    const CVector3 v = VectorOf(other);
    const double r2 = v.x * v.x + v.y * v.y;
    if (!(r2 > 0.0))
        return edge;
    // Stretches the horizontal part so that w has the latitude of high, the longitude of other and
    // unit length.
    const double k = std::sqrt((1.0 - u.z * u.z) / r2);
    const CVector3 w = {k * v.x, k * v.y, u.z};
    const double q = PointOf(u + w, true).Lat();
    // One percent is added to the bulge. Reckoned on a sphere, ends at latitude 60 and 60 degrees
    // of longitude apart peak at 63.435, and the edge becomes 60 + 1.01 * 3.435 = 63.47.
    return north ? std::min(90.0, edge + 1.01 * (q - edge)) : std::max(-90.0, edge + 1.01 * (q - edge));
}

bool CGeoLine_GreatCircle_Impl::IsValid() const
{
    return Point1().IsDefined() && Point2().IsDefined();
}

CGeoLine_GreatCircle::CGeoLine_GreatCircle(const pvc::CGeoPoint& start, const pvc::CGeoPoint& end)
    : m_start(start), m_end(end)
{
}

CGeoLine_GreatCircle::CGeoLine_GreatCircle(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                           const pvc::CDistance& length)
    : m_start(start), m_end(DirectEnd(start, bearing, length))
{
    // The stored length and bearing come from the given course, so asking for them needs no
    // inverse solution. The end bearing is not known yet and its flag is left alone.
    const SForwardCourse course = ForwardCourse(bearing, length);
    m_length = course.length;
    m_startBearing = course.bearing;
    m_lengthValid = true;
    m_startBearingValid = true;
}

std::unique_ptr<CGeoLine> CGeoLine_GreatCircle::CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const
{
    return std::make_unique<CGeoLine_GreatCircle>(p1, p2);
}

std::unique_ptr<CGeoLine> CGeoLine_GreatCircle::Clone() const
{
    return std::make_unique<CGeoLine_GreatCircle>(*this);
}

} // namespace geo
