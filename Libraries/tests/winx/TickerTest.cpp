/*
 * Checks timers that call their owner from the message loop of the thread, all driven by one
 * shared timer. The owner counts its ticks and can be told to throw or to stop its ticker during a
 * call. The tests run the loop for set times and compare the counts within loose bounds, as exact
 * timing depends on the machine.
 */
#include <winx/Ticker.h>

#include <env/Exception.h>
#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The index type picks the overload, so one owner can serve several tickers and tell them apart.
struct Owner {
    int ticks0 = 0;
    int ticks1 = 0;
    bool throwOnTick = false;
    winx::CTicker<0, Owner>* stopSelf = nullptr;

    void OnTik(winx::TickerIndex<0>)
    {
        // The count comes first, so a tick that stops its ticker or throws is still counted.
        ++ticks0;
        if (stopSelf)
            stopSelf->Stop();
        if (throwOnTick)
            throw env::CExceptionUser(L"tick failed", L"", L"TickerTest.cpp", 1);
    }
    void OnTik(winx::TickerIndex<1>) { ++ticks1; }
};

// Runs this thread's loop for the given time.
void RunLoop(int ms)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        loop.RunOnce(10);
}

} // namespace

TEST(Ticker, FiresByItsPeriodOnlyWhileTheLoopRuns)
{
    Owner owner;
    winx::CTicker<0, Owner> ticker(&owner);
    ASSERT_TRUE(ticker.Start(0.3));
    // Periods are given in seconds and kept in milliseconds: 0.3 becomes 300.
    EXPECT_EQ(ticker.GetPeriod(), 300);

    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(owner.ticks0, 0) << "nothing ticks while no loop runs";

    owner.ticks0 = 0;
    ticker.Start(0.3); // re-time from now
    RunLoop(1000);
    // A 300 ms period on a 100 ms timer: 2 or 3 calls in one second.
    EXPECT_GE(owner.ticks0, 2);
    // The upper bound leaves one tick to spare for uneven timing.
    EXPECT_LE(owner.ticks0, 4);

    ticker.Stop();
    EXPECT_FALSE(winx::CTicker_Base::HasSharedTimer()) << "the last stop kills the shared timer";
    const int before = owner.ticks0;
    RunLoop(400);
    EXPECT_EQ(owner.ticks0, before);
}

TEST(Ticker, RestartSuspendAndFailingTicks)
{
    Owner owner;
    winx::CTicker<0, Owner> t0(&owner);
    winx::CTicker<1, Owner> t1(&owner);
    t0.Start(0.25);
    EXPECT_EQ(t0.GetPeriod(), 250);
    // Starting a running ticker replaces its period; no Stop is needed between.
    t0.Start(5);
    EXPECT_EQ(t0.GetPeriod(), 5000);
    t0.Start(0.1);
    t1.Start(0.1);
    EXPECT_TRUE(winx::CTicker_Base::HasSharedTimer());

    // Suspending holds back the calls of both tickers, yet they stay started and go on after the
    // release without a new Start.
    winx::CTicker_Base::Suspend(true);
    RunLoop(350);
    EXPECT_EQ(owner.ticks0 + owner.ticks1, 0) << "suspended tickers are not called";
    winx::CTicker_Base::Suspend(false);

    int errors = 0;
    // The handler refers to the local error count, so it is removed below before the test ends.
    winx::SetTickerErrorHandlers([&](const env::CExceptionBase& e, winx::CTicker_Base&) {
        EXPECT_EQ(e.GetProblem(), L"tick failed");
        ++errors;
    }, nullptr);
    owner.throwOnTick = true;
    RunLoop(450);
    EXPECT_GE(errors, 2) << "a failing ticker keeps running";
    EXPECT_TRUE(t0.IsRunning());
    // The second ticker must get its ticks although the first one throws each time.
    EXPECT_GE(owner.ticks1, 2);
    winx::SetTickerErrorHandlers(nullptr, nullptr);
    owner.throwOnTick = false;

    // A ticker that stops itself ends that walk; it is never called again.
    owner.stopSelf = &t0;
    owner.ticks0 = 0;
    RunLoop(350);
    // 350 ms would give several ticks at a period of 100 ms, so a count of one shows that the stop
    // took effect at once.
    EXPECT_EQ(owner.ticks0, 1);
    EXPECT_FALSE(t0.IsRunning());
    t1.Stop();
}

TEST(Ticker, NameIsTheClassAndAddress)
{
    Owner owner;
    winx::CTicker<1, Owner> t(&owner);
    const std::wstring name = winx::GetTickerName(t);
    // Only the start of the class name is compared, as the spelling of the second template
    // argument may differ between compilers.
    EXPECT_EQ(name.rfind(L"winx::CTicker<1, ", 0), 0u) << name;
    EXPECT_NE(name.find(L" @ 0x"), std::wstring::npos) << name;
}
