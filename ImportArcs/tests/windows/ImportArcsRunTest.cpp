// The program itself on the private display, as a user runs it: started on
// an empty store with the generated Update CD remembered and its Chart CD
// where the program last found it, it runs Charts, Options, Update CD,
// planning, update and Finish and exits 0 with the charts in the store; a
// second copy started meanwhile ends and leaves the one window. Clicks are
// the X test extension's; the screen is photographed at each page.
#include "xtest/ProgramRun.h"

#include "RasTestSupport.h"
#include "wizard/ImportArcsApp.h"
#include "wizard/PromptForArcsCdRules.h"

#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace arcs_run_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// The sheet's Next (and Finish) button, from its bottom right corner.
constexpr int kNextFromRight = 164;
constexpr int kButtonFromBottom = 25;

TEST(ImportArcsRun, ChartsOptionsUpdateCdPlanUpdateFinishWithASecondCopyTurnedAway)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    CXTestDriver driver;
    if (!driver.IsUsable())
        GTEST_SKIP() << "no X test extension";
    if (winx::CApplicationMutex(L"importarcs").IsRunning(false))
        GTEST_SKIP() << "another ImportArcs of this user runs";
    rastest::CTempRegistry registry;
    rastest::CTempFolder temp;
    const std::string cds = temp.Utf8("cds") + "/";
    ASSERT_EQ(std::system((std::string(QV_ARCSTOOL) + " make-cd " + cds + " >/dev/null").c_str()), 0);
    const std::string store = temp.Utf8("store") + "/";
    const ras::CRencFolderName renc{file::CFolderName(plat::text::FromUtf8(store))};
    renc.Create();
    ras::CRencMetaData(renc.GetMetaDataFile().AsString()).SetVersionNumber(ras::CRencMetaData::GetCurrentVersion());
    // What the program remembers: the Update CD's folder and where RC1 was.
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs");
    CImportArcs::RegisterNamedFolders(plat::text::FromUtf8(store));
    file::CNamedFolders::Instance().SetFolder(CImportArcs::kCdFolderIndex,
                                              file::CFolderName(plat::text::FromUtf8(cds + "WK20_18/")));
    rasui::CPromptForArcsCdRules::WriteCdLocation(L"RC1", plat::text::FromUtf8(cds + "RC1/"));
    file::CNamedFolders::Instance().Reset();
    qvx::SetApplicationRegistryKey(L"");

    SProgramGuard first{StartProgram(QV_IMPORTARCS, {"-r", store})};
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(WaitFor([&] { return !driver.WindowsOf(first.pid, 200).empty(); }, std::chrono::seconds(30)))
        << "the wizard's window";
    Settle(1500);
    const SWindowBox box = driver.WindowsOf(first.pid, 200).front();
    const int nextX = box.x + box.width - kNextFromRight, buttonY = box.y + box.height - kButtonFromBottom;
    EXPECT_TRUE(SaveScreen(driver, "arcs-run-1-charts.png"));

    const char* pages[] = {"the options (the chart directory built)", "the Update CD", "the plan", "the update"};
    const char* shots[] = {"arcs-run-2-options.png", "arcs-run-3-selectcd.png", "arcs-run-4-preupdate.png",
                           "arcs-run-5-update.png"};
    for (int i = 0; i < 4; ++i) {
        const std::vector<unsigned char> shown = Screen(driver);
        driver.Click(nextX, buttonY);
        ASSERT_TRUE(WaitForNewScreen(driver, shown)) << pages[i];
        if (i == 1)
            Settle(1500);  // the page looks at the remembered folder
        EXPECT_TRUE(SaveScreen(driver, shots[i]));
    }
    const auto updated = [&] {
        const ras::CChartDirectory directory(renc);
        return directory.Find(L"1267") != directory.end() && directory.Find(L"5011") != directory.end();
    };
    EXPECT_TRUE(WaitFor(updated, std::chrono::seconds(180))) << "the charts in the store's directory";

    // A second copy ends at once, with no error, and the first keeps its
    // one window.
    SProgramGuard second{StartProgram(QV_IMPORTARCS, {"-r", store})};
    ASSERT_GT(second.pid, 0);
    const std::optional<int> secondStatus = WaitForExit(second.pid, std::chrono::seconds(90));
    ASSERT_TRUE(secondStatus.has_value()) << "the second copy ended";
    second.pid = -1;
    EXPECT_TRUE(WIFEXITED(*secondStatus));
    EXPECT_EQ(WEXITSTATUS(*secondStatus), 0);
    Settle(500);
    EXPECT_EQ(driver.WindowsOf(first.pid, 200).size(), 1u);

    // Finish ends the program.
    driver.Click(nextX, buttonY);
    const std::optional<int> status = WaitForExit(first.pid, std::chrono::seconds(90));
    ASSERT_TRUE(status.has_value()) << "Finish ends the program";
    first.pid = -1;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace arcs_run_test
