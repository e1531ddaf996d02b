// The position reader of the character substitution table.
#include <pvcui/CharacterSubstitutionTable.h>

#include <climits>
#include <cwchar>
#include <cwctype>

namespace pvcui {

namespace {

using T = CCharacterSubstitutionTable;

// The letter O with a stroke, accepted as a way of writing zero; ReadDigits replaces it with a
// plain 0.
constexpr wchar_t kSlashedZero = L'\u00D8';

bool IsDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || c == kSlashedZero;
}

// Depends on the degree, minute and second symbols being consecutive in the enum, in that order.
T::ECharacter UnitFlagKind(int i)
{
    return static_cast<T::ECharacter>(T::DegreeSymbol + i);
}

unsigned SymbolFlag(T::ECharacter unit)
{
    switch (unit) {
    case T::DegreeSymbol: return T::FormDegreeSymbol;
    case T::MinuteSymbol: return T::FormMinuteSymbol;
    case T::SecondSymbol: return T::FormSecondSymbol;
    default: return 0;
    }
}

} // namespace

void CTextPosition::SkipWhiteSpace(const CTextPosition& limit)
{
    while (!AtLimit(limit) && std::iswspace(static_cast<wint_t>(Current())))
        Advance(1);
}

void SkipWhiteSpaceTo(CTextPosition& position, const CTextPosition& limit)
{
    position.SkipWhiteSpace(limit);
}

// Takes the longest substitute that fits before the limit, so with both ' and '' in the table, two
// apostrophes are read as one mark. The position moves only on a match, which lets callers try one
// kind after another.
bool T::Match(ECharacter kind, CTextPosition& position, const CTextPosition& limit) const
{
    const size_t remaining = position.Remaining(limit);
    const std::wstring& text = position.Text();
    size_t best = 0;
    const auto range = m_substitutes.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it) {
        const std::wstring& candidate = it->second;
        // An empty substitute would match everywhere without reading anything.
        if (candidate.empty() || candidate.size() > remaining || candidate.size() <= best)
            continue;
        if (text.compare(position.Index(), candidate.size(), candidate) == 0)
            best = candidate.size();
    }
    if (best == 0)
        return false;
    position.Advance(best);
    return true;
}

// Skips at most n matches of the table's own Space substitutes. Most callers ignore the result
// because the spaces are optional.
bool T::SkipSpaces(CTextPosition& position, const CTextPosition& limit, int n) const
{
    int skipped = 0;
    while (skipped < n && Match(Space, position, limit))
        ++skipped;
    return skipped > 0;
}

// Reads ahead on a copy, so without a digit the position stays put, though the output string is
// already cleared.
bool T::ReadDigits(CTextPosition& position, const CTextPosition& limit, std::wstring& digits) const
{
    digits.clear();
    CTextPosition p = position;
    while (!p.AtLimit(limit) && IsDigit(p.Current())) {
        digits += p.Current() == kSlashedZero ? L'0' : p.Current();
        p.Advance(1);
    }
    if (digits.empty())
        return false;
    position = p;
    return true;
}

bool T::ReadInteger(CTextPosition& position, const CTextPosition& limit, int& value) const
{
    std::wstring digits;
    if (!ReadDigits(position, limit, digits))
        return false;
    // A run of digits too long for an integer stands at the largest one,
    // which no coordinate accepts.
    long long v = 0;
    // Stopping at the first value above INT_MAX keeps the 64-bit sum from overflowing. The
    // position has already passed the whole run, so no leftover digits are taken for the next
    // number.
    for (wchar_t c : digits) {
        v = v * 10 + (c - L'0');
        if (v > INT_MAX) {
            v = INT_MAX;
            break;
        }
    }
    value = static_cast<int>(v);
    return true;
}

