#include "AreaBuildAhead.h"

#include <s57/Vector_Edge.h>

#include <plat/Processors.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <new>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace s57 {

namespace {

constexpr unsigned kMaxAreaBuildThreads = 8;
// A job of 1/16 of one thread's share of all positions or more starts first:
// one of a few thousand positions takes milliseconds, more when every thread
// builds, and started as late as the record pass allows it ends last.
constexpr size_t kLongJobShare = 16;

std::atomic<unsigned>& AreaBuildThreadSetting()
{
    static std::atomic<unsigned> threads{0};
    return threads;
}

} // namespace

void SetAreaBuildThreads(unsigned threads)
{
    AreaBuildThreadSetting().store(threads, std::memory_order_relaxed);
}

unsigned AreaBuildThreadCount()
{
    const unsigned set = AreaBuildThreadSetting().load(std::memory_order_relaxed);
    if (set != 0)
        return set;
    // The processors this process may run on, asked once.
    static const unsigned processors = std::clamp(plat::proc::AllowedProcessorCount(), 1u, kMaxAreaBuildThreads);
    return processors;
}

std::atomic<unsigned>& AreaWorkersReserved()
{
    static std::atomic<unsigned> reserved{0};
    return reserved;
}

CAreaWorkerReservation::CAreaWorkerReservation(unsigned wanted)
{
    Grow(wanted);
}

unsigned CAreaWorkerReservation::Grow(unsigned wanted)
{
    const unsigned budget = AreaBuildThreadCount() - 1;
    std::atomic<unsigned>& reserved = AreaWorkersReserved();
    unsigned now = reserved.load();
    unsigned count = 0;
    do {
        count = std::min(wanted, budget > now ? budget - now : 0u);
    } while (count != 0 && !reserved.compare_exchange_weak(now, now + count));
    m_count.fetch_add(count);
    return count;
}

CAreaWorkerReservation::~CAreaWorkerReservation()
{
    AreaWorkersReserved().fetch_sub(m_count.load());
}

void CAreaWorkerReservation::ReturnOne()
{
    unsigned count = m_count.load();
    while (count != 0 && !m_count.compare_exchange_weak(count, count - 1)) {
    }
    if (count != 0)
        AreaWorkersReserved().fetch_sub(1);
}

// ---------------------------------------------------------------- workers

// How long a worker whose task ended stays awake, yielding, before it parks.
// The forks of one build come a few milliseconds apart at most; a parked
// worker woken again is often put on a processor another thread of the build
// runs on, and the two share it until the next load balancing, milliseconds
// later, while other processors idle.
constexpr std::chrono::milliseconds kAwakeBeforeParking{10};

// The parked area workers of the process. A thread is started only when a
// task is queued and no worker is parked, up to the budget at that time;
// tasks a full pool cannot run yet are taken back by their groups. The pool
// joins its workers when the process ends; a forked child forgets the
// parent's workers (they do not exist there).
class CAreaWorkerPool {
public:
    static CAreaWorkerPool& Get()
    {
        static CAreaWorkerPool pool;
        return pool;
    }

    CAreaWorkerPool()
    {
        Current().store(this);
        static const bool registered = [] {
            return pthread_atfork(&CAreaWorkerPool::BeforeFork, &CAreaWorkerPool::AfterForkParent,
                                  &CAreaWorkerPool::AfterForkChild) == 0;
        }();
        (void)registered;
    }

    ~CAreaWorkerPool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
            m_posted.fetch_add(1, std::memory_order_relaxed);
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        Current().store(nullptr);
    }

    CAreaWorkerPool(const CAreaWorkerPool&) = delete;
    CAreaWorkerPool& operator=(const CAreaWorkerPool&) = delete;

    void Start(CAreaWorkerGroup& group, unsigned count)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            group.m_pending += count;
            m_queue.insert(m_queue.end(), count, &group);
            m_posted.fetch_add(1, std::memory_order_relaxed);
            const size_t limit = AreaBuildThreadCount() - 1;
            while (m_queue.size() > m_parked && m_threads.size() < limit) {
                try {
                    m_threads.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    break; // the group's owner takes back what is left
                }
                ++m_parked;
            }
        }
        if (count == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }

    unsigned Join(CAreaWorkerGroup& group)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t before = m_queue.size();
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), &group), m_queue.end());
        const auto taken = static_cast<unsigned>(before - m_queue.size());
        group.m_pending -= taken;
        group.m_done.wait(lock, [&] { return group.m_pending == 0; });
        return taken;
    }

