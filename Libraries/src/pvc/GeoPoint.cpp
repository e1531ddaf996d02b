/*
 * Holds a position on the WGS84 ellipsoid in up to three forms: geodetic latitude and longitude,
 * isometric latitude with the same longitude, and a vector built on the parametric latitude. The
 * bits in m_flags tell which forms are current, and no bit means an undefined point. Setters
 * replace the flags; the Update functions derive one form from another and add its bit. Readers
 * call an Ensure function first. These functions are const yet write to the point, so threads
 * sharing one need their own locking.
 */
#include <pvc/GeoPoint.h>

#include <pvc/Ellipsoid.h>
#include <pvc/Vector3.h>

#include <plat/Archive.h>

#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pvc {

namespace {

constexpr const SEllipsoid& E = EllipsoidWGS84;
constexpr double kPi = std::numbers::pi;

double Rad(double deg) { return deg * DegreesToRadians; }
double Deg(double rad) { return rad * RadiansToDegrees; }

// Isometric latitude (radians) of a geodetic latitude (radians), by the
// series the Mercator views use.
double IsometricOf(double phi)
{
    // Computed for the absolute latitude and given its sign back, so both hemispheres match
    // exactly. The bracket is the start of the series for e * atanh(e * s), the correction of the
    // spherical formula for the flattening.
    const double a = std::fabs(phi);
    const double s = std::sin(a);
    const double e2 = E.e2;
    const double psi = std::log(std::tan(kPi / 4.0 + a / 2.0)) - e2 * s * (1.0 + e2 * s * s / 3.0 + e2 * e2 * s * s * s * s / 5.0);
    return phi < 0.0 ? -psi : psi;
}

// Distance in metres along the meridian from the equator. LatFromMeridianArc inverts this very
// series, so both depend on the same coefficients.
double MeridianArcOfRadians(double phi)
{
    return E.a * (E.A0 * phi - E.A2 * std::sin(2.0 * phi) + E.A4 * std::sin(4.0 * phi) - E.A6 * std::sin(6.0 * phi));
}

} // namespace

CGeoPoint::CGeoPoint(const CGeoPoint& other) = default;
CGeoPoint& CGeoPoint::operator=(const CGeoPoint& other) = default;

CGeoPoint::CGeoPoint(double latDegrees, double lonDegrees)
{
    Set(latDegrees, lonDegrees);
}

// Makes a defined point at latitude 0, longitude 0, which is not the same as an undefined one.
void CGeoPoint::SetZero()
{
    m_lat = 0.0;
    m_lon = 0.0;
    m_flags = HasLatLon;
}

// A latitude beyond a pole comes down on the far side, so the longitude turns by 180 degrees: 95,
// 10 becomes 85, -170. The longitude is then corrected by at most one full turn, so 190 becomes
// -170 while 550 becomes 190.
void CGeoPoint::NormaliseLatLon(double& lon)
{
    auto turn = [&lon] { lon = lon > 0.0 ? lon - 180.0 : lon + 180.0; };
    if (m_lat > 90.0) {
        m_lat = 180.0 - m_lat;
        turn();
    }
    if (m_lat < -90.0) {
        m_lat = -180.0 - m_lat;
        turn();
    }
    if (lon > 180.0)
        lon -= 360.0;
    else if (lon < -180.0)
        lon += 360.0;
}

void CGeoPoint::Set(double lat, double lon, LatitudeKind kind, AngleUnit unit, bool normalise)
{
    const double lonDeg = AngleToDegrees(lon, unit);
    const double latDeg = AngleToDegrees(lat, unit);
    m_lon = lonDeg;
    switch (kind) {
    case LatitudeKinds::Geodetic:
        m_lat = latDeg;
        m_flags = HasLatLon;
        if (normalise)
            NormaliseLatLon(m_lon);
        // Runs even without normalise, and gives a second pass to what the first left out of
        // range: longitude 550 becomes 190 and then -170.
        if (m_lat < -90.0 || m_lat > 90.0 || m_lon < -180.0 || m_lon > 180.0)
            NormaliseLatLon(m_lon);
        break;
    case LatitudeKinds::Parametric:
        // Both conversions to geodetic latitude work on the tangent: divide by k for a parametric
        // latitude and by k squared for a geocentric one. Lat applies the inverse.
        m_lat = Deg(std::atan(std::tan(Rad(latDeg)) / E.k));
        m_flags = HasLatLon;
        break;
    case LatitudeKinds::Geocentric:
        m_lat = Deg(std::atan(std::tan(Rad(latDeg)) / (E.k * E.k)));
        m_flags = HasLatLon;
        break;
    case LatitudeKinds::Isometric: {
        // Folds the longitude alone, because an isometric latitude grows without limit toward the
        // poles and has no range to fold into.
        auto wrap = [this] {
            if (m_lon > 180.0)
                m_lon -= 360.0;
            else if (m_lon < -180.0)
                m_lon += 360.0;
        };
        if (normalise)
            wrap();
        wrap();
        m_isoLat = latDeg;
        m_flags = HasIsometric;
        break;
    }
    default:
        m_flags = 0;
        break;
    }
    // A longitude still out of range after the corrections leaves the point undefined.
    if (m_lon > 180.0 || m_lon < -180.0)
        m_flags = 0;
}

