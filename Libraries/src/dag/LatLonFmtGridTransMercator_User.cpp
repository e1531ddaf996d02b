/*
 * Limits a transverse Mercator grid to a latitude and longitude box chosen by the user, and shows
 * positions in it as whole-metre easting and northing padded to seven digits. SetArea projects the
 * box into northing and easting limits, so the projection parameters must be in place before it
 * runs, and it must run again after they change. The grid class leaves conversion, validity and
 * formatting to m_area and passes itself in to do the projecting. A position must pass both the
 * box and the grid limits, whichever way it is converted.
 */
#include <dag/LatLonFmtGridTransMercator_User.h>

#include <pvc/DatumTexts.h>
#include <pvcui/MultiWordFormat.h>
#include <qvx/ProfileString.h>

#include <algorithm>
#include <cmath>

namespace dag {

namespace {

using P = pvcui::CLatLonFormatter::PartType;

// Added to a negative coordinate so that it can be written without a sign: -100 becomes 9999900.
constexpr int64_t kWrap = 10000000;
// Used for both signs, so limits run from -2147483647 to 2147483647 and negating one cannot
// overflow.
constexpr int64_t kLimit = 2147483647;

double Clamp(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// |v| truncated, negated when negative is set; kept inside 32 bits.
int64_t SignedOffset(double magnitude, bool negative)
{
    int32_t t = 0;
    const double m = std::fabs(magnitude);
    // A magnitude that TruncateToInt32 refuses counts as kLimit, which makes that limit as wide as
    // 32 bits allow.
    const int64_t v = TruncateToInt32(m, t) ? t : kLimit;
    return negative ? -v : v;
}

// Callers add up in 64 bits and cut back only here, so a sum of offset, margin and false origin
// cannot wrap round.
int32_t ClampRange(int64_t v)
{
    return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

} // namespace

bool CUserGridArea::IsInBox(const pvc::CGeoPoint& point) const
{
    if (point.IsUndefined())
        return false;
    const double lat = point.Lat(), lon = point.Lon();
    return minLat <= lat && lat <= maxLat && minLon <= lon && lon <= maxLon;
}

bool CUserGridArea::IsInGridRange(double northing, double easting) const
{
    // The negated form also refuses NaN, which fails these comparisons; the test below would let
    // it through.
    if (!(northing >= -2147483647.0 && northing <= 2147483647.0 && easting >= -2147483647.0 &&
          easting <= 2147483647.0))
        return false;
    return !(northing > maxN || easting > maxE || northing < minN || easting < minE);
}

void CUserGridArea::SetArea(const CLatLonFmtGrid& grid, double lat1, double lat2, double lon1, double lon2,
                            double falseNorthing, double falseEasting, int marginDivisor)
{
    // The corners may come in either order; sorting them here keeps min <= max for IsInBox.
    maxLat = Clamp(std::max(lat1, lat2), -90.0, 90.0);
    minLat = Clamp(std::min(lat1, lat2), -90.0, 90.0);
    maxLon = Clamp(std::max(lon1, lon2), -180.0, 180.0);
    minLon = Clamp(std::min(lon1, lon2), -180.0, 180.0);

    pvc::CGeoPoint origin;
    grid.Origin(origin);
    const double latO = origin.Lat(), lonO = origin.Lon();
    double No = 0.0, Eo = 0.0, Nn = 0.0, Ns = 0.0, Ee = 0.0, Ew = 0.0, unused = 0.0;
    grid.GridFromGeo(No, Eo, origin);
    // Northings are measured along the origin's meridian and eastings along its parallel.
    grid.GridFromGeo(Nn, unused, pvc::CGeoPoint(maxLat, lonO));
    grid.GridFromGeo(Ns, unused, pvc::CGeoPoint(minLat, lonO));
    grid.GridFromGeo(unused, Ee, pvc::CGeoPoint(latO, maxLon));
    grid.GridFromGeo(unused, Ew, pvc::CGeoPoint(latO, minLon));

    // The sign comes from where the origin lies, not from the projected difference. With the
    // origin inside the box t is positive and v negative; north of the box both are negative.
    const int64_t t = SignedOffset(Nn - No, latO > maxLat);
    const int64_t v = SignedOffset(No - Ns, latO > minLat);
    const int64_t u = SignedOffset(Ee - Eo, lonO > maxLon);
    const int64_t w = SignedOffset(Eo - Ew, lonO > minLon);

    int32_t fn = 0, fe = 0;
    TruncateToInt32(falseNorthing, fn);
    TruncateToInt32(falseEasting, fe);
    // t - v is the box height and u - w its width; a share of each widens both sides. With t =
    // 200000, v = -100000 and divisor 4 the margin is 75000, giving fn + 275000 and fn - 175000.
    // The divisor must not be zero.
    const int64_t mN = (t - v) / marginDivisor;
    const int64_t mE = (u - w) / marginDivisor;
    maxN = ClampRange(fn + t + mN);
    minN = ClampRange(fn + v - mN);
    maxE = ClampRange(fe + u + mE);
    minE = ClampRange(fe + w - mE);
}

void CUserGridArea::Layout(pvcui::CLatLonFormatter::CA& words)
{
    // Easting comes before northing, the order in which Format writes them.
    words.AddPart(P::GridCoordinate3, false, false);
    words.AddText(P::LiteralText, L" ");
    words.AddPart(P::GridCoordinate4, false, false);
}

bool CUserGridArea::ValueToParts(const CLatLonFmtGrid& grid, pvcui::CLatLonFormatter::CParts& parts,
                                 const pvc::CGeoPoint& point) const
{
    if (!IsInBox(point))
        return false;
    double northing = 0.0, easting = 0.0;
    grid.GridFromGeo(northing, easting, point);
    if (!IsInGridRange(northing, easting))
        return false;
    int32_t n = 0, e = 0;
    if (!TruncateToInt32(northing, n) || !TruncateToInt32(easting, e))
        return false;
    // Parts hold no negative numbers from here for coordinates above -kWrap; PartsToValue takes
    // the wrap off again.
    parts.Set(P::GridCoordinate4, static_cast<int32_t>(n < 0 ? n + kWrap : n));
    parts.Set(P::GridCoordinate3, static_cast<int32_t>(e < 0 ? e + kWrap : e));
    return true;
}

bool CUserGridArea::PartsToValue(const CLatLonFmtGrid& grid, pvc::CGeoPoint& point,
                                 const pvcui::CLatLonFormatter::CParts& parts) const
{
    const int32_t pn = parts.Get(P::GridCoordinate4), pe = parts.Get(P::GridCoordinate3);
    if (pn == mfcx::CMultiWordFormatter::NotSet || pe == mfcx::CMultiWordFormatter::NotSet)
        return false;
    int64_t n = pn, e = pe;
    // The dividing line is halfway between maxN and kWrap. With maxN = 600000 it is 5300000, so
    // 9999900 is read as -100 while 600000 stays. The sum needs 64 bits because maxN may be close
    // to kLimit.
    if (n > (static_cast<int64_t>(maxN) + kWrap) / 2)
        n -= kWrap;
    if (e > (static_cast<int64_t>(maxE) + kWrap) / 2)
        e -= kWrap;
    // Half a metre makes up for truncation: 1234 is read as 1234.5, the middle of its metre.
    const double northing = static_cast<double>(n) + 0.5, easting = static_cast<double>(e) + 0.5;
    if (!IsInGridRange(northing, easting))
        return false;
    grid.GeoFromGrid(point, northing, easting);
    // The grid limits include the margin, so the result still has to be tested against the box
    // itself.
    return IsInBox(point);
}

void CUserGridArea::Format(const CLatLonFmtGrid& grid, std::wstring& text, const pvc::CGeoPoint& point,
                           bool latitude, bool longitude) const
{
    // Cleared first, so a position outside the area gives an empty text.
    text.clear();
    pvcui::CLatLonFormatter::CParts parts;
    if (!ValueToParts(grid, parts, point))
        return;
    if (longitude)
        text = pvcui::FormatZeroPadded(parts.Get(P::GridCoordinate3), 7);
    if (latitude) {
        if (longitude)
            text += L' ';
        text += pvcui::FormatZeroPadded(parts.Get(P::GridCoordinate4), 7);
    }
}

// ---------------------------------------------------------------------------

CLatLonFmtGridTransMercator_User::CLatLonFmtGridTransMercator_User(const std::wstring& name)
    : CLatLonFmtGridTransMercator(name, GetTextTableEntry(0), 6378137.0, 6356752.314245179, 0.996, 0.5, 0.5,
                                  500000.0, 500000.0)
{
}

CLatLonFmtGridTransMercator_User::CLatLonFmtGridTransMercator_User(const std::wstring& name,
                                                                   const std::wstring& datumCode, double a, double b,
                                                                   double F0, double lat0, double lon0, double N0,
                                                                   double E0)
    : CLatLonFmtGridTransMercator(name, datumCode, a, b, F0, lat0, lon0, N0, E0)
{
}

bool CLatLonFmtGridTransMercator_User::IsValidAt(const pvc::CGeoPoint& point) const
{
    // The parts are thrown away; running the full conversion keeps this test in step with
    // ValueToParts.
    CParts parts;
    return m_area.ValueToParts(*this, parts, point);
}

bool CLatLonFmtGridTransMercator_User::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    return m_area.ValueToParts(*this, parts, point);
}

bool CLatLonFmtGridTransMercator_User::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    return m_area.PartsToValue(*this, point, parts);
}

void CLatLonFmtGridTransMercator_User::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                                              bool longitude) const
{
    m_area.Format(*this, text, point, latitude, longitude);
}

void CLatLonFmtGridTransMercator_User::SetArea(double lat1, double lat2, double lon1, double lon2)
{
    // The divisor 4 allows a quarter of the box height and width beyond each side.
    m_area.SetArea(*this, lat1, lat2, lon1, lon2, m_N0, m_E0, 4);
}

void CLatLonFmtGridTransMercator_User::Persist(qvx::CProfileString& profile, bool write)
{
    if (write) {
        profile << 1;
        CLatLonFmtGridTransMercator::Persist(profile, true);
        // Only the box is stored; the grid limits are worked out again on reading. The order must
        // match the reads below.
        profile << m_area.minLat << m_area.maxLat << m_area.minLon << m_area.maxLon;
        return;
    }
    int version = 0;
    profile >> version;
    // Any other version leaves the grid and its area untouched.
    if (version != 1)
        return;
    // Must come before SetArea, which projects through this grid and uses m_N0 and m_E0.
    CLatLonFmtGridTransMercator::Persist(profile, false);
    double lat1 = 0.0, lat2 = 0.0, lon1 = 0.0, lon2 = 0.0;
    profile >> lat1 >> lat2 >> lon1 >> lon2;
    SetArea(lat1, lat2, lon1, lon2);
}

} // namespace dag
