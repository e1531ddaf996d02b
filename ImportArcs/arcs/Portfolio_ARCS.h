// The portfolio planner of the ARCS importer: given a raster chart store and
// an ARCS Update CD, it reads what the store holds and what the CD's
// catalogue lists and decides, chart by chart, what a run will do: install
// a chart in full (and from which CD), update it from the Update CD, write a
// catalogue stub, mark it withdrawn or delete a chart withdrawn long enough
// ago. It lists the other CDs the installations need and writes the plan
// into "Raster Update Schedule.txt" in the store folder, before anything in
// the store changes. Construction does all of this; the plan is then read.
//
// The planner holds the store's exclusive writer lock from construction
// until it is destroyed, so nothing else writes the store between planning
// and running. Everything runs on the calling thread, reporting through the
// progress monitor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <pvc/DateTime.h>
#include <qvx/CompareNatural.h>
#include <ras/DiscIdentity.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>

#include "arcs/Source_ARCS.h"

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

private:
    // The construction's stages; false when the batch was ended.
    bool ScanInstalledCharts(qvx::CProgressMonitor& monitor);
    void ScanChartContainer(const std::wstring& path);
    bool PlanChartEntries(qvx::CProgressMonitor& monitor, const CSource_ARCS& cd);
    void PlanUpdateCheck(const CSource_ARCS::CChartEntry& entry, const CArcCdIdentity& identity,
                         const CStubFileChartData* stub);
    void PlanRequiredCds();
    const CStubFileChartData* FindInstalled(const std::wstring& chartName) const;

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
};

} // namespace ras
