#include <file/FileFinder.h>

#include "NativePath.h"

#include <plat/File.h>
#include <plat/Text.h>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace file {
namespace {

using detail::Native;

// The stored file-time form of a status time.
uint64_t ToTicks(const struct timespec& ts)
{
    return plat::fs::FileTime{static_cast<int64_t>(ts.tv_sec), static_cast<int32_t>(ts.tv_nsec)}.ToFileTimeTicks();
}

// Reads the names of a folder; nothing for a folder that cannot be read.
std::vector<std::wstring> ReadFolder(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    const std::string path = Native(folder.empty() ? L"." : folder);
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::wstring name = plat::text::FromUtf8(entry->d_name);
        if (name == L"." || name == L"..")
            continue;
        names.push_back(std::move(name));
    }
    ::closedir(dir);
    // A stable order, the one a listing of a Windows volume gives.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return plat::text::ToUpper(a) < plat::text::ToUpper(b);
    });
    return names;
}

bool GlobMatch(const std::wstring& pattern, size_t p, const std::wstring& text, size_t t)
{
    while (p < pattern.size()) {
        const wchar_t c = pattern[p];
        if (c == L'*') {
            while (p < pattern.size() && pattern[p] == L'*')
                ++p;
            if (p == pattern.size())
                return true;
            for (size_t k = t; k <= text.size(); ++k)
                if (GlobMatch(pattern, p, text, k))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        if (c != L'?' && c != text[t])
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

} // namespace

bool PathMatchSpec(const std::wstring& name, const std::wstring& spec)
{
    const std::wstring upperName = plat::text::ToUpper(name);
    size_t start = 0;
    while (start <= spec.size()) {
        size_t end = spec.find(L';', start);
        if (end == std::wstring::npos)
            end = spec.size();
        std::wstring one = spec.substr(start, end - start);
        while (!one.empty() && one.front() == L' ')
            one.erase(one.begin());
        while (!one.empty() && one.back() == L' ')
            one.pop_back();
        if (!one.empty()) {
            if (one == L"*.*" || one == L"*")
                return true;
            if (GlobMatch(plat::text::ToUpper(one), 0, upperName, 0))
                return true;
        }
        start = end + 1;
    }
    return false;
}

bool CFileFinder::MatchWildcard(const std::wstring& pattern, const std::wstring& text)
{
    const std::wstring p = plat::text::ToUpper(pattern);
    const std::wstring t = plat::text::ToUpper(text);
    if (p.empty())
        return t.empty();
    size_t i = 0;
    for (; i < p.size(); ++i) {
        if (p[i] == L'*')
            return true;
        if (i >= t.size())
            return false;
        if (p[i] != L'?' && p[i] != t[i])
            return false;
    }
    return i == t.size();
}

bool CFileFinder::MatchName(const std::wstring& name, const std::wstring& wildcard)
{
    return PathMatchSpec(name, wildcard);
}

uint32_t CFileFinder::AttributesOf(const std::wstring& path, const std::wstring& name)
{
    struct stat st {};
    if (::lstat(Native(path).c_str(), &st) != 0)
        return 0;
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= kAttrDirectory;
    else if (S_ISLNK(st.st_mode))
        attributes |= kAttrReparsePoint;
    else if (S_ISREG(st.st_mode))
        attributes |= kAttrArchive;
    else
        attributes |= kAttrDevice;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 && !S_ISLNK(st.st_mode))
        attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == L'.')
        attributes |= kAttrHidden;
    return attributes;
}

bool CFileFinder::MatchesAttributes(uint32_t attributes) const
{
    return (attributes & m_required) == m_required && (attributes & m_excluded) == 0;
}

CFileFinder::CFileFinder(const std::wstring& pattern, Flags flags, bool recurse)
    : m_required(flags.first), m_excluded(flags.second)
{
    const CFileName name(pattern);
    CFolderName folder = name.GetFolderName();
    if (folder.IsEmpty())
        folder = GetCurrentDirectoryFolder();
    Scan(folder, name.GetNameAndExtension(), recurse);
}

void CFileFinder::Scan(const CFolderName& folder, const std::wstring& wildcard, bool recurse)
{
    const int index = static_cast<int>(m_folders.size());
    m_folders.push_back(folder.AsString());
    const std::vector<std::wstring> names = ReadFolder(folder.GetWithoutBackslash());
    std::vector<std::wstring> subFolders;
    for (const auto& name : names) {
        const std::wstring path = folder.Combine(name);
        const uint32_t attributes = AttributesOf(path, name);
        if (recurse && (attributes & kAttrDirectory) && name[0] != L'.')
            subFolders.push_back(name);
        if (!MatchName(name, wildcard) || !MatchesAttributes(attributes))
            continue;
        struct stat st {};
        uint64_t lastWrite = 0;
        if (::lstat(Native(path).c_str(), &st) == 0)
            lastWrite = ToTicks(st.st_mtim);
        m_entries.push_back({name, index, lastWrite});
    }
    for (const auto& sub : subFolders)
        Scan(folder.CombineFolder(sub), wildcard, true);
}

bool CFileFinder::Next()
{
    if (!m_started) {
        m_started = true;
        m_cursor = 0;
    } else if (m_cursor < m_entries.size()) {
        ++m_cursor;
    }
    return m_cursor < m_entries.size();
}

