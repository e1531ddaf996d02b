// Numbers shown to the user (counter values, sizes in the system report,
// schema numbers in error texts, measured values in the SDK) formatted in
// the user's locale: its digit grouping, separators, leading zero and
// negative form. The conventions come from the platform's locale record;
// callers pass the user's default locale.
#pragma once

#include <cstdint>
#include <string>

#include <plat/Locale.h>

namespace plat::locale {

// The number conventions of one locale, as the formatter applies them.
class CLocaleNumberFormat {
public:
    // Sets the defaults, then loads what the locale supplies.
    explicit CLocaleNumberFormat(uint32_t localeId = plat::locale::kLocaleUserDefault);

    // One locale item as text; an item the locale lacks reads as empty.
    std::wstring GetLocaleText(plat::locale::Item item) const;

    // Formats a plain number text ("-1234.5678": an optional minus sign,
    // digits, an optional point and digits) with NumDigits decimals,
    // rounding half away from zero. False, and the text left empty, when
    // the input is not such a number or NumDigits is above 9.
    bool Format(const std::wstring& number, std::wstring& text) const;

    uint32_t NumDigits = 0;
    uint32_t LeadingZero = 0;
    uint32_t Grouping = 3; // the leading group size, repeated; 0 for none
    std::wstring DecimalSep;
    std::wstring ThousandSep;
    uint32_t NegativeOrder = 1; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
    std::wstring NegativeSign = L"-";

private:
    plat::locale::CLocaleInfo m_locale;
};

// A whole number (passed as a double) without decimals; it is printed with
// one decimal first, so 1234.4 gives 1,234 and 1234.5 gives 1,235 in
// English (United States). Empty text when it cannot be formatted.
std::wstring FormatIntegerForLocale(double number, uint32_t localeId = plat::locale::kLocaleUserDefault);

// A number with exactly `decimals` decimals (-1: the locale's own count),
// from its six-decimal print. NaN and infinities give "1.#IND" (signalling
// NaN), "-1.#IND" (quiet NaN), "-1.#INF", "1.#INF".
std::wstring FormatDecimalForLocale(double number, int decimals,
                                    uint32_t localeId = plat::locale::kLocaleUserDefault);

// As FormatDecimalForLocale with at most `decimals` decimals: trailing zeros
// of the fraction are dropped, and the separator with them when none is left.
std::wstring FormatTrimmedDecimalForLocale(double number, int decimals,
                                           uint32_t localeId = plat::locale::kLocaleUserDefault);

} // namespace plat::locale
