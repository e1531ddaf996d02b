// Finding a file or folder whatever the letter case of its name: chart
// media written on systems that ignore case are often mounted here with
// names in another case ("readme.cdv" for "README.CDV").
#pragma once

#include <filesystem>
#include <string>

namespace file {

// The entry of the folder with the name: the exact name when it exists,
// else the first (in byte order) whose name matches ignoring case; empty when
// there is none. Names on the disk that are not UTF-8 never match.
std::filesystem::path FindCaseBlind(const std::filesystem::path& folder, const std::wstring& name);

// A file named as a medium's records give it: the path itself when it
// exists, else the path with its last component found ignoring case
// (FindCaseBlind in its folder), else the path unchanged, so that a failure
// to open it names the file that was expected.
std::wstring FindFileCaseBlind(const std::wstring& path);

} // namespace file
