// Steps of the cell updater that run beside its own work: a file written or
// forced to the disk while the cell builds or while another file is, a large
// object freed while files are moved into place.
//
// The steps run as side jobs of the process's worker pool (plat::thread):
// its threads are kept, parked, once their work has ended and are handed
// the next step started, so an install does not make and end a dozen
// threads on its way (each costs more than the step that waits for the disk
// on it). A thread is made only when every kept one is busy. Each step
// starts on its thread as on a fresh one: with an empty context trail.
#pragma once

#include <env/ContextScope.h>

#include <exception>
#include <functional>
#include <memory>

namespace s57 {

// A failure caught on one thread to be thrown on another, with the context
// its scopes recorded on the thread it happened on: thrown, that context
// joins the throwing thread's, as if the failure had happened there.
class CCarriedFailure {
public:
    // In a catch block.
    void Catch() noexcept;
    bool Has() const { return m_failure != nullptr; }
    void ThrowIfAny();

private:
    std::exception_ptr m_failure;
    env::CContextTrail m_trail;
};

// A step that runs on a side thread while the caller does other work that
// shares no data with it. Wait() returns once the step has ended and throws
// its failure there. The destructor waits too, dropping a failure nobody
// waited for (the caller is leaving with a failure of its own). When no
// thread can be had the step runs at once, on the caller's thread.
class CUpdaterSideStep {
public:
    explicit CUpdaterSideStep(std::function<void()> step);
    ~CUpdaterSideStep();
    CUpdaterSideStep(const CUpdaterSideStep&) = delete;
    CUpdaterSideStep& operator=(const CUpdaterSideStep&) = delete;

    void Wait();

private:
    struct SState;
    std::shared_ptr<SState> m_state;
};

} // namespace s57
