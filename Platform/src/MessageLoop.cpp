/*
 * Runs a message loop per thread, with queued messages and tasks, timers, and events that can be
 * waited for while the loop goes on working. Other threads post under the loop's mutex and wake it
 * through NotifyLocked; the owning thread takes work out in PumpPending and calls handlers with
 * the mutex released. Run, RunOnce, WaitForEvent and PumpUntil are built from PumpPending and
 * WaitForWork, and throw when called from another thread. When the thread ends, its loop is
 * detached and refuses further posts and timers.
 */
#include "plat/MessageLoop.h"
#include "plat/ProcessState.h"

#include <chrono>
#include <stdexcept>

namespace plat::thread {

namespace {

// Timers shorter than this run at this period, as thread timers always did.
constexpr uint32_t kMinimumPeriodMs = 10;

using Clock = std::chrono::steady_clock;

// The inverse of TickCount64; both count from the steady clock's epoch, so ticks can be used as
// wait deadlines.
Clock::time_point TimeFromTick(uint64_t tick) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(tick)));
}

// UINT64_MAX stands for no deadline, and the waiting code tests for it.
uint64_t Deadline(uint32_t timeoutMs) {
  return timeoutMs == CMessageLoop::kInfinite ? UINT64_MAX : TickCount64() + timeoutMs;
}

} // namespace

// Uses the steady clock, so changes to the system time do not disturb timers or timeouts.
uint64_t TickCount64() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// ---- events -------------------------------------------------------------------

CEvent::CEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

// Wakes threads blocked in Wait and loops registered through AddWaker. On an auto-reset event the
// first to consume it clears it, and the others go on waiting.
void CEvent::Set() {
  std::vector<std::function<void()>> wakers;
  {
    std::lock_guard lock(m_mutex);
    m_set = true;
    for (const auto& [id, w] : m_wakers) wakers.push_back(w);
  }
  m_cv.notify_all();
  // Outside the lock: a waker takes its loop's lock.
  for (const auto& w : wakers) w();
}

void CEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_set = false;
}

// Looks without consuming, so an auto-reset event stays set.
bool CEvent::IsSet() const {
  std::lock_guard lock(m_mutex);
  return m_set;
}

bool CEvent::TryConsume() {
  std::lock_guard lock(m_mutex);
  if (!m_set) return false;
  if (!m_manualReset) m_set = false;
  return true;
}

// Blocks the thread without handling messages; WaitForEvent is the form that keeps a loop running.
// The predicate absorbs spurious wake-ups, and a timeout of 0 just tests the event.
bool CEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  const auto ready = [this] { return m_set; };
  if (timeoutMs == CMessageLoop::kInfinite) m_cv.wait(lock, ready);
  else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return false;
  if (!m_manualReset) m_set = false;
  return true;
}

uint64_t CEvent::AddWaker(std::function<void()> waker) {
  std::lock_guard lock(m_mutex);
  const uint64_t id = m_nextWaker++;
  m_wakers.emplace(id, std::move(waker));
  return id;
}

// Set calls copies of the wakers after unlocking, so a waker may still run once after its removal
// and must not rely on its owner being alive.
void CEvent::RemoveWaker(uint64_t id) {
  std::lock_guard lock(m_mutex);
  m_wakers.erase(id);
}

// ---- the loop -----------------------------------------------------------------

struct CMessageLoop::CHolder {
  std::shared_ptr<CMessageLoop> loop;
  // Runs at thread end. Others may still share the loop, so it is detached here, not left to its
  // destructor.
  ~CHolder() {
    if (loop) loop->Detach();
  }
};

// The creating thread becomes the owner, so a loop has to be built on the thread that will run it.
CMessageLoop::CMessageLoop() : m_thread(std::this_thread::get_id()) {}

CMessageLoop::~CMessageLoop() = default;

std::shared_ptr<CMessageLoop> CMessageLoop::ForThisThreadShared() {
  // Prefers the process-wide function when it is present, so that modules can share one loop per
  // thread.
  if (&process_state::MessageLoopForThisThread) return process_state::MessageLoopForThisThread();
  return ForThisThreadOfModule();
}

std::shared_ptr<CMessageLoop> CMessageLoop::ForThisThreadOfModule() {
  thread_local CHolder holder;
  if (!holder.loop) holder.loop = std::shared_ptr<CMessageLoop>(new CMessageLoop());
  return holder.loop;
}

CMessageLoop& CMessageLoop::ForThisThread() { return *ForThisThreadShared(); }

