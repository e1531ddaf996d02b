/*
 * Checks the support text a program reports about itself and how a support action passes that
 * information to a message dialog. Both tests first point the two registry directory variables at
 * folders of their own and remove these at the end. The real dialog is replaced by a function that
 * records what it was handed in one global record, which the second test clears, then reads after
 * each Execute.
 */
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
    // The process id keeps test processes that run at the same time out of each other's folders.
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

// The support action hands the message dialog the program's information
// when it was given one, and a fresh importers' one otherwise.
struct SSupportCall {
    std::wstring text;
    const mfcx::CApplicationInformation* info = nullptr;
    bool importers = false;
    std::wstring supportText;
    int calls = 0;
};
SSupportCall g_supportCall;

void RecordSupportCall(const std::wstring&, const std::wstring& errorText, const mfcx::CApplicationInformation& info)
{
    ++g_supportCall.calls;
    g_supportCall.text = errorText;
    // Only the address is kept, for comparison; the text is copied out below, because an object
    // made for a single Execute need not outlive it.
    g_supportCall.info = &info;
    // The pointer form of the cast gives null for another type instead of throwing, so
    // CProgramInformation leaves the flag false.
    g_supportCall.importers = dynamic_cast<const CLoacalApplicationInformation*>(&info) != nullptr;
    g_supportCall.supportText = info.GetSupportText();
}

class CProgramInformation : public mfcx::CApplicationInformation {
public:
    std::wstring GetSupportText() const override { return L"the program's own report"; }
};

TEST(ApplicationInformation, TheSupportActionGivesTheDialogTheProgramsInformationOrAFreshOne)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("qv_support_" + std::to_string(::getpid()));
    fs::create_directories(root / "user");
    fs::create_directories(root / "machine");
    setenv("QV_REGISTRY_USER_DIR", (root / "user").c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", (root / "machine").c_str(), 1);

    g_supportCall = {};
    // With no dialog installed Execute must return without a call, so the counter stays 0.
    CLocalSupportAction::SetMessageDialog(nullptr);
    CLocalSupportAction().Execute(L"nothing installed");
    EXPECT_EQ(g_supportCall.calls, 0);

    CLocalSupportAction::SetMessageDialog(&RecordSupportCall);
    const CProgramInformation program;
    CLocalSupportAction given(&program);
    given.Execute(L"Problem: one");
    EXPECT_EQ(g_supportCall.calls, 1);
    EXPECT_EQ(g_supportCall.info, &program);
    EXPECT_EQ(g_supportCall.text, L"Problem: one");
    EXPECT_EQ(g_supportCall.supportText, L"the program's own report");

    CLocalSupportAction fresh;
    fresh.Execute(L"Problem: two");
    EXPECT_EQ(g_supportCall.calls, 2);
    EXPECT_TRUE(g_supportCall.importers);
    // program is still alive here, so a different address proves that a second object was used.
    EXPECT_NE(g_supportCall.info, &program);
    EXPECT_EQ(g_supportCall.supportText.rfind(L"Tests of mfcx\n", 0), 0u);
    // The dialog function is static and outlives this test; left installed, it would record calls
    // made by later ones.
    CLocalSupportAction::SetMessageDialog(nullptr);
    fs::remove_all(root);
}

} // namespace
