// The process's one pool of worker threads. Work split into calls runs on
// the calling thread and on the workers a process-wide budget gives
// (RunOnWorkers, CWorkerGroup with CWorkerReservation); a side job runs on a
// thread of its own beside the caller (StartSideJob). The threads are
// started when first needed, park between tasks and end with the process;
// a forked child starts with none of its parent's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>

namespace plat::thread {

// Threads one piece of work may use, the caller's among them: the count set
// (0 clears it), else the processors this process may run on, at most 8.
void SetWorkerThreads(unsigned threads);
unsigned WorkerThreadCount();

// Workers taken from one budget for the whole process
// (WorkerThreadCount() - 1), so pieces of work run at the same time do not
// start more workers between them than one may; held for the reservation's
// life. Count() may be less than asked, or 0.
class CWorkerReservation {
public:
    explicit CWorkerReservation(unsigned wanted);
    ~CWorkerReservation();
    CWorkerReservation(const CWorkerReservation&) = delete;
    CWorkerReservation& operator=(const CWorkerReservation&) = delete;
    unsigned Count() const { return m_count.load(); }
    // Takes up to wanted more workers from what the budget has now (places
    // given back since); returns how many it took.
    unsigned Grow(unsigned wanted);
    // Gives one worker back to the budget early (a worker that has ended).
    void ReturnOne();
    // Whether the budget has a place left now.
    static bool BudgetLeft();

private:
    std::atomic<unsigned> m_count{0};
};

// One task given to several of the pool's workers, and waited for by the
// thread that gave it. The task must not throw.
class CWorkerGroup {
public:
    explicit CWorkerGroup(std::function<void()> task) : m_task(std::move(task)) {}
    // Joins.
    ~CWorkerGroup() { Join(); }
    CWorkerGroup(const CWorkerGroup&) = delete;
    CWorkerGroup& operator=(const CWorkerGroup&) = delete;

    // Queues the task count times for the workers, starting workers when
    // too few are parked (fewer when the system gives no more threads).
    // Copies there is no memory to queue are left for Join to count.
    void Start(unsigned count);
    // Takes back the copies of the task no worker has begun and waits for
    // the others to end; returns how many were taken back (or never queued).
    // A caller never waits for work that has not begun, so nested groups
    // cannot deadlock.
    unsigned Join();

private:
    friend class CWorkerPool;
    std::function<void()> m_task;
    // The owner's thread only. Whether anything was queued: a group that
    // never reached the pool, for want of memory to make it, has nothing to
    // join there, and its destructor must not try to make the pool again.
    bool m_started = false;
    // Copies Start found no memory to queue: Join counts them taken back,
    // so the owner runs them as it runs the ones no worker began.
    unsigned m_unqueued = 0;
    unsigned m_pending = 0; // queued or running; guarded by the pool's mutex
    std::condition_variable m_done;
};

// Calls work(i) for every i below count, on this thread and, when
// useWorkers, on the workers the budget gives besides (none when it is
// spent); returns when every call has returned. A call that throws does not
// stop the others; once all have returned, the failure of the lowest call
// that failed is thrown here.
void RunOnWorkers(size_t count, bool useWorkers, const std::function<void(size_t)>& work);

// The same for work that may throw: what each call throws is caught, and the
// failure of the lowest i that failed is given back (null when none did),
// for the caller to throw where one thread doing the calls in order would.
std::exception_ptr RunOnWorkersCatching(size_t count, bool useWorkers, const std::function<void(size_t)>& work);

// Runs the job on a parked thread of the pool, or on a new one when every
// thread is busy (outside the budget: the job mostly waits, for the disk),
// then ended (may be empty) on the same thread once it is counted parked
// again: a job started after ended has run never needs a new thread for
// want of this one. False when no thread could be made (nor memory found
// to queue the job): neither is run.
// Neither may throw.
bool StartSideJob(std::function<void()> job, std::function<void()> ended);

// One key of the thread library whose destructor is called with a thread's
// value as the thread ends. The key is deleted with this object (code that
// goes with a library its host unloads): values of threads still running
// then are left as they are, never handed to code that is gone.
class CThreadKey {
public:
    explicit CThreadKey(void (*destroy)(void*)) noexcept;
    ~CThreadKey();
    CThreadKey(const CThreadKey&) = delete;
    CThreadKey& operator=(const CThreadKey&) = delete;

    // False when the library had no key left (or the key is gone).
    bool Made() const noexcept { return m_made; }
    // The calling thread's value (null when none or not made).
    void* Get() const noexcept;
    // False when not made, or when the library found no room for the value.
    bool Set(void* value) noexcept;

private:
    unsigned m_key = 0;
    bool m_made = false;
};

namespace detail {
// An object handed to the thread that made it, destroyed when the thread
// ends (destroy frees it).
struct SThreadOwned {
    SThreadOwned* next = nullptr;
    void (*destroy)(SThreadOwned*) = nullptr;
};
// Adds the object to the calling thread's, through one key of the thread
// library (whose first slots need no memory); false when the thread could
// not record it.
bool KeepUntilThreadEnds(SThreadOwned* object) noexcept;
} // namespace detail

// The calling thread's own T (scratch tables kept by a thread), made on its
// first use there and destroyed when the thread ends; the main thread's
// lives as long as the process. A thread_local object with a destructor
// would have the C library record that destructor at its first use on a
// thread, and the C library ends the process when it has no memory for the
// record. This one is recorded without: its first use throws std::bad_alloc
// when memory runs out, an ordinary failure of whatever needed it. Tag
// names the table: a standard type (a vector) takes a tag of its unit's
// own, so that no two units share one.
template <class T, class Tag = T>
T& ThreadOwned()
{
    struct SBox final : detail::SThreadOwned {
        T value{};
    };
    // A plain pointer: nothing for the C library to record.
    static thread_local SBox* t_box = nullptr;
    if (t_box)
        return t_box->value;
    std::unique_ptr<SBox> box(new SBox());
    box->destroy = [](detail::SThreadOwned* object) {
        SBox* const owned = static_cast<SBox*>(object);
        if (t_box == owned)
            t_box = nullptr;
        delete owned;
    };
    if (!detail::KeepUntilThreadEnds(box.get()))
        throw std::bad_alloc();
    t_box = box.release();
    return t_box->value;
}

// A unit that keeps ThreadOwned tables on worker threads names a function
// that makes them all (AddThreadPrimer, at static initialisation); the
// pool's threads and the import's cell threads call PrimeThisThread as they
// start, while memory is still there, so that their first use, where
// memory runs out, finds them made. Up to 64 primers; more are ignored (the
// tables are then made on first use).
void AddThreadPrimer(void (*primer)()) noexcept;
// Runs, on this thread, the primers it has not run yet. A primer that finds
// no memory throws std::bad_alloc here; the primers after it are still to
// run.
void PrimeThisThread();

} // namespace plat::thread
