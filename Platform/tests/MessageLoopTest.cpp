/*
 * Exercises a message loop that belongs to one thread: posts from other threads, timers, waits,
 * quitting, and the idle and wake-up hooks. Messages and timers are handled only while the owning
 * thread is inside a pumping call such as Run, RunOnce, PumpPending or WaitForEvent; other threads
 * post through a shared pointer. Apart from the first test, which gives its loop a thread of its
 * own, the tests share the main test thread's loop, so each has to leave it without timers, hooks
 * or queued work.
 */
#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace plat::thread;

namespace {

struct CReceived {
  std::thread::id thread;
  uint32_t msg;
  uint64_t wparam;
  int64_t lparam;
};

// Logs each delivery with the thread it arrived on. The mutex covers deliveries and reads from
// different threads. The loop is handed a bare pointer, so a recorder must outlive its pending
// messages and timers or be taken out with RemoveTarget.
class CRecorder : public IMessageTarget {
public:
  void OnMessage(uint32_t msg, uint64_t wparam, int64_t lparam) override {
    std::lock_guard lock(m_mutex);
    m_received.push_back({std::this_thread::get_id(), msg, wparam, lparam});
  }
  // Returns a copy, so callers can loop over it without holding the lock.
  std::vector<CReceived> Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
  }
  // Takes no lock itself: Received() does, and locking this non-recursive mutex twice would
  // deadlock.
  size_t Count(uint32_t msg) const {
    size_t n = 0;
    for (const auto& r : Received()) n += r.msg == msg;
    return n;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<CReceived> m_received;
};

// Runs the loop for about the given time.
void RunFor(CMessageLoop& loop, uint64_t ms) {
  const uint64_t end = TickCount64() + ms;
  while (TickCount64() < end) loop.RunOnce(static_cast<uint32_t>(end - TickCount64()));
}

} // namespace

TEST(MessageLoop, PostsFromOtherThreadsArriveOnTheLoopThreadInOrder) {
  CRecorder target;
  // A loop belongs to the thread that asks for it, so the runner must create it and hand it over.
  // The promise also makes the test wait until there is a loop to post to.
  std::promise<std::shared_ptr<CMessageLoop>> ready;
  std::thread::id loopThread;
  int exitCode = -1;
  std::thread runner([&] {
    loopThread = std::this_thread::get_id();
    ready.set_value(CMessageLoop::ForThisThreadShared());
    exitCode = CMessageLoop::ForThisThread().Run();
  });
  const std::shared_ptr<CMessageLoop> loop = ready.get_future().get();

  constexpr int kProducers = 3, kEach = 500;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&, p] {
      // The message number names the producer, wparam carries the sequence number and lparam its
      // negative, which shows that the sign survives.
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(loop->Post(&target, kUserMessage + p, i, -i));
    });
  for (auto& t : producers) t.join();
  // Comes after the joins, so all 1500 posts have been made before the quit request. The size
  // check below requires that they are still delivered before Run returns.
  loop->Quit(7);
  runner.join();

  EXPECT_EQ(exitCode, 7);
  const auto received = target.Received();
  ASSERT_EQ(received.size(), size_t{kProducers * kEach});
  // Order is promised only within one producer, so each has its own counter of the value expected
  // next. The asserts on p come before it is used as an index.
  int next[kProducers] = {};
  for (const auto& r : received) {
    EXPECT_EQ(r.thread, loopThread);
    const int p = static_cast<int>(r.msg - kUserMessage);
    ASSERT_GE(p, 0);
    ASSERT_LT(p, kProducers);
    EXPECT_EQ(r.wparam, static_cast<uint64_t>(next[p]));
    EXPECT_EQ(r.lparam, -next[p]);
    ++next[p];
  }
  // Its thread is gone: the loop refuses further posts.
  EXPECT_FALSE(loop->Post(&target, kUserMessage));
  EXPECT_FALSE(loop->Post([] {}));
}

