// Positions of the sun and the moon, nutation, obliquity and the horizontal
// coordinates (pvc/SunMoon.h).
#include <pvc/SunMoon.h>

#include "SunMoonTables.h"

#include <cmath>
#include <numbers>

namespace pvc {

namespace sunmoon {

constexpr double EpochJ2000 = 2451545.0;
constexpr double KmPerAu = 149597869.4;

double SinD(double deg) { return std::sin(deg * RadPerDeg); }
double CosD(double deg) { return std::cos(deg * RadPerDeg); }

// The mean elements of the moon and the sun (degrees, reduced).
struct SMeanElements {
    double lp, d, m, mp, f, om;
};

// t counts Julian centuries of 36525 days from EpochJ2000, the inverse of InstantOfCenturies. The
// linear terms grow by hundreds of thousands of degrees per century, so each sum is reduced before
// use.
SMeanElements MeanElements(double t)
{
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    SMeanElements e;
    e.lp = Reduce360(218.3164591 + 481267.88134236 * t - 0.0013268 * t2 + t3 / 538841.0 - t4 / 65194000.0);
    e.d = Reduce360(297.8502042 + 445267.1115168 * t - 0.00163 * t2 + t3 / 545868.0 - t4 / 113065000.0);
    e.m = Reduce360(357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0);
    e.mp = Reduce360(134.9634114 + 477198.8676313 * t + 0.008997 * t2 + t3 / 69699.0 - t4 / 14712000.0);
    e.f = Reduce360(93.2720993 + 483202.0175273 * t - 0.0034029 * t2 - t3 / 3526000.0 + t4 / 863310000.0);
    e.om = Reduce360(125.04452 - 1934.136261 * t + 0.0020708 * t2 + t3 / 450000.0);
    return e;
}

// The sun's equation of the centre and true longitude.
struct SSunLongitude {
    double m, c, trueLongitude, om;
};

SSunLongitude SunLongitude(double t)
{
    const SMeanElements e = MeanElements(t);
    SSunLongitude s;
    s.m = e.m;
    s.om = e.om;
    s.c = (1.9146 - 0.004817 * t - 0.000014 * t * t) * SinD(e.m) + (0.019993 - 0.000101 * t) * SinD(2.0 * e.m) +
          0.00029 * SinD(3.0 * e.m);
    const double l0 = Reduce360(280.46645 + 36000.76983 * t + 0.0003032 * t * t);
    // The sum is not reduced again and can leave [0, 360): l0 = 359.5 with c = 1.9 gives 361.4.
    // That is harmless here because the callers pass it only through sines and cosines.
    s.trueLongitude = l0 + s.c;
    return s;
}

// Both results are reduced to [0, 360), the declination too: 10 degrees south comes back as 350,
// not -10. Trigonometric use is unaffected, but a comparison or a printed value must allow for it.
SRaDec EclipticToEquatorial(double lambda, double epsilon)
{
    SRaDec r;
    r.ra = Reduce360(std::atan2(CosD(epsilon) * SinD(lambda), CosD(lambda)) / RadPerDeg);
    r.dec = Reduce360(std::asin(SinD(epsilon) * SinD(lambda)) / RadPerDeg);
    return r;
}

} // namespace sunmoon

double Reduce360(double degrees)
{
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) {
        r += 360.0;
        // A tiny negative remainder such as -1e-20 rounds to exactly 360.0 when 360 is added; this
        // second test turns it into 0 and keeps the result below 360.
        if (r >= 360.0)
            r -= 360.0;
    }
    return r;
}

// --- nutation and obliquity