// The vector's latitude angle is read as geodetic for kind 0, parametric for kind 1 and geocentric
// for kind 2. It is stored as parametric, so kinds 0 and 2 are converted through beta while x / p
// and y / p keep the longitude.
void CGeoPoint::SetVector(double x, double y, double z, int kind, int option)
{
    const double p = std::hypot(x, y);
    switch (kind) {
    case 0:
    case 2:
        // On the axis the longitude has no meaning and the division by p would fail, so the vector
        // is taken as it is.
        if (p < 1e-7) {
            m_x = x;
            m_y = y;
            m_z = z;
        } else {
            const double beta = kind == 0 ? std::atan2(E.k * z, p) : std::atan2(z, E.k * p);
            m_x = std::cos(beta) * x / p;
            m_y = std::cos(beta) * y / p;
            m_z = std::sin(beta);
        }
        break;
    case 1:
        m_x = x;
        m_y = y;
        m_z = z;
        break;
    default:
        // Nothing to store: a point with a stale vector would read as defined.
        m_flags = 0;
        return;
    }
    m_flags = HasXyz;
    if (option == 1) {
        const double len = std::sqrt(x * x + y * y + z * z);
        m_x /= len;
        m_y /= len;
        m_z /= len;
    } else if (option != 0) {
        // Any option other than 0 and 1 stores latitude 0, longitude 0, whatever the input.
        m_x = 1.0;
        m_y = 0.0;
        m_z = 0.0;
    }
}

CGeoPoint CGeoPoint::FromPos(const CGeoPos& pos)
{
    CGeoPoint p;
    if (pos.IsUndefined())
        return p;
    // Positions count in units of 1e-7 degree: 525000000 is 52.5 degrees. An undefined coordinate
    // is carried on as NaN.
    const double lat = pos.lat == GeoUndefined ? AngleNaN() : pos.lat / 1e7;
    const double lon = pos.lon == GeoUndefined ? AngleNaN() : pos.lon / 1e7;
    p.Set(lat, lon, LatitudeKinds::Geodetic, AngleUnits::Degrees, false);
    return p;
}

CGeoPoint CGeoPoint::FromVector(const CVector3& v, int kind)
{
    CGeoPoint p;
    p.SetVector(v.x, v.y, v.z, kind, 1);
    return p;
}

CVector3 CGeoPos::ToVector(int kind) const
{
    CVector3 v;
    CGeoPoint::FromPos(*this).GetVector(v.x, v.y, v.z, kind, 0);
    return v;
}

CVector3 CGeoPos::ToVector(const CGeoPos& pos, int kind)
{
    return pos.ToVector(kind);
}

CGeoPos CGeoPos::FromVector(const CVector3& v, int kind)
{
    return CGeoPoint::FromVector(v, kind).ToPos();
}

CGeoPos CGeoPoint::ToPos() const
{
    if (IsUndefined())
        return CGeoPos();
    EnsureLatLon();
    return CGeoPos(LatToUnits(m_lat), LonToUnits(m_lon));
}

void CGeoPoint::UpdateLatLonFromXyz() const
{
    const double p = std::hypot(m_x, m_y);
    // Reverses tan(beta) = k * tan(latitude) from UpdateXyz. Only ratios of the components enter,
    // so the vector's length does not matter, and atan2 copes with p = 0 at the poles.
    m_lat = Deg(std::atan2(m_z, E.k * p));
    m_lon = Deg(std::atan2(m_y, m_x));
    m_flags |= HasLatLon;
}

