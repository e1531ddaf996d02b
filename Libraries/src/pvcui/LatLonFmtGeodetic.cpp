/*
 * Writes a latitude and longitude as text in one of several degree, minute and second shapes, and
 * turns edited parts back into a point. Each coordinate is scaled to a whole count of the smallest
 * unit shown, split into parts by integer division, and then written out by Word or joined again
 * by JoinCoordinate. Latitude and longitude share this code, with the longitude parts reached by
 * adding LonOffset to the latitude ones. The shape steers the scale, split, join, name, text and
 * layout in separate switches, so a change to one shape has to be carried through all of them.
 */
#include <pvcui/LatLonFmtGeodetic.h>

#include <env/ContextScope.h>
#include <pvcui/MultiWordFormat.h>

#include <cmath>

namespace pvcui {

namespace {

constexpr const wchar_t* kLatLonFmtGeodeticUnit = L"LatLonFmtGeodetic";
constexpr int kEastLine = 27;
constexpr int kWestLine = 28;
constexpr int kNorthLine = 29;
constexpr int kSouthLine = 30;

constexpr wchar_t kDegree = L'\u00B0';

// value x units rounded half away from zero into a count; a value with no
// position (NaN) counts 0, and counts are kept inside 32 bits.
int32_t RoundToUnits(double value, int32_t units)
{
    double x = value * units;
    // NaN has to be caught first: it fails both range comparisons below and would reach the
    // integer cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    // The cast below truncates toward zero, so the half is added away from zero: 2.4 becomes 2.9
    // and gives 2, while -2.5 becomes -3.0 and gives -3.
    x = x >= 0.0 ? x + 0.5 : x - 0.5;
    if (x >= 2147483647.0)
        return INT32_MAX;
    // The low end stops at -INT32_MAX rather than INT32_MIN, so SplitCoordinate can negate the
    // count without overflow.
    if (x <= -2147483647.0)
        return -INT32_MAX;
    return static_cast<int32_t>(x);
}

using P = CLatLonFormatter::PartType;

// Offset 0 gives the latitude part itself and LonOffset its longitude twin. This holds only while
// the enum lists the longitude parts in the same order and spacing as the latitude parts.
P At(P latitudePart, int lonOffset)
{
    return static_cast<P>(latitudePart + lonOffset);
}

} // namespace

// Neither reads nor writes, so the archive position stays where it was.
void CLatLonFormatter::SerializeSettings(plat::mfc::CArchive&, bool) {}

// Returns the caller's own string, so the call can stand inside a larger expression without
// another copy.
std::wstring& FormatLatLon(const pvc::CGeoPoint& point, std::wstring& text, const CLatLonFormatter& formatter,
                           bool latitude, bool longitude)
{
    formatter.Format(text, point, latitude, longitude);
    return text;
}

// The hemisphere letters are translated once, here, and Word reuses them; a formatter built
// earlier keeps the letters it was built with.
CLatLonFmtGeodetic::CLatLonFmtGeodetic(Shape shape, wchar_t decimalPoint, wchar_t minuteSymbol, wchar_t secondSymbol,
                                       bool symbolBeforeFraction)
    : m_shape(shape),
      m_decimalPoint(decimalPoint),
      m_minuteSymbol(minuteSymbol),
      m_secondSymbol(secondSymbol),
      m_symbolBeforeFraction(symbolBeforeFraction),
      m_north(env::TranslateText(L"N", kLatLonFmtGeodeticUnit, kNorthLine)),
      m_east(env::TranslateText(L"E", kLatLonFmtGeodeticUnit, kEastLine)),
      m_south(env::TranslateText(L"S", kLatLonFmtGeodeticUnit, kSouthLine)),
      m_west(env::TranslateText(L"W", kLatLonFmtGeodeticUnit, kWestLine))
{
}

// The text between whole minutes and their fraction. Lead and trail together place the minute mark
// exactly once: 30'.345 with the symbol before the fraction, 30.345' without.
std::wstring CLatLonFmtGeodetic::MinuteLead() const
{
    // The braces build a two-character string; parentheses would instead mean a repeat count
    // followed by a character.
    return m_symbolBeforeFraction ? std::wstring{m_minuteSymbol, m_decimalPoint} : std::wstring(1, m_decimalPoint);
}

std::wstring CLatLonFmtGeodetic::MinuteTrail() const
{
    return m_symbolBeforeFraction ? std::wstring() : std::wstring(1, m_minuteSymbol);
}

std::wstring CLatLonFmtGeodetic::SecondLead() const
{
    return m_symbolBeforeFraction ? std::wstring{m_secondSymbol, m_decimalPoint} : std::wstring(1, m_decimalPoint);
}

std::wstring CLatLonFmtGeodetic::SecondTrail() const
{
    return m_symbolBeforeFraction ? std::wstring() : std::wstring(1, m_secondSymbol);
}

// How many of the smallest displayed units make one degree. Tenths of a second give 60 x 60 x 10 =
// 36000, and steps of 0.05 minute give 60 x 20 = 1200. SplitCoordinate divides by the same
// numbers, so both must change together. Even the finest shape stays well inside 32 bits, at 180 x
// 1000000.
int32_t CLatLonFmtGeodetic::UnitsPerDegree() const
{
    switch (m_shape) {
    case Shape::DMMSS_S: return 36000;
    case Shape::DMMSS_SS: return 360000;
    case Shape::DMM_M5: return 1200;
    case Shape::DMM_MMM: return 60000;
    case Shape::DMM_MMMM: return 600000;
    case Shape::D_DDDDD: return 100000;
    case Shape::D_DDDDDD: return 1000000;
    }
    return 1;
}

// The marks are part of the name, so formatters of one shape with different symbols are told
// apart. With a point, an apostrophe and the symbol last, DMM_MMM is named D°MM.MMM'.
std::wstring CLatLonFmtGeodetic::Name() const
{
    const std::wstring dmm = std::wstring(L"D") + kDegree + L"MM";
    switch (m_shape) {
    case Shape::DMMSS_S: return dmm + m_minuteSymbol + L"SS" + SecondLead() + L"S" + SecondTrail();
    case Shape::DMMSS_SS: return dmm + m_minuteSymbol + L"SS" + SecondLead() + L"SS" + SecondTrail();
    case Shape::DMM_M5: return dmm + MinuteLead() + L"M5" + MinuteTrail();
    case Shape::DMM_MMM: return dmm + MinuteLead() + L"MMM" + MinuteTrail();
    case Shape::DMM_MMMM: return dmm + MinuteLead() + L"MMMM" + MinuteTrail();
    case Shape::D_DDDDD: return std::wstring(L"D") + m_decimalPoint + L"DDDDD" + kDegree;
    case Shape::D_DDDDDD: return std::wstring(L"D") + m_decimalPoint + L"DDDDDD" + kDegree;
    }
    return {};
}

// Takes a signed unit count apart, the sign going into the hemisphere part and the magnitude into
// the rest. For DMMSS_S, -450305 gives hemisphere 1, 450305 / 36000 = 12 degrees, 18305 / 600 = 30
// minutes, 305 / 10 = 30 seconds and a fraction of 5.
void CLatLonFmtGeodetic::SplitCoordinate(CParts& parts, int32_t n, int o) const
{
    // 1 stands for south or west. Zero counts as north or east, so a tiny negative value that
    // rounded to 0 loses its sign.
    parts[At(P::LatHemisphere, o)] = n < 0 ? 1 : 0;
    if (n < 0)
        n = -n;
    switch (m_shape) {
    case Shape::DMMSS_S:
        parts[At(P::LatDegrees, o)] = n / 36000;
        parts[At(P::LatMinutes, o)] = (n % 36000) / 600;
        parts[At(P::LatSeconds, o)] = (n % 36000 % 600) / 10;
        parts[At(P::LatSecondFraction1, o)] = (n % 36000 % 600) % 10;
        break;
    case Shape::DMMSS_SS:
        parts[At(P::LatDegrees, o)] = n / 360000;
        parts[At(P::LatMinutes, o)] = (n % 360000) / 6000;
        parts[At(P::LatSeconds, o)] = (n % 360000 % 6000) / 100;
        parts[At(P::LatSecondFraction2, o)] = (n % 360000 % 6000) % 100;
        break;
    case Shape::DMM_M5:
        parts[At(P::LatDegrees, o)] = n / 1200;
        parts[At(P::LatMinutes, o)] = (n % 1200) / 20;
        // The remainder counts 0.05 minute steps, and times 5 it becomes hundredths of a minute
        // from 0 to 95. A value of 12.51 degrees is 15012 units, which gives 12 degrees, 30
        // minutes and 60 hundredths.
        parts[At(P::LatMinuteFraction5Steps, o)] = (n % 1200 % 20) * 5;
        break;
    case Shape::DMM_MMM:
        parts[At(P::LatDegrees, o)] = n / 60000;
        parts[At(P::LatMinutes, o)] = (n % 60000) / 1000;
        parts[At(P::LatMinuteFraction3, o)] = n % 60000 % 1000;
        break;
    case Shape::DMM_MMMM:
        parts[At(P::LatDegrees, o)] = n / 600000;
        parts[At(P::LatMinutes, o)] = (n % 600000) / 10000;
        parts[At(P::LatMinuteFraction4, o)] = n % 600000 % 10000;
        break;
    case Shape::D_DDDDD:
        parts[At(P::LatDegrees, o)] = n / 100000;
        parts[At(P::LatDegreeFraction5, o)] = n % 100000;
        break;
    case Shape::D_DDDDDD:
        parts[At(P::LatDegrees, o)] = n / 1000000;
        parts[At(P::LatDegreeFraction6, o)] = n % 1000000;
        break;
    }
}

bool CLatLonFmtGeodetic::ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const
{
    // Rounding happens on the whole count before it is split, so a carry reaches the higher parts:
    // 1°59'59.96" in tenths of a second becomes 72000 and reads 2°00'00.0", never 60 seconds.
    const int32_t u = UnitsPerDegree();
    SplitCoordinate(parts, RoundToUnits(point.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees), u), 0);
    // The test for 180 uses the rounded count, so a longitude just short of it that rounds up,
    // such as 179.9999999 with five decimals, is turned to west as well.
    int32_t n = RoundToUnits(point.Lon(pvc::AngleUnits::Degrees), u);
    // 180° is always written as west.
    if (n == 180 * u)
        n = -180 * u;
    SplitCoordinate(parts, n, P::LonOffset);
    return true;
}

