#include <pvcui/MultiWordFormat.h>

#include <algorithm>
#include <cmath>

namespace pvcui {

std::wstring FormatZeroPadded(int32_t value, int minDigits)
{
    const bool negative = value < 0;
    // Widened so that the most negative value has a magnitude too.
    const int64_t magnitude = negative ? -static_cast<int64_t>(value) : value;
    std::wstring digits = std::to_wstring(magnitude);
    const int wanted = std::clamp(minDigits, 1, 19);
    if (static_cast<int>(digits.size()) < wanted)
        digits.insert(0, static_cast<size_t>(wanted) - digits.size(), L'0');
    return negative ? L"-" + digits : digits;
}

int DecimalMagnitude(double x)
{
    const double a = std::fabs(x);
    if (!(a >= 1.0))
        return 0;
    const double m = std::ceil(std::log10(a));
    // Infinity has no magnitude worth sizing decimals by; keep it in range.
    return m > 400.0 ? 400 : static_cast<int>(m);
}

} // namespace pvcui
