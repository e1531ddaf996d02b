/*
 * Converts between geographic positions and Lambert conformal conic grids with one standard
 * parallel, and formats the results as eastings and northings. Init derives the cone constants,
 * and GridFromGeo and GeoFromGrid depend on them. The national grids add a latitude and longitude
 * test, a polygon in grid metres and, for some, a wrap of negative coordinates for display; a
 * position has to pass both tests. The user grid leaves checks and formatting to an area object,
 * which is set up from the finished projection.
 */
#include <dag/LatLonFmtGridLambertConical.h>

#include <pvc/DatumTexts.h>
#include <pvcui/MultiWordFormat.h>
#include <qvx/ProfileString.h>

#include <cmath>
#include <numbers>

namespace dag {

namespace {

using plat::gdi::Point;

// Clarke 1880 as the North African grids define it.
constexpr double kClarkeA = 6378249.145, kClarkeB = 6356514.86955;
// Coordinates given to the origin of a national grid: 300000 north and 500000 east. Points far
// enough south or west of it therefore get negative values, which Shift deals with.
constexpr double kNationalN0 = 300000.0, kNationalE0 = 500000.0;
// Added to a negative coordinate for display and taken off again on input: -43668 is shown as
// 956332.
constexpr int32_t kShift = 1000000;

// Vertices are {easting, northing} in metres before the wrap by kShift, which is why some of these
// outlines hold negative values. Project and PartsToValue both test unwrapped whole metres against
// them.
const std::vector<Point> kNAlgeriePolygon = {{306731, 550000}, {980299, 550000}, {980299, 535389},
                                             {978666, 118666}, {18625, 122174},  {19529, 313147},
                                             {100000, 500000}, {306731, 524091}};
const std::vector<Point> kSAlgeriePolygon = {{18740, 420752},    {978540, 417254},   {977741, 177357},
                                             {1073742, 176782},  {1073697, 116805},  {1169492, 119858},
                                             {1169956, -43668},  {1169956, -100000}, {16407, -100000},
                                             {16407, -54347}};
const std::vector<Point> kNMarocPolygon = {{-150000, 650000}, {800000, 650000}, {749618, 602818},
                                           {790874, 49237},   {800000, 10000},  {-150000, 10000}};
const std::vector<Point> kSMarocPolygon = {{-150000, 500000}, {800000, 500000}, {790722, 447893},
                                           {798246, 337228},  {800000, 300000}, {-150000, 300000}};
const std::vector<Point> kNTunisiePolygon = {{350000, 520000}, {700000, 520000}, {700000, 90000},
                                             {555376, 89522},  {315610, 107793}, {347991, 523259}};
const std::vector<Point> kSTunisiePolygon = {{315668, 407101}, {555351, 388951}, {600000, 388951},
                                             {600000, -100000}, {474854, -100000}, {474854, -65920},
                                             {485663, 97249},  {389886, 100807}, {394066, 160638},
                                             {298333, 167830}};

// Gives degrees. For an undefined point lat and lon are left alone, and the IsInArea methods
// answer false.
bool LatLon(const pvc::CGeoPoint& point, double& lat, double& lon)
{
    if (point.IsUndefined())
        return false;
    lat = point.Lat();
    lon = point.Lon();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Projection

CLatLonFmtGridLambertConical::CLatLonFmtGridLambertConical(const std::wstring& name, const std::wstring& datumCode,
                                                           double a, double b, double k0, double lat0, double lon0,
                                                           double N0, double E0)
{
    Init(name, datumCode, a, b, k0, lat0, lon0, N0, E0);
}

// Stores the definition and computes the derived constants, so a changed value takes effect
// through a call here. A lat0 of 0 makes m_n zero and m_invN and m_rho0 infinite; GeoFromGrid then
// gives undefined points.
void CLatLonFmtGridLambertConical::Init(const std::wstring& name, const std::wstring& datumCode, double a, double b,
                                        double k0, double lat0, double lon0, double N0, double E0)
{
    m_name = name;
    m_datumCode = datumCode;
    m_a = a;
    m_b = b;
    m_k0 = k0;
    m_lat0 = lat0;
    m_lon0 = lon0;
    m_N0 = N0;
    m_E0 = E0;
    const double phi0 = lat0 * pvc::DegreesToRadians;
    m_e2 = (a - b) * (a + b) / (a * a);
    m_e = std::sqrt(m_e2);
    m_n = std::sin(phi0);
    m_invN = 1.0 / m_n;
    const double es = m_e * std::sin(phi0);
    // Cone radius at the parallel of origin. South of the equator tan(phi0) is negative, so m_n,
    // m_rho0 and m_F are negative together, and GeoFromGrid relies on these matching signs.
    m_rho0 = a * k0 / std::sqrt(1.0 - es * es) / std::tan(phi0);
    const double t0 = std::pow((1.0 + es) / (1.0 - es), m_e / 2.0) * std::tan(std::numbers::pi / 4.0 - phi0 / 2.0);
    // Scales the radius so that it comes out as m_rho0 at lat0, where t equals t0.
    m_F = m_rho0 / std::pow(t0, m_n);
    const double e2 = m_e2;
    // Series coefficients in powers of e2 up to the fourth. GeoFromGrid uses them to get from
    // conformal to geodetic latitude.
    m_c1 = (((13.0 / 360.0 * e2 + 1.0 / 12.0) * e2 + 5.0 / 24.0) * e2 + 0.5) * e2;
    m_c2 = ((811.0 / 11520.0 * e2 + 29.0 / 240.0) * e2 + 7.0 / 48.0) * e2 * e2;
    m_c3 = (81.0 / 1120.0 * e2 + 7.0 / 120.0) * e2 * e2 * e2;
    m_c4 = 4279.0 / 161280.0 * e2 * e2 * e2 * e2;
}

// Writes and reads the fields in one fixed order, with a version number after the datum code. The
// derived constants are not stored; reading ends in Init, which computes them again.
void CLatLonFmtGridLambertConical::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        profile << m_name << m_datumCode << 1 << m_a << m_b << m_k0 << m_lat0 << m_lon0 << m_N0 << m_E0;
        return;
    }
    std::wstring name, datumCode;
    int version = 0;
    double a = 0.0, b = 0.0, k0 = 0.0, lat0 = 0.0, lon0 = 0.0, N0 = 0.0, E0 = 0.0;
    profile >> name >> datumCode >> version >> a >> b >> k0 >> lat0 >> lon0 >> N0 >> E0;
    Init(name, datumCode, a, b, k0, lat0, lon0, N0, E0);
}

// At the origin dlon is 0 and rho equals m_rho0, so the results are m_N0 and m_E0, which is 300000
// and 500000 for a national grid. An undefined point gives GridRefused in both outputs.
void CLatLonFmtGridLambertConical::GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const
{
    if (point.IsUndefined()) {
        northing = easting = GridRefused;
        return;
    }
    const double phi = point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
    const double dlon = point.Lon(pvc::AngleUnits::Radians) - m_lon0 * pvc::DegreesToRadians;
    const double es = m_e * std::sin(phi);
    // Must stay the same expression as t0 in Init, or the origin would no longer land on the false
    // origin.
    const double t = std::pow((1.0 + es) / (1.0 - es), m_e / 2.0) * std::tan(std::numbers::pi / 4.0 - phi / 2.0);
    const double rho = m_F * std::pow(t, m_n);
    easting = rho * std::sin(m_n * dlon) + m_E0;
    northing = m_rho0 - rho * std::cos(m_n * dlon) + m_N0;
}

void CLatLonFmtGridLambertConical::GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const
{
    // Written as a negated test so that NaN is refused along with values far out of range.
    if (!(northing >= -11000000.0 && northing <= 11000000.0 && easting >= -21000000.0 && easting <= 21000000.0)) {
        point.SetUndefined();
        return;
    }
    const double y = m_rho0 - (northing - m_N0);
    const double x = easting - m_E0;
    // The cone's points lie on the side of the apex where rho0 lies; at the
    // apex and beyond it the one-argument arctangent would answer a point of
    // the opposite side of the cone.
    if (!(y * m_n > 0.0) || !std::isfinite(m_F) || m_F == 0.0) {
        point.SetUndefined();
        return;
    }
    // The test above has settled the sign of y, so the plain arctangent gives the angle on the
    // right side of the cone. Multiplying by m_invN turns the cone angle into a longitude
    // difference.
    const double lon = std::atan(x / y) * m_invN + m_lon0 * pvc::DegreesToRadians;
    const double rho = std::sqrt(x * x + y * y);
    // Undoes the power in GridFromGeo, so m is 1 / t. The absolute value is needed because m_F is
    // negative for a southern cone while rho is a positive root here.
    const double m = std::pow(std::fabs(m_F) / rho, m_invN);
    // Conformal latitude, which is 0 at m = 1. The sine series below corrects it to geodetic
    // latitude.
    const double chi = std::asin((m * m - 1.0) / (m * m + 1.0));
    const double lat = chi + m_c1 * std::sin(2.0 * chi) + m_c2 * std::sin(4.0 * chi) + m_c3 * std::sin(6.0 * chi) +
                       m_c4 * std::sin(8.0 * chi);
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
        point.SetUndefined();
        return;
    }
    point.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
}

