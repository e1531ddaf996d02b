#include <file/FileSearch.h>

#include <file/FileFinder.h>
#include <file/FolderListing.h>

#include <plat/Text.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace file {

namespace {

// The names in a folder, in name order; none when it cannot be listed.
std::vector<std::wstring> ListNames(const CFolderName& folder)
{
    std::vector<std::wstring> names;
    std::error_code error;
    const std::filesystem::path native(plat::text::ToUtf8(folder.AsString().empty() ? L"./" : folder.AsString()));
    for (const auto& item : ListFolder(native, error))
        names.push_back(plat::text::FromUtf8(item.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool IsDotOrDotDot(const std::wstring& name)
{
    return name == L"." || name == L"..";
}

CFileSearch::CFileSearch(const CFolderName& folder, const wchar_t* pattern, CFileSearchCallback callback)
    : m_callback(std::move(callback)), m_pattern(pattern ? pattern : L"")
{
    Search(folder.Combine(m_pattern));
}

void CFileSearch::Search(const std::wstring& searchPath)
{
    if (m_stopped)
        return;
    const CFileName path(searchPath);
    const CFolderName folder = path.GetFolderName();
    const std::wstring wildcard = path.GetNameAndExtension();
    const std::vector<std::wstring> names = ListNames(folder);
    std::vector<std::wstring> subFolders;
    for (const std::wstring& name : names) {
        const uint32_t attributes = CFileFinder::AttributesOf(folder.Combine(name), name);
        if (!m_stopped)
            OnEntry(searchPath, name, attributes);
        // Links are never entered, hidden folders are.
        if ((attributes & kAttrDirectory) && !(attributes & kAttrReparsePoint) && !IsDotOrDotDot(name))
            subFolders.push_back(name);
    }
    for (const std::wstring& name : subFolders) {
        if (m_stopped)
            return;
        Search(CFileName(folder.CombineText(name.c_str()).Combine(wildcard)).AsString());
    }
}

void CFileSearch::OnEntry(const std::wstring& searchPath, const std::wstring& name, uint32_t attributes)
{
    if (m_stopped || IsDotOrDotDot(name) || !PathMatchSpec(name, m_pattern))
        return;
    if (attributes & (kAttrDirectory | kAttrHidden | kAttrDevice))
        return;
    // A link counts as the regular file it leads to; any other is skipped.
    const CFileName path(searchPath);
    if (attributes & kAttrReparsePoint) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(plat::text::ToUtf8(path.GetFolderName().Combine(name)), error))
            return;
    }
    m_stopped = m_callback(path.GetFolderName().Combine(name));
}

void SearchFiles(const CFolderName& folder, const wchar_t* pattern, const CFileSearchCallback& callback)
{
    const CFileSearch search(folder, pattern, callback);
}

} // namespace file
