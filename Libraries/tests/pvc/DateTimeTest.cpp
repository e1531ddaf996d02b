// Date-times: the day count, fields, OLE dates, spans, calendar steps and
// time zones with yearly daylight rules. The test zone is a western European
// one: bias 0, daylight bias -60, daylight time from the last Sunday of March
// 01:00 to the last Sunday of October 02:00 local.
#include <pvc/Calendar.h>
#include <pvc/DateTime.h>
#include <pvc/TimeZone.h>

#include <gtest/gtest.h>

#include <cmath>

#include "DateTestSupport.h"

using namespace pvc;
using namespace pvc::DaylightModes;

namespace {

CTimeZone LondonLike()
{
    CTimeZone z = CTimeZone::Blank();
    z.Bias = 0;
    z.StandardName = L"GMT Standard Time";
    z.DaylightName = L"GMT Daylight Time";
    // Biases are minutes added to local time to reach UTC, so -60 puts daylight time one hour east
    // of standard time.
    z.DaylightBias = -60;
    z.DaylightDate.wMonth = 3;
    // In a yearly rule wDay is the occurrence of the weekday within the month, and 5 means the
    // last one.
    z.DaylightDate.wDay = 5;
    z.DaylightDate.wDayOfWeek = 0;
    z.DaylightDate.wHour = 1;
    z.StandardDate.wMonth = 10;
    z.StandardDate.wDay = 5;
    z.StandardDate.wDayOfWeek = 0;
    // The hour of a change is read in the time in force just before it, so 02:00 daylight time
    // here is 01:00 UTC.
    z.StandardDate.wHour = 2;
    return z;
}

// Southern-hemisphere rules: daylight from the first Sunday of October
// 02:00 to the first Sunday of April 03:00, standard bias -600.
CTimeZone SydneyLike()
{
    CTimeZone z = CTimeZone::Blank();
    z.Bias = -600;
    z.StandardName = L"AUS Eastern Standard Time";
    z.DaylightName = L"AUS Eastern Daylight Time";
    z.DaylightBias = -60;
    // Daylight starts later in the year than it ends, so the daylight period runs across New Year.
    // wDayOfWeek is not set here; the rule relies on Blank leaving it 0, Sunday.
    z.DaylightDate.wMonth = 10;
    z.DaylightDate.wDay = 1;
    z.DaylightDate.wHour = 2;
    z.StandardDate.wMonth = 4;
    z.StandardDate.wDay = 1;
    z.StandardDate.wHour = 3;
    return z;
}

using pvctest::Utc;
using pvctest::UTC;

} // namespace

TEST(Calendar, DayCountsAndYears)
{
    // Day 1 is 1 January of year 0, a leap year of 366 days, so year 1 starts at 367. From 30
    // December 1899 to 1 March 1900 is 2 + 31 + 28 = 61 days, as 1900 has no 29 February.
    struct Row {
        int y, m, d, n;
    } rows[] = {
        {0, 1, 1, 1}, {1, 1, 1, 367}, {1899, 12, 30, 693960}, {1970, 1, 1, 719529},
        {2000, 2, 29, 730545}, {2000, 3, 1, 730546}, {1900, 3, 1, 694021},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DayCount(r.y, r.m, r.d), r.n) << r.y << "-" << r.m << "-" << r.d;
        int y = 0, m = 0, d = 0;
        // The added 0.75 is 18:00 on the same day and must not move the date.
        CalendarFromDayCount(r.n + 0.75, y, m, d);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(m, r.m);
        EXPECT_EQ(d, r.d);
    }
    // Expected year and 1-based day of the year. Year -1 covers counts -364 to 0 and year -2
    // covers -729 to -365, so -400 is day 330 of year -2.
    struct YRow {
        int n, year, day;
    } years[] = {{367, 1, 1}, {1, 0, 1}, {0, -1, 365}, {366, 0, 366}, {-400, -2, 330}};
    for (const YRow& r : years) {
        // YearFromDayCount overwrites its argument with the day of the year, so it works on a copy
        // of the row's count.
        int n = r.n;
        EXPECT_EQ(YearFromDayCount(n), r.year) << r.n;
        EXPECT_EQ(n, r.day) << r.n;
    }
    // Far before year 0 the year is still found.
    int n = DayCount(-1000, 6, 15);
    EXPECT_EQ(YearFromDayCount(n), -1000);
    EXPECT_EQ(n, DayOfYear(-1000, 6, 15));
    // Weekdays count from 0 for Sunday: 6 is a Saturday and 4 a Thursday.
    EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
    EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);
    EXPECT_EQ(DayOfWeek(2024, 2, 29), 4);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInMonth(2021, 2), 28);
    EXPECT_EQ(DaysInMonth(2020, 2), 29);
}

