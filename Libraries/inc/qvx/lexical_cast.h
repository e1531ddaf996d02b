// Unsigned numbers from texts (cell names, FOID pieces, table cells): the
// whole text must be one number in the target's range, or the conversion
// fails with a clear message naming the text and the target type.
#pragma once

#include <env/Exception.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <type_traits>

namespace qvx {

namespace detail {

constexpr const wchar_t* kLexicalCastSource = L"lexical_cast.h";
constexpr int kLexicalCastLine = 17;

template <class T> struct UnsignedTarget;
template <> struct UnsignedTarget<unsigned char> { static constexpr uint32_t max = 0xFFu; static constexpr const wchar_t* name = L"unsigned char"; };
template <> struct UnsignedTarget<unsigned short> { static constexpr uint32_t max = 0xFFFFu; static constexpr const wchar_t* name = L"unsigned short"; };
// The 32-bit target: the stored formats were defined with a 32-bit
// "unsigned long", and that is the name the message gives.
template <> struct UnsignedTarget<unsigned int> { static constexpr uint32_t max = 0xFFFFFFFFu; static constexpr const wchar_t* name = L"unsigned long"; };
template <> struct UnsignedTarget<unsigned long> { static constexpr uint32_t max = 0xFFFFFFFFu; static constexpr const wchar_t* name = L"unsigned long"; };

// The text read as a 32-bit unsigned number the way the 32-bit C run time
// reads it with automatic base: "0x" gives hexadecimal, leading blanks and a
// sign are accepted, an out-of-range magnitude saturates to 0xFFFFFFFF and a
// minus sign wraps. False when nothing is read or characters follow.
inline bool ReadUnsigned32(std::wstring_view text, uint32_t& value)
{
    size_t i = 0;
    // Leading zeros go (so none can mean octal), except a "0x" prefix's.
    while (i < text.size() && text[i] == L'0' && !(i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X')))
        ++i;
    if (i == text.size()) {
        value = 0;
        return true;
    }
    const std::wstring rest(text.substr(i));
    size_t s = 0;
    while (s < rest.size() && std::iswspace(static_cast<std::wint_t>(rest[s])))
        ++s;
    const bool negative = s < rest.size() && rest[s] == L'-';
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long raw = std::wcstoull(rest.c_str(), &end, 0);
    if (end == rest.c_str() || end != rest.c_str() + rest.size())
        return false;
    if (errno == ERANGE) {
        value = 0xFFFFFFFFu;
    } else if (negative) {
        const unsigned long long magnitude = 0ull - raw;
        value = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
    } else {
        value = raw > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(raw);
    }
    return true;
}

} // namespace detail

// T: unsigned char, unsigned short, or a 32-bit unsigned (unsigned int or
// unsigned long, both read as 32 bits). Throws env::CExceptionUser
// "Invalid string to number conversion" for an empty text, a text that is
// not wholly a number, or a value above 255 (unsigned char) or 65535
// (unsigned short).
template <class T>
T lexical_cast(std::wstring_view text)
{
    using Target = detail::UnsignedTarget<std::remove_cv_t<T>>;
    uint32_t value = 0;
    if (text.empty() || !detail::ReadUnsigned32(text, value) || value > Target::max)
        throw env::CExceptionUser(L"Invalid string to number conversion",
                                  std::wstring(text) + L" cannot be converted to " + Target::name,
                                  detail::kLexicalCastSource, detail::kLexicalCastLine);
    return static_cast<T>(value);
}

template <class T>
T lexical_cast(const wchar_t* text)
{
    return lexical_cast<T>(text != nullptr ? std::wstring_view(text) : std::wstring_view());
}

template <class T>
T lexical_cast(const std::wstring& text)
{
    return lexical_cast<T>(std::wstring_view(text));
}

} // namespace qvx