void CNutation::Compute() const
{
    using namespace sunmoon;
    // Fills both cached sums in one pass, so whichever getter runs first also serves the other.
    // NaN in a field marks it as not yet computed.
    const SMeanElements e = MeanElements(m_t);
    double psi = 0.0, eps = 0.0;
    for (const SNutationTerm& n : NutationTerms) {
        const double arg = n.d * e.d + n.m * e.m + n.mp * e.mp + n.f * e.f + n.om * e.om;
        psi += (n.psi + n.psiT * m_t) * SinD(arg);
        eps += (n.eps + n.epsT * m_t) * CosD(arg);
    }
    // 0.0001" to degrees.
    m_dpsi = psi * 1e-4 / 3600.0;
    m_deps = eps * 1e-4 / 3600.0;
}

double CNutation::Longitude() const
{
    if (std::isnan(m_dpsi))
        Compute();
    return m_dpsi;
}

double CNutation::Obliquity() const
{
    if (std::isnan(m_deps))
        Compute();
    return m_deps;
}

double CNutation::TrueObliquity() const { return MeanObliquity(m_t) + Obliquity(); }

// Horner evaluation in u, units of 10000 years, from the highest power down, so the order of the
// coefficients matters. The sum is in arcseconds: at t = 0 it is 84381.448, or 23.4393 degrees.
double MeanObliquity(double t)
{
    const double u = t / 100.0;
    double s = 2.45;
    for (double c : {5.79, 27.87, 7.12, -39.05, -249.67, -51.38, 1999.25, -1.55, -4680.93})
        s = s * u + c;
    s = s * u + 84381.448;
    return s / 3600.0;
}

// --- horizontal coordinates

double AltitudeWithRefraction(double h)
{
    using namespace sunmoon;
    // Written as a negation so that NaN also returns here. Altitudes below -1 degree get no
    // refraction.
    if (!(h >= -1.0))
        return h;
    // r is in arcminutes. At h = 0 the tangent is taken of 10.3 / 5.11 = 2.016 degrees, giving r
    // of about 29, so the horizon is lifted by 0.48 degrees.
    const double r = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * RadPerDeg);
    return h + r / 60.0;
}

namespace sunmoon {

// Hour angle at an instant and point, degrees [0, 360).
double HourAngle(double ra, const CDateTime& instant, const CGeoPoint& point)
{
    // East longitude counts as positive. Sidereal time 10, longitude 5 and right ascension 20 give
    // -5, reduced to 355: the body is 5 degrees east of the meridian.
    return Reduce360(instant.SiderealTimeGreenwich() + point.Lon() - ra);
}

double AzimuthFrom(double hDeg, double decDeg, double latDeg)
{
    const double x = CosD(hDeg) * SinD(latDeg) - std::tan(decDeg * RadPerDeg) * CosD(latDeg);
    // The arctangent measures from south, and the 180 turns it to north. For h = 0, declination 0
    // and latitude 50, x is positive, the angle is 0 and the azimuth is 180, due south.
    return Reduce360(std::atan2(SinD(hDeg), x) / RadPerDeg + 180.0);
}

double GeometricAltitude(double hDeg, double decDeg, double latDeg)
{
    return std::asin(SinD(latDeg) * SinD(decDeg) + CosD(latDeg) * CosD(decDeg) * CosD(hDeg)) / RadPerDeg;
}

} // namespace sunmoon

SAzAlt EquatorialToHorizontal(double ra, double dec, const CDateTime& instant, const CGeoPoint& point)
{
    using namespace sunmoon;
    const double h = HourAngle(ra, instant, point);
    const double lat = point.Lat();
    SAzAlt r;
    r.azimuth = AzimuthFrom(h, dec, lat);
    r.altitude = AltitudeWithRefraction(GeometricAltitude(h, dec, lat));
    return r;
}

double ParallacticAngle(double ra, double dec, const CDateTime& instant, const CGeoPoint& point)
{
    using namespace sunmoon;
    const double h = HourAngle(ra, instant, point);
    const double lat = point.Lat();
    // Unlike the azimuth, this is left signed: it takes the sign of SinD(h), positive west of the
    // meridian and negative east of it.
    return std::atan2(SinD(h), std::tan(lat * RadPerDeg) * CosD(dec) - SinD(dec) * CosD(h)) / RadPerDeg;
}

