// The program itself on the private display, started on an empty folder:
// what a new user sees first. The store question is a real message box of
// the program, captioned with its name, whose Yes makes the folder a store;
// the wizard's title follows its pages' captions; and when the run needs a
// Chart CD that is nowhere to be found, the CD prompt shows its CD picture
// and the program's icon. Clicks are the X test extension's; the screen is
// photographed at each step.
#include "xtest/ProgramRun.h"

#include "RasTestSupport.h"
#include "wizard/ImportArcsApp.h"

#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <ras/RencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace arcs_start_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// The sheet's Next button, from its bottom right corner.
constexpr int kNextFromRight = 164;
constexpr int kButtonFromBottom = 25;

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

// The program's other window beside the wizard (a message box, a dialog).
std::optional<SWindowBox> SecondWindow(const CXTestDriver& driver, pid_t pid)
{
    const std::vector<SWindowBox> windows = driver.WindowsOf(pid, 60);
    if (windows.size() < 2)
        return std::nullopt;
    return windows[1];
}

TEST(ImportArcsStart, TheStoreQuestionIsAnsweredYesAndTheCdPromptShowsItsPictures)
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
    // An empty folder, and the Update CD remembered; RC1 is not.
    const std::string store = temp.Utf8("new-store") + "/";
    fs::create_directories(store);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs");
    CImportArcs::RegisterNamedFolders(plat::text::FromUtf8(store));
    file::CNamedFolders::Instance().SetFolder(CImportArcs::kCdFolderIndex,
                                              file::CFolderName(plat::text::FromUtf8(cds + "WK20_18/")));
    file::CNamedFolders::Instance().Reset();
    qvx::SetApplicationRegistryKey(L"");

    SProgramGuard program{StartProgram(QV_IMPORTARCS, {"-r", store})};
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(WaitFor([&] { return !driver.WindowsOf(program.pid, 200).empty(); }, std::chrono::seconds(30)))
        << "the wizard's window";
    Settle(1500);
    const SWindowBox sheet = driver.WindowsOf(program.pid, 200).front();
    const int nextX = sheet.x + sheet.width - kNextFromRight, buttonY = sheet.y + sheet.height - kButtonFromBottom;
    EXPECT_EQ(driver.TitleOf(sheet.id), "Raster Velmora - Select Raster Chart Folder") << "the page's caption";
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-1-findrenc.png"));

    // Next on a folder that is no store asks, in a message box of the
    // program's; Yes (the right of its two buttons) makes the store.
    driver.Click(nextX, buttonY);
    std::optional<SWindowBox> question;
    ASSERT_TRUE(WaitFor([&] { return (question = SecondWindow(driver, program.pid)).has_value(); },
                        std::chrono::seconds(30)))
        << "no question was shown";
    Settle(800);
    question = SecondWindow(driver, program.pid);
    ASSERT_TRUE(question);
    EXPECT_EQ(driver.TitleOf(question->id), "ImportArcs") << "the box is captioned with the program's name";
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-2-question.png"));
    EXPECT_FALSE(ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8(store))).IsRenc());
    driver.Click(question->x + question->width * 3 / 4, question->y + question->height - 22);
    const ras::CRencFolderName renc{file::CFolderName(plat::text::FromUtf8(store))};
    EXPECT_TRUE(WaitFor([&] { return renc.IsRenc(); }, std::chrono::seconds(30))) << "Yes made the folder a store";
    EXPECT_TRUE(WaitFor([&] { return !SecondWindow(driver, program.pid); }, std::chrono::seconds(10)));
    Settle(1000);
    EXPECT_EQ(driver.TitleOf(sheet.id), "ARCS Velmora - Charts");
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-3-charts.png"));

    // Options, the Update CD, the plan, then the update, which asks for RC1.
    for (int i = 0; i < 4; ++i) {
        const std::vector<unsigned char> shown = Screen(driver);
        driver.Click(nextX, buttonY);
        ASSERT_TRUE(WaitForNewScreen(driver, shown)) << "step " << i;
        if (i == 1)
            Settle(1500); // the page looks at the remembered folder
    }
    std::optional<SWindowBox> prompt;
    ASSERT_TRUE(WaitFor([&] { return (prompt = SecondWindow(driver, program.pid)).has_value(); },
                        std::chrono::seconds(120)))
        << "the CD prompt";
    Settle(1500);
    prompt = SecondWindow(driver, program.pid);
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(SaveScreen(driver, "arcs-start-4-cd-prompt.png"));
    // The CD picture alone is some thousands of coloured pixels; a prompt
    // without its pictures has next to none.
    const int coloured = ColouredPixels(driver, *prompt);
    EXPECT_GT(coloured, 1500) << "the prompt's picture area is empty";
}

} // namespace arcs_start_test
