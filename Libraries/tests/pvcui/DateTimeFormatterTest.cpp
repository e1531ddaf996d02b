#include <pvcui/DateTimeFormatter.h>

#include <gtest/gtest.h>

using namespace pvcui;
using plat::locale::CLocaleInfo;
using plat::locale::CScopedLocale;

namespace {

const pvc::CDateTime kFriday = pvc::CDateTime::FromUtcFields(2021, 3, 5, 14, 30, 15, 250.0);

CLocaleInfo Pictures(const wchar_t* shortDate, const wchar_t* time)
{
    CLocaleInfo locale = plat::locale::EnglishUS();
    locale.shortDatePicture = shortDate;
    locale.timePicture = time;
    return locale;
}

// A new formatter each time: a formatter keeps the pictures of its first use.
std::wstring Text(int dateKind, int timeKind, const pvc::CDateTime& t = kFriday, const pvc::CDateTime& now = kFriday)
{
    const CDateTimeFormatter f(dateKind, timeKind, pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                               pvc::DaylightModes::Automatic);
    std::wstring text;
    return f.FormatRelativeTo(text, t, now);
}

TEST(DateTimeFormatter, KindsAdjustTheLocalePictures)
{
    CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"HH:mm:ss"));
    struct Row { int date; int time; const wchar_t* expected; };
    // Worked examples of the date and time formats for 5 March 2021 14:30:15.25.
    const Row rows[] = {
        {1, 1, L"05/03/2021 14:30:15"}, {1, 2, L"05/03/2021 14:30"}, {0, 4, L"14:00"},
        {0, 9, L"14:30:15.25"},         {0, 8, L"14:00"},             {0, 6, L"14:30"},
        {1, 0, L"05/03/2021"},          {0, 0, L""},                  {0, 42, L"14:30"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Text(r.date, r.time), r.expected) << r.date << ", " << r.time;
}

TEST(DateTimeFormatter, RequiredSecondsRepeatTheMinutesSeparator)
{
    CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"HH:mm"));
    EXPECT_EQ(Text(0, 3), L"14:30:15");
    EXPECT_EQ(Text(0, 1), L"14:30");
    EXPECT_EQ(Text(0, 9), L"14:30:15.25");
}

TEST(DateTimeFormatter, TwelveHourClockAndItsDesignator)
{
    CScopedLocale locale(Pictures(L"M/d/yyyy", L"h:mm:ss tt"));
    EXPECT_EQ(Text(1, 1), L"3/5/2021 2:30:15 PM");
    EXPECT_EQ(Text(1, 5), L"3/5/2021 14:30:15");
    const pvc::CDateTime morning = pvc::CDateTime::FromUtcFields(2021, 3, 5, 0, 5, 0, 0.0);
    EXPECT_EQ(Text(0, 1, morning, morning), L"12:05:00 AM");
    EXPECT_EQ(Text(0, 2, morning, morning), L"12:05 AM");
}

TEST(DateTimeFormatter, PicturesWithoutAYearFallBackToDayMonthNameYear)
{
    CScopedLocale locale(Pictures(L"dd/MM", L"HH:mm:ss"));
    EXPECT_EQ(Text(1, 0), L"05 Mar 2021");
    CLocaleInfo names = plat::locale::EnglishUS();
    names.abbrevMonthNames = {};
    CScopedLocale noNames(names);
    const CDateTimeFormatter f(1, 0, pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault, 2);
    EXPECT_EQ(f.MonthName(3, false), L"3");
    EXPECT_EQ(f.DayName(4, true), L"Friday");
}

TEST(DateTimeFormatter, LongDatesWithNames)
{
    {
        CScopedLocale locale(plat::locale::EnglishUS());
        EXPECT_EQ(Text(2, 0), L"Friday, March 5, 2021");
    }
    CScopedLocale locale(plat::locale::GermanDE());
    EXPECT_EQ(Text(2, 1), L"Freitag, 5. März 2021 14:30:15");
}

