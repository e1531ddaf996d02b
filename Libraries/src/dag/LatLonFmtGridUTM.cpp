/*
 * Converts positions to and from UTM and MGRS references on several ellipsoids. GridFromGeo picks
 * zone and band and projects the point, and ValueToParts cuts the result to whole metres and
 * stores it as parts for Format or an editor. PartsToValue goes the other way: it rebuilds the
 * full northing and easting and lets CellPosition choose a point inside that metre cell. The MGRS
 * class reuses the UTM projection and adds its own zone exceptions and the lettered 100 km
 * squares. The classes at the end only supply axes, datum codes and a row offset.
 */
#include <dag/LatLonFmtGridUTM.h>

#include <dag/LatLonFmtGridTransMercator.h>
#include <env/ContextScope.h>
#include <pvcui/MultiWordFormat.h>
#include <winx/ErrorText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dag {

namespace {

constexpr const wchar_t* kUnitName = L"LatLonFmtGridUTM";
constexpr int kEastLine = 301;
constexpr int kWestLine = 302;
constexpr int kNorthLine = 309;
constexpr int kSouthLine = 311;

// Scale on the central meridian. The false easting keeps eastings west of that meridian positive,
// and the southern false northing does the same for northings south of the equator.
constexpr double kScale = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kSouthernFalseNorthing = 10000000.0;

constexpr const wchar_t* kBands = L"CDEFGHJKLMNPQRSTUVWX";
// Columns use all 24 letters, rows only the first 20, A to V.
constexpr const wchar_t* kSquareLetters = L"ABCDEFGHJKLMNPQRSTUVWXYZ";

using P = pvcui::CLatLonFormatter::PartType;

bool ReadPart(const pvcui::CLatLonFormatter::CParts& parts, P type, int32_t& value)
{
    // On false the value is left at NotSet, so callers must not go on to use it.
    value = parts.Get(type);
    return value != mfcx::CMultiWordFormatter::NotSet;
}

bool InUtmLatitudes(double latitude)
{
    // Both limits are included, and NaN fails the test.
    return latitude >= -80.0 && latitude <= 84.0;
}

// Which rows g (0..19) a band refuses and how the 2000 km cycle is fixed.
struct SBandRows {
    bool allowOnly;     // true: only lo..hi allowed; false: lo..hi refused
    int lo, hi;
    int cycleFrom;      // b + 2000 km below this row; -1 for no cycle step
    double add;
};

// Row letters repeat every 2000 km, so the band must tell which repeat is meant. In band 16 (U)
// row 14 gives 1400000 + 4000000 = 5400000, row 1 gives 100000 + 2000000 + 4000000 = 6100000, and
// rows 7 to 9 are refused. Entries follow the order of kBands.
constexpr SBandRows kBandRows[20] = {
    {false, 3, 6, 3, 0.0},          {false, 12, 16, 12, 0.0},      {false, 1, 4, 1, 2000000.0},
    {false, 10, 13, 10, 2000000.0}, {true, 3, 18, -1, 4000000.0},  {false, 8, 11, 8, 4000000.0},
    {true, 1, 16, -1, 6000000.0},   {false, 5, 9, 5, 6000000.0},   {false, 14, 18, 14, 6000000.0},
    {false, 3, 7, 3, 8000000.0},    {true, 0, 12, -1, 0.0},        {true, 6, 19, -1, 0.0},
    {false, 10, 13, 10, 0.0},       {true, 3, 18, -1, 2000000.0},  {false, 8, 11, 8, 2000000.0},
    {true, 1, 16, -1, 4000000.0},   {false, 7, 9, 7, 4000000.0},   {false, 15, 18, 15, 4000000.0},
    {false, 3, 7, 3, 6000000.0},    {false, 17, 17, 17, 6000000.0}};

// Shared by the UTM and MGRS classes for this ellipsoid, so both accept the same datum codes.
const wchar_t* const kInternational1924Codes[] = {
    L"AIN", L"ASC", L"ASQ", L"ATF", L"BID", L"BOO", L"CAI", L"CAO", L"CHI", L"CHU", L"COA", L"DOB", L"EAS",
    L"EUR", L"EUS", L"FLO", L"GAA", L"GEO", L"GIZ", L"GRA", L"HIT", L"HJO", L"HKD", L"HTN", L"IBE", L"ISG",
    L"IST", L"JOH", L"KEG", L"KUS", L"MID", L"MOD", L"NAP", L"PIT", L"PLN", L"POS", L"PRP", L"QAT", L"QUO",
    L"REU", L"SAE", L"SAO", L"SAP", L"SGM", L"SHB", L"TDC", L"TRN", L"WAK", L"ZAN"};

// Semi-major and semi-minor axes in metres.
constexpr double kBesselA = 6377397.155, kBesselB = 6356078.962818189;
constexpr double kNamibiaA = 6377483.865, kNamibiaB = 6356165.382966326;
constexpr double kWgs84A = 6378137.0, kWgs84B = 6356752.314245179;
// Goes with kWgs84A; the two minor axes differ by only about 0.1 mm.
constexpr double kGrs80B = 6356752.314140356;
constexpr double kIntlA = 6378388.0, kIntlB = 6356911.9461279465;

} // namespace

