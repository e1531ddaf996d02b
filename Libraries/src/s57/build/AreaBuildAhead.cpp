#include "AreaBuildAhead.h"

#include <s57/model/Vector_Edge.h>

#include <algorithm>

namespace s57 {

namespace {

// A job of 1/16 of one thread's share of all positions or more starts first:
// one of a few thousand positions takes milliseconds, more when every thread
// builds, and started as late as the record pass allows it ends last.
constexpr size_t kLongJobShare = 16;

} // namespace

void SetAreaBuildThreads(unsigned threads)
{
    plat::thread::SetWorkerThreads(threads);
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
                                 const vc::CPolygon::CancelFlag* cancel, plat::thread::CWorkerReservation* reservation)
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
    m_workers = std::make_unique<plat::thread::CWorkerGroup>([this] {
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
