/*
 * Converts positions between WGS84 and local geodetic datums and tells whether a position lies in
 * the area a datum serves. A conversion turns latitude and longitude into earth-centred x, y, z on
 * the source ellipsoid, adds the datum's shift and, for seven terms, a scale and rotation part,
 * then returns to angles on the target ellipsoid. Heights are taken as zero and dropped. Area
 * tests of local positions run through the same conversion. Identifiers come from a process-wide
 * atomic counter, or from a factory while one is installed.
 */
#include <dag/HorizontalDatum.h>

#include <qvx/ProfileString.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwctype>

namespace dag {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr int32_t kDefinitionVersion = 3;
constexpr double kUserAccuracy = 25.0;

// Not owned here. The factory is called for every datum constructed while it is installed, so it
// must live that long or be replaced by null, which brings the counter back into use.
std::atomic<CHorDatum::CHorDatumIDFactory*> s_idFactory{nullptr};
std::atomic<int32_t> s_nextID{100};

int32_t TakeID()
{
    if (CHorDatum::CHorDatumIDFactory* factory = s_idFactory.load())
        return factory->NewID();
    return s_nextID.fetch_add(1);
}

// An identifier read from a definition must never be handed out again.
void ReserveID(int32_t id)
{
    if (s_idFactory.load())
        return;
    // A failed exchange reloads next, so the loop ends once the counter is past id, whichever
    // thread moved it. With next = 100, id 150 moves the counter to 151 and id 50 changes nothing.
    // INT32_MAX is left out because id + 1 would overflow.
    int32_t next = s_nextID.load();
    while (id >= next && id < INT32_MAX && !s_nextID.compare_exchange_weak(next, id + 1)) {
    }
}

std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring TrimRight(const std::wstring& text)
{
    size_t end = text.size();
    while (end > 0 && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

// Both ends count as inside, and a NaN is outside every range. Nothing wraps, so low must not
// exceed high.
bool InRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

// Common path of the three-term and seven-term conversions. The sign is 1 towards WGS84 and -1
// away from it, for the shift and the matrix part alike.
pvc::CGeoPoint Shift(const pvc::CGeoPoint& point, double aFrom, double bFrom, double aTo, double bTo,
                     const SVector3& shift, double sign, const SMatrix3x3* matrix)
{
    if (point.IsUndefined())
        return pvc::CGeoPoint();
    const SVector3 x = GeodeticToGeocentric(point, 0.0, aFrom, bFrom);
    SVector3 r{x.x + sign * shift.x, x.y + sign * shift.y, x.z + sign * shift.z};
    // The matrix is applied to the source vector x, not to the already shifted r, and its product
    // is added on top of x. It therefore holds only the departure from the identity; ones on its
    // diagonal would double the vector on the way to WGS84.
    if (matrix) {
        const SVector3 m = matrix->Times(x);
        r.x += sign * m.x;
        r.y += sign * m.y;
        r.z += sign * m.z;
    }
    return GeocentricToGeodetic(r, aTo, bTo);
}

} // namespace

// ---------------------------------------------------------------------------
// Vectors and geodetic functions

SVector3 GeodeticToGeocentric(const pvc::CGeoPoint& point, double height, double a, double b)
{
    const double phi = point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
    const double lambda = point.Lon(pvc::AngleUnits::Radians);
    const double e2 = 1.0 - (b / a) * (b / a);
    const double sinPhi = std::sin(phi);
    // n is the distance along the normal from the surface to the polar axis. At height 0 and
    // longitude 0 the equator gives x = a, and the pole gives z = (1 - e2) * a / sqrt(1 - e2),
    // which is b.
    const double n = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double cosPhi = std::cos(phi);
    return SVector3{(n + height) * cosPhi * std::cos(lambda), (n + height) * cosPhi * std::sin(lambda),
                    ((1.0 - e2) * n + height) * sinPhi};
}

// Gets the latitude in one closed step without iteration. A vector with an infinite or NaN part
// gives an undefined point, so a failed calculation does not turn into a position.
pvc::CGeoPoint GeocentricToGeodetic(const SVector3& xyz, double a, double b)
{
    pvc::CGeoPoint result;
    if (!std::isfinite(xyz.x) || !std::isfinite(xyz.y) || !std::isfinite(xyz.z))
        return result;
    const double e2 = 1.0 - (b / a) * (b / a);
    const double p = std::sqrt(xyz.x * xyz.x + xyz.y * xyz.y);
    // atan2 rather than atan of a quotient keeps the poles (p = 0) defined;
    // for p > 0 it is the same angle.
    const double theta = std::atan2(xyz.z * a, p * b);
    const double s = std::sin(theta), c = std::cos(theta);
    const double phi = std::atan2(xyz.z + e2 / (1.0 - e2) * b * s * s * s, p - e2 * a * c * c * c);
    const double lambda = std::atan2(xyz.y, xyz.x);
    result.Set(phi, lambda, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians, false);
    return result;
}

// False for an undefined point, in which case lat and lon are left unset, and for a NaN angle. The
// two values may be used only after a true result, which the && chains in CExtentRect ensure.
bool ReadExtentDegrees(const pvc::CGeoPoint& point, double& lat, double& lon)
{
    if (point.IsUndefined())
        return false;
    lat = point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees);
    lon = point.Lon(pvc::AngleUnits::Degrees);
    return !std::isnan(lat) && !std::isnan(lon);
}

// ---------------------------------------------------------------------------
// Extents

bool CHorDatum::CExtentWholeWorld::ContainsWGS84(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon);
}

