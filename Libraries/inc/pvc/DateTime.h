// The instant type of the system: a UTC moment held as one double counting
// days (day 1 = 1 January of year 0, proleptic Gregorian; 1 January 1970 =
// 719529), the fraction being the UTC time of day. A double of days resolves
// better than a microsecond over the years charts use; fields are split to
// the nearest millisecond. Calendar fields, day steps and truncation are
// computed in a time zone and daylight mode. 0 is the null date-time that
// failing operations return; NaN marks an unset span.
#pragma once

#include <pvc/Calendar.h>
#include <pvc/TimeZone.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace plat::mfc { class CArchive; }

namespace pvc {

inline constexpr double HalfMillisecondDays = 5.787037037037037e-9;
inline constexpr double MillisecondDays = 1.1574074074074074e-8;
inline constexpr double OleDateOffset = 693960.0;
inline constexpr double JulianDayOffset = 1721058.5;

// A signed length of time in days; NaN when unset.
class CDateTimeSpan {
public:
    CDateTimeSpan() = default;
    CDateTimeSpan(double days) : m_days(days) {}
    operator double() const { return m_days; }
    double Days() const { return m_days; }
    // Whole hours and the minutes beyond them, half a millisecond added
    // before truncating.
    int Hours() const;
    int Minutes() const;
    bool IsNotNegative() const { return m_days >= 0.0; }

private:
    double m_days = 0.0;
};

// days + (((ms * 0.001 + s) / 60 + m) / 60 + h) / 24.
CDateTimeSpan MakeTimeSpan(double days, int hours, int minutes, int seconds, double milliseconds);

// Field choice of CDateTime::ToIsoText.
struct IsoFields {
    static constexpr unsigned Year = 0x001;
    static constexpr unsigned Month = 0x002;
    static constexpr unsigned Day = 0x004;
    static constexpr unsigned Hour = 0x008;
    static constexpr unsigned Minute = 0x010;
    static constexpr unsigned Second = 0x020;
    static constexpr unsigned Millisecond = 0x040;
    static constexpr unsigned Zone = 0x080;
    static constexpr unsigned TimeDesignator = 0x100;
    static constexpr unsigned Century = 0x200;
    static constexpr unsigned Separators = 0x400;
};

class CDateTime {
public:
    constexpr CDateTime() = default;
    constexpr explicit CDateTime(double days) : m_value(days) {}

    double Value() const { return m_value; }
    bool IsNull() const;

    // --- construction
    static CDateTime Now();
    // 100-ns ticks since 1 January 1601 UTC; null beyond the platform's range.
    static CDateTime FromFileTime(uint64_t fileTime);
    static CDateTime FromTimeT(std::time_t t);
    // Null unless every field is within its range.
    static CDateTime FromLocalFields(int year, int month, int day, int hour, int minute, int second,
                                     double millisecond, const CTimeZone& zone, DaylightMode mode);
    static CDateTime FromLocal(int year, int month, int day, double fraction, const CTimeZone& zone, DaylightMode mode);
    static CDateTime FromOleDate(double oleDate, const CTimeZone& zone, DaylightMode mode);
    static CDateTime FromDayAndTime(double dayNumber, double hour, double minute, double second, double millisecond);
    // UTC fields, unchecked.
    static CDateTime FromUtcFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                   double millisecond = 0.0);

    // --- zones
    static double ToLocal(const CDateTime& t, const CTimeZone& zone, DaylightMode mode);
    static CDateTime LocalToUtc(double local, const CTimeZone& zone, DaylightMode mode);
    bool IsDaylightTime(const CTimeZone& zone) const;
    double ToOleDate(const CTimeZone& zone, DaylightMode mode) const;

    // --- local calendar fields (0 for a null date-time unless stated)
    void SplitDate(int& year, int& month, int& day, const CTimeZone& zone, DaylightMode mode) const;
    void SplitTime(int& hour, int& minute, int& second, int& millisecond, const CTimeZone& zone, DaylightMode mode) const;
    int Year(const CTimeZone& zone, DaylightMode mode) const;
    int Month(const CTimeZone& zone, DaylightMode mode) const;
    int Day(const CTimeZone& zone, DaylightMode mode) const;
    int Hour(const CTimeZone& zone, DaylightMode mode) const;
    int Minute(const CTimeZone& zone, DaylightMode mode) const;
    int DayOfWeek(const CTimeZone& zone, DaylightMode mode) const;
    int DayOfYear(const CTimeZone& zone, DaylightMode mode) const;
    int DaysInMonth(const CTimeZone& zone, DaylightMode mode) const;   // 31 for null
    int DaysInYear(const CTimeZone& zone) const;                       // standard time