void CLatLonFmtGridLambertConical::Origin(pvc::CGeoPoint& point) const
{
    point.Set(m_lat0, m_lon0);
}

void CLatLonFmtGridLambertConical::FalseOrigin(double& N0, double& E0) const
{
    N0 = m_N0;
    E0 = m_E0;
}

// ---------------------------------------------------------------------------
// National grids

CLatLonFmtGridLambertConicalNational::CLatLonFmtGridLambertConicalNational(
    const std::wstring& name, const std::wstring& datumCode, double k0, double lat0, double lon0,
    const std::wstring& suffix, const std::vector<Point>& polygon, Shift shift, bool sevenDigits)
    : CLatLonFmtGridLambertConical(name, datumCode, kClarkeA, kClarkeB, k0, lat0, lon0, kNationalN0, kNationalE0),
      m_polygon(polygon), m_suffix(suffix), m_shift(shift), m_sevenDigits(sevenDigits)
{
}

// Picks the northing, which Layout adds last. Seven-digit grids use parts 3 and 4 and the others 1
// and 2; Layout, ValueToParts, PartsToValue and Format must agree on that pair.
pvcui::CLatLonFormatter::PartType CLatLonFmtGridLambertConicalNational::DefaultPart() const
{
    return m_sevenDigits ? GridCoordinate4 : GridCoordinate2;
}