bool CHorDatum::CExtentWholeWorld::ContainsLocal(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon);
}

CHorDatum::CExtentRect::CExtentRect(double south, double north, double west, double east,
                                    const pvc::CDistance& margin)
    : m_south(south), m_north(north), m_west(west), m_east(east)
{
    // One nautical mile is one minute of latitude, so 5 miles grow the rectangle by 5 / 60 =
    // 0.0833 degrees north and south. In longitude the same distance spans more degrees: at
    // latitude 60 the cosine is 0.5 and the margin 0.1667. The latitude farthest from the equator
    // is taken, so the margin is wide enough along the whole rectangle.
    const double g = margin.InUnit(pvc::DistanceUnits::NauticalMiles) / 60.0;
    const double c = std::max(std::cos(std::max(std::fabs(south), std::fabs(north)) * kDegToRad), 1e-10);
    m_southGrown = std::max(south - g, -90.0);
    m_northGrown = std::min(north + g, 90.0);
    m_westGrown = std::max(west - g / c, -180.0);
    m_eastGrown = std::min(east + g / c, 180.0);
}

bool CHorDatum::CExtentRect::ContainsWGS84(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon) && InRange(lat, m_south, m_north) && InRange(lon, m_west, m_east);
}

bool CHorDatum::CExtentRect::ContainsLocal(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon) && InRange(lat, m_southGrown, m_northGrown) &&
           InRange(lon, m_westGrown, m_eastGrown);
}

void CHorDatum::CExtentRect::GetBounds(double& south, double& north, double& west, double& east) const
{
    south = m_south;
    north = m_north;
    west = m_west;
    east = m_east;
}

void CHorDatum::CExtentRect::GetGrownBounds(double& south, double& north, double& west, double& east) const
{
    south = m_southGrown;
    north = m_northGrown;
    west = m_westGrown;
    east = m_eastGrown;
}

// ---------------------------------------------------------------------------
// The datum base

void CHorDatum::SetIDFactory(CHorDatumIDFactory* factory)
{
    s_idFactory.store(factory);
}

CHorDatum::CHorDatum() : m_id(TakeID()) {}

CHorDatum::CHorDatum(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
                     const std::wstring& region, const std::wstring& variant)
    : m_id(TakeID())
{
    SetTexts(code, longName, shortName, region, variant);
}

CHorDatum::~CHorDatum() = default;

