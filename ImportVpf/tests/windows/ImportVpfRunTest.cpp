// The program itself on the private display, as the SDK starts it: on a
// plain folder it opens on Find VENC; given a VENC (the folder as one
// argument without its separator) it opens on Choose Action, and a second
// copy started meanwhile ends at once, leaving the first one's window. The
// screen is photographed at each step.
#include "xtest/ProgramRun.h"
#include "xtest/XTestDriver.h"
#include "XvfbEnvironment.h"

#include "RasTestSupport.h"
#include "venc/VencFolderName.h"

#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/wait.h>

namespace vpf_run_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

pid_t StartVpfProgram(const std::string& folder)
{
    return StartProgram(QV_IMPORTVPF_PROGRAM, {"/v", folder});
}

// The program's window once it shows, with the title it has then.
bool WaitForWindow(const CXTestDriver& driver, pid_t pid, std::string& title)
{
    if (!WaitFor([&] { return !driver.WindowsOf(pid, 200).empty(); }, std::chrono::seconds(30)))
        return false;
    Settle(1500);
    title = driver.TitleOf(driver.WindowsOf(pid, 200).front().id);
    return true;
}

TEST(ImportVpfRun, AVencGivenAtStartOpensOnChooseActionAndASecondCopyRaisesTheFirst)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    CXTestDriver driver;
    if (!driver.IsUsable())
        GTEST_SKIP() << "no X test extension";
    // The program's single-instance name is the user's, not the display's.
    if (winx::CApplicationMutex(L"importvpf").IsRunning(false))
        GTEST_SKIP() << "another ImportVpf of this user runs";
    rastest::CTempRegistry registry;
    rastest::CTempFolder temp;
    fs::create_directories(temp.Utf8("plain/charts"));
    fs::create_directories(temp.Utf8("venc"));
    vpf::CVencFolderName(file::CFolderName(temp.Wide("venc"))).Create();

    {
        SProgramGuard plain{StartVpfProgram(temp.Utf8("plain"))};
        ASSERT_GT(plain.pid, 0);
        std::string title;
        ASSERT_TRUE(WaitForWindow(driver, plain.pid, title)) << "the wizard's window";
        EXPECT_EQ(title, "DNC Velmora - Locate DNC chart folder");
        EXPECT_TRUE(SaveScreen(driver, "vpf-run-1-find-venc.png"));
    }
    ASSERT_TRUE(WaitFor([] { return !winx::CApplicationMutex(L"importvpf").IsRunning(false); },
                        std::chrono::seconds(30)))
        << "the first run ended";

    SProgramGuard first{StartVpfProgram(temp.Utf8("venc"))};
    ASSERT_GT(first.pid, 0);
    std::string title;
    ASSERT_TRUE(WaitForWindow(driver, first.pid, title)) << "the wizard's window";
    EXPECT_EQ(title, "DNC Velmora - Install or Update");
    EXPECT_TRUE(winx::CApplicationMutex(L"importvpf").IsRunning(false)) << "the program's name is taken";
    EXPECT_TRUE(SaveScreen(driver, "vpf-run-2-choose-action.png"));

    // A second copy ends at once, quietly, and the first keeps its window.
    ASSERT_NO_FATAL_FAILURE(
        ExpectSecondCopyEndsAndFirstKeepsItsWindow(driver, first.pid, StartVpfProgram(temp.Utf8("venc"))));
    EXPECT_TRUE(SaveScreen(driver, "vpf-run-3-second-copy.png"));
}

} // namespace vpf_run_test