void CGeoPoint::UpdateXyz() const
{
    const double beta = std::atan(E.k * std::tan(Rad(m_lat)));
    const double lambda = Rad(m_lon);
    m_x = std::cos(lambda) * std::cos(beta);
    m_y = std::sin(lambda) * std::cos(beta);
    m_z = std::sin(beta);
    m_flags |= HasXyz;
}

void CGeoPoint::UpdateIsometricLat() const
{
    m_isoLat = Deg(IsometricOf(Rad(m_lat)));
    m_flags |= HasIsometric;
}

void CGeoPoint::UpdateLatFromIsometric() const
{
    const double c = std::fabs(Rad(m_isoLat));
    // Starts from the inverse of the spherical formula, which is already close because the
    // flattening is small.
    double phi = 2.0 * (std::atan(std::exp(c)) - kPi / 4.0);
    // Near the pole the series loses digits to cancellation; ask less of it.
    const double a0 = std::fabs(phi);
    const double tolerance = a0 < 0.34906 ? 1e-15 : a0 < 1.5533 ? 1e-13 : a0 < 1.5706218 ? 1e-11 : 1e-7;
    for (int i = 0; i < 10; ++i) {
        const double r = c - IsometricOf(phi);
        if (std::fabs(r) < tolerance)
            break;
        // Newton step: the residual is divided by the derivative of the isometric latitude, with k
        // squared standing for 1 - e2. After ten rounds the last value is kept, even if the
        // tolerance was not met.
        const double s = std::sin(phi);
        phi += std::cos(phi) * (1.0 - E.e2 * s * s) / (E.k * E.k) * r;
    }
    m_lat = Deg(m_isoLat < 0.0 ? -phi : phi);
    m_flags |= HasLatLon;
}

void CGeoPoint::EnsureLatLon() const
{
    if (m_flags & HasLatLon)
        return;
    // The isometric form already shares m_lon, so only the latitude has to be computed. An
    // undefined point stays as it is, which is why callers test for that first.
    if (m_flags & HasIsometric)
        UpdateLatFromIsometric();
    else if (m_flags & HasXyz)
        UpdateLatLonFromXyz();
}

void CGeoPoint::EnsureXyz() const
{
    if (m_flags & HasXyz)
        return;
    EnsureLatLon();
    UpdateXyz();
}

void CGeoPoint::EnsureIsometric() const
{
    if (m_flags & HasIsometric)
        return;
    EnsureLatLon();
    UpdateIsometricLat();
}

// Gives this point a form that other already has. It expects two defined points with no form in
// common; a form found in other is then known to be missing here, which leaves only two possible
// sources in each branch.
void CGeoPoint::SyncRepresentation(const CGeoPoint& other) const
{
    if (other.m_flags & HasLatLon) {
        if (m_flags & HasIsometric)
            UpdateLatFromIsometric();
        else
            UpdateLatLonFromXyz();
    } else if (other.m_flags & HasIsometric) {
        if (!(m_flags & HasLatLon))
            UpdateLatLonFromXyz();
        UpdateIsometricLat();
    } else {
        if (!(m_flags & HasLatLon))
            UpdateLatFromIsometric();
        UpdateXyz();
    }
}

double CGeoPoint::Lat(LatitudeKind kind, AngleUnit unit) const
{
    // An unknown kind gives 0, an undefined point NaN.
    if (kind < LatitudeKinds::Geodetic || kind > LatitudeKinds::Isometric)
        return 0.0;
    if (IsUndefined())
        return AngleNaN();
    double deg;
    if (kind == LatitudeKinds::Isometric) {
        EnsureIsometric();
        deg = m_isoLat;
    } else {
        EnsureLatLon();
        deg = m_lat;
        if (kind == LatitudeKinds::Parametric)
            deg = Deg(std::atan(E.k * std::tan(Rad(m_lat))));
        else if (kind == LatitudeKinds::Geocentric)
            deg = Deg(std::atan(E.k * E.k * std::tan(Rad(m_lat))));
    }
    return AngleFromDegrees(deg, unit);
}

