// Opening registry keys and reading their text values the way every settings
// store and the environment report need it: create the key where the process
// may, else open it for reading, else go on without a key; read a text value
// as stored, up to its first zero character. Nothing here raises an error.
#pragma once

#include <plat/Registry.h>

#include <string>
#include <string_view>

namespace winx {

// Creates or opens the key for all access; where that is refused (no rights
// to the hive), opens the existing key for reading. A key that is not open
// (IsOpen false) when both fail.
plat::reg::CKey CreateRegistryKey(plat::reg::Hive root, std::wstring_view path);
plat::reg::CKey CreateRegistryKey(const plat::reg::CKey& parent, std::wstring_view path);

// Opens an existing key for reading; not open when that fails.
plat::reg::CKey OpenRegistryKey(plat::reg::Hive root, std::wstring_view path);
plat::reg::CKey OpenRegistryKey(const plat::reg::CKey& parent, std::wstring_view path);

// Reads a REG_SZ or REG_EXPAND_SZ value (unexpanded) up to its first zero
// character. False, with the text emptied, for a key that is not open, a
// missing value, another type or data shorter than one character.
bool ReadRegistryText(const plat::reg::CKey& key, std::wstring_view valueName, std::wstring& text);

} // namespace winx