TEST(DateTime, ConstructionFromSystemForms)
{
    EXPECT_EQ(CDateTime::FromTimeT(0).Value(), 719529.0);
    EXPECT_EQ(CDateTime::FromTimeT(86400 + 3600).Value(), 719530.0 + 1.0 / 24.0);
    // File time 0 is 1 January 1601, which is not null.
    EXPECT_EQ(CDateTime::FromFileTime(0).Value(), DayCount(1601, 1, 1));
    // File times count 100 ns steps from 1601. This one is 134774 days, which added to day 584755
    // gives 719529, the first day of 1970.
    EXPECT_EQ(CDateTime::FromFileTime(116444736000000000ull).Value(), 719529.0);
    // The value with all bits set stands for no time at all and must not become a far future date.
    EXPECT_TRUE(CDateTime::FromFileTime(0xFFFFFFFFFFFFFFFFull).IsNull());
    const CDateTime now = CDateTime::Now();
    EXPECT_GT(now.Value(), DayCount(2020, 1, 1));
    // time() drops the fraction of a second and is read after Now, so the two may differ by about
    // a second; two are allowed.
    EXPECT_LT(std::fabs(CDateTime::Span(now, CDateTime::FromTimeT(std::time(nullptr)))), 2.0 / 86400);
}

TEST(DateTime, FromLocalFieldsChecksRanges)
{
    // Fields out of range give a null time instead of rolling over into the next day or month.
    EXPECT_TRUE(CDateTime::FromLocalFields(2021, 2, 29, 0, 0, 0, 0, UTC, Standard).IsNull());
    EXPECT_TRUE(CDateTime::FromLocalFields(2020, 1, 1, 24, 0, 0, 0, UTC, Standard).IsNull());
    EXPECT_TRUE(CDateTime::FromLocalFields(2020, 1, 1, 0, 60, 0, 0, UTC, Standard).IsNull());
    EXPECT_TRUE(CDateTime::FromLocalFields(2020, 1, 1, -1, 0, 0, 0, UTC, Standard).IsNull());
    EXPECT_TRUE(CDateTime::FromLocalFields(2020, 1, 1, 0, 0, 0, 1000, UTC, Standard).IsNull());
    EXPECT_TRUE(CDateTime::FromLocalFields(2020, 1, 1, 0, 0, 0, -1, UTC, Standard).IsNull());
    EXPECT_TRUE(CDateTime::FromLocalFields(2020, 13, 1, 0, 0, 0, 0, UTC, Standard).IsNull());
    const CDateTime t = CDateTime::FromLocalFields(2020, 2, 29, 12, 0, 0, 0, UTC, Standard);
    // Starting at -1 shows up a field that SplitTime leaves unwritten, since three of the expected
    // values are 0.
    int h = -1, mi = -1, s = -1, ms = -1;
    t.SplitTime(h, mi, s, ms, UTC, Standard);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(mi, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ms, 0);
}