void CLatLonFmtGridLambertConicalNational::Layout(CA& words) const
{
    words.AddPart(m_sevenDigits ? GridCoordinate3 : GridCoordinate1, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(m_sevenDigits ? GridCoordinate4 : GridCoordinate2, false, false);
}

// Common gate for IsValidAt and ValueToParts, and through the latter for Format. Use n and e only
// after a true result, as a failed conversion may have set just one of them. They are not wrapped
// yet.
bool CLatLonFmtGridLambertConicalNational::Project(const pvc::CGeoPoint& point, int32_t& n, int32_t& e) const
{
    if (!IsInArea(point))
        return false;
    double northing = 0.0, easting = 0.0;
    GridFromGeo(northing, easting, point);
    // Shifted grids have negative coordinates, and truncation would put -0.5 and 0.5 into the same
    // metre 0. Flooring gives -1 for the first, which is then shown as 999999.
    const bool ok = m_shift == Shift::None ? TruncateToInt32(northing, n) && TruncateToInt32(easting, e)
                                           : FloorToInt32(northing, n) && FloorToInt32(easting, e);
    return ok && m_polygon.Contains(Point{e, n});
}

bool CLatLonFmtGridLambertConicalNational::IsValidAt(const pvc::CGeoPoint& point) const
{
    int32_t n = 0, e = 0;
    return Project(point, n, e);
}

bool CLatLonFmtGridLambertConicalNational::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    int32_t n = 0, e = 0;
    if (!Project(point, n, e))
        return false;
    if (m_shift == Shift::Easting && e < 0)
        e += kShift;
    if (m_shift == Shift::Northing && n < 0)
        n += kShift;
    parts.Set(m_sevenDigits ? GridCoordinate3 : GridCoordinate1, e);
    parts.Set(m_sevenDigits ? GridCoordinate4 : GridCoordinate2, n);
    return true;
}

// Reverses ValueToParts. The area test runs on the converted position, so point can be overwritten
// even when the answer is false.
bool CLatLonFmtGridLambertConicalNational::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    int32_t e = parts.Get(m_sevenDigits ? GridCoordinate3 : GridCoordinate1);
    int32_t n = parts.Get(m_sevenDigits ? GridCoordinate4 : GridCoordinate2);
    // Tested before the wrap is undone, because subtracting kShift could turn the marker into an
    // ordinary number.
    if (e == mfcx::CMultiWordFormatter::NotSet || n == mfcx::CMultiWordFormatter::NotSet)
        return false;
    // The limit lies in the gap between plain and wrapped values. The Moroccan outlines run from
    // -150000 to 800000 east, so wrapped eastings start at 850000.
    if (m_shift == Shift::Easting && e >= 830000)
        e -= kShift;
    // The outlines with this shift reach from -100000 to 420752 north, so wrapped northings start
    // at 900000 and 850000 separates the two.
    if (m_shift == Shift::Northing && n >= 850000)
        n -= kShift;
    if (!m_polygon.Contains(Point{e, n}))
        return false;
    // Aims at the middle of the metre square, so that converting back gives the same whole numbers
    // and rounding does not slip into a neighbouring metre.
    GeoFromGrid(point, n + 0.5, e + 0.5);
    return IsInArea(point);
}

