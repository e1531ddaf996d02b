// The Manager's update-service job: on its worker thread it brings the
// SENC up to date from one provider of the chart update service (the run
// of senc/ChartUpdateRun.h), its lines for the on-screen log and its
// progress reaching the client as events. The run holds the SENC's lock
// and its run log until it ends; the import it starts completes inside the
// job's message loop, and the run's end ends that loop. The run's state is
// let go, and with it the XML library, before OnFinished.
#pragma once

#include "com/Downloader.h"

#include "senc/ChartUpdateRun.h"

#include <file/FileName.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace importenc {

class CNydraDownloader : public CDownloader {
public:
    using SThreadVars = s57::CChartUpdateRun::SThreadVars;

    // provider: the Manager's ENCProvider value (0 NOAA, 1 PRIMAR, 2 AVCS),
    // checked by the Manager; baseUrl from the machine's settings.
    CNydraDownloader(const std::vector<plat::com::IUnknown*>& sinks, int provider, const file::CFolderName& sencFolder,
                     std::wstring baseUrl, double tolerance);
    ~CNydraDownloader() override;

    // Adjusts the S-63 checks of the transmittal (before Resume).
    void SetAuthenticationAdjustment(std::function<void(s63::CAuthenticationSettings&)> adjust);

    // The run's outcome once the job has finished (0 cancelled, 1
    // succeeded, 2 failed). The thread's exit code is kExitCompleted only
    // for a run that succeeded.
    int GetOutcome() const { return m_outcome; }

protected:
    void DoWork(CProgressMonitor_Com& monitor) override;
    void OnWorkDone() override;

private:
    s57::SChartUpdateOptions m_options;
    std::unique_ptr<s57::CChartUpdateRun> m_run;
    std::atomic<int> m_outcome{s57::kOutcomeCancelled};
};

} // namespace importenc
