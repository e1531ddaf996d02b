#include <mfcx/ApplicationInformation.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The importers' support text is the environment report of the program
// itself: its version information's description first, then its modules.
TEST(ApplicationInformation, SupportTextIsTheProgramsEnvironmentReport)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("qv_appinfo_" + std::to_string(::getpid()));
    fs::create_directories(root / "user");
    fs::create_directories(root / "machine");
    setenv("QV_REGISTRY_USER_DIR", (root / "user").c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", (root / "machine").c_str(), 1);

    const CLoacalApplicationInformation info;
    const std::wstring text = info.GetSupportText();
    EXPECT_EQ(info.GetFileDescription(), L"Tests of mfcx");
    EXPECT_EQ(text.rfind(L"Tests of mfcx\n", 0), 0u);
    EXPECT_NE(text.find(L"Dependency list for test_mfcx\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"Hardware description\n"), std::wstring::npos);
    fs::remove_all(root);
}

} // namespace
