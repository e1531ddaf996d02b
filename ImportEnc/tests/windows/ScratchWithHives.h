// A scratch folder of one window test with registry hives of its own
// ("machine" and "user" in it), which the programs it starts use too.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace importenc_windows_test {

// Empty when no folder could be made.
inline std::filesystem::path MakeScratchWithHives(const std::string& name)
{
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    const std::filesystem::path scratch = pattern;
    std::filesystem::create_directories(scratch / "machine");
    std::filesystem::create_directories(scratch / "user");
    setenv("QV_REGISTRY_MACHINE_DIR", (scratch / "machine").c_str(), 1);
    setenv("QV_REGISTRY_USER_DIR", (scratch / "user").c_str(), 1);
    return scratch;
}

} // namespace importenc_windows_test
