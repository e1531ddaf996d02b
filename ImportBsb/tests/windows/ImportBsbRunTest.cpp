// The program itself on the private display, as a user runs it: started on
// a store, Begin on the sample folder, every chart of the list selected,
// Options, the run and Finish; a second copy started meanwhile ends and
// leaves the one window. Clicks are the X test extension's (XTestDriver.h);
// the screen is photographed at each page.
#include "xtest/ProgramRun.h"
#include "xtest/XTestDriver.h"
#include "XvfbEnvironment.h"

#include "RasTestSupport.h"

#include <file/SpecialFolder.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace bsb_run_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

const fs::path kRunSample = fs::path(QV_SHARED_DATA) / "bsb";

// The sheet's buttons, from its bottom right corner.
constexpr int kNextFromRight = 164;
constexpr int kButtonFromBottom = 25;
// The chart list's first two rows, from the window's top left.
constexpr int kRowX = 80;
constexpr int kFirstRowY = 50;
constexpr int kSecondRowY = 71;

pid_t StartBsbProgram(const std::string& store)
{
    return StartProgram(QV_IMPORTBSB_PROGRAM, {"-r", store});
}

TEST(ImportBsbRun, BeginSelectOptionsInstallFinishWithASecondCopyTurnedAway)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    CXTestDriver driver;
    if (!driver.IsUsable())
        GTEST_SKIP() << "no X test extension";
    // The program's single-instance name is the user's, not the display's.
    if (winx::CApplicationMutex(L"importbsb").IsRunning(false))
        GTEST_SKIP() << "another ImportBsb of this user runs";
    rastest::CTempRegistry registry;
    rastest::CTempFolder temp;
    const std::string store = temp.Utf8("store") + "/";
    const ras::CRencFolderName renc{file::CFolderName(temp.Wide("store") + L"/")};
    renc.Create();
    // The BSB folder the program remembers: the sample.
    RememberImportFolder(L"ImportBsb", L"BSB Import Folder", kRunSample.wstring() + L"/");

    SProgramGuard first{StartBsbProgram(store)};
    ASSERT_GT(first.pid, 0);
    SWindowBox box;
    ASSERT_TRUE(WaitForProgramWindow(driver, first.pid, 1500, box)) << "the wizard's window";
    const int nextX = box.x + box.width - kNextFromRight, buttonY = box.y + box.height - kButtonFromBottom;
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-1-begin.png"));

    // Begin on the sample, Next: the list of its charts; two bases chosen,
    // Options, then the run.
    ASSERT_TRUE(ClickForNewScreen(driver, nextX, buttonY)) << "the chart list";
    const SWizardClicks clicks{nextX, buttonY, box.x + kRowX, box.y + kFirstRowY, box.y + kSecondRowY};
    ASSERT_NO_FATAL_FAILURE(SelectTwoRowsAndRun(driver, clicks, "bsb-run-2-select.png", "bsb-run-3-options.png"));
    const fs::path chartFolder = fs::path(store) / "charts";
    EXPECT_TRUE(WaitForFiles({chartFolder / "B19347_B.ras", chartFolder / "B19351_B.ras"}, std::chrono::seconds(180)))
        << "the two charts in the store";
    // The run's last lines and buttons.
    WaitForNewScreen(driver, {});
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-4-install.png"));

    // A second copy ends at once, and the first one's window is the only one.
    ASSERT_NO_FATAL_FAILURE(ExpectSecondCopyEndsAndFirstKeepsItsWindow(driver, first.pid, StartBsbProgram(store)));
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-5-second-copy.png"));

    // Finish ends the program.
    driver.Click(nextX, buttonY);
    const std::optional<int> status = WaitForExit(first.pid, std::chrono::seconds(90));
    ASSERT_TRUE(status.has_value()) << "Finish ends the program";
    first.pid = -1;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    std::vector<std::wstring> charts;
    for (const auto& [key, stub] : ras::CChartDirectory(renc))
        charts.push_back(key);
    EXPECT_EQ(charts, (std::vector<std::wstring>{L"B19347_B", L"B19351_B"}));
}

} // namespace bsb_run_test
