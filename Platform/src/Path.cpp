#include "plat/Path.h"

namespace plat::path {

std::wstring FolderOf(const std::wstring& path)
{
    const size_t last = path.rfind(kSeparator);
    if (last == std::wstring::npos)
        return std::wstring();
    return path.substr(0, last + 1);
}

std::pair<std::wstring, std::wstring> SplitNameAndExtension(const std::wstring& path)
{
    const std::wstring name = NameOf(path);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return {name, std::wstring()};
    return {name.substr(0, dot), name.substr(dot)};
}

std::wstring NameOf(const std::wstring& path)
{
    const size_t last = path.rfind(kSeparator);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

} // namespace plat::path
