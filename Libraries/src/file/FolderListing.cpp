#include <file/FolderListing.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>

namespace file {

namespace {

// Calls visit(name) for each entry of the folder but "." and "..", until it
// returns false; false with ec set when the folder cannot be opened or read.
// Needs no memory of its own.
template <class Visit>
bool VisitFolder(const std::filesystem::path& folder, std::error_code& ec, Visit&& visit)
{
    ec.clear();
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir.get());
        if (!d) {
            if (errno == 0)
                return true;
            ec.assign(errno, std::generic_category());
            return false;
        }
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0 && !visit(d->d_name))
            return true;
    }
}

} // namespace

std::vector<std::filesystem::directory_entry> ListFolder(const std::filesystem::path& folder, std::error_code& ec)
{
    std::vector<std::filesystem::directory_entry> entries;
    VisitFolder(folder, ec, [&](const char* name) {
        // A status that cannot be read (the entry gone since) leaves the
        // entry's type unknown, its path kept.
        std::error_code statusError;
        entries.emplace_back().assign(folder / name, statusError);
        return true;
    });
    return entries;
}

bool IsEmptyFolder(const std::filesystem::path& folder, std::error_code& ec) noexcept
{
    bool empty = true;
    return VisitFolder(folder, ec, [&](const char*) { return empty = false; }) && empty;
}

std::uintmax_t RemoveTree(const std::filesystem::path& path, std::error_code& ec)
{
    ec.clear();
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        if (status.type() == std::filesystem::file_type::not_found)
            ec.clear();
        return 0;
    }
    std::uintmax_t removed = 0;
    if (status.type() == std::filesystem::file_type::directory) {
        std::error_code listError;
        for (const std::filesystem::directory_entry& entry : ListFolder(path, listError)) {
            removed += RemoveTree(entry.path(), ec);
            if (ec)
                return removed;
        }
        if (listError) {
            ec = listError;
            return removed;
        }
    }
    if (!std::filesystem::remove(path, ec))
        return removed;
    return removed + 1;
}

} // namespace file
