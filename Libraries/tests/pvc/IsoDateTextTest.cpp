// ISO-8601-style texts written with chosen fields and read back with
// defaults, and S-57 full and periodic dates against a reference.
#include <pvc/DateTime.h>
#include <pvc/IsoDateText.h>
#include <pvc/Calendar.h>

#include <gtest/gtest.h>

#include "DateTestSupport.h"

using namespace pvc;

namespace {

using pvctest::Utc;
using pvctest::UTC;

} // namespace

// Each row pins one rule of the writer: a field left out ahead of one that is written leaves
// hyphens in its place, so a reader can still tell which field the digits are. Month and day alone
// give --0131, the day alone ---31. Hour and minute without seconds end in a hyphen, as in T1200-.
TEST(IsoDateText, WritesChosenFields)
{
    const CDateTime t = Utc(2024, 1, 31, 12);
    struct Row {
        unsigned fields;
        const wchar_t* text;
    } rows[] = {
        {CDateTime::IsoFieldsDefault(), L"20240131T120000Z"},
        {CDateTime::IsoFieldsExtended(), L"2024-01-31T12:00:00Z"},
        {IsoFields::Month | IsoFields::Day, L"--0131"},
        {IsoFields::Day, L"---31"},
        {IsoFields::Year | IsoFields::Month | IsoFields::Day | IsoFields::Separators, L"-24-01-31"},
        {IsoFields::Century | IsoFields::Year | IsoFields::Month | IsoFields::Day, L"20240131"},
        {IsoFields::Hour | IsoFields::Minute | IsoFields::TimeDesignator, L"T1200-"},
        {IsoFields::Minute | IsoFields::Second | IsoFields::Millisecond | IsoFields::Separators, L"-:00:00.000"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CDateTime::ToIsoText(t, UTC, r.fields), r.text) << r.fields;
    // Milliseconds follow a point even though the rest of this form has no separators.
    EXPECT_EQ(CDateTime::FromUtcFields(2024, 1, 31, 12, 0, 0, 123).ToIsoText(UTC, 959 | IsoFields::Millisecond),
              L"20240131T120000.123Z");
}

TEST(IsoDateText, ZoneDesignatorsRoundTrip)
{
    CTimeZone east = CTimeZone::Blank();
    // Bias is the minutes to add to local time to get UTC, so a zone east of Greenwich is
    // negative: -90 writes 12:00 UTC as 13:30 with +0130.
    east.Bias = -90;
    const CDateTime t = Utc(2024, 1, 31, 12);
    const std::wstring text = CDateTime::ToIsoText(t, east, CDateTime::IsoFieldsDefault());
    EXPECT_EQ(text, L"20240131T133000+0130");
    CDateTime back;
    ASSERT_TRUE(CDateTime::ParseIsoWithoutDefault(back, text));
    EXPECT_EQ(back, t);

    // In summer a zone with daylight time writes the offset in force.
    CTimeZone z = CTimeZone::Blank();
    // The two biases add up: 300 - 60 = 240 minutes west in July, between the March and November
    // switches, so 16:00 UTC is written as 12:00 with -0400.
    z.Bias = 300;
    z.DaylightBias = -60;
    z.DaylightDate.wMonth = 3;
    z.DaylightDate.wDay = 2;
    z.DaylightDate.wHour = 2;
    z.StandardDate.wMonth = 11;
    z.StandardDate.wDay = 1;
    z.StandardDate.wHour = 2;
    const CDateTime summer = Utc(2024, 7, 4, 16);
    const std::wstring s = CDateTime::ToIsoText(summer, z, CDateTime::IsoFieldsExtended());
    EXPECT_EQ(s, L"2024-07-04T12:00:00-0400");
    ASSERT_TRUE(CDateTime::ParseIsoWithoutDefault(back, s));
    EXPECT_EQ(back, summer);
}

// Seven digits are a year and a day of the year: day 60 is 29 February in 2020 but 1 March in
// 2021. Week dates can leave their year, since week 1 of 2020 starts on Monday 30 December 2019
// and its week 53 ends on 3 January 2021. An offset is taken off the local time, so 12:00-05:30
// becomes 17:30 UTC.
TEST(IsoDateText, ReadsFullTexts)
{
    const CDateTime expected = Utc(2024, 1, 31, 12);
    struct Row {
        const wchar_t* text;
        CDateTime expected;
    } rows[] = {
        {L"20240131T120000Z", expected},
        {L"2024-01-31T12:00:00Z", expected},
        {L"2024-01-31t12:00:00z", expected},
        {L"2024-01-31T12:00:00+01:00", Utc(2024, 1, 31, 11)},
        {L"2024-01-31T12:00:00-05:30", Utc(2024, 1, 31, 17, 30)},
        {L"2020060", Utc(2020, 2, 29)},
        {L"2021060", Utc(2021, 3, 1)},
        {L"2020W013", Utc(2020, 1, 1)},
        {L"2020W011", Utc(2019, 12, 30)},
        {L"2020W537", Utc(2021, 1, 3)},
        {L"0000", CDateTime(1.0)},
        {L"2024-01-31", Utc(2024, 1, 31)},
        {L"20240131", Utc(2024, 1, 31)},
    };
    for (const Row& r : rows) {
        CDateTime t;
        EXPECT_TRUE(CDateTime::ParseIsoWithoutDefault(t, r.text)) << std::wstring(r.text).size();
        EXPECT_EQ(t.ToDebugText(), r.expected.ToDebugText()) << t.Value();
    }
    // Starts from a value that is not null, so the null check below proves that a failed read
    // clears the result.
    CDateTime t(5.0);
    EXPECT_FALSE(CDateTime::ParseIsoWithoutDefault(t, L"20210431"));
    EXPECT_TRUE(t.IsNull());
    EXPECT_FALSE(CDateTime::ParseIsoWithoutDefault(t, L"abc"));
    // An hour out of range fails the whole text, although its date part is valid.
    EXPECT_FALSE(CDateTime::ParseIsoWithoutDefault(t, L"20240131T250000Z"));
    EXPECT_TRUE(CDateTime::ParseIsoWithoutDefault(t, L"2020366"));
    EXPECT_EQ(t, Utc(2020, 12, 31));
    // Day 366 of a common year is no day of it: month and day fall back to
    // their defaults instead of running into the next year.
    EXPECT_TRUE(CDateTime::ParseIsoWithoutDefault(t, L"2021366"));
    EXPECT_EQ(t, Utc(2021, 1, 1));
    // Likewise week 53 of a year with 52 weeks.
    EXPECT_TRUE(CDateTime::ParseIsoWithoutDefault(t, L"2021W537"));
    EXPECT_EQ(t, Utc(2021, 1, 1));
}

TEST(IsoDateText, MissingFieldsComeFromTheDefault)
{
    // The default has an hour other than midnight, which shows that a text with only a date keeps
    // the default's time, and one with only a time keeps its date.
    const CDateTime def = Utc(2021, 6, 1, 8);
    CDateTime t;
    ASSERT_TRUE(CDateTime::ParseIso(t, L"T1230", def, false));
    EXPECT_EQ(t, Utc(2021, 6, 1, 12, 30));
    ASSERT_TRUE(CDateTime::ParseIso(t, L"--0315", def, false));
    EXPECT_EQ(t, Utc(2021, 3, 15, 8));
    // Two-digit years take the default's century.
    ASSERT_TRUE(CDateTime::ParseIso(t, L"24-01-31", def, false));
    EXPECT_EQ(t, Utc(2024, 1, 31, 8));
    // Folding reads "-" texts as "--" (S-57 style).
    ASSERT_TRUE(CDateTime::ParseIso(t, L"----0315", def, true));
    EXPECT_EQ(t, Utc(2021, 3, 15, 8));
}

TEST(IsoDateText, Parts)
{
    EXPECT_EQ(IsoDatePart(L"2024-01-31T12:00:00Z"), L"20240131");
    // The missing century is filled with two hyphens, so month and day stay at the same positions
    // as in a full date.
    EXPECT_EQ(IsoDatePart(L"24-01-31"), L"--240131");
    EXPECT_EQ(IsoDatePart(L"2024.01.31"), L"20240131");
    EXPECT_EQ(IsoTimePart(L"2024-01-31T12:30:05.5+01:00"), L"1230055" L"0100");
    EXPECT_EQ(IsoTimePart(L"T12:30-05:00"), L"1230");
    EXPECT_EQ(IsoTimePart(L"20240131"), L"");
    EXPECT_EQ(IsoZoneDesignator(L"20240131T120000Z"), L"Z");
    EXPECT_EQ(IsoZoneDesignator(L"20240131T120000+01:00"), L"+01:00");
    // The hyphens of a date must not be taken for the sign of a zone.
    EXPECT_EQ(IsoZoneDesignator(L"2024-01-31"), L"");
    EXPECT_EQ(IsoZoneDesignator(L"20240131"), L"");
    CTimeZone z = CTimeZone::Blank();
    // An arbitrary value that must survive the failed read below, whose zone hour has one digit.
    z.Bias = 77;
    EXPECT_FALSE(ParseIsoZone(L"20240131T1200+1:00", z));
    EXPECT_EQ(z.Bias, 77);
    ASSERT_TRUE(ParseIsoZone(L"20240131T1200+05:45", z));
    // 5 * 60 + 45 = 345 minutes, negative because the zone is east.
    EXPECT_EQ(z.Bias, -345);
    int v = 0;
    EXPECT_FALSE(ParseIsoYear(L"----0315", 0, v));
    // The result is written even when no year is read: a default of 0 gives 2000 here.
    EXPECT_EQ(v, 2000);
    EXPECT_TRUE(ParseIsoYear(L"--210315", 2000, v));
    EXPECT_EQ(v, 2021);
    EXPECT_FALSE(ParseIsoMonth(L"2024--31", 2024, v));
    // The hyphens hold the place of the hour, so the same text has no hour but does have minute
    // 30.
    EXPECT_FALSE(ParseIsoHour(L"--30", v));
    EXPECT_TRUE(ParseIsoMinute(L"--30", v));
    EXPECT_EQ(v, 30);
}

// Without the forward flag a periodic date is the latest one before the reference, with it the
// next one after: from June 2021, --0315 gives March 2021 or March 2022. Days past the month's end
// are cut to its last day, so --0229 is 28 February in 2021. Periodic results are at noon even
// when the reference is not, while full dates stay at midnight.
TEST(IsoDateText, S57Dates)
{
    const CDateTime june = Utc(2021, 6, 1, 12);
    struct Row {
        const wchar_t* text;
        CDateTime reference;
        bool forward;
        CDateTime expected;
    } rows[] = {
        {L"--0315", june, false, Utc(2021, 3, 15, 12)},
        {L"--0315", june, true, Utc(2022, 3, 15, 12)},
        {L"00000315", june, false, Utc(2021, 3, 15, 12)},
        {L"--06", Utc(2021, 3, 1), false, Utc(2020, 6, 1, 12)},
        {L"--06", Utc(2021, 3, 1), true, Utc(2021, 6, 1, 12)},
        {L"--0229", june, false, Utc(2021, 2, 28, 12)},
        {L"--0229", Utc(2024, 6, 1), false, Utc(2024, 2, 29, 12)},
        {L"--0431", june, false, Utc(2021, 4, 30, 12)},
        {L"20210315", june, false, Utc(2021, 3, 15)},
        {L"20210315", june, true, Utc(2022, 3, 15)},
    };
    for (const Row& r : rows) {
        CDateTime out;
        EXPECT_TRUE(ParseS57DateText(out, r.reference, r.text, r.forward, CDateTime(), true)) << r.forward;
        EXPECT_EQ(out.ToDebugText(), r.expected.ToDebugText()) << r.forward;
    }
    CDateTime out;
    // A refused text still sets the result: the reference moved one year in the direction of the
    // search.
    EXPECT_FALSE(ParseS57DateText(out, june, L"2021", true, CDateTime(), true));
    EXPECT_EQ(out, Utc(2022, 6, 1, 12));
    EXPECT_FALSE(ParseS57DateText(out, june, L"--13", false, CDateTime(), true));
    EXPECT_EQ(out, Utc(2020, 6, 1, 12));
    EXPECT_FALSE(ParseS57DateText(out, june, L"--0x", false, CDateTime(), true));
}

TEST(IsoDateText, WriteThenReadKeepsEverySecond)
{
    // Instants to the whole second across years, in UTC, a fixed offset and
    // a zone with daylight time (summer and winter instants alike).
    CTimeZone fixed = CTimeZone::Blank();
    fixed.Bias = -345;
    CTimeZone dst = CTimeZone::Blank();
    // Summer time is 60 + 60 = 120 minutes east, winter time 60.
    dst.Bias = -60;
    dst.DaylightBias = -60;
    dst.DaylightDate.wMonth = 3;
    dst.DaylightDate.wDay = 5;
    dst.DaylightDate.wHour = 2;
    dst.StandardDate.wMonth = 10;
    dst.StandardDate.wDay = 5;
    dst.StandardDate.wHour = 3;
    const CTimeZone zones[] = {UTC, fixed, dst};
    const int firstDay = DayCount(1987, 3, 1);
    // The last step is 399 * 37 = 14763 days after the first, so the instants run from March 1987
    // to August 2027 and fall on both sides of the daylight switches.
    for (int i = 0; i < 400; ++i) {
        // 37 days and an irregular number of seconds apart.
        const CDateTime t = CDateTime::FromDayAndTime(firstDay + 37 * i, 0, 0, (13457 * i + 7) % 86400, 0);
        for (const CTimeZone& z : zones) {
            for (unsigned fields : {CDateTime::IsoFieldsDefault(), CDateTime::IsoFieldsExtended()}) {
                // The text carries the offset in force, which keeps the two passes of the repeated
                // autumn hour apart when it is read back.
                const std::wstring text = CDateTime::ToIsoText(t, z, fields);
                CDateTime back;
                ASSERT_TRUE(CDateTime::ParseIsoWithoutDefault(back, text)) << text.size();
                // Exact to the second (the forms hold no milliseconds).
                EXPECT_EQ(back.ToDebugText(), t.ToDebugText()) << i << " " << z.Bias << " " << fields;
            }
        }
    }
}
