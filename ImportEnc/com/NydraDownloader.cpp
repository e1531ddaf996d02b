#include "com/NydraDownloader.h"

#include "com/ProgressMonitor_Com.h"

#include <env/Exception.h>
#include <plat/MessageLoop.h>

namespace importenc {

CNydraDownloader::CNydraDownloader(const std::vector<plat::com::IUnknown*>& sinks, int provider,
                                   const file::CFolderName& sencFolder, std::wstring baseUrl, double tolerance)
    : CDownloader(sinks)
{
    m_options.sencFolder = sencFolder;
    m_options.provider = provider;
    m_options.baseUrl = std::move(baseUrl);
    m_options.tolerance = tolerance;
}

CNydraDownloader::~CNydraDownloader() = default;

void CNydraDownloader::SetAuthenticationAdjustment(std::function<void(s63::CAuthenticationSettings&)> adjust)
{
    m_options.adjustAuthentication = std::move(adjust);
}

void CNydraDownloader::DoWork(CProgressMonitor_Com& monitor)
{
    m_run = std::make_unique<s57::CChartUpdateRun>(m_options, [this] {
        m_outcome = m_run->GetOutcome();
        // The run ends inside its own end (or inside the import's
        // completion): the job's loop ends from the next message, where a run
        // that did not succeed ends the job as a stopped job does, with the
        // failed exit code and no problem of its own (the run has reported
        // its problems already).
        plat::thread::CMessageLoop::ForThisThread().Post([this] {
            Quit();
            if (m_outcome != s57::kOutcomeSucceeded)
                throw env::CExceptionCancel();
        });
    });
    m_run->Start(monitor);
}

void CNydraDownloader::OnWorkDone()
{
    if (m_run)
        m_run->Release();
    m_run.reset();
}

} // namespace importenc
