// Version information of a deliverable: what the programs read from their
// version resource. CMake generates ThisModule() into every program, shared
// library and test program (cmake/VersionInfo.cpp.in).
#pragma once

#include <cstdint>
#include <string>

namespace plat::version {

struct Info {
    std::wstring productName;   // program or library name ("ImportBsb")
    std::wstring description;   // file description
    std::wstring companyName;   // company text
    uint16_t major = 0, minor = 0, patch = 0, build = 0;
    std::wstring versionText;   // "3.0.0.0"
    std::wstring legalCopyright; // rights notice
};

// The version information of the module this code is linked into.
const Info& ThisModule();

// "<name> <version> (<company>)": the line a program prints for --version.
std::string VersionLine(const Info& info);

} // namespace plat::version
