#include "com/Downloader.h"

#include "com/ProgressMonitor_Com.h"
#include "com/ServerObject.h"

#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>

#include <plat/com/Client.h>

#include <stdexcept>

namespace importenc {

namespace {

const wchar_t* const kDownloaderUnit = L"Downloader.cpp";

void FireOnFinished(const std::vector<plat::com::IDispatch*>& sinks)
{
    for (plat::com::IDispatch* sink : sinks) {
        plat::com::DISPPARAMS params;
        plat::com::VARIANT result;
        // What a sink answers, or that it has gone, changes nothing here.
        sink->Invoke(kDispidOnFinished, plat::com::IID_NULL, plat::com::LOCALE_USER_DEFAULT,
                     plat::com::DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        plat::com::VariantClear(&result);
    }
}

} // namespace

CDownloader::CDownloader(const std::vector<plat::com::IUnknown*>& sinks)
{
    for (plat::com::IUnknown* sink : sinks) {
        if (!sink)
            continue;
        plat::com::CComPtr<plat::com::IDispatch> events;
        const plat::com::HRESULT hr = sink->QueryInterface(plat::com::IID_IDispatch, events.Out());
        if (plat::com::FAILED(hr) || !events)
            throw plat::com::CComError(plat::com::FAILED(hr) ? hr : plat::com::E_NOINTERFACE);
        m_sinkHandles.emplace_back(sink);
    }
}

CDownloader::~CDownloader()
{
    if (!m_thread.joinable())
        return;
    // The thread lets its own reference go last: the job then ends on it.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void CDownloader::Resume()
{
    if (m_thread.joinable() || m_finished.IsSet())
        throw std::logic_error("the job's thread was started before");
    std::shared_ptr<CDownloader> self = shared_from_this();
    // Counted until the thread is over, the job's own end included.
    ++RunningJobCount();
    try {
        m_thread = std::thread(&CDownloader::ThreadProcedure, std::move(self));
    } catch (...) {
        --RunningJobCount();
        throw;
    }
}

void CDownloader::Quit()
{
    m_running = false;
    if (m_loop)
        m_loop->Quit();
}

void CDownloader::ThreadProcedure(std::shared_ptr<CDownloader> job)
{
    plat::com::CoInitialize();
    const int exitCode = job->Run();
    plat::com::CoUninitialize();
    job->m_exitCode = exitCode;
    job->m_finished.Set();
    // The last reference may be this one: the job is then destroyed here.
    job.reset();
    --RunningJobCount();
}

int CDownloader::Run()
{
    // The sinks, taken over for this thread; the handles go either way.
    std::vector<plat::com::CComPtr<plat::com::IDispatch>> held;
    bool taken = true;
    for (const auto& handle : m_sinkHandles) {
        plat::com::CComPtr<plat::com::IDispatch> sink;
        if (plat::com::FAILED(handle->QueryInterface(plat::com::IID_IDispatch, sink.Out())) || !sink) {
            taken = false;
            break;
        }
        held.push_back(std::move(sink));
    }
    m_sinkHandles.clear();
    if (!taken)
        return kExitNoSinks;
    std::vector<plat::com::IDispatch*> sinks;
    for (const auto& sink : held)
        sinks.push_back(sink.Get());

    int exitCode = kExitCompleted;
    {
        CProgressMonitor_Com monitor(*this, sinks);
        const auto fail = [&](const auto& e) {
            monitor.HandleException(e, false);
            exitCode = kExitFailed;
            Quit();
        };
        // Reports a failure of the work or of the release; a failure of the
        // report itself cannot keep OnFinished from being fired.
        const auto guarded = [&](const auto& step) {
            try {
                try {
                    step();
                }
                QV_CONVERT_EXCEPTIONS(kDownloaderUnit, 150)
            } catch (const env::CExceptionBase& e) {
                try {
                    fail(e);
                } catch (...) {
                    exitCode = kExitFailed;
                }
            } catch (const env::CExceptionWin32& e) {
                try {
                    fail(e);
                } catch (...) {
                    exitCode = kExitFailed;
                }
            } catch (...) {
                exitCode = kExitFailed;
                Quit();
            }
        };
        m_loop = plat::thread::CMessageLoop::ForThisThreadShared();
        m_running = true;
        guarded([&] {
            DoWork(monitor);
            while (m_running)
                if (!m_loop->RunOnce(plat::thread::CMessageLoop::kInfinite))
                    break;
        });
        guarded([&] { OnWorkDone(); });
        // The client's bars end with the job, whatever its outcome.
        guarded([&] { monitor.CompleteAll(); });
        try {
            FireOnFinished(sinks);
        } catch (...) {
            // A sink that throws is a sink that failed: ignored as such.
        }
        m_loop.reset();
    }
    held.clear();
    return exitCode;
}

} // namespace importenc
