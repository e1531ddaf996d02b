#include <plat/Thread.h>

#include <plat/Processors.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

namespace plat::thread {

namespace {

constexpr unsigned kMaxWorkerThreads = 8;

std::atomic<unsigned>& WorkerThreadSetting()
{
    static std::atomic<unsigned> threads{0};
    return threads;
}

std::atomic<unsigned>& WorkersReserved()
{
    static std::atomic<unsigned> reserved{0};
    return reserved;
}

constexpr size_t kMaxThreadPrimers = 64;

// Filled at static initialisation, read by any thread: fixed storage, so a
// registration needs no memory.
std::atomic<void (*)()> g_threadPrimers[kMaxThreadPrimers];
std::atomic<size_t> g_threadPrimerCount{0};

// A plain counter: no destructor, so nothing to register for it.
thread_local size_t t_primersRun = 0;

// Each thread's ThreadOwned objects, a list under one key of the thread
// library, destroyed as the thread ends (the key's destructor; objects a
// destructor makes are taken on the library's next round).
void EndThreadOwned(void* head)
{
    auto* object = static_cast<detail::SThreadOwned*>(head);
    while (object) {
        detail::SThreadOwned* const next = object->next;
        object->destroy(object);
        object = next;
    }
}

CThreadKey g_threadOwnedKey(&EndThreadOwned);

} // namespace

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned));

CThreadKey::CThreadKey(void (*destroy)(void*)) noexcept
{
    pthread_key_t key{};
    m_made = pthread_key_create(&key, destroy) == 0;
    m_key = static_cast<unsigned>(key);
}

CThreadKey::~CThreadKey()
{
    if (m_made)
        pthread_key_delete(static_cast<pthread_key_t>(m_key));
    m_made = false;
}

void* CThreadKey::Get() const noexcept
{
    return m_made ? pthread_getspecific(static_cast<pthread_key_t>(m_key)) : nullptr;
}

bool CThreadKey::Set(void* value) noexcept
{
    return m_made && pthread_setspecific(static_cast<pthread_key_t>(m_key), value) == 0;
}

bool detail::KeepUntilThreadEnds(SThreadOwned* object) noexcept
{
    // Without a key (none left, or gone at the end) the object is kept for
    // the process.
    if (!g_threadOwnedKey.Made())
        return true;
    object->next = static_cast<SThreadOwned*>(g_threadOwnedKey.Get());
    return g_threadOwnedKey.Set(object);
}

void AddThreadPrimer(void (*primer)()) noexcept
{
    if (!primer)
        return;
    const size_t slot = g_threadPrimerCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < slot && i < kMaxThreadPrimers; ++i)
        if (g_threadPrimers[i].load(std::memory_order_acquire) == primer)
            return;
    const size_t taken = g_threadPrimerCount.fetch_add(1, std::memory_order_acq_rel);
    if (taken >= kMaxThreadPrimers) {
        g_threadPrimerCount.store(kMaxThreadPrimers, std::memory_order_release);
        return;
    }
    g_threadPrimers[taken].store(primer, std::memory_order_release);
}

void PrimeThisThread()
{
    const size_t count = std::min(g_threadPrimerCount.load(std::memory_order_acquire), kMaxThreadPrimers);
    while (t_primersRun < count) {
        void (*primer)() = g_threadPrimers[t_primersRun].load(std::memory_order_acquire);
        if (primer)
            primer();
        ++t_primersRun;
    }
}

void SetWorkerThreads(unsigned threads)
{
    WorkerThreadSetting().store(threads, std::memory_order_relaxed);
}

unsigned WorkerThreadCount()
{
    const unsigned set = WorkerThreadSetting().load(std::memory_order_relaxed);
    if (set != 0)
        return set;
    // The processors this process may run on, asked once.
    static const unsigned processors = std::clamp(proc::AllowedProcessorCount(), 1u, kMaxWorkerThreads);
    return processors;
}

// ---------------------------------------------------------------- budget

CWorkerReservation::CWorkerReservation(unsigned wanted)
{
    Grow(wanted);
}

unsigned CWorkerReservation::Grow(unsigned wanted)
{
    const unsigned budget = WorkerThreadCount() - 1;
    std::atomic<unsigned>& reserved = WorkersReserved();
    unsigned now = reserved.load();
    unsigned count = 0;
    do {
        count = std::min(wanted, budget > now ? budget - now : 0u);
    } while (count != 0 && !reserved.compare_exchange_weak(now, now + count));
    m_count.fetch_add(count);
    return count;
}