// ---------------------------------------------------------------------------
// UTM

CLatLonFmtGridUTM::CLatLonFmtGridUTM(double a, double b, std::initializer_list<const wchar_t*> datumCodes,
                                     bool centralMeridian, bool nextZone)
    : m_a(a), m_b(b), m_centralMeridian(centralMeridian), m_nextZone(nextZone)
{
    for (const wchar_t* code : datumCodes)
        m_datumCodes.insert(code);
}

std::wstring CLatLonFmtGridUTM::Name() const
{
    // The central meridian variant has the same name, so the name alone does not tell the two
    // layouts apart.
    return m_nextZone ? L"UTM (next zone)" : L"UTM";
}

bool CLatLonFmtGridUTM::IsValidAt(const pvc::CGeoPoint& point) const
{
    // Only the latitude limits validity; Zone brings every longitude into 1 to 60.
    return point.IsDefined() && InUtmLatitudes(point.Lat());
}

int CLatLonFmtGridUTM::Zone(double, double longitude) const
{
    // Longitude 3 gives 189 / 6 = 31.5 and so zone 31. Longitude 180 gives 61 and is brought back
    // to 60. The latitude is unused here, but the MGRS version needs it.
    const double z = std::trunc((longitude + 186.0) / 6.0);
    if (z > 60.0)
        return 60;
    // Negated so that NaN also ends in zone 1 and never reaches the cast.
    if (!(z >= 2.0))
        return 1;
    return static_cast<int>(z);
}

double CLatLonFmtGridUTM::MeridianArc(double phi, double phi0) const
{
    return CLatLonFmtGridTransMercator::MeridianArc(m_a, m_b, kScale, phi, phi0);
}

CLatLonFmtGridUTM::SGridValue CLatLonFmtGridUTM::GridFromGeo(double latitude, double longitude) const
{
    SGridValue v;
    // Bands of latitudes below 80 S (which no format shows) stay at C.
    v.band = latitude >= 72.0 ? 19 : latitude > -80.0 ? static_cast<int>(std::trunc((latitude + 80.0) * 0.125)) : 0;
    v.zone = Zone(latitude, longitude);
    double lonUsed = longitude;
    if (m_nextZone) {
        // 40 km expressed in degrees of longitude at this latitude, with 111.12 km to a degree on
        // the equator. There h is 0.36, so longitude 5.8 reaches 6.16 and takes zone 32 instead of
        // 31.
        const double h = 40.0 / (std::cos(latitude * pvc::DegreesToRadians) * 111.12);
        double l = longitude + h;
        const bool eastWrapped = l >= 180.0;
        // The shifted longitude has to return to the normal range before Zone sees it, or the step
        // from zone 60 to zone 1 would be missed.
        if (eastWrapped)
            l -= 360.0;
        const int east = Zone(latitude, l);
        if (east != v.zone) {
            v.zone = east;
            // Keeps the longitude next to the new central meridian. At 179.9 the point moves to
            // zone 1, whose meridian is -177, and is projected from -180.1, which is 3.1 degrees
            // away rather than 356.9.
            lonUsed = eastWrapped ? longitude - 360.0 : longitude;
        } else {
            // West is tried only when the east side stays in the same zone, so east wins if both
            // neighbours are within reach.
            double u = longitude - h;
            const bool westWrapped = u < -180.0;
            if (westWrapped)
                u += 360.0;
            const int west = Zone(latitude, u);
            if (west != v.zone) {
                v.zone = west;
                lonUsed = westWrapped ? longitude + 360.0 : longitude;
            }
        }
    }
    // Zone 1 has its central meridian at -177, zone 31 at 3.
    const double centralMeridian = 6.0 * v.zone - 183.0;
    double dn = 0.0, de = 0.0;
    CLatLonFmtGridTransMercator::Forward(m_a, m_b, kScale, 0.0, latitude * pvc::DegreesToRadians,
                                         (lonUsed - centralMeridian) * pvc::DegreesToRadians, dn, de);
    v.northing = dn + (latitude < 0.0 ? kSouthernFalseNorthing : 0.0);
    v.easting = de + kFalseEasting;
    return v;
}