    // --- arithmetic
    // a - b in days; NaN when either is null.
    static CDateTimeSpan Span(const CDateTime& a, const CDateTime& b);
    // t less a count of days; null when t is null or the count is NaN.
    static CDateTime Difference(const CDateTime& t, double days);
    static CDateTime PlusSpan(const CDateTime& t, const CDateTimeSpan& span);
    static CDateTime MinusSpan(const CDateTime& t, const CDateTimeSpan& span);
    friend CDateTime operator+(const CDateTime& t, double days) { return CDateTime(t.m_value + days); }
    friend CDateTime operator-(const CDateTime& t, double days) { return CDateTime(t.m_value - days); }
    friend double operator-(const CDateTime& a, const CDateTime& b) { return a.m_value - b.m_value; }
    friend bool operator==(const CDateTime& a, const CDateTime& b) { return a.m_value == b.m_value; }
    friend bool operator!=(const CDateTime& a, const CDateTime& b) { return a.m_value != b.m_value; }
    friend bool operator<(const CDateTime& a, const CDateTime& b) { return a.m_value < b.m_value; }
    friend bool operator>(const CDateTime& a, const CDateTime& b) { return a.m_value > b.m_value; }
    friend bool operator<=(const CDateTime& a, const CDateTime& b) { return a.m_value <= b.m_value; }
    friend bool operator>=(const CDateTime& a, const CDateTime& b) { return a.m_value >= b.m_value; }

    static int SpanInUnits(const CDateTime& a, const CDateTime& b, const CDateTimeSpan& span);
    // unit 0 days, 1 hours, 2 minutes, 3 seconds, 4 milliseconds.
    static int DifferenceInUnits(double a, double b, int unit, double count);
    // unit 0 years, 1 months, 2 weeks, 3 days, 4 hours, 5 minutes, 6 seconds, 7 ms.
    static int CountCalendarSpans(const CDateTime& a, const CDateTime& b, int unit, double count,
                                  const CTimeZone& zone, DaylightMode mode);
    static int CalendarDaysBetween(const CDateTime& a, const CDateTime& b, const CTimeZone& zone);
    // Both set, at most 1.5 days apart, and on one calendar day (year, month
    // and day) in the zone with its daylight rules.
    bool IsSameDay(const CDateTime& other, const CTimeZone& zone) const;

    static CDateTime PreviousDay(const CDateTime& t, const CTimeZone& zone);
    static CDateTime NextDay(const CDateTime& t, const CTimeZone& zone);
    static CDateTime PreviousYear(const CDateTime& t, const CTimeZone& zone);
    static CDateTime NextYear(const CDateTime& t, const CTimeZone& zone);
    // unit 0 year, 1 month, 2 day, 3 hour (local); 4 minute, 5 second, 6 ms (UTC).
    static CDateTime Truncate(const CDateTime& t, int unit, const CTimeZone& zone, DaylightMode mode);

    // --- texts
    // "dd/mm/yyyy hh:mm:ss.mmm" in UTC, "Uninitialised" when null.
    std::wstring ToDebugText() const;
    static std::wstring ZoneText(const CDateTime& t, const CTimeZone& zone, DaylightMode mode);
    static unsigned IsoFieldsDefault() { return 959; }
    static unsigned IsoFieldsExtended() { return 1983; }
    static std::wstring ToIsoText(const CDateTime& t, const CTimeZone& zone, unsigned fields);
    std::wstring ToIsoText(const CTimeZone& zone, unsigned fields) const { return ToIsoText(*this, zone, fields); }
    // Missing fields come from the default (a null default: none).
    static bool ParseIso(CDateTime& out, const std::wstring& text, const CDateTime& defaultTime, bool foldDashes);
    static bool ParseIsoWithoutDefault(CDateTime& out, const std::wstring& text);

    // --- astronomical time scales
    // TT - UT in seconds for the UTC year of the date-time.
    double DeltaT() const;
    double JulianEphemerisCenturies() const;
    double SiderealTimeGreenwich() const;
    static CDateTime FromJulianEphemerisDay(double jd);

    // --- persistence: the double, 8 bytes
    void Serialize(plat::mfc::CArchive& ar);

    // Text formats for wide text streams (pvc/DateTimeFormat.h).
    class CFmt;
    class CIosDefaultFormatter;
    class CFmtDate;

private:
    double m_value = 0.0;
};

void SerializeDateTime(plat::mfc::CArchive& ar, CDateTime& t);

} // namespace pvc