// Longitude asks for the easting and latitude for the northing, with the easting first. The suffix
// is added when both are wanted, and a position outside the grid gives an empty text.
void CLatLonFmtGridLambertConicalNational::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                                                  bool longitude) const
{
    text.clear();
    CParts parts;
    if (!ValueToParts(parts, point))
        return;
    // The southern Algerian outline reaches an easting of 1169956, which needs seven digits. Its
    // northings are padded to the same width, as in 0420752.
    const int width = m_sevenDigits ? 7 : 6;
    if (longitude)
        text = pvcui::FormatZeroPadded(parts.Get(m_sevenDigits ? GridCoordinate3 : GridCoordinate1), width);
    if (latitude && longitude)
        text += L' ';
    if (latitude)
        text += pvcui::FormatZeroPadded(parts.Get(m_sevenDigits ? GridCoordinate4 : GridCoordinate2), width);
    if (latitude && longitude)
        text += m_suffix;
}

CLatLonFmtGridLambertConicalNAlgerie::CLatLonFmtGridLambertConicalNAlgerie()
    : CLatLonFmtGridLambertConicalNational(L"Nord Algerie Grid", L"VOR", 0.999625544, 36.0, 2.7, L" (N Algerie)",
                                           kNAlgeriePolygon, Shift::None, false)
{
}

bool CLatLonFmtGridLambertConicalNAlgerie::IsInArea(const pvc::CGeoPoint& point) const
{
    double lat = 0.0, lon = 0.0;
    if (!LatLon(point, lat, lon))
        return false;
    // The northern limit drops in steps towards the west: 37.5 north is inside at 3.0 east but
    // outside at 0.0, where the limit is 37.0. West of -1.0 it is 36.0.
    const double north = lon >= 0.5 ? 38.0 : lon >= -1.0 ? 37.0 : 36.0;
    return lat >= 33.0 && lat <= north && lon >= -2.7 && lon <= 8.4;
}

CLatLonFmtGridLambertConicalSAlgerie::CLatLonFmtGridLambertConicalSAlgerie()
    : CLatLonFmtGridLambertConicalNational(L"Sud Algerie Grid", L"VOR", 0.999625769, 33.3, 2.7, L" (S Algerie)",
                                           kSAlgeriePolygon, Shift::Northing, true)
{
}

bool CLatLonFmtGridLambertConicalSAlgerie::IsInArea(const pvc::CGeoPoint& point) const
{
    double lat = 0.0, lon = 0.0;
    if (!LatLon(point, lat, lon))
        return false;
    // Overlaps the northern Algerian test from 33 to 36 north, so a position there can be valid in
    // both grids if both polygons contain it.
    return lat >= 30.0 && lat <= 36.0 && lon >= -2.6 && lon <= 9.8;
}

CLatLonFmtGridLambertConicalNMaroc::CLatLonFmtGridLambertConicalNMaroc()
    : CLatLonFmtGridLambertConicalNational(L"Nord Maroc Grid", L"MER", 0.999625769, 33.3, -5.4, L" (N Maroc)",
                                           kNMarocPolygon, Shift::Easting, false)
{
}

bool CLatLonFmtGridLambertConicalNMaroc::IsInArea(const pvc::CGeoPoint& point) const
{
    double lat = 0.0, lon = 0.0;
    if (!LatLon(point, lat, lon))
        return false;
    return lat >= 31.0 && lat <= 36.0 && lon >= -12.0 && lon <= -2.2;
}

CLatLonFmtGridLambertConicalSMaroc::CLatLonFmtGridLambertConicalSMaroc()
    : CLatLonFmtGridLambertConicalNational(L"Sud Maroc Grid", L"MER", 0.999615596, 29.7, -5.4, L" (S Maroc)",
                                           kSMarocPolygon, Shift::Easting, false)
{
}

bool CLatLonFmtGridLambertConicalSMaroc::IsInArea(const pvc::CGeoPoint& point) const
{
    double lat = 0.0, lon = 0.0;
    if (!LatLon(point, lat, lon))
        return false;
    // Both Moroccan tests include their ends, so the parallel 31.0 passes in either.
    return lat >= 30.0 && lat <= 31.0 && lon >= -12.0 && lon <= -2.2;
}