void CLatLonFmtGridUTM::GeoFromGrid(int zone, bool northern, double northing, double easting, double& latitude,
                                    double& longitude) const
{
    // Takes off what GridFromGeo added south of the equator, so R is negative there.
    const double R = northern ? northing : northing - kSouthernFalseNorthing;
    double phi = 0.0, P = 0.0;
    CLatLonFmtGridTransMercator::Inverse(m_a, m_b, kScale, 0.0, R, easting - kFalseEasting, phi, P);
    latitude = phi * pvc::RadiansToDegrees;
    longitude = 6.0 * zone - 183.0 + P * pvc::RadiansToDegrees;
    // Zones 1 and 60 can overshoot the 180 degree meridian; the result is kept from -180 up to,
    // but not including, 180.
    if (longitude < -180.0)
        longitude += 360.0;
    else if (longitude >= 180.0)
        longitude -= 360.0;
}

bool CLatLonFmtGridUTM::CellPosition(int zone, bool northern, double northing, double easting, double& latitude,
                                     double& longitude) const
{
    // The parts were cut to whole metres, so the centre of the cell is the usual answer.
    GeoFromGrid(zone, northern, northing + 0.5, easting + 0.5, latitude, longitude);
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    if (InUtmLatitudes(latitude))
        return true;
    // Positions written on the band's limit fall in cells whose centre may lie
    // a fraction of a metre beyond it. Such a cell reaches into the band at a
    // corner: walk from that corner towards the centre up to the limit, which
    // keeps the position inside the cell.
    for (const double dn : {0.0, 1.0}) {
        // The four corners are tried in turn, and the first one within the limits is used.
        for (const double de : {0.0, 1.0}) {
            // t = 0 at the corner, 1 at the centre.
            auto at = [&](double t, double& lat, double& lon) {
                GeoFromGrid(zone, northern, northing + dn + t * (0.5 - dn), easting + de + t * (0.5 - de), lat, lon);
                return std::isfinite(lat) && InUtmLatitudes(lat);
            };
            double lat = 0.0, lon = 0.0;
            // A corner outside the limits gives no starting point for the search.
            if (!at(0.0, lat, lon))
                continue;
            double inside = 0.0, outside = 1.0;
            // Halving 48 times closes in on the limit; inside always holds a t that passed the
            // test.
            for (int i = 0; i < 48; ++i) {
                const double t = (inside + outside) / 2.0;
                (at(t, lat, lon) ? inside : outside) = t;
            }
            // Computed again because the last t tried may have been outside. The clamp then guards
            // against rounding at the limit.
            at(inside, latitude, longitude);
            latitude = std::clamp(latitude, -80.0, 84.0);
            // The lambda tests only the latitude, so the longitude is checked here.
            return std::isfinite(longitude);
        }
    }
    return false;
}

void CLatLonFmtGridUTM::Layout(CA& words) const
{
    // ValueToParts must fill the same pair of parts as chosen here: GridZone2 with LatHemisphere,
    // or GridZone1 with GridLatitudeBand.
    words.AddPart(m_centralMeridian ? GridZone2 : GridZone1, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(m_centralMeridian ? LatHemisphere : GridLatitudeBand, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridCoordinate5, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridCoordinate4, false, false);
}

bool CLatLonFmtGridUTM::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    if (!IsValidAt(point))
        return false;
    const SGridValue v = GridFromGeo(point.Lat(), point.Lon());
    int32_t n = 0, e = 0;
    if (!TruncateToInt32(v.northing, n) || !TruncateToInt32(v.easting, e))
        return false;
    if (m_centralMeridian) {
        // GridZone2 counts from 0, so zone 31 is stored as 30; PartsToValue adds the 1 back.
        parts.Set(GridZone2, v.zone - 1);
        // Bands 0 to 9 lie south of the equator, which is stored as 1.
        parts.Set(LatHemisphere, v.band < 10 ? 1 : 0);
    } else {
        parts.Set(GridZone1, v.zone);
        parts.Set(GridLatitudeBand, v.band);
    }
    // Northing goes into GridCoordinate4 and easting into GridCoordinate5, although the easting is
    // shown first.
    parts.Set(GridCoordinate4, n);
    parts.Set(GridCoordinate5, e);
    return true;
}