// --- the sun

SRaDec SunRightAscensionDeclination(double t)
{
    using namespace sunmoon;
    const SSunLongitude s = SunLongitude(t);
    // Aberration and the main nutation term are applied directly, without summing the nutation
    // series. The geometric variant below leaves both out of the longitude.
    const double lambda = s.trueLongitude - 0.00569 - 0.00478 * SinD(s.om);
    // The apparent sun's obliquity: the mean obliquity corrected by the
    // main nutation term (Δε is not added on top of it).
    const double epsilon = MeanObliquity(t) + 0.00256 * CosD(s.om);
    return EclipticToEquatorial(lambda, epsilon);
}

SRaDec SunGeometricRightAscensionDeclination(double t)
{
    using namespace sunmoon;
    const SSunLongitude s = SunLongitude(t);
    return EclipticToEquatorial(s.trueLongitude, CNutation(t).TrueObliquity());
}

namespace sunmoon {

CDateTime InstantOfCenturies(double t) { return CDateTime::FromJulianEphemerisDay(EpochJ2000 + 36525.0 * t); }

double SunDistanceKm(double t)
{
    const SSunLongitude s = SunLongitude(t);
    const double e = 0.016708617 - 0.000042037 * t - 0.0000001236 * t * t;
    // s.m + s.c is the true anomaly. At t = 0 and anomaly 0 the distance is about 0.9833 au, or
    // 147.1 million km.
    return 1.0000010018 * (1.0 - e * e) / (1.0 + e * CosD(s.m + s.c)) * KmPerAu;
}

} // namespace sunmoon

SAzAlt SunAzimuthAltitude(double t, const CGeoPoint& point)
{
    using namespace sunmoon;
    const SRaDec p = SunRightAscensionDeclination(t);
    return EquatorialToHorizontal(p.ra, p.dec, InstantOfCenturies(t), point);
}

CDistance SunDistance(double t) { return CDistance(sunmoon::SunDistanceKm(t), DistanceUnits::Kilometres); }

// --- the moon

void CMoonPosition::Compute() const
{
    using namespace sunmoon;
    const SMeanElements e = MeanElements(m_t);
    const double ecc = 1.0 - 0.002516 * m_t - 0.0000074 * m_t * m_t;
    const double eccFactor[3] = {1.0, ecc, ecc * ecc};
    double sl = 0.0, sr = 0.0, sb = 0.0;
    for (const SMoonLrTerm& x : MoonLrTerms) {
        const double arg = x.d * e.d + x.m * e.m + x.mp * e.mp + x.f * e.f;
        // Terms containing the sun's anomaly shrink with the eccentricity of the Earth's orbit,
        // once or twice according to |m|. The table's m must therefore stay within -2 to 2, the
        // bounds of eccFactor.
        const double k = eccFactor[std::abs(x.m)];
        sl += x.l * k * SinD(arg);
        sr += x.r * k * CosD(arg);
    }
    for (const SMoonBTerm& x : MoonBTerms) {
        const double arg = x.d * e.d + x.m * e.m + x.mp * e.mp + x.f * e.f;
        sb += x.b * eccFactor[std::abs(x.m)] * SinD(arg);
    }
    const double a1 = 119.75 + 131.849 * m_t;
    const double a2 = 53.09 + 479264.29 * m_t;
    const double a3 = 313.45 + 481266.484 * m_t;
    sl += 3958.0 * SinD(a1) + 1962.0 * SinD(e.lp - e.f) + 318.0 * SinD(a2);
    sb += -2235.0 * SinD(e.lp) + 382.0 * SinD(a3) + 175.0 * SinD(a1 - e.f) + 175.0 * SinD(a1 + e.f) +
          127.0 * SinD(e.lp - e.mp) - 115.0 * SinD(e.lp + e.mp);
    // All three sums are set together, so the NaN test in any one getter is enough to make the
    // other two ready.
    m_sumL = sl;
    m_sumR = sr;
    m_sumB = sb;
}