std::wstring CFileFinder::GetPath() const
{
    if (!m_started || m_cursor >= m_entries.size())
        return {};
    const Entry& e = m_entries[m_cursor];
    return m_folders[static_cast<size_t>(e.folder)] + e.name;
}

std::wstring CFileFinder::GetName() const
{
    if (!m_started || m_cursor >= m_entries.size())
        return {};
    return m_entries[m_cursor].name;
}

uint64_t CFileFinder::GetLastWriteTime() const
{
    if (!m_started || m_cursor >= m_entries.size())
        return 0;
    return m_entries[m_cursor].lastWrite;
}

CFileList::CFileList(const std::wstring& pathWithPattern, bool recurse, const bool* cancel, Kind kind)
    : m_path(pathWithPattern)
{
    const CFileName name(pathWithPattern);
    const CFolderName folder = name.GetFolderName();
    const std::wstring pattern = name.GetNameAndExtension();
    const std::vector<std::wstring> names = ReadFolder(folder.GetWithoutBackslash());
    bool first = true;
    for (const auto& entry : names) {
        if (!first && cancel && *cancel)
            break;
        first = false;
        if (!PathMatchSpec(entry, pattern))
            continue;
        const uint32_t attributes = CFileFinder::AttributesOf(folder.Combine(entry), entry);
        if (attributes & (kAttrHidden | kAttrDevice | kAttrReparsePoint))
            continue;
        const bool isFolder = (attributes & kAttrDirectory) != 0;
        if ((isFolder && kind == Kind::Files) || (!isFolder && kind == Kind::Folders))
            continue;
        m_names.push_back(entry);
    }
    if (!recurse || (cancel && *cancel))
        return;
    for (const auto& entry : names) {
        if (cancel && *cancel)
            break;
        if (CFileFinder::AttributesOf(folder.Combine(entry), entry) & kAttrDirectory)
            m_children.push_back(std::make_unique<CFileList>(
                folder.CombineFolder(entry).Combine(pattern), true, cancel, kind));
    }
}

CFileList::CFileList(const CFolderName& folder, const std::wstring& wildcard, bool recurse)
    : CFileList(folder.Combine(wildcard), recurse, nullptr, Kind::Files)
{
}

uint32_t CFileList::GetCount() const
{
    if (m_count == 0) {
        uint32_t count = static_cast<uint32_t>(m_names.size());
        for (const auto& child : m_children)
            count += child->GetCount();
        m_count = count;
    }
    return m_count;
}

std::pair<const CFileList*, uint32_t> CFileList::Locate(uint32_t n) const
{
    const uint32_t count = GetCount();
    if (n >= count)
        return {nullptr, 0};
    if (n < m_names.size())
        return {this, n};
    n -= static_cast<uint32_t>(m_names.size());
    for (const auto& child : m_children) {
        const uint32_t c = child->GetCount();
        if (n < c)
            return child->Locate(n);
        n -= c;
    }
    return {nullptr, 0};
}

std::wstring CFileList::GetPath(uint32_t n) const
{
    auto [node, index] = Locate(n);
    if (!node)
        return {};
    const CFolderName folder = CFileName(node->m_path).GetFolderName();
    const std::wstring& name = node->m_names[index];
    const CFolderName asFolder = folder.CombineFolder(name);
    if (asFolder.Exists())
        return asFolder.AsString();
    return folder.Combine(name);
}

CFileList::CIterator CFileList::Begin() const
{
    return CIterator{this, 0, GetPath(0)};
}

CFileList::CIterator& CFileList::CIterator::operator++()
{
    if (list && index < list->GetCount())
        ++index;
    path = list ? list->GetPath(index) : std::wstring();
    return *this;
}

void CFolderSnapshot::Clear()
{
    m_valid = false;
    m_count = 0;
}

void CFolderSnapshot::Take(const CFolderName& folder)
{
    Clear();
    if (!folder.Exists())
        return;
    struct stat st {};
    if (::stat(Native(folder.GetWithoutBackslash()).c_str(), &st) != 0)
        return;
    m_attributes = CFileFinder::AttributesOf(folder.GetWithoutBackslash(), L"");
    // Linux keeps no creation time in stat: the status-change time is the
    // nearest stand-in (it moves when entries are added or removed).
    m_created = ToTicks(st.st_ctim);
    m_newestEntry = 0;
    DIR* dir = ::opendir(Native(folder.GetWithoutBackslash()).c_str());
    if (!dir)
        return;
    while (m_count < 100) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        ++m_count;
        // ".." is the parent folder: its times move with the parent's
        // other entries, which are no change of this folder.
        if (std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat es {};
        const std::string path = Native(folder.AsString()) + entry->d_name;
        if (::lstat(path.c_str(), &es) == 0) {
            const uint64_t t = ToTicks(es.st_ctim);
            if (t > m_newestEntry)
                m_newestEntry = t;
        }
    }
    ::closedir(dir);
    m_volumeSerial = static_cast<uint64_t>(st.st_dev);
    m_valid = true;
}

bool CFolderSnapshot::Differs(const CFolderSnapshot& other) const
{
    if (!m_valid || !other.m_valid)
        return true;
    return m_created != other.m_created || m_newestEntry != other.m_newestEntry ||
           m_volumeSerial != other.m_volumeSerial || m_count != other.m_count;
}

} // namespace file
