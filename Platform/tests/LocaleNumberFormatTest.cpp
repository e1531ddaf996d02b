/*
 * Checks the text that numbers become under US English and German conventions: whole numbers,
 * fixed and trimmed decimals, infinities and NaNs. A CScopedLocale puts a ready-made locale in
 * force until its brace closes, and the free formatting functions pick it up without being passed
 * one. The test of sign order and grouping edits a CLocaleNumberFormat record instead and feeds it
 * digit strings, which reaches conventions that neither locale uses.
 */
#include <plat/LocaleNumberFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using plat::locale::CScopedLocale;

// The bits are copied because a cast from the integer would give a large ordinary number. The
// payload bit matters: all exponent bits set with an empty fraction would be infinity, not a NaN.
double SignallingNaN()
{
    // Exponent all ones, quiet bit clear, a payload bit set.
    const uint64_t bits = 0x7FF0000000000001ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(LocaleNumberFormatTest, RecordLoadsTheLocaleConventions)
{
    // Must come before the record below, whose default constructor takes the conventions current
    // at that moment.
    CScopedLocale german(plat::locale::GermanDE());
    const plat::locale::CLocaleNumberFormat f;
    EXPECT_EQ(f.NumDigits, 2u);
    EXPECT_EQ(f.LeadingZero, 1u);
    EXPECT_EQ(f.Grouping, 3u);
    EXPECT_EQ(f.DecimalSep, L",");
    EXPECT_EQ(f.ThousandSep, L".");
    EXPECT_EQ(f.NegativeOrder, 1u);
    EXPECT_EQ(f.NegativeSign, L"-");
    // An explicit identifier overrides the current conventions.
    EXPECT_EQ(plat::locale::CLocaleNumberFormat(0x0409).DecimalSep, L".");
}

struct IntegerRow {
    double value;
    const wchar_t* us;
    const wchar_t* de;
};

TEST(LocaleNumberFormatTest, IntegersInEnglishAndGerman)
{
    // Both columns expect the same digits and differ only in the separator. 4294967295 is the
    // largest unsigned 32-bit value, so an implementation that went through a signed 32-bit
    // integer would fail on that row.
    const IntegerRow rows[] = {
        {1234567, L"1,234,567", L"1.234.567"},
        {0, L"0", L"0"},
        {999, L"999", L"999"},
        {1000, L"1,000", L"1.000"},
        {-1234, L"-1,234", L"-1.234"},
        {1234.4, L"1,234", L"1.234"},   // printed "1234.4", rounded down
        {1234.5, L"1,235", L"1.235"},   // printed "1234.5", rounded half away from zero
        {999999.5, L"1,000,000", L"1.000.000"}, // the carry runs through every digit
        {-0.2, L"0", L"0"},             // a zero result has no sign
        {4294967295.0, L"4,294,967,295", L"4.294.967.295"},
    };
    for (const IntegerRow& r : rows) {
        {
            CScopedLocale us(plat::locale::EnglishUS());
            EXPECT_EQ(plat::locale::FormatIntegerForLocale(r.value), r.us) << r.value;
        }
        {
            CScopedLocale de(plat::locale::GermanDE());
            EXPECT_EQ(plat::locale::FormatIntegerForLocale(r.value), r.de) << r.value;
        }
    }
    // Both scopes have closed by now, so this runs under the machine's own locale; an empty result
    // has no separators that could differ. The decimal functions treat a NaN differently and
    // return a marker text.
    EXPECT_EQ(plat::locale::FormatIntegerForLocale(std::nan("")), L"") << "not a number cannot be formatted";
}

TEST(LocaleNumberFormatTest, DecimalsInEnglishAndGerman)
{
    CScopedLocale us(plat::locale::EnglishUS());
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(1234.5678, 2), L"1,234.57");
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(1234.5678, -1), L"1,234.57") << "the locale's two decimals";
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(1234.5, 1), L"1,234.5");
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(1234.5, 3), L"1,234.500");
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(0.25, 0), L"0");
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(0.5, 2), L"0.50");
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(-1234.5678, 2), L"-1,234.57");
    // Too many decimals are refused with an empty string; the count is not cut down to a permitted
    // one.
    EXPECT_EQ(plat::locale::FormatDecimalForLocale(1.0, 10), L"") << "more decimals than the formatter takes";
    {
        CScopedLocale de(plat::locale::GermanDE());
        EXPECT_EQ(plat::locale::FormatDecimalForLocale(1234.5678, 2), L"1.234,57");
        EXPECT_EQ(plat::locale::FormatDecimalForLocale(-0.5, 1), L"-0,5");
    }
}

