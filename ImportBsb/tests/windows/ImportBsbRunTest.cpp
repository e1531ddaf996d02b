// The program itself on the private display, as a user runs it: started on
// a store, Begin on the sample folder, every chart of the list selected,
// Options, the run and Finish; a second copy started meanwhile ends and
// leaves the one window. Clicks are the X test extension's (XTestDriver.h);
// the screen is photographed at each page.
#include "XTestDriver.h"
#include "XvfbEnvironment.h"

#include "RasTestSupport.h"

#include <file/SpecialFolder.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <wx/image.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

pid_t StartProgram(const std::string& store)
{
    const std::string program = QV_IMPORTBSB_PROGRAM;
    std::vector<std::string> args{program, "-r", store};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The process's exit status once it ended within the time, else none.
std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The screen, as the X server has it, into the picture folder.
bool SaveScreen(const CXTestDriver& driver, const std::string& name)
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels = driver.ReadScreen(width, height);
    if (pixels.empty())
        return false;
    wxImage image(width, height, pixels.data(), true);
    return image.SaveFile((fs::path(PictureDir()) / name).string(), wxBITMAP_TYPE_PNG);
}

std::vector<unsigned char> Screen(const CXTestDriver& driver)
{
    int width = 0, height = 0;
    return driver.ReadScreen(width, height);
}

// After a click: waits until the screen shows something new, then, for a
// while at most, until it holds still (the page's work has ended).
bool WaitForNewScreen(const CXTestDriver& driver, const std::vector<unsigned char>& before)
{
    const auto changeEnd = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::vector<unsigned char> now = Screen(driver);
    while (now == before) {
        if (std::chrono::steady_clock::now() >= changeEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        now = Screen(driver);
    }
    const auto stillEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < stillEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        std::vector<unsigned char> next = Screen(driver);
        if (next == now)
            break;
        now = std::move(next);
    }
    return true;
}

void Settle(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Ends a program the test left running.
struct SProgramGuard {
    pid_t pid = -1;
    ~SProgramGuard()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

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
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    file::CNamedFolders::Instance().Register(0, L"", L"BSB Import Folder", L"Import Folder", L"",
                                             kRunSample.wstring() + L"/", 1);
    file::CNamedFolders::Instance().Reset();
    qvx::SetApplicationRegistryKey(L"");

    SProgramGuard first{StartProgram(store)};
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(WaitFor([&] { return !driver.WindowsOf(first.pid, 200).empty(); }, std::chrono::seconds(30)))
        << "the wizard's window";
    Settle(1500);
    const SWindowBox box = driver.WindowsOf(first.pid, 200).front();
    const int nextX = box.x + box.width - kNextFromRight, buttonY = box.y + box.height - kButtonFromBottom;
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-1-begin.png"));

    // Begin on the sample, Next: the list of its charts.
    std::vector<unsigned char> shown = Screen(driver);
    driver.Click(nextX, buttonY);
    ASSERT_TRUE(WaitForNewScreen(driver, shown)) << "the chart list";
    shown = Screen(driver);
    driver.Click(box.x + kRowX, box.y + kFirstRowY);
    ASSERT_TRUE(WaitForNewScreen(driver, shown)) << "the first row selected";
    shown = Screen(driver);
    driver.Click(box.x + kRowX, box.y + kSecondRowY, true);
    ASSERT_TRUE(WaitForNewScreen(driver, shown)) << "the second row selected";
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-2-select.png"));

    // Bases chosen: Options, then the run.
    shown = Screen(driver);
    driver.Click(nextX, buttonY);
    ASSERT_TRUE(WaitForNewScreen(driver, shown)) << "the options";
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-3-options.png"));
    driver.Click(nextX, buttonY);
    const auto installed = [&] {
        return fs::exists(fs::path(store) / "charts" / "B19347_B.ras") &&
               fs::exists(fs::path(store) / "charts" / "B19351_B.ras");
    };
    EXPECT_TRUE(WaitFor(installed, std::chrono::seconds(180))) << "the two charts in the store";
    // The run's last lines and buttons.
    WaitForNewScreen(driver, {});
    EXPECT_TRUE(SaveScreen(driver, "bsb-run-4-install.png"));

    // A second copy ends at once, and the first one's window is the only one.
    SProgramGuard second{StartProgram(store)};
    ASSERT_GT(second.pid, 0);
    const std::optional<int> secondStatus = WaitForExit(second.pid, std::chrono::seconds(90));
    ASSERT_TRUE(secondStatus.has_value()) << "the second copy ended";
    second.pid = -1;
    EXPECT_TRUE(WIFEXITED(*secondStatus));
    EXPECT_EQ(WEXITSTATUS(*secondStatus), 0) << "a second copy is no error";
    Settle(500);
    EXPECT_EQ(driver.WindowsOf(first.pid, 200).size(), 1u);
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
