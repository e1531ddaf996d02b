// Folder creation.
#include <file/FileName.h>
#include <file/FileFinder.h>
#include <file/FolderOperations.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace file {
namespace {
const wchar_t* const kFolderNameSource = L"FolderName.cpp";
// How often a folder whose parent vanished is tried again: far more than
// installs clearing their folders side by side ever take, and still a bound.
constexpr int kFolderMakeAttempts = 1000;
}

void CFolderName::Create() const
{
    env::CContextScope scope(L"Creating folder", m_text, kFolderNameSource, 304);
    CreateFolderPath(CFolderName(AddTrailingBackslash(m_text)));
}

void CreateFolderPath(const CFolderName& folder)
{
    // A relative folder is made in the current folder.
    const std::wstring path = folder.Absolute().GetWithoutBackslash();
    env::CContextScope scope(L"Creating folder", path, kFolderNameSource, 70);
    const std::string native = plat::text::ToUtf8(path);
    struct stat st {};
    if (!path.empty() && ::stat(native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        throw env::CExceptionUser(L"Unable to create folder", path + L" already exists and is not a folder",
                                  kFolderNameSource, 78);
    }
    const size_t pos = path.rfind(kSeparator);
    if (pos == std::wstring::npos || pos < 1) {
        // The root of an absolute path always exists; anything else here is
        // a relative text the current folder could not be found for.
        if (pos == 0 && path.size() > 1 && ::stat("/", &st) == 0) {
            // Parent is the root.
        } else {
            throw env::CExceptionUser(L"Unable to create folder " + path,
                                      L"Root of folder specification does not exist on this volume", kFolderNameSource,
                                      86);
        }
    }
    // Another thread may remove an empty parent between its making and this
    // folder's (an install clearing its working folders while the next cell's
    // are made): the parent is then made again (kFolderMakeAttempts at most).
    for (int attempt = 0;; ++attempt) {
        if (pos != std::wstring::npos && pos >= 1)
            CreateFolderPath(CFolderName(AddTrailingBackslash(path.substr(0, pos))));
        if (::mkdir(native.c_str(), 0777) == 0 || errno == EEXIST)
            return;
        if (errno != ENOENT || attempt == kFolderMakeAttempts - 1)
            throw env::CExceptionUser(L"Unable to create folder", winx::GetLastErrorText(), kFolderNameSource, 94);
    }
}

} // namespace file

namespace file {

bool CFolderName::IsEmptyFolder() const
{
    if (!Exists())
        return false;
    CFileFinder finder(Combine(L"*.*"), CFileFinder::Flags{0, 0}, false);
    return !finder.Next();
}

void CFolderName::CopyTo(const CFolderName& target, bool subFolders) const
{
    env::CContextScope scope(L"Copy folder",
                             env::FormatNamedValue(L"*this", m_text) + L" " +
                                 env::FormatNamedValue(L"target", target.AsString()),
                             kFolderNameSource, 420);
    if (!Exists())
        throw env::CExceptionUser(L"Source folder not found", L"", kFolderNameSource, 424);
    {
        env::CContextScope creating(L"Creating folder " + target.AsString(), L"", kFolderNameSource, 427);
        target.Create();
    }
    // Links in the source are not copied: only what the folder itself holds.
    const CFileList entries = CollectFolderTree(Combine(L"*.*"), false, nullptr);
    for (auto it = entries.Begin(); !it.AtEnd(); ++it) {
        const CFolderName asFolder(it.path);
        if (!it.path.empty() && (it.path.back() == L'/' || it.path.back() == L'\\')) {
            if (subFolders)
                asFolder.CopyTo(target.CombineFolder(CFileName(it.path).GetLastNameOnly()), true);
            continue;
        }
        const CFileName source(it.path);
        const CFileName destination(target.Combine(source.GetNameAndExtension()));
        env::CContextScope copying(L"Copy file",
                                   env::FormatNamedValue(L"fnSource", source.AsString()) + L" " +
                                       env::FormatNamedValue(L"fnTarget", destination.AsString()),
                                   kFolderNameSource, 447);
        if (destination.Exists())
            destination.MakeWritable();
        std::error_code error;
        std::filesystem::copy_file(plat::text::ToUtf8(source.AsString()), plat::text::ToUtf8(destination.AsString()),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            throw env::CExceptionUser(L"Unable to copy file", plat::text::FromUtf8(error.message()), kFolderNameSource,
                                      455);
    }
}

} // namespace file
