// Small helpers the installer's units share: printf-style texts, counts, paths as
// text and the removal of a folder only when it is empty.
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

// A count and its noun: "1 cell", "0 cells", "2 cells" (many is one with an
// "s" unless given).
inline std::wstring Counted(long long count, const wchar_t* one, const wchar_t* many = nullptr)
{
    return std::to_wstring(count) + L" " + (count == 1 ? std::wstring(one) : many ? std::wstring(many) : one + std::wstring(L"s"));
}

inline std::filesystem::path PathOf(const std::wstring& text)
{
    return std::filesystem::path(plat::text::ToUtf8(text));
}

// A path as text: its bytes read as UTF-8, a byte that is not shown as the
// replacement character. Never throws, whatever the name holds (the path's
// own wide conversion throws for any name beyond ASCII in the C locale).
inline std::wstring TextOf(const std::filesystem::path& path)
{
    return plat::text::FromUtf8(path.native());
}

// Whether a name's bytes are UTF-8 text, so TextOf gives it back exactly.
inline bool IsUtf8Name(const std::filesystem::path& path)
{
    return plat::text::ToUtf8(TextOf(path)) == path.native();
}

// Like the system's folder removal: only an empty folder goes; failures are ignored.
inline void RemoveEmptyFolder(const file::CFolderName& folder)
{
    std::error_code ec;
    std::filesystem::remove(PathOf(folder.GetWithoutBackslash()), ec);
}

} // namespace s57::install