void CMessageLoop::Detach() {
  // Runs as the thread ends, where nothing may need memory: an empty list
  // or map holds none.
  std::list<CPosted> queue;
  std::map<CTimerKey, CTimer> timers;
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock that Post and SetTimer also take, so nothing can be added after the
    // swaps.
    m_detached = true;
    queue.swap(m_queue);
    timers.swap(m_timers);
  }
  // Destroyed here, outside the lock: tasks may own things that post.
}

void CMessageLoop::CheckThread() const {
  if (!IsLoopThread()) throw std::logic_error("message loop used from a thread that does not own it");
}

// Must be entered with the lock held, and returns with it released. The hook runs unlocked so that
// it may call back into the loop, and the copied shared_ptr keeps it alive if SetWakeUpHandler
// replaces it meanwhile.
void CMessageLoop::NotifyLocked(std::unique_lock<std::mutex>& lock) {
  const auto hook = m_wakeUp;
  lock.unlock();
  m_cv.notify_all();
  if (hook && *hook) (*hook)();
}

// Can be called from any thread. The target is held as a bare pointer, so RemoveTarget must be
// called before it is destroyed.
bool CMessageLoop::Post(IMessageTarget* target, uint32_t msg, uint64_t wparam, int64_t lparam) {
  if (!target) return false;
  std::unique_lock lock(m_mutex);
  if (m_detached) return false;
  CPosted p;
  p.target = target;
  p.msg = msg;
  p.wparam = wparam;
  p.lparam = lparam;
  m_queue.push_back(std::move(p));
  NotifyLocked(lock);
  return true;
}

bool CMessageLoop::Post(std::function<void()> task) {
  if (!task) return false;
  std::unique_lock lock(m_mutex);
  if (m_detached) return false;
  CPosted p;
  p.task = std::move(task);
  m_queue.push_back(std::move(p));
  NotifyLocked(lock);
  return true;
}

// Allocates the queue node and stores the handler ahead of time, so that the matching Post needs
// no memory. An empty handler gives an empty reservation, which Post refuses.
CMessageLoop::CReservedPost CMessageLoop::Reserve(std::function<void(uint32_t, uint64_t, int64_t)> handler) {
  CReservedPost post;
  if (!handler) return post;
  post.m_entry.emplace_back();
  post.m_entry.back().handler = std::move(handler);
  return post;
}

bool CMessageLoop::Post(CReservedPost& post, uint32_t msg, uint64_t wparam, int64_t lparam) noexcept {
  if (post.m_entry.empty()) return false;
  std::unique_lock lock(m_mutex);
  if (m_detached) return false;
  CPosted& p = post.m_entry.front();
  p.msg = msg;
  p.wparam = wparam;
  p.lparam = lparam;
  // Splicing moves the node without allocating. The reservation is empty afterwards, so it can be
  // posted once; after a refusal by a detached loop it still holds its node.
  m_queue.splice(m_queue.end(), post.m_entry);
  // A wake-up hook that fails (a toolkit's own queue without memory) leaves
  // the message queued for the loop's next round.
  try {
    NotifyLocked(lock);
  } catch (...) {
  }
  return true;
}

void CMessageLoop::RemoveTarget(IMessageTarget* target) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_queue, [target](const CPosted& p) { return p.target == target; });
  std::erase_if(m_timers, [target](const auto& entry) { return entry.first.first == target; });
}

// Setting a timer with the same target and id replaces the period and restarts the count.
uint32_t CMessageLoop::SetTimer(IMessageTarget* target, uint32_t id, uint32_t periodMs) {
  if (!target) return 0;
  std::unique_lock lock(m_mutex);
  if (m_detached) return 0;
  CTimer& t = m_timers[{target, id}];
  t.target = target;
  t.id = id;
  t.period = std::max(periodMs, kMinimumPeriodMs);
  t.due = TickCount64() + t.period;
  t.callback.reset();
  // Wakes a loop that is already waiting, so that it takes the new due time into account.
  NotifyLocked(lock);
  return id;
}

uint32_t CMessageLoop::SetTimer(uint32_t periodMs, std::function<void(uint32_t)> callback) {
  if (!callback) return 0;
  std::unique_lock lock(m_mutex);
  if (m_detached) return 0;
  // Skips 0, which reports failure, and ids still in use. Callback timers are stored under a null
  // target, which keeps their ids apart from those of target timers.
  uint32_t id = m_nextTimerId;
  while (id == 0 || m_timers.count({nullptr, id})) ++id;
  m_nextTimerId = id + 1;
  CTimer& t = m_timers[{nullptr, id}];
  t.id = id;
  t.period = std::max(periodMs, kMinimumPeriodMs);
  t.due = TickCount64() + t.period;
  // Shared so that the copy PumpPending makes stays valid even if the callback kills its own
  // timer.
  t.callback = std::make_shared<std::function<void(uint32_t)>>(std::move(callback));
  NotifyLocked(lock);
  return id;
}

