// Numbers in the SDK's XML answers: fixed notation with a given number of
// decimals and "." in any locale; empty for a value that does not fit.
#pragma once

#include <charconv>
#include <string>

namespace chartcom {

inline std::wstring FixedText(double value, int decimals)
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return std::wstring();
    return std::wstring(buffer, end);
}

} // namespace chartcom
