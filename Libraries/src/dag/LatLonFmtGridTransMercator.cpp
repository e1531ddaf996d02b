/*
 * Projects geographic points onto transverse Mercator planes with truncated power series and
 * builds the British and Irish national grids on top. Forward, Inverse and MeridianArc hold the
 * mathematics and know nothing of false offsets; the plain grid adds those and wide range checks,
 * and the national base class narrows the range and adds an outline polygon. National positions
 * pass through Project on the way out and Unproject on the way in, so the numeric and the lettered
 * forms accept the same ground. Parts hold whole metres, and reading them back aims at the middle
 * of the metre.
 */
#include <dag/LatLonFmtGridTransMercator.h>

#include <pvcui/MultiWordFormat.h>
#include <qvx/ProfileString.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace dag {

namespace {

using plat::gdi::Point;
using P = pvcui::CLatLonFormatter::PartType;

constexpr double kDeg = pvc::DegreesToRadians;

// Bounds of the footpoint iteration; it converges in a handful of steps.
constexpr int kMaxFootpointSteps = 100;

// Outline in whole grid metres, easting first and northing second, the order in which InPolygon
// builds its test point. The grid constructor reads this vector, so no such grid may be built
// before this file's statics are initialised.
const std::vector<Point> kBritishPolygon = {
    {0, 0}, {1, 668660}, {96782, 660255}, {111492, 648935}, {121621, 638013}, {131609, 627107},
    {141137, 616244}, {150308, 605412}, {159217, 594606}, {168099, 583803}, {174267, 573236},
    {180138, 562694}, {184514, 552284}, {191874, 531583}, {193933, 517232}, {191337, 501530},
    {188143, 481736}, {182488, 452112}, {174486, 402619}, {166506, 353120}, {158528, 303614},
    {154183, 276456}, {145836, 254496}, {127369, 205844}, {107947, 158308}, {107181, 157314},
    {1, 166095}, {0, 1300000}, {800000, 1300000}, {800000, 0}};

// Same conventions as the British outline, but on the Irish grid's own metres.
const std::vector<Point> kIrishPolygon = {
    {0, 0}, {0, 500000}, {400000, 500000}, {176314, 499999}, {273351, 500000}, {288976, 489999},
    {300005, 479998}, {310892, 469998}, {321317, 459999}, {331385, 449999}, {341188, 439999},
    {350965, 429999}, {358017, 419999}, {364769, 409998}, {370021, 399998}, {379124, 379998},
    {382400, 365871}, {381150, 350000}, {379648, 330001}, {376522, 299998}, {372721, 249998},
    {368918, 199999}, {365094, 149998}, {363017, 122573}, {356516, 99999}, {342121, 50001},
    {326661, 1052}, {325979, 0}, {218548, 0}, {400000, 0}};

// Airy 1830 and the British true origin.
constexpr double kAiryA = 6377563.396, kAiryB = 6356256.91, kBritishF0 = 0.9996012717;
// Modified Airy and the Irish true origin.
constexpr double kIrishA = 6377340.189, kIrishB = 6356034.446, kIrishF0 = 1.000035;

// Part values of typed text are untrusted: a value that does not fit its
// place refuses the parts rather than overflowing.
bool ReadPart(const pvcui::CLatLonFormatter::CParts& parts, P type, int64_t& value)
{
    const int32_t v = parts.Get(type);
    if (v == mfcx::CMultiWordFormatter::NotSet)
        return false;
    // Widened to 64 bits because ReferenceFromParts multiplies by 100000: a typed 2000000000 would
    // overflow 32 bits there, but here it gives a large number that the range check refuses.
    value = v;
    return true;
}

// The arguments come northing first while the point is built easting first; swapping either
// silently tests the wrong place. The test uses whole metres, and a value that does not fit 32
// bits counts as outside.
bool InPolygon(const qvx::CPlanePolygon& polygon, double northing, double easting)
{
    int32_t n = 0, e = 0;
    if (!TruncateToInt32(northing, n) || !TruncateToInt32(easting, e))
        return false;
    return polygon.Contains(Point{e, n});
}

std::wstring Group(int32_t value, int width)
{
    return pvcui::FormatZeroPadded(value, width);
}

// Easting and northing numbers as the numeric grids write them.
std::wstring NumericText(const pvcui::CLatLonFormatter::CParts& parts, P eastPart, P northPart, int width,
                         bool latitude, bool longitude)
{
    // The easting comes first, chosen by the longitude flag, and the northing follows by the
    // latitude flag. The separating space appears only when both are wanted.
    std::wstring text;
    if (longitude)
        text = Group(parts.Get(eastPart), width);
    if (latitude) {
        if (longitude)
            text += L' ';
        text += Group(parts.Get(northPart), width);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Series

double CLatLonFmtGridTransMercator::MeridianArc(double a, double b, double F0, double phi, double phi0)
{
    // The series runs in n, the third flattening, with angles in radians and the result in the
    // axes' unit, scaled by F0. It gives 0 for phi equal to phi0 and a negative length south of
    // it.
    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n;
    const double D = phi - phi0, S = phi + phi0;
    const double sD = std::sin(D), cD = std::cos(D), sS = std::sin(S), cS = std::cos(S);
    // Double and triple angles come from identities on the four values already computed, which
    // saves further sine and cosine calls.
    const double sin2D = 2.0 * sD * cD, cos2S = cS * cS - sS * sS;
    const double sin3D = sD * (3.0 * cD * cD - sD * sD), cos3S = cS * (cS * cS - 3.0 * sS * sS);
    return b * F0 *
           ((1.0 + n + 1.25 * n2 + 1.25 * n3) * D - (3.0 * n + 3.0 * n2 + 21.0 / 8.0 * n3) * sD * cS +
            (15.0 / 8.0 * n2 + 15.0 / 8.0 * n3) * sin2D * cos2S - 35.0 / 24.0 * n3 * sin3D * cos3S);
}

// Expands the projection in powers of P, the longitude difference from the central meridian in
// radians, positive to the east. Even powers move the northing and odd ones the easting, so points
// mirrored about the meridian share a northing and have opposite eastings. With P = 0 the easting
// is 0 and the northing is just the meridian arc. Accuracy falls as P grows, which is why callers
// must limit it and pass the short way round.
void CLatLonFmtGridTransMercator::Forward(double a, double b, double F0, double phi0, double phi, double P,
                                          double& northingAboveN0, double& eastingFromE0)
{
    // Scaling both axes by F0 puts the scale into nu and everything multiplied by it; e2 is
    // unchanged because F0 cancels.
    const double A = a * F0, B = b * F0;
    const double e2 = (A * A - B * B) / (A * A);
    const double s = std::sin(phi), c = std::cos(phi);
    const double w = 1.0 - e2 * s * s;
    const double nu = A / std::sqrt(w);
    // Ratio of the two radii of curvature, nu over rho; it exceeds 1 by exactly eta2.
    const double nuRho = w / (1.0 - e2);
    const double eta2 = e2 / (1.0 - e2) * c * c;
    const double t = std::tan(phi), T = t * t;
    const double c3 = c * c * c, c5 = c3 * c * c;
    const double P2 = P * P, P3 = P2 * P, P4 = P2 * P2, P5 = P4 * P, P6 = P3 * P3;
    northingAboveN0 = MeridianArc(a, b, F0, phi, phi0) + nu * s * c / 2.0 * P2 +
                      nu / 24.0 * s * c3 * (5.0 - T + 9.0 * eta2) * P4 +
                      nu / 720.0 * s * c5 * (61.0 - 58.0 * T + T * T) * P6;
    eastingFromE0 = nu * c * P + nu / 6.0 * c3 * (nuRho - T) * P3 +
                    nu / 120.0 * c5 * (5.0 - 18.0 * T + T * T + 14.0 * eta2 - 58.0 * T * eta2) * P5;
}

// Turns R, the northing above the true origin, and Y, the easting from the central meridian, into
// a latitude and a longitude difference in radians. It first finds the footpoint latitude f, where
// the meridian arc equals R, and then corrects it by even powers of Y; odd powers of Y give P. The
// caller must already have taken off the false offsets.
void CLatLonFmtGridTransMercator::Inverse(double a, double b, double F0, double phi0, double R, double Y,
                                          double& phi, double& P)
{
    const double A = a * F0, B = b * F0;
    double f = R / A + phi0;
    double r = R - MeridianArc(a, b, F0, f, phi0);
    // Each pass adds the remaining arc divided by the semi-major axis, stopping once a millimetre
    // or less is left. A NaN residual fails the comparison and ends the loop at once; it then
    // shows up in phi, which GeoFromGrid tests.
    for (int i = 0; i < kMaxFootpointSteps && std::fabs(r) > 0.001; ++i) {
        f += r / A;
        r = R - MeridianArc(a, b, F0, f, phi0);
    }
    const double e2 = (A * A - B * B) / (A * A);
    const double s = std::sin(f), c = std::cos(f);
    const double w = 1.0 - e2 * s * s;
    const double nu = A / std::sqrt(w);
    // Product of the two radii, rho and nu; dividing by nu yields rho without another power of w.
    const double rhoNu = B * B / (w * w);
    const double rho = rhoNu / nu;
    const double nuRho = nu / rho;
    const double eta2 = e2 / (1.0 - e2) * c * c;
    const double t = std::tan(f), T = t * t;
    const double sec = 1.0 / c;
    const double nu3 = nu * nu * nu, nu5 = nu3 * nu * nu, nu7 = nu5 * nu * nu;
    const double Y2 = Y * Y, Y3 = Y2 * Y, Y4 = Y2 * Y2, Y5 = Y4 * Y, Y6 = Y3 * Y3, Y7 = Y6 * Y;
    phi = f - t / (2.0 * rhoNu) * Y2 + t / (24.0 * rho * nu3) * (5.0 + 3.0 * T + eta2 - 9.0 * T * eta2) * Y4 -
          t / (720.0 * rho * nu5) * (61.0 + 90.0 * T + 45.0 * T * T) * Y6;
    P = sec / nu * Y - sec / (6.0 * nu3) * (nuRho + 2.0 * T) * Y3 +
        sec / (120.0 * nu5) * (5.0 + 28.0 * T + 24.0 * T * T) * Y5 -
        sec / (5040.0 * nu7) * (61.0 + 662.0 * T + 1320.0 * T * T + 720.0 * T * T * T) * Y7;
}

// ---------------------------------------------------------------------------
// Plain transverse Mercator

CLatLonFmtGridTransMercator::CLatLonFmtGridTransMercator(const std::wstring& name, const std::wstring& datumCode,
                                                         double a, double b, double F0, double lat0, double lon0,
                                                         double N0, double E0)
    : m_name(name), m_datumCode(datumCode), m_a(a), m_b(b), m_F0(F0), m_lat0(lat0), m_lon0(lon0), m_N0(N0), m_E0(E0)
{
}

// Fills in this grid's own axes and scale; both angles are in radians.
double CLatLonFmtGridTransMercator::MeridianArc(double phi, double phi0) const
{
    return MeridianArc(m_a, m_b, m_F0, phi, phi0);
}

void CLatLonFmtGridTransMercator::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        profile << m_name << m_datumCode << 1 << m_a << m_b << m_F0 << m_lat0 << m_lon0 << m_N0 << m_E0;
    } else {
        int version = 0;
        // Nothing is derived from these fields, so reading them is enough. The origin stays in
        // degrees here and is converted at each use.
        profile >> m_name >> m_datumCode >> version >> m_a >> m_b >> m_F0 >> m_lat0 >> m_lon0 >> m_N0 >> m_E0;
    }
}

void CLatLonFmtGridTransMercator::GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const
{
    // Refused values are set first so that each early return leaves both outputs marked.
    northing = easting = GridRefused;
    if (point.IsUndefined())
        return;
    // The series is held to 60 degrees either side of the central meridian, counted the short way
    // round. With m_lon0 = 177 and a point at -179 the raw difference is -356, which passes as at
    // least 300 and becomes +4; left alone, its powers would ruin the result. Differences between
    // 60 and 300 are refused, and so is NaN through the negated test.
    double dlon = point.Lon() - m_lon0;
    const double adlon = std::fabs(dlon);
    if (!(adlon <= 60.0 || adlon >= 300.0))
        return;
    // Close to the central meridian across the 180th meridian: the short way.
    if (dlon >= 300.0)
        dlon -= 360.0;
    else if (dlon <= -300.0)
        dlon += 360.0;
    double dn = 0.0, de = 0.0;
    Forward(m_a, m_b, m_F0, m_lat0 * kDeg, point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians),
            dlon * kDeg, dn, de);
    northing = dn + m_N0;
    easting = de + m_E0;
}