bool CMessageLoop::KillTimer(IMessageTarget* target, uint32_t id) {
  std::lock_guard lock(m_mutex);
  return m_timers.erase({target, id}) != 0;
}

bool CMessageLoop::KillTimer(uint32_t id) { return KillTimer(nullptr, id); }

// Gives nothing when no timer is set and 0 when one is already due.
std::optional<uint64_t> CMessageLoop::MillisecondsToNextTimer() const {
  std::lock_guard lock(m_mutex);
  if (m_timers.empty()) return std::nullopt;
  uint64_t due = UINT64_MAX;
  for (const auto& [key, t] : m_timers) due = std::min(due, t.due);
  const uint64_t now = TickCount64();
  return due <= now ? 0 : due - now;
}

size_t CMessageLoop::PumpPending() {
  CheckThread();
  size_t handled = 0;
  // Only what is queued now: messages posted by the handlers wait for the
  // next round, so a handler that reposts itself cannot starve the caller.
  size_t budget;
  {
    std::lock_guard lock(m_mutex);
    budget = m_queue.size();
  }
  while (budget--) {
    CPosted p;
    {
      std::lock_guard lock(m_mutex);
      // A handler that pumps the loop itself may have emptied the queue already, so the budget can
      // be too large.
      if (m_queue.empty()) break;
      p = std::move(m_queue.front());
      m_queue.pop_front();
    }
    if (p.task) p.task();
    else if (p.handler) p.handler(p.msg, p.wparam, p.lparam);
    else p.target->OnMessage(p.msg, p.wparam, p.lparam);
    ++handled;
  }

  const uint64_t now = TickCount64();
  // Keys are collected, not iterators, because handlers may add or remove timers while the due
  // ones are being fired.
  std::vector<CTimerKey> due;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& [key, t] : m_timers)
      if (t.due <= now) due.push_back(key);
  }
  for (const CTimerKey& key : due) {
    CTimer fire;
    {
      std::lock_guard lock(m_mutex);
      const auto it = m_timers.find(key);
      if (it == m_timers.end() || it->second.due > now) continue;  // killed or reset meanwhile
      CTimer& t = it->second;
      // A timer that fell behind fires once and starts a fresh period.
      t.due += t.period;
      // Due at 100 with period 50: at 120 the next is 150, which keeps the rhythm, but at 230 it
      // would be late again and becomes 280.
      if (t.due <= now) t.due = now + t.period;
      // Copied so that the handler runs without the lock and may set or kill timers.
      fire = t;
    }
    if (fire.callback) (*fire.callback)(fire.id);
    else fire.target->OnMessage(kTimerMessage, fire.id, 0);
    ++handled;
  }
  return handled;
}

// The caller must hold m_mutex. A pending quit counts as work, so waits return at once and the
// callers can see it.
bool CMessageLoop::HasWorkLocked(uint64_t now) const {
  if (!m_queue.empty() || m_quit || m_woken) return true;
  for (const auto& [key, t] : m_timers)
    if (t.due <= now) return true;
  return false;
}

// Sleeps until there is work, the event is set or the time is up, but handles nothing itself. The
// event's mutex is taken here inside the loop's; that cannot deadlock with Set, which calls wakers
// after releasing its own.
void CMessageLoop::WaitForWork(uint32_t waitMs, CEvent* event) {
  const uint64_t deadline = Deadline(waitMs);
  std::unique_lock lock(m_mutex);
  for (;;) {
    const uint64_t now = TickCount64();
    if (HasWorkLocked(now) || (event && event->IsSet()) || now >= deadline) break;
    uint64_t wakeAt = deadline;
    for (const auto& [key, t] : m_timers) wakeAt = std::min(wakeAt, t.due);
    // Without a deadline or timer the wait is open-ended, as UINT64_MAX milliseconds would
    // overflow the clock's type.
    if (wakeAt == UINT64_MAX) m_cv.wait(lock);
    else m_cv.wait_until(lock, TimeFromTick(wakeAt));
  }
  // Uses up the Wake request, so the next wait can sleep again.
  m_woken = false;
}

