// The portfolio planner of the ARCS importer: given a raster chart store and
// an ARCS Update CD, it reads what the store holds and what the CD's
// catalogue lists and decides, chart by chart, what a run will do: install
// a chart in full (and from which CD), update it from the Update CD, write a
// catalogue stub, mark it withdrawn or delete a chart withdrawn long enough
// ago. It lists the other CDs the installations need and writes the plan
// into "Raster Update Schedule.txt" in the store folder, before anything in
// the store changes. Construction does all of this; the plan is then read.
//
// Run then carries the plan out: withdrawals, deletions, stub files, the
// installations CD by CD (asking for each Chart CD that is not at hand), the
// updates from the Update CD, the general notices, and the chart directory
// rebuilt from the charts folder. A CD the user does not supply leaves its
// charts marked out of date, naming the CD, for a later run.
//
// The planner holds the store's exclusive writer lock from construction
// until the run has saved the directory (or the planner is destroyed), so
// nothing else writes the store between planning and running. Everything
// runs on the calling thread, reporting through the progress monitor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pvc/DateTime.h>
#include <qvx/CompareNatural.h>
#include <ras/DiscIdentity.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>

#include "arcs/ChartFailure.h"
#include "arcs/Source_ARCS.h"

class CInstall_ARCS;
namespace qvx {
class CProgressMonitor;
}

namespace ras {

class CRencFileLock;
class CStubFileChartData;

class CPortfolio_ARCS {
public:
    using CChartNames = std::set<std::wstring, CNaturalOrder>;
    using CInstalledCharts = std::map<std::wstring, std::shared_ptr<CStubFileChartData>, CNaturalOrder>;
    // The current UTC time; tests fix it.
    using CClock = std::function<pvc::CDateTime()>;

    // A full installation and the CD to install from.
    struct CChartOnCd {
        std::wstring chartName;
        CArcCdIdentity cd;
    };
    // One planned action with its reason, a line of the schedule file.
    struct CScheduleLine {
        std::wstring chartName;
        CArcCdIdentity cd;
        std::wstring reason;
    };
    // By CD identity (IsBefore), then by chart name (natural order).
    struct CByCdThenChart {
        bool operator()(const CChartOnCd& a, const CChartOnCd& b) const;
        bool operator()(const CScheduleLine& a, const CScheduleLine& b) const;
        static bool Less(const CArcCdIdentity& aCd, const std::wstring& aChart, const CArcCdIdentity& bCd,
                         const std::wstring& bChart);
    };
    using CChartsOnCds = std::set<CChartOnCd, CByCdThenChart>;
    // Lines of one chart and CD stay in the order they were added.
    using CSchedule = std::multiset<CScheduleLine, CByCdThenChart>;
    using CCdIdentities = std::set<CArcCdIdentity, CDiscIdentityLess>;

    // The answers of RequestCD.
    enum CdRequestAnswer : int32_t { kUseCd = 0, kSkipCd = 1, kCancelRun = 2 };
    // The base RequestCD's Yes/No/Cancel question: the program shows it as a
    // message box, tests answer it from a script. Without one every CD is
    // skipped (No).
    enum class CdQuestionAnswer { Yes, No, Cancel };
    using CCdQuestion = std::function<CdQuestionAnswer(const std::wstring& message)>;

    // What a run did, chart by chart.
    struct CRunResults {
        CChartNames stubFilesMarkedWithdrawn;
        CChartNames fullChartsMarkedWithdrawn;
        CChartNames deletedCharts;
        CChartNames stubFilesWritten;
        CChartNames fullChartsInstalled;
        CChartNames chartsMarkedOutOfDate;
        CChartNames updatedCharts;
        bool generalNoticesCopied = false;
        CChartNames failedCharts;
        CChartNames stubFilesNotWritten;
        CChartNames fullChartsNotInstalled;
        // What each failed chart failed on; the charts a Stop ended.
        arcs::CChartFailures failures;
        CChartNames stoppedCharts;
    };

    // The schedule file's name in the store folder.
    static constexpr const wchar_t* kScheduleFileName = L"Raster Update Schedule.txt";

