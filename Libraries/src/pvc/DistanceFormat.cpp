/*
 * Writes a distance in fixed notation with the unit abbreviation directly after it, using no
 * decimals or three. The caller's string is overwritten and returned, so 1852 metres in nautical
 * miles gives 1nM or 1.000nM.
 */
#include <pvc/DistanceFormat.h>

#include <cwchar>

namespace pvc {

namespace {

std::wstring& Write(std::wstring& text, const CDistance& distance, DistanceUnit unit, int decimals)
{
    if (distance.IsNaN()) {
        text = L"Invalid";
        return text;
    }
    // Large enough for any double in fixed notation.
    wchar_t buffer[400];
    const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%.*f", decimals, distance.InUnit(unit));
    // A negative count means the formatting failed; the text then holds just the abbreviation.
    text.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    text += CDistance::UnitAbbreviation(unit);
    return text;
}

} // namespace

std::wstring& CDistance::CFmtPretty::Format(std::wstring& text, const CDistance& distance, DistanceUnit unit) const
{
    return Write(text, distance, unit, 0);
}

std::wstring& CDistance::CFmtHighPrecision::Format(std::wstring& text, const CDistance& distance,
                                                   DistanceUnit unit) const
{
    return Write(text, distance, unit, 3);
}

} // namespace pvc