TEST(DateTime, FieldsRoundTripToTheMillisecond)
{
    const CTimeZone zones[] = {UTC, LondonLike(), SydneyLike()};
    for (const CTimeZone& z : zones) {
        // January and July put each zone with a daylight rule once in standard and once in
        // daylight time.
        for (int month : {1, 7}) {
            // A double holding a day count of this size steps by about 0.01 ms, so 999 ms can come
            // back a little low or high. Splitting has to round to the millisecond without losing
            // one or carrying into the next day.
            for (double ms : {0.0, 1.0, 999.0, 500.0}) {
                const CDateTime t = CDateTime::FromLocalFields(2023, month, 15, 23, 59, 59, ms, z, Automatic);
                int y, m, d, h, mi, s, msOut;
                t.SplitDate(y, m, d, z, Automatic);
                t.SplitTime(h, mi, s, msOut, z, Automatic);
                EXPECT_EQ(y, 2023);
                EXPECT_EQ(m, month);
                EXPECT_EQ(d, 15);
                EXPECT_EQ(h, 23);
                EXPECT_EQ(mi, 59);
                EXPECT_EQ(s, 59);
                EXPECT_EQ(msOut, static_cast<int>(ms)) << z.StandardName << " " << month;
            }
        }
    }
}

TEST(DateTime, NullValues)
{
    const CDateTime null;
    EXPECT_TRUE(null.IsNull());
    // Null is a narrow band around zero rather than exact zero: its edge lies between 4e-9 and
    // 6e-9 days.
    EXPECT_TRUE(CDateTime(4e-9).IsNull());
    EXPECT_FALSE(CDateTime(6e-9).IsNull());
    EXPECT_EQ(null.ToDebugText(), L"Uninitialised");
    // A null time still answers field queries with fixed values, 31 days in the month but year 0
    // and 0 days in the year.
    EXPECT_EQ(null.DaysInMonth(UTC, Automatic), 31);
    EXPECT_EQ(null.Year(UTC, Automatic), 0);
    EXPECT_EQ(null.DaysInYear(UTC), 0);
    EXPECT_TRUE(std::isnan(CDateTime::Span(null, Utc(2020, 1, 1))));
    EXPECT_TRUE(CDateTime::Difference(null, 1).IsNull());
    EXPECT_TRUE(CDateTime::Difference(Utc(2020, 1, 1), std::nan("")).IsNull());
    // A null time sorts before a real one and equal to another null, so the result keeps a usable
    // sign where Span gives NaN.
    EXPECT_EQ(CDateTime::SpanInUnits(null, Utc(2020, 1, 1), 1.0), -1);
    EXPECT_EQ(CDateTime::SpanInUnits(Utc(2020, 1, 1), null, 1.0), 1);
    EXPECT_EQ(CDateTime::SpanInUnits(null, null, 1.0), 0);
    EXPECT_EQ(CDateTime(std::nan("")).ToDebugText(), L"Uninitialised");
}

TEST(DateTime, SpansAndDifferences)
{
    const CDateTime a = Utc(2024, 1, 31, 12);
    const CDateTime b = Utc(2024, 1, 30, 6);
    EXPECT_DOUBLE_EQ(CDateTime::Span(a, b), 1.25);
    // Despite its name, Difference takes a time and a span and gives the time that much earlier;
    // Span is the one that subtracts two times.
    EXPECT_EQ(CDateTime::Difference(a, 1.0 / 24).Value(), a.Value() - 1.0 / 24);
    EXPECT_DOUBLE_EQ(MakeTimeSpan(0, 0, 0, 0, 200), 200.0 / 86400000.0);
    EXPECT_DOUBLE_EQ(MakeTimeSpan(1, 12, 30, 0, 0), 1.5 + 30.0 / 1440.0);
    EXPECT_EQ(CDateTime::SpanInUnits(a, b, MakeTimeSpan(0, 1, 0, 0, 0)), 30);
    // The third argument picks the unit, 0 for days, 1 for hours and 2 for minutes, and the fourth
    // is how many of them make one step: 1.25 days are 1800 minutes, or 120 steps of 15.
    EXPECT_EQ(CDateTime::DifferenceInUnits(a.Value(), b.Value(), 1, 1), 30);
    EXPECT_EQ(CDateTime::DifferenceInUnits(a.Value(), b.Value(), 2, 15), 120);
    // -1.25 days gives -1, so the count is cut toward zero; rounding down would give -2.
    EXPECT_EQ(CDateTime::DifferenceInUnits(b.Value(), a.Value(), 0, 1), -1);
    EXPECT_EQ(CDateTime::DifferenceInUnits(std::nan(""), 1, 0, 1), -1);
    // 1.25 has an exact binary form, as have both times, so exact comparison is sound here.
    EXPECT_EQ(CDateTime::PlusSpan(b, 1.25), a);
    EXPECT_EQ(CDateTime::MinusSpan(a, 1.25), b);
    EXPECT_TRUE(CDateTime::PlusSpan(a, std::nan("")).IsNull());
    EXPECT_TRUE(CDateTimeSpan(0.0).IsNotNegative());
    EXPECT_FALSE(CDateTimeSpan(-1e-9).IsNotNegative());
    EXPECT_EQ(CDateTimeSpan(330.0 / 1440).Hours(), 5);
    // Minutes is what remains after the whole hours: 330 minutes are 5 hours and 30 minutes.
    EXPECT_EQ(CDateTimeSpan(330.0 / 1440).Minutes(), 30);
}

