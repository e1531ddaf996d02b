#include <plat/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

// Rounds of side jobs started together, each waiting until its whole round
// has arrived (so the round needs that many threads at once), each waited
// for through its end notice. Gives the distinct threads that ran them.
std::set<std::thread::id> RunSideRounds(int rounds, int perRound)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    for (int round = 0; round < rounds; ++round) {
        int arrivals = 0, ended = 0;
        for (int i = 0; i < perRound; ++i) {
            const bool started = plat::thread::StartSideJob(
                [&] {
                    std::unique_lock<std::mutex> lock(mutex);
                    threads.insert(std::this_thread::get_id());
                    ++arrivals;
                    changed.notify_all();
                    changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals == perRound; });
                },
                [&] {
                    const std::lock_guard<std::mutex> lock(mutex);
                    ++ended;
                    changed.notify_all();
                });
            if (!started)
                std::_Exit(100);
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ended == perRound; });
    }
    return threads;
}

// In a child of its own, whose pool starts empty (a forked child has none
// of its parent's threads): a round of six needs six threads, and every
// later round runs on those six, however the threads are scheduled.
TEST(ThreadTest, SideJobsRunSideBySideOnKeptThreads)
{
    EXPECT_EXIT(
        {
            const std::set<std::thread::id> threads = RunSideRounds(20, 6);
            std::_Exit(threads.count(std::this_thread::get_id()) ? 99 : static_cast<int>(threads.size()));
        },
        testing::ExitedWithCode(6), "");
}

// The workers of split work are the pool's threads the side jobs left
// parked: with three parked and a budget of three workers, no thread is
// made for the work.
TEST(ThreadTest, SplitWorkRunsOnThreadsSideJobsLeft)
{
    EXPECT_EXIT(
        {
            std::set<std::thread::id> threads = RunSideRounds(1, 3);
            plat::thread::SetWorkerThreads(4);
            std::mutex mutex;
            std::set<std::thread::id> workers;
            plat::thread::RunOnWorkers(200, true, [&](size_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const std::lock_guard<std::mutex> lock(mutex);
                workers.insert(std::this_thread::get_id());
            });
            const bool callerWorked = workers.erase(std::this_thread::get_id()) == 1;
            threads.insert(workers.begin(), workers.end());
            std::_Exit(callerWorked && !workers.empty() ? static_cast<int>(threads.size()) : 98);
        },
        testing::ExitedWithCode(3), "");
}

// Split work and the calls' failures: every call made once, the failure of
// the lowest call that failed given back, on one thread or on several.
TEST(ThreadTest, SplitWorkCallsEachOnceAndGivesTheLowestFailure)
{
    plat::thread::SetWorkerThreads(4);
    for (const bool useWorkers : {false, true}) {
        SCOPED_TRACE(useWorkers);
        std::vector<std::atomic<int>> calls(500);
        const std::exception_ptr failure = plat::thread::RunOnWorkersCatching(calls.size(), useWorkers, [&](size_t i) {
            ++calls[i];
            if (i == 120 || i == 400)
                throw static_cast<int>(i);
        });
        for (const auto& count : calls)
            EXPECT_EQ(count.load(), 1);
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (int i) {
            EXPECT_EQ(i, 120);
        }
    }
    plat::thread::SetWorkerThreads(0);
}

// Split work whose calls throw (memory running out on a worker): the
// process goes on, every call is made, and the lowest failure is thrown to
// the caller.
TEST(ThreadTest, SplitWorkThrowsTheLowestFailureToTheCaller)
{
    plat::thread::SetWorkerThreads(4);
    for (const bool useWorkers : {false, true}) {
        SCOPED_TRACE(useWorkers);
        std::vector<std::atomic<int>> calls(500);
        bool thrown = false;
        try {
            plat::thread::RunOnWorkers(calls.size(), useWorkers, [&](size_t i) {
                ++calls[i];
                if (i == 250 || i == 430)
                    throw std::bad_alloc();
                if (i == 260)
                    throw static_cast<int>(i);
            });
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        for (const auto& count : calls)
            EXPECT_EQ(count.load(), 1);
    }
    plat::thread::SetWorkerThreads(0);
}

} // namespace