void CHorDatum::SetTexts(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
                         const std::wstring& region, const std::wstring& variant)
{
    // The length test comes after trimming, so blanks around a code do not count. "EURA" becomes
    // code "EUR" with letter A, and if no variant text is given the letter stands in for it. A
    // code of another length drops the variant.
    m_code = Trim(code);
    m_shortName = Trim(shortName);
    m_longName = Trim(longName);
    m_region = Trim(region);
    if (m_code.size() == 4) {
        m_subAreaLetter = m_code[3];
        m_code.resize(3);
        m_variant = variant.empty() ? std::wstring(1, m_subAreaLetter) : variant;
    } else {
        m_subAreaLetter = 0;
        m_variant.clear();
    }
}

std::wstring CHorDatum::GetName(int kind, bool withVariant) const
{
    std::wstring text;
    switch (kind) {
    case 0: text = m_shortName; break;
    case 1: text = m_longName; break;
    case 2: text = m_region; break;
    case 3: text = m_variant; break;
    default: break;
    }
    // Only a datum with a sub-area letter gets the suffix. A variant NW gives "ED50(NW)" for the
    // short name, without a blank, and "European 1950 (NW)" for the long one.
    if (m_subAreaLetter != 0 && withVariant)
        text += (kind == 0 ? L"(" : L" (") + m_variant + L")";
    return text;
}

std::wstring CHorDatum::GetText(int kind) const
{
    if (kind == 1)
        return GetName(0, false);
    if (kind == 2)
        return GetName(1, false);
    return GetCode();
}

// Writes or reads the fields common to all datums. They are told apart by position alone, so both
// branches must keep the same order. CHorDatumSevenTerm_User calls this first and puts its own
// values behind.
void CHorDatum::SerializeDefinition(qvx::CProfileString& text, bool storing)
{
    if (storing) {
        std::wstring code = m_code;
        if (m_subAreaLetter != 0) {
            // Padding keeps the letter in the fourth place, where reading looks for it: code "AB"
            // with letter X is written as "AB X" and comes back as "AB" and X.
            if (code.size() < 3)
                code.append(3 - code.size(), L' ');
            code += m_subAreaLetter;
        }
        text << static_cast<uint32_t>(m_id) << static_cast<uint32_t>(kDefinitionVersion) << code << m_longName
             << m_shortName << m_region << m_variant;
        return;
    }
    uint32_t id = 0, version = 0;
    std::wstring code;
    text >> id >> version >> code >> m_longName >> m_shortName >> m_region;
    m_id = static_cast<int32_t>(id);
    ReserveID(m_id);
    if (code.size() == 4) {
        m_subAreaLetter = code[3];
        code.resize(3);
    } else {
        m_subAreaLetter = 0;
    }
    m_code = TrimRight(code);
    // Before version 3 the common part ends with the region, so reading a variant there would
    // swallow the first value of the derived class.
    if (version >= 3)
        text >> m_variant;
    else
        m_variant.clear();
    if (m_subAreaLetter == 0)
        m_variant.clear();
    else if (m_variant.empty())
        m_variant = std::wstring(1, m_subAreaLetter);
}

// ---------------------------------------------------------------------------
// Shifted datums

CHorDatumShifted::CHorDatumShifted(const std::wstring& code, const std::wstring& longName,
                                   const std::wstring& shortName, const std::wstring& region,
                                   const std::wstring& variant, double da, double dfE4, double dX, double sX,
                                   double dY, double sY, double dZ, double sZ, CExtent* extent)
    : CHorDatum(code, longName, shortName, region, variant), m_extent(extent)
{
    SetShiftAccuracy(sX, sY, sZ);
    SetEllipsoidDifference(da, dfE4);
    SetShift(dX, dY, dZ);
}

CHorDatumShifted::CHorDatumShifted()
    : CHorDatum(L"WGE", L"World Geodetic System 1984", L"WGS84", L"", L""), m_extent(new CExtentWholeWorld)
{
}

CHorDatumShifted::~CHorDatumShifted()
{
    delete m_extent;
}

// Both differences are WGS84 minus local, the flattening one multiplied by 10000. da = 100 gives
// an axis 100 m shorter than that of WGS84, and dfE4 = 0.5 a flattening smaller by 0.00005. m_b is
// derived from the other two, so the three must change together.
void CHorDatumShifted::SetEllipsoidDifference(double da, double dfE4)
{
    m_a = WGS84SemiMajorAxis - da;
    m_f = WGS84Flattening - dfE4 * 1e-4;
    m_b = (1.0 - m_f) * m_a;
}