TEST(DateTime, CalendarSpans)
{
    const CDateTime jan2020 = Utc(2020, 1, 1), jan2021 = Utc(2021, 1, 1);
    // The later time comes first. Units are 0 for years, 1 for months, 2 for weeks and 3 for days.
    EXPECT_EQ(CDateTime::CountCalendarSpans(jan2021, jan2020, 0, 1, UTC, Automatic), 1);
    EXPECT_EQ(CDateTime::CountCalendarSpans(jan2021, Utc(2020, 1, 2), 0, 1, UTC, Automatic), 0);
    // These dates are 365 days apart and count no whole year, while the 366 days from 1 January
    // 2020 to 1 January 2021 count one.
    EXPECT_EQ(CDateTime::CountCalendarSpans(Utc(2021, 3, 1), Utc(2020, 3, 1), 0, 1, UTC, Automatic), 0);
    EXPECT_EQ(CDateTime::CountCalendarSpans(Utc(2021, 3, 1), Utc(2021, 1, 1), 1, 1, UTC, Automatic), 1);
    // The 59 days from 1 January to 1 March fall short of two months and of four half months, so
    // the counts are 1 above and 3 here.
    EXPECT_EQ(CDateTime::CountCalendarSpans(Utc(2021, 3, 1), Utc(2021, 1, 1), 1, 0.5, UTC, Automatic), 3);
    // 366 / 7 is 52.3, and the part week is dropped.
    EXPECT_EQ(CDateTime::CountCalendarSpans(jan2021, jan2020, 2, 1, UTC, Automatic), 52);
    EXPECT_EQ(CDateTime::CountCalendarSpans(jan2021, jan2020, 3, 1, UTC, Automatic), 366);
    // Here the earlier time comes first, and midnights crossed are counted, not elapsed time: one
    // hour apart can be one day.
    EXPECT_EQ(CDateTime::CalendarDaysBetween(Utc(2021, 6, 1, 23, 30), Utc(2021, 6, 2, 0, 30), UTC), 1);
    // 23:30 and 00:30 UTC are the same local day in summer an hour east.
    EXPECT_EQ(CDateTime::CalendarDaysBetween(Utc(2021, 6, 1, 23, 30), Utc(2021, 6, 2, 0, 30), LondonLike()), 0);
}

TEST(DateTime, SameDayInAZone)
{
    // A null time shares its day with no time, not even with another null.
    const struct {
        CDateTime a, b;
        const CTimeZone zone;
        bool same;
    } rows[] = {
        {Utc(2021, 6, 1, 0, 0), Utc(2021, 6, 1, 23, 59), UTC, true},
        {Utc(2021, 6, 1, 23, 30), Utc(2021, 6, 2, 0, 30), UTC, false},
        // One hour east in summer: both on 2 June.
        {Utc(2021, 6, 1, 23, 30), Utc(2021, 6, 2, 0, 30), LondonLike(), true},
        {Utc(2021, 6, 1, 12), Utc(2021, 6, 1, 12) + 1.0, UTC, false},
        {Utc(2021, 6, 1, 12), CDateTime(), UTC, false},
        {CDateTime(), CDateTime(), UTC, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a.IsSameDay(row.b, row.zone), row.same) << row.a.ToDebugText() << " " << row.b.ToDebugText();
        // Swapping the two times must not change the answer.
        EXPECT_EQ(row.b.IsSameDay(row.a, row.zone), row.same) << "either way round";
    }
}

