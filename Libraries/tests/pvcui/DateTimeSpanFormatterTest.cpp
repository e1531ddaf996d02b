/*
 * Runs spans, given in days, through a formatter built for one style and picture, and compares the
 * resulting text exactly. The first test varies style, sign flag and picture; the second varies
 * the locale for the styles that write seconds with decimals. Both loop over a table and build a
 * new formatter for each row, so no formatter state passes from one row to the next.
 */
#include <pvcui/DateTimeSpanFormatter.h>

#include <plat/Locale.h>

#include <gtest/gtest.h>

namespace {

// Format takes days, so rows given in seconds are multiplied by this: 185 * kSecond is 3 minutes
// and 5 seconds, written 00:03:05.
constexpr double kSecond = 1.0 / 86400.0;

TEST(DateTimeSpanFormatter, StylesAndPictures)
{
    struct Row {
        int style;
        bool sign;
        const wchar_t* picture;
        double days;
        const wchar_t* expected;
        const char* why;
    };
    // Without day text the hours carry the days: 1.5 days is 36:00:00 in style 1, while style 4
    // splits 2 days off first. Styles 0 and 2 write no seconds even though their picture has ss.
    const Row rows[] = {
        {1, false, L"HH:mm:ss", 1.5, L"36:00:00", "total hours"},
        {1, false, L"HH:mm:ss", 185 * kSecond, L"00:03:05", "minutes and seconds"},
        {1, false, L"h:mm tt", 65 * kSecond, L"0:01:05", "no seconds in the picture: after the minutes, AM/PM dropped"},
        {3, false, L"H:mm", 1 + 2.0 / 24, L"1 day,2:00", "one day"},
        {3, false, L"H:mm", 2 + 3.0 / 24 + 4.0 / 1440, L"2 days, 3:04", "two days"},
        {3, false, L"H:mm", 5.0 / 24, L"5:00", "no day text under one day"},
        {4, false, L"HH:mm:ss", 2 + 3.0 / 24 + 4.0 / 1440 + 5 * kSecond, L"2 days, 03:04:05", "days to seconds"},
        {0, false, L"HH:mm:ss", 1.5, L"36:00", "hours and minutes only"},
        {2, false, L"HH:mm:ss", 1.5 + 7.0 / 1440, L"36:00", "minutes as zeros"},
        {8, false, L"HH:mm:ss", 12.4 * kSecond, L"12 s", "whole seconds"},
        {9, false, L"HH:mm:ss", 12.5 * kSecond, L"12.5 s", "tenths"},
        {9, false, L"HH:mm:ss", 12 * kSecond, L"12 s", "a whole number of seconds"},
        {10, false, L"HH:mm:ss", 12.25 * kSecond, L"12.25 s", "hundredths"},
        {10, false, L"HH:mm:ss", 12.5 * kSecond, L"12.5 s", "a whole number of tenths"},
        {1, true, L"HH:mm:ss", 0, L" 00:00:00", "a zero span loses its sign"},
        {1, true, L"HH:mm:ss", -65 * kSecond, L"- 00:01:05", "negative"},
        {1, false, L"HH'h'mm:ss", 65 * kSecond, L"00h01:05", "quoted text"},
    };
    for (const Row& row : rows) {
        pvcui::CDateTimeSpanFormatter formatter(row.sign, row.style, 1024, std::wstring(row.picture));
        EXPECT_EQ(formatter.Format(row.days), row.expected) << row.why;
    }
}

// Decimals are written in the formatter's locale, with its grouping and
// decimal sign; whole seconds stay plain integers.
TEST(DateTimeSpanFormatter, DecimalsInTheLocale)
{
    const struct {
        plat::locale::CLocaleInfo locale;
        int style;
        double seconds;
        const wchar_t* expected;
    } rows[] = {
        {plat::locale::EnglishUS(), 9, 1234.5, L"1,234.5 s"},
        {plat::locale::GermanDE(), 9, 1234.5, L"1.234,5 s"},
        {plat::locale::GermanDE(), 10, 12.25, L"12,25 s"},
        {plat::locale::GermanDE(), 10, 12.5, L"12,5 s"},
        {plat::locale::GermanDE(), 9, 1234, L"1234 s"},
    };
    for (const auto& row : rows) {
        // Declared before the formatter, so the row's locale object exists both while the
        // formatter is built and while it formats, and is destroyed after it at the end of the
        // pass.
        plat::locale::CScopedLocale scoped(row.locale);
        pvcui::CDateTimeSpanFormatter formatter(false, row.style, 1024, std::wstring(L"HH:mm:ss"));
        EXPECT_EQ(formatter.Format(row.seconds * kSecond), row.expected) << row.locale.name;
    }
}

} // namespace
