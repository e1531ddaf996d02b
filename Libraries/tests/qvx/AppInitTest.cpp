/*
 * These tests run the start-up checks of CAppInit one at a time and look at two results: the
 * returned bool and the texts sent to a message sink. The fixture redirects both registry folders
 * to a scratch directory and collects each message in a vector. The failure test reads that vector
 * by index, so its calls must stay in order. Exit hooks are tested without the fixture, because
 * they outlive a single test.
 */
#include <qvx/AppInit.h>

#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
class AppInitTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::path(testing::TempDir()) / ("qv_appinit_" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would bring old registry values
        // into the test.
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("QV_REGISTRY_USER_DIR", root.c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", root.c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        CAppInit::SetMessageSink([this](const std::wstring& m) { messages.push_back(m); });
    }
    void TearDown() override
    {
        CAppInit::SetMessageSink(nullptr);
        CAppInit::SetDisplayDepthProbe(nullptr);
        fs::remove_all(root);
    }
    fs::path root;
    std::vector<std::wstring> messages;
};
} // namespace

TEST_F(AppInitTest, EveryStepPassesOnThisMachineAndRecordsItsSwitches)
{
    CAppInit init;
    EXPECT_TRUE(init.CheckWindowsVersion());
    EXPECT_TRUE(init.CheckModuleDependencies(nullptr, 0));
    CAppInit::SetDisplayDepthProbe([] { return 24; });
    EXPECT_TRUE(init.CheckDisplayMode());
    EXPECT_TRUE(init.InitialiseRichEdit());
    EXPECT_TRUE(init.InitialiseGdiPlus(true));
    // The streamed text is evaluated only when the expectation fails, so messages[0] is not read
    // while the vector is empty.
    EXPECT_TRUE(messages.empty()) << std::string(messages[0].begin(), messages[0].end());
    qvx::CProfilePrivateDebug debug;
    // The default "absent" can't be mistaken for the recorded "1", so a switch that was not
    // written shows up.
    for (const wchar_t* name : {L"Check Windows Version", L"Check Module Versions", L"Check Display Mode"})
        EXPECT_EQ(debug.GetString(name, L"absent", false), L"1") << name;
}

TEST_F(AppInitTest, FailingStepsShowTheirTexts)
{
    CAppInit init;
    const ModuleRequirement missing[] = {{L"libnot-there.so.7", 1, 2, 3}};
    EXPECT_FALSE(init.CheckModuleDependencies(missing, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              L"libnot-there.so.7 could not be found.\n"
              L"ImportBsb requires version 1.2.3 or later of this file.\n"
              L"Try upgrading Windows and/or installing the latest version of Microsoft Internet Explorer\n"
              L"ImportBsb cannot be started.");

    const ModuleRequirement tooOld[] = {{L"libxml2.so.2", 2, 65535, 0}};
    EXPECT_FALSE(init.CheckModuleDependencies(tooOld, 1));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].rfind(L"libxml2.so.2 version 2.", 0), 0u);
    // The wanted version is printed field by field: {2, 65535, 0} becomes 2.65535.0.
    EXPECT_NE(messages[1].find(L" detected.\nImportBsb requires version 2.65535.0 or later"), std::wstring::npos);

    // Major larger, minor smaller: passes (one combined number).
    const ModuleRequirement older[] = {{L"libxml2.so.2", 1, 65535, 9}};
    EXPECT_TRUE(init.CheckModuleDependencies(older, 1));

    struct DepthRow { int depth; bool ok; };
    // Depths 8 and 0 each add one message, at indexes 2 and 3 after the two dependency failures.
    // Depths 15 and 32 pass.
    for (const DepthRow r : {DepthRow{8, false}, DepthRow{15, true}, DepthRow{32, true}, DepthRow{0, false}}) {
        CAppInit::SetDisplayDepthProbe([d = r.depth] { return d; });
        EXPECT_EQ(init.CheckDisplayMode(), r.ok) << r.depth;
    }
    EXPECT_EQ(messages[2], L"You must set your display to use 65536 or more colours.\nImportBsb cannot be started.");
    EXPECT_EQ(messages[3], L"Error testing display\nImportBsb cannot be started.");

    // A switch set to 0 turns its step off.
    qvx::CProfilePrivateDebug().SetBool(L"Check Display Mode", false);
    // Depth 4 would fail the check if it ran, so a true result shows that it was skipped.
    CAppInit::SetDisplayDepthProbe([] { return 4; });
    EXPECT_TRUE(init.CheckDisplayMode());
}

TEST(AppInitExit, HooksRunInOrderWhenTheObjectGoes)
{
    // The hooks stay for the process: they write to a list that does too.
    static std::vector<int> ran;
    ran.clear();
    CAppInit::AddExitHook([] { ran.push_back(1); });
    CAppInit::AddExitHook([] { ran.push_back(2); });
    {
        CAppInit init;
        EXPECT_TRUE(ran.empty());
    }
    // The hooks run when init leaves the inner scope, so the list is compared only after that
    // block.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}