// The reverse of SplitCoordinate, summing the parts as degrees. The parts 12, 30, 30 and 5 of
// DMMSS_S give 12.508472, which is 450305 / 36000.
double CLatLonFmtGeodetic::JoinCoordinate(const CParts& parts, int o) const
{
    // Parts are read as they stand; the caller sets every part of the format.
    const double degrees = parts[At(P::LatDegrees, o)];
    const double minutes = parts[At(P::LatMinutes, o)];
    const double seconds = parts[At(P::LatSeconds, o)];
    double value = 0.0;
    switch (m_shape) {
    case Shape::DMMSS_S:
        value = ((minutes / 60.0 + degrees) + seconds / 3600.0) + parts[At(P::LatSecondFraction1, o)] / 36000.0;
        break;
    case Shape::DMMSS_SS:
        value = ((minutes / 60.0 + degrees) + seconds / 3600.0) + parts[At(P::LatSecondFraction2, o)] / 360000.0;
        break;
    case Shape::DMM_M5: {
        // The fraction snaps to a multiple of 0.05 minute.
        const double steps = parts[At(P::LatMinuteFraction5Steps, o)] / 5.0;
        // Hundredths typed by a user need not be multiples of 5: 37 gives 7.4 steps and becomes
        // 35, 38 gives 7.6 and becomes 40. A value of 98 becomes 100, which adds a full minute to
        // the sum.
        const double m = std::trunc(steps >= 0.0 ? steps + 0.5 : steps - 0.5) * 5.0;
        value = (minutes / 60.0 + degrees) + m / 6000.0;
        break;
    }
    case Shape::DMM_MMM:
        value = (minutes / 60.0 + degrees) + parts[At(P::LatMinuteFraction3, o)] / 60000.0;
        break;
    case Shape::DMM_MMMM:
        value = (minutes / 60.0 + degrees) + parts[At(P::LatMinuteFraction4, o)] / 600000.0;
        break;
    case Shape::D_DDDDD:
        value = parts[At(P::LatDegreeFraction5, o)] / 100000.0 + degrees;
        break;
    case Shape::D_DDDDDD:
        value = parts[At(P::LatDegreeFraction6, o)] / 1000000.0 + degrees;
        break;
    }
    // The sign is applied to the finished sum, so minutes and seconds count away from zero in both
    // hemispheres.
    return parts[At(P::LatHemisphere, o)] == 1 ? -value : value;
}