    // Plans the update of the store from the Update CD in cdFolder. Charts
    // withdrawn before deletionThreshold are deleted; a null threshold keeps
    // them. Throws the lock's refusal, the store check's refusal,
    // env::CExceptionUser "Not a valid ARCS CD" or "Not a valid ARCS Update
    // CD" (detail: the CD folder), a damaged catalogue's refusal, and the
    // schedule file's write failure. A batch that the monitor ends (a cancel)
    // while the store or the catalogue is being read leaves the plan empty
    // and writes no schedule file. Without a clock the system's is used.
    CPortfolio_ARCS(qvx::CProgressMonitor& monitor, const std::wstring& cdFolder, const std::wstring& storeFolder,
                    const pvc::CDateTime& deletionThreshold, CClock clock = {});
    virtual ~CPortfolio_ARCS();
    CPortfolio_ARCS(const CPortfolio_ARCS&) = delete;
    CPortfolio_ARCS& operator=(const CPortfolio_ARCS&) = delete;

    // Empties the charts to withdraw, the stub files to write, the charts to
    // install and to update (not the charts to delete).
    void ClearPlan();
    // 1 + every planned item (+1 when the general notices are to be copied):
    // the operations of the run.
    int GetOperationCount() const;
    // Writes the schedule and the required CDs into the store folder's
    // schedule file (replacing it), with CR LF line ends.
    void WriteUpdateSchedule(const std::wstring& storeFolder) const;
    // "yyyy-mm-dd" of the UTC date; ten blanks for a null date.
    static std::wstring FormatScheduleDate(const pvc::CDateTime& date);

    const std::wstring& GetCdFolder() const { return m_cdFolder; }
    const std::wstring& GetStoreFolder() const { return m_storeFolder; }
    CNativeFormat GetSeries() const { return m_series; }
    const CArcCdIdentity& GetUpdateCdIdentity() const { return m_updateCd; }
    const pvc::CDateTime& GetDeletionThreshold() const { return m_deletionThreshold; }
    const CInstalledCharts& GetInstalledCharts() const { return m_installed; }
    const CChartNames& GetChartsToWithdraw() const { return m_toWithdraw; }
    const CChartNames& GetChartsToDelete() const { return m_toDelete; }
    const CChartNames& GetStubFilesToWrite() const { return m_stubsToWrite; }
    const CChartsOnCds& GetChartsToInstall() const { return m_toInstall; }
    const CChartNames& GetChartsToUpdate() const { return m_toUpdate; }
    bool GetCopyGeneralNotices() const { return m_copyGeneralNotices; }
    const CCdIdentities& GetRequiredCDs() const { return m_requiredCds; }
    const CSchedule& GetSchedule() const { return m_schedule; }
    // Whether the planner still holds the store's writer lock.
    bool HoldsStoreLock() const { return static_cast<bool>(m_storeLock); }

    // Carries the plan out (once, after construction); false when the last
    // CD request was answered with cancel. Withdrawals, deletions and marks
    // that fail end their loop and abort the batch; the later chart steps
    // are then skipped, the directory is still rebuilt and the summary
    // logged. An exception from the installation or update steps (a refusal
    // of the store) leaves Run, but only after the directory has been
    // rebuilt and saved and the lock released.
    bool Run(qvx::CProgressMonitor& monitor);
    // Asks for the CD: sets answer to kUseCd, kSkipCd or kCancelRun. An
    // override may change the folder to where the CD is; the base asks the
    // question hook and leaves the folder as it is.
    virtual void RequestCD(int32_t& answer, std::wstring& folder, const CArcCdIdentity& cd);
    void SetCdQuestion(CCdQuestion question) { m_cdQuestion = std::move(question); }
    // The base RequestCD's message for a CD and the folder it is asked in.
    static std::wstring CdRequestMessage(const CArcCdIdentity& cd, const std::wstring& folder);
    // "Portfolio management summary:" and one line per count that is not
    // 0; series names the general notices' chart series.
    static std::vector<std::wstring> SummaryLines(const CRunResults& results, CNativeFormat series);