namespace {

thread_local int t_primedA = 0;
thread_local int t_primedB = 0;
std::atomic<int> g_primerCalls{0};

void PrimerA()
{
    ++t_primedA;
    ++g_primerCalls;
}

void PrimerB()
{
    ++t_primedB;
    ++g_primerCalls;
}

} // namespace

// Threads made ready before their work: every task of split work and every
// side job finds this thread's primers run, once each, and a primer added
// later is run on threads already made before their next task.
TEST(ThreadTest, PrimersRunOnceOnEveryThreadBeforeItsWork)
{
    EXPECT_EXIT(
        {
            plat::thread::AddThreadPrimer(&PrimerA);
            plat::thread::AddThreadPrimer(&PrimerA); // the same primer is kept once
            plat::thread::SetWorkerThreads(4);
            // The calling thread is not the pool's: it primes itself.
            plat::thread::PrimeThisThread();
            std::atomic<int> unprimed{0};
            const auto check = [&](bool wantB) {
                if (t_primedA != 1 || (wantB && t_primedB != 1))
                    ++unprimed;
            };
            const auto work = [&](bool wantB) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                check(wantB);
            };
            plat::thread::RunOnWorkers(200, true, [&](size_t) { work(false); });
            plat::thread::AddThreadPrimer(&PrimerB);
            plat::thread::PrimeThisThread();
            plat::thread::RunOnWorkers(200, true, [&](size_t) { work(true); });
            std::mutex mutex;
            std::condition_variable changed;
            bool done = false;
            plat::thread::StartSideJob([&] { check(true); },
                                       [&] {
                                           const std::lock_guard<std::mutex> lock(mutex);
                                           done = true;
                                           changed.notify_all();
                                       });
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done; });
            plat::thread::PrimeThisThread();
            plat::thread::PrimeThisThread();
            const bool callerOnce = t_primedA == 1 && t_primedB == 1;
            std::_Exit(unprimed.load() == 0 && callerOnce ? 0 : 97);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

std::atomic<int> g_ownedMade{0};
std::atomic<int> g_ownedGone{0};

struct SOwnedTable {
    SOwnedTable() { ++g_ownedMade; }
    ~SOwnedTable() { ++g_ownedGone; }
    std::vector<int> values;
};

// Made by the first table's destruction as its thread ends.
struct SOwnedLate {
    SOwnedLate() { ++g_ownedMade; }
    ~SOwnedLate() { ++g_ownedGone; }
};

struct SOwnedMaker {
    ~SOwnedMaker() { plat::thread::ThreadOwned<SOwnedLate>(); }
};

struct SOtherTag;

} // namespace

// A thread's own table: one per thread, the same at every use, apart for
// each tag, and destroyed when the thread ends (also one that a destructor
// made then); the main thread's lasts.
TEST(ThreadTest, ThreadOwnedTablesArePerThreadAndEndWithTheirThread)
{
    SOwnedTable& mine = plat::thread::ThreadOwned<SOwnedTable>();
    EXPECT_EQ(&mine, &plat::thread::ThreadOwned<SOwnedTable>());
    EXPECT_NE(static_cast<void*>(&plat::thread::ThreadOwned<std::vector<int>>()),
              static_cast<void*>(&plat::thread::ThreadOwned<std::vector<int>, SOtherTag>()));
    mine.values.push_back(7);
    const int madeBefore = g_ownedMade.load(), goneBefore = g_ownedGone.load();
    std::vector<std::thread> threads;
    std::atomic<int> shared{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            SOwnedTable& own = plat::thread::ThreadOwned<SOwnedTable>();
            if (&own == &mine || !own.values.empty())
                ++shared;
            own.values.assign(1000, 1);
            plat::thread::ThreadOwned<SOwnedMaker>();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(g_ownedMade.load() - madeBefore, 8);
    EXPECT_EQ(g_ownedGone.load() - goneBefore, 8);
    EXPECT_EQ(plat::thread::ThreadOwned<SOwnedTable>().values, std::vector<int>{7});
}