double CGeoPoint::Lon(AngleUnit unit) const
{
    if (IsUndefined())
        return AngleNaN();
    // Both latitude forms come with the longitude, so a conversion is needed only when nothing but
    // the vector is present.
    if (!(m_flags & (HasLatLon | HasIsometric)))
        UpdateLatLonFromXyz();
    return AngleFromDegrees(m_lon, unit);
}

// Uses the kinds of SetVector in the opposite direction. An unknown kind leaves the outputs
// untouched, so callers should set them beforehand.
void CGeoPoint::GetVector(double& x, double& y, double& z, int kind, int option) const
{
    if (kind < 0 || kind > 2)
        return;
    EnsureXyz();
    const double p = std::hypot(m_x, m_y);
    if (kind == 1 || p < 1e-7) {
        x = m_x;
        y = m_y;
        z = m_z;
    } else {
        const double ang = kind == 0 ? std::atan2(m_z, E.k * p) : std::atan2(E.k * m_z, p);
        x = std::cos(ang) * m_x / p;
        y = std::cos(ang) * m_y / p;
        z = std::sin(ang);
    }
    if (option == 1) {
        // Scales the vector until it ends on the ellipsoid, where k * k * (x * x + y * y) + z * z
        // equals b * b. At the pole this gives z = b.
        const double f = E.b / std::sqrt((E.k * x) * (E.k * x) + (E.k * y) * (E.k * y) + z * z);
        x *= f;
        y *= f;
        z *= f;
    } else if (option != 0) {
        x = 0.0;
        y = 0.0;
        z = 1.0;
    }
}

// The sign is the same in every form, so nothing is converted. The equator counts as northern, an
// undefined point does not.
bool CGeoPoint::IsNorthern() const
{
    if (m_flags & HasLatLon)
        return m_lat >= 0.0;
    if (m_flags & HasIsometric)
        return m_isoLat >= 0.0;
    if (m_flags & HasXyz)
        return m_z >= 0.0;
    return false;
}

double CGeoPoint::MeridianArc() const
{
    if (IsUndefined())
        return AngleNaN();
    EnsureLatLon();
    const double m = MeridianArcOfRadians(std::fabs(Rad(m_lat)));
    return m_lat < 0.0 ? -m : m;
}

// Gives the metres covered by one unit of longitude along the parallel. For radians that is the
// radius of the parallel itself; for minutes it is a sixtieth of the length of a degree.
double CGeoPoint::ParallelRadius(AngleUnit unit) const
{
    if (IsUndefined())
        return AngleNaN();
    EnsureLatLon();
    const double phi = Rad(m_lat);
    const double s = std::sin(phi);
    const double n = E.a * std::cos(phi) / std::sqrt(1.0 - E.e2 * s * s);
    const double perDegree = n * DegreesToRadians;
    switch (unit) {
    case AngleUnits::Degrees: return perDegree;
    case AngleUnits::Minutes: return perDegree / 60.0;
    case AngleUnits::Seconds: return perDegree / 3600.0;
    case AngleUnits::Radians: return n;
    case AngleUnits::Mils: return perDegree / MilsPerDegree;
    default: return AngleNaN();
    }
}

double LatFromMeridianArc(AngleUnit unit, double metres)
{
    const double m = std::fabs(metres);
    // First guess from the leading term of the series alone.
    double phi = m / (E.a * E.A0);
    for (int corrections = 0;; ++corrections) {
        const double r = m - MeridianArcOfRadians(phi);
        if (std::fabs(r) < 5e-9) {
            // Rounding at the pole could otherwise return slightly more than 90 degrees.
            phi = std::min(phi, kPi / 2.0);
            break;
        }
        if (corrections == 10)
            break;
        const double s = std::sin(phi);
        const double w = 1.0 - E.e2 * s * s;
        // Newton step: k * b / (w * sqrt(w)) is the meridian's radius of curvature, the metres of
        // arc per radian of latitude at phi.
        phi += w * std::sqrt(w) / (E.k * E.b) * r;
    }
    if (metres < 0.0)
        phi = -phi;
    if (unit == AngleUnits::Radians)
        return phi;
    return AngleFromDegrees(Deg(phi), unit);
}

std::wstring CGeoPoint::ToText() const
{
    if (IsUndefined())
        return L"Uninitialised";
    // Works on a copy so that printing does not add a form to this point, since operator== chooses
    // what to compare from the forms present.
    CGeoPoint copy(*this);
    copy.EnsureLatLon();
    return detail::FormatW(L"%9.6f %c %10.6f %c", std::fabs(copy.m_lat), copy.m_lat >= 0.0 ? L'N' : L'S',
                           std::fabs(copy.m_lon), copy.m_lon >= 0.0 ? L'E' : L'W');
}

