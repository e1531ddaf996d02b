// The entries of one folder, read whole, whether a folder is empty, and the
// removal of a tree. std::filesystem's directory iterators make each entry's
// path inside functions that may not throw, so memory that runs out while
// they step ends the process (is_empty and remove_all step with them too);
// these report it as std::bad_alloc like any other allocation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace file {

// The folder's entries in the order the file system gives them ("." and
// ".." left out), each with its status read as directory_entry reads it
// (a link's own status as well). A folder that cannot be opened or read
// sets ec (cleared otherwise) and gives what was read before.
std::vector<std::filesystem::directory_entry> ListFolder(const std::filesystem::path& folder, std::error_code& ec);

// Whether the folder has no entries; false with ec set when it cannot be
// opened or read. Needs no memory.
bool IsEmptyFolder(const std::filesystem::path& folder, std::error_code& ec) noexcept;

// Removes the file, link or folder with everything in it, as
// std::filesystem::remove_all does (a link is removed, never followed); a
// path that is not there is no error. Stops at the first entry that cannot
// be removed, with ec set; returns how many entries were removed.
std::uintmax_t RemoveTree(const std::filesystem::path& path, std::error_code& ec);

} // namespace file
