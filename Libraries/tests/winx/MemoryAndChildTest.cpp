/*
 * Checks how memory figures are reported in three modes, and how another program is started or
 * found running. The memory cases feed a made-up record and working set to get fixed answers, then
 * read the live system. The child cases run mkdir with an awkward folder name, try a missing
 * program, and find a running copy through its application mutex.
 */
#include <winx/ChildApplication.h>
#include <winx/MemoryStatus.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

TEST(MemoryStatus, ModesBoundAndWorkingSet)
{
    winx::CMemoryStatus::Record r;
    r.memoryLoad = 37;
    r.totalPhysical = 3000000000000ULL;
    // Mode 0 hands the record's figures through: the load stays 37 and the total is not bounded.
    const winx::CMemoryStatus mode0(0, r, [] { return uint64_t(1) << 30; });
    EXPECT_EQ(mode0.GetMemoryLoad(), 37u);
    EXPECT_EQ(mode0.GetTotalPhysical(), 3000000000000ULL);
    // Mode 1 bounds the total, here from 3000000000000 to 2000000000000. The expected loads follow
    // the higher of two figures: 37 from the record wins over a working set share of 0, and in the
    // next case 75 wins over 37.
    const winx::CMemoryStatus mode1(1, r, [] { return uint64_t(1) << 30; });
    EXPECT_EQ(mode1.GetMemoryLoad(), 37u) << "1 GiB of working set is 0 percent of the bound";
    EXPECT_EQ(mode1.GetTotalPhysical(), 2000000000000ULL);
    const winx::CMemoryStatus big(1, r, [] { return uint64_t(1500000000ULL) << 10; });
    EXPECT_EQ(big.GetMemoryLoad(), 75u);
    // Mode 2 reports zeros whatever the record holds, and is given no working set function at all.
    const winx::CMemoryStatus mode2(2, r, nullptr);
    EXPECT_EQ(mode2.GetMemoryLoad(), 0u);
    EXPECT_EQ(mode2.GetTotalPhysical(), 0u);

    const winx::CMemoryStatus live(1);
    EXPECT_GT(live.GetTotalPhysical(), 0u);
    EXPECT_LE(live.GetMemoryLoad(), 100u);
    EXPECT_GT(winx::CMemoryStatus::ProcessWorkingSet(), 0u);
}

TEST(ChildApplication, AFolderWithQuotesAndBlanksArrivesAsOneArgument)
{
    const fs::path base = fs::path(testing::TempDir()) / "qv_child";
    fs::remove_all(base);
    fs::create_directories(base);
    // The quotes and blanks would break a command line that is joined and split again, and the
    // tail would then pass for options.
    const std::wstring folder = base.wstring() + L"/My \"Charts\" -x /s";
    winx::CChildApplication app(L"/usr/bin/mkdir", {}, L"");
    EXPECT_EQ(app.GetWorkingFolder(), L"/usr/bin/");
    // The command line text shows the folder without escaping its quotes, so it is for reading;
    // the test below proves that the real argument arrives whole.
    EXPECT_EQ(app.GetCommandLineText({L"-p", folder}), L"\"/usr/bin/mkdir\"  -p " + folder);
    EXPECT_FALSE(app.Activate()) << "no copy of the program holds its application mutex";
    app.Start({L"-p", folder});
    EXPECT_NE(app.GetProcessId(), 0u);
    // The child makes the folder in its own time, so the test polls for it, for at most ten
    // seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::is_directory(folder) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1)
        << "the name must not have been split";

    winx::CChildApplication missing(L"/nonexistent/ImportEnc", {}, L"");
    try {
        missing.Start({L"/s", L"/x"});
        FAIL() << "a missing program must fail";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to start /nonexistent/ImportEnc");
        EXPECT_EQ(e.GetSourceLine(), 83);
        EXPECT_FALSE(e.GetDetail().empty());
    }
    // A failed start leaves no process id behind.
    EXPECT_EQ(missing.GetProcessId(), 0u);

    // A running copy found by its mutex, named after the program's title.
    winx::CApplicationMutex running(L"importenc");
    // The mutex name is the program's file name in small letters, without its folder:
    // /opt/q/ImportEnc is found as importenc. The program itself need not exist for this.
    ASSERT_TRUE(running.Lock(5, false));
    winx::CChildApplication enc(L"/opt/q/ImportEnc", {}, L"");
    EXPECT_TRUE(enc.Activate());
    fs::remove_all(base);
}