bool CLatLonFmtGridUTM::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    bool northern = true;
    int32_t zone = 0, n = 0, e = 0, v = 0;
    if (m_centralMeridian) {
        if (!ReadPart(parts, LatHemisphere, v) || !ReadPart(parts, GridZone2, zone))
            return false;
        // The hemisphere is all the band is used for here; the full northing already fixes the
        // latitude, so a band letter that does not match it is not refused.
        northern = v == 0;
        zone += 1;
    } else {
        if (!ReadPart(parts, GridLatitudeBand, v) || !ReadPart(parts, GridZone1, zone))
            return false;
        northern = v > 9;
    }
    // A zone outside 1..60 names no meridian of the earth.
    if (zone < 1 || zone > 60)
        return false;
    if (!ReadPart(parts, GridCoordinate4, n) || !ReadPart(parts, GridCoordinate5, e))
        return false;
    double latitude = 0.0, longitude = 0.0;
    if (!CellPosition(zone, northern, n, e, latitude, longitude))
        return false;
    point.Set(latitude, longitude);
    return true;
}

void CLatLonFmtGridUTM::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                               bool longitude) const
{
    text.clear();
    CParts parts;
    if (!ValueToParts(parts, point))
        return;
    if (m_centralMeridian) {
        const int32_t z = parts.Get(GridZone2);
        if (longitude) {
            wchar_t degrees[16];
            // z counts from 0, so z = 30 gives 3 and is written E003, while z = 29 gives -3 and is
            // written W003.
            std::swprintf(degrees, 16, L"%03d", std::abs(6 * z - 177));
            const std::wstring pattern = z > 29 ? env::TranslateText(L"E%1", kUnitName, kEastLine)
                                                : env::TranslateText(L"W%1", kUnitName, kWestLine);
            FormatString1(text, pattern, degrees);
            if (latitude)
                text += L' ';
        }
        if (latitude)
            text += parts.Get(LatHemisphere) != 0 ? env::TranslateText(L"S", kUnitName, kSouthLine)
                                                  : env::TranslateText(L"N", kUnitName, kNorthLine);
    } else {
        if (longitude) {
            text = pvcui::FormatZeroPadded(parts.Get(GridZone1), 2);
            if (latitude)
                text += L' ';
        }
        if (latitude)
            text += kBands[parts.Get(GridLatitudeBand)];
    }
    // The metres follow the zone and band in a second pass, so both flags together give a text
    // such as 32 U 0500000 5400000.
    if (longitude)
        text += L" " + pvcui::FormatZeroPadded(parts.Get(GridCoordinate5), 7);
    if (latitude)
        text += L" " + pvcui::FormatZeroPadded(parts.Get(GridCoordinate4), 7);
}

// ---------------------------------------------------------------------------
// MGRS

CLatLonFmtGridMGRS::CLatLonFmtGridMGRS(double a, double b, std::initializer_list<const wchar_t*> datumCodes,
                                       bool nextZone, int rowOffset)
    : CLatLonFmtGridUTM(a, b, datumCodes, false, nextZone), m_rowOffset(rowOffset)
{
}

std::wstring CLatLonFmtGridMGRS::Name() const
{
    return m_nextZone ? L"MGRS (next zone)" : L"MGRS";
}

int CLatLonFmtGridMGRS::Zone(double latitude, double longitude) const
{
    // Starts from the regular 6 degree zone and then applies the exceptions: at 60 N, 5 E zone 31
    // becomes 32.
    const int z = CLatLonFmtGridUTM::Zone(latitude, longitude);
    if (z == 31 && latitude >= 56.0 && latitude <= 64.0 && longitude >= 3.0)
        return 32;
    // Zones 32, 34 and 36 are not used this far north; each is split at its central meridian
    // between its neighbours. At 75 N longitude 8 goes to zone 31 and longitude 10 to zone 33.
    if (latitude >= 72.0 && latitude <= 84.0) {
        if (z == 32)
            return longitude >= 9.0 ? 33 : 31;
        if (z == 34)
            return longitude >= 21.0 ? 35 : 33;
        if (z == 36)
            return longitude >= 33.0 ? 37 : 35;
    }
    return z;
}

