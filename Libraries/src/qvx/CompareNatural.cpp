/*
 * Orders strings the way people read them: letters without regard to case and runs of digits by
 * their value, so "file9" comes before "file10". CompareNatural goes through both strings in step,
 * a run of text and then a run of digits each time, and returns at the first difference. Only the
 * sign of its result has a meaning.
 */
#include <qvx/CompareNatural.h>

#include <algorithm>
#include <cwctype>

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

size_t RunLength(std::wstring_view text, size_t from, bool digits)
{
    size_t end = from;
    while (end < text.size() && IsDigit(text[end]) == digits)
        ++end;
    return end - from;
}

int Lower(wchar_t c)
{
    return static_cast<int>(std::towlower(static_cast<wint_t>(c)));
}

} // namespace

int CompareNatural(std::wstring_view a, std::wstring_view b)
{
    size_t ia = 0;
    size_t ib = 0;
    while (ia < a.size() && ib < b.size()) {
        const size_t textA = RunLength(a, ia, false);
        const size_t textB = RunLength(b, ib, false);
        const size_t common = std::min(textA, textB);
        for (size_t k = 0; k < common; ++k) {
            const int difference = Lower(a[ia + k]) - Lower(b[ib + k]);
            if (difference != 0)
                return difference;
        }
        // The shorter run of text comes first, even if digits follow it: "a1" sorts before "ab".
        if (textA != textB)
            return textA < textB ? -1 : 1;
        ia += textA;
        ib += textB;
        if (ia >= a.size() || ib >= b.size())
            break;

        // Leading zeros do not count, so "a01" and "a1" compare as equal.
        while (ia < a.size() && a[ia] == L'0')
            ++ia;
        while (ib < b.size() && b[ib] == L'0')
            ++ib;
        const size_t digitsA = RunLength(a, ia, true);
        const size_t digitsB = RunLength(b, ib, true);
        // Without leading zeros the longer run is the larger number. Nothing is converted, so runs
        // of any length compare without overflow.
        if (digitsA != digitsB)
            return digitsA < digitsB ? -1 : 1;
        for (size_t k = 0; k < digitsA; ++k) {
            if (a[ia + k] != b[ib + k])
                return static_cast<int>(a[ia + k]) - static_cast<int>(b[ib + k]);
        }
        ia += digitsA;
        ib += digitsB;
    }
    // One string has ended. The one with something left is the larger, as "file1" is against
    // "file".
    const bool restA = ia < a.size();
    const bool restB = ib < b.size();
    return restA == restB ? 0 : (restA ? 1 : -1);
}

bool CompareNaturalLess(std::wstring_view a, std::wstring_view b)
{
    return CompareNatural(a, b) < 0;
}
