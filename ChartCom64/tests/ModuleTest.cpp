// The SDK shared library loads on its own and names itself with this build's version.
#include <plat/VersionInfo.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace {

TEST(ChartComModule, LoadsAndReportsItsVersionLine)
{
    void* lib = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using VersionFn = const char* (*)();
    const auto fn = reinterpret_cast<VersionFn>(dlsym(lib, "ChartComVersionLine"));
    ASSERT_NE(fn, nullptr) << "no version entry point";
    const std::string line = fn();
    // The same version text as this test program's, with the library's own name.
    const std::wstring version = plat::version::ThisModule().versionText;
    EXPECT_EQ(line, "ChartCom64 " + std::string(version.begin(), version.end()) + " (Quarvane)");
    // Only the entry points are visible: the library's internals stay hidden.
    EXPECT_EQ(dlsym(lib, "_ZN4plat7version10ThisModuleEv"), nullptr);
    // A host asks before it unloads the library.
    using CanUnloadFn = int32_t (*)();
    const auto canUnload = reinterpret_cast<CanUnloadFn>(dlsym(lib, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), 0);
    dlclose(lib);
}

} // namespace
