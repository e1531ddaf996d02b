// The entries of one folder, read whole. std::filesystem's directory
// iterators make each entry's path inside functions that may not throw, so
// memory that runs out while they step ends the process; this listing
// reports it as std::bad_alloc like any other allocation.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace file {

// The folder's entries in the order the file system gives them ("." and
// ".." left out), each with its status read as directory_entry reads it
// (a link's own status as well). A folder that cannot be opened or read
// sets ec (cleared otherwise) and gives what was read before.
std::vector<std::filesystem::directory_entry> ListFolder(const std::filesystem::path& folder, std::error_code& ec);

} // namespace file