void CMessageLoop::RunIdle() {
  std::function<bool(long)> idle;
  {
    std::lock_guard lock(m_mutex);
    // Copied so that the handler runs unlocked and may replace itself.
    idle = m_idle;
  }
  if (!idle) return;
  for (long count = 0;; ++count) {
    {
      std::lock_guard lock(m_mutex);
      if (HasWorkLocked(TickCount64())) return;
    }
    // The handler gets a count rising from 0 and is called until it returns false or work arrives.
    if (!idle(count)) return;
  }
}

// Does one round and returns false once a quit has been taken. It waits at most waitMs, and only
// if the first pump found nothing to do.
bool CMessageLoop::RunOnce(uint32_t waitMs) {
  CheckThread();
  // As with the system's queue, a quit request is seen once the messages
  // posted before it are handled.
  const auto consumeQuit = [this] {
    std::lock_guard lock(m_mutex);
    const bool quit = m_quit && m_queue.empty();
    if (quit) m_quit = false;
    return quit;
  };
  if (consumeQuit()) return false;
  if (PumpPending() == 0) {
    RunIdle();
    WaitForWork(waitMs, nullptr);
    PumpPending();
  }
  return !consumeQuit();
}

// Returns the code given to Quit, after the messages queued before it are handled. The quit flag
// is cleared, so the loop can be run again.
int CMessageLoop::Run() {
  CheckThread();
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_quit && m_queue.empty()) {
        m_quit = false;
        return m_exitCode;
      }
    }
    if (PumpPending() == 0) {
      RunIdle();
      WaitForWork(kInfinite, nullptr);
    }
  }
}

bool CMessageLoop::WaitForEvent(CEvent& event, uint32_t timeoutMs) {
  CheckThread();
  std::weak_ptr<CMessageLoop> self = weak_from_this();
  // WaitForWork sleeps on the loop's condition variable, not the event's, so Set has to wake the
  // loop. The weak pointer covers a waker that runs after the loop is gone.
  const uint64_t waker = event.AddWaker([self] {
    if (auto loop = self.lock()) loop->Wake();
  });
  struct CUnregister {
    CEvent& event;
    uint64_t id;
    // Removes the waker on every way out, including an exception from a handler.
    ~CUnregister() { event.RemoveWaker(id); }
  } unregister{event, waker};

  const uint64_t deadline = Deadline(timeoutMs);
  for (;;) {
    if (event.TryConsume()) return true;
    PumpPending();
    // Tested again because the handlers just run may have set the event.
    if (event.TryConsume()) return true;
    const uint64_t now = TickCount64();
    {
      // A quit request ends the wait and stays for the outer loop.
      std::lock_guard lock(m_mutex);
      if (m_quit) return false;
    }
    if (now >= deadline) return false;
    // The remaining time is capped below kInfinite, so a finite wait is not taken for an endless
    // one.
    WaitForWork(deadline == UINT64_MAX ? kInfinite : static_cast<uint32_t>(std::min<uint64_t>(deadline - now, kInfinite - 1)),
                &event);
  }
}

// Runs the loop until the condition holds, and returns false on timeout or quit. The condition is
// called without the lock and is tested again after the loop wakes, so another thread that makes
// it true must also post or call Wake.
bool CMessageLoop::PumpUntil(const std::function<bool()>& condition, uint32_t timeoutMs) {
  CheckThread();
  const uint64_t deadline = Deadline(timeoutMs);
  for (;;) {
    if (condition()) return true;
    PumpPending();
    if (condition()) return true;
    const uint64_t now = TickCount64();
    {
      std::lock_guard lock(m_mutex);
      if (m_quit) return false;
    }
    if (now >= deadline) return false;
    WaitForWork(deadline == UINT64_MAX ? kInfinite : static_cast<uint32_t>(std::min<uint64_t>(deadline - now, kInfinite - 1)),
                nullptr);
  }
}

// May be called from any thread; a later call before the quit is taken replaces the exit code.
void CMessageLoop::Quit(int exitCode) {
  std::unique_lock lock(m_mutex);
  m_quit = true;
  m_exitCode = exitCode;
  NotifyLocked(lock);
}

void CMessageLoop::Wake() {
  std::unique_lock lock(m_mutex);
  // The flag keeps a wake-up that arrives before the loop has started to wait from being lost.
  m_woken = true;
  NotifyLocked(lock);
}

void CMessageLoop::SetIdleHandler(std::function<bool(long)> handler) {
  std::lock_guard lock(m_mutex);
  m_idle = std::move(handler);
}

void CMessageLoop::SetWakeUpHandler(std::function<void()> handler) {
  std::lock_guard lock(m_mutex);
  // An empty handler removes the hook.
  m_wakeUp = handler ? std::make_shared<std::function<void()>>(std::move(handler)) : nullptr;
}

} // namespace plat::thread
