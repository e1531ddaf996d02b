// The program itself on the private display, as a user runs it. Started on
// an empty store with the generated Update CD remembered and its Chart CD
// where the program last found it, it runs Charts, Options, Update CD,
// planning, update and Finish and exits 0 with the charts in the store; a
// second copy started meanwhile ends and leaves the one window. Started on
// an empty folder, what a new user sees first: the store question is a real
// message box of the program, captioned with its name, whose Yes makes the
// folder a store; the wizard's title follows its pages' captions; and when
// the run needs a Chart CD that is nowhere to be found, the CD prompt shows
// its CD picture and the program's icon. Clicks are the X test extension's;
// the screen is photographed at each page.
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace arcs_run_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// The sheet's Next (and Finish) button, from its bottom right corner.
constexpr int kNextFromRight = 164;
constexpr int kButtonFromBottom = 25;

// The generated CDs, what the program remembers, and the program started.
class CArcsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        if (!m_driver.IsUsable())
            GTEST_SKIP() << "no X test extension";
        if (winx::CApplicationMutex(L"importarcs").IsRunning(false))
            GTEST_SKIP() << "another ImportArcs of this user runs";
        ASSERT_EQ(std::system((std::string(QV_ARCSTOOL) + " make-cd " + m_cds + " >/dev/null").c_str()), 0);
    }
    // The Update CD's folder remembered, and where RC1 was when asked.
    void Remember(const std::string& store, bool rc1)
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs");
        CImportArcs::RegisterNamedFolders(plat::text::FromUtf8(store));
        file::CNamedFolders::Instance().SetFolder(CImportArcs::kCdFolderIndex,
                                                  file::CFolderName(plat::text::FromUtf8(m_cds + "WK20_18/")));
        if (rc1)
            rasui::CPromptForArcsCdRules::WriteCdLocation(L"RC1", plat::text::FromUtf8(m_cds + "RC1/"));
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    // Starts the program on the store and waits for its wizard; false when
    // it did not show.
    bool Start(SProgramGuard& program, const std::string& store)
    {
        program.pid = StartProgram(QV_IMPORTARCS, {"-r", store});
        if (program.pid <= 0 ||
            !WaitFor([&] { return !m_driver.WindowsOf(program.pid, 200).empty(); }, std::chrono::seconds(30)))
            return false;
        Settle(1500);
        m_sheet = m_driver.WindowsOf(program.pid, 200).front();
        m_nextX = m_sheet.x + m_sheet.width - kNextFromRight;
        m_buttonY = m_sheet.y + m_sheet.height - kButtonFromBottom;
        return true;
    }
    void ClickNext() { m_driver.Click(m_nextX, m_buttonY); }
    // An empty store of the current version, the CDs remembered.
    ras::CRencFolderName MakeStore(const std::string& store)
    {
        const ras::CRencFolderName renc{file::CFolderName(plat::text::FromUtf8(store))};
        renc.Create();
        ras::CRencMetaData(renc.GetMetaDataFile().AsString()).SetVersionNumber(ras::CRencMetaData::GetCurrentVersion());
        Remember(store, true);
        return renc;
    }
    // Next from the Charts page to the options, the Update CD, the plan and
    // the update, each page photographed under its name when one is given.
    // A fatal failure stays in here: callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void NextToTheUpdate(const char* const shots[4] = nullptr)
    {
        const char* pages[] = {"the options (the chart directory built)", "the Update CD", "the plan", "the update"};
        for (int i = 0; i < 4; ++i) {
            const std::vector<unsigned char> shown = Screen(m_driver);
            ClickNext();
            ASSERT_TRUE(WaitForNewScreen(m_driver, shown)) << pages[i];
            if (i == 1)
                Settle(1500);  // the page looks at the remembered folder
            if (shots) {
                EXPECT_TRUE(SaveScreen(m_driver, shots[i]));
            }
        }
    }
    // Whether the update's charts reach the store's directory in time.
    static bool WaitForTheUpdatedCharts(const ras::CRencFolderName& renc)
    {
        return WaitFor(
            [&] {
                const ras::CChartDirectory directory(renc);
                return directory.Find(L"1267") != directory.end() && directory.Find(L"5011") != directory.end();
            },
            std::chrono::seconds(180));
    }

    CXTestDriver m_driver;
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    const std::string m_cds = m_temp.Utf8("cds") + "/";
    SWindowBox m_sheet;
    int m_nextX = 0;
    int m_buttonY = 0;
};

class ImportArcsRun : public CArcsProgramTest {};
class ImportArcsStart : public CArcsProgramTest {};