CLatLonFmtGridLambertConicalNTunisie::CLatLonFmtGridLambertConicalNTunisie()
    : CLatLonFmtGridLambertConicalNational(L"Nord Tunisie Grid", L"CGE", 0.999625769, 36.0, 9.9, L" (N Tunisie)",
                                           kNTunisiePolygon, Shift::None, false)
{
}

bool CLatLonFmtGridLambertConicalNTunisie::IsInArea(const pvc::CGeoPoint& point) const
{
    double lat = 0.0, lon = 0.0;
    if (!LatLon(point, lat, lon))
        return false;
    // At exactly 36.0 north the wider limit of 12.0 still applies.
    const double east = lat > 36.0 ? 11.5 : 12.0;
    if (!(lat >= 34.0 && lat <= 38.0 && lon >= 7.8 && lon <= east))
        return false;
    // Cuts off the south-eastern corner: at 11.0 east, 34.1 north is refused and 34.25 north is
    // accepted.
    return !(lon > 10.5 && lat < 34.25);
}

CLatLonFmtGridLambertConicalSTunisie::CLatLonFmtGridLambertConicalSTunisie()
    : CLatLonFmtGridLambertConicalNational(L"Sud Tunisie Grid", L"CGE", 0.999625769, 33.3, 9.9, L" (S Tunisie)",
                                           kSTunisiePolygon, Shift::Northing, false)
{
}

bool CLatLonFmtGridLambertConicalSTunisie::IsInArea(const pvc::CGeoPoint& point) const
{
    double lat = 0.0, lon = 0.0;
    if (!LatLon(point, lat, lon))
        return false;
    return lat >= 30.0 && lat <= 34.3 && lon >= 7.7 && lon <= 10.5;
}

// ---------------------------------------------------------------------------
// User grid

CLatLonFmtGridLambertConical_User::CLatLonFmtGridLambertConical_User(const std::wstring& name)
    : CLatLonFmtGridLambertConical(name, GetTextTableEntry(0), 6378137.0, 6356752.314245179, 0.996, 0.5, 0.5,
                                   500000.0, 500000.0)
{
}

// Like the shorter constructor, this sets up the projection but no area. SetArea or a reading
// Persist does that afterwards.
CLatLonFmtGridLambertConical_User::CLatLonFmtGridLambertConical_User(const std::wstring& name,
                                                                     const std::wstring& datumCode, double a,
                                                                     double b, double k0, double lat0, double lon0,
                                                                     double N0, double E0)
    : CLatLonFmtGridLambertConical(name, datumCode, a, b, k0, lat0, lon0, N0, E0)
{
}

// Runs the full conversion and throws the parts away, so a position is valid exactly when
// ValueToParts accepts it.
bool CLatLonFmtGridLambertConical_User::IsValidAt(const pvc::CGeoPoint& point) const
{
    CParts parts;
    return m_area.ValueToParts(*this, parts, point);
}

bool CLatLonFmtGridLambertConical_User::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    return m_area.ValueToParts(*this, parts, point);
}

bool CLatLonFmtGridLambertConical_User::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    return m_area.PartsToValue(*this, point, parts);
}

void CLatLonFmtGridLambertConical_User::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                                               bool longitude) const
{
    m_area.Format(*this, text, point, latitude, longitude);
}

// Hands over the projection itself together with its false origin, so Init must have run before,
// and a changed projection needs a new call.
void CLatLonFmtGridLambertConical_User::SetArea(double lat1, double lat2, double lon1, double lon2)
{
    m_area.SetArea(*this, lat1, lat2, lon1, lon2, m_N0, m_E0, 4);
}

// Puts the base record between its own version number and the four area limits, so the text holds
// two version numbers.
void CLatLonFmtGridLambertConical_User::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        profile << 1;
        CLatLonFmtGridLambertConical::Persist(profile, true);
        profile << m_area.minLat << m_area.maxLat << m_area.minLon << m_area.maxLon;
        return;
    }
    int version = 0;
    profile >> version;
    // The base has to be read before SetArea runs, which works with the new projection, m_N0 and
    // m_E0.
    CLatLonFmtGridLambertConical::Persist(profile, false);
    double lat1 = 0.0, lat2 = 0.0, lon1 = 0.0, lon2 = 0.0;
    profile >> lat1 >> lat2 >> lon1 >> lon2;
    SetArea(lat1, lat2, lon1, lon2);
}

} // namespace dag
