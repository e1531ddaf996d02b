#include "senc/UpdaterSideStep.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <pthread.h>

namespace s57 {

namespace {

// The side threads kept by the process. Jobs wait in a queue no longer than
// the threads parked for them; a job that finds none makes a thread, which
// is kept once the job has ended.
class CSideThreads {
public:
    // The process's threads. A child made by fork has none of its parent's
    // threads and must not touch its locks: it starts with a set of its own
    // (the parent's stays allocated in it, unused).
    static CSideThreads& Get()
    {
        static const bool made = [] {
            Slot() = new CSideThreads;
            ::pthread_atfork(nullptr, nullptr, +[] { Slot() = new CSideThreads; });
            return true;
        }();
        static_cast<void>(made);
        return *Slot();
    }

    // Hands the job to a parked thread, or to a new one; false when no
    // thread could be made (the job is not run).
    bool Start(std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_parked >= m_jobs.size()) {
            lock.unlock();
            m_wake.notify_one();
            return true;
        }
        try {
            std::thread([this] { Serve(); }).detach();
        } catch (const std::system_error&) {
            // Nothing took the job while the lock was held.
            m_jobs.pop_back();
            return false;
        }
        return true;
    }

private:
    static CSideThreads*& Slot()
    {
        static CSideThreads* threads = nullptr;
        return threads;
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_parked;
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            --m_parked;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            // As on a fresh thread: what an earlier job's handled failures
            // left in the trail is no part of this one's.
            env::ThreadContextTrail().clear();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    size_t m_parked = 0;
};

} // namespace

void CCarriedFailure::Catch()
{
    m_failure = std::current_exception();
    m_trail = env::TakeContextTrail(env::ThreadContextTrail());
}

void CCarriedFailure::ThrowIfAny()
{
    if (!m_failure)
        return;
    env::CContextTrail& trail = env::ThreadContextTrail();
    trail.insert(trail.end(), m_trail.begin(), m_trail.end());
    m_trail.clear();
    std::rethrow_exception(std::exchange(m_failure, nullptr));
}

// Shared by the step and the thread running it, so that neither outlives
// what it uses.
struct CUpdaterSideStep::SState {
    std::function<void()> step;
    CCarriedFailure failure;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;

    void Run()
    {
        try {
            step();
        } catch (...) {
            failure.Catch();
        }
        // What the step holds goes where the step ran, before it counts as
        // ended.
        step = nullptr;
    }
    void WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return done; });
    }
};

CUpdaterSideStep::CUpdaterSideStep(std::function<void()> step) : m_state(std::make_shared<SState>())
{
    m_state->step = std::move(step);
    const bool started = CSideThreads::Get().Start([state = m_state] {
        state->Run();
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
    if (!started) {
        m_state->Run();
        m_state->done = true;
    }
}

CUpdaterSideStep::~CUpdaterSideStep()
{
    m_state->WaitForEnd();
}

void CUpdaterSideStep::Wait()
{
    m_state->WaitForEnd();
    m_state->failure.ThrowIfAny();
}

} // namespace s57
