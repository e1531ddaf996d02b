/*
 * Holds an instant as one double, a count of UTC days, and converts it to and from calendar
 * fields, system times, OLE dates, text and archives. Local input passes through LocalToUtc and
 * local output through ToLocal, so each direction applies the zone offset in one place. SplitDate
 * and SplitTime read the same local value, raised by half a millisecond, and the single-field
 * readers are built on them. A value within half a millisecond of zero counts as null. Functions
 * that cannot give a result return a default-constructed instant, zero or NaN, depending on their
 * return type.
 */
#include <pvc/DateTime.h>

#include <pvc/Angle.h>

#include <plat/Archive.h>

#include "TextFormat.h"

#include <algorithm>
#include <cmath>

namespace pvc {

namespace {

// q truncated toward zero and limited to +-2147483647; NaN gives 0.
int TruncateLimited(double q)
{
    // The limit is applied before the cast because converting a double outside the int range is
    // undefined. The range is symmetric, so a result can be negated without overflow. NaN fails
    // both comparisons and reaches the final return.
    constexpr double kMax = 2147483647.0;
    if (q >= 0.0)
        return static_cast<int>(std::min(q, kMax));
    if (q < 0.0)
        return -static_cast<int>(std::min(-q, kMax));
    return 0;
}

double NaN() { return AngleNaN(); }

// Which of the zone's offsets applies to a UTC instant: 1 daylight, 0 standard.
int UtcSelector(const CDateTime& t, const CTimeZone& zone, DaylightMode mode)
{
    // Without a usable daylight offset the mode is ignored, so asking such a zone for daylight
    // time still gives standard time.
    if (zone.SameOffsets() || !zone.HasDaylightSaving())
        return 0;
    switch (mode) {
    case DaylightModes::Automatic: return zone.IsDaylightAt(t) ? 1 : 0;
    case DaylightModes::Daylight: return 1;
    default: return 0;
    }
}

// IsNull takes zero for null, so a NaN result becomes a null instant instead of spreading through
// later sums.
double ZeroIfNaN(double v) { return std::isnan(v) ? 0.0 : v; }

// Local value plus half a millisecond, so that fields come out to the nearest millisecond.
double LocalForFields(const CDateTime& t, const CTimeZone& zone, DaylightMode mode)
{
    return CDateTime::ToLocal(t, zone, mode) + HalfMillisecondDays;
}

// NaN fails both comparisons and is refused too. The bounds lie inside the int range, so a day
// number that passes can be cast to int.
bool FiniteDay(double x) { return x > -2.0e9 && x < 2.0e9; }

} // namespace

// Counts the hours of the whole span, not the hour within a day: 1.5 days gives 36. The added half
// millisecond keeps a positive span that rounding left just short of a full hour from losing that
// hour.
int CDateTimeSpan::Hours() const
{
    const double x = m_days + HalfMillisecondDays;
    return FiniteDay(x) ? static_cast<int>(x * 24.0) : 0;
}

// Gives the minutes left after the whole hours, unlike Hours, which gives a total. A span of
// 0.0625 days is 90 minutes, and the remainder by 60 is 30.
int CDateTimeSpan::Minutes() const
{
    const double x = m_days + HalfMillisecondDays;
    if (!FiniteDay(x))
        return 0;
    return static_cast<int>(std::fmod(x * 1440.0, 60.0));
}

CDateTimeSpan MakeTimeSpan(double days, int hours, int minutes, int seconds, double milliseconds)
{
    // Each part is folded into the next larger unit, from milliseconds up to days. Nothing is
    // range checked: 90 minutes count as an hour and a half, and negative parts subtract.
    return days + (((milliseconds * 0.001 + seconds) / 60.0 + minutes) / 60.0 + hours) / 24.0;
}

bool CDateTime::IsNull() const
{
    // NaN compares false and therefore does not count as null; LocalToUtc, PlusSpan and MinusSpan
    // replace it by zero before building their result.
    return std::fabs(m_value) < HalfMillisecondDays;
}

// --- construction

namespace {
CDateTime FromSystemTime(const SSystemTime& st)
{
    return CDateTime(DayCount(st.wYear, st.wMonth, st.wDay) +
                     DayFraction(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}
} // namespace

CDateTime CDateTime::Now()
{
    return FromSystemTime(plat::tz::SystemTimeNow());
}

CDateTime CDateTime::FromFileTime(uint64_t fileTime)
{
    SSystemTime st;
    // The path through SSystemTime keeps whole milliseconds; finer parts of the file time are
    // lost.
    if (!plat::tz::FileTimeToSystemTime(fileTime, st))
        return CDateTime();
    return FromSystemTime(st);
}

CDateTime CDateTime::FromTimeT(std::time_t t)
{
    // Seconds since 1970 split into whole UTC days and the time of day, as
    // the C library's broken-down UTC time would give them.
    const int64_t s = static_cast<int64_t>(t);
    int64_t days = s / 86400;
    int64_t rem = s % 86400;
    // The C++ remainder takes the sign of the dividend, so times before 1970 need a borrow. For t
    // = -1 the division gives day 0 and remainder -1, which becomes day -1 and 86399 seconds, or
    // 23:59:59 on 31 December 1969.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Beyond a million years either way the day count leaves its range.
    if (days < -365'000'000LL || days > 365'000'000LL)
        return CDateTime();
    const double fraction = DayFraction(static_cast<double>(rem / 3600), static_cast<double>(rem % 3600 / 60),
                                        static_cast<double>(rem % 60), 0.0);
    return CDateTime(DayCount(1970, 1, 1) + static_cast<double>(days) + fraction);
}

CDateTime CDateTime::FromLocalFields(int year, int month, int day, int hour, int minute, int second,
                                     double millisecond, const CTimeZone& zone, DaylightMode mode)
{
    // The month is tested first, so that DaysInMonth is not called with a month outside 1 to 12.
    if (month < 1 || month > 12 || day < 1 || day > pvc::DaysInMonth(year, month))
        return CDateTime();
    // The casts turn negative values into very large ones, so one comparison covers both ends. A
    // leap second written as 60 is refused.
    if (static_cast<unsigned>(hour) > 23 || static_cast<unsigned>(minute) > 59 || static_cast<unsigned>(second) > 59)
        return CDateTime();
    // Written as a negated range so that NaN is refused as well.
    if (!(millisecond >= 0.0 && millisecond < 1000.0))
        return CDateTime();
    return LocalToUtc(DayCount(year, month, day) + DayFraction(hour, minute, second, millisecond), zone, mode);
}

// Takes the time of day as a fraction, 0.25 being 06:00. Unlike FromLocalFields it checks nothing,
// so the caller must pass a valid date.
CDateTime CDateTime::FromLocal(int year, int month, int day, double fraction, const CTimeZone& zone, DaylightMode mode)
{
    return LocalToUtc(DayCount(year, month, day) + fraction, zone, mode);
}

CDateTime CDateTime::FromOleDate(double oleDate, const CTimeZone& zone, DaylightMode mode)
{
    // In an OLE date the fraction counts forward even when the number is negative: -1.25 is 06:00
    // on 29 December 1899, which is -0.75 on a continuous scale. It has to be made continuous
    // before an offset is added.
    return LocalToUtc(OleDateToContinuous(oleDate) + OleDateOffset, zone, mode);
}

CDateTime CDateTime::FromDayAndTime(double dayNumber, double hour, double minute, double second, double millisecond)
{
    return CDateTime(dayNumber + DayFraction(hour, minute, second, millisecond));
}

CDateTime CDateTime::FromUtcFields(int year, int month, int day, int hour, int minute, int second, double millisecond)
{
    return CDateTime(DayCount(year, month, day) + DayFraction(hour, minute, second, millisecond));
}

// --- zones

double CDateTime::ToLocal(const CDateTime& t, const CTimeZone& zone, DaylightMode mode)
{
    // The bias is UTC minus local time, so it is subtracted here and added in LocalToUtc. A zone
    // one hour ahead of UTC has a bias of -1/24 day.
    return t.m_value - zone.BiasDays(UtcSelector(t, zone, mode)).Days();
}

// Take a zone with biases of -1 hour and, in summer, -2 hours. Local 12:00 in July is tried as
// 10:00 UTC, which reads back as 12:00 and is kept. In January 10:00 UTC reads back as 11:00, so
// the standard reading, 11:00 UTC, is used. In the hour repeated in autumn the daylight reading
// passes the test, so the earlier of the two instants is chosen.
CDateTime CDateTime::LocalToUtc(double local, const CTimeZone& zone, DaylightMode mode)
{
    double result;
    if (mode == DaylightModes::Automatic && zone.HasDaylightSaving()) {
        // Read as daylight time when that reading is in force at the
        // instant it names; otherwise (winter, or the hour skipped in
        // spring) as standard time.
        const double g = local + zone.BiasDays(1).Days();
        const double f = local + zone.BiasDays(0).Days();
        // Adding and subtracting the bias can round, so the two local values are compared within a
        // millisecond and not for equality.
        result = std::fabs(ToLocal(CDateTime(g), zone, mode) - local) < MillisecondDays ? g : f;
    } else {
        // With a fixed mode no trial is needed. The choice must match UtcSelector, or a conversion
        // to local time and back would shift the instant.
        int selector = 0;
        if (!zone.SameOffsets() && zone.HasDaylightSaving() && mode == DaylightModes::Daylight)
            selector = 1;
        result = local + zone.BiasDays(selector).Days();
    }
    return CDateTime(ZeroIfNaN(result));
}

bool CDateTime::IsDaylightTime(const CTimeZone& zone) const
{
    return !IsNull() && zone.IsDaylightAt(*this);
}

double CDateTime::ToOleDate(const CTimeZone& zone, DaylightMode mode) const
{
    if (IsNull())
        return 0.0;
    // The offset is removed after the zone conversion and before the OLE form is made, because the
    // OLE form of negative dates is not continuous and cannot be shifted by adding.
    return ContinuousToOleDate(ToLocal(*this, zone, mode) - OleDateOffset);
}

// --- fields

void CDateTime::SplitDate(int& year, int& month, int& day, const CTimeZone& zone, DaylightMode mode) const
{
    // Null gives 0/0/0, and Year, Month and Day pass these zeros on.
    if (IsNull()) {
        year = month = day = 0;
        return;
    }
    // Floor, not truncation, so that day numbers below zero also go down to the start of their
    // day. With the half millisecond added, 23:59:59.9997 already belongs to the next date.
    CalendarFromDayCount(std::floor(LocalForFields(*this, zone, mode)), year, month, day);
}

void CDateTime::SplitTime(int& hour, int& minute, int& second, int& millisecond, const CTimeZone& zone,
                          DaylightMode mode) const
{
    // A null instant leaves the four outputs as they are, so callers must set them beforehand;
    // Hour and Minute start from zeros.
    if (IsNull())
        return;
    const double x = LocalForFields(*this, zone, mode);
    if (!FiniteDay(x)) {
        hour = minute = second = millisecond = 0;
        return;
    }
    // Each step takes the whole part and scales up the rest. A fraction of 0.53125 gives 12.75, so
    // hour 12, and the remaining 0.75 gives minute 45. Plain truncation is enough because the half
    // millisecond is already in x.
    double f = (x - std::floor(x)) * 24.0;
    hour = static_cast<int>(f);
    f = (f - hour) * 60.0;
    minute = static_cast<int>(f);
    f = (f - minute) * 60.0;
    second = static_cast<int>(f);
    millisecond = static_cast<int>((f - second) * 1000.0);
}

int CDateTime::Year(const CTimeZone& zone, DaylightMode mode) const
{
    int y = 0, m = 0, d = 0;
    SplitDate(y, m, d, zone, mode);
    return y;
}

int CDateTime::Month(const CTimeZone& zone, DaylightMode mode) const
{
    int y = 0, m = 0, d = 0;
    SplitDate(y, m, d, zone, mode);
    return m;
}

int CDateTime::Day(const CTimeZone& zone, DaylightMode mode) const
{
    int y = 0, m = 0, d = 0;
    SplitDate(y, m, d, zone, mode);
    return d;
}

int CDateTime::Hour(const CTimeZone& zone, DaylightMode mode) const
{
    int h = 0, mi = 0, s = 0, ms = 0;
    SplitTime(h, mi, s, ms, zone, mode);
    return h;
}

int CDateTime::Minute(const CTimeZone& zone, DaylightMode mode) const
{
    int h = 0, mi = 0, s = 0, ms = 0;
    SplitTime(h, mi, s, ms, zone, mode);
    return mi;
}

int CDateTime::DayOfWeek(const CTimeZone& zone, DaylightMode mode) const
{
    // Tested first because SplitDate would otherwise hand 0/0/0 to the calendar function.
    if (IsNull())
        return 0;
    int y = 0, m = 0, d = 0;
    SplitDate(y, m, d, zone, mode);
    return pvc::DayOfWeek(y, m, d);
}

int CDateTime::DayOfYear(const CTimeZone& zone, DaylightMode mode) const
{
    if (IsNull())
        return 0;
    int y = 0, m = 0, d = 0;
    SplitDate(y, m, d, zone, mode);
    return pvc::DayOfYear(y, m, d);
}

int CDateTime::DaysInMonth(const CTimeZone& zone, DaylightMode mode) const
{
    // Null answers 31 here, while the other field readers answer 0.
    if (IsNull())
        return 31;
    int y = 0, m = 0, d = 0;
    SplitDate(y, m, d, zone, mode);
    return pvc::DaysInMonth(y, m);
}

int CDateTime::DaysInYear(const CTimeZone& zone) const
{
    if (IsNull())
        return 0;
    // The year is read in standard time in every season.
    return pvc::DaysInYear(Year(zone, DaylightModes::Standard));
}

// --- arithmetic

CDateTimeSpan CDateTime::Span(const CDateTime& a, const CDateTime& b)
{
    // NaN stands for a span that does not exist. PlusSpan and MinusSpan turn it into a null
    // instant.
    if (a.IsNull() || b.IsNull())
        return NaN();
    return a.m_value - b.m_value;
}

CDateTime CDateTime::Difference(const CDateTime& t, double days)
{
    return MinusSpan(t, days);
}

CDateTime CDateTime::PlusSpan(const CDateTime& t, const CDateTimeSpan& span)
{
    if (t.IsNull() || std::isnan(span.Days()))
        return CDateTime();
    return CDateTime(ZeroIfNaN(t.m_value + span.Days()));
}

CDateTime CDateTime::MinusSpan(const CDateTime& t, const CDateTimeSpan& span)
{
    if (t.IsNull() || std::isnan(span.Days()))
        return CDateTime();
    return CDateTime(ZeroIfNaN(t.m_value - span.Days()));
}

// Counts whole spans between the instants, rounded toward zero, and so also serves as a comparison
// with tolerance: a difference smaller than the span gives 0. Null sorts before every other
// instant and two nulls are equal. A difference of -2.5 days with a span of one day gives -2.
int CDateTime::SpanInUnits(const CDateTime& a, const CDateTime& b, const CDateTimeSpan& span)
{
    if (a.IsNull())
        return b.IsNull() ? 0 : -1;
    if (b.IsNull())
        return 1;
    return TruncateLimited((a.m_value - b.m_value) / span.Days());
}

// Does the same on bare day numbers, with NaN in the role of null. Units 0 to 4 are days, hours,
// minutes, seconds and milliseconds, and count is the number of them in a step. Unit 1 with count
// 6 makes a step of 0.25 day, so a difference of one day gives 4. An unknown unit uses one day and
// ignores count.
int CDateTime::DifferenceInUnits(double a, double b, int unit, double count)
{
    if (std::isnan(a))
        return std::isnan(b) ? 0 : -1;
    if (std::isnan(b))
        return 1;
    double step;
    switch (unit) {
    case 0: step = count; break;
    case 1: step = count / 24.0; break;
    case 2: step = count / 1440.0; break;
    case 3: step = count / 86400.0; break;
    case 4: step = count / 86400000.0; break;
    default: step = 1.0; break;
    }
    return TruncateLimited((a - b) / step);
}

// Units are numbered differently from DifferenceInUnits: 0 and 1 are years and months, then come
// weeks, days, hours, minutes, seconds and milliseconds. Years and months vary in length, so their
// span is measured from the earlier instant and then used as a fixed divisor.
int CDateTime::CountCalendarSpans(const CDateTime& a, const CDateTime& b, int unit, double count,
                                  const CTimeZone& zone, DaylightMode mode)
{
    if (a.IsNull())
        return b.IsNull() ? 0 : -1;
    if (b.IsNull())
        return 1;
    double span;
    if (unit == 0 || unit == 1) {
        CDateTime cursor = std::min(a, b);
        // Captures cursor by reference, so each call measures the year or month that the cursor
        // has reached.
        auto length = [&]() -> double {
            return unit == 0 ? cursor.DaysInYear(zone) : cursor.DaysInMonth(zone, mode);
        };
        const double whole = std::trunc(count);
        const double fraction = count - whole;
        span = 0.0;
        // Each step is at least 28 days, so a million steps outrun any
        // pair of instants; the bound only guards against absurd counts.
        const double steps = std::clamp(whole, 0.0, 1.0e6);
        // For 1.5 months from 15 January in a common year, the loop adds 31 days and moves to 15
        // February. Half of that month's 28 days follows, making a span of 45 days.
        for (int i = 0; i < static_cast<int>(steps); ++i) {
            const double len = length();
            span += len;
            cursor = CDateTime(cursor.m_value + len);
        }
        if (fraction != 0.0)
            span += fraction * length();
    } else {
        switch (unit) {
        case 2: span = count * 7.0; break;
        case 3: span = count; break;
        case 4: span = count / 24.0; break;
        case 5: span = count / 1440.0; break;
        case 6: span = count / 86400.0; break;
        case 7: span = count / 86400000.0; break;
        default: span = 1.0; break;
        }
    }
    return TruncateLimited((a.m_value - b.m_value) / span);
}

// Counts from a to b, so the sign is opposite to Span(a, b). Only the local dates matter: 23:00 to
// 01:00 the next day gives 1, although two hours have passed.
int CDateTime::CalendarDaysBetween(const CDateTime& a, const CDateTime& b, const CTimeZone& zone)
{
    if (a.IsNull() || b.IsNull())
        return 0;
    const double la = std::trunc(ToLocal(a, zone, DaylightModes::Automatic));
    const double lb = std::trunc(ToLocal(b, zone, DaylightModes::Automatic));
    return TruncateLimited(lb - la);
}

bool CDateTime::IsSameDay(const CDateTime& other, const CTimeZone& zone) const
{
    // Instants further apart than 1.5 days cannot share a local date, even on a day lengthened by
    // a clock change, so they skip the calendar work. The negated comparison refuses NaN too.
    if (IsNull() || other.IsNull() || !(std::fabs(m_value - other.m_value) <= 1.5))
        return false;
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    SplitDate(y1, m1, d1, zone, DaylightModes::Automatic);
    other.SplitDate(y2, m2, d2, zone, DaylightModes::Automatic);
    return y1 == y2 && m1 == m2 && d1 == d2;
}

namespace {

// Moves the local date by whole days or years keeping the local time of day
// exactly (the half millisecond that decides the date is not carried over).
CDateTime StepLocal(const CDateTime& t, const CTimeZone& zone, int days, int years)
{
    if (t.IsNull())
        return CDateTime();
    const double local = CDateTime::ToLocal(t, zone, DaylightModes::Automatic);
    const double day = std::floor(local + HalfMillisecondDays);
    if (!FiniteDay(day))
        return CDateTime();
    // A step in years replaces this target, so days has an effect only when years is 0.
    double target = day + days;
    if (years != 0) {
        int y = 0, m = 0, d = 0;
        CalendarFromDayCount(day, y, m, d);
        // 29 February is moved to 1 March before the year changes, as the target year may lack it:
        // one year after 29 February 2024 is 1 March 2025.
        if (m == 2 && d == 29) {
            m = 3;
            d = 1;
        }
        target = DayCount(y + years, m, d);
    }
    // Converting back from local time keeps the clock reading, so a step over a clock change can
    // last 23 or 25 hours. The difference local - day is slightly negative when the half
    // millisecond moved the date on.
    return CDateTime::LocalToUtc(target + (local - day), zone, DaylightModes::Automatic);
}

} // namespace

CDateTime CDateTime::PreviousDay(const CDateTime& t, const CTimeZone& zone) { return StepLocal(t, zone, -1, 0); }
CDateTime CDateTime::NextDay(const CDateTime& t, const CTimeZone& zone) { return StepLocal(t, zone, 1, 0); }
CDateTime CDateTime::PreviousYear(const CDateTime& t, const CTimeZone& zone) { return StepLocal(t, zone, 0, -1); }
CDateTime CDateTime::NextYear(const CDateTime& t, const CTimeZone& zone) { return StepLocal(t, zone, 0, 1); }

// Units 0 to 3 are year, month, day and hour and are cut in local time. Units 4 to 6 are minute,
// second and millisecond and are cut on the UTC value without using the zone. An unknown unit
// returns the instant unchanged.
CDateTime CDateTime::Truncate(const CDateTime& t, int unit, const CTimeZone& zone, DaylightMode mode)
{
    if (t.IsNull())
        return CDateTime();
    if (unit >= 0 && unit <= 3) {
        const double l = ToLocal(t, zone, mode);
        const double fl = std::floor(l);
        if (!FiniteDay(fl))
            return CDateTime();
        double local = fl;
        if (unit == 0 || unit == 1) {
            int y = 0, m = 0, d = 0;
            CalendarFromDayCount(fl, y, m, d);
            // On the 60th day of a year, 59 days are taken off to reach 1 January; on the 10th of
            // a month, 9 days are taken off.
            local = unit == 0 ? fl - (pvc::DayOfYear(y, m, d) - 1) : fl - (d - 1);
        } else if (unit == 3) {
            local = fl + std::floor(24.0 * (l - fl)) / 24.0;
        }
        // The start of the unit gets its own offset. In Automatic mode, a July instant cut to the
        // year becomes midnight on 1 January in winter time.
        return LocalToUtc(local, zone, mode);
    }
    const double v = t.m_value;
    const double fl = std::floor(v);
    double r;
    switch (unit) {
    case 4: r = fl + std::floor(1440.0 * (v - fl)) / 1440.0; break;
    case 5: r = fl + std::floor(86400.0 * (v - fl)) / 86400.0; break;
    case 6: r = fl + std::floor(86400000.0 * (v - fl)) / 86400000.0; break;
    default: r = v; break;
    }
    return CDateTime(ZeroIfNaN(r));
}

// --- texts

std::wstring CDateTime::ToDebugText() const
{
    const double x = m_value + HalfMillisecondDays;
    if (IsNull() || !FiniteDay(x))
        return L"Uninitialised";
    const double fl = std::floor(x);
    int y = 0, m = 0, d = 0;
    // Day zero is not passed to the calendar; its date prints as 00/00/0000 and only the time
    // carries meaning.
    if (fl != 0.0)
        CalendarFromDayCount(fl, y, m, d);
    double f = (x - fl) * 24.0;
    const int hour = static_cast<int>(f);
    f = (f - hour) * 60.0;
    const int minute = static_cast<int>(f);
    f = (f - minute) * 60.0;
    const int second = static_cast<int>(f);
    const int ms = static_cast<int>((f - second) * 1000.0);
    return detail::FormatW(L"%02d/%02d/%04d %02d:%02d:%02d.%03d", d, m, y, hour, minute, second, ms);
}

std::wstring CDateTime::ZoneText(const CDateTime& t, const CTimeZone& zone, DaylightMode mode)
{
    return zone.ToText(CTimeZone::TextModeAt(t, zone, mode));
}

void CDateTime::Serialize(plat::mfc::CArchive& ar)
{
    // The raw UTC value is stored, null included, and no zone goes with it.
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

void SerializeDateTime(plat::mfc::CArchive& ar, CDateTime& t)
{
    t.Serialize(ar);
}

} // namespace pvc
