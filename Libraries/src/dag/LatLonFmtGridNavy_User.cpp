/*
 * Gives positions as a colour-named quadrant plus east and north distances in data miles from a
 * grid origin, each distance below 1000. Ellipsoidal series turn points into north and east and
 * back, and the part and text methods only split, join and sign those two numbers. What the user
 * defines is a reference point and its offsets, not the origin; SetReference solves for the
 * origin, and the projection then reads m_lat0 and m_lon0. Loading a profile therefore has to end
 * with that solve.
 */
#include <dag/LatLonFmtGridNavy_User.h>

#include <dag/LatLonFmtGrid.h>
#include <pvc/DatumTexts.h>
#include <pvcui/MultiWordFormat.h>
#include <qvx/ProfileString.h>

#include <cmath>

namespace dag {

namespace {

using P = pvcui::CLatLonFormatter::PartType;

// One data mile in degrees of latitude.
constexpr double kDataMileDegrees = 0.01645788336933045;
constexpr int kMaxReferenceSteps = 30;
constexpr int kNavyFootpointSteps = 6;

// Indexed by the quadrant number from ValueToParts: 0 is north-west, 1 north-east, 2 south-east
// and 3 south-west.
const wchar_t* const kQuadrantWords[4] = {L"Red", L"White", L"Blue", L"Green"};

// The limits themselves are outside, so a whole-mile part has at most three digits. NaN fails the
// comparisons and is outside as well.
bool InGrid(double north, double east)
{
    return east > -1000.0 && east < 1000.0 && north > -1000.0 && north < 1000.0;
}

} // namespace

// With zero offsets the origin coincides with the reference point, so the equal starting values
// agree without running SetReference.
CLatLonFmtGridNavy_User::CLatLonFmtGridNavy_User(const std::wstring& name)
    : m_name(name), m_datumCode(GetTextTableEntry(0)), m_a(6378137.0), m_b(6356752.314245179), m_lat0(1.0),
      m_lon0(1.0), m_northOffset(0.0), m_eastOffset(0.0), m_refLat(1.0), m_refLon(1.0)
{
}

// Takes radians and returns metres from the equator, negative to the south, by a series in the
// flattening over the reduced latitude beta. GridFromGeo repeats the series for its own angle and
// GeoFromGrid inverts it through K and L, so the coefficients must change in all three places
// together.
double CLatLonFmtGridNavy_User::MeridianArc(double latitude) const
{
    const double f = 1.0 - m_b / m_a;
    const double beta = std::atan(m_b / m_a * std::tan(latitude));
    return m_b * ((1.0 + f * (1.0 + f) / 2.0) * beta - f * (1.0 + f) / 4.0 * std::sin(2.0 * beta));
}

bool CLatLonFmtGridNavy_User::GridFromGeo(double& north, double& east, const pvc::CGeoPoint& point) const
{
    if (point.IsUndefined()) {
        north = east = GridRefused;
        return false;
    }
    const double f = 1.0 - m_b / m_a;
    const double phi = point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
    const double dlon = point.Lon(pvc::AngleUnits::Radians) - m_lon0 * pvc::DegreesToRadians;
    const double beta = std::atan(m_b * std::tan(phi) / m_a);
    const double h = std::cos(beta) * std::sin(dlon);
    // Reduced latitude of the foot of the perpendicular from the point to the central meridian;
    // north is the arc from the origin to that foot. On the meridian itself cos(dlon) is 1 and t
    // equals beta.
    const double t = std::atan(m_b * std::tan(phi) / (m_a * std::cos(dlon)));
    north = (m_b * ((1.0 + f * (1.0 + f) / 2.0) * t - f * (1.0 + f) / 4.0 * std::sin(2.0 * t)) -
             MeridianArc(m_lat0 * pvc::DegreesToRadians)) /
            DataMile;
    const double h2 = h * h;
    east = m_a * h * (1.0 + h2 / 3.0 + 0.2 * h2 * h2 + h2 * h2 * h2 / 7.4) / DataMile;
    // A point beyond the limits still leaves its computed distances in north and east; only the
    // return value tells that it is off the grid.
    return InGrid(north, east);
}

bool CLatLonFmtGridNavy_User::GeoFromGrid(pvc::CGeoPoint& point, double north, double east) const
{
    if (!InGrid(north, east))
        return false;
    const double f = 1.0 - m_b / m_a;
    const double x = east * DataMile / m_a;
    const double x2 = x * x;
    // Undoes the east series of GridFromGeo: that one opens like atanh(h), this one like tanh(x),
    // so D is h again, the cosine of the reduced latitude times the sine of the longitude
    // difference.
    const double D = x * (1.0 - x2 * (1.0 / 3.0 - x2 * (0.13333333333333333 - x2 / 21.62337)));
    const double M = MeridianArc(m_lat0 * pvc::DegreesToRadians) + north * DataMile;
    const double K = (1.0 + f * (1.0 + f) / 2.0) * m_b;
    const double L = m_b * f * (1.0 + f) / 4.0;
    double beta = M / K;
    for (int i = 0; i < kNavyFootpointSteps; ++i) {
        // Fixed-point form of the arc series, M = K * beta - L * sin(2 * beta). L is tiny beside
        // K, so each pass shrinks the error strongly.
        const double next = (M + L * std::sin(2.0 * beta)) / K;
        if (std::fabs(beta - next) < 1e-8)
            break;
        beta = next;
    }
    const double T = std::tan(beta);
    const double c = std::sqrt((T * T * D * D + 1.0) / (T * T + 1.0));
    double lat = std::atan(std::tan(std::acos(c)) * m_a / m_b);
    // acos yields no negative angle, so the hemisphere has to be taken from the foot's tangent.
    if (T < 0.0)
        lat = -lat;
    const double lon = m_lon0 * pvc::DegreesToRadians + std::asin(D / c);
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return false;
    point.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
    return true;
}

// Finds the origin from which the reference point lies at the given north and east. The reference
// first stands in as origin, and unprojecting the opposite offsets gives a starting guess: for 10
// north and 0 east, a point 10 data miles south of it. Each pass then projects the reference,
// stops within 0.0001 data miles, and otherwise shifts the origin by the miss. Once the first
// check has passed, m_lat0 and m_lon0 change even if the result is false.
bool CLatLonFmtGridNavy_User::SetReference(const pvc::CGeoPoint& reference, double north, double east)
{
    if (!InGrid(north, east) || reference.IsUndefined())
        return false;
    m_lat0 = reference.Lat();
    m_lon0 = reference.Lon();
    pvc::CGeoPoint origin;
    if (!GeoFromGrid(origin, -north, -east))
        return false;
    m_lat0 = origin.Lat();
    m_lon0 = origin.Lon();
    for (int i = 0; i < kMaxReferenceSteps; ++i) {
        double n = 0.0, e = 0.0;
        if (!GridFromGeo(n, e, reference))
            return false;
        if (std::sqrt((n - north) * (n - north) + (e - east) * (e - east)) < 0.0001)
            return true;
        m_lon0 += std::cos(m_lat0 * pvc::DegreesToRadians) * (e - east) * kDataMileDegrees;
        m_lat0 += (n - north) * kDataMileDegrees;
    }
    return false;
}

bool CLatLonFmtGridNavy_User::IsValidAt(const pvc::CGeoPoint& point) const
{
    double north = 0.0, east = 0.0;
    return GridFromGeo(north, east, point);
}

void CLatLonFmtGridNavy_User::Layout(CA& words) const
{
    words.AddPart(GridNavy1, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridNavy2, false, false);
    words.AddText(LiteralText, L".");
    words.AddPart(GridNavy3, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridNavy4, false, false);
    words.AddText(LiteralText, L".");
    words.AddPart(GridNavy5, false, false);
}

bool CLatLonFmtGridNavy_User::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    double north = 0.0, east = 0.0;
    if (!GridFromGeo(north, east, point))
        return false;
    const int quadrant = north >= 0.0 ? (east >= 0.0 ? 1 : 0) : (east >= 0.0 ? 2 : 3);
    // The quadrant carries the signs, so the magnitudes are split by cutting, not rounding. North
    // -12.3456 and east 5.25 give quadrant 2, north parts 12 and 345, and east parts 5 and 250.
    // Cutting also keeps the thousandths from reaching 1000.
    const double an = std::fabs(north), ae = std::fabs(east);
    const int32_t wn = static_cast<int32_t>(an), we = static_cast<int32_t>(ae);
    parts.Set(GridNavy1, quadrant);
    parts.Set(GridNavy4, wn);
    parts.Set(GridNavy5, static_cast<int32_t>((an - wn) * 1000.0));
    parts.Set(GridNavy2, we);
    parts.Set(GridNavy3, static_cast<int32_t>((ae - we) * 1000.0));
    return true;
}

