// What the ARCS wizard decides, apart from its windows: which pages the
// wizard has, where Next and Back lead, what the store-folder and Update CD
// pages say about a folder, the Options page's settings and its explanation
// of the deletion rule, the deletion threshold the plan gets, the Charts
// page's one-off chart directory, and the lines the planning page writes.
// The windows stand on these; the tests run them without a display.
#pragma once

#include <pvc/DateTime.h>
#include <ras/DiscIdentity.h>
#include <ras/NativeFormat.h>
#include <rasui/RencLog.h>
#include <rasui/StorePages.h>

#include <set>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace rasui {

// The pages' templates, by which Next and Back name them.
enum EArcsPage : int {
    kArcsPageFindRenc = 26144,
    kArcsPageUpgrade = 26019,
    kArcsPageCharts = 26145,
    kArcsPageOptions = 26159,
    kArcsPageSelectCD = 26146,
    kArcsPagePreUpdate = 26151,
    kArcsPageUpdate = 26148,
};

// The store pages' texts in this program.
const SStorePageTexts& ArcsStorePageTexts();

// The Options page's settings, in the program's "Install settings"; each
// value read is written back, so the defaults appear on first use.
struct SArcsInstallOptions {
    bool deleteWithdrawn = false;
    bool pauseOnError = false;
    bool ejectCd = true;
};

class CArcsWizardState {
public:
    // The store is not valid at start when it is no store or a read-only
    // one: the wizard then begins on the store-folder page.
    CArcsWizardState(const std::wstring& storeFolder, double withdrawnDays);

    // The pages in the order they are added.
    std::vector<int> GetPages() const;
    int GetFirstPage() const;
    // The page Next or Back leads to from a page, 0 for the default order;
    // the store's schema warning is asked afresh each time.
    int GetNextPage(int current) const;
    int GetPreviousPage(int current) const;
    // Back is offered only where its page is in the wizard.
    bool CanGoBack(int current) const;

    bool IsStoreNotValidAtStart() const { return m_storeNotValidAtStart; }
    const std::wstring& GetStoreFolder() const { return m_storeFolder; }
    void SetStoreFolder(const std::wstring& folder) { m_storeFolder = folder; }
    double GetWithdrawnDays() const { return m_withdrawnDays; }

    // (Re)opens the store's run logs for the Update CD's chart series: the
    // previous destinations are removed first. Throws as the logs' set-up
    // does ("Unexpected log type: ..." for a series without a log folder).
    void EnableLogging(const ras::CNativeFormat& series);
    void DisableLogging() { m_logs.Reset(); }
    const CRencLogs& GetLogs() const { return m_logs; }

    std::wstring cdFolder;
    // The Options page's choices.
    SArcsInstallOptions options;

private:
    std::wstring m_storeFolder;
    double m_withdrawnDays;
    bool m_storeNotValidAtStart = false;
    CRencLogs m_logs;
};

// The store-folder page: the shared description (verdict on 26132, what Next
// does on 26045) with a missing folder told apart; folderExists is the
// folder control's answer (valid and on disk).
SStoreFolderState DescribeArcsStoreFolder(const std::wstring& folder, bool folderExists);

class CInstallSettings {
public:
    static constexpr const wchar_t* kSection = L"Install settings";
    static SArcsInstallOptions Read();
    static void Write(const SArcsInstallOptions& options);
};

// The Options page's explanation of the deletion rule for D days.
std::wstring ArcsOptionsExplanation(double withdrawnDays);

// The plan's deletion threshold, in UTC: midnight of the day D days (to the
// nearest day, halves to the later one) before the start of this week's
// Sunday. Null when deleting is off, so nothing is deleted.
pvc::CDateTime ArcsDeletionThreshold(bool deleteWithdrawn, double withdrawnDays, const pvc::CDateTime& now);

// The Charts page: its note while the store has no chart directory file,
// and Next's one-off build of that file under the store's writer lock.
std::wstring ArcsChartsNote(const std::wstring& storeFolder);
// Whether the store has no chart directory file yet; throws "Not a valid
// raster chart folder" for a folder that is no store.
bool ArcsStoreNeedsChartDirectory(const std::wstring& storeFolder);
// Builds it when it is missing; throws as above and the lock's refusal. True
// when a directory was built.
bool BuildArcsChartDirectoryIfMissing(const std::wstring& storeFolder, qvx::CProgressMonitor& monitor);

// The Update CD page's description of a folder.
struct SArcsUpdateCdDescription {
    std::wstring volumeDescription;  // 26025
    std::wstring driveKind;          // 26026
    std::wstring cdDescription;      // 26027
    std::wstring freeText;           // 26002
    std::wstring status;             // 26045
    bool nextEnabled = false;
};
SArcsUpdateCdDescription DescribeArcsUpdateCd(const std::wstring& folder);

// The planning page's list of the other CDs a plan needs, and the log
// view's tab stop for it.
struct SArcsRequiredCdLines {
    std::vector<std::wstring> lines;  // what is written to destination 0
    int tabStopTwips = 1200;
};
SArcsRequiredCdLines ArcsRequiredCdLines(const std::set<ras::CArcCdIdentity, ras::CDiscIdentityLess>& cds);

} // namespace rasui