void CLatLonFmtGridTransMercator::GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const
{
    // The range is tested in negated form so that NaN is refused along with values too large for
    // the series.
    if (!(northing >= -11000000.0 && northing <= 11000000.0 && easting >= -21000000.0 && easting <= 21000000.0)) {
        point.SetUndefined();
        return;
    }
    double phi = 0.0, P = 0.0;
    // The false offsets come off here, mirroring where GridFromGeo adds them.
    Inverse(m_a, m_b, m_F0, m_lat0 * kDeg, northing - m_N0, easting - m_E0, phi, P);
    if (!std::isfinite(phi) || !std::isfinite(P)) {
        point.SetUndefined();
        return;
    }
    point.Set(phi, m_lon0 * kDeg + P, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians);
}

void CLatLonFmtGridTransMercator::Origin(pvc::CGeoPoint& point) const
{
    // This is the true origin in degrees, the point whose grid position is m_N0 and m_E0, not the
    // place where both coordinates are 0.
    point.Set(m_lat0, m_lon0);
}

wchar_t GridSquareLetter(int column, int row)
{
    int code = 85 + column - 5 * row;
    if (code >= 73)
        ++code;
    return static_cast<wchar_t>(code);
}

// ---------------------------------------------------------------------------
// National grids

CLatLonFmtGridNational::CLatLonFmtGridNational(const std::wstring& name, const std::wstring& datumCode, double a,
                                               double b, double F0, double lat0, double lon0, double N0, double E0,
                                               const SLimits& limits, const std::vector<Point>& polygon)
    : CLatLonFmtGridTransMercator(name, datumCode, a, b, F0, lat0, lon0, N0, E0), m_limits(limits), m_polygon(polygon)
{
}

