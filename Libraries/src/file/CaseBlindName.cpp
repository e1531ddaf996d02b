#include <file/CaseBlindName.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include <file/FolderListing.h>
#include <plat/Text.h>

namespace file {

std::filesystem::path FindCaseBlind(const std::filesystem::path& folder, const std::wstring& name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Names go to the file system as UTF-8; a name on the disk that is not
    // UTF-8 cannot be the one asked for.
    const fs::path exact = folder / fs::path(plat::text::ToUtf8(name));
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    const std::wstring upper = plat::text::ToUpper(name);
    std::vector<fs::path> matches;
    for (const auto& item : ListFolder(folder, ec)) {
        const std::string bytes = item.path().filename().native();
        const std::wstring text = plat::text::FromUtf8(bytes);
        if (plat::text::ToUtf8(text) == bytes && plat::text::ToUpper(text) == upper)
            matches.push_back(item.path());
    }
    if (matches.empty())
        return {};
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::wstring FindFileCaseBlind(const std::wstring& path)
{
    namespace fs = std::filesystem;
    const fs::path given(plat::text::ToUtf8(path));
    std::error_code ec;
    if (!given.has_filename() || fs::exists(fs::symlink_status(given, ec)))
        return path;
    const fs::path found = FindCaseBlind(given.parent_path(), plat::text::FromUtf8(given.filename().native()));
    return found.empty() ? path : plat::text::FromUtf8(found.native());
}

} // namespace file
