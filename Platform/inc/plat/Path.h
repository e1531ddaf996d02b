// Paths split as text: '/' separates the components, the folder part of a
// path runs to its last separator (included), and the extension of the last
// component starts at its last dot (included). Nothing is resolved or
// normalised; the file layer's names and the system layer's program names
// split paths by these rules alone.
#pragma once

#include <string>
#include <utility>

namespace plat::path {

constexpr wchar_t kSeparator = L'/';

// From the start to the last separator, both included; empty without one.
std::wstring FolderOf(const std::wstring& path);

// (title, extension) of the last component; the extension starts at its
// last dot, dot included, and is empty without one.
std::pair<std::wstring, std::wstring> SplitNameAndExtension(const std::wstring& path);

// The title of the last component: its name without the extension.
inline std::wstring TitleOf(const std::wstring& path) { return SplitNameAndExtension(path).first; }

// The last component, extension included.
std::wstring NameOf(const std::wstring& path);

} // namespace plat::path
