// A temporary registry for tests of the SDK as a component server: the user
// and machine hives in a folder of the test's own, the component layer
// initialised on the test's thread, and the real library's entry points.
#pragma once

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace com_test_support {

class ComRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("qv-com-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
        plat::com::CoInitialize();
    }
    void TearDown() override
    {
        plat::com::CoUninitialize();
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        std::filesystem::remove_all(m_dir);
    }

    // The real library's entry points.
    struct Library {
        void* handle = nullptr;
        plat::com::DllRegisterServerFn registerServer = nullptr;
        plat::com::DllRegisterServerFn unregisterServer = nullptr;
        plat::com::DllCanUnloadNowFn canUnloadNow = nullptr;
    };
    static Library Open()
    {
        Library lib;
        lib.handle = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(lib.handle, nullptr) << dlerror();
        lib.registerServer = reinterpret_cast<plat::com::DllRegisterServerFn>(dlsym(lib.handle, "DllRegisterServer"));
        lib.unregisterServer =
            reinterpret_cast<plat::com::DllRegisterServerFn>(dlsym(lib.handle, "DllUnregisterServer"));
        lib.canUnloadNow = reinterpret_cast<plat::com::DllCanUnloadNowFn>(dlsym(lib.handle, "DllCanUnloadNow"));
        return lib;
    }
    // A host asks before it unloads, so the library gives back what it keeps.
    static void Close(Library& lib)
    {
        ASSERT_NE(lib.canUnloadNow, nullptr);
        EXPECT_EQ(lib.canUnloadNow(), plat::com::S_OK);
        dlclose(lib.handle);
    }
    // Registers the real library's classes in the test's registry.
    static void RegisterSdk()
    {
        Library lib = Open();
        ASSERT_NE(lib.registerServer, nullptr);
        ASSERT_EQ(lib.registerServer(), plat::com::S_OK);
        Close(lib);
    }

    std::filesystem::path m_dir;
};

// Objects of the registered SDK, made by their ProgIDs as a client makes
// them; no object of the test may outlive it.
class ComObjectsTest : public ComRegistryTest {
protected:
    void SetUp() override
    {
        ComRegistryTest::SetUp();
        RegisterSdk();
    }
    void TearDown() override
    {
        plat::com::CoFreeUnusedLibraries();
        EXPECT_EQ(plat::com::LoadedServerCount(), 0) << "an object of the test outlived it";
        ComRegistryTest::TearDown();
    }

    template <class Itf>
    static plat::com::CComPtr<Itf> Make(const wchar_t* progId, const plat::com::GUID& iid)
    {
        plat::com::GUID clsid{};
        EXPECT_EQ(plat::com::CLSIDFromProgID(progId, &clsid), plat::com::S_OK) << plat::text::ToUtf8(progId);
        plat::com::CComPtr<Itf> made;
        EXPECT_EQ(plat::com::CoCreateInstance(clsid, nullptr, plat::com::CLSCTX_INPROC_SERVER, iid, made.Out()),
                  plat::com::S_OK);
        return made;
    }
};

} // namespace com_test_support
