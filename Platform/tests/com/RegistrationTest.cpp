/*
 * Runs a registration script against a registry kept in a temporary folder, reads the result back
 * through raw keys and the ProgID lookups, tries to create objects from it and removes it again.
 * The stages of that test build on each other, since the lookups, the failing creations and the
 * removal all work on the keys the script wrote. A second test covers the table of live objects,
 * which maps interface pointers to their object and class; it needs no registry and so does
 * without the fixture.
 */
#include <plat/com/Client.h>
#include <plat/com/LiveObjects.h>
#include <plat/com/Registration.h>
#include <plat/Registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace plat::com;

namespace {

class ComRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders;
        // what an earlier process with the same id left is removed before use.
        m_dir = std::filesystem::temp_directory_path() / ("qv-platcom-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The last argument overwrites a value inherited from the environment.
        setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QV_REGISTRY_USER_DIR");
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(ComRegistration, ScriptsWriteAndRemoveTheirKeysAndLookupsFollowCurVer)
{
    const GUID clsid{0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
    using Key = CRegistryScriptKey;
    // This text becomes a key name in the script and part of the paths opened below, so both spell
    // the key alike.
    const std::wstring text = GuidKeyText(clsid);
    EXPECT_EQ(text, L"{12345678-9abc-def0-1234-56789abcdef0}");
    // Test.Thing holds no CLSID of its own, only CurVer, so its lookup has to go on to
    // Test.Thing.2. NoRemove on CLSID keeps that shared root when the script is undone, while
    // ForceRemove on the class clears whatever lies below it.
    const CRegistryScript script = {
        Key{L"Test.Thing.2", Key::Removal::Normal, L"Thing", {}, {Key{L"CLSID", Key::Removal::Normal, text, {}, {}}}},
        Key{L"Test.Thing", Key::Removal::Normal, L"Thing", {},
            {Key{L"CurVer", Key::Removal::Normal, L"Test.Thing.2", {}, {}}}},
        Key{L"CLSID", Key::Removal::NoRemove, std::nullopt, {},
            {Key{text, Key::Removal::ForceRemove, L"Thing", {},
                 {Key{L"ProgID", Key::Removal::Normal, L"Test.Thing.2", {}, {}},
                  Key{L"InprocServer32", Key::Removal::Normal, L"%MODULE%", {{L"ThreadingModel", L"Apartment"}},
                      {}}}}}},
    };
    // A stale key below the class goes when it is registered again.
    plat::reg::CKey stale;
    ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, L"Software\\Classes\\CLSID\\" + text + L"\\Old",
                                      plat::reg::Access::All, stale),
              plat::reg::Error::Success);
    // %MODULE% in the script is replaced from this map, which is why the server key reads back as
    // the path.
    ASSERT_EQ(RegisterScript(script, {{L"MODULE", L"/opt/x/libthing.so"}}), S_OK);
    plat::reg::CKey server;
    ASSERT_EQ(plat::reg::CKey::Open(plat::reg::Hive::CurrentUser,
                                    L"Software\\Classes\\CLSID\\" + text + L"\\InprocServer32", plat::reg::Access::Read,
                                    server),
              plat::reg::Error::Success);
    std::wstring path;
    EXPECT_EQ(server.GetString(L"", path), plat::reg::Error::Success);
    EXPECT_EQ(path, L"/opt/x/libthing.so");
    plat::reg::CKey old;
    EXPECT_EQ(plat::reg::CKey::Open(plat::reg::Hive::CurrentUser, L"Software\\Classes\\CLSID\\" + text + L"\\Old",
                                    plat::reg::Access::Read, old),
              plat::reg::Error::FileNotFound);

    GUID found{};
    EXPECT_EQ(CLSIDFromProgID(L"Test.Thing", &found), S_OK);
    EXPECT_EQ(found, clsid);
    std::wstring progId;
    EXPECT_EQ(ProgIDFromCLSID(clsid, progId), S_OK);
    // The way back gives the versioned name, as that is what the ProgID key below the class holds.
    EXPECT_EQ(progId, L"Test.Thing.2");
    // A backslash separates key levels, so it cannot be part of a ProgID.
    EXPECT_EQ(CLSIDFromProgID(L"Test\\Thing", &found), CO_E_CLASSSTRING);

    // Objects need an apartment; a class whose library does not load says so.
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(), S_OK);
    // S_FALSE still counts as an entry into the apartment, hence the two CoUninitialize calls
    // below.
    EXPECT_EQ(CoInitialize(), S_FALSE);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
    const GUID other{0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    // The creation calls share this pointer, so null here shows that none of them left anything in
    // it.
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
    CoUninitialize();

    ASSERT_EQ(UnregisterScript(script, {}), S_OK);
    plat::reg::CKey classes;
    ASSERT_EQ(plat::reg::CKey::Open(plat::reg::Hive::CurrentUser, kClassesRoot, plat::reg::Access::Read, classes),
              plat::reg::Error::Success);
    plat::reg::KeyInfo info;
    ASSERT_EQ(classes.QueryInfo(info), plat::reg::Error::Success);
    EXPECT_EQ(info.subKeyCount, 1u) << "only the CLSID root stays";
    EXPECT_EQ(CLSIDFromProgID(L"Test.Thing", &found), CO_E_CLASSSTRING);
}

TEST(LiveObjects, FindOnlyLiveObjectsOfTheExpectedClass)
{
    const GUID a{0xA, 0, 0, {}}, b{0xB, 0, 0, {}};
    int object = 0, itf1 = 0, itf2 = 0;
    // Objects alive elsewhere in the process would count too, so the checks compare with this
    // starting value.
    const int before = LiveObjectCount();
    RegisterLiveObject(&itf1, &object, a);
    RegisterLiveObject(&itf2, &object, a);
    // Two interface pointers of one object raise the count by one, not two.
    EXPECT_EQ(LiveObjectCount(), before + 1);
    EXPECT_EQ(FindLiveObject(&itf1, a), &object);
    EXPECT_EQ(FindLiveObject(&itf2, a), &object);
    EXPECT_EQ(FindLiveObject(&itf1, b), nullptr) << "another class";
    EXPECT_EQ(FindLiveObject(&object, a), nullptr) << "a pointer never handed out";
    UnregisterLiveObject(&object);
    EXPECT_EQ(FindLiveObject(&itf1, a), nullptr) << "destroyed";
    EXPECT_EQ(LiveObjectCount(), before);
}