CWorkerReservation::~CWorkerReservation()
{
    WorkersReserved().fetch_sub(m_count.load());
}

void CWorkerReservation::ReturnOne()
{
    unsigned count = m_count.load();
    while (count != 0 && !m_count.compare_exchange_weak(count, count - 1)) {
    }
    if (count != 0)
        WorkersReserved().fetch_sub(1);
}

bool CWorkerReservation::BudgetLeft()
{
    return WorkersReserved().load(std::memory_order_relaxed) < WorkerThreadCount() - 1;
}

// ---------------------------------------------------------------- pool

// The pool's threads. One is started for a group's task only when no
// thread is parked, and while fewer than the budget serve groups; tasks it
// cannot run yet are taken back by their groups. A side job always gets a
// thread: a parked one, else a new one. The pool joins its threads when the
// process ends; a forked child forgets the parent's (they do not exist
// there).
class CWorkerPool {
public:
    static CWorkerPool& Get()
    {
        static CWorkerPool pool;
        return pool;
    }

    CWorkerPool()
    {
        Current().store(this);
        static const bool registered = [] {
            return pthread_atfork(&CWorkerPool::BeforeFork, &CWorkerPool::AfterForkParent,
                                  &CWorkerPool::AfterForkChild) == 0;
        }();
        (void)registered;
    }

    ~CWorkerPool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        Current().store(nullptr);
    }

    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    void Start(CWorkerGroup& group, unsigned count)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Counted as each is queued: a queue that cannot grow leaves no
            // copy counted that a join would wait for in vain.
            // A queue without memory to grow takes fewer: the rest are the
            // owner's, as if taken back at its join.
            for (unsigned i = 0; i < count; ++i) {
                try {
                    m_queue.push_back(SEntry{&group, {}, {}});
                } catch (const std::bad_alloc&) {
                    group.m_unqueued += count - i;
                    break;
                }
                ++group.m_pending;
                group.m_started = true;
            }
            const size_t limit = WorkerThreadCount() - 1;
            while (m_queue.size() > m_parked && m_threads.size() - m_onSideJobs < limit) {
                if (!StartThread())
                    break; // the group's owner takes back what is left
            }
        }
        if (count == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }

    unsigned Join(CWorkerGroup& group)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t before = m_queue.size();
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [&group](const SEntry& entry) { return entry.group == &group; }),
                      m_queue.end());
        const auto taken = static_cast<unsigned>(before - m_queue.size());
        group.m_pending -= taken;
        group.m_done.wait(lock, [&] { return group.m_pending == 0; });
        return taken;
    }

    bool StartSide(std::function<void()> job, std::function<void()> ended)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            try {
                m_queue.push_back(SEntry{nullptr, std::move(job), std::move(ended)});
            } catch (const std::bad_alloc&) {
                return false; // no room to queue it: the caller runs it
            }
            if (m_queue.size() > m_parked && !StartThread()) {
                // Nothing took the job while the lock was held.
                m_queue.pop_back();
                return false;
            }
        }
        m_wake.notify_one();
        return true;
    }