private:
    static std::atomic<CAreaWorkerPool*>& Current()
    {
        static std::atomic<CAreaWorkerPool*> current{nullptr};
        return current;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_queue.empty() && !m_ending)
                StayAwake(lock);
            m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            CAreaWorkerGroup* group = m_queue.front();
            m_queue.pop_front();
            --m_parked;
            lock.unlock();
            group->m_task();
            lock.lock();
            ++m_parked;
            // Under the lock: the group may end as soon as it is released.
            if (--group->m_pending == 0)
                group->m_done.notify_all();
        }
    }

    // Counted as parked meanwhile: a task queued then is taken at once, with
    // no thread started or woken for it.
    void StayAwake(std::unique_lock<std::mutex>& lock)
    {
        const uint64_t seen = m_posted.load(std::memory_order_relaxed);
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kAwakeBeforeParking;
        while (m_posted.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
    }

    // The pool's lock is held over fork, so the child's copy is consistent.
    static void BeforeFork()
    {
        if (CAreaWorkerPool* pool = Current().load())
            pool->m_mutex.lock();
    }
    static void AfterForkParent()
    {
        if (CAreaWorkerPool* pool = Current().load())
            pool->m_mutex.unlock();
    }
    static void AfterForkChild()
    {
        CAreaWorkerPool* pool = Current().load();
        if (!pool)
            return;
        // The handles of threads the child does not have are kept, never
        // joined; the queued tasks belong to the parent's threads.
        new std::vector<std::thread>(std::move(pool->m_threads));
        pool->m_threads.clear();
        // The wake-up still counts the parent's parked threads among its
        // waiters: waking through it would wait for them or lose the call, so
        // the child starts a fresh one (the old one is left as it lies).
        new (&pool->m_wake) std::condition_variable();
        pool->m_queue.clear();
        pool->m_parked = 0;
        pool->m_mutex.unlock();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<CAreaWorkerGroup*> m_queue;
    // Counts the tasks queued and the pool's end, for the workers awake.
    std::atomic<uint64_t> m_posted{0};
    std::vector<std::thread> m_threads;
    size_t m_parked = 0;
    bool m_ending = false;
};

void CAreaWorkerGroup::Start(unsigned count)
{
    if (count != 0)
        CAreaWorkerPool::Get().Start(*this, count);
}

unsigned CAreaWorkerGroup::Join()
{
    return CAreaWorkerPool::Get().Join(*this);
}

void RunOnAreaWorkers(size_t count, bool useWorkers, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    if (!useWorkers || count < 2) {
        run();
        return;
    }
    const auto wanted = static_cast<unsigned>(std::min<size_t>(AreaBuildThreadCount() - 1, count - 1));
    CAreaWorkerReservation workers(wanted);
    CAreaWorkerGroup group(run);
    group.Start(workers.Count());
    // Places the budget gets back while this runs (threads of other work
    // that end, such as the decoders of the record pass) join the calls
    // left: looked for between calls, one load when the budget is spent.
    for (size_t i = next++; i < count; i = next++) {
        work(i);
        if (workers.Count() < wanted && next.load(std::memory_order_relaxed) + 1 < count &&
            AreaWorkersReserved().load(std::memory_order_relaxed) < AreaBuildThreadCount() - 1)
            group.Start(workers.Grow(wanted - workers.Count()));
    }
    group.Join();
}

std::exception_ptr RunOnAreaWorkersCatching(size_t count, bool useWorkers, const std::function<void(size_t)>& work)
{
    std::vector<std::exception_ptr> failures(count);
    RunOnAreaWorkers(count, useWorkers, [&](size_t i) {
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

// ---------------------------------------------------------------- kept log

void CKeptLog::OnLog(CDestinationSet destinations, const std::wstring& text)
{
    m_messages.emplace_back(destinations, text);
}

void CKeptLog::PassOn(qvx::CLogger& logger) const
{
    PassOn(logger, 0, m_messages.size());
}

void CKeptLog::PassOn(qvx::CLogger& logger, size_t from, size_t to) const
{
    for (size_t i = from; i < std::min(to, m_messages.size()); ++i)
        logger.Log(m_messages[i].first, m_messages[i].second);
}

// ---------------------------------------------------------------- job

CAreaBuildJob::CAreaBuildJob(std::vector<vc::CEdge*> edges, std::vector<uint8_t> flags,
                             const SAreaBuildSettings& settings)
    : m_edges(std::move(edges)), m_flags(std::move(flags)), m_settings(settings)
{
    m_settings.logger = &m_log;
    m_settings.cancel = nullptr;
    for (const vc::CEdge* edge : m_edges)
        m_positions += static_cast<size_t>(edge->PositionCount());
}

void CAreaBuildJob::Build(const vc::CPolygon::CancelFlag* cancel)
{
    try {
        SAreaBuildSettings settings = m_settings;
        settings.cancel = cancel;
        m_areas = std::make_unique<CVector_Areas>(m_edges, m_flags, settings, CVector_Areas::SDeferFaces{});
        if (m_catalystIds) {
            m_catalystArea = m_areas->GetPendingCatalystArea(*m_catalystIds);
            m_catalystAreaFound = true;
        }
    } catch (...) {
        m_failure = std::current_exception();
    }
}

CVector_Areas* CAreaBuildJob::TakeSameEdges(const std::vector<uint8_t>& flags, const SAreaBuildSettings& settings)
{
    if (m_taken || !m_owner || flags != m_flags || settings.retry != m_settings.retry ||
        settings.lonSpacing != m_settings.lonSpacing || settings.latSpacing != m_settings.latSpacing ||
        settings.description != m_settings.description)
        return nullptr;
    m_taken = true;
    m_owner->Finish(*this);
    if (settings.logger)
        m_log.PassOn(*settings.logger);
    if (m_failure)
        std::rethrow_exception(m_failure);
    CVector_Areas* areas = m_areas.release();
    areas->AttachFaces();
    return areas;
}

bool CAreaBuildJob::TakeCatalystArea(const EdgeIdMap& ids, std::shared_ptr<SVector_AreasCatalyst>& area)
{
    if (!m_taken || !m_catalystAreaFound || &ids != m_catalystIds)
        return false;
    m_catalystAreaFound = false;
    area = std::move(m_catalystArea);
    return true;
}

// ---------------------------------------------------------------- threads

CAreaBuildAhead::CAreaBuildAhead(std::vector<std::unique_ptr<CAreaBuildJob>> jobs, unsigned threads,
                                 const vc::CPolygon::CancelFlag* cancel, CAreaWorkerReservation* reservation)
    : m_jobs(std::move(jobs)), m_cancel(cancel), m_reservation(reservation)
{
    for (size_t i = 0; i < m_jobs.size(); ++i) {
        m_jobs[i]->m_owner = this;
        m_jobs[i]->m_index = i;
    }
    m_order.resize(m_jobs.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    // The latest start of a job, in positions built: the record pass reads
    // about ten bytes of records in the time a position takes to build.
    // Only an estimate: it orders the work and decides nothing built.
    const auto latestStart = [this](size_t index) {
        const CAreaBuildJob& job = *m_jobs[index];
        return static_cast<int64_t>(job.m_readBefore / 10) - static_cast<int64_t>(job.m_positions);
    };
    // Started late, a long job would be the last to end, the others done
    // long before: every job that can end last starts first, longest first
    // (the threads then end about together), the short ones after it by
    // their latest start.
    size_t total = 0;
    for (const auto& job : m_jobs)
        total += job->m_positions;
    const size_t shares = static_cast<size_t>(std::max(threads, 1u)) * kLongJobShare;
    const auto longJob = [this, total, shares](size_t index) { return m_jobs[index]->m_positions * shares >= total; };
    std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
        if (longJob(a) != longJob(b))
            return longJob(a);
        if (longJob(a))
            return m_jobs[a]->m_positions > m_jobs[b]->m_positions;
        return latestStart(a) < latestStart(b);
    });
    const size_t asked = threads > 0 ? threads - 1 : 0;
    m_started = static_cast<unsigned>(std::min<size_t>(asked, m_jobs.size()));
    for (size_t i = m_started; i < asked && m_reservation; ++i)
        m_reservation->ReturnOne();
    // Workers the pool cannot give leave their jobs to the record pass.
    m_workers = std::make_unique<CAreaWorkerGroup>([this] {
        Work();
        if (m_reservation)
            m_reservation->ReturnOne();
    });
    m_workers->Start(m_started);
}

CAreaBuildAhead::~CAreaBuildAhead()
{
    Stop();
}

void CAreaBuildAhead::Stop()
{
    m_stop.store(1, std::memory_order_relaxed);
    const unsigned neverBegun = m_workers->Join();
    for (unsigned i = 0; i < neverBegun && m_reservation; ++i)
        m_reservation->ReturnOne();
}

std::vector<std::unique_ptr<CAreaBuildJob>> CAreaBuildAhead::StopAndTakeJobs()
{
    Stop();
    // The threads' order and the next one point into the jobs: none is
    // handed out again.
    m_order.clear();
    m_helpFrom = m_jobs.size();
    m_attachFrom = m_jobs.size();
    for (const auto& job : m_jobs) {
        job->m_owner = nullptr;
        // Faces made ahead hold edge references: released here, on the
        // thread that owns the counts, wherever the jobs are freed.
        if (job->m_facesAttached && !job->m_taken)
            job->m_areas.reset();
    }
    return std::move(m_jobs);
}

bool CAreaBuildAhead::Cancelled() const
{
    return m_cancel && m_cancel->load(std::memory_order_relaxed) != 0;
}

void CAreaBuildAhead::Work()
{
    for (;;) {
        if (Cancelled())
            m_stop.store(1, std::memory_order_relaxed);
        if (m_stop.load(std::memory_order_relaxed) != 0)
            return;
        const size_t next = m_next.fetch_add(1, std::memory_order_relaxed);
        if (next >= m_order.size())
            return;
        CAreaBuildJob& job = *m_jobs[m_order[next]];
        uint8_t waiting = CAreaBuildJob::kWaiting;
        if (!job.m_state.compare_exchange_strong(waiting, CAreaBuildJob::kBuilding))
            continue;
        job.Build(&m_stop);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            job.m_state.store(CAreaBuildJob::kBuilt);
        }
        m_built.notify_all();
    }
}

void CAreaBuildAhead::Finish(CAreaBuildJob& job)
{
    uint8_t waiting = CAreaBuildJob::kWaiting;
    if (job.m_state.compare_exchange_strong(waiting, CAreaBuildJob::kBuilding)) {
        job.Build(m_cancel);
        job.m_state.store(CAreaBuildJob::kBuilt);
        return;
    }
    // A worker builds it: rather than wait, build the jobs this thread meets
    // next that no worker has started, each as in place (the build's own
    // flag), until it is built. They are built here soon anyway, or else
    // a worker is free for a later one.
    m_helpFrom = std::max(m_helpFrom, job.m_index + 1);
    for (; m_helpFrom < m_jobs.size() && job.m_state.load() != CAreaBuildJob::kBuilt; ++m_helpFrom) {
        if (Cancelled()) {
            m_stop.store(1, std::memory_order_relaxed);
            break;
        }
        CAreaBuildJob& other = *m_jobs[m_helpFrom];
        waiting = CAreaBuildJob::kWaiting;
        if (other.m_state.compare_exchange_strong(waiting, CAreaBuildJob::kBuilding)) {
            other.Build(m_cancel);
            other.m_state.store(CAreaBuildJob::kBuilt);
            ++m_builtWhileWaiting;
        }
    }
    // Still building: the faces of the jobs met next that are built are
    // made meanwhile (this thread owns the edges' counts), so that taking
    // them is quick.
    m_attachFrom = std::max(m_attachFrom, job.m_index + 1);
    for (; m_attachFrom < m_jobs.size() && job.m_state.load() != CAreaBuildJob::kBuilt; ++m_attachFrom) {
        CAreaBuildJob& other = *m_jobs[m_attachFrom];
        if (other.m_state.load() == CAreaBuildJob::kBuilt && other.m_areas && !other.m_failure) {
            other.m_areas->AttachFaces();
            other.m_facesAttached = true;
            ++m_attachedWhileWaiting;
        }
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    while (job.m_state.load() != CAreaBuildJob::kBuilt) {
        // The threads build with their own flag: pass the build's on.
        if (Cancelled())
            m_stop.store(1, std::memory_order_relaxed);
        m_built.wait_for(lock, std::chrono::milliseconds(20));
    }
}

} // namespace s57
