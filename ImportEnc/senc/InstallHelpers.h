// Small helpers the installer's units share: printf-style texts and the
// removal of a folder only when it is empty.
#pragma once

#include <file/FileName.h>

#include <plat/Text.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace s57::install {

template <class... Args>
std::wstring FormatText(const wchar_t* format, Args... args)
{
    wchar_t buffer[512];
    const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format, args...);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

inline std::filesystem::path PathOf(const std::wstring& text)
{
    return std::filesystem::path(plat::text::ToUtf8(text));
}

// Like the system's folder removal: only an empty folder goes; failures are ignored.
inline void RemoveEmptyFolder(const file::CFolderName& folder)
{
    std::error_code ec;
    std::filesystem::remove(PathOf(folder.GetWithoutBackslash()), ec);
}

} // namespace s57::install