// Sets the point with geodetic latitude in degrees, the same kind and unit ValueToParts asks for,
// so a round trip does not change the latitude kind.
bool CLatLonFmtGeodetic::PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const
{
    point.Set(JoinCoordinate(parts, 0), JoinCoordinate(parts, P::LonOffset), pvc::LatitudeKinds::Geodetic,
              pvc::AngleUnits::Degrees, false);
    return true;
}

// Degrees are written without leading zeros, minutes and seconds with two digits, and the
// hemisphere letter follows directly, as in 5°07'03.4"N.
std::wstring CLatLonFmtGeodetic::Word(const CParts& parts, int o) const
{
    std::wstring w = FormatZeroPadded(parts[At(P::LatDegrees, o)], 1);
    const bool negative = parts[At(P::LatHemisphere, o)] == 1;
    // An offset of 0 is what marks the coordinate as latitude here and so selects between the N/S
    // and E/W letters.
    const std::wstring& h = o == 0 ? (negative ? m_south : m_north) : (negative ? m_west : m_east);
    switch (m_shape) {
    case Shape::DMMSS_S:
    case Shape::DMMSS_SS:
        w += kDegree;
        w += FormatZeroPadded(parts[At(P::LatMinutes, o)], 2);
        w += m_minuteSymbol;
        w += FormatZeroPadded(parts[At(P::LatSeconds, o)], 2);
        w += SecondLead();
        // Fractions are padded to their full width because they are digits after the point: 5
        // hundredths must read 05, since a bare 5 would mean five tenths.
        w += m_shape == Shape::DMMSS_S ? FormatZeroPadded(parts[At(P::LatSecondFraction1, o)], 1)
                                       : FormatZeroPadded(parts[At(P::LatSecondFraction2, o)], 2);
        w += SecondTrail();
        break;
    case Shape::DMM_M5:
    case Shape::DMM_MMM:
    case Shape::DMM_MMMM: {
        w += kDegree;
        w += FormatZeroPadded(parts[At(P::LatMinutes, o)], 2);
        w += MinuteLead();
        if (m_shape == Shape::DMM_M5)
            w += FormatZeroPadded(parts[At(P::LatMinuteFraction5Steps, o)], 2);
        else if (m_shape == Shape::DMM_MMM)
            w += FormatZeroPadded(parts[At(P::LatMinuteFraction3, o)], 3);
        else
            w += FormatZeroPadded(parts[At(P::LatMinuteFraction4, o)], 4);
        w += MinuteTrail();
        break;
    }
    case Shape::D_DDDDD:
    case Shape::D_DDDDDD:
        w += m_decimalPoint;
        w += m_shape == Shape::D_DDDDD ? FormatZeroPadded(parts[At(P::LatDegreeFraction5, o)], 5)
                                       : FormatZeroPadded(parts[At(P::LatDegreeFraction6, o)], 6);
        w += kDegree;
        break;
    }
    return w + h;
}