bool CLatLonFmtGridNavy_User::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    const int32_t q = parts.Get(GridNavy1);
    const int32_t values[4] = {parts.Get(GridNavy2), parts.Get(GridNavy3), parts.Get(GridNavy4),
                               parts.Get(GridNavy5)};
    // All four numbers must be present; their range is left to GeoFromGrid, which refuses 1000
    // data miles or more.
    for (int32_t v : values)
        if (v == mfcx::CMultiWordFormatter::NotSet)
            return false;
    double north = values[3] / 1000.0 + values[2];
    double east = values[1] / 1000.0 + values[0];
    if (q == 0 || q == 3)
        east = -east;
    if (q == 2 || q == 3)
        north = -north;
    return GeoFromGrid(point, north + 0.0005, east + 0.0005);
}

void CLatLonFmtGridNavy_User::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                                     bool longitude) const
{
    // A point off the grid leaves the text empty. The longitude flag selects the east number and
    // the latitude flag the north one, so the split above for north -12.3456 and east 5.25 reads
    // "Blue 005.250 012.345" with both set.
    text.clear();
    CParts parts;
    if (!ValueToParts(parts, point))
        return;
    const int32_t q = parts.Get(GridNavy1);
    if (q >= 0 && q <= 3)
        text = kQuadrantWords[q];
    text += L' ';
    if (longitude)
        text += pvcui::FormatZeroPadded(parts.Get(GridNavy2), 3) + L"." +
                pvcui::FormatZeroPadded(parts.Get(GridNavy3), 3);
    if (latitude && longitude)
        text += L' ';
    if (latitude)
        text += pvcui::FormatZeroPadded(parts.Get(GridNavy4), 3) + L"." +
                pvcui::FormatZeroPadded(parts.Get(GridNavy5), 3);
}

void CLatLonFmtGridNavy_User::SerializeSettings(plat::mfc::CArchive& ar, bool storing)
{
    detail::SerializeDefinition(*this, ar, storing);
}

void CLatLonFmtGridNavy_User::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        // The reference and offsets are stored instead of the solved origin, which is worked out
        // again on loading.
        profile << m_name << m_datumCode << 1 << m_a << m_b << m_refLat << m_refLon << m_northOffset
                << m_eastOffset;
        return;
    }
    int version = 0;
    profile >> m_name >> m_datumCode >> version >> m_a >> m_b >> m_refLat >> m_refLon >> m_northOffset >>
        m_eastOffset;
    pvc::CGeoPoint reference;
    reference.Set(m_refLat, m_refLon);
    SetReference(reference, m_northOffset, m_eastOffset);
}

} // namespace dag
