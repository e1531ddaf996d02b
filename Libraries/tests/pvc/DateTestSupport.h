// Times of the date tests: a time from its UTC fields, and the UTC zone.
#pragma once

#include <pvc/DateTime.h>
#include <pvc/TimeZone.h>

namespace pvctest {

inline pvc::CDateTime Utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0, double ms = 0)
{
    return pvc::CDateTime::FromUtcFields(y, m, d, h, mi, s, ms);
}

inline const pvc::CTimeZone& UTC = pvc::CTimeZone::Utc();

} // namespace pvctest
