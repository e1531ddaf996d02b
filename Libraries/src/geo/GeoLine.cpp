/*
 * Converts geodetic latitude to and from meridian distance and isometric latitude on the WGS84
 * ellipsoid, and settles the bearings of lines. Each inverse runs Newton steps against its forward
 * function, so a changed forward formula needs a matching slope in its inverse. Latitudes are in
 * radians and distances in metres.
 */
#include <geo/GeoLine.h>

#include "GeoMath.h"

#include <pvc/Ellipsoid.h>

#include <algorithm>
#include <cmath>

namespace geo {

namespace {

using detail::Pi;


} // namespace

pvc::CBrg CGeoLine::EndBearing() const
{
    return Bearing(Point2(), Point1()) + 180.0;
}

double MeridianDistance(double phi)
{
    const double a = pvc::EllipsoidWGS84.a, b = pvc::EllipsoidWGS84.b;
    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
    return (a + b) / 2.0 *
           ((1.0 + n2 / 4.0 + n4 / 64.0) * phi - 1.5 * (n - n3 / 8.0) * std::sin(2.0 * phi) +
            15.0 / 16.0 * (n2 - n4 / 4.0) * std::sin(4.0 * phi) - 35.0 / 48.0 * n3 * std::sin(6.0 * phi) +
            315.0 / 512.0 * n4 * std::sin(8.0 * phi));
}

double LatitudeFromMeridianDistance(double metres)
{
    const double a = pvc::EllipsoidWGS84.a, e2 = pvc::EllipsoidWGS84.e2;
    const double m = std::fabs(metres);
    const double quarter = MeridianDistance(Pi / 2.0);
    // Negated so that NaN enters here instead of the loop. A quarter meridian or more is clamped
    // to the pole on the input's side.
    if (!(m < quarter))
        return m >= quarter ? std::copysign(Pi / 2.0, metres) : m;  // NaN stays NaN
    double phi = m / quarter * (Pi / 2.0);
    for (int i = 0; i < 20; ++i) {
        const double residual = m - MeridianDistance(phi);
        if (std::fabs(residual) < 1e-9)
            break;
        const double s = std::sin(phi);
        const double w = 1.0 - e2 * s * s;
        // Divides by the meridian radius of curvature, a (1 - e2) / w^1.5, which is the metres
        // gained per radian.
        phi += residual * w * std::sqrt(w) / (a * (1.0 - e2));
    }
    return std::copysign(std::min(phi, Pi / 2.0), metres);
}

double IsometricLatitude(double phi)
{
    const double e = std::sqrt(pvc::EllipsoidWGS84.e2);
    return std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
}

double LatitudeFromIsometric(double psi)
{
    const double e2 = pvc::EllipsoidWGS84.e2;
    double phi = std::atan(std::sinh(psi));  // the spherical answer
    for (int i = 0; i < 20; ++i) {
        const double residual = psi - IsometricLatitude(phi);
        // Negated so that a NaN residual also ends the loop.
        if (!(std::fabs(residual) > 1e-15))
            break;
        // d psi / d phi = (1 - e^2) / ((1 - e^2 sin^2 phi) cos phi)
        const double s = std::sin(phi);
        phi += residual * (1.0 - e2 * s * s) * std::cos(phi) / (1.0 - e2);
    }
    return phi;
}

SForwardCourse ForwardCourse(const pvc::CBrg& bearing, const pvc::CDistance& length)
{
    // A length of -5 m on bearing 30 becomes 5 m on bearing 210.
    if (length.GetMetres() < 0.0)
        return {bearing + 180.0, length * -1.0};
    return {bearing, length};
}

} // namespace geo