// Replaces any earlier text. With neither coordinate requested the result is empty, and the blank
// is added only between two coordinates.
void CLatLonFmtGeodetic::Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const
{
    text.clear();
    CParts parts;
    ValueToParts(parts, point);
    if (latitude)
        text += Word(parts, 0);
    if (longitude) {
        if (latitude)
            text += L' ';
        text += Word(parts, P::LonOffset);
    }
}

// Adds the editable parts and the fixed text between them in the order Word writes them, but with
// blanks for spacing. The parts added must be the ones SplitCoordinate fills for the same shape.
void CLatLonFmtGeodetic::LayoutCoordinate(CA& words, int o) const
{
    const std::wstring degreeBlank = std::wstring(1, kDegree) + L" ";
    const std::wstring point(1, m_decimalPoint);
    words.AddPart(At(P::LatDegrees, o), false, false);
    switch (m_shape) {
    case Shape::DMMSS_S:
    case Shape::DMMSS_SS:
        words.AddText(P::LiteralText, degreeBlank);
        words.AddPart(At(P::LatMinutes, o), false, false);
        words.AddText(P::LiteralText, std::wstring(1, m_minuteSymbol));
        words.AddPart(At(P::LatSeconds, o), false, false);
        words.AddText(P::LiteralText, SecondLead());
        words.AddPart(At(m_shape == Shape::DMMSS_S ? P::LatSecondFraction1 : P::LatSecondFraction2, o), false, false);
        words.AddText(P::LiteralText, SecondTrail());
        break;
    case Shape::DMM_M5:
    case Shape::DMM_MMM:
    case Shape::DMM_MMMM: {
        // Picks the one fraction part this shape uses; the other two are not set by
        // SplitCoordinate.
        const P fraction = m_shape == Shape::DMM_M5    ? P::LatMinuteFraction5Steps
                           : m_shape == Shape::DMM_MMM ? P::LatMinuteFraction3
                                                       : P::LatMinuteFraction4;
        words.AddText(P::LiteralText, degreeBlank);
        words.AddPart(At(P::LatMinutes, o), false, false);
        words.AddText(P::LiteralText, MinuteLead());
        words.AddPart(At(fraction, o), false, false);
        words.AddText(P::LiteralText, MinuteTrail() + L" ");
        break;
    }
    case Shape::D_DDDDD:
    case Shape::D_DDDDDD:
        words.AddText(P::LiteralText, point);
        words.AddPart(At(m_shape == Shape::D_DDDDD ? P::LatDegreeFraction5 : P::LatDegreeFraction6, o), false, false);
        words.AddText(P::LiteralText, degreeBlank);
        break;
    }
    words.AddPart(At(P::LatHemisphere, o), false, false);
}

// Latitude comes first, as in Format, with a blank before the longitude.
void CLatLonFmtGeodetic::Layout(CA& words) const
{
    LayoutCoordinate(words, 0);
    words.AddText(P::LiteralText, L" ");
    LayoutCoordinate(words, P::LonOffset);
}

} // namespace pvcui
