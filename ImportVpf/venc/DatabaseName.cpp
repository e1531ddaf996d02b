/*
 * Decides whether a text can serve as a database folder name by trimming it at both ends and then
 * testing its length and its characters.
 */
#include "venc/DatabaseName.h"

namespace vpf {

namespace {

constexpr size_t kMaxDatabaseName = 8;

bool IsNameCharacter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\0';
}

} // namespace

std::optional<std::wstring> PlainDatabaseName(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    const std::wstring name = text.substr(first, last - first);
    // The length counts after trimming, so "DNC17   " passes as "DNC17", while nine letters or
    // blanks alone give nothing.
    if (name.empty() || name.size() > kMaxDatabaseName)
        return std::nullopt;
    for (wchar_t c : name) {
        if (!IsNameCharacter(c))
            return std::nullopt;
    }
    return name;
}

} // namespace vpf