private:
    // A group's task (group set) or a side job and what follows it.
    struct SEntry {
        CWorkerGroup* group;
        std::function<void()> job;
        std::function<void()> ended;
    };

    static std::atomic<CWorkerPool*>& Current()
    {
        static std::atomic<CWorkerPool*> current{nullptr};
        return current;
    }

    // Under the lock; counted as parked from the start. No thread made is
    // no thread, whether the system gives none or memory runs out for its
    // state or its handle: the callers take back what it would have run.
    bool StartThread()
    {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (...) {
            return false;
        }
        ++m_parked;
        return true;
    }

    // Before a task: a primer that finds no memory leaves its objects to
    // their first use, where the task's own failure handling sees it.
    static void PrimeQuietly() noexcept
    {
        try {
            PrimeThisThread();
        } catch (...) {
        }
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            SEntry entry = std::move(m_queue.front());
            m_queue.pop_front();
            --m_parked;
            if (entry.group) {
                lock.unlock();
                PrimeQuietly();
                entry.group->m_task();
                lock.lock();
                ++m_parked;
                // Under the lock: the group may end as soon as it is released.
                if (--entry.group->m_pending == 0)
                    entry.group->m_done.notify_all();
            } else {
                ++m_onSideJobs;
                lock.unlock();
                PrimeQuietly();
                entry.job();
                // What the job holds goes here, before the thread parks.
                entry.job = nullptr;
                lock.lock();
                --m_onSideJobs;
                ++m_parked;
                if (entry.ended) {
                    lock.unlock();
                    entry.ended();
                    entry.ended = nullptr;
                    lock.lock();
                }
            }
        }
    }

    // The pool's lock is held over fork, so the child's copy is consistent.
    static void BeforeFork()
    {
        if (CWorkerPool* pool = Current().load())
            pool->m_mutex.lock();
    }
    static void AfterForkParent()
    {
        if (CWorkerPool* pool = Current().load())
            pool->m_mutex.unlock();
    }
    static void AfterForkChild()
    {
        CWorkerPool* pool = Current().load();
        if (!pool)
            return;
        // The handles of threads the child does not have are kept, never
        // joined; the queued tasks belong to the parent's threads, and so
        // does what their jobs hold (left allocated, never run nor freed).
        new std::vector<std::thread>(std::move(pool->m_threads));
        pool->m_threads.clear();
        new std::deque<SEntry>(std::move(pool->m_queue));
        pool->m_queue.clear();
        // The wake-up still counts the parent's parked threads among its
        // waiters: waking through it would wait for them or lose the call, so
        // the child starts a fresh one (the old one is left as it lies).
        new (&pool->m_wake) std::condition_variable();
        pool->m_parked = 0;
        pool->m_onSideJobs = 0;
        pool->m_mutex.unlock();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<SEntry> m_queue;
    std::vector<std::thread> m_threads;
    size_t m_parked = 0;
    size_t m_onSideJobs = 0;
    bool m_ending = false;
};

void CWorkerGroup::Start(unsigned count)
{
    if (count == 0)
        return;
    CWorkerPool* pool = nullptr;
    try {
        pool = &CWorkerPool::Get();
    } catch (const std::bad_alloc&) {
        // No memory for the pool itself (made on its first use): every copy
        // is the owner's.
        m_unqueued += count;
        return;
    }
    pool->Start(*this, count);
}

unsigned CWorkerGroup::Join()
{
    const unsigned unqueued = std::exchange(m_unqueued, 0);
    return (m_started ? CWorkerPool::Get().Join(*this) : 0) + unqueued;
}

bool StartSideJob(std::function<void()> job, std::function<void()> ended)
{
    try {
        return CWorkerPool::Get().StartSide(std::move(job), std::move(ended));
    } catch (const std::bad_alloc&) {
        // No memory for the pool itself (made on its first use): no thread.
        return false;
    }
}

void RunOnWorkers(size_t count, bool useWorkers, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    // A call that throws (memory running out where nothing else can) must
    // not end a worker, and with it the process: its failure is kept, the
    // other calls are still made (calls may wait for each other), and the
    // lowest call's failure is thrown here once all have returned.
    std::mutex failureLock;
    size_t failedCall = count;
    std::exception_ptr failure;
    const auto call = [&](size_t i) noexcept {
        try {
            work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (i < failedCall) {
                failedCall = i;
                failure = std::current_exception();
            }
        }
    };
    const auto run = [&] {
        for (size_t i = next++; i < count; i = next++)
            call(i);
    };
    if (!useWorkers || count < 2) {
        run();
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    const auto wanted = static_cast<unsigned>(std::min<size_t>(WorkerThreadCount() - 1, count - 1));
    CWorkerReservation workers(wanted);
    CWorkerGroup group(run);
    group.Start(workers.Count());
    // Places the budget gets back while this runs (threads of other work
    // that end, such as the decoders of a record pass) join the calls left:
    // looked for between calls, one load when the budget is spent.
    for (size_t i = next++; i < count; i = next++) {
        call(i);
        if (workers.Count() < wanted && next.load(std::memory_order_relaxed) + 1 < count &&
            CWorkerReservation::BudgetLeft())
            group.Start(workers.Grow(wanted - workers.Count()));
    }
    group.Join();
    if (failure)
        std::rethrow_exception(failure);
}

std::exception_ptr RunOnWorkersCatching(size_t count, bool useWorkers, const std::function<void(size_t)>& work)
{
    std::vector<std::exception_ptr> failures(count);
    RunOnWorkers(count, useWorkers, [&](size_t i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    for (std::exception_ptr& failure : failures)
        if (failure)
            return std::move(failure);
    return nullptr;
}

} // namespace plat::thread
