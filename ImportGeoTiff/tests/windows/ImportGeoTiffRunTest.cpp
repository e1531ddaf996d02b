// The program itself on the private display, as a user runs it: started on
// a store with the image folder it remembers holding two images (RGB.byte
// and the sample BSB chart 19351_2 made a GeoTIFF), both rows selected,
// Options, the installation and Finish; a second copy started meanwhile
// ends and leaves the one window. Clicks are the X test extension's
// (XTestDriver.h); the screen is photographed at each page.
#include "xtest/ProgramRun.h"
#include "xtest/XTestDriver.h"
#include "XvfbEnvironment.h"

#include "GdalTranslateFixture.h"
#include "RasTestSupport.h"

#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace geotiff_run_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// The sheet's buttons, from its bottom right corner.
constexpr int kNextFromRight = 164;
constexpr int kButtonFromBottom = 25;
// The image list's first two rows, from the window's top left.
constexpr int kRowX = 80;
constexpr int kFirstRowY = 158;
constexpr int kSecondRowY = 179;
// The Yes button of the toolkit's question box, from its bottom right.
constexpr int kYesFromRight = 60;
constexpr int kYesFromBottom = 30;

pid_t StartGeoTiffProgram(const std::string& store)
{
    return StartProgram(QV_IMPORTGEOTIFF_PROGRAM, {"-r", store});
}

// Why the program cannot be run here; empty when it can.
std::string WhyNotRun(const CXTestDriver& driver)
{
    if (!HaveDisplay())
        return "no display (Xvfb) for the window tests";
    if (!driver.IsUsable())
        return "no X test extension";
    // The program's single-instance name is the user's, not the display's.
    if (winx::CApplicationMutex(L"importgeotiff").IsRunning(false))
        return "another ImportGeoTiff of this user runs";
    return {};
}

// The run log's name: the UTC day.
std::string UtcDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    return day;
}

