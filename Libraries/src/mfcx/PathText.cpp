/*
 * Works on typed paths mostly as text, asking the file system just for the current folder and for
 * the presence of a volume folder.
 */
#include "PathText.h"

#include <cwctype>
#include <filesystem>
#include <system_error>

namespace mfcx::pathtext {

std::wstring TrimWhite(const std::wstring& text)
{
    size_t end = text.size();
    while (end > 0 && std::iswspace(wint_t(text[end - 1])))
        --end;
    size_t begin = 0;
    while (begin < end && std::iswspace(wint_t(text[begin])))
        ++begin;
    return text.substr(begin, end - begin);
}

std::wstring AbsolutePath(const std::wstring& text)
{
    std::filesystem::path path(text);
    if (path.is_relative()) {
        std::error_code ec;
        const std::filesystem::path current = std::filesystem::current_path(ec);
        // If the current folder can't be read, the path stays relative and is only normalised.
        if (!ec)
            path = current / path;
    }
    return path.lexically_normal().wstring();
}

bool IsOnMissingMedium(const std::wstring& path)
{
    for (const std::wstring prefix : {L"/media/", L"/run/media/"}) {
        if (path.rfind(prefix, 0) != 0)
            continue;
        // For "/media/u/disk/a.txt" the two slashes found follow "u" and "disk", which gives the
        // volume folder "/media/u/disk". For "/media/u/" no volume name is left, and the answer is
        // false.
        const size_t user = path.find(L'/', prefix.size());
        if (user == std::wstring::npos)
            return false;
        const size_t volume = path.find(L'/', user + 1);
        const std::wstring volumeFolder = path.substr(0, volume);
        if (volumeFolder.size() <= user + 1)
            return false;
        std::error_code ec;
        // A failed query also counts as a missing medium, since is_directory returns false on
        // error.
        return !std::filesystem::is_directory(std::filesystem::path(volumeFolder), ec);
    }
    return false;
}

} // namespace mfcx::pathtext
