// One run that brings a SENC up to date from one provider of the chart
// update service, on a given monitor and without events: it takes the
// SENC's lock and opens its run log for the whole run, puts right what a
// killed install left, fetches the provider's catalogue and stores it in
// the SENC, works out which chart files the SENC lacks, downloads them,
// builds a transmittal from them and installs it with the exchange-set
// import. Whatever the outcome, once the catalogues are loaded the
// provider's suppressed cells are deleted and the cell directory rebuilt;
// then the lock and the log are released.
//
// The import works on its own threads and completes on the thread that
// started the run, inside that thread's message loop; the run ends there
// (Finish), and calls the owner's end callback once. The COM job runs it
// on its worker thread and ends its loop from that callback; senctool and
// the tests pump the loop until IsFinished.
#pragma once

#include "senc/ImportExchangeSet.h"
#include "senc/InstallWork.h"
#include "senc/SencLog.h"

#include <nydrac/Catalog.h>
#include <nydrac/LatestCatalogs.h>
#include <s57/store/SencFolderName.h>
#include <s63/S63Permit.h>
#include <xml/Dom2.h>

#include <env/Exception.h>
#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace s57 {

// The provider of a run, as the Manager's ENCProvider numbers them.
enum EChartProvider { kProviderNoaa = 0, kProviderPrimar = 1, kProviderAvcs = 2 };

// How a run ends: the exchange-set import's result, passed on unchanged.
enum EChartUpdateOutcome { kOutcomeCancelled = 0, kOutcomeSucceeded = 1, kOutcomeFailed = 2 };

struct SChartUpdateOptions {
    file::CFolderName sencFolder;
    int provider = kProviderNoaa;
    std::wstring baseUrl;
    // The line tolerance of the import (the Manager's, or the default).
    double tolerance = kDefaultInstallTolerance;
    // Adjusts the S-63 checks of the transmittal before it is read (the
    // tests set their own scheme administrator's key here).
    std::function<void(s63::CAuthenticationSettings&)> adjustAuthentication;

    // What the update wizard's download page does otherwise; unset, the
    // run is the COM job's.
    // The unit its context scopes and converted errors name.
    std::wstring unit = L"NydraDownloader";
    // Shows "Preparing to install charts (Step 1 of 2)" and "Installing
    // charts (Step 2 of 2)" in place of logging them to destination 0.
    std::function<void(const std::wstring&)> showStep;
    // Asked just before the installation: whether a failed cell stops it
    // until the user answers (the monitor's asking on problems).
    std::function<bool()> askOnProblems;
    // At most this many cells installed at once (0: the import's own).
    unsigned maxRunners = 0;
    // A failure while ending the run from the import's completion comes
    // here (the run has ended) in place of leaving the message loop.
    std::function<void(const env::CExceptionBase&)> onEndFailure;
};

// The service's local root of a SENC: "<SENC>/NYDRA/".
file::CFolderName GetServiceRoot(const file::CFolderName& sencFolder);

// What a run says when the service could not be reached at all
// (nydrac::IsUnreachable): that, with the address and the transport's
// reason, without the places in the requests where it happened.
env::CExceptionUser UnreachableService(const std::wstring& baseUrl, const env::CExceptionBase& failure);

// Whether the provider's charts come encrypted (PRIMAR and AVCS).
bool IsEncryptedProvider(int provider);

class CChartUpdateRun {
public:
    // What lives from the start of the run until it is released.
    struct SThreadVars {
        std::shared_ptr<CImportExchangeSet> Importer;
        std::shared_ptr<CSencLockFile> Lock;
        std::shared_ptr<s57ui::CSencLog> Log;
        std::shared_ptr<nydrac::CReadCatalogs> Catalogs;
        std::wstring TransmittalFolder;
        std::vector<std::wstring> TemporaryFiles;
    };

    // onEnd: called once, on the run's thread, when the run has ended.
    CChartUpdateRun(SChartUpdateOptions options, std::function<void()> onEnd);
    ~CChartUpdateRun();
    CChartUpdateRun(const CChartUpdateRun&) = delete;
    CChartUpdateRun& operator=(const CChartUpdateRun&) = delete;

    // Starts the run; every failure is handed to the monitor and ends the
    // run failed (a cancel: cancelled), a service that could not be reached
    // told as UnreachableService. The monitor must outlive the run.
    // Only a failure while ending the run (deleting cells, rebuilding the
    // directory) leaves this call or the message loop serving the import.
    void Start(qvx::CProgressMonitor& monitor);
    // Lets go of the run's state and of the XML library; the run must have
    // ended (or never started).
    void Release();

    bool IsFinished() const { return m_finished; }
    int GetOutcome() const { return m_outcome; }
    const std::shared_ptr<SThreadVars>& GetThreadVars() const { return m_vars; }

    // The steps of the run, each on the run's monitor.
    void GetCatalogue(qvx::CProgressMonitor& monitor, const std::wstring& providerId);
    void StoreCatalogueInSenc(qvx::CProgressMonitor& monitor);
    // A new, empty folder "quarvane_<thread><n>" inside the parent (made
    // with its parents), created exclusively.
    static file::CFolderName MakeTransmittalFolder(const file::CFolderName& parent);
    void Finish(qvx::CProgressMonitor& monitor, int outcome);
    void DeleteSuppressedCells(qvx::CProgressMonitor& monitor);
    void DeleteCells(qvx::CProgressMonitor& monitor, const nydrac::CCatalog& catalog);

private:
    void Work(qvx::CProgressMonitor& monitor);
    bool IsRunsProvider(const nydrac::CCatalog& catalog) const;
    void ShowStep(qvx::CProgressMonitor& monitor, const wchar_t* text);
    const wchar_t* Unit() const { return m_options.unit.c_str(); }
    // Releases the lock (touching the marker) and the log; keeps the import.
    void ReleaseHeld();

    SChartUpdateOptions m_options;
    std::function<void()> m_onEnd;
    std::shared_ptr<SThreadVars> m_vars;
    // The import that has completed: it is let go with the run, never from
    // inside its own completion.
    std::shared_ptr<CImportExchangeSet> m_endedImporter;
    std::unique_ptr<xml::dom2::CXercesScope> m_xerces;
    qvx::CProgressMonitor* m_monitor = nullptr;
    bool m_finished = false;
    int m_outcome = kOutcomeCancelled;
    bool m_failedBeforeImport = false; // a failure, not a cancel, ended the run in Start
    // The service answered that the run's provider's catalogue is unchanged.
    bool m_catalogueUnchanged = false;
    // The kept catalogues the catalogue step read whole, for the reading
    // that follows it.
    nydrac::SReadCatalogFiles m_readCatalogs;
};

// Runs the whole run on this thread, serving its message loop until the
// run has ended, and releases it; the outcome. For senctool and the tests.
int RunChartUpdate(const SChartUpdateOptions& options, qvx::CProgressMonitor& monitor);

} // namespace s57