TEST(ImportGeoTiffRun, SelectOptionsInstallFinishWithASecondCopyTurnedAway)
{
    CXTestDriver driver;
    if (const std::string why = WhyNotRun(driver); !why.empty())
        GTEST_SKIP() << why;
    rastest::CTempRegistry registry;
    rastest::CTempFolder temp;
    const std::string store = temp.Utf8("store") + "/";
    const ras::CRencFolderName renc{file::CFolderName(temp.Wide("store") + L"/")};
    renc.Create();
    const fs::path images = temp.Utf8("images");
    fs::create_directories(images);
    fs::copy_file(fs::path(QV_SHARED_DATA) / "geotiff" / "rasterio" / "RGB.byte.tif", images / "RGB.byte.tif");
    GDALAllRegister();
    ASSERT_TRUE(geotiff_test::MakeChart19351Tiff(images / "19351_2.tif"));
    // The image folder the program remembers.
    RememberImportFolder(L"ImportGeoTiff", L"TIFF Import Folder", images.wstring() + L"/");

    SProgramGuard first{StartGeoTiffProgram(store)};
    ASSERT_GT(first.pid, 0);
    SWindowBox box;
    ASSERT_TRUE(WaitForProgramWindow(driver, first.pid, 3000, box)) << "the wizard's window";
    // The program's icon on its window, in the window manager's sizes.
    const std::vector<std::pair<int, int>> icons = driver.IconSizesOf(box.id);
    EXPECT_NE(std::find(icons.begin(), icons.end(), std::make_pair(16, 16)), icons.end()) << "no 16 x 16 icon";
    EXPECT_NE(std::find(icons.begin(), icons.end(), std::make_pair(32, 32)), icons.end()) << "no 32 x 32 icon";
    const int nextX = box.x + box.width - kNextFromRight, buttonY = box.y + box.height - kButtonFromBottom;
    EXPECT_TRUE(SaveScreen(driver, "geotiff-run-1-select.png"));

    // Both images selected, Next: the options; Next: the installation.
    const SWizardClicks clicks{nextX, buttonY, box.x + kRowX, box.y + kFirstRowY, box.y + kSecondRowY};
    ASSERT_NO_FATAL_FAILURE(
        SelectTwoRowsAndRun(driver, clicks, "geotiff-run-2-selected.png", "geotiff-run-3-options.png"));
    const fs::path chartFolder = fs::path(store) / "charts";
    EXPECT_TRUE(WaitForFiles({chartFolder / "RGB.BYTE.ras", chartFolder / "19351_2.ras"}, std::chrono::seconds(240)))
        << "the two charts in the store";
    WaitFor([&] { return fs::exists(plat::text::ToUtf8(renc.GetDirectoryFile().AsString())); },
            std::chrono::seconds(60));
    Settle(1500);
    WaitForNewScreen(driver, {});
    EXPECT_TRUE(SaveScreen(driver, "geotiff-run-4-install.png"));

    // A second copy ends at once, and the first one's window is the only one.
    ASSERT_NO_FATAL_FAILURE(
        ExpectSecondCopyEndsAndFirstKeepsItsWindow(driver, first.pid, StartGeoTiffProgram(store)));

    // Finish ends the program.
    driver.Click(nextX, buttonY);
    const std::optional<int> status = WaitForExit(first.pid, std::chrono::seconds(90));
    ASSERT_TRUE(status.has_value()) << "Finish ends the program";
    first.pid = -1;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    std::ifstream log(fs::path(store) / "LogTIFF" / (UtcDay() + ".log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("GeoTIFF installed: RGB.BYTE"), std::string::npos) << text;
    EXPECT_NE(text.find("GeoTIFF installed: 19351_2"), std::string::npos) << text;
    std::vector<std::wstring> charts;
    const ras::CChartDirectory directory(renc);
    for (const auto& [key, stub] : directory)
        charts.push_back(key);
    EXPECT_EQ(charts, (std::vector<std::wstring>{L"19351_2", L"RGB.BYTE"}));
}

// A failure while the wizard is made, and one escaping a handler of the
// selection page once the wizard runs: one error dialog each, then the
// program ends with -1 (the stand-in is the program with the failure put in).
TEST(ImportGeoTiffRun, AFailureWhileTheWizardIsMadeOrInAPageHandlerShowsOneErrorDialog)
{
    CXTestDriver driver;
    if (const std::string why = WhyNotRun(driver); !why.empty())
        GTEST_SKIP() << why;
    for (const std::string where : {"make", "handler"}) {
        SCOPED_TRACE(where);
        rastest::CTempRegistry registry;
        rastest::CTempFolder temp;
        const ras::CRencFolderName renc{file::CFolderName(temp.Wide("store") + L"/")};
        renc.Create();
        const std::string count = temp.Utf8("dialogs.txt");
        SProgramGuard program{StartProgram(QV_IMPORTGEOTIFF_FAILING, {where, count, "-r", temp.Utf8("store")})};
        ASSERT_GT(program.pid, 0);
        ASSERT_TRUE(WaitFor([&] { return !driver.WindowsOf(program.pid, 100).empty(); }, std::chrono::seconds(30)))
            << "the error dialog";
        Settle(1200);
        EXPECT_TRUE(SaveScreen(driver, "geotiff-start-error-" + where + ".png"));
        const std::optional<int> status = WaitForExit(program.pid, std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "the program ended after the dialog";
        program.pid = -1;
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 255) << "exit code -1";
        std::ifstream in(count);
        int dialogs = -1;
        in >> dialogs;
        EXPECT_EQ(dialogs, 1);
    }
}

// Started on an empty folder: the store page, whose offer of a new store is
// a question in the toolkit's own box; Yes makes the store.
TEST(ImportGeoTiffRun, OnAnEmptyFolderTheStorePagesQuestionIsTheToolkitsBoxAndYesMakesTheStore)
{
    CXTestDriver driver;
    if (const std::string why = WhyNotRun(driver); !why.empty())
        GTEST_SKIP() << why;
    rastest::CTempRegistry registry;
    rastest::CTempFolder temp;
    const fs::path empty = temp.Utf8("empty");
    fs::create_directories(empty);
    SProgramGuard program{StartGeoTiffProgram(empty.string())};
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(WaitFor([&] { return !driver.WindowsOf(program.pid, 200).empty(); }, std::chrono::seconds(30)));
    Settle(2000);
    const SWindowBox wizard = driver.WindowsOf(program.pid, 200).front();
    EXPECT_TRUE(SaveScreen(driver, "geotiff-run-store-page.png"));

    driver.Click(wizard.x + wizard.width - kNextFromRight, wizard.y + wizard.height - kButtonFromBottom);
    ASSERT_TRUE(WaitFor([&] { return driver.WindowsOf(program.pid, 50).size() >= 2; }, std::chrono::seconds(20)))
        << "the question's box";
    Settle(800);
    EXPECT_TRUE(SaveScreen(driver, "geotiff-run-store-question.png"));
    std::optional<SWindowBox> question;
    for (const SWindowBox& w : driver.WindowsOf(program.pid, 50))
        if (w.x != wizard.x || w.y != wizard.y || w.width != wizard.width || w.height != wizard.height)
            question = w;
    ASSERT_TRUE(question.has_value());
    driver.Click(question->x + question->width - kYesFromRight, question->y + question->height - kYesFromBottom);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(empty / "quarvane.renc"); }, std::chrono::seconds(20)))
        << "Yes made the store";
    Settle(1000);
    EXPECT_TRUE(SaveScreen(driver, "geotiff-run-store-made.png"));
}

} // namespace geotiff_run_test
