/*
 * Converts between geographic points and northing and easting on an ellipsoidal Mercator grid with
 * a scale, a central meridian and false offsets. The forward way is a closed formula plus a short
 * series in the squared eccentricity; the way back solves that same formula for latitude by Newton
 * steps. Both work on absolute values and restore the hemisphere at the end. Both also read m_e2,
 * which is derived from the axes and must be renewed whenever they change.
 */
#include <dag/LatLonFmtGridMercator.h>

#include <pvc/Ellipsoid.h>
#include <qvx/ProfileString.h>

#include <cmath>
#include <numbers>

namespace dag {

namespace {

constexpr int kMaxNewtonSteps = 10;

double SquaredEccentricity(double a, double b)
{
    // The factored form of a² - b² keeps digits that subtracting two nearly equal squares would
    // lose. Equal axes give 0, a sphere.
    return (a - b) * (a + b) / (a * a);
}

} // namespace

CLatLonFmtGridMercator::CLatLonFmtGridMercator(const std::wstring& name, const std::wstring& datumCode, double a,
                                               double b, double k0, double lon0, double N0, double E0)
    : m_name(name), m_datumCode(datumCode), m_a(a), m_b(b), m_lon0(lon0), m_N0(N0), m_E0(E0), m_k0(k0),
      m_e2(SquaredEccentricity(a, b))
{
}

void CLatLonFmtGridMercator::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        profile << m_name << m_datumCode << 1 << m_a << m_b << m_k0 << 0.0 << m_lon0 << m_N0 << m_E0;
    } else {
        int version = 0;
        double unused = 0.0;
        // Reads must follow the write order, including the 0.0 slot between m_k0 and m_lon0, or
        // the later fields shift by one.
        profile >> m_name >> m_datumCode >> version >> m_a >> m_b >> m_k0 >> unused >> m_lon0 >> m_N0 >> m_E0;
        m_e2 = SquaredEccentricity(m_a, m_b);
    }
}

void CLatLonFmtGridMercator::GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const
{
    if (point.IsUndefined()) {
        northing = easting = GridRefused;
        return;
    }
    const double phi = point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
    const double p = std::fabs(phi);
    const double s = std::sin(p);
    const double x = m_e2 * s * s;
    double psi = std::log(std::tan(std::numbers::pi / 4.0 + p / 2.0)) - m_e2 * s * (1.0 + x / 3.0 + x * x / 5.0);
    if (phi < 0.0)
        psi = -psi;
    northing = m_a * m_k0 * psi + m_N0;
    easting = m_a * m_k0 * (point.Lon(pvc::AngleUnits::Radians) - m_lon0 * pvc::DegreesToRadians) + m_E0;
}

void CLatLonFmtGridMercator::GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const
{
    if (!(northing >= -100000000.0 && northing <= 100000000.0 && easting >= -21000000.0 && easting <= 21000000.0)) {
        point.SetUndefined();
        return;
    }
    const double c = m_k0 * m_a;
    double d = (northing - m_N0) / c;
    const bool south = d < 0.0;
    d = std::fabs(d);
    const double lambda = (easting - m_E0) / c + m_lon0 * pvc::DegreesToRadians;
    // The spherical solution starts the iteration; it is already exact when m_e2 is 0.
    double phi = 2.0 * std::atan(std::exp(d)) - std::numbers::pi / 2.0;
    const double a0 = std::fabs(phi);
    // Towards the pole the logarithm of the tangent grows so steeply that rounding would swamp a
    // tight limit, so the tolerance loosens at about 20, 89 and 89.99 degrees.
    const double tolerance = a0 < 0.34906 ? 1e-15 : a0 < 1.5533 ? 1e-13 : a0 < 1.5706218 ? 1e-11 : 1e-9;
    // The step's curvature factor is the WGS84 axis ratio whatever the grid's
    // ellipsoid: a Newton step that is only nearly exact still converges.
    const double q = pvc::EllipsoidWGS84.k;
    for (int i = 0; i < kMaxNewtonSteps; ++i) {
        const double s = std::sin(phi);
        const double x = m_e2 * s * s;
        const double r = d - (std::log(std::tan(phi / 2.0 + std::numbers::pi / 4.0)) - (1.0 + x / 3.0 + x * x / 5.0) * m_e2 * s);
        if (std::fabs(r) < tolerance)
            break;
        phi += std::cos(phi) * (1.0 - x) / (q * q) * r;
    }
    if (!std::isfinite(phi) || !std::isfinite(lambda)) {
        point.SetUndefined();
        return;
    }
    point.Set(south ? -phi : phi, lambda, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
}

void CLatLonFmtGridMercator::Origin(pvc::CGeoPoint& point) const
{
    point.Set(0.0, m_lon0);
}

void CLatLonFmtGridMercator::FalseOrigin(double& N0, double& E0) const
{
    N0 = m_N0;
    E0 = m_E0;
}

// Takes the latitude in degrees. The result is 1 at the equator and, on the WGS84 axes, about
// 0.5013 at 60 degrees; used as k0 it makes the grid true to scale at that latitude.
double MercatorScaleFactor(double a, double b, double latitude)
{
    const double phi = latitude * std::numbers::pi / 180.0;
    const double e2 = (a - b) * (a + b) / (a * a);
    const double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1.0 - e2 * s * s);
}

} // namespace dag