TEST(DateTime, StepsAndTruncation)
{
    const CTimeZone z = LondonLike();
    const CDateTime leap = CDateTime::FromLocalFields(2020, 2, 29, 12, 0, 0, 0, z, Automatic);
    const CDateTime next = CDateTime::NextYear(leap, z);
    // 2021 has no 29 February, so the step rolls over to 1 March instead of stopping at the 28th;
    // the step back to 2019 does the same.
    EXPECT_EQ(next.ToDebugText(), L"01/03/2021 12:00:00.000");
    EXPECT_EQ(CDateTime::PreviousYear(leap, z).ToDebugText(), L"01/03/2019 12:00:00.000");
    // Across the spring change the local time of day is kept: 12:00 local
    // is 12:00 UTC on 27 March 2021 and 11:00 UTC the day after.
    const CDateTime before = CDateTime::FromLocalFields(2021, 3, 27, 12, 0, 0, 0, z, Automatic);
    EXPECT_EQ(before.ToDebugText(), L"27/03/2021 12:00:00.000");
    const CDateTime after = CDateTime::NextDay(before, z);
    EXPECT_EQ(after.ToDebugText(), L"28/03/2021 11:00:00.000");
    // The step back spans 23 hours, from 11:00 UTC to 12:00 UTC the day before, and must land on
    // exactly the same value.
    EXPECT_EQ(CDateTime::PreviousDay(after, z), before);
    // Repeated steps keep the time of day exactly.
    CDateTime t = Utc(2021, 1, 10, 8, 30, 15, 250);
    for (int i = 0; i < 20; ++i)
        t = CDateTime::NextDay(t, UTC);
    EXPECT_EQ(t.ToDebugText(), L"30/01/2021 08:30:15.250");

    const CDateTime march = CDateTime::FromLocalFields(2021, 3, 15, 10, 30, 0, 0, z, Automatic);
    // Truncation codes are 0 year, 1 month, 2 day, 3 hour, 4 minute and 5 second. The cut is made
    // in local time and the result shown in UTC, which agree in March before the change.
    EXPECT_EQ(CDateTime::Truncate(march, 1, z, Automatic).ToDebugText(), L"01/03/2021 00:00:00.000");
    EXPECT_EQ(CDateTime::Truncate(march, 0, z, Automatic).ToDebugText(), L"01/01/2021 00:00:00.000");
    // In summer the start of the local day is 23:00 UTC the day before.
    const CDateTime july = CDateTime::FromLocalFields(2021, 7, 15, 10, 30, 0, 0, z, Automatic);
    EXPECT_EQ(CDateTime::Truncate(july, 2, z, Automatic).ToDebugText(), L"14/07/2021 23:00:00.000");
    // 10:30 local is cut to 10:00, which in summer is 09:00 UTC.
    EXPECT_EQ(CDateTime::Truncate(july, 3, z, Automatic).ToDebugText(), L"15/07/2021 09:00:00.000");
    const CDateTime fine = Utc(2021, 7, 15, 10, 30, 45, 678);
    EXPECT_EQ(CDateTime::Truncate(fine, 4, UTC, Automatic).ToDebugText(), L"15/07/2021 10:30:00.000");
    EXPECT_EQ(CDateTime::Truncate(fine, 5, UTC, Automatic).ToDebugText(), L"15/07/2021 10:30:45.000");
    // A code outside the known units leaves the time as it is.
    EXPECT_EQ(CDateTime::Truncate(fine, 99, UTC, Automatic), fine);
}

