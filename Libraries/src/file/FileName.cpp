#include <file/FileName.h>

#include "NativePath.h"

#include <env/Exception.h>
#include <winx/ErrorText.h>

#include <plat/File.h>
#include <plat/Path.h>
#include <plat/Text.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace file {
namespace {

using detail::Native;

const wchar_t* const kFileNameSource = L"FileName.cpp";

size_t LastSeparator(const std::wstring& text)
{
    return text.rfind(kSeparator);
}

bool StatPath(const std::wstring& path, struct stat& st)
{
    if (path.empty())
        return false;
    return ::stat(Native(path).c_str(), &st) == 0;
}

} // namespace

std::wstring AddTrailingBackslash(const std::wstring& text)
{
    if (text.empty() || text.back() == kSeparator)
        return text;
    return text + kSeparator;
}

std::pair<std::wstring, std::wstring> SplitDriveAndFolder(const std::wstring& path)
{
    return {L"", plat::path::FolderOf(path)};
}

std::pair<std::wstring, std::wstring> SplitNameAndExtension(const std::wstring& path)
{
    return plat::path::SplitNameAndExtension(path);
}

CFolderName CFolderName::FromAnsi(const std::string& text)
{
    return CFolderName(plat::text::FromAnsi(text));
}

CFolderName CFolderName::CombineFolder(const std::wstring& name) const
{
    return CFolderName(m_text + AddTrailingBackslash(name));
}

CFolderName CFolderName::GetParent() const
{
    if (m_text.empty())
        return {};
    const std::wstring text = m_text.substr(0, m_text.size() - 1);
    const size_t pos = LastSeparator(text);
    if (pos == std::wstring::npos)
        return {};
    if (pos == 0)  // "/a/": the parent is the root, which has no parent itself
        return text.empty() ? CFolderName() : CFolderName(L"/");
    return CFolderName(text.substr(0, pos));
}

std::wstring CFolderName::GetDrive() const
{
    return SplitDriveAndFolder(m_text).first;
}

std::wstring CFolderName::GetRoot() const
{
    const std::wstring& t = m_text;
    if (t.size() > 2 && t[0] == kSeparator && t[1] == kSeparator) {
        const size_t serverEnd = t.find(kSeparator, 2);
        if (serverEnd == std::wstring::npos)
            return t.substr(0, t.size() - 1);
        const size_t shareEnd = t.find(kSeparator, serverEnd + 1);
        if (shareEnd == std::wstring::npos)
            return t.substr(0, t.size() - 1);
        return t.substr(0, shareEnd);
    }
    return GetDrive();
}

std::wstring CFolderName::GetWithoutBackslash() const
{
    if (m_text.empty())
        return {};
    return m_text.substr(0, m_text.size() - 1);
}

std::wstring CFolderName::GetLastComponent() const
{
    std::wstring text = AddTrailingBackslash(m_text);
    if (text.empty())
        return {};
    text.pop_back();
    const size_t pos = LastSeparator(text);
    if (pos == std::wstring::npos || pos < 1)
        return {};
    return text.substr(pos);
}

bool CFolderName::Exists() const
{
    struct stat st {};
    return StatPath(m_text, st) && S_ISDIR(st.st_mode);
}

CFolderName GetCurrentDirectoryFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return CFolderName(plat::text::FromUtf8(buffer.data()));
}

CFolderName CFolderName::Absolute() const
{
    if (m_text.empty() || m_text.front() == kSeparator)
        return *this;
    const CFolderName current = GetCurrentDirectoryFolder();
    if (current.IsEmpty())
        return *this;
    std::wstring relative = m_text;
    while (relative.size() >= 2 && relative[0] == L'.' && relative[1] == kSeparator)
        relative.erase(0, 2);
    return CFolderName(current.Combine(relative));
}

bool CFolderName::IsCurrentDirectory() const
{
    return plat::text::ToLower(GetCurrentDirectoryFolder().AsString()) == plat::text::ToLower(m_text);
}

bool CFolderName::MakeCurrentDirectory() const
{
    std::wstring path = GetWithoutBackslash();
    if (path.empty() && m_text == L"/")
        path = L"/";
    if (path.empty())
        return false;
    return ::chdir(Native(path).c_str()) == 0;
}

std::wstring CFileName::GetDrive() const { return SplitDriveAndFolder(m_text).first; }
std::wstring CFileName::GetFolder() const { return SplitDriveAndFolder(m_text).second; }
std::wstring CFileName::GetTitle() const { return SplitNameAndExtension(m_text).first; }
std::wstring CFileName::GetExtension() const { return SplitNameAndExtension(m_text).second; }

std::wstring CFileName::GetNameAndExtension() const
{
    auto [title, ext] = SplitNameAndExtension(m_text);
    return title + ext;
}

CFolderName CFileName::GetFolderName() const
{
    auto [drive, folder] = SplitDriveAndFolder(m_text);
    return CFolderName(drive + folder);
}

std::wstring CFileName::GetShortPath() const
{
    return m_text;
}

bool CFileName::HasExtension(const std::wstring& text) const
{
    return plat::text::ToLower(GetExtension()) ==
           plat::text::ToLower(SplitNameAndExtension(text).second);
}

bool CFileName::Exists() const
{
    struct stat st {};
    return StatPath(m_text, st) && !S_ISDIR(st.st_mode);
}

std::wstring CFileName::GetLastName() const
{
    return CFolderName(m_text).GetLastComponent();
}

std::wstring CFileName::GetLastNameOnly() const
{
    const std::wstring last = GetLastName();
    return last.empty() ? last : last.substr(1);
}

int64_t CFileName::GetSize() const
{
    struct stat st {};
    if (m_text.empty() || ::stat(Native(m_text).c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CFileName::IsReadOnly() const
{
    if (!Exists() && !CFolderName(m_text).Exists())
        return false;
    try {
        return plat::fs::IsReadOnly(Native(m_text));
    } catch (const plat::fs::CFileError&) {
        return false;
    }
}

bool CFileName::MakeWritable() const
{
    try {
        plat::fs::SetReadOnly(Native(m_text), false);
        return true;
    } catch (const plat::fs::CFileError&) {
        return false;
    }
}

bool CFileName::Touch() const
{
    if (m_text.empty())
        return false;
    try {
        plat::fs::Touch(Native(m_text));
        return true;
    } catch (const plat::fs::CFileError&) {
        return false;
    }
}

void CFileName::Delete() const
{
    MakeWritable();
    if (m_text.empty())
        errno = ENOENT;
    if (m_text.empty() || ::unlink(Native(m_text).c_str()) != 0)
        throw env::CExceptionUser(L"Unable to delete " + m_text, winx::GetLastErrorText(), kFileNameSource, 243);
}

} // namespace file
