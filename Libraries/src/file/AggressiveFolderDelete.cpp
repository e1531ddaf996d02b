// Deleting folders with everything in them. The walk works on open folder
// descriptors (openat with O_NOFOLLOW, unlinkat), so a symbolic link met
// anywhere, even one swapped in while the walk runs, is removed as a link and
// its target is never entered.
#include <file/FolderOperations.h>

#include "NativePath.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace file {
namespace {

const wchar_t* const kAggressiveFolderDeleteSource = L"AggressiveFolderDelete.cpp";

using detail::Native;

class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { if (m_fd >= 0) ::close(m_fd); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct Entry {
    std::string name;
    bool isFolder;
};

// The entries of an open folder, folders marked without following links, in
// a stable order.
std::vector<Entry> ListEntries(int dirFd)
{
    std::vector<Entry> entries;
    const int dupFd = ::dup(dirFd);
    if (dupFd < 0)
        return entries;
    DIR* dir = ::fdopendir(dupFd);
    if (!dir) {
        ::close(dupFd);
        return entries;
    }
    ::rewinddir(dir);
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        bool isFolder = false;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            isFolder = S_ISDIR(st.st_mode);
        entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// Lets the owner remove entries from a read-only folder.
void MakeWritable(int dirFd)
{
    struct stat st {};
    if (::fstat(dirFd, &st) == 0)
        ::fchmod(dirFd, (st.st_mode & 07777) | S_IRWXU);
}

void DeleteFolderAt(int parentFd, const std::string& name, const CFolderName& folder, bool recurse,
                    bool throwOnError);

// Deletes what the open folder holds. Returns false when a file could not be
// deleted and nothing is to be reported.
bool DeleteContentsAt(int dirFd, const CFolderName& folder, bool recurse, bool throwOnError)
{
    env::CContextScope scope(L"Deleting contents of directory ", folder.AsString(), kAggressiveFolderDeleteSource, 15);
    MakeWritable(dirFd);
    const std::vector<Entry> entries = ListEntries(dirFd);
    if (recurse) {
        for (const auto& e : entries)
            if (e.isFolder)
                DeleteFolderAt(dirFd, e.name, folder.CombineFolder(plat::text::FromUtf8(e.name)), true,
                               throwOnError);
    }
    if (folder.IsCurrentDirectory())
        folder.GetParent().MakeCurrentDirectory();
    for (const auto& e : entries) {
        if (e.isFolder)
            continue;
        if (::unlinkat(dirFd, e.name.c_str(), 0) != 0 && errno != ENOENT) {
            if (throwOnError)
                throw env::CExceptionUser(L"Unable to delete " + folder.Combine(plat::text::FromUtf8(e.name)),
                                          winx::GetLastErrorText(), kAggressiveFolderDeleteSource, 54);
            return false;
        }
    }
    return true;
}

void DeleteFolderAt(int parentFd, const std::string& name, const CFolderName& folder, bool recurse,
                    bool throwOnError)
{
    env::CContextScope scope(L"Deleting folder ", folder.AsString(), kAggressiveFolderDeleteSource, 63);
    {
        CFd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() >= 0) {
            if (!DeleteContentsAt(fd.get(), folder, recurse, throwOnError))
                return;
        } else if (errno == ELOOP || errno == ENOTDIR) {
            // A link (or a file) where a folder was: remove the entry itself.
            if (::unlinkat(parentFd, name.c_str(), 0) != 0 && throwOnError)
                throw env::CExceptionUser(L"Unable to remove " + folder.AsString(), winx::GetLastErrorText(),
                                          kAggressiveFolderDeleteSource, 73);
            return;
        }
    }
    if (folder.IsCurrentDirectory())
        folder.GetParent().MakeCurrentDirectory();
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && throwOnError)
        throw env::CExceptionUser(L"Unable to remove " + folder.AsString(), winx::GetLastErrorText(), kAggressiveFolderDeleteSource, 73);
}

// Splits a folder into (its parent's path, its own name) for the *at calls.
std::pair<std::string, std::string> ParentAndName(const CFolderName& folder)
{
    const std::string path = Native(folder.GetWithoutBackslash());
    const size_t pos = path.rfind('/');
    if (pos == std::string::npos)
        return {".", path};
    if (pos == 0)
        return {"/", path.substr(1)};
    return {path.substr(0, pos), path.substr(pos + 1)};
}

} // namespace

void DeleteFolderContents(const CFolderName& folder, bool recurse, bool throwOnError)
{
    const std::wstring path = folder.GetWithoutBackslash();
    if (path.empty()) {
        env::CContextScope scope(L"Deleting contents of directory ", folder.AsString(), kAggressiveFolderDeleteSource, 15);
        if (throwOnError)
            throw env::CExceptionUser(L"Unspecified Directory", L"", kAggressiveFolderDeleteSource, 22);
        return;
    }
    CFd fd(::open(Native(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        env::CContextScope scope(L"Deleting contents of directory ", folder.AsString(), kAggressiveFolderDeleteSource, 15);
        return;  // nothing there to delete; removing the folder reports it
    }
    DeleteContentsAt(fd.get(), folder, recurse, throwOnError);
}

void AggressiveFolderDelete(const CFolderName& folder, bool recurse, bool throwOnError)
{
    if (folder.GetWithoutBackslash().empty()) {
        env::CContextScope scope(L"Deleting folder ", folder.AsString(), kAggressiveFolderDeleteSource, 63);
        DeleteFolderContents(folder, recurse, throwOnError);
        return;
    }
    const auto [parent, name] = ParentAndName(folder);
    CFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0) {
        if (throwOnError) {
            env::CContextScope scope(L"Deleting folder ", folder.AsString(), kAggressiveFolderDeleteSource, 63);
            throw env::CExceptionUser(L"Unable to remove " + folder.AsString(), winx::GetLastErrorText(), kAggressiveFolderDeleteSource,
                                      73);
        }
        return;
    }
    DeleteFolderAt(parentFd.get(), name, folder, recurse, throwOnError);
}

void CFolderName::Delete() const
{
    AggressiveFolderDelete(*this, true, true);
}

void DeleteFolderAndContents(const CFolderName& folder)
{
    AggressiveFolderDelete(folder, true, false);
}

} // namespace file