TEST(DateTime, OleDates)
{
    // The whole part -1 names 29 December 1899 and the fraction .25 counts forward from its
    // midnight, giving 06:00. On a continuous scale that is -1 + 0.25 = -0.75, not -1.25.
    const CDateTime t = CDateTime::FromOleDate(-1.25, UTC, Standard);
    EXPECT_DOUBLE_EQ(t.Value(), 693960 - 0.75);
    EXPECT_DOUBLE_EQ(t.ToOleDate(UTC, Standard), -1.25);
    EXPECT_DOUBLE_EQ(CDateTime::FromOleDate(2.5, UTC, Standard).Value(), 693962.5);
    // A null time is written as 0.0, which is also the OLE date of the epoch itself, so null does
    // not survive a round trip.
    EXPECT_EQ(CDateTime().ToOleDate(UTC, Standard), 0.0);
    // The whole part of -0.5 is 0, so the half day runs forward from the epoch's midnight.
    EXPECT_DOUBLE_EQ(OleDateToContinuous(-0.5), 0.5);
    EXPECT_EQ(ContinuousToOleDate(std::nan("")), 0.0);
}

TEST(DateTime, DebugText)
{
    EXPECT_EQ(Utc(2000, 1, 1, 12).ToDebugText(), L"01/01/2000 12:00:00.000");
    // Rounding to the millisecond comes before the split into fields: 999.6 becomes 1000 and
    // carries through the seconds up to the year, where rounding the last field alone would print
    // 1000.
    EXPECT_EQ(Utc(1999, 12, 31, 23, 59, 59, 999.6).ToDebugText(), L"01/01/2000 00:00:00.000");
    EXPECT_EQ(Utc(1999, 12, 31, 23, 59, 59, 999.4).ToDebugText(), L"31/12/1999 23:59:59.999");
}

TEST(TimeZone, DaylightTransitions)
{
    const CTimeZone z = LondonLike();
    ASSERT_TRUE(z.HasDaylightSaving());
    ASSERT_FALSE(z.SameOffsets());
    // Last Sunday of March 2021 is the 28th; 01:00 local standard = 01:00 UTC.
    const CDateTime spring = Utc(2021, 3, 28, 1);
    // Index 1 is the start of daylight time and 0 the return to standard time; another index gives
    // 0.0, as checked below.
    EXPECT_DOUBLE_EQ(z.TransitionInstant(1, 2021, true), spring.Value());
    // At the exact instant of a change the old offset still holds; the new one applies from the
    // next moment, here a millisecond later. Autumn follows the same rule.
    EXPECT_FALSE(z.IsDaylightAt(spring));
    EXPECT_TRUE(z.IsDaylightAt(spring + MillisecondDays));
    // Last Sunday of October 2021 is the 31st; 02:00 daylight = 01:00 UTC.
    const CDateTime autumn = Utc(2021, 10, 31, 1);
    EXPECT_DOUBLE_EQ(z.TransitionInstant(0, 2021, true), autumn.Value());
    EXPECT_TRUE(z.IsDaylightAt(autumn));
    EXPECT_FALSE(z.IsDaylightAt(autumn + MillisecondDays));
    EXPECT_EQ(z.TransitionInstant(2, 2021, true), 0.0);
    // Occurrence 5 is the last even in a month with four such weekdays.
    SSystemTime lastSunday;
    lastSunday.wMonth = 2;
    lastSunday.wDay = 5;
    EXPECT_EQ(TransitionToDays(lastSunday, 2021), DayCount(2021, 2, 28));
    SSystemTime absolute;
    // A year in the rule makes it a single fixed date: the 2030 asked for is ignored and wDay is
    // the day of the month. 03:00 is 0.125 of a day.
    absolute.wYear = 2019;
    absolute.wMonth = 4;
    absolute.wDay = 7;
    absolute.wHour = 3;
    EXPECT_DOUBLE_EQ(TransitionToDays(absolute, 2030), DayCount(2019, 4, 7) + 0.125);

    const CTimeZone south = SydneyLike();
    // January precedes the October start of the same year yet is daylight time, so a plain test
    // for lying between start and end would fail in this zone.
    EXPECT_TRUE(south.IsDaylightAt(Utc(2021, 1, 15)));
    EXPECT_FALSE(south.IsDaylightAt(Utc(2021, 7, 15)));
    EXPECT_TRUE(south.IsDaylightAt(Utc(2021, 12, 15)));
}