void CLatLonFmtGridMGRS::Layout(CA& words) const
{
    words.AddPart(GridZone1, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridLatitudeBand, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridSquare3, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridReferenceDigits1, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(GridReferenceDigits2, false, false);
}

bool CLatLonFmtGridMGRS::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    if (!IsValidAt(point))
        return false;
    const SGridValue v = GridFromGeo(point.Lat(), point.Lon());
    int32_t n = 0, e = 0;
    if (!TruncateToInt32(v.northing, n) || !TruncateToInt32(v.easting, e))
        return false;
    // The lettering repeats every six zones; set is 0 for zone 1 and 1 for zone 32.
    const int set = (v.zone + 5) % 6;
    // Column letters start at 100 km easting and move on by 8 from set to set, starting over after
    // three sets. In zone 32 easting 500000 gives 4 + 8 = 12, letter N.
    int column = (e - 100000) / 100000;
    if (set == 1 || set == 4)
        column += 8;
    else if (set == 2 || set == 5)
        column += 16;
    // Rows repeat every 2000 km and start five letters later in odd sets. Northing 5400000 leaves
    // 1400000, row 14, and in zone 32 that becomes 19, letter V.
    int row = (n % 2000000) / 100000;
    if (set % 2 == 1)
        row = row < 15 ? row + 5 : row - 15;
    // A square beyond the letter columns has no reference to write.
    if (column < 0 || column > 23)
        return false;
    // Column and row share one number: column 12 and row 19 give 259, which is split again with /
    // 20 and % 20. The row offset is applied last, so reading must remove it first.
    parts.Set(GridSquare3, 20 * column + (row + m_rowOffset) % 20);
    parts.Set(GridReferenceDigits1, e % 100000);
    parts.Set(GridReferenceDigits2, n % 100000);
    parts.Set(GridZone1, v.zone);
    parts.Set(GridLatitudeBand, v.band);
    return true;
}

bool CLatLonFmtGridMGRS::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    int32_t zone = 0, square = 0, e = 0, n = 0, band = 0;
    if (!ReadPart(parts, GridZone1, zone) || !ReadPart(parts, GridSquare3, square) ||
        !ReadPart(parts, GridReferenceDigits1, e) || !ReadPart(parts, GridReferenceDigits2, n) ||
        !ReadPart(parts, GridLatitudeBand, band))
        return false;
    if (zone < 1 || zone > 60 || square < 0)
        return false;
    const int set = (zone + 5) % 6;
    // Undoes the steps of ValueToParts in reverse order, first the row offset and then the shift
    // of odd sets. With offset 0 and zone 32, square 259 gives 19 and then 14.
    int g = square % 20 - m_rowOffset;
    if (g < 0)
        g += 20;
    if (set % 2 == 1)
        g = g < 5 ? g + 15 : g - 5;
    int column = square / 20;
    if (set == 1 || set == 4)
        column -= 8;
    else if (set == 2 || set == 5)
        column -= 16;
    // A set uses only eight columns, so a letter belonging to another set is refused here.
    if (column < 0 || column > 7)
        return false;
    // Only the position within the 2000 km cycle so far; the band supplies the rest.
    double northing = 100000.0 * g + n;
    if (band >= 0 && band <= 19) {
        const SBandRows& rows = kBandRows[band];
        const bool inRange = g >= rows.lo && g <= rows.hi;
        // Equal flags mean the row is accepted: inside the range when only that range is allowed,
        // outside it when the range is refused.
        if (rows.allowOnly != inRange)
            return false;
        if (rows.cycleFrom >= 0 && g < rows.cycleFrom)
            northing += 2000000.0;
        northing += rows.add;
    }
    // The column counts from 100 km, hence the + 1: column 4 means 500000.
    const double easting = static_cast<double>(e) + 100000.0 * (column + 1);
    double latitude = 0.0, longitude = 0.0;
    // Bands from 10 (N) upwards lie north of the equator.
    if (!CellPosition(zone, band >= 10, northing, easting, latitude, longitude))
        return false;
    point.Set(latitude, longitude);
    return true;
}