TEST(DateTimeFormatter, RelativeDatesWithinTheComingWeek)
{
    CLocaleInfo info = Pictures(L"dd/MM/yyyy", L"HH:mm:ss");
    info.longDatePicture = L"dddd, MMMM d, yyyy";
    CScopedLocale locale(info);
    const double day = 1.0;
    struct Row { int date; int time; pvc::CDateTime t; pvc::CDateTime now; const wchar_t* expected; };
    const pvc::CDateTime midnight = pvc::CDateTime::FromUtcFields(2021, 3, 5);
    const Row rows[] = {
        {3, 1, kFriday, kFriday - 0.25, L"14:30:15"},
        {3, 1, kFriday, kFriday - day, L"Tomorrow 14:30:15"},
        {3, 1, kFriday, kFriday - 3 * day, L"Friday 14:30:15"},
        {3, 1, midnight, midnight - 0.5, L"00:00:00"},
        {3, 0, kFriday, kFriday - day, L"Tomorrow "},
        {3, 1, kFriday, kFriday - 8 * day, L"05/03/2021 14:30:15"},
        {3, 1, kFriday, kFriday + day, L"05/03/2021 14:30:15"},
        // The long picture "dddd, MMMM d, yyyy" writes its weekday in every
        // case, and the day entry adds the abbreviated name.
        {4, 0, kFriday, kFriday - 6 * day, L"Friday, Fri "},
        // An unknown date kind is always relative.
        {7, 0, kFriday, kFriday + 3 * day, L"Friday "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Text(r.date, r.time, r.t, r.now), r.expected) << (&r - rows);
    CScopedLocale us(Pictures(L"M/d/yyyy", L"HH:mm:ss"));
    EXPECT_EQ(Text(3, 1, kFriday, kFriday - 3 * day), L"Fri 14:30:15");
}

TEST(DateTimeFormatter, QuotedLettersAreLiteral)
{
    {
        CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"'at' HH:mm"));
        EXPECT_EQ(Text(0, 1), L"at 14:30");
    }
    {
        CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"''HH:mm"));
        EXPECT_EQ(Text(0, 1), L"14:30");
    }
    CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"HH 'o''clock' mm"));
    EXPECT_EQ(Text(0, 1), L"14 o'clock 30");
}

TEST(DateTimeFormatter, NullDateTimeAndTheFirstPicturesKept)
{
    CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"HH:mm:ss"));
    const CDateTimeFormatter f(1, 1, pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault, 2);
    std::wstring text;
    EXPECT_EQ(FormatDateTime(pvc::CDateTime(), text, f), L"Uninitialised");
    EXPECT_EQ(f.FormatRelativeTo(text, kFriday, kFriday), L"05/03/2021 14:30:15");
    CScopedLocale other(Pictures(L"M/d/yyyy", L"HH:mm:ss"));
    EXPECT_EQ(f.FormatRelativeTo(text, kFriday, kFriday), L"05/03/2021 14:30:15");
    // The layout of the first use.
    const auto& layout = f.GetLayout();
    ASSERT_GE(layout.GetSize(), 5u);
    EXPECT_EQ(layout[0].PartType, CDateTimeFormatter::Day);
    EXPECT_TRUE(layout[0].Long);
    EXPECT_EQ(layout[1].Text, L"/");
    EXPECT_EQ(layout[2].PartType, CDateTimeFormatter::Month);
    EXPECT_TRUE(layout[2].Numeric);
}

TEST(DateTimeFormatter, CacheGivesOneFormatterPerCombination)
{
    CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"HH:mm:ss"));
    CDateTimeFormatterDB db;
    EXPECT_EQ(db.DaylightMode(), 2);
    EXPECT_EQ(db.Locale(), plat::locale::kLocaleUserDefault);
    EXPECT_TRUE(db.TimeZone().IsUtc());
    CDateTimeFormatter* a = db.Formatter(1, 1);
    EXPECT_EQ(db.Formatter(1, 1), a);
    EXPECT_NE(db.Formatter(1, 2), a);
    const auto b = db.Formatter(1, 1, pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault, 1);
    EXPECT_NE(b.get(), a);
    const auto c = db.Formatter(1, 1, pvc::CTimeZone::FromBiasDays(pvc::CDateTimeSpan(1.0 / 24)),
                                plat::locale::kLocaleUserDefault, 2);
    EXPECT_NE(c.get(), a);
    // Another locale is fingerprinted on each request.
    const auto us = db.Formatter(1, 1, pvc::CTimeZone::Utc(), 0x0409, 2);
    EXPECT_EQ(db.Formatter(1, 1, pvc::CTimeZone::Utc(), 0x0409, 2), us);
    EXPECT_EQ(db.Settings().Fingerprint, CDateTimeFormatterDB::LocaleFingerprint(plat::locale::kLocaleUserDefault));
}

TEST(DateTimeFormatter, ADatabaseOfItsOwnZoneWritesItsLocalTime)
{
    CScopedLocale locale(Pictures(L"dd/MM/yyyy", L"HH:mm"));
    const pvc::CTimeZone europe(plat::tz::CentralEurope());
    CDateTimeFormatterDB db(europe);
    EXPECT_EQ(db.TimeZone(), europe);
    EXPECT_EQ(db.DaylightMode(), 2);
    std::wstring text;
    // 10:00 UTC is 12:00 of summer time in July and 11:00 in January.
    EXPECT_EQ(db.Formatter(1, 2)->Format(text, pvc::CDateTime::FromUtcFields(2026, 7, 1, 10)), L"01/07/2026 12:00");
    EXPECT_EQ(db.Formatter(1, 2)->Format(text, pvc::CDateTime::FromUtcFields(2026, 1, 1, 10)), L"01/01/2026 11:00");
}

} // namespace