// Puts the national latitude and longitude box in front of the plain projection, so a distant
// point is refused before the series runs.
void CLatLonFmtGridNational::GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const
{
    northing = easting = GridRefused;
    if (point.IsUndefined())
        return;
    const double lat = point.Lat(), lon = point.Lon();
    if (!(lat >= m_limits.latMin && lat <= m_limits.latMax && lon >= m_limits.lonMin && lon <= m_limits.lonMax))
        return;
    CLatLonFmtGridTransMercator::GridFromGeo(northing, easting, point);
}

void CLatLonFmtGridNational::GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const
{
    // These limits may reach below zero, unlike those of IsInGrid: this is the wider range for
    // plain conversion, not the test for printable references.
    if (!(northing >= m_limits.northingMin && northing <= m_limits.northingMax && easting >= m_limits.eastingMin &&
          easting <= m_limits.eastingMax)) {
        point.SetUndefined();
        return;
    }
    CLatLonFmtGridTransMercator::GeoFromGrid(point, northing, easting);
}

// Decides whether a coordinate pair may be written as a national reference. Both numbers must be
// at least 0, within the grid's ends and inside the outline. The ends differ by country: a British
// easting of 800000 passes the range test because its ends are included, while an Irish easting of
// 400000 fails.
bool CLatLonFmtGridNational::IsInGrid(double northing, double easting) const
{
    if (!(northing >= 0.0 && easting >= 0.0))
        return false;
    const bool inside = m_limits.gridEndsIncluded
                            ? northing <= m_limits.gridNorthing && easting <= m_limits.gridEasting
                            : northing < m_limits.gridNorthing && easting < m_limits.gridEasting;
    return inside && InPolygon(m_polygon, northing, easting);
}

