// The UTF-8 form of a path for the system calls of the file units.
#pragma once

#include <plat/Text.h>

#include <string>

namespace file::detail {

inline std::string Native(const std::wstring& path) { return plat::text::ToUtf8(path); }

} // namespace file::detail
