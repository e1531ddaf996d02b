// The two number helpers every formatter family shares: zero-padded digits
// for the parts of a value, and the decimal magnitude a distance formatter
// sizes its decimals by.
#pragma once

#include <cstdint>
#include <string>

namespace pvcui {

// The decimal digits of value (zero or more) with leading zeros up to
// minDigits (1..19); a value with more digits is never cut. A negative
// value, which no caller passes, is written with its sign before the digits.
std::wstring FormatZeroPadded(int32_t value, int minDigits);

// 0 when |x| < 1, else ceil(log10(|x|)) truncated: 9.9 -> 1, 10 -> 1, 10.5 -> 2.
int DecimalMagnitude(double x);

} // namespace pvcui