TEST_F(ImportArcsRun, ChartsOptionsUpdateCdPlanUpdateFinishWithASecondCopyTurnedAway)
{
    CXTestDriver& driver = m_driver;
    const std::string store = m_temp.Utf8("store") + "/";
    const ras::CRencFolderName renc = MakeStore(store);

    SProgramGuard first;
    ASSERT_TRUE(Start(first, store)) << "the wizard's window";
    EXPECT_TRUE(SaveScreen(driver, "arcs-run-1-charts.png"));

    const char* const shots[] = {"arcs-run-2-options.png", "arcs-run-3-selectcd.png", "arcs-run-4-preupdate.png",
                                 "arcs-run-5-update.png"};
    ASSERT_NO_FATAL_FAILURE(NextToTheUpdate(shots));
    EXPECT_TRUE(WaitForTheUpdatedCharts(renc)) << "the charts in the store's directory";

    // A second copy ends at once, with no error, and the first keeps its
    // one window.
    ASSERT_NO_FATAL_FAILURE(
        ExpectSecondCopyEndsAndFirstKeepsItsWindow(driver, first.pid, StartProgram(QV_IMPORTARCS, {"-r", store})));

    // Finish ends the program.
    ClickNext();
    const std::optional<int> status = WaitForExit(first.pid, std::chrono::seconds(90));
    ASSERT_TRUE(status.has_value()) << "Finish ends the program";
    first.pid = -1;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}


// The screen's pixels of a rectangle, row by row (three bytes a pixel).
std::vector<unsigned char> PixelsOf(const std::vector<unsigned char>& screen, int screenWidth, int x, int y, int width,
                                    int height)
{
    std::vector<unsigned char> out;
    for (int row = y; row < y + height; ++row) {
        const auto from = screen.begin() + (std::ptrdiff_t(row) * screenWidth + x) * 3;
        out.insert(out.end(), from, from + std::ptrdiff_t(width) * 3);
    }
    return out;
}

// Pixels dark enough to be text.
int DarkPixels(const std::vector<unsigned char>& pixels)
{
    int dark = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        dark += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) < 110 ? 1 : 0;
    return dark;
}

// Widened after its run, the Update page keeps its percent labels right of
// the bars (they move with the page's right edge as the bars grow) and its
// log's end in view: the strip along the window's right edge beside the
// bars and the log's last lines look as they did before the widening.
TEST_F(ImportArcsRun, TheUpdatePageWidenedKeepsItsPercentLabelsRightOfTheBarsAndItsLogsEndInView)
{
    CXTestDriver& driver = m_driver;
    const std::string store = m_temp.Utf8("store") + "/";
    const ras::CRencFolderName renc = MakeStore(store);
    SProgramGuard program;
    ASSERT_TRUE(Start(program, store)) << "the wizard's window";
    ASSERT_NO_FATAL_FAILURE(NextToTheUpdate());
    ASSERT_TRUE(WaitForTheUpdatedCharts(renc)) << "the charts in the store's directory";
    Settle(3000);
    int width = 0, height = 0;
    const std::vector<unsigned char> before = driver.ReadScreen(width, height);
    EXPECT_TRUE(SaveScreen(driver, "arcs-run-6-update-finished.png"));

    constexpr int kWider = 500;
    const SWindowBox sheet = m_sheet;
    ASSERT_LE(sheet.x + sheet.width + kWider, width) << "room on the screen";
    driver.Resize(sheet.id, sheet.width + kWider, sheet.height);
    ASSERT_TRUE(WaitForNewScreen(driver, before)) << "the page laid out again";
    Settle(1500);
    const std::vector<unsigned char> after = driver.ReadScreen(width, height);
    EXPECT_TRUE(SaveScreen(driver, "arcs-run-7-update-widened.png"));
    const auto windows = driver.WindowsOf(program.pid, 200);
    ASSERT_FALSE(windows.empty()) << "the program's window";
    ASSERT_EQ(windows.front().width, sheet.width + kWider);

    // The top of the page beside the window's right edge: the percent
    // labels right of the bars (the bars end 70 pixels short of the page's
    // right edge); the same pixels after the widening, moved with the edge.
    const int top = sheet.y, strip = 64, topRows = 85;
    const std::vector<unsigned char> labels = PixelsOf(before, width, sheet.x + sheet.width - strip, top, strip, topRows);
    EXPECT_GT(DarkPixels(labels), 20) << "the 100% labels before the widening";
    EXPECT_TRUE(labels == PixelsOf(after, width, sheet.x + sheet.width + kWider - strip, top, strip, topRows))
        << "the percent labels did not move with the page's right edge";
    // The log's last line ("Portfolio update finished"), above its empty
    // line with the caret and the bottom line: where it was, not the log's
    // first lines.
    const int logRows = 21, logTop = sheet.y + sheet.height - 135, logLeft = sheet.x + 18, logWidth = 380;
    const std::vector<unsigned char> lastLine = PixelsOf(before, width, logLeft, logTop, logWidth, logRows);
    EXPECT_GT(DarkPixels(lastLine), 50) << "the log's last line before the widening";
    EXPECT_TRUE(lastLine == PixelsOf(after, width, logLeft, logTop, logWidth, logRows))
        << "the log's last line is no longer in view";
}