bool CHorDatumShifted::EllipsoidDifference(double& da, double& dfE4) const
{
    da = WGS84SemiMajorAxis - m_a;
    dfE4 = (WGS84Flattening - m_f) * 10000.0;
    return true;
}

void CHorDatumShifted::SetShiftAccuracy(double sX, double sY, double sZ)
{
    m_sX = sX;
    m_sY = sY;
    m_sZ = sZ;
    // The errors of the three axes combine as the root of their squares: 25 m on each gives about
    // 43.3 m.
    m_errorDistance = pvc::CDistance(std::sqrt(sX * sX + sY * sY + sZ * sZ), pvc::DistanceUnits::Metres);
}

// Takes ownership of the new extent, which must come from new, and deletes the old one. Without
// the test for the same pointer, the extent would be deleted and then kept.
void CHorDatumShifted::SetExtent(CExtent* extent)
{
    if (extent == m_extent)
        return;
    delete m_extent;
    m_extent = extent;
}

bool CHorDatumShifted::IsInExtent(const pvc::CGeoPoint& point, bool pointIsWGS84) const
{
    if (!m_extent)
        return false;
    if (pointIsWGS84)
        return m_extent->ContainsWGS84(point);
    // The grown bounds spare the conversion for points far away; the exact test is then made on
    // the converted position. With a north edge at 1 degree and a 5 mile margin, local latitude
    // 1.05 passes the first test but counts only if its WGS84 latitude is at most 1.
    if (!m_extent->ContainsLocal(point))
        return false;
    return m_extent->ContainsWGS84(ToWGS84(point));
}

// ---------------------------------------------------------------------------
// Three terms

CHorDatumThreeTerm::CHorDatumThreeTerm(const std::wstring& code, const std::wstring& longName,
                                       const std::wstring& shortName, const std::wstring& region,
                                       const std::wstring& variant, double da, double dfE4, double dX, double sX,
                                       double dY, double sY, double dZ, double sZ, CExtent* extent)
    : CHorDatumShifted(code, longName, shortName, region, variant, da, dfE4, dX, sX, dY, sY, dZ, sZ, extent)
{
}

pvc::CGeoPoint CHorDatumThreeTerm::FromWGS84(const pvc::CGeoPoint& wgs84) const
{
    return Shift(wgs84, WGS84SemiMajorAxis, WGS84SemiMinorAxisOfConversions, m_a, m_b, m_shift, -1.0, nullptr);
}

pvc::CGeoPoint CHorDatumThreeTerm::ToWGS84(const pvc::CGeoPoint& local) const
{
    return Shift(local, m_a, m_b, WGS84SemiMajorAxis, WGS84SemiMinorAxisOfConversions, m_shift, 1.0, nullptr);
}

// ---------------------------------------------------------------------------
// Seven terms

CHorDatumSevenTerm::CHorDatumSevenTerm(const std::wstring& code, const std::wstring& longName,
                                       const std::wstring& shortName, const std::wstring& region,
                                       const std::wstring& variant, double da, double dfE4, double dX, double sX,
                                       double dY, double sY, double dZ, double sZ, double scale, double rX,
                                       double rY, double rZ, CExtent* extent)
    : CHorDatumShifted(code, longName, shortName, region, variant, da, dfE4, dX, sX, dY, sY, dZ, sZ, extent)
{
    SetScaleAndRotation(scale, rX, rY, rZ);
}

CHorDatumSevenTerm::CHorDatumSevenTerm()
{
    SetScaleAndRotation(0.0, 0.0, 0.0, 0.0);
}

void CHorDatumSevenTerm::SetScaleAndRotation(double scale, double rX, double rY, double rZ)
{
    m_scale = scale;
    m_rX = rX;
    m_rY = rY;
    m_rZ = rZ;
    // The rotations are kept in degrees, as GetScaleAndRotation returns them, and only the matrix
    // uses radians. It must be rebuilt whenever a term changes, since the conversions read the
    // matrix and not the terms.
    m_matrix = SMatrix3x3::FromScaleAndRotations(scale, rX * kDegToRad, rY * kDegToRad, rZ * kDegToRad);
}

