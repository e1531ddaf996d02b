// A program under test on the private display, run as a user runs it: its
// process started and waited for, the screen photographed, and waits for
// the screen to show the next state after a click (XTestDriver.h).
#pragma once

#include "XTestDriver.h"
#include "XvfbEnvironment.h"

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

} // namespace mfcx_ui_test