// Reads one number with its optional unit mark, which may stand before or after the fraction:
// 30'.5 and 30.5' both give 30.5. Value, fraction flag, form and position are changed only on
// success, so callers can pass trial copies or reuse their variables after a failure.
bool T::ParseNumber(CTextPosition& position, const CTextPosition& limit, ECharacter unit, double& value,
                    bool& hadFraction, unsigned& form) const
{
    CTextPosition p = position;
    int whole = 0;
    if (!ReadInteger(p, limit, whole))
        return false;
    double v = whole;
    bool fraction = false;

    SkipSpaces(p, limit, 1);
    Match(NumberSeparator, p, limit);
    SkipSpaces(p, limit, 1);

    bool symbol = Match(unit, p, limit);
    if (symbol)
        SkipSpaces(p, limit, 1);

    {
        // The fraction is tried on a copy. A decimal point followed by a space or by no digit is
        // left unread, so the number ends before it.
        CTextPosition q = p;
        if (Match(DecimalPoint, q, limit)) {
            CTextPosition afterPoint = q;
            std::wstring digits;
            if (!Match(Space, afterPoint, limit) && ReadDigits(q, limit, digits)) {
                const std::wstring number = L"0." + digits;
                wchar_t* end = nullptr;
                const double f = std::wcstod(number.c_str(), &end);
                v += (end != nullptr && *end == L'\0') ? f : 0.0;
                fraction = true;
                p = q;
            }
        }
    }

    if (!symbol) {
        symbol = Match(unit, p, limit);
        if (!symbol) {
            // A mark of another unit shows that the number is not the one asked for. In 12°30" the
            // 30 is refused as minutes, while a number with no mark at all is accepted.
            for (int i = 0; i < 3; ++i) {
                const ECharacter other = UnitFlagKind(i);
                CTextPosition q = p;
                if (other != unit && Match(other, q, limit))
                    return false;
            }
        }
    }
    if (symbol)
        form |= SymbolFlag(unit);

    value = v;
    hadFraction = fraction;
    position = p;
    return true;
}

// Reads degrees, then minutes, then seconds, going on only while the last number had no fraction,
// since a fraction ends the angle. 12 30 36 gives 12 + 0.5 + 0.01 = 12.51, whereas after 12.5 a
// following 30 stays unread.
bool T::ParseAngle(CTextPosition& position, const CTextPosition& limit, double& degrees, unsigned& form) const
{
    CTextPosition p = position;
    unsigned f = form;
    const bool negative = Match(MinusSign, p, limit);

    double value = 0.0;
    bool fraction = false;
    if (!ParseNumber(p, limit, DegreeSymbol, value, fraction, f))
        return false;
    f |= FormDegrees;

    if (!fraction) {
        // The copies q and g take the attempt, and p and f take them over only when a number was
        // read. A space skipped in vain is thus given back.
        CTextPosition q = p;
        unsigned g = f;
        double minutes = 0.0;
        SkipSpaces(q, limit, 1);
        if (ParseNumber(q, limit, MinuteSymbol, minutes, fraction, g)) {
            value += minutes / 60.0;
            f = g | FormMinutes;
            p = q;
            if (!fraction) {
                double seconds = 0.0;
                SkipSpaces(q, limit, 1);
                if (ParseNumber(q, limit, SecondSymbol, seconds, fraction, g)) {
                    value += seconds / 3600.0;
                    f = g | FormMinutes | FormSeconds;
                    p = q;
                }
            }
        }
    }

    if (fraction)
        f |= FormFraction;
    // The sign covers the whole sum: -12 30 is -12.5, not -11.5.
    degrees = negative ? -value : value;
    form = f;
    position = p;
    return true;
}

