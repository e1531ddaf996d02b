// A program under test on the private display, run as a user runs it: its
// process started and waited for, the screen photographed, and waits for
// the screen to show the next state after a click (XTestDriver.h); and the
// check every program's run makes of a second copy.
#pragma once

#include "XTestDriver.h"
#include "XvfbEnvironment.h"

#include <file/SpecialFolder.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>
#include <wx/image.h>

#include <fcntl.h>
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

namespace mfcx_ui_test {

// The program started with its arguments; its process id, -1 on failure.
inline pid_t StartProgram(const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The same, started in a folder of the test's with its standard output and
// errors written to a file.
inline pid_t StartProgramIn(const std::string& program, std::vector<std::string> args,
                            const std::filesystem::path& folder, const std::filesystem::path& output)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// The process's exit status once it ended within the time, else none.
inline std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds limit)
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

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline std::vector<unsigned char> Screen(const CXTestDriver& driver)
{
    int width = 0, height = 0;
    return driver.ReadScreen(width, height);
}

// The screen, as the X server has it, into the picture folder.
inline bool SaveScreen(const CXTestDriver& driver, const std::string& name)
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels = driver.ReadScreen(width, height);
    if (pixels.empty())
        return false;
    wxImage image(width, height, pixels.data(), true);
    return image.SaveFile((std::filesystem::path(PictureDir()) / name).string(), wxBITMAP_TYPE_PNG);
}

// After a click: waits until the screen shows something new, then, for a
// while at most, until it holds still (the page's work has ended).
inline bool WaitForNewScreen(const CXTestDriver& driver, const std::vector<unsigned char>& before)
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

inline void Settle(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The program's window (the first of WindowsOf's least size) once it
// shows within the time, after it has settled; false when it did not show.
inline bool WaitForProgramWindow(const CXTestDriver& driver, pid_t pid, int settleMilliseconds, SWindowBox& window,
                                 std::chrono::seconds limit = std::chrono::seconds(30), int leastSize = 200)
{
    if (!WaitFor([&] { return !driver.WindowsOf(pid, leastSize).empty(); }, limit))
        return false;
    Settle(settleMilliseconds);
    const std::vector<SWindowBox> windows = driver.WindowsOf(pid, leastSize);
    if (windows.empty())
        return false;
    window = windows.front();
    return true;
}

// The import folder a program remembers (its named folder 0), in the
// settings of the program's name, as its last run would have left it.
inline void RememberImportFolder(const wchar_t* program, const std::wstring& kindText, const std::wstring& folder)
{
    qvx::SetApplicationRegistryKey(L"Quarvane", program);
    file::CNamedFolders::Instance().Register(0, L"", kindText, L"Import Folder", L"", folder, 1);
    file::CNamedFolders::Instance().Reset();
    qvx::SetApplicationRegistryKey(L"");
}

// A click (with Control held when asked), and whether the screen then
// showed something new (WaitForNewScreen).
inline ::testing::AssertionResult ClickForNewScreen(CXTestDriver& driver, int x, int y, bool control = false)
{
    const std::vector<unsigned char> shown = Screen(driver);
    driver.Click(x, y, control);
    if (WaitForNewScreen(driver, shown))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen did not change after the click at " << x << ", " << y;
}

// Where a wizard's clicks go on the screen: its Next button and the first
// two rows of its list.
struct SWizardClicks {
    int nextX = 0, buttonY = 0;
    int rowX = 0, firstRowY = 0, secondRowY = 0;
};

// On a wizard's list page: the first two rows selected (the second with
// Control held) and photographed, Next to the options, photographed, and
// Next, which starts the run. A fatal failure stays in here: callers wrap
// the call in ASSERT_NO_FATAL_FAILURE.
inline void SelectTwoRowsAndRun(CXTestDriver& driver, const SWizardClicks& at, const std::string& selectedPicture,
                                const std::string& optionsPicture)
{
    ASSERT_TRUE(ClickForNewScreen(driver, at.rowX, at.firstRowY)) << "the first row selected";
    ASSERT_TRUE(ClickForNewScreen(driver, at.rowX, at.secondRowY, true)) << "the second row selected";
    EXPECT_TRUE(SaveScreen(driver, selectedPicture));
    ASSERT_TRUE(ClickForNewScreen(driver, at.nextX, at.buttonY)) << "the options";
    EXPECT_TRUE(SaveScreen(driver, optionsPicture));
    driver.Click(at.nextX, at.buttonY);
}

// Whether every file exists within the time.
inline bool WaitForFiles(const std::vector<std::filesystem::path>& files, std::chrono::seconds limit)
{
    return WaitFor(
        [&] {
            for (const std::filesystem::path& file : files)
                if (!std::filesystem::exists(file))
                    return false;
            return true;
        },
        limit);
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

// A second copy of a program (its process just started) while the first
// shows its window: the second ends within the time, with no error, and the
// first keeps its one window (of WindowsOf's least size). A fatal failure
// stays in here: callers wrap the call in ASSERT_NO_FATAL_FAILURE.
inline void ExpectSecondCopyEndsAndFirstKeepsItsWindow(const CXTestDriver& driver, pid_t first, pid_t secondPid,
                                                        std::chrono::seconds limit = std::chrono::seconds(90),
                                                        int leastWindowSize = 200)
{
    SProgramGuard second{secondPid};
    ASSERT_GT(second.pid, 0);
    const std::optional<int> status = WaitForExit(second.pid, limit);
    ASSERT_TRUE(status.has_value()) << "the second copy ended";
    second.pid = -1;
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "a second copy is no error";
    Settle(500);
    EXPECT_EQ(driver.WindowsOf(first, leastWindowSize).size(), 1u) << "the first keeps its one window";
}

} // namespace mfcx_ui_test
