#include "senc/UpdaterSideStep.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using s57::CUpdaterSideStep;

// Leaves a handled failure's entry in the calling thread's context trail,
// as a step that caught a failure and went on does.
void LeaveHandledFailureInTrail()
{
    try {
        const env::CContextScope scope(L"Handled inside a step", L"", L"UpdaterSideStepTest", 1);
        throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
}

// Rounds of steps started together: every step of a round runs at the same
// time as the others (each waits for all of its round to arrive), each
// starts with an empty context trail although every step leaves one behind,
// and the threads are kept: far fewer threads run the steps than steps ran.
TEST(UpdaterSideStep, StepsRunSideBySideOnKeptThreadsEachWithAFreshTrail)
{
    constexpr int kRounds = 20;
    constexpr int kPerRound = 6;
    std::mutex mutex;
    std::set<pid_t> threads;
    int trailsLeftOver = 0;
    int roundsTogether = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::condition_variable arrived;
        int arrivals = 0;
        int together = 0;
        {
            std::vector<std::unique_ptr<CUpdaterSideStep>> steps;
            for (int i = 0; i < kPerRound; ++i)
                steps.push_back(std::make_unique<CUpdaterSideStep>([&] {
                    const bool clean = env::ThreadContextTrail().empty();
                    std::unique_lock<std::mutex> lock(mutex);
                    threads.insert(::gettid());
                    trailsLeftOver += clean ? 0 : 1;
                    ++arrivals;
                    arrived.notify_all();
                    if (arrived.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals == kPerRound; }))
                        ++together;
                    lock.unlock();
                    LeaveHandledFailureInTrail();
                }));
            for (const auto& step : steps)
                step->Wait();
        }
        roundsTogether += together == kPerRound ? 1 : 0;
    }
    EXPECT_EQ(roundsTogether, kRounds);
    EXPECT_EQ(trailsLeftOver, 0);
    EXPECT_FALSE(threads.count(::gettid()));
    EXPECT_LT(threads.size(), size_t{kRounds * kPerRound / 2});
}

// A step's failure is thrown by Wait with the context it passed through on
// its thread; a step nobody waits for drops its failure when destroyed.
TEST(UpdaterSideStep, FailureIsThrownByWaitWithItsContext)
{
    env::ThreadContextTrail().clear();
    CUpdaterSideStep failing([] {
        const env::CContextScope scope(L"Writing beside the build", L"cell", L"UpdaterSideStepTest", 2);
        throw env::CExceptionUser(L"Failed to write", L"cell file", L"UpdaterSideStepTest", 3);
    });
    try {
        failing.Wait();
        ADD_FAILURE() << "no failure thrown";
    } catch (const env::CExceptionUser& e) {
        EXPECT_NE(env::FormatException(e).find(L"Failed to write"), std::wstring::npos);
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0].description, L"Writing beside the build");
    }
    // Waited once, the failure is not thrown again.
    EXPECT_NO_THROW(failing.Wait());

    bool ran = false;
    EXPECT_NO_THROW({
        CUpdaterSideStep dropped([&ran] {
            ran = true;
            throw std::runtime_error("nobody waits");
        });
    });
    EXPECT_TRUE(ran);
}

// A child made by fork has none of the parent's kept threads: its steps
// still run (they would wait forever for a parked thread that is not there).
TEST(UpdaterSideStep, StepsRunInAForkedChild)
{
    {
        CUpdaterSideStep warm([] {});
        warm.Wait();
    }
    // Time for the thread to park, so that the child inherits a parked one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int value = 0;
        CUpdaterSideStep step([&value] { value = 7; });
        step.Wait();
        ::_exit(value == 7 ? 0 : 3);
    }
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 1000 && ended == 0; ++tries) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child's step never ran";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
