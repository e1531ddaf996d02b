/*
 * Runs a CSingleFileObserver on real marker files in the temporary folder and counts the callbacks
 * it makes. The callbacks are expected on the test's own thread, so waiting for a change means
 * turning that thread's message loop. The vectors and counters the callbacks write to are declared
 * before the observer and so outlive it.
 */
#include <file/SingleFileObserver.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using file::CSingleFileObserver;

namespace {
void RunLoopFor(int ms)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // The steady clock keeps the wait right when the system time is set. The deadline is tested
    // only between RunOnce calls, so the last one may overrun it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        loop.RunOnce(10);
}
} // namespace

TEST(SingleFileObserver, AnotherProcessTouchingTheMarkerGivesOneCallOnThisThread)
{
    const fs::path marker = fs::path(testing::TempDir()) / "qv_observer_marker";
    { std::ofstream(marker) << ""; }
    // An hour-old time makes the child's later stamp a clear change, however coarse the file
    // system's times are.
    fs::last_write_time(marker, fs::file_time_type::clock::now() - std::chrono::hours(1));

    std::vector<CSingleFileObserver::Change> changes;
    std::vector<std::thread::id> threads;
    CSingleFileObserver observer(marker.wstring(), [&](CSingleFileObserver::Change c) {
        changes.push_back(c);
        threads.push_back(std::this_thread::get_id());
    }, false);
    RunLoopFor(1300);
    EXPECT_TRUE(changes.empty()) << "the state at the start is not reported";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fs::last_write_time(marker, fs::file_time_type::clock::now());
        // _exit skips the exit handlers and destructors, so the child never tears down its forked
        // copy of the observer.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    RunLoopFor(2500);
    // An assertion, because the next lines index the first element.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], CSingleFileObserver::Modified);
    EXPECT_EQ(threads[0], std::this_thread::get_id());

    fs::remove(marker);
    RunLoopFor(2500);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], CSingleFileObserver::Removed);
}

TEST(SingleFileObserver, ReportFirstAndQuickDestruction)
{
    const fs::path marker = fs::path(testing::TempDir()) / "qv_observer_first";
    { std::ofstream(marker) << ""; }
    int calls = 0;
    {
        CSingleFileObserver observer(marker.wstring(), [&](CSingleFileObserver::Change) { ++calls; }, true);
        RunLoopFor(800);
    }
    EXPECT_EQ(calls, 1);
    const auto start = std::chrono::steady_clock::now();
    {
        CSingleFileObserver observer(marker.wstring(), [&](CSingleFileObserver::Change) {}, false);
    }
    // The measured time covers construction and destruction with no loop turn between them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    fs::remove(marker);
}
