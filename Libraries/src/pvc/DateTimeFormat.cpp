/*
 * Formats an instant as day/month/year text, either with the time in UTC or as a local date in the
 * formatter's own zone. Null is answered with a fixed word before anything is split.
 */
#include <pvc/DateTimeFormat.h>

#include "TextFormat.h"

namespace pvc {

namespace {

// Written here rather than taken from the error environment: the stream
// forms are not translated.
constexpr const wchar_t* kUninitialised = L"Uninitialised";

} // namespace

std::wstring CDateTime::CIosDefaultFormatter::Format(const CDateTime& t) const
{
    if (t.IsNull())
        return kUninitialised;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    const CTimeZone& utc = CTimeZone::Utc();
    t.SplitDate(year, month, day, utc, DaylightModes::Standard);
    // Milliseconds are split off and then dropped, so seconds are not rounded up: 12:00:59.700
    // shows 59.
    t.SplitTime(hour, minute, second, millisecond, utc, DaylightModes::Standard);
    return detail::FormatW(L"%02d/%02d/%04d %02d:%02d:%02d", day, month, year, hour, minute, second);
}

std::wstring CDateTime::CFmtDate::Format(const CDateTime& t) const
{
    if (t.IsNull())
        return kUninitialised;
    int year = 0, month = 0, day = 0;
    t.SplitDate(year, month, day, m_zone, DaylightModes::Automatic);
    return detail::FormatW(L"%02d/%02d/%04d", day, month, year);
}

} // namespace pvc