double CMoonPosition::Longitude() const
{
    using namespace sunmoon;
    if (std::isnan(m_sumL))
        Compute();
    return Reduce360(MeanElements(m_t).lp + m_sumL * 1e-6);
}

double CMoonPosition::Latitude() const
{
    if (std::isnan(m_sumB))
        Compute();
    return m_sumB * 1e-6;
}

double CMoonPosition::DistanceKm() const
{
    if (std::isnan(m_sumR))
        Compute();
    // m_sumR is in thousandths of a kilometre, while the longitude and latitude sums are in
    // millionths of a degree. A sum of -20000000 gives 365000.56 km.
    return 385000.56 + m_sumR / 1000.0;
}

double CMoonPosition::HorizontalParallax() const { return std::asin(6378.14 / DistanceKm()) / sunmoon::RadPerDeg; }

SRaDec CMoonPosition::RightAscensionDeclination() const
{
    using namespace sunmoon;
    const CNutation nutation(m_t);
    // Nutation enters the longitude only here; Longitude() itself is without it. Using one
    // CNutation object for longitude and obliquity means the series is summed once.
    const double lambda = Reduce360(Longitude() + nutation.Longitude());
    const double beta = Latitude();
    const double epsilon = nutation.TrueObliquity();
    SRaDec r;
    const double y = SinD(lambda) * CosD(epsilon) - std::tan(beta * RadPerDeg) * SinD(epsilon);
    r.ra = Reduce360(std::atan2(y, CosD(lambda)) / RadPerDeg);
    r.dec = Reduce360(std::asin(SinD(beta) * CosD(epsilon) + CosD(beta) * SinD(epsilon) * SinD(lambda)) / RadPerDeg);
    return r;
}

CDateTime CMoonPosition::Instant() const { return sunmoon::InstantOfCenturies(m_t); }

SAzAlt CMoonPosition::AzimuthAltitude(const CGeoPoint& point) const
{
    const SRaDec p = RightAscensionDeclination();
    return EquatorialToHorizontal(p.ra, p.dec, Instant(), point);
}

double CMoonPosition::ParallacticAngle(const CGeoPoint& point) const
{
    const SRaDec p = RightAscensionDeclination();
    // The pvc:: is needed because this member's name hides the free function of the same name.
    return pvc::ParallacticAngle(p.ra, p.dec, Instant(), point);
}

SIllumination CMoonPosition::Illumination() const
{
    using namespace sunmoon;
    const SRaDec sun = SunGeometricRightAscensionDeclination(m_t);
    const SRaDec moon = RightAscensionDeclination();
    const double r = SunDistanceKm(m_t);
    const double delta = DistanceKm();
    const double dra = sun.ra - moon.ra;
    const double psi =
        std::acos(SinD(sun.dec) * SinD(moon.dec) + CosD(sun.dec) * CosD(moon.dec) * CosD(dra));
    // i is the angle at the moon between sun and Earth; r and delta must share a unit. With psi =
    // 0, delta - r is negative, so i is 180 degrees and the fraction 0 (new moon); with psi = 180
    // degrees, i is 0 and the fraction 1.
    const double i = std::atan2(r * std::sin(psi), delta - r * std::cos(psi));
    SIllumination out;
    out.fraction = (1.0 + std::cos(i)) / 2.0;
    const double y = CosD(sun.dec) * SinD(dra);
    const double x = SinD(sun.dec) * CosD(moon.dec) - CosD(sun.dec) * SinD(moon.dec) * CosD(dra);
    out.brightLimb = Reduce360(std::atan2(y, x) / RadPerDeg);
    return out;
}

// Usually positive, unlike the sun's values, because the parallax outweighs the constant: a
// parallax of 0.95 gives 0.691 - 0.567 = 0.12 degrees.
double CMoonPosition::StandardAltitude() const { return 0.7275 * HorizontalParallax() - 0.5666667; }

} // namespace pvc