// Pixels of a window that are clearly coloured (not a grey of the theme,
// the text or the frame): the pictures' share.
int ColouredPixels(const CXTestDriver& driver, const SWindowBox& box)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> screen = driver.ReadScreen(width, height);
    int coloured = 0;
    for (int y = std::max(0, box.y); y < std::min(height, box.y + box.height); ++y)
        for (int x = std::max(0, box.x); x < std::min(width, box.x + box.width); ++x) {
            const unsigned char* p = &screen[(size_t(y) * size_t(width) + size_t(x)) * 3];
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            coloured += high - low > 40 ? 1 : 0;
        }
    return coloured;
}

// The program's other window beside the wizard (a message box, a dialog),
// once it has shown and settled; none within the time.
std::optional<SWindowBox> SecondWindow(const CXTestDriver& driver, pid_t pid, const SWindowBox& sheet,
                                       std::chrono::seconds limit)
{
    const auto second = [&] {
        for (const SWindowBox& window : driver.WindowsOf(pid, 60))
            if (window.id != sheet.id)
                return std::optional<SWindowBox>(window);
        return std::optional<SWindowBox>();
    };
    if (!WaitFor([&] { return second().has_value(); }, limit))
        return std::nullopt;
    Settle(1200);
    return second();
}

TEST_F(ImportArcsStart, TheStoreQuestionIsAnsweredYesAndTheCdPromptShowsItsPictures)
{
    CXTestDriver& driver = m_driver;
    // An empty folder, and the Update CD remembered; RC1 is not.
    const std::string store = m_temp.Utf8("new-store") + "/";
    fs::create_directories(store);
    Remember(store, false);

    SProgramGuard program;
    ASSERT_TRUE(Start(program, store)) << "the wizard's window";
    const SWindowBox sheet = m_sheet;
    EXPECT_EQ(driver.TitleOf(sheet.id), "Raster Velmora - Select Raster Chart Folder") << "the page's caption";
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-1-findrenc.png"));

    // Next on a folder that is no store asks, in a message box of the
    // program's; Yes (the right of its two buttons) makes the store.
    ClickNext();
    const std::optional<SWindowBox> question = SecondWindow(driver, program.pid, sheet, std::chrono::seconds(30));
    ASSERT_TRUE(question) << "no question was shown";
    EXPECT_EQ(driver.TitleOf(question->id), "ImportArcs") << "the box is captioned with the program's name";
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-2-question.png"));
    EXPECT_FALSE(ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8(store))).IsRenc());
    driver.Click(question->x + question->width * 3 / 4, question->y + question->height - 22);
    const ras::CRencFolderName renc{file::CFolderName(plat::text::FromUtf8(store))};
    EXPECT_TRUE(WaitFor([&] { return renc.IsRenc(); }, std::chrono::seconds(30))) << "Yes made the folder a store";
    EXPECT_TRUE(WaitFor([&] { return driver.WindowsOf(program.pid, 60).size() == 1; }, std::chrono::seconds(10)));
    Settle(1000);
    EXPECT_EQ(driver.TitleOf(sheet.id), "ARCS Velmora - Charts");
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-3-charts.png"));

    // Options, the Update CD, the plan, then the update, which asks for RC1.
    ASSERT_NO_FATAL_FAILURE(NextToTheUpdate());
    const std::optional<SWindowBox> prompt = SecondWindow(driver, program.pid, sheet, std::chrono::seconds(120));
    ASSERT_TRUE(prompt) << "the CD prompt";
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-4-cd-prompt.png"));
    // The CD picture stands in the lower left fifth of the prompt, the
    // program's icon in its top left corner; without them both areas hold
    // only the dialog's grey.
    const SWindowBox picture {0, prompt->x, prompt->y + prompt->height / 2, prompt->width / 5, prompt->height / 2};
    const SWindowBox icon {0, prompt->x, prompt->y, prompt->width / 10, prompt->height / 6};
    EXPECT_GT(ColouredPixels(driver, picture), 1500) << "the prompt's picture area is empty";
    EXPECT_GT(ColouredPixels(driver, icon), 100) << "the prompt's icon is missing";
}

} // namespace arcs_run_test