    const CRunResults& GetResults() const { return m_results; }
    const std::wstring& GetPromptFolder() const { return m_promptFolder; }
    int32_t GetCdRequestAnswer() const { return m_cdAnswer; }
    const CChartNames& GetChartsNeedingReinstallation() const { return m_needReinstallation; }

protected:
    // The withdrawn-charts rules: installed charts the catalogue no longer
    // lists are withdrawn, or deleted once withdrawn before the threshold.
    // Also fills the CD's selection with every chart entry.
    void ProcessWithdrawnCharts(qvx::CProgressMonitor& monitor, CSource_ARCS& cd);
    // What one chart entry of the catalogue asks for.
    void PlanChartEntry(const CSource_ARCS::CChartEntry& entry);
    // An entry that can only get a stub file (one still in preparation).
    void PlanStubEntry(const CSource_ARCS::CChartEntry& entry);
    void AddScheduleLine(const std::wstring& chartName, const CArcCdIdentity& cd, const std::wstring& reason);
    pvc::CDateTime Now() const { return m_clock(); }

    // The steps of Run.
    void WithdrawCharts(qvx::CProgressMonitor& monitor);
    void DeleteCharts(qvx::CProgressMonitor& monitor);
    void InstallCharts(qvx::CProgressMonitor& monitor);
    void InstallChartsFromCd(qvx::CProgressMonitor& monitor, const CArcCdIdentity& cd, const CChartNames& charts);
    void UpdateCharts(qvx::CProgressMonitor& monitor);
    // Marks the charts out of date in their stub data: missing the
    // re-installation CD (reinstall) or the update CD; with the CD in
    // cdFolder also raising the latest notice to the catalogue's.
    void MarkOutOfDate(qvx::CProgressMonitor& monitor, const CChartNames& charts, const std::wstring& cdFolder,
                       const CArcCdIdentity& cd, bool reinstall);
    // The CD, or a later issue of it, is valid in the folder (never an
    // empty folder).
    static bool IsCdInFolder(const std::wstring& folder, const CArcCdIdentity& cd);
    bool IsUpdateCdInFolder() const;
    void LogSummary(qvx::CProgressMonitor& monitor) const;

private:
    // The construction's stages; false when the batch was ended.
    bool ScanInstalledCharts(qvx::CProgressMonitor& monitor);
    void ScanChartContainer(const std::wstring& path);
    bool PlanChartEntries(qvx::CProgressMonitor& monitor, const CSource_ARCS& cd);
    void PlanUpdateCheck(const CSource_ARCS::CChartEntry& entry, const CArcCdIdentity& identity,
                         const CStubFileChartData* stub);
    void PlanRequiredCds();
    const CStubFileChartData* FindInstalled(const std::wstring& chartName) const;
    // Steps 4 to 7 of Run.
    void RunChartSteps(qvx::CProgressMonitor& monitor);
    void AddInstallResults(const CInstall_ARCS& install, CChartNames& installed, CChartNames& notInstalled);
    void AddFailures(const arcs::CChartFailures& failures, const arcs::CStoppedCharts& stopped);
    void CopyGeneralNotices();
    void UpdateFromCd(qvx::CProgressMonitor& monitor);
    void SkipChartsNeedingReinstallation(qvx::CProgressMonitor& monitor);
    // The directory rebuilt from the charts folder and saved, then the lock
    // released (touching the marker).
    void RebuildDirectoryAndRelease(qvx::CProgressMonitor& monitor);
    // The same when a step's exception is leaving Run: a failure here is
    // logged and the step's exception (and its context) goes on.
    void RebuildDirectoryAfterFailure(qvx::CProgressMonitor& monitor);
    void Log(qvx::CProgressMonitor& monitor, const std::wstring& text) const;
    std::wstring CdText(const CArcCdIdentity& cd) const;

    CClock m_clock;
    std::wstring m_cdFolder;
    CNativeFormat m_series;
    CArcCdIdentity m_updateCd;
    std::wstring m_storeFolder;
    CRencFolderName m_store;
    CInstalledCharts m_installed;
    CChartNames m_toWithdraw;
    CChartNames m_toDelete;
    CChartNames m_stubsToWrite;
    CChartsOnCds m_toInstall;
    CChartNames m_toUpdate;
    bool m_copyGeneralNotices = false;
    pvc::CDateTime m_deletionThreshold;
    std::shared_ptr<CRencFileLock> m_storeLock;
    CCdIdentities m_requiredCds;
    CSchedule m_schedule;
    std::wstring m_promptFolder;
    int32_t m_cdAnswer = kUseCd;
    CChartNames m_needReinstallation;
    CCdQuestion m_cdQuestion;
    CRunResults m_results;
};

} // namespace ras
