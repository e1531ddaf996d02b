/*
 * Formats a distance in metres as a number and a unit abbreviation in a chosen unit. The decimals
 * are limited both by a resolution, given as a length, and by a count of significant digits, and
 * the value is then rounded in one of five modes. The signed and unsigned classes share this
 * rounding and differ in how they treat the sign. The lookup class finds a formatter by unit and
 * always has one to return.
 */
#include <pvcui/DistanceFormatter.h>

#include <pvcui/MultiWordFormat.h>
#include <plat/LocaleNumberFormat.h>

#include <algorithm>
#include <cmath>

namespace pvcui {

namespace {

constexpr double kPowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0, 10000000.0};

double InUnit(double metres, pvc::DistanceUnit unit)
{
    return pvc::CDistance::Metres(metres).InUnit(unit);
}

} // namespace

CDistanceFormatter::CDistanceFormatter(int resolutionClass, int significantClass, pvc::DistanceUnit unit,
                                       wchar_t separator, int roundingMode)
    : m_resolutionClass(resolutionClass), m_significantClass(significantClass), m_unit(unit),
      m_separator(separator), m_roundingMode(roundingMode)
{
}

int CDistanceFormatter::SignificantDigits() const
{
    switch (m_significantClass) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    case 3: return 6;
    case 4: return 7;
    case 5: return 2;
    default: return 7;
    }
}

double CDistanceFormatter::ResolutionMetres() const
{
    switch (m_resolutionClass) {
    case 0: return 0.03;
    case 1: return 0.3;
    case 2: return 3.0;
    case 3: return 30.0;
    case 4: return 300.0;
    case 5: return 3000.0;
    case 6: return 0.003;
    case 7: return 0.0003;
    case 8: return 0.00003;
    default: return 3.0;
    }
}

int CDistanceFormatter::DecimalsForResolution(pvc::DistanceUnit unit) const
{
    // The resolution is converted first, so one class gives more decimals in a larger unit: 3
    // metres needs none in metres, but as 0.003 kilometres it gives 3.
    const double r = InUnit(ResolutionMetres(), unit);
    if (r < 1e-6) return 7;
    if (r < 1e-5) return 6;
    if (r < 1e-4) return 5;
    if (r < 0.001) return 4;
    if (r < 0.01) return 3;
    if (r < 0.1) return 2;
    if (r < 1.0) return 1;
    return 0;
}

double CDistanceFormatter::RoundedValue(const double& metres, pvc::DistanceUnit unit) const
{
    const double v = InUnit(metres, unit);
    const int k = SignificantDigits() - DecimalMagnitude(v);
    // The stricter limit wins. The clamp keeps the index within the eight entries of kPowersOfTen
    // and turns a negative count into 0, so digits before the decimal point are not rounded away.
    const int decimals = std::clamp(std::min(k, DecimalsForResolution(unit)), 0, 7);
    const double scale = kPowersOfTen[decimals];
    const double h = v * scale;
    double n = 0.0;
    // The modes part ways at exact halves: 2.5 and -2.5 give 2 and -3 in HalfDown, 2 and -2 in
    // HalfTowardZero, 3 and -3 in HalfAwayFromZero, 3 and -2 in HalfUp.
    switch (m_roundingMode) {
    case HalfAwayFromZeroInteger: {
        const double x = v >= 0.0 ? h + 0.5 : h - 0.5;
        // The 32-bit route only where it is defined; beyond it the same
        // rounding in floating point.
        n = (x > -2147483648.0 && x < 2147483648.0) ? static_cast<double>(static_cast<int32_t>(x)) : std::trunc(x);
        break;
    }
    case HalfDown: n = std::ceil(h - 0.5); break;
    case HalfTowardZero: n = v >= 0.0 ? std::ceil(h - 0.5) : std::floor(h + 0.5); break;
    case HalfAwayFromZero: n = v <= 0.0 ? std::ceil(h - 0.5) : std::floor(h + 0.5); break;
    case HalfUp:
    default: n = std::floor(h + 0.5); break;
    }
    return n / scale;
}

std::wstring CDistanceFormatter::SignText(bool) const
{
    return {};
}

std::wstring CDistanceFormatter::NumberText(double rounded) const
{
    // The resolution alone sets the decimals here; the limit on significant digits has already
    // been applied to the rounded value.
    std::wstring text = plat::locale::FormatTrimmedDecimalForLocale(rounded, DecimalsForResolution(m_unit),
                                                           plat::locale::kLocaleUserDefault);
    if (m_separator != L'.')
        std::replace(text.begin(), text.end(), L'.', m_separator);
    return text;
}

std::wstring CDistanceFmtSigned::SignText(bool notNegative) const
{
    return notNegative ? L"+" : L"-";
}

void CDistanceFmtSigned::Layout(CA& words) const
{
    words.AddPart(SignPart, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(ValuePart, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(UnitPart, false, false);
}

std::wstring& CDistanceFmtSigned::Format(std::wstring& text, const double& metres) const
{
    // Rounding the magnitude gives equal distances on either side of zero the same digits. A value
    // that rounds to zero gets no sign.
    const double r = RoundedValue(std::fabs(metres), Unit());
    const std::wstring sign = r == 0.0 ? std::wstring() : SignText(metres >= 0.0);
    text = sign + NumberText(r) + L" " + pvc::CDistance::UnitAbbreviation(Unit());
    return text;
}

void CDistanceFmtUnsigned::Layout(CA& words) const
{
    words.AddPart(ValuePart, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(UnitPart, false, false);
}

std::wstring& CDistanceFmtUnsigned::Format(std::wstring& text, const double& metres) const
{
    // The value goes into rounding with its sign, so the modes' treatment of negative halves
    // matters here.
    text = NumberText(RoundedValue(metres, Unit())) + L" " + pvc::CDistance::UnitAbbreviation(Unit());
    return text;
}

std::wstring& FormatValue(const double& metres, std::wstring& text, const CDistanceFormatter& formatter)
{
    return formatter.Format(text, metres);
}

CDistanceFormatterDB::CDistanceFormatterDB(const std::vector<std::shared_ptr<CDistanceFormatter>>& formatters)
{
    for (const auto& formatter : formatters) {
        // Null entries and units out of range are passed over, which also keeps the cast to an
        // index valid.
        if (!formatter || formatter->Unit() < 0 || formatter->Unit() >= pvc::DistanceUnits::Count)
            continue;
        const size_t slot = static_cast<size_t>(formatter->Unit());
        if (m_slots.size() <= slot)
            m_slots.resize(slot + 1);
        // The last formatter given for a unit wins.
        m_slots[slot] = formatter;
    }
}

std::shared_ptr<CDistanceFormatter> CDistanceFormatterDB::Formatter(pvc::DistanceUnit unit) const
{
    if (unit >= 0 && static_cast<size_t>(unit) < m_slots.size() && m_slots[unit])
        return m_slots[unit];
    // The result may be for another unit than the one asked for: the lowest unit that has a
    // formatter.
    for (const auto& formatter : m_slots)
        if (formatter)
            return formatter;
    static CDistanceFmtSigned fallback(2, 2, pvc::DistanceUnits::Metres, L'.', CDistanceFormatter::HalfTowardZero);
    // The object is static and must not be deleted, so the deleter does nothing.
    return std::shared_ptr<CDistanceFormatter>(&fallback, [](CDistanceFormatter*) {});
}

} // namespace pvcui
