// The per-thread message loop that stands in for the system's thread
// message queue: messages posted to a target from any thread are handled on
// the loop's thread in the order they were posted; thread timers fire from
// the loop on its thread (never while nobody runs the loop, and a timer that
// fell behind fires once, not once per missed period); an idle hook runs
// when the queue is empty. Tests run the loop by hand (RunOnce, PumpPending);
// a GUI program installs a wake-up hook that pokes its own event loop, which
// then calls PumpPending.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plat::thread {

// Milliseconds of a monotonic clock (not the wall clock), 64-bit.
uint64_t TickCount64();

// Message numbers the loop itself uses, and where programs' own begin.
constexpr uint32_t kTimerMessage = 0x0113;
constexpr uint32_t kUserMessage = 0x0400;
constexpr uint32_t kAppMessage = 0x8000;

class IMessageTarget {
public:
  virtual void OnMessage(uint32_t msg, uint64_t wparam, int64_t lparam) = 0;

protected:
  ~IMessageTarget() = default;
};

class CMessageLoop;

// A manual- or auto-reset event that a message loop can wait for while it
// keeps handling messages (CMessageLoop::WaitForEvent), or a plain thread can
// wait for (Wait).
class CEvent {
public:
  explicit CEvent(bool manualReset = true, bool initiallySet = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // Waits without handling messages; true when the event was set (an
  // auto-reset event is reset by the successful wait).
  bool Wait(uint32_t timeoutMs);

private:
  friend class CMessageLoop;
  // Consumes the signal (auto-reset) when set.
  bool TryConsume();
  uint64_t AddWaker(std::function<void()> waker);
  void RemoveWaker(uint64_t id);

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_manualReset;
  bool m_set;
  uint64_t m_nextWaker = 1;
  std::map<uint64_t, std::function<void()>> m_wakers;
};

class CMessageLoop : public std::enable_shared_from_this<CMessageLoop> {
  // One queued message: a task, a handler given the message, or a target's.
  struct CPosted {
    IMessageTarget* target = nullptr;
    uint32_t msg = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    std::function<void()> task;
    std::function<void(uint32_t, uint64_t, int64_t)> handler;
  };

public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

  // A message whose place in a queue is made beforehand, so that sending it
  // needs no memory: the last word of a worker that may find none left.
  // Made by Reserve, sent once by Post(CReservedPost&, ...).
  class CReservedPost {
  public:
    CReservedPost() = default;
    // False once sent, or when nothing was reserved.
    bool IsReady() const noexcept { return !m_entry.empty(); }

  private:
    friend class CMessageLoop;
    std::list<CPosted> m_entry;
  };
  // Takes the memory the message will need (std::bad_alloc when there is
  // none); the handler runs on the loop's thread with what is sent.
  static CReservedPost Reserve(std::function<void(uint32_t msg, uint64_t wparam, int64_t lparam)> handler);

  // The calling thread's loop, made on first use. It stops accepting posts
  // when the thread ends.
  static CMessageLoop& ForThisThread();
  // The same as a shared pointer, for other threads that post to it later.
  // Where the shared component library is linked, the loop is the one of
  // the process's component library, so a client and the SDK meet one loop.
  static std::shared_ptr<CMessageLoop> ForThisThreadShared();
  // The loop kept by this module itself (the component library's own).
  static std::shared_ptr<CMessageLoop> ForThisThreadOfModule();

  ~CMessageLoop();
  CMessageLoop(const CMessageLoop&) = delete;
  CMessageLoop& operator=(const CMessageLoop&) = delete;

  // From any thread. False when the loop's thread has ended. The target must
  // outlive its queued messages or be removed with RemoveTarget first.
  bool Post(IMessageTarget* target, uint32_t msg, uint64_t wparam = 0, int64_t lparam = 0);
  bool Post(std::function<void()> task);
  // From any thread, without allocating: queues the reserved message in its
  // turn among the others. False when it was sent already or the loop's
  // thread has ended (the reservation is then kept, unsent).
  bool Post(CReservedPost& post, uint32_t msg, uint64_t wparam = 0, int64_t lparam = 0) noexcept;
  // Drops queued messages and timers of a target (from any thread).
  void RemoveTarget(IMessageTarget* target);

  // Thread timers. With a target: the target receives kTimerMessage with the
  // id as wparam every periodMs; setting an existing (target, id) again
  // restarts it with the new period. With a callback: a new id is returned.
  // From any thread; the timer fires on the loop's thread.
  uint32_t SetTimer(IMessageTarget* target, uint32_t id, uint32_t periodMs);
  uint32_t SetTimer(uint32_t periodMs, std::function<void(uint32_t id)> callback);
  bool KillTimer(IMessageTarget* target, uint32_t id);
  bool KillTimer(uint32_t id);
  // Milliseconds until the next timer is due (0 when one is due now); nullopt
  // without timers. For an external loop that schedules its own wake-up.
  std::optional<uint64_t> MillisecondsToNextTimer() const;

  // The loop's own thread only (std::logic_error otherwise).
  // Handles the messages queued now and the timers due now; returns how many.
  size_t PumpPending();
  // Handles what is ready; when nothing was, runs the idle hook, waits up to
  // waitMs for a message or timer and handles it. False once Quit was asked
  // (the request is consumed).
  bool RunOnce(uint32_t waitMs);
  // Runs until Quit; returns its exit code.
  int Run();
  // Pumps messages until the event is set or the time is up; true when set.
  bool WaitForEvent(CEvent& event, uint32_t timeoutMs);
  // Pumps messages until the condition holds or the time is up. A condition
  // changed by another thread must be followed by Wake() there.
  bool PumpUntil(const std::function<bool()>& condition, uint32_t timeoutMs);

  // From any thread. Run and RunOnce see the request once the messages
  // posted before it are handled; waits (WaitForEvent, PumpUntil) end at once
  // and leave the request for the outer loop.
  void Quit(int exitCode = 0);
  void Wake();

  // Called while the queue is empty with a count from 0 that restarts after
  // each handled message; returning true asks for another call.
  void SetIdleHandler(std::function<bool(long idleCount)> handler);
  // Called from whatever thread posts, sets a timer, quits or wakes, so an
  // external event loop can be made to call PumpPending. Must not block.
  void SetWakeUpHandler(std::function<void()> handler);

  bool IsLoopThread() const { return std::this_thread::get_id() == m_thread; }

private:
  CMessageLoop();
  struct CHolder;

  struct CTimer {
    IMessageTarget* target = nullptr;
    uint32_t id = 0;
    uint32_t period = 0;
    uint64_t due = 0;
    std::shared_ptr<std::function<void(uint32_t)>> callback;
  };
  using CTimerKey = std::pair<IMessageTarget*, uint32_t>;

  void CheckThread() const;
  void NotifyLocked(std::unique_lock<std::mutex>& lock);
  bool HasWorkLocked(uint64_t now) const;
  void WaitForWork(uint32_t waitMs, CEvent* event);
  void RunIdle();
  void Detach();

  const std::thread::id m_thread;
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  // A list, so that a reserved message joins it without allocating.
  std::list<CPosted> m_queue;
  std::map<CTimerKey, CTimer> m_timers;
  uint32_t m_nextTimerId = 1;
  bool m_quit = false;
  int m_exitCode = 0;
  bool m_woken = false;
  bool m_detached = false;
  std::function<bool(long)> m_idle;
  std::shared_ptr<std::function<void()>> m_wakeUp;
};

} // namespace plat::thread
