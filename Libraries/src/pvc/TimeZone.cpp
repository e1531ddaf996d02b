/*
 * Turns a zone's biases and switch rules into UTC instants, a daylight decision and display texts.
 * A bias is the number of minutes added to local time to reach UTC, so zones ahead of UTC have
 * negative ones. IsDaylightAt gets both switches from TransitionInstant, which resolves the rule
 * through TransitionToDays. TextModeAt reduces the outcome to the selector that Name, BiasDays and
 * the text methods take: 0 for standard time, 1 for daylight time.
 */
#include <pvc/TimeZone.h>

#include <pvc/Calendar.h>
#include <pvc/DateTime.h>

#include "TextFormat.h"

#include <cmath>

namespace pvc {

double TransitionToDays(const SSystemTime& date, int year)
{
    const double fraction = DayFraction(date.wHour, date.wMinute, date.wSecond, date.wMilliseconds);
    if (date.wYear != 0)
        return DayCount(date.wYear, date.wMonth, date.wDay) + fraction;
    const int first = DayOfWeek(year, date.wMonth, 1);
    // With no year, wDay is the occurrence of the weekday in the month. If the 1st falls on
    // weekday 3 and the rule wants weekday 0, occurrence 1 gives 7 + 4 - 6 = 5. Occurrence 5 gives
    // 33, which the loop brings back to 26.
    int day = 7 * date.wDay + (date.wDayOfWeek - first + 7) % 7 - 6;
    // Occurrence 5 means the last one in the month.
    while (day > DaysInMonth(year, date.wMonth))
        day -= 7;
    return DayCount(year, date.wMonth, day) + fraction;
}

CTimeZone::CTimeZone() : plat::tz::CTimeZoneInfo(plat::tz::CurrentTimeZone()) {}

CTimeZone CTimeZone::Local()
{
    return CTimeZone();
}

const CTimeZone& CTimeZone::Utc()
{
    static const CTimeZone utc = [] {
        CTimeZone z = Blank();
        z.StandardName = L"UTC";
        z.DaylightName = L"UTC";
        return z;
    }();
    return utc;
}

CTimeZone CTimeZone::FromBiasDays(const CDateTimeSpan& span)
{
    CTimeZone z = Blank();
    const double minutes = span.Days() * 1440.0;
    // Half a minute away from zero makes the truncating cast below round to the nearest minute for
    // either sign.
    const double r = minutes >= 0.0 ? minutes + 0.5 : minutes - 0.5;
    // A bias beyond any real zone (or NaN) has no meaning; keep UTC.
    if (r > -100000.0 && r < 100000.0)
        z.Bias = static_cast<int32_t>(r);
    return z;
}

CDateTimeSpan CTimeZone::BiasDays(int selector) const
{
    switch (selector) {
    case 0: return (double(Bias) + StandardBias) / 1440.0;
    case 1: return (double(Bias) + DaylightBias) / 1440.0;
    default: return double(Bias) / 1440.0;
    }
}

bool CTimeZone::IsUtc() const
{
    return Bias == 0 && StandardBias == 0 && DaylightBias == 0;
}

bool CTimeZone::HasDaylightSaving() const
{
    return StandardDate.wMonth != 0 && !(StandardDate == DaylightDate);
}

bool CTimeZone::SameOffsets() const
{
    return CDateTime::DifferenceInUnits(BiasDays(0), BiasDays(1), 2, 1.0) == 0;
}

double CTimeZone::TransitionInstant(int which, int year, bool toUtc) const
{
    const SSystemTime* date;
    double biasMinutes;
    // A switch time is read on the clock in force just before it, so the start of standard time is
    // converted with the daylight bias and the other way round. With Bias -60 and DaylightBias
    // -60, a switch at 03:00 local time is 01:00 UTC.
    if (which == 0) {
        date = &StandardDate;
        biasMinutes = double(Bias) + DaylightBias;
    } else if (which == 1) {
        date = &DaylightDate;
        biasMinutes = double(Bias) + StandardBias;
    } else {
        return 0.0;
    }
    double t = TransitionToDays(*date, year);
    if (toUtc)
        t += biasMinutes / 1440.0;
    return t;
}

bool CTimeZone::IsDaylightAt(const CDateTime& t) const
{
    // A rule without a month names no moment of the year.
    if (StandardDate.wMonth < 1 || StandardDate.wMonth > 12 || DaylightDate.wMonth < 1 || DaylightDate.wMonth > 12)
        return false;
    const double v = t.Value();
    const double fl = std::floor(v);
    // Written as a negated range so that NaN is turned away too; the cast to int would be
    // undefined for it.
    if (!(fl > -2.0e9 && fl < 2.0e9))
        return false;
    int n = static_cast<int>(fl);
    const int y = YearFromDayCount(n);
    const double d = TransitionInstant(1, y, true);
    const double s = TransitionInstant(0, y, true);
    // If standard time starts later in the year than daylight time, daylight is the stretch
    // between the two. Otherwise it runs across the new year and covers both ends of the year.
    if (s > d)
        return d < v && v <= s;
    return v <= s || v > d;
}

std::wstring CTimeZone::Name(int selector) const
{
    if (selector == 0)
        return StandardName;
    if (selector == 1)
        return DaylightName;
    return {};
}

std::wstring CTimeZone::OffsetText(int selector) const
{
    const CDateTimeSpan bias = BiasDays(selector);
    if (IsUtc() || std::fabs(bias.Days()) < HalfMillisecondDays)
        return L"UTC";
    const CDateTimeSpan magnitude = std::fabs(bias.Days());
    // The sign is the reverse of the bias: -60 minutes prints as UTC +01:00.
    return detail::FormatW(L"UTC %c %02i:%02i", bias.Days() < 0.0 ? L'+' : L'-', magnitude.Hours(), magnitude.Minutes());
}

std::wstring CTimeZone::ToText(int selector) const
{
    return Name(selector) + L" (" + OffsetText(selector) + L")";
}

int CTimeZone::TextModeAt(const CDateTime& t, const CTimeZone& zone, DaylightMode mode)
{
    // A zone without daylight saving stays on standard time even when the mode asks for daylight.
    if (zone.IsUtc() || !zone.HasDaylightSaving())
        return 0;
    switch (mode) {
    case DaylightModes::Daylight: return 1;
    case DaylightModes::Standard: return 0;
    case DaylightModes::Automatic: return !t.IsNull() && zone.IsDaylightAt(t) ? 1 : 0;
    default: return 0;
    }
}

} // namespace pvc
