// printf-style formatting into a wide text for the value types' diagnostic
// and interchange texts (private to the library).
#pragma once

#include <cstdarg>
#include <cwchar>
#include <string>

namespace pvc::detail {

inline std::wstring FormatW(const wchar_t* format, ...)
{
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

} // namespace pvc::detail