// Common way from a point to whole metres for the numeric parts, the lettered parts and the
// validity check. The area test runs on the point and the grid test on its projection; both have
// to pass. Since IsInGrid lets no negative number through, cutting to integers always rounds down,
// and the divisions in ReferenceToParts rely on that.
bool CLatLonFmtGridNational::Project(const pvc::CGeoPoint& point, int32_t& n, int32_t& e) const
{
    if (!IsInNationalArea(point))
        return false;
    double northing = 0.0, easting = 0.0;
    GridFromGeo(northing, easting, point);
    if (!IsInGrid(northing, easting))
        return false;
    return TruncateToInt32(northing, n) && TruncateToInt32(easting, e);
}

// Applies the tests of Project in reverse order: the grid first, then the area on the resulting
// point. When only the area test fails, point has already been overwritten, so callers must go by
// the return value.
bool CLatLonFmtGridNational::Unproject(pvc::CGeoPoint& point, double northing, double easting) const
{
    if (!IsInGrid(northing, easting))
        return false;
    GeoFromGrid(point, northing, easting);
    return IsInNationalArea(point);
}

bool CLatLonFmtGridNational::IsValidAt(const pvc::CGeoPoint& point) const
{
    int32_t n = 0, e = 0;
    return Project(point, n, e);
}

