// Shared by the colour tests: the machine settings of the test program live
// in a temporary folder (never the installation's), and the process's CIE
// converter is built there from the standard primaries before any test
// reads a colour.
#pragma once

#include "preslib/PresLibFile_Palettes.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace palette_test_support {

// Removed when the test program ends.
struct SMachineRegistryFolder {
    std::string path;
    SMachineRegistryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "preslib-colours-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
        setenv("QV_REGISTRY_MACHINE_DIR", path.c_str(), 1);
        (void)s57::CieConverter();
    }
    ~SMachineRegistryFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& ProcessMachineRegistryFolder()
{
    static const SMachineRegistryFolder folder;
    return folder.path;
}

// Call first in every test that converts colours.
inline void UseTestMachineRegistry()
{
    setenv("QV_REGISTRY_MACHINE_DIR", ProcessMachineRegistryFolder().c_str(), 1);
}

} // namespace palette_test_support
