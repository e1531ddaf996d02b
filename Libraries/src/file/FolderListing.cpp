#include <file/FolderListing.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>

namespace file {

std::vector<std::filesystem::directory_entry> ListFolder(const std::filesystem::path& folder, std::error_code& ec)
{
    ec.clear();
    std::vector<std::filesystem::directory_entry> entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        ec.assign(errno, std::generic_category());
        return entries;
    }
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir.get());
        if (!d) {
            if (errno != 0)
                ec.assign(errno, std::generic_category());
            break;
        }
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        // A status that cannot be read (the entry gone since) leaves the
        // entry's type unknown, its path kept.
        std::error_code statusError;
        entries.emplace_back().assign(folder / d->d_name, statusError);
    }
    return entries;
}

} // namespace file
