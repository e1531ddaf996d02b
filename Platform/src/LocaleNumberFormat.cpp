/*
 * Formats numbers as text by a locale's rules for decimals, grouping and negative values. The free
 * functions print the double with snprintf, build a CLocaleNumberFormat from the locale id, adjust
 * its NumDigits and pass the printed text to Format. Format works on the decimal digits and
 * refuses text that is not a plain number, which the callers see as an empty result.
 */
#include <plat/LocaleNumberFormat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

namespace plat::locale {

namespace {

// A decimal number read from the start of a text, as the locale items that
// hold numbers are read: digits up to the first non-digit, 0 when none.
uint32_t LeadingNumber(const std::wstring& text)
{
    // Checked after each digit, so 64 bits cannot overflow; larger values stop at 0xFFFFFFFF.
    // "3;0" gives 3.
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

std::wstring Print(const char* format, int precision, double number)
{
    // The first call measures and the second writes; the extra byte for the terminator is cut off
    // afterwards.
    const int n = std::snprintf(nullptr, 0, format, precision, number);
    if (n <= 0)
        return {};
    std::string narrow(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(narrow.data(), narrow.size(), format, precision, number);
    narrow.resize(static_cast<size_t>(n));
    return std::wstring(narrow.begin(), narrow.end());
}

// The texts the C run time of the original platform gives for values that
// are not finite; empty for a finite number.
std::wstring SpecialValueText(double number)
{
    if (std::isnan(number)) {
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        // Bit 51 is the top bit of the fraction and marks a quiet NaN; the sign bit is not looked
        // at.
        const bool quiet = (bits & (uint64_t{1} << 51)) != 0;
        return quiet ? L"-1.#IND" : L"1.#IND";
    }
    if (std::isinf(number))
        return number < 0 ? L"-1.#INF" : L"1.#INF";
    return {};
}

std::wstring FormatWith(CLocaleNumberFormat& format, const std::wstring& printed)
{
    std::wstring text;
    // Format clears the text first, so a refusal leaves it empty.
    format.Format(printed, text);
    return text;
}

} // namespace

// Copies the locale's settings into fields that callers may change before Format. The numeric ones
// are read back from their text form.
CLocaleNumberFormat::CLocaleNumberFormat(uint32_t localeId) : m_locale(plat::locale::LocaleForId(localeId))
{
    using plat::locale::Item;
    NumDigits = LeadingNumber(GetLocaleText(Item::IDigits));
    const std::wstring leadingZero = GetLocaleText(Item::ILZero);
    LeadingZero = (!leadingZero.empty() && leadingZero[0] != L'0') ? 1 : 0;
    ThousandSep = GetLocaleText(Item::SThousand);
    DecimalSep = GetLocaleText(Item::SDecimal);
    // Takes the first group size, which Format then uses for all groups.
    Grouping = LeadingNumber(GetLocaleText(Item::SGrouping));
    NegativeOrder = LeadingNumber(GetLocaleText(Item::INegNumber));
    NegativeSign = GetLocaleText(Item::SNegativeSign);
    if (NegativeSign.empty())
        NegativeSign = L"-";
}

std::wstring CLocaleNumberFormat::GetLocaleText(plat::locale::Item item) const
{
    return plat::locale::GetLocaleText(m_locale, item);
}

bool CLocaleNumberFormat::Format(const std::wstring& number, std::wstring& text) const
{
    // Cleared before the checks so that no refusal leaves old text behind.
    text.clear();
    if (NumDigits > 9 || NegativeOrder > 4)
        return false;

    // Split "[-]int[.frac]" and refuse anything else.
    size_t i = 0;
    const bool negative = !number.empty() && number[0] == L'-';
    if (negative)
        ++i;
    std::wstring whole, fraction;
    while (i < number.size() && number[i] >= L'0' && number[i] <= L'9')
        whole += number[i++];
    if (i < number.size() && number[i] == L'.') {
        ++i;
        while (i < number.size() && number[i] >= L'0' && number[i] <= L'9')
            fraction += number[i++];
    }
    // "5." and ".5" pass, while "1e5", "inf", "-" and an empty text are refused.
    if (i != number.size() || (whole.empty() && fraction.empty()))
        return false;

    // Round half away from zero at NumDigits decimals, on the digits
    // themselves so that no binary rounding creeps in.
    const bool roundUp = fraction.size() > NumDigits && fraction[NumDigits] >= L'5';
    // Cuts or pads to exactly NumDigits; the digit that decides the rounding was read just before.
    fraction.resize(NumDigits, L'0');
    if (roundUp) {
        // Whole and fraction are joined so that a carry can cross the point. With two decimals,
        // 1234567.895 becomes digits 123456789, then 123456790, and splits into 1234567 and 90.
        std::wstring digits = whole + fraction;
        size_t k = digits.size();
        while (k > 0 && digits[k - 1] == L'9')
            digits[--k] = L'0';
        // All digits were nines: 999.995 gives 00000 and gains a leading 1, so it splits into 1000
        // and 00.
        if (k == 0)
            digits.insert(digits.begin(), L'1');
        else
            ++digits[k - 1];
        whole = digits.substr(0, digits.size() - NumDigits);
        fraction = digits.substr(digits.size() - NumDigits);
    }

    const size_t firstNonZero = whole.find_first_not_of(L'0');
    whole = firstNonZero == std::wstring::npos ? std::wstring() : whole.substr(firstNonZero);
    // Tested after rounding, so -0.001 at two decimals gives 0.00 without a sign.
    const bool isZero = whole.empty() && fraction.find_first_not_of(L'0') == std::wstring::npos;

    std::wstring body;
    if (whole.empty()) {
        // With no decimals the 0 is written whatever LeadingZero says, or the result would be
        // empty. Otherwise LeadingZero 0 turns 0.50 into .50.
        if (LeadingZero != 0 || NumDigits == 0)
            body = L"0";
    } else if (Grouping == 0 || whole.size() <= Grouping) {
        body = whole;
    } else {
        // The first group takes the remainder, or a full group if there is none: seven digits in
        // threes start with one, six start with three.
        const size_t head = whole.size() % Grouping == 0 ? Grouping : whole.size() % Grouping;
        body = whole.substr(0, head);
        for (size_t p = head; p < whole.size(); p += Grouping)
            body += ThousandSep + whole.substr(p, Grouping);
    }
    if (NumDigits > 0)
        body += DecimalSep + fraction;

    if (!negative || isZero) {
        text = body;
        return true;
    }
    switch (NegativeOrder) {
    case 0: text = L"(" + body + L")"; break;
    case 1: text = NegativeSign + body; break;
    case 2: text = NegativeSign + L" " + body; break;
    case 3: text = body + NegativeSign; break;
    default: text = body + L" " + NegativeSign; break;
    }
    return true;
}

std::wstring FormatIntegerForLocale(double number, uint32_t localeId)
{
    const std::wstring printed = Print("%.*f", 1, number);
    CLocaleNumberFormat format(localeId);
    format.NumDigits = 0;
    // Infinity and NaN print as letters, which Format refuses, so they give an empty text here.
    return FormatWith(format, printed);
}

std::wstring FormatDecimalForLocale(double number, int decimals, uint32_t localeId)
{
    const std::wstring special = SpecialValueText(number);
    if (!special.empty())
        return special;
    const std::wstring printed = Print("%.*f", 6, number);
    CLocaleNumberFormat format(localeId);
    // -1 keeps the locale's own number of decimals; other negative values give an empty text, and
    // so do values above 9, through Format.
    if (decimals != -1) {
        if (decimals < 0)
            return {};
        format.NumDigits = static_cast<uint32_t>(decimals);
    }
    return FormatWith(format, printed);
}

std::wstring FormatTrimmedDecimalForLocale(double number, int decimals, uint32_t localeId)
{
    const std::wstring special = SpecialValueText(number);
    if (!special.empty())
        return special;
    CLocaleNumberFormat format(localeId);
    if (decimals == -1)
        decimals = static_cast<int>(std::min<uint32_t>(format.NumDigits, 64));
    if (decimals < 0)
        return {};
    const std::wstring printed = Print("%.*f", decimals, number);

    size_t keep = 0;
    const size_t point = printed.find(L'.');
    if (!printed.empty() && point != std::wstring::npos) {
        keep = std::min<size_t>(static_cast<size_t>(decimals), printed.size() - point - 1);
        // Drops trailing zeros: 2.50 keeps one decimal, and 3.00 keeps none and so loses its
        // separator as well.
        while (keep > 0 && printed[point + keep] == L'0')
            --keep;
    }
    // The digits beyond keep are zeros, so Format cuts them without rounding again.
    format.NumDigits = static_cast<uint32_t>(keep);
    return FormatWith(format, printed);
}

} // namespace plat::locale