TEST(LocaleNumberFormatTest, NegativeOrderLeadingZeroAndGroupingOfTheRecord)
{
    CScopedLocale us(plat::locale::EnglishUS());
    plat::locale::CLocaleNumberFormat f;
    f.NumDigits = 1;
    // Indexed by NegativeOrder, from parentheses at 0 to a trailing sign after a blank at 4.
    const wchar_t* expected[] = {L"(1,234.5)", L"-1,234.5", L"- 1,234.5", L"1,234.5-", L"1,234.5 -"};
    for (uint32_t order = 0; order < 5; ++order) {
        f.NegativeOrder = order;
        std::wstring text;
        EXPECT_TRUE(f.Format(L"-1234.5", text));
        EXPECT_EQ(text, expected[order]) << order;
    }
    f.NegativeOrder = 1;
    // With one decimal, 0.75 rounds up to 0.8, and then the lone zero before the separator is
    // dropped.
    f.LeadingZero = 0;
    std::wstring text;
    EXPECT_TRUE(f.Format(L"0.75", text));
    EXPECT_EQ(text, L".8");
    // Zero turns grouping off. NumDigits is still 1, so a whole number gains ".0".
    f.Grouping = 0;
    EXPECT_TRUE(f.Format(L"1234567", text));
    EXPECT_EQ(text, L"1234567.0");
    f.Grouping = 2;
    EXPECT_TRUE(f.Format(L"1234567", text));
    EXPECT_EQ(text, L"1,23,45,67.0");
    // The output still holds "1,23,45,67.0" when the first bad input arrives, so the empty check
    // shows that a failed Format clears old text.
    for (const wchar_t* bad : {L"", L"-", L"1e5", L"12a", L"1.2.3", L"nan", L" 1"}) {
        EXPECT_FALSE(f.Format(bad, text)) << bad;
        EXPECT_EQ(text, L"");
    }
}

TEST(LocaleNumberFormatTest, SpecialValues)
{
    CScopedLocale us(plat::locale::EnglishUS());
    const double inf = std::numeric_limits<double>::infinity();
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    // Both functions have the same signature and must agree on these values. Default arguments do
    // not exist when calling through a pointer, so the locale is passed explicitly.
    for (auto fn : {&plat::locale::FormatDecimalForLocale, &plat::locale::FormatTrimmedDecimalForLocale}) {
        EXPECT_EQ(fn(inf, 2, plat::locale::kLocaleUserDefault), L"1.#INF");
        EXPECT_EQ(fn(-inf, 2, plat::locale::kLocaleUserDefault), L"-1.#INF");
        EXPECT_EQ(fn(quiet, 2, plat::locale::kLocaleUserDefault), L"-1.#IND");
        // The sign of a quiet NaN makes no difference to the text; only the signalling one below
        // loses the minus.
        EXPECT_EQ(fn(-quiet, 2, plat::locale::kLocaleUserDefault), L"-1.#IND");
        EXPECT_EQ(fn(std::nan(""), 2, plat::locale::kLocaleUserDefault), L"-1.#IND");
        EXPECT_EQ(fn(SignallingNaN(), 2, plat::locale::kLocaleUserDefault), L"1.#IND");
    }
}

TEST(LocaleNumberFormatTest, TrimmedDecimals)
{
    struct Row {
        double value;
        int decimals;
        const wchar_t* us;
        const wchar_t* de;
    };
    // Each result is the fixed-decimal text without its trailing zeros, and without the separator
    // if no decimals remain: 0.001 at two places is 0.00, which becomes 0. A count of -1 again
    // means the locale's two decimals.
    const Row rows[] = {
        {1234.5, 2, L"1,234.5", L"1.234,5"},
        {1234, 2, L"1,234", L"1.234"},
        {1234.567, 2, L"1,234.57", L"1.234,57"},
        {0.001, 2, L"0", L"0"},
        {12.30, -1, L"12.3", L"12,3"},
        {12.34, 0, L"12", L"12"},
        {-2.50, 3, L"-2.5", L"-2,5"},
        {0.1, 6, L"0.1", L"0,1"},
    };
    for (const Row& r : rows) {
        {
            CScopedLocale us(plat::locale::EnglishUS());
            EXPECT_EQ(plat::locale::FormatTrimmedDecimalForLocale(r.value, r.decimals), r.us) << r.value;
        }
        {
            CScopedLocale de(plat::locale::GermanDE());
            EXPECT_EQ(plat::locale::FormatTrimmedDecimalForLocale(r.value, r.decimals), r.de) << r.value;
        }
    }
}

} // namespace
