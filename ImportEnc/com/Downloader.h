// The base of every job a client of ImportEnc's COM server starts through
// the Manager: the job takes the Manager's event sinks when it is made, runs
// its work on a worker thread of its own with the component layer set up
// and a message loop going until the work says it is complete, and ends
// every run with OnFinished to each sink, after its resources are released.
// Everything the job reports goes through its CProgressMonitor_Com on that
// thread, so every event is fired from it.
//
// The job is owned by shared pointers; its thread holds one of its own from
// Resume until it has fired OnFinished, so an owner that lets the job go
// early (a Manager released by its client) never frees it under its thread.
// An owner shares with the running job only the stop request and the
// thread's completion.
#pragma once

#include <plat/MessageLoop.h>
#include <plat/com/ComPtr.h>
#include <plat/com/Unknown.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace importenc {

// The Manager's events (_IManagerEvents), by dispatch number.
inline constexpr plat::com::DISPID kDispidOnMessage = 1;  // (BSTR text)
inline constexpr plat::com::DISPID kDispidOnProgress = 2; // (I4 progress, I4 overall, BSTR text)
inline constexpr plat::com::DISPID kDispidOnFinished = 3; // ()

class CProgressMonitor_Com;

class CDownloader : public std::enable_shared_from_this<CDownloader> {
public:
    // How the worker thread ended.
    static constexpr int kExitCompleted = 0;
    static constexpr int kExitNoSinks = 1; // a sink could not be taken on the thread: no work, no event
    static constexpr int kExitFailed = 2;  // the work failed or was stopped

    // Takes a reference to each sink of the Manager's list (empty places are
    // skipped), in the list's order. Throws plat::com::CComError with the
    // sink's HRESULT when one gives no dispatch interface; no thread runs.
    explicit CDownloader(const std::vector<plat::com::IUnknown*>& sinks);
    // Joins the thread when it runs elsewhere; never waits for itself.
    virtual ~CDownloader();
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;

    // Starts the worker thread, once; the job must be owned by a shared
    // pointer (std::bad_weak_ptr otherwise).
    void Resume();
    // On the worker thread: the work is complete, the message loop ends.
    void Quit();
    // From any thread: asks the job to stop at its next message or progress.
    void Stop() { m_continue = false; }
    bool ShouldContinue() const { return m_continue; }

    // Whether the worker thread has run to its end (false before Resume).
    bool IsFinished() const { return m_finished.IsSet(); }
    // Waits, without handling messages, for the thread's end; true when it ended.
    bool WaitUntilFinished(uint32_t timeoutMs) { return m_finished.Wait(timeoutMs); }
    // The thread's exit code once it has finished.
    int GetExitCode() const { return m_exitCode; }

protected:
    // The job's work, on the worker thread, reporting only through the
    // monitor. It calls Quit once the work is complete: before returning
    // when it works synchronously, else from a completion that runs on the
    // worker thread (served by the message loop). Failures leave as
    // exceptions; the thread reports them and ends the job.
    virtual void DoWork(CProgressMonitor_Com& monitor) = 0;
    // After the message loop, before OnFinished: releases what others wait
    // for (locks, logs, working objects).
    virtual void OnWorkDone() {}

private:
    static void ThreadProcedure(std::shared_ptr<CDownloader> job);
    int Run();

    // The sinks as taken when the job was made; the worker thread takes
    // them over.
    std::vector<plat::com::CComPtr<plat::com::IUnknown>> m_sinkHandles;
    std::thread m_thread;
    std::atomic<bool> m_continue{true};
    // The worker thread's alone.
    bool m_running = false;
    std::shared_ptr<plat::thread::CMessageLoop> m_loop;
    plat::thread::CEvent m_finished{true, false};
    std::atomic<int> m_exitCode{kExitCompleted};
};

} // namespace importenc
