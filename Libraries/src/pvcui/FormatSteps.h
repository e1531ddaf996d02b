// Step arithmetic shared by the angle and bearing formatters: the seconds in
// a full circle, a step count kept at least one and within 32 bits, and an
// unset part of a multi-word format read as zero.
#pragma once

#include <mfcx/MultiWordFormatter.h>

#include <cstdint>

namespace pvcui::detail {

constexpr int32_t kSecondsPerCircle = 1296000;

inline int32_t AtLeastOne(int64_t step)
{
    return step < 1 ? 1 : static_cast<int32_t>(step > INT32_MAX ? INT32_MAX : step);
}

inline int64_t OrZero(int32_t part)
{
    return part == mfcx::CMultiWordFormatter::NotSet ? 0 : part;
}

} // namespace pvcui::detail
