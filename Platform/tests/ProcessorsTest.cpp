#include <plat/Process.h>
#include <plat/Processors.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <sched.h>

namespace {

// A child started under an affinity of two processors counts two, where the
// machine may have many more; the thread that narrowed its own mask counts
// two as well. Run on a thread of its own, so the test's mask stays whole.
TEST(ProcessorsTest, ChildUnderTwoProcessorAffinityCountsTwo)
{
    cpu_set_t whole;
    CPU_ZERO(&whole);
    ASSERT_EQ(::sched_getaffinity(0, sizeof whole, &whole), 0);
    EXPECT_EQ(plat::proc::AllowedProcessorCount(), unsigned(CPU_COUNT(&whole)));
    if (CPU_COUNT(&whole) < 2)
        GTEST_SKIP() << "this process may run on one processor only";

    std::string childSays;
    unsigned threadCount = 0;
    std::thread narrowed([&] {
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &whole)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        if (::sched_setaffinity(0, sizeof two, &two) != 0)
            return;
        threadCount = plat::proc::AllowedProcessorCount();
        plat::proc::StartInfo info;
        info.program = QV_PLATFORM_HELPER;
        info.arguments = {"processors"};
        info.captureOutput = true;
        plat::proc::CProcess child = plat::proc::CProcess::Start(info);
        childSays = child.ReadAllOutput();
        child.Wait();
    });
    narrowed.join();
    EXPECT_EQ(threadCount, 2u);
    EXPECT_EQ(childSays, "2\n");
    // This thread's mask was left as it was.
    EXPECT_EQ(plat::proc::AllowedProcessorCount(), unsigned(CPU_COUNT(&whole)));
}

} // namespace