void CLatLonFmtGridNational::NumericLayout(CA& words, PartType east, PartType north) const
{
    // Easting precedes northing, matching the order in NumericText.
    words.AddPart(east, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(north, false, false);
}

bool CLatLonFmtGridNational::NumericToParts(CParts& parts, const pvc::CGeoPoint& point, PartType east,
                                            PartType north) const
{
    int32_t n = 0, e = 0;
    if (!Project(point, n, e))
        return false;
    parts.Set(east, e);
    parts.Set(north, n);
    return true;
}

bool CLatLonFmtGridNational::NumericFromParts(pvc::CGeoPoint& point, const CParts& parts, PartType east,
                                              PartType north) const
{
    int64_t n = 0, e = 0;
    if (!ReadPart(parts, north, n) || !ReadPart(parts, east, e))
        return false;
    // Half a metre is added because the parts were cut down to whole metres. A part of 530000
    // becomes 530000.5, so rounding in the conversion cannot drop it to 529999 when it is
    // formatted again. A part of -1 becomes -0.5, which IsInGrid refuses.
    return Unproject(point, static_cast<double>(n) + 0.5, static_cast<double>(e) + 0.5);
}

void CLatLonFmtGridNational::NumericFormat(std::wstring& text, const pvc::CGeoPoint& point, PartType east,
                                           PartType north, int digits, bool latitude, bool longitude) const
{
    CParts parts;
    text.clear();
    // The text stays empty for a point the grid does not cover.
    if (NumericToParts(parts, point, east, north))
        text = NumericText(parts, east, north, digits, latitude, longitude);
}

void CLatLonFmtGridNational::ReferenceLayout(CA& words, const SSquares& squares) const
{
    // The prefix must point to a string, since its first character is read; an empty one adds no
    // literal.
    if (*squares.prefix)
        words.AddText(LiteralText, squares.prefix);
    words.AddPart(squares.part, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridReferenceDigits1, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridReferenceDigits2, false, false);
}

// Splits a position into a 100 km square and the metres within it. The square number is columns *
// row + column after the offsets have moved the position to the corner where lettering starts.
// With 25 columns, a north offset of 500000 and an east offset of 1000000, northing 180000 and
// easting 530000 fall in row 6, column 15, which is square 165 with digits 30000 and 80000. The
// digits ignore the offsets, so those must be multiples of 100000.
bool CLatLonFmtGridNational::ReferenceToParts(CParts& parts, const pvc::CGeoPoint& point,
                                              const SSquares& squares) const
{
    int32_t n = 0, e = 0;
    if (!Project(point, n, e))
        return false;
    parts.Set(squares.part,
              squares.columns * ((n + squares.northOffset) / 100000) + (e + squares.eastOffset) / 100000);
    parts.Set(GridReferenceDigits1, e % 100000);
    parts.Set(GridReferenceDigits2, n % 100000);
    return true;
}

bool CLatLonFmtGridNational::ReferenceFromParts(pvc::CGeoPoint& point, const CParts& parts,
                                                const SSquares& squares) const
{
    int64_t s = 0, e = 0, n = 0;
    if (!ReadPart(parts, squares.part, s) || !ReadPart(parts, GridReferenceDigits1, e) ||
        !ReadPart(parts, GridReferenceDigits2, n))
        return false;
    // Undoes that numbering: under the same settings square 165 gives row 6 and column 15, so the
    // northing is 80000 + 600000 - 500000 = 180000 and the easting 30000 + 1500000 - 1000000 =
    // 530000, each plus half a metre.
    const double northing = static_cast<double>(n + (s / squares.columns) * 100000 - squares.northOffset) + 0.5;
    const double easting = static_cast<double>(e + (s % squares.columns) * 100000 - squares.eastOffset) + 0.5;
    return Unproject(point, northing, easting);
}

void CLatLonFmtGridNational::ReferenceFormat(std::wstring& text, const pvc::CGeoPoint& point,
                                             const SSquares& squares, bool latitude, bool longitude) const
{
    CParts parts;
    text.clear();
    if (!ReferenceToParts(parts, point, squares))
        return;
    const int32_t s = parts.Get(squares.part);
    const int row = s / squares.columns, column = s % squares.columns;
    text = squares.prefix;
    // More than five columns need two letters: the first names a 500 km block of 5 by 5 squares,
    // the second the square within it. Row 6, column 15 gives block column 3, row 1, "T", then
    // column 0, row 1, "Q". With five columns or fewer the second letter alone is enough.
    if (squares.columns > 5)
        text += GridSquareLetter(column / 5, row / 5);
    text += GridSquareLetter(column % 5, row % 5);
    if (longitude)
        text += L" " + Group(parts.Get(GridReferenceDigits1), 5);
    if (latitude)
        text += L" " + Group(parts.Get(GridReferenceDigits2), 5);
}

// ---------------------------------------------------------------------------
// British grid

CLatLonFmtGridTransMercatorOSGB::CLatLonFmtGridTransMercatorOSGB(const std::wstring& name)
    : CLatLonFmtGridNational(name, L"OGB", kAiryA, kAiryB, kBritishF0, 49.0, -2.0, -100000.0, 400000.0,
                             {48.0, 63.0, -12.0, 5.0, -100000.0, 1400000.0, -100000.0, 800000.0, 1300000.0,
                              800000.0, true},
                             kBritishPolygon)
{
}

// A box from 49 to 61 north and 10 west to 3 east, less a corner cut off by a sloping line that
// reaches 52 degrees at 3 east. At 2 east the line lies at about 51.34, so latitude 50 is refused;
// at longitude 0 it lies at about 50.02, so 51.5 is kept.
bool CLatLonFmtGridTransMercatorOSGB::IsInArea(const pvc::CGeoPoint& point)
{
    if (point.IsUndefined())
        return false;
    const double lat = point.Lat(), lon = point.Lon();
    if (!(lat <= 61.0 && lon <= 3.0 && lat >= 49.0 && lon >= -10.0))
        return false;
    // The corner of France east of the Channel.
    if (lat < 52.0 && lon > -0.3 && lat < 52.0 + 0.6604568216863835 * (lon - 3.0))
        return false;
    return true;
}

// The projection, limits and outline come from the shared British constructor; this class supplies
// only its name.
CLatLonFmtGridTransMercatorBNGNum::CLatLonFmtGridTransMercatorBNGNum()
    : CLatLonFmtGridTransMercatorOSGB(L"British National Grid (Numeric)")
{
}

CLatLonFmtGridTransMercatorBNGRef::CLatLonFmtGridTransMercatorBNGRef()
    : CLatLonFmtGridTransMercatorOSGB(L"British National Grid")
{
}

// ---------------------------------------------------------------------------
// Irish grid

CLatLonFmtGridTransMercatorIrish::CLatLonFmtGridTransMercatorIrish(const std::wstring& name,
                                                                   const std::wstring& datumCode)
    : CLatLonFmtGridNational(name, datumCode, kIrishA, kIrishB, kIrishF0, 53.5, -8.0, 250000.0, 200000.0,
                             {50.0, 57.0, -12.0, -3.0, -100000.0, 600000.0, -100000.0, 500000.0, 500000.0, 400000.0,
                              false},
                             kIrishPolygon)
{
}

// A plain box with its edges included; the outline polygon in IsInGrid does the finer trimming.
bool CLatLonFmtGridTransMercatorIrish::IsInArea(const pvc::CGeoPoint& point)
{
    if (point.IsUndefined())
        return false;
    const double lat = point.Lat(), lon = point.Lon();
    return lat >= 50.0 && lat <= 56.0 && lon >= -12.0 && lon <= -5.0;
}

CLatLonFmtGridTransMercatorINGNum::CLatLonFmtGridTransMercatorINGNum()
    : CLatLonFmtGridTransMercatorIrish(L"Irish National Grid (Numeric)", L"IRL")
{
}

// Lets a derived grid keep the Irish projection and limits under another name and datum code.
CLatLonFmtGridTransMercatorINGNum::CLatLonFmtGridTransMercatorINGNum(const std::wstring& name,
                                                                     const std::wstring& datumCode)
    : CLatLonFmtGridTransMercatorIrish(name, datumCode)
{
}

CLatLonFmtGridTransMercatorINGRef::CLatLonFmtGridTransMercatorINGRef()
    : CLatLonFmtGridTransMercatorIrish(L"Irish National Grid", L"IRL")
{
}

CLatLonFmtGridTransMercatorINGRef::CLatLonFmtGridTransMercatorINGRef(const std::wstring& name,
                                                                     const std::wstring& datumCode)
    : CLatLonFmtGridTransMercatorIrish(name, datumCode)
{
}

// Differs from its base in name and datum code only; axes, origin and outline stay the same.
CLatLonFmtGridTransMercatorINGNumOSI::CLatLonFmtGridTransMercatorINGNumOSI()
    : CLatLonFmtGridTransMercatorINGNum(L"Ord Svy of Ireland Grid (Numeric)", L"OSI")
{
}

CLatLonFmtGridTransMercatorINGRefOSI::CLatLonFmtGridTransMercatorINGRefOSI()
    : CLatLonFmtGridTransMercatorINGRef(L"Ord Svy of Ireland Grid", L"OSI")
{
}

} // namespace dag