// Reads an optional label, an angle and an optional hemisphere letter. The outputs are written
// only at the end, so a failure leaves the caller's values alone.
bool T::ParseCoordinate(CTextPosition& position, const CTextPosition& limit, bool isLatitude, double& degrees,
                        unsigned& form) const
{
    CTextPosition p = position;
    unsigned f = form;
    if (Match(isLatitude ? LatitudeLabel : LongitudeLabel, p, limit)) {
        f |= FormLabel;
        SkipSpaces(p, limit, 3);
    }
    double value = 0.0;
    if (!ParseAngle(p, limit, value, f))
        return false;
    SkipSpaces(p, limit, 3);

    bool letter = false;
    // The first letter that matches decides. One belonging to the other axis, such as E after a
    // latitude, fails the whole coordinate.
    for (ECharacter hemisphere : {North, South, East, West}) {
        if (!Match(hemisphere, p, limit))
            continue;
        letter = true;
        f |= FormHemisphere;
        const bool forLatitude = hemisphere == North || hemisphere == South;
        if (forLatitude != isLatitude)
            return false;
        // A minus sign and a negating letter cancel out.
        if (hemisphere == South || hemisphere == West)
            value = -value;
        break;
    }
    // Without a letter the table's sign convention applies, and a table counting positive as south
    // or west flips the value.
    if (!letter && !(isLatitude ? LatitudePositiveNorth : LongitudePositiveEast))
        value = -value;

    degrees = value;
    form = f;
    position = p;
    return true;
}

// Latitude must come first. On failure the point stays undefined and the position unmoved, so
// callers test the point.
void T::ParsePosition(pvc::CGeoPoint& point, CTextPosition& position, const CTextPosition& limit) const
{
    point.SetUndefined();
    CTextPosition p = position;
    double lat = 0.0, lon = 0.0;
    unsigned latForm = 0, lonForm = 0;
    if (!ParseCoordinate(p, limit, true, lat, latForm))
        return;
    // Up to three separators are skipped, and none is fine too.
    for (int i = 0; i < 3; ++i)
        Match(CoordinateSeparator, p, limit);
    SkipSpaces(p, limit, 10);
    if (!ParseCoordinate(p, limit, false, lon, lonForm))
        return;

    // Both coordinates must be written alike: they may differ only in
    // minutes and seconds, and then only with hemisphere letters on both.
    const unsigned l = latForm & ~unsigned(FormFraction);
    const unsigned g = lonForm & ~unsigned(FormFraction);
    // The fraction bit was masked out above, so 12.5 and 45 still count as written alike.
    if (l != g) {
        if (!(l & FormHemisphere) || !(g & FormHemisphere))
            return;
        // Holds the bits present in just one coordinate. For 12°30'N 45°E these are the minutes
        // and the minute mark, which is allowed.
        const unsigned differ = l ^ g;
        if (differ & (FormLabel | FormDegrees | FormHemisphere | FormDegreeSymbol))
            return;
        const bool latFraction = (latForm & FormFraction) != 0;
        const bool lonFraction = (lonForm & FormFraction) != 0;
        if (latFraction != lonFraction) {
            if (differ & FormSeconds) {
                // The coordinate without seconds may not be the one with the fraction: 12°30.5'N
                // 45°10'20"E is refused, while 12°30'N 45°10'20.5"E passes.
                const bool withoutSecondsEndsInFraction = (l & FormSeconds) ? lonFraction : latFraction;
                if (withoutSecondsEndsInFraction)
                    return;
            } else if (differ & FormMinutes) {
                // The same rule one unit up: 12.5°N 45°10'E is refused and 12°N 45°10.5'E passes.
                const bool withoutMinutesEndsInFraction = (l & FormMinutes) ? lonFraction : latFraction;
                if (withoutMinutesEndsInFraction)
                    return;
            }
        }
    }

    // The limits themselves are valid. Writing the tests as negated ranges makes NaN fail too.
    if (!(lat >= -90.0 && lat <= 90.0) || !(lon >= -180.0 && lon <= 180.0))
        return;
    point.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, false);
    position = p;
}

} // namespace pvcui

namespace pvc {

// The whole text must be a position: white space may follow it, but any other remainder makes the
// result undefined.
CGeoPoint GeoPointFromText(const std::wstring& text, const pvcui::CCharacterSubstitutionTable& table)
{
    pvcui::CTextPosition position = pvcui::CTextPosition::AtStart(text);
    const pvcui::CTextPosition limit = position.End();
    CGeoPoint point;
    table.ParsePosition(point, position, limit);
    if (point.IsDefined()) {
        position.SkipWhiteSpace(limit);
        if (!position.AtLimit(limit))
            point.SetUndefined();
    }
    return point;
}

} // namespace pvc
