#include <vc/DisplayScaleRange.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kDisplayScaleSeries[8] = {1.0, 1.25, 1.5, 2.0, 2.5, 4.0, 5.0, 7.5};

// Beyond this many steps every attempt lies more than 25 decades away from
// any 32-bit scale: it is out of range upwards, or rounds to 0 downwards
// exactly as the attempt at this many steps does. Capping keeps a huge
// change from looping billions of times without changing the answer.
constexpr int64_t kDisplayScaleStepCap = 200;

double DisplayScaleTimesPowerOfTen(double mantissa, int64_t decade)
{
    return mantissa * std::pow(10.0, static_cast<double>(decade));
}

} // namespace

uint32_t CDisplayScaleRange::Clamp(uint32_t scale) const
{
    if (scale < m_minimum)
        return m_minimum;
    if (scale > m_maximum)
        return m_maximum;
    return scale;
}

void CDisplayScaleRange::NextScale(bool& allowed, uint32_t& newScale, uint32_t oldScale, int32_t change,
                                   int32_t smallestChange) const
{
    int64_t steps = std::llabs(static_cast<int64_t>(change));
    const int64_t smallest = std::llabs(static_cast<int64_t>(smallestChange));
    if (steps < smallest)
        return;
    if (steps > kDisplayScaleStepCap)
        steps = std::max(smallest, kDisplayScaleStepCap);

    const uint32_t old = std::max<uint32_t>(oldScale, 1);
    // Integer part of log10, counted exactly.
    int64_t decade = 0;
    for (uint32_t v = old; v >= 10; v /= 10)
        ++decade;

    for (int64_t i = steps; i >= smallest; --i) {
        int64_t g = 8;
        for (int64_t k = 0; k < 8; ++k) {
            if (static_cast<double>(old) <= DisplayScaleTimesPowerOfTen(kDisplayScaleSeries[k], decade)) {
                g = k;
                break;
            }
        }
        g = change <= 0 ? g - i : g + i;
        int64_t d = decade;
        if (g >= 8) {
            d += g / 8;
            g %= 8;
        } else {
            while (g < 0) {
                --d;
                g += 8;
            }
        }
        const double value = std::trunc(DisplayScaleTimesPowerOfTen(kDisplayScaleSeries[g], d) + 0.5);
        newScale = value >= static_cast<double>(std::numeric_limits<uint32_t>::max())
                       ? std::numeric_limits<uint32_t>::max()
                       : static_cast<uint32_t>(value);
        allowed = value >= static_cast<double>(m_minimum) && value <= static_cast<double>(m_maximum);
        if (allowed)
            return;
    }
}