// Compares exact values in a form both points hold and converts nothing. Points at the same place
// held in different forms are therefore unequal, and an undefined point equals only itself.
bool CGeoPoint::operator==(const CGeoPoint& other) const
{
    if (this == &other)
        return true;
    const uint8_t common = m_flags & other.m_flags;
    if (common & HasLatLon)
        return m_lat == other.m_lat && m_lon == other.m_lon;
    if (common & HasXyz)
        return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
    if (common & HasIsometric)
        return m_lon == other.m_lon && m_isoLat == other.m_isoLat;
    return false;
}

// Tests whether the points are at least about the tolerance apart, settling clear cases before
// taking a cosine. An undefined point counts as further than any tolerance.
bool CGeoPoint::IsFurtherThan(const CGeoPoint& other, const CDistance& tolerance) const
{
    if (IsUndefined() || other.IsUndefined())
        return true;
    if (this == &other)
        return false;
    const double nm = tolerance.InUnit(DistanceUnits::NauticalMiles);
    for (;;) {
        const uint8_t common = m_flags & other.m_flags;
        if (common & (HasLatLon | HasIsometric))
            break;
        if (common & HasXyz) {
            // Sixty nautical miles make one degree, and for small angles the chord between unit
            // vectors equals the angle in radians. Squares are compared to avoid a root.
            const double t = nm / 60.0 * DegreesToRadians;
            const double dx = m_x - other.m_x, dy = m_y - other.m_y, dz = m_z - other.m_z;
            return dx * dx + dy * dy + dz * dz >= t * t;
        }
        // Afterwards the points share a form, so the next pass leaves the loop.
        SyncRepresentation(other);
    }
    const bool geodetic = (m_flags & other.m_flags & HasLatLon) != 0;
    const double lat1 = geodetic ? m_lat : m_isoLat;
    const double lat2 = geodetic ? other.m_lat : other.m_isoLat;
    const double dphi = lat1 - lat2;
    const double b = nm / 60.0;
    if (dphi > b || dphi < -b)
        return true;
    double dlambda = std::fabs(m_lon - other.m_lon);
    // Takes the short way round across the 180 degree meridian: 179 and -179 differ by 358, which
    // becomes 2.
    if (dlambda > 180.0)
        dlambda = 360.0 - dlambda;
    const double m = std::max(std::fabs(lat1), std::fabs(lat2));
    // Below 60 degrees the cosine exceeds 0.5, so half the longitude difference is still less than
    // the true east-west distance in degrees.
    if (m < 60.0 && dlambda * 0.5 > b)
        return true;
    // Unscaled longitude overstates the distance, so a pair within the tolerance here is certainly
    // within it.
    if (dlambda * dlambda + dphi * dphi <= b * b)
        return false;
    const double c = DegCos(m);
    return c * c * dlambda * dlambda + dphi * dphi > b * b;
}

void WriteGeoPoint(plat::mfc::CArchive& ar, const CGeoPoint& point)
{
    if (point.IsUndefined()) {
        // Latitude 100 cannot belong to a defined point, and ReadGeoPoint turns it back into an
        // undefined one. Both cases write two doubles, so the record size stays the same.
        ar << 100.0 << 0.0;
        return;
    }
    ar << point.Lat() << point.Lon();
}

void ReadGeoPoint(plat::mfc::CArchive& ar, CGeoPoint& point)
{
    double lat = 0.0, lon = 0.0;
    ar >> lat >> lon;
    // The marker latitude 100 (and anything else out of range, NaN included)
    // reads as an undefined point.
    if (!(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0)) {
        point.SetUndefined();
        return;
    }
    point.Set(lat, lon);
}

void CGeoPoint::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring())
        WriteGeoPoint(ar, *this);
    else
        ReadGeoPoint(ar, *this);
}

void SerializeGeoPoints(plat::mfc::CArchive& ar, CGeoPoint* points, size_t count)
{
    // The count is not written, so the reader must already know how many points to expect.
    for (size_t i = 0; i < count; ++i)
        points[i].Serialize(ar);
}

} // namespace pvc