TEST(TimeZone, LocalAndUtcInEachMode)
{
    const CTimeZone z = LondonLike();
    const CDateTime summerNoon = Utc(2021, 7, 1, 12);
    // ToLocal gives a bare day count, not a date-time, because a local count is not a UTC instant.
    EXPECT_DOUBLE_EQ(CDateTime::ToLocal(summerNoon, z, Automatic), summerNoon.Value() + 1.0 / 24);
    // Standard and Daylight force their offset whatever the season; only Automatic looks at the
    // zone's rule.
    EXPECT_DOUBLE_EQ(CDateTime::ToLocal(summerNoon, z, Standard), summerNoon.Value());
    EXPECT_DOUBLE_EQ(CDateTime::ToLocal(summerNoon, z, Daylight), summerNoon.Value() + 1.0 / 24);
    const CDateTime winterNoon = Utc(2021, 1, 1, 12);
    EXPECT_DOUBLE_EQ(CDateTime::ToLocal(winterNoon, z, Automatic), winterNoon.Value());

    // Automatic mode reads summer local times as daylight time, in every
    // constructor as in LocalToUtc, so fields read back unchanged.
    const double local = DayCount(2021, 7, 1) + 0.5;
    EXPECT_NEAR(CDateTime::LocalToUtc(local, z, Automatic).Value(), local - 1.0 / 24, 1e-9);
    EXPECT_NEAR(CDateTime::FromLocal(2021, 7, 1, 0.5, z, Automatic).Value(), local - 1.0 / 24, 1e-9);
    EXPECT_NEAR(CDateTime::FromLocalFields(2021, 7, 1, 12, 0, 0, 0, z, Automatic).Value(), local - 1.0 / 24, 1e-9);
    // After the epoch an OLE date is simply the local day count less OleDateOffset, so no turning
    // of the fraction is needed.
    EXPECT_NEAR(CDateTime::FromOleDate(local - OleDateOffset, z, Automatic).Value(), local - 1.0 / 24, 1e-9);
    EXPECT_NEAR(CDateTime::FromLocal(2021, 7, 1, 0.5, z, Standard).Value(), local, 1e-9);
    EXPECT_NEAR(CDateTime::FromLocal(2021, 7, 1, 0.5, z, Daylight).Value(), local - 1.0 / 24, 1e-9);
    EXPECT_NEAR(CDateTime::FromLocal(2021, 1, 1, 0.5, z, Automatic).Value(), DayCount(2021, 1, 1) + 0.5, 1e-9);
    // The hour skipped in spring is read as standard time.
    EXPECT_NEAR(CDateTime::FromLocalFields(2021, 3, 28, 1, 30, 0, 0, z, Automatic).Value(),
                DayCount(2021, 3, 28) + 1.5 / 24, 1e-9);
    // A zone without a daylight rule behaves as standard time in every mode.
    CTimeZone fixed = z;
    // A zero month in StandardDate switches the rule off, even though the daylight date and bias
    // are still filled in.
    fixed.StandardDate.wMonth = 0;
    EXPECT_FALSE(fixed.HasDaylightSaving());
    for (DaylightMode mode : {Daylight, Standard, Automatic})
        EXPECT_DOUBLE_EQ(CDateTime::ToLocal(summerNoon, fixed, mode), summerNoon.Value());
}

