/*
 * Checks that performance counters can be added and sampled as formatted text, and that the
 * process log builds its line and stops by itself when it has no file to write to. Counters are
 * registered first, then one sample fills a text for each. The log's timing runs on this thread's
 * message loop, so the test has to keep that loop running.
 */
#include <winx/PerformanceMonitor.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(PerformanceMonitor, OneSampleLineUnderItsHeading)
{
    ASSERT_TRUE(winx::CPerformanceMonitor::IsAvailable());
    winx::CPerformanceMonitor monitor;
    EXPECT_TRUE(monitor.AddProcessCounter(L"Working Set", L"%12.0f"));
    EXPECT_FALSE(monitor.AddProcessCounter(L"No Such Counter", L""));
    // This counter belongs to a process, so asking for it under Memory is refused.
    EXPECT_FALSE(monitor.AddCounter(L"m", L"Memory", monitor.GetInstanceName(), L"Working Set", L""));
    // The two refused counters must leave no entry behind, or the sample would have more texts
    // than expected.
    ASSERT_EQ(monitor.GetCounterPaths().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the path
    // begins with two backslashes.
    EXPECT_EQ(monitor.GetCounterPaths()[0].rfind(L"\\\\", 0), 0u);
    std::vector<std::wstring> texts;
    EXPECT_EQ(monitor.Sample(texts), 1);
    ASSERT_EQ(texts.size(), 1u);
    // The format pads to 12 characters, which holds for values of up to 12 digits.
    EXPECT_EQ(texts[0].size(), 12u);
    EXPECT_GT(std::stod(texts[0]), 1024.0);

    winx::CProcessLog log;
    EXPECT_EQ(winx::CProcessLog::GetHeading(),
              L"Elapsed     Private    Processor Handle Page File    Page File   Working    Working\n"
              L"Time        Bytes      Time %    Count    Bytes      Bytes Peak  Set        Set Peak");
    const std::wstring line = log.GetSampleLine();
    // Eight columns of at least 6, 12, 12, 6, 12, 12, 12 and 12 characters
    // (a value wider than its column widens it, as printf does).
    EXPECT_GE(line.size(), 84u) << std::string(line.begin(), line.end());
    EXPECT_EQ(line.find(L"Unknown"), std::wstring::npos);
}

TEST(PerformanceMonitor, ProcessLogStopsWhenItsFileIsMissing)
{
    const fs::path missing = fs::path(testing::TempDir()) / "qv_no_process_log.txt";
    // A file left by an earlier run would let the log go on, so it is removed first.
    fs::remove(missing);
    winx::CProcessLog log;
    log.SetLogFile(missing.wstring());
    log.Start(0.1);
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // The period is 0.1 seconds, so 600 ms leaves room for several ticks; the wait ends as soon as
    // the log stops.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end && log.IsRunning())
        loop.RunOnce(10);
    EXPECT_FALSE(log.IsRunning());
    EXPECT_FALSE(fs::exists(missing));
}
