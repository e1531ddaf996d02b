// The import in a child process whose address space is held close to what it
// uses already: runner threads that cannot start leave their cells to the
// runners running (or to the import's own thread), and a cell whose memory
// runs out fails alone.
#include "InstallerTestSupport.h"

#include <s57/store/CellDirectory.h>

#include <gtest/gtest.h>

#include <ostream>

#include <plat/Thread.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>
#include <string>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QV_LIMITS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LIMITS_UNDER_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

// The process's address space in bytes (VmSize).
size_t LimitsAddressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Keeps the cell builds on their runners (no workers of the shared pool,
// whose number follows the machine) and starts a few side-job threads, each
// then parked for the work that comes later: with ordinary stacks, before the
// limit, so that the room the limit leaves is the runners' alone.
void LimitsStartPoolThreads()
{
    plat::thread::SetWorkerThreads(1);
    constexpr int kSideJobs = 4;
    std::mutex lock;
    std::condition_variable changed;
    int started = 0, launched = 0;
    bool release = false;
    for (int i = 0; i < kSideJobs; ++i)
        launched += plat::thread::StartSideJob(
            [&] {
                std::unique_lock<std::mutex> held(lock);
                ++started;
                changed.notify_all();
                changed.wait(held, [&] { return release; });
            },
            [&] {
                const std::lock_guard<std::mutex> held(lock);
                --started;
                changed.notify_all();
            });
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return started == launched; });
    release = true;
    changed.notify_all();
    changed.wait(held, [&] { return started == 0; });
}

// Every new thread's stack: large, so that the limit below decides how many
// threads start while leaving the heap the same room in every case.
constexpr size_t kLimitsThreadStack = size_t(256) << 20;
constexpr size_t kLimitsHeapRoom = size_t(160) << 20;

struct SLimitCase {
    const char* name;
    double stacks;           // room left for this many thread stacks (and a little heap)
    bool oneCellRunsOut;     // AA5C1AB1's build asks for more memory than there is
    int result;              // of the import
    int installed;           // cells in the directory afterwards
    const char* logged;      // a technical-log text, "" for none
};

// Test names and failure messages show the case by its name.
void PrintTo(const SLimitCase& kase, std::ostream* out)
{
    *out << kase.name;
}

class ImportUnderLimit : public ::testing::TestWithParam<SLimitCase> {};

TEST_P(ImportUnderLimit, EveryCellIsInstalledOrFailsAlone)
{
#ifdef QV_LIMITS_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves the address space a limit would cap";
#endif
    const SLimitCase& kase = GetParam();
    installertest::SFakeBuilderScope fake;
    if (kase.oneCellRunsOut)
        fake.builder->hook = [](const s57::SCellBuildInput& input, const std::vector<uint8_t>*) {
            if (input.cellName == L"AA5C1AB1") {
                std::vector<uint8_t> huge(size_t(16) << 30, 1); // more than the limit leaves
                (void)huge;
            }
        };
    installertest::SScratchSenc senc(std::string("qv_limits_") + kase.name);
    const fs::path report = senc.temp.path / "report.txt";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installertest::CRecordingMonitor monitor;
        monitor.SetAskOnProblem(false);
        auto map = std::make_shared<const s57::CCellMap>(senctest::kS57 / "ecdis_chart1",
                                                         s63::CAuthenticationSettings(), std::set<std::wstring>{},
                                                         monitor);
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        import.SetMaxRunners(64);
        // The shared pool's threads as the limit needs them (see there).
        LimitsStartPoolThreads();
        // One heap for every thread (no arena of its own to reserve), and
        // what the process holds, heap room and room for a few thread stacks.
        ::mallopt(M_ARENA_MAX, 1);
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kLimitsThreadStack) != 0 ||
            pthread_setattr_default_np(&attr) != 0)
            ::_exit(5);
        const rlim_t limit = static_cast<rlim_t>(LimitsAddressSpace() + kLimitsHeapRoom +
                                                 static_cast<size_t>(kase.stacks * double(kLimitsThreadStack)));
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(4);
        const int result = installertest::RunImport(import);
        std::ofstream out(report);
        out << result << " " << import.GetPeakRunners() << " " << import.GetFailedCount() << "\n";
        for (const std::wstring& text : monitor.Texts(2))
            out << plat::text::ToUtf8(text) << "\n";
        for (const std::wstring& text : monitor.Texts(1))
            out << plat::text::ToUtf8(text) << "\n";
        out.close();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(report);
    int result = -1, failed = -1;
    size_t peak = 0;
    in >> result >> peak >> failed;
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(result, kase.result) << log;
    EXPECT_EQ(failed, kase.result == 1 ? 0 : 1) << log;
    EXPECT_GE(peak, 1u);
    EXPECT_LT(peak, 14u) << log;
    EXPECT_NE(log.find(kase.logged), std::string::npos) << log;
    EXPECT_EQ(s57::CCellDirectory::Open(senc.folder)->size(), size_t(kase.installed));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ImportUnderLimit,
    ::testing::Values(
        // Room for a few runners: the rest of the cells wait for them.
        SLimitCase{"few_runners", 3.5, false, 1, 14, "Could not start another cell update thread"},
        // Room for none: the import's thread updates the cells itself.
        SLimitCase{"no_runner", 0.2, false, 1, 14, "the cells are updated one at a time on the import's thread"},
        // One cell's memory runs out: it fails, the other 13 install.
        SLimitCase{"cell_out_of_memory", 3.5, true, 2, 13, "Failed to install AA5C1AB1"}),
    [](const ::testing::TestParamInfo<SLimitCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Memory running out in a cell's build is reported as that, with the cell
// and the step, not as the allocator's exception; the other cells install.
TEST(ImportOutOfMemory, TheProblemNamesTheCellAndTheStep)
{
    installertest::SFakeBuilderScope fake;
    fake.builder->hook = [](const s57::SCellBuildInput& input, const std::vector<uint8_t>*) {
        if (input.cellName == L"AA5C1AB1")
            throw std::bad_alloc();
    };
    installertest::SScratchSenc senc("qv_out_of_memory");
    installertest::CRecordingMonitor monitor;
    monitor.SetAskOnProblem(false);
    EXPECT_EQ(installertest::ImportSet(senc.folder, senctest::kS57 / "ecdis_chart1", monitor), 2);
    EXPECT_TRUE(monitor.Has(1, L"Memory ran out while building and writing AA5C1AB1"));
    for (const auto& [bits, text] : monitor.lines)
        EXPECT_EQ(text.find(L"bad_alloc"), std::wstring::npos) << plat::text::ToUtf8(text);
    EXPECT_TRUE(monitor.Has(0, L"Failed to install AA5C1AB1"));
    EXPECT_EQ(s57::CCellDirectory::Open(senc.folder)->size(), 13u);
}

} // namespace