TEST(TimeZone, TextsAndOffsets)
{
    EXPECT_EQ(UTC.OffsetText(0), L"UTC");
    EXPECT_EQ(UTC.ToText(0), L"UTC (UTC)");
    CTimeZone india = CTimeZone::Blank();
    // The sign turns over in the text: a bias of -330 minutes lies east of UTC and is written as +
    // 05:30.
    india.Bias = -330;
    india.StandardName = L"India Standard Time";
    EXPECT_EQ(india.OffsetText(0), L"UTC + 05:30");
    CTimeZone east = CTimeZone::Blank();
    east.Bias = 300;
    EXPECT_EQ(east.OffsetText(0), L"UTC - 05:00");
    const CTimeZone z = LondonLike();
    EXPECT_EQ(CDateTime::ZoneText(Utc(2021, 7, 1), z, Automatic), L"GMT Daylight Time (UTC + 01:00)");
    EXPECT_EQ(CDateTime::ZoneText(Utc(2021, 1, 1), z, Automatic), L"GMT Standard Time (UTC)");
    EXPECT_EQ(CDateTime::ZoneText(Utc(2021, 1, 1), z, Daylight), L"GMT Daylight Time (UTC + 01:00)");
    // The bias is rounded to the nearest minute: -0.0208333 days are -29.99995 minutes. Halves go
    // away from zero on both sides, as the next two checks show.
    EXPECT_EQ(CTimeZone::FromBiasDays(-0.0208333).Bias, -30);
    EXPECT_EQ(CTimeZone::FromBiasDays(0.5 / 1440).Bias, 1);
    EXPECT_EQ(CTimeZone::FromBiasDays(-0.5 / 1440).Bias, -1);
    EXPECT_DOUBLE_EQ(z.BiasDays(1), -60.0 / 1440);
    EXPECT_TRUE(UTC.IsUtc());
    EXPECT_FALSE(UTC.HasDaylightSaving());
    EXPECT_EQ(UTC.Name(0), L"UTC");
    // Index 0 names standard and 1 daylight time; one beyond them gives empty text.
    EXPECT_EQ(z.Name(2), L"");
}

TEST(TimeZone, MachineZoneComesFromThePlatform)
{
    // Local is read while this object is in scope, so the result does not depend on the zone the
    // test machine is set to.
    plat::tz::CScopedTimeZone scoped(plat::tz::CentralEurope());
    const CTimeZone local = CTimeZone::Local();
    EXPECT_EQ(local.Bias, -60);
    EXPECT_TRUE(local.HasDaylightSaving());
    // Summer in Central Europe: two hours east.
    EXPECT_EQ(Utc(2021, 7, 1, 10).Hour(local, Automatic), 12);
    EXPECT_EQ(Utc(2021, 1, 1, 10).Hour(local, Automatic), 11);
}

TEST(DateTime, OleDatesRoundTripInEveryZone)
{
    // OLE dates count the fraction of a negative date forward from midnight;
    // reading and writing in the same zone and mode gives the date back.
    const CTimeZone zones[] = {UTC, LondonLike(), SydneyLike()};
    // The negative dates have fractions that run against their sign, 44377.53125 is a summer date,
    // 12:45 on 30 June 2021, and the last is one second before midnight.
    const double dates[] = {-1.25, -700.875, 0.75, 2.5, 36526.0, 44377.53125, 45000.999988425923};
    for (const CTimeZone& z : zones)
        for (DaylightMode mode : {Daylight, Standard, Automatic})
            for (double ole : dates) {
                const CDateTime t = CDateTime::FromOleDate(ole, z, mode);
                // 1e-9 days is about 0.09 ms, room for the rounding of shifting to UTC and back
                // but not for a wrong offset.
                EXPECT_NEAR(t.ToOleDate(z, mode), ole, 1e-9) << ole << " " << mode;
            }
    // -0.5 and 0.5 both name noon of the epoch day; the writer gives 0.5.
    EXPECT_EQ(CDateTime::FromOleDate(-0.5, UTC, Standard), CDateTime::FromOleDate(0.5, UTC, Standard));
}

TEST(DateTime, FromTimeTMatchesTheCalendar)
{
    // The last two rows lie outside the range of a 32-bit time_t, so the table needs a 64-bit one.
    // Negative times count back from 1970: -1 is the last second of 1969.
    struct Row {
        std::time_t t;
        CDateTime expected;
    } rows[] = {
        {0, Utc(1970, 1, 1)},
        {-1, Utc(1969, 12, 31, 23, 59, 59)},
        {951782400, Utc(2000, 2, 29)},
        {4102444800, Utc(2100, 1, 1)},
        {-2208988800, Utc(1900, 1, 1)},
    };
    // Comparing texts rounds both sides to the millisecond, so a difference in the last bits of
    // the day count does not matter.
    for (const Row& r : rows)
        EXPECT_EQ(CDateTime::FromTimeT(r.t).ToDebugText(), r.expected.ToDebugText()) << r.t;
}