TEST(MessageLoop, TimerFiresOnlyWhileTheLoopRunsAndDoesNotCatchUp) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  CRecorder target;
  // The timer id, 42, arrives as wparam of the timer message.
  loop.SetTimer(&target, 42, 100);
  RunFor(loop, 1000);
  const size_t whileRunning = target.Count(kTimerMessage);
  // About ten periods; generous bounds for a loaded machine.
  EXPECT_GE(whileRunning, 4u);
  EXPECT_LE(whileRunning, 11u);
  for (const auto& r : target.Received()) EXPECT_EQ(r.wparam, 42u);

  // Not running: nothing fires, however long.
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  EXPECT_EQ(target.Count(kTimerMessage), whileRunning);
  // An overdue timer reports 0 milliseconds; nullopt, expected at the end, means no timer is set.
  EXPECT_EQ(loop.MillisecondsToNextTimer(), std::optional<uint64_t>(0));
  // Four periods were missed; one pump fires the timer once.
  EXPECT_EQ(loop.PumpPending(), 1u);
  EXPECT_EQ(target.Count(kTimerMessage), whileRunning + 1);

  EXPECT_TRUE(loop.KillTimer(&target, 42));
  EXPECT_FALSE(loop.KillTimer(&target, 42));
  RunFor(loop, 300);
  EXPECT_EQ(target.Count(kTimerMessage), whileRunning + 1);
  EXPECT_EQ(loop.MillisecondsToNextTimer(), std::nullopt);
}

TEST(MessageLoop, CallbackTimersAndResettingATimer) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  int fired = 0;
  uint32_t firedId = 0;
  // Without a target, the loop picks the id itself and passes it to the callback. The lambda
  // refers to locals, so the timer must be killed before the test returns.
  const uint32_t id = loop.SetTimer(50, [&](uint32_t tid) {
    ++fired;
    firedId = tid;
  });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(loop.PumpUntil([&] { return fired >= 2; }, 5000));
  EXPECT_EQ(firedId, id);
  EXPECT_TRUE(loop.KillTimer(id));

  // Setting an existing (target, id) again replaces it: one timer, new period.
  CRecorder target;
  loop.SetTimer(&target, 1, 60000);
  // If the 60-second period had stayed in force, the five-second wait below would run out.
  loop.SetTimer(&target, 1, 20);
  EXPECT_TRUE(loop.PumpUntil([&] { return target.Count(kTimerMessage) >= 1; }, 5000));
  // Removing the target also drops its timers, which must happen before the local recorder is
  // destroyed.
  loop.RemoveTarget(&target);
  EXPECT_EQ(loop.MillisecondsToNextTimer(), std::nullopt);
}

TEST(MessageLoop, HandlersRepostingThemselvesDoNotStarveThePump) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  int runs = 0;
  // The function posts itself again each time it runs. A pump handles only what was queued when it
  // began, so each of the two calls below reports one message and returns.
  std::function<void()> again = [&] {
    ++runs;
    loop.Post(again);
  };
  loop.Post(again);
  EXPECT_EQ(loop.PumpPending(), 1u);
  EXPECT_EQ(loop.PumpPending(), 1u);
  EXPECT_EQ(runs, 2);
  // Dropping what is left so the next tests start with an empty queue.
  loop.Post([&] { runs = -1000; });
  std::function<void()> stop = [] {};
  // The copy still queued now reposts an empty function, which ends the chain. The first pump runs
  // that copy and then sets runs to -1000; the second clears out the empty function.
  again = stop;
  loop.PumpPending();
  loop.PumpPending();
  EXPECT_LT(runs, 0);
}

TEST(MessageLoop, WaitForEventKeepsHandlingMessages) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  const auto shared = CMessageLoop::ForThisThreadShared();
  CRecorder target;
  // False makes the event auto-reset: a successful wait clears it. The manual one further down
  // starts set and stays set through waits until Reset.
  CEvent done(false);
  std::thread worker([&] {
    for (int i = 0; i < 10; ++i) shared->Post(&target, kUserMessage, i);
    done.Set();
  });
  EXPECT_TRUE(loop.WaitForEvent(done, 10000));
  worker.join();
  // The messages posted before the event were handled while waiting, or are
  // handled now; the auto-reset event is consumed.
  loop.PumpPending();
  EXPECT_EQ(target.Count(kUserMessage), 10u);
  EXPECT_FALSE(done.IsSet());
  EXPECT_FALSE(loop.WaitForEvent(done, 30));

  CEvent manual(true, true);
  EXPECT_TRUE(loop.WaitForEvent(manual, 0));
  EXPECT_TRUE(manual.IsSet());
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
}

