// Both settings hives of a test in a folder of its own, under ImportEnc's
// key, for the test's lifetime.
#pragma once

#include "SencTestSupport.h"

#include <qvx/AppRegistry.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace senctest {

struct SScratchRegistry {
    STempFolder temp;
    explicit SScratchRegistry(const std::string& name = "qv_importenc_registry") : temp(name)
    {
        std::filesystem::create_directories(temp.path / "user");
        std::filesystem::create_directories(temp.path / "machine");
        setenv("QV_REGISTRY_USER_DIR", (temp.path / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (temp.path / "machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    }
    ~SScratchRegistry()
    {
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
    }
    SScratchRegistry(const SScratchRegistry&) = delete;
    SScratchRegistry& operator=(const SScratchRegistry&) = delete;
};

} // namespace senctest