void CLatLonFmtGridMGRS::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude,
                                bool longitude) const
{
    text.clear();
    CParts parts;
    if (!ValueToParts(parts, point))
        return;
    const int32_t square = parts.Get(GridSquare3);
    // Zone, band and square are written whatever the flags say, since they belong to both
    // directions; the flags only choose the digits.
    text = pvcui::FormatZeroPadded(parts.Get(GridZone1), 2);
    text += L' ';
    text += kBands[parts.Get(GridLatitudeBand)];
    text += L' ';
    text += kSquareLetters[square / 20];
    text += kSquareLetters[square % 20];
    if (longitude)
        text += L" " + pvcui::FormatZeroPadded(parts.Get(GridReferenceDigits1), 5);
    if (latitude)
        text += L" " + pvcui::FormatZeroPadded(parts.Get(GridReferenceDigits2), 5);
}

// ---------------------------------------------------------------------------
// Ellipsoids

CLatLonFmtGridUTM_Bessel1841::CLatLonFmtGridUTM_Bessel1841(bool centralMeridian, bool nextZone)
    : CLatLonFmtGridUTM(kBesselA, kBesselB, {L"BAT", L"CCD", L"MAS", L"TOY"}, centralMeridian, nextZone)
{
}

CLatLonFmtGridUTM_Bessel1841Namibia::CLatLonFmtGridUTM_Bessel1841Namibia(bool centralMeridian, bool nextZone)
    : CLatLonFmtGridUTM(kBesselA, kBesselB, {L"SCK"}, centralMeridian, nextZone)
{
}

CLatLonFmtGridUTM_GRS80::CLatLonFmtGridUTM_GRS80(bool centralMeridian, bool nextZone)
    : CLatLonFmtGridUTM(kWgs84A, kWgs84B, {L"NAR"}, centralMeridian, nextZone)
{
}

CLatLonFmtGridUTM_International1924::CLatLonFmtGridUTM_International1924(bool centralMeridian, bool nextZone)
    : CLatLonFmtGridUTM(kIntlA, kIntlB, {}, centralMeridian, nextZone)
{
    // The base constructor gets an empty list, so the codes are added from the shared table here.
    for (const wchar_t* code : kInternational1924Codes)
        m_datumCodes.insert(code);
}

CLatLonFmtGridUTM_WGS84::CLatLonFmtGridUTM_WGS84(bool centralMeridian, bool nextZone)
    : CLatLonFmtGridUTM(kWgs84A, kWgs84B, {L"WGE"}, centralMeridian, nextZone)
{
}

// The row offset of 10 moves the row letters halfway round the cycle of 20: row 0 is written L
// instead of A.
CLatLonFmtGridMGRS_Bessel1841::CLatLonFmtGridMGRS_Bessel1841(bool nextZone)
    : CLatLonFmtGridMGRS(kBesselA, kBesselB, {L"BAT", L"CCD", L"MAS", L"TOY"}, nextZone, 10)
{
}

CLatLonFmtGridMGRS_Bessel1841Namibia::CLatLonFmtGridMGRS_Bessel1841Namibia(bool nextZone)
    : CLatLonFmtGridMGRS(kNamibiaA, kNamibiaB, {L"SCK"}, nextZone, 10)
{
}

CLatLonFmtGridMGRS_GRS80::CLatLonFmtGridMGRS_GRS80(bool nextZone)
    : CLatLonFmtGridMGRS(kWgs84A, kGrs80B, {L"NAR"}, nextZone, 0)
{
}

// Row offset 0 leaves the row letters as the set defines them.
CLatLonFmtGridMGRS_International1924::CLatLonFmtGridMGRS_International1924(bool nextZone)
    : CLatLonFmtGridMGRS(kIntlA, kIntlB, {}, nextZone, 0)
{
    for (const wchar_t* code : kInternational1924Codes)
        m_datumCodes.insert(code);
}

CLatLonFmtGridMGRS_WGS84::CLatLonFmtGridMGRS_WGS84(bool nextZone)
    : CLatLonFmtGridMGRS(kWgs84A, kWgs84B, {L"WGE"}, nextZone, 0)
{
}

} // namespace dag
