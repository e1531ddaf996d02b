#include "senc/UpdaterSideStep.h"

#include <plat/Thread.h>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace s57 {

namespace {

// The thread's trail emptied; a thread with no memory for its trail yet has
// nothing in it.
void ClearThreadTrail() noexcept
{
    try {
        env::ThreadContextTrail().clear();
    } catch (...) {
    }
}

} // namespace

void CCarriedFailure::Catch() noexcept
{
    m_failure = std::current_exception();
    // A thread whose trail finds no memory (its first use) carries the
    // failure without it.
    try {
        m_trail = env::TakeContextTrail(env::ThreadContextTrail());
    } catch (...) {
    }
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

    // Never throws: on a side thread, a failure of the step (memory running
    // out included) is carried to Wait().
    void Run() noexcept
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
    const bool started = plat::thread::StartSideJob([state = m_state] {
        // As on a fresh thread: what earlier work's handled failures left in
        // the trail of the pool's thread is no part of this step's, and what
        // this step's leave is no part of the work the thread does next.
        ClearThreadTrail();
        state->Run();
        ClearThreadTrail();
    }, [state = m_state] {
        // Once the thread is free for the next step: a caller that starts
        // steps one after the other reuses it.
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