void CHorDatumSevenTerm::GetScaleAndRotation(double& scale, double& rX, double& rY, double& rZ) const
{
    scale = m_scale;
    rX = m_rX;
    rY = m_rY;
    rZ = m_rZ;
}

pvc::CGeoPoint CHorDatumSevenTerm::ToWGS84(const pvc::CGeoPoint& local) const
{
    return Shift(local, m_a, m_b, WGS84SemiMajorAxis, WGS84SemiMinorAxisOfConversions, m_shift, 1.0, &m_matrix);
}

pvc::CGeoPoint CHorDatumSevenTerm::FromWGS84(const pvc::CGeoPoint& wgs84) const
{
    // The rotation and scale are applied to the WGS84 vector with the
    // opposite sign: the first-order inverse, good to a few millimetres.
    return Shift(wgs84, WGS84SemiMajorAxis, WGS84SemiMinorAxisOfConversions, m_a, m_b, m_shift, -1.0, &m_matrix);
}

// ---------------------------------------------------------------------------
// User-defined seven terms

CHorDatumSevenTerm_User::CHorDatumSevenTerm_User(const std::wstring& name)
    : CHorDatumSevenTerm(name, L"User Defined Datum " + name, L"U" + name, L"", L"", 0.0, 0.0, 0.0, kUserAccuracy,
                         0.0, kUserAccuracy, 0.0, kUserAccuracy, 0.0, 0.0, 0.0, 0.0,
                         new CExtentRect(0.0, 1.0, 0.0, 1.0, pvc::CDistance(5.0, pvc::DistanceUnits::NauticalMiles)))
{
}

CHorDatumSevenTerm_User::CHorDatumSevenTerm_User() = default;

void CHorDatumSevenTerm_User::SerializeDefinition(qvx::CProfileString& text, bool storing)
{
    CHorDatum::SerializeDefinition(text, storing);
    if (storing) {
        double da = 0.0, dfE4 = 0.0, scale = 0.0, rX = 0.0, rY = 0.0, rZ = 0.0;
        EllipsoidDifference(da, dfE4);
        GetScaleAndRotation(scale, rX, rY, rZ);
        text << da << dfE4 << m_shift.x << m_shift.y << m_shift.z << m_sX << m_sY << m_sZ << scale << rX << rY << rZ;
        if (const auto* rect = dynamic_cast<const CExtentRect*>(m_extent)) {
            double s, n, w, e;
            // The plain bounds are written, not the grown ones: reading builds the rectangle again
            // with a 5 mile margin, and grown bounds would widen at each round trip.
            rect->GetBounds(s, n, w, e);
            text << 1 << s << n << w << e;
        } else {
            text << 0;
        }
        return;
    }
    double v[12] = {};
    for (double& value : v)
        text >> value;
    SetEllipsoidDifference(v[0], v[1]);
    SetShift(v[2], v[3], v[4]);
    SetShiftAccuracy(v[5], v[6], v[7]);
    SetScaleAndRotation(v[8], v[9], v[10], v[11]);
    // A kind other than 0 and 1 leaves the present extent in place.
    int kind = 0;
    text >> kind;
    if (kind == 0) {
        SetExtent(new CExtentWholeWorld);
    } else if (kind == 1) {
        double s = 0.0, n = 0.0, w = 0.0, e = 0.0;
        text >> s >> n >> w >> e;
        SetExtent(new CExtentRect(s, n, w, e, pvc::CDistance(5.0, pvc::DistanceUnits::NauticalMiles)));
    }
}

// ---------------------------------------------------------------------------
// WGS84

CHorDatumWGS84::CHorDatumWGS84() : CHorDatum(L"WGE", L"World Geodetic System 1984", L"WGS84", L"", L"") {}

bool CHorDatumWGS84::EllipsoidDifference(double& da, double& dfE4) const
{
    da = 0.0;
    dfE4 = 0.0;
    return true;
}

bool CHorDatumWGS84::IsInExtent(const pvc::CGeoPoint& point, bool) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon);
}

} // namespace dag