TEST(MessageLoop, QuitEndsWaitsAndRunOnce) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  CEvent never;
  // Posted, not called directly, so that the quit request arrives while the wait below is already
  // pumping. Nothing sets the event, so with no time limit only the quit can end that wait.
  loop.Post([&] { loop.Quit(3); });
  EXPECT_FALSE(loop.WaitForEvent(never, CMessageLoop::kInfinite));
  // The request stays for the outer loop, which consumes it.
  EXPECT_FALSE(loop.RunOnce(0));
  // The previous call returned false and used up the request, so the loop works normally again.
  EXPECT_TRUE(loop.RunOnce(0));
  loop.Post([&] { loop.Quit(5); });
  EXPECT_EQ(loop.Run(), 5);
}

TEST(MessageLoop, IdleHookRunsWhenTheQueueIsEmpty) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  std::vector<long> counts;
  loop.SetIdleHandler([&](long count) {
    counts.push_back(count);
    // The hook is called again for as long as it returns true: counts 0 and 1 ask for more, 2 does
    // not, giving three calls.
    return count < 2;  // asks for two more calls
  });
  loop.RunOnce(0);
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2}));
  // With a message waiting, the pump handles it and the hook is not called.
  counts.clear();
  loop.Post([] {});
  loop.RunOnce(0);
  EXPECT_TRUE(counts.empty());
  // Work that arrives stops the idle calls.
  counts.clear();
  // This hook always asks for more, so only the message it posts at count 1 can end the sequence.
  loop.SetIdleHandler([&](long count) {
    counts.push_back(count);
    if (count == 1) loop.Post([] {});
    return true;
  });
  loop.RunOnce(0);
  EXPECT_EQ(counts, (std::vector<long>{0, 1}));
  // The loop outlives this test, while the hook refers to the local counts.
  loop.SetIdleHandler(nullptr);
}

TEST(MessageLoop, WakeUpHookLetsAnExternalLoopDriveIt) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  const auto shared = CMessageLoop::ForThisThreadShared();
  // Atomic because the hook runs off the loop thread: that thread is blocked in join() while the
  // post is made, yet the poke has been counted by the time join returns.
  std::atomic<int> pokes{0};
  loop.SetWakeUpHandler([&] { ++pokes; });
  CRecorder target;
  std::thread poster([&] { shared->Post(&target, kAppMessage, 1, 2); });
  poster.join();
  EXPECT_GE(pokes.load(), 1);
  // The external loop answers a poke by pumping.
  EXPECT_EQ(loop.PumpPending(), 1u);
  ASSERT_EQ(target.Received().size(), 1u);
  EXPECT_EQ(target.Received()[0].msg, kAppMessage);
  loop.SetWakeUpHandler(nullptr);
}

TEST(MessageLoop, RemovedTargetsGetNothingMore) {
  CMessageLoop& loop = CMessageLoop::ForThisThread();
  CRecorder gone, stays;
  loop.Post(&gone, kUserMessage);
  loop.Post(&stays, kUserMessage);
  // The target now has both a queued message and a 10 ms timer. Running for 50 ms afterwards would
  // let the timer fire several times if RemoveTarget had missed it.
  loop.SetTimer(&gone, 9, 10);
  loop.RemoveTarget(&gone);
  RunFor(loop, 50);
  EXPECT_TRUE(gone.Received().empty());
  EXPECT_EQ(stays.Received().size(), 1u);
  EXPECT_FALSE(loop.Post(nullptr, kUserMessage));
}

TEST(MessageLoop, OnlyTheOwningThreadPumps) {
  const auto shared = CMessageLoop::ForThisThreadShared();
  std::thread other([&] {
    EXPECT_FALSE(shared->IsLoopThread());
    // A pump from a foreign thread throws and handles nothing, whereas posting from one is
    // allowed.
    EXPECT_THROW(shared->PumpPending(), std::logic_error);
    EXPECT_THROW(shared->RunOnce(0), std::logic_error);
    // Every thread has its own loop.
    EXPECT_NE(&CMessageLoop::ForThisThread(), shared.get());
  });
  other.join();
  EXPECT_TRUE(shared->IsLoopThread());
}

TEST(MessageLoop, TickCountIsMonotonic) {
  uint64_t last = TickCount64();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = TickCount64();
    // Equal readings are normal, since many of these calls fall within the same millisecond.
    EXPECT_GE(now, last);
    last = now;
  }
}
