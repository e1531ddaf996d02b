/*
 * Plans and carries out the update of a raster chart store from one ARCS Update CD. The
 * constructor takes the store's writer lock, compares the stubs of the installed charts with the
 * CD's catalogue, and leaves one set of chart names per kind of work plus a schedule file. Run
 * then works through those sets: withdrawals, deletions, stubs, installations, updates, general
 * notices. After that it rebuilds the chart directory, gives up the lock and logs a summary. The
 * last answer to a CD request and the list of charts needing re-installation pass from the
 * installation step to the update step, so their order matters.
 */
#include "arcs/Portfolio_ARCS.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <vector>

#include "arcs/ArcCat.h"
#include "arcs/CanBeModified.h"
#include "arcs/CdFiles.h"
#include "arcs/GeneralNotices_ARCS.h"
#include "arcs/Install_ARCS.h"
#include "arcs/Update_ARCS.h"

#include <env/ContextScope.h>
#include <env/ExceptionWin32.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <plat/Archive.h>
#include <plat/Locale.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ArcMultiFile.h>
#include <ras/ChartDirectory.h>
#include <ras/HcrfFiles.h>
#include <ras/MoveFileToLiveFolder.h>
#include <ras/RencFileLock.h>
#include <ras/StubFileChartData.h>

namespace ras {

namespace {

const wchar_t* const kPortfolioSource = L"Portfolio_ARCS";
// These numbers go with kPortfolioSource into translations, context scopes and exceptions as the
// place of a text. Several texts may share one: kMarkingLine serves "Marking chart " and both of
// its endings. Changing a number changes what TranslateText is asked for.
constexpr int kAccessingStoreLine = 88;
constexpr int kOpeningCdLine = 104;
constexpr int kNotArcsCdLine = 107;
constexpr int kNotUpdateCdLine = 110;
constexpr int kScanningLine = 131;
constexpr int kScanningChartLine = 142;
constexpr int kConvertScanLine = 145;
constexpr int kInvalidStubNameLine = 171;
constexpr int kCannotUpdateLine = 153;
constexpr int kWithdrawnLine = 186;
constexpr int kEntriesLine = 221;
constexpr int kEntriesActionLine = 224;
constexpr int kScheduleWriteLine = 401;
constexpr int kScheduleHeaderLine = 389;
constexpr int kScheduleGeneratedLine = 390;
constexpr int kScheduleRequiredLine = 396;
// The lines of the reason texts of the schedule.
constexpr int kWithdrawReasonLine = 199;
constexpr int kEmptyCatalogueLine = 190;
constexpr int kDeleteReasonLine = 196;
constexpr int kInprepReasonLine = 243;
constexpr int kNewStubReasonLine = 251;
constexpr int kNewChartReasonLine = 252;
constexpr int kReplaceStubReasonLine = 256;
constexpr int kWithdrawnChartReasonLine = 259;
constexpr int kNewIssueReasonLine = 262;
constexpr int kNeverCorrectedReasonLine = 283;
constexpr int kCorrectedToReasonLine = 288;
constexpr int kChangedNoticesReasonLine = 293;
constexpr int kReadNoticesReasonLine = 300;
constexpr int kChangedUncorrectedReasonLine = 304;
constexpr int kStubOnlyReasonLine = 316;
constexpr int kFullChartKeptReasonLine = 319;
constexpr int kWithdrawnStubReasonLine = 322;
constexpr int kNewStubIssueReasonLine = 326;
// The run's lines.
constexpr int kUpdatingFromLine = 452;
constexpr int kConvertRunLine = 480;
constexpr int kWithdrawContextLine = 503;
constexpr int kWithdrawingLine = 505;
constexpr int kReadingArchiveLine = 509;
constexpr int kSavingArchiveLine = 516;
constexpr int kMarkedWithdrawnLine = 521;
constexpr int kDeleteContextLine = 540;
constexpr int kDeletingLine = 542;
constexpr int kDeletedLine = 546;
constexpr int kInstallingUpToLine = 597;
constexpr int kSkipReinstallLine = 628;
constexpr int kMarkContextLine = 660;
constexpr int kMarkSkippingLine = 657;
constexpr int kMarkingLine = 662;
constexpr int kMarkedOutOfDateLine = 690;
constexpr int kRequestUpdateCdLine = 720;
constexpr int kRequestChartCdLine = 724;
constexpr int kRequestDriveLine = 730;
constexpr int kRequestYesLine = 731;
constexpr int kRequestNoLine = 732;
constexpr int kSummaryLine = 760;
constexpr int kDirectoryAfterFailureLine = 812;

// The span of days below which a catalogue's issue or correction date is
// the same issue as the one the store holds.
constexpr double kSameIssueDays = 2.0;

std::wstring PortfolioText(const wchar_t* text, int line)
{
    return env::TranslateText(text, kPortfolioSource, line);
}

// b is a later issue than a: at least two whole days later, or a set date
// where a has none.
bool IsLaterIssue(const pvc::CDateTime& a, const pvc::CDateTime& b)
{
    // The callers pass the store's date as a and the catalogue's as b. With 1 March in the store,
    // a catalogue date of 2 March is the same issue and one of 3 March is a later one.
    return pvc::CDateTime::SpanInUnits(a, b, pvc::CDateTimeSpan(kSameIssueDays)) < 0;
}

// The catalogue's temporary and preliminary notices against the chart's, by
// number only.
bool NoticesDiffer(const CSource_ARCS::CChartEntry& entry, const CStubFileChartData& stub)
{
    // Comparing the sizes first also keeps the walk below from running past the end of the chart's
    // notices.
    if (entry.m_tpNotices.size() != stub.m_notices.size())
        return true;
    // The two lists are walked in step, so they count as equal only when both containers give
    // their notices in the same order.
    auto held = stub.m_notices.begin();
    for (const pvc::CNoticesToMarinersNumber& listed : entry.m_tpNotices) {
        if (pvc::CNoticesToMarinersNumber::Compare(listed, held->first) != 0)
            return true;
        ++held;
    }
    return false;
}

bool IsInPreparation(const std::wstring& cdName)
{
    // Compared in upper case, so "InPrep" in a catalogue counts as well.
    return plat::text::ToUpper(cdName) == L"INPREP";
}

// Left-aligned in a field of width characters; a longer text whole.
std::wstring Padded(const std::wstring& text, size_t width)
{
    // The size is tested first because the subtraction is unsigned and would wrap for a longer
    // text. "1234" in a field of 9 gets five blanks.
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

// A text with "%1" filled with the chart name.
std::wstring FilledWithChart(const std::wstring& format, const std::wstring& chartName)
{
    std::wstring text = format;
    // A translation without "%1" comes back unchanged, and only the first "%1" is filled.
    if (const size_t at = text.find(L"%1"); at != std::wstring::npos)
        text.replace(at, 2, chartName);
    return text;
}

// The CD texts' dates: the short date, UTC, in the user's locale.
pvcui::CDateTimeFormatter CdDateFormatter()
{
    return pvcui::CDateTimeFormatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                     pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                     pvc::DaylightModes::Automatic);
}

// Runs work for each chart in order while the batch goes on, all inside one
// handler: the first failure ends the loop and goes to the monitor as the
// batch's last operation, which aborts it.
template <class Work>
void EachChartInOneHandler(qvx::CProgressMonitor& monitor, const std::set<std::wstring, CNaturalOrder>& charts,
                           Work&& work)
{
    try {
        env::Guarded(kPortfolioSource, kConvertRunLine, [&] {
            for (const std::wstring& chartName : charts) {
                // Asked before each chart, so a stop between two charts leaves the remaining ones
                // untouched. Unlike in ScanInstalledCharts, the handler stands outside the loop
                // and a failure also ends it.
                if (monitor.IsAborted())
                    break;
                work(chartName);
            }
        });
    } catch (const env::CExceptionBase& e) {
        monitor.HandleException(e, false);
    }
}

int ClampedSteps(size_t count)
{
    // The limit is applied before the cast: a count above the largest int becomes that int instead
    // of turning negative.
    return static_cast<int>(std::min<size_t>(count, static_cast<size_t>(std::numeric_limits<int>::max())));
}

} // namespace

bool CPortfolio_ARCS::CByCdThenChart::operator()(const CChartOnCd& a, const CChartOnCd& b) const
{
    return Less(a.cd, a.chartName, b.cd, b.chartName);
}

// The reason is not compared, so an installation line and an update line of one chart and one CD
// are equivalent in this order.
bool CPortfolio_ARCS::CByCdThenChart::operator()(const CScheduleLine& a, const CScheduleLine& b) const
{
    return Less(a.cd, a.chartName, b.cd, b.chartName);
}

bool CPortfolio_ARCS::CByCdThenChart::Less(const CArcCdIdentity& aCd, const std::wstring& aChart,
                                           const CArcCdIdentity& bCd, const std::wstring& bChart)
{
    // Identities neither of which is before the other are one CD here, so
    // two charts of CDs whose names differ only in case are both kept.
    if (aCd.IsBefore(bCd))
        return true;
    // Without this second test a chart of a later CD could sort before one of an earlier CD by its
    // name alone, and the order would contradict itself.
    if (bCd.IsBefore(aCd))
        return false;
    return CompareNaturalLess(aChart, bChart);
}

// The whole plan is made here. A refused store, a wrong CD, a damaged catalogue or a schedule that
// cannot be written leaves by exception, so there is no planner to run. A cancel returns normally,
// before the schedule is written, so a schedule from an earlier run stays as it was.
CPortfolio_ARCS::CPortfolio_ARCS(qvx::CProgressMonitor& monitor, const std::wstring& cdFolder,
                                 const std::wstring& storeFolder, const pvc::CDateTime& deletionThreshold,
                                 CClock clock)
    : m_clock(clock ? std::move(clock) : CClock(&pvc::CDateTime::Now)),
      m_cdFolder(cdFolder),
      m_storeFolder(storeFolder),
      m_store(file::CFolderName(storeFolder)),
      m_deletionThreshold(deletionThreshold)
{
    // 1. The store's writer lock, for the planner's life. Only a run that
    // changed the store signals the change when it releases the lock.
    m_storeLock = std::make_shared<CRencFileLock>(m_store.GetMarkerFile().AsString(), false);

    // 2-5.
    env::CContextScope scope(L"Accessing the raster chart folder ", m_storeFolder, kPortfolioSource,
                             kAccessingStoreLine);
    monitor.AddOperations(4);
    // Checked with the writer lock already held, so that the check and the planning after it see a
    // store that no other holder of that lock is changing.
    CanBeModified(m_store, monitor);
    // Withdrawing, marking and installing all prepare their containers in this folder, so it has
    // to exist before Run.
    if (const file::CFolderName working = m_store.GetWorkingFolder(); !working.Exists())
        working.Create();

    // 6-7.
    auto cd = std::make_unique<CSource_ARCS>(file::CFolderName(m_cdFolder));
    {
        env::CContextScope cdScope(L"Initialising Update Data Source", L"CSource_ARCS", kPortfolioSource,
                                   kOpeningCdLine);
        // Validity comes before the kind of CD, which is only worth asking of a valid source. A
        // throw from here destroys m_storeLock along with the half-built planner.
        if (!cd->ValidSource())
            throw env::CExceptionUser(PortfolioText(L"Not a valid ARCS CD", kNotArcsCdLine), m_cdFolder,
                                      kPortfolioSource, kNotArcsCdLine);
        if (cd->GetCDKind() != CSource_ARCS::kUpdateCd)
            throw env::CExceptionUser(PortfolioText(L"Not a valid ARCS Update CD", kNotUpdateCdLine), m_cdFolder,
                                      kPortfolioSource, kNotUpdateCdLine);
    }
    // Both must be set before the scan and the planning: ScanChartContainer drops charts of
    // another series by m_series, and PlanChartEntry puts m_updateCd in place of Update CD
    // identities.
    m_updateCd = cd->GetIdentity();
    m_series = cd->GetSeries();

    // 8.
    cd->BuildChartList(monitor);
    // BuildChartList shows a cancel through the monitor's state, whereas the steps inside the try
    // block below may also throw it.
    if (monitor.IsAborted()) {
        ClearPlan();
        return;
    }

    // 9-11. A cancel while the withdrawn charts or the entries are decided
    // ends the planning: half a plan is no plan.
    if (!ScanInstalledCharts(monitor))
        return;
    // Only a cancel is caught. The damaged catalogue reported by ProcessWithdrawnCharts, for one,
    // goes on to the caller.
    try {
        ProcessWithdrawnCharts(monitor, *cd);
        // Uses the selection that ProcessWithdrawnCharts made with FillList, so the two calls
        // cannot change places.
        if (!PlanChartEntries(monitor, *cd))
            return;
    } catch (const env::CExceptionCancel& e) {
        monitor.HandleException(e, false);
        ClearPlan();
        return;
    }

    // 12-15.
    PlanRequiredCds();
    // Comes after PlanRequiredCds because the schedule ends with the list of required CDs.
    WriteUpdateSchedule(m_storeFolder);
    // Decided now so that GetOperationCount can count the copy; CopyGeneralNotices asks again
    // before it copies.
    m_copyGeneralNotices = CGeneralNotices_ARCS(*cd, m_storeFolder).IsNewer();
    // From here on the CD is known by its folder alone. The later steps open a new source each
    // time, since another disc may lie there by then.
    cd.reset();
}

CPortfolio_ARCS::~CPortfolio_ARCS() = default;

void CPortfolio_ARCS::ClearPlan()
{
    m_toWithdraw.clear();
    m_stubsToWrite.clear();
    m_toInstall.clear();
    m_toUpdate.clear();
}

int CPortfolio_ARCS::GetOperationCount() const
{
    // A chart counts once in each set that holds it: a new chart with corrections is in the stubs,
    // the installations and the updates and so makes three operations. With 2 charts to withdraw,
    // 5 to install, 3 to update and general notices to copy, the result is 1 + 2 + 5 + 3 + 1 = 12.
    const size_t count = 1 + m_toWithdraw.size() + m_toDelete.size() + m_stubsToWrite.size() + m_toInstall.size() +
                         m_toUpdate.size() + (m_copyGeneralNotices ? 1 : 0);
    return ClampedSteps(count);
}

// Fills m_installed with the stubs of the store's charts of this series. Returns false when the
// user stopped the scan.
bool CPortfolio_ARCS::ScanInstalledCharts(qvx::CProgressMonitor& monitor)
{
    const std::wstring action = PortfolioText(L"Scanning installed charts", kScanningLine);
    const file::CFileList list(m_store.GetChartsFolder().Combine(L"*.ras"), false, nullptr);
    const uint32_t count = list.GetCount();
    monitor.Start(count == 0 ? 1 : ClampedSteps(count), action);
    // An empty store still takes one step, which gives a cancel its chance to be noticed; the loop
    // below would not run at all.
    if (count == 0) {
        try {
            monitor.Step(true);
        } catch (const env::CExceptionCancel& e) {
            monitor.HandleException(e, true);
        }
    }
    for (uint32_t n = 0; n < count && !monitor.IsAborted(); ++n) {
        const std::wstring path = list.GetPath(n);
        try {
            // The handler is inside the loop, so one unreadable container does not end the scan. A
            // cancel thrown by the step takes the same way and ends the loop through IsAborted.
            env::Guarded(kPortfolioSource, kConvertScanLine, [&] {
                env::CContextScope chartScope(L"Scanning chart " + path, L"CStubFileChartData", kPortfolioSource,
                                              kScanningChartLine);
                monitor.Step(true);
                ScanChartContainer(path);
            });
        } catch (const env::CExceptionBase& e) {
            // The chart is now missing from m_installed, so the planning treats it as not
            // installed: it is not withdrawn or deleted, and if the catalogue lists it, it is
            // planned like a new chart.
            monitor.HandleException(e, true);
            monitor.Log(qvx::CLogger::CDestinationSet(0, 1),
                        PortfolioText(L"This chart cannot be updated", kCannotUpdateLine));
        }
    }
    if (!monitor.IsAborted())
        return true;
    ClearPlan();
    return false;
}

void CPortfolio_ARCS::ScanChartContainer(const std::wstring& path)
{
    // Opened for reading with writers shut out, and only the stub is read from it. The archive
    // works on the container, so it is closed first.
    CArcMultiFile entry(path, CMultiFile::modeRead | CMultiFile::shareDenyWrite, false);
    plat::mfc::CArchive ar(entry, plat::mfc::CArchive::load, 4096);
    auto stub = std::make_shared<CStubFileChartData>();
    stub->Serialize(ar);
    ar.Close();
    entry.Close();
    // A store may hold charts of several series. Without this test the charts of the others, which
    // this CD does not list, would all be planned for withdrawal.
    if (stub->m_nativeFormat.Value() != m_series.Value())
        return;
    // The name becomes the container's path when the chart is withdrawn,
    // deleted or marked: one that could leave the charts folder is refused.
    if (!hcrf::IsValidChartName(stub->m_chartNumber))
        throw env::CExceptionUser(PortfolioText(L"Invalid chart name", kInvalidStubNameLine),
                                  env::FormatNamedValue(L"chartName", stub->m_chartNumber), kPortfolioSource,
                                  kInvalidStubNameLine);
    const std::wstring chartName = stub->m_chartNumber;
    // The key is the number in the stub, not the file's name. If two containers carry the same
    // number, the one scanned later replaces the earlier.
    m_installed[chartName] = std::move(stub);
}

// Sorts the installed charts that the catalogue no longer lists. A current one is marked as
// withdrawn in this run, and one already withdrawn is deleted once it is old enough. Listed charts
// are left to PlanChartEntry, including those that were withdrawn and have come back.
void CPortfolio_ARCS::ProcessWithdrawnCharts(qvx::CProgressMonitor& monitor, CSource_ARCS& cd)
{
    const std::wstring action = PortfolioText(L"Processing withdrawn charts", kWithdrawnLine);
    env::CContextScope scope(action, L"", kPortfolioSource, kWithdrawnLine);
    monitor.Start(4, action);
    monitor.Step(true);
    cd.FillList(false);
    monitor.Step(true);
    CChartNames listed;
    for (const CSource_ARCS::CChartEntry* entry : cd.GetSelection())
        listed.insert(entry->m_chartName);
    monitor.Step(true);
    // An Update CD lists every chart of its series: one that lists none
    // would withdraw the whole portfolio, so its catalogue is taken for
    // damaged while any installed chart is still current.
    if (listed.empty())
        for (const auto& [chartName, stub] : m_installed)
            if (stub && !stub->m_withdrawn)
                throw env::CExceptionUser(L"Damaged chart catalogue",
                                          cd.GetPointerFile() + L" holds no whole chart record", kPortfolioSource,
                                          kEmptyCatalogueLine);
    for (const auto& [chartName, stub] : m_installed) {
        if (!stub || listed.count(chartName) != 0)
            continue;
        // A chart takes at least two runs to disappear: the first marks it, and a later one may
        // delete it. Marked on 1 March, it goes with a threshold of 1 June but stays with one of 1
        // March, because the comparison is strict. A null threshold deletes nothing.
        if (stub->m_withdrawn) {
            // The withdrawn date is the stub's last change.
            if (!m_deletionThreshold.IsNull() && m_deletionThreshold > stub->m_lastChanged) {
                m_toDelete.insert(chartName);
                AddScheduleLine(chartName, {}, PortfolioText(L"Delete chart", kDeleteReasonLine));
            }
        } else {
            m_toWithdraw.insert(chartName);
            AddScheduleLine(chartName, {}, PortfolioText(L"Withdraw chart", kWithdrawReasonLine));
        }
    }
    monitor.Step(true);
}

bool CPortfolio_ARCS::PlanChartEntries(qvx::CProgressMonitor& monitor, const CSource_ARCS& cd)
{
    env::CContextScope scope(L"Processing catalogue entries", L"", kPortfolioSource, kEntriesLine);
    const std::vector<const CSource_ARCS::CChartEntry*>& selection = cd.GetSelection();
    // One step before the entries, one for each and one after them: three entries make five steps.
    monitor.Start(ClampedSteps(selection.size() + 2),
                  PortfolioText(L"Processing Update CD catalogue", kEntriesActionLine));
    monitor.Step(true);
    for (const CSource_ARCS::CChartEntry* entry : selection) {
        monitor.Step(true);
        PlanChartEntry(*entry);
    }
    monitor.Step(true);
    if (!monitor.IsAborted())
        return true;
    // Reached when the monitor was aborted without an exception; a cancel that is thrown is dealt
    // with in the constructor.
    ClearPlan();
    return false;
}

// Null when the chart is not installed. The stub stays owned by m_installed, so the pointer must
// not outlive its entry there.
const CStubFileChartData* CPortfolio_ARCS::FindInstalled(const std::wstring& chartName) const
{
    const auto found = m_installed.find(chartName);
    return found == m_installed.end() ? nullptr : found->second.get();
}

// Decides for one catalogue entry whether the chart is installed from its CD, and then,
// separately, whether it needs an update. One chart can end up in m_stubsToWrite, m_toInstall and
// m_toUpdate together; Run works through them in that order.
void CPortfolio_ARCS::PlanChartEntry(const CSource_ARCS::CChartEntry& entry)
{
    const std::wstring& chartName = entry.m_chartName;
    const CArcCdIdentity identity {entry.m_cdName, entry.m_issueDate};
    // A chart in preparation gets at most a stub. The return keeps it out of both m_toInstall and
    // m_toUpdate.
    if (IsInPreparation(entry.m_cdName)) {
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"'INPREP' Can only install a stub file", kInprepReasonLine));
        PlanStubEntry(entry);
        return;
    }

    const CStubFileChartData* const stub = FindInstalled(chartName);
    bool install = true;
    if (!stub) {
        // The stub is written even though the chart is to follow. If the Chart CD is then skipped,
        // the store still has a container for MarkOutOfDate to mark; without one, that method
        // passes the chart over.
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, {},
                        PortfolioText(L"Install new stub file (to be over-written by new chart)", kNewStubReasonLine));
        AddScheduleLine(chartName, identity, PortfolioText(L"Install new chart", kNewChartReasonLine));
    } else if (!stub->m_complete) {
        // Tested before the withdrawn flag, so a withdrawn stub is replaced like any other stub.
        AddScheduleLine(chartName, identity, PortfolioText(L"Replace stub file with chart", kReplaceStubReasonLine));
    } else if (stub->m_withdrawn) {
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"Install new chart. Was withdrawn but is now in catalog",
                                      kWithdrawnChartReasonLine));
    } else if (IsLaterIssue(stub->m_rasterIssueDate, entry.m_issueDate)) {
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"Install new chart. Raster Chart Issue (installed): ", kNewIssueReasonLine) +
                            FormatScheduleDate(stub->m_rasterIssueDate) + L" (Catalog): " +
                            FormatScheduleDate(entry.m_issueDate));
    } else {
        // The chart is complete, current and of the catalogue's issue, so only an update may be
        // due.
        install = false;
    }
    // An entry that names an Update CD is booked under the identity of the one in use.
    // PlanRequiredCds then leaves it out of the required CDs.
    if (install)
        m_toInstall.insert({chartName, identity.IsUpdate() ? m_updateCd : identity});
    // An installation replaces the chart with the Chart CD's, which carries
    // neither the store's corrections nor its notices: the update is decided
    // against that, not against the container it replaces.
    PlanUpdateCheck(entry, identity, install ? nullptr : stub);
}

// Decides whether the chart needs corrections or changed temporary and preliminary notices from
// the Update CD. A null stub stands for a chart without corrections or notices, which is either
// missing from the store or about to be replaced. The first reason that applies is the one written
// to the schedule.
void CPortfolio_ARCS::PlanUpdateCheck(const CSource_ARCS::CChartEntry& entry, const CArcCdIdentity& identity,
                                      const CStubFileChartData* stub)
{
    const std::wstring& chartName = entry.m_chartName;
    std::wstring reason;
    // Store corrected to 1 March, catalogue to 1 June: updated for the newer correction. If both
    // say 1 June, the notices decide. If the store has no correction date, the chart is updated
    // whatever its notices are.
    if (!entry.m_latestCorrectionDate.IsNull()) {
        if (!stub || stub->m_latestCorrectionDate.IsNull())
            reason = PortfolioText(L"Update  chart. Never corrected before. Latest Correction: ",
                                   kNeverCorrectedReasonLine) +
                     FormatScheduleDate(entry.m_latestCorrectionDate);
        else if (IsLaterIssue(stub->m_latestCorrectionDate, entry.m_latestCorrectionDate))
            reason = PortfolioText(L"Update chart. Chart currently corrected to: ", kCorrectedToReasonLine) +
                     FormatScheduleDate(stub->m_latestCorrectionDate) + L"  Latest update: " +
                     FormatScheduleDate(entry.m_latestCorrectionDate);
        else if (NoticesDiffer(entry, *stub))
            reason = PortfolioText(L"Changed T&P NtMs. Corrected already to: ", kChangedNoticesReasonLine) +
                     FormatScheduleDate(stub->m_latestCorrectionDate);
    } else if (!stub) {
        // With no corrections and no notices listed, a freshly installed chart is already as the
        // catalogue wants it.
        if (!entry.m_tpNotices.empty())
            reason = PortfolioText(L"Read T&P NtMs. Never corrected before.", kReadNoticesReasonLine);
    } else if (NoticesDiffer(entry, *stub)) {
        // The difference counts both ways: a notice the catalogue has dropped leads to an update
        // just as a new one does.
        reason = PortfolioText(L"Changed T&P NtMs. Never corrected before.", kChangedUncorrectedReasonLine);
    }
    // The reason doubles as the decision. A branch that wants an update has to set a text, or the
    // chart is left out of m_toUpdate.
    if (reason.empty())
        return;
    AddScheduleLine(chartName, identity, reason);
    m_toUpdate.insert(chartName);
}

// Handles an entry in preparation, for which there is no chart to install. A stub that is current
// and not of an older issue falls through every case and gets neither work nor a schedule line of
// its own.
void CPortfolio_ARCS::PlanStubEntry(const CSource_ARCS::CChartEntry& entry)
{
    const std::wstring& chartName = entry.m_chartName;
    const CArcCdIdentity identity {entry.m_cdName, entry.m_issueDate};
    const CStubFileChartData* const stub = FindInstalled(chartName);
    if (!stub) {
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, {}, PortfolioText(L"Install new stub file", kStubOnlyReasonLine));
    } else if (stub->m_complete) {
        // Tested before the withdrawn flag: a complete chart keeps its container, even one marked
        // as withdrawn, and is not overwritten by a mere stub.
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"'INPREP' Fully installed chart not changed", kFullChartKeptReasonLine));
    } else if (stub->m_withdrawn) {
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"Update stub file. Was withdrawn but is now in catalog",
                                      kWithdrawnStubReasonLine));
    } else if (IsLaterIssue(stub->m_rasterIssueDate, entry.m_issueDate)) {
        // The catalogue has a later issue than the stub, so the stub is written anew. Without this
        // its issue date would stay behind the catalogue.
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"Update stub file. Raster Chart Issue (stub): ", kNewStubIssueReasonLine) +
                            FormatScheduleDate(stub->m_rasterIssueDate) + L"  (catalog): " +
                            FormatScheduleDate(entry.m_issueDate));
    }
}

void CPortfolio_ARCS::PlanRequiredCds()
{
    // The latest issue asked for of each CD name (exact text).
    std::map<std::wstring, CArcCdIdentity> latest;
    for (const CChartOnCd& chart : m_toInstall) {
        // If one chart asks for a CD's issue of 1 March and another for that of 1 June, the entry
        // ends as 1 June, whichever comes first.
        const auto [found, added] = latest.emplace(chart.cd.description, chart.cd);
        if (!added && found->second.IsBefore(chart.cd))
            found->second = chart.cd;
    }
    // A CD that is neither before nor after m_updateCd is the Update CD itself, which the user
    // already has.
    for (const auto& [name, cd] : latest)
        if (cd.IsBefore(m_updateCd) || m_updateCd.IsBefore(cd))
            m_requiredCds.insert(cd);
}

void CPortfolio_ARCS::AddScheduleLine(const std::wstring& chartName, const CArcCdIdentity& cd,
                                      const std::wstring& reason)
{
    m_schedule.insert(CScheduleLine {chartName, cd, reason});
}

std::wstring CPortfolio_ARCS::FormatScheduleDate(const pvc::CDateTime& date)
{
    // Ten blanks, the width of "2018-03-01", so that a missing date does not shift the text after
    // it.
    if (date.IsNull())
        return std::wstring(10, L' ');
    int year = 0;
    int month = 0;
    int day = 0;
    // Split as UTC, so the day does not depend on the time zone of the machine.
    date.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%04i-%02i-%02i", year, month, day);
    return text;
}

void CPortfolio_ARCS::WriteUpdateSchedule(const std::wstring& storeFolder) const
{
    // The text is complete in memory before the file is opened, so a failure while it is put
    // together leaves the old schedule as it was.
    std::string content;
    const auto addLine = [&content](const std::wstring& line) { content += plat::text::ToUtf8(line) + "\r\n"; };
    addLine(PortfolioText(L"Chart Number, CD & Date (from catalog), Required chart modifications:",
                          kScheduleHeaderLine));
    addLine(PortfolioText(L"Update action list generated at: ", kScheduleGeneratedLine) + Now().ToDebugText());
    for (const CScheduleLine& line : m_schedule) {
        // Withdrawals, deletions and new stubs have no CD, and their date is left out instead of
        // filled with blanks. With a name of up to 9 and a CD of up to 7 characters the date
        // starts after 18 characters. The reason then starts after 30, or after 20 in a row
        // without a date.
        const std::wstring date = line.cd.description.empty() ? std::wstring() : FormatScheduleDate(line.cd.issueDate);
        addLine(Padded(line.chartName, 9) + L" " + Padded(line.cd.description, 7) + L" " + date + L"  " +
                line.reason);
    }
    addLine(PortfolioText(L"Required CDs", kScheduleRequiredLine));
    for (const CArcCdIdentity& cd : m_requiredCds)
        addLine(cd.description + L" " + FormatScheduleDate(cd.issueDate));

    const std::wstring path = file::CFolderName(storeFolder).Combine(kScheduleFileName);
    try {
        plat::fs::CFile file(plat::text::ToUtf8(path), plat::fs::Access::ReadWrite, plat::fs::Share::DenyWrite,
                             plat::fs::Disposition::CreateAlways);
        file.Write(content.data(), content.size());
        // Closed inside the try block, so that an error from closing is reported with the path
        // like one from writing.
        file.Close();
    } catch (const plat::fs::CFileError& e) {
        // The file error is turned into the exception type the callers report, with a sharing
        // violation kept apart, as when another program has the schedule open. As the constructor
        // does not catch it, a schedule that cannot be written ends the planning.
        plat::mfc::CFileException failure(e.IsSharingViolation() ? plat::mfc::CFileException::sharingViolation
                                                                  : plat::mfc::CFileException::ErrnoToCause(e.Error()),
                                          e.Error(), path);
        throw env::CExceptionMFC_File(&failure, kPortfolioSource, kScheduleWriteLine);
    }
}

// ---- Carrying the plan out.

void CPortfolio_ARCS::Log(qvx::CProgressMonitor& monitor, const std::wstring& text) const
{
    monitor.Log(qvx::CLogger::CDestinationSet(0, 1), text);
}

std::wstring CPortfolio_ARCS::CdText(const CArcCdIdentity& cd) const
{
    return cd.GetText(CdDateFormatter());
}

// Carries out the plan. Failures of single charts do not show in the return value, which is false
// only when the last CD request was answered with a cancel; they are in m_results and in the
// summary.
bool CPortfolio_ARCS::Run(qvx::CProgressMonitor& monitor)
{
    // 1.
    m_cdAnswer = kUseCd;
    {
        const CSource_ARCS cd {file::CFolderName(m_cdFolder)};
        Log(monitor, PortfolioText(L"Updating charts from ", kUpdatingFromLine) + CdText(cd.GetIdentity()));
    }

    // 2-7. Withdrawals, deletions and stubs change the store before the
    // installations and updates; whatever leaves those, the directory must
    // show the store as it now is.
    try {
        if (!m_toWithdraw.empty())
            WithdrawCharts(monitor);
        if (!m_toDelete.empty())
            DeleteCharts(monitor);
        // A failure while withdrawing or deleting aborts the batch instead of throwing, so the
        // remaining steps must ask the monitor.
        if (!monitor.IsAborted())
            RunChartSteps(monitor);
    } catch (...) {
        // Logs its own failures instead of throwing them, so that the rethrow below passes on the
        // error that ended the run.
        RebuildDirectoryAfterFailure(monitor);
        throw;
    }

    // 8-10.
    RebuildDirectoryAndRelease(monitor);
    LogSummary(monitor);
    return m_cdAnswer != kCancelRun;
}

void CPortfolio_ARCS::RunChartSteps(qvx::CProgressMonitor& monitor)
{
    // 4.
    if (!m_stubsToWrite.empty()) {
        // Constructing CInstall_ARCS runs the whole batch, and the object then holds the results.
        // Stubs come before the full charts because a full chart written first would be
        // overwritten by its own stub.
        const CInstall_ARCS stubs(monitor, m_stubsToWrite, m_cdFolder, m_store, true);
        AddInstallResults(stubs, m_results.stubFilesWritten, m_results.stubFilesNotWritten);
    }
    // 5.
    if (!monitor.IsAborted() && !m_toInstall.empty())
        InstallCharts(monitor);
    // 6.
    if (!monitor.IsAborted() && !m_toUpdate.empty())
        UpdateCharts(monitor);
    // 7.
    if (!monitor.IsAborted() && m_copyGeneralNotices)
        CopyGeneralNotices();
}

void CPortfolio_ARCS::AddInstallResults(const CInstall_ARCS& install, CChartNames& installed,
                                        CChartNames& notInstalled)
{
    // The caller chooses the sets for installed and skipped charts, so stubs and full charts are
    // counted apart. Failures of both go into the same sets.
    for (const auto& [chartName, catalogueOnly] : install.GetInstalled())
        installed.insert(chartName);
    for (const auto& [chartName, catalogueOnly] : install.GetFailed())
        m_results.failedCharts.insert(chartName);
    AddFailures(install.GetFailures(), install.GetStopped());
    for (const auto& [chartName, catalogueOnly] : install.GetNotInstalled())
        notInstalled.insert(chartName);
}

void CPortfolio_ARCS::AddFailures(const arcs::CChartFailures& failures, const arcs::CStoppedCharts& stopped)
{
    // A chart that fails more than once, say first as a stub and then as a full chart, keeps the
    // text of the last failure.
    for (const auto& [chartName, failure] : failures)
        m_results.failures[chartName] = failure;
    m_results.stoppedCharts.insert(stopped.begin(), stopped.end());
}

// Brings the directory into line with the charts folder and lets go of the store, in that order,
// so that the next writer finds a directory that matches the containers.
void CPortfolio_ARCS::RebuildDirectoryAndRelease(qvx::CProgressMonitor& monitor)
{
    try {
        CChartDirectory directory(m_store, monitor);
        directory.Save();
    } catch (const env::CExceptionCancel& e) {
        // A stop while the charts folder is scanned must not leave the
        // directory as it was before the run: the scan is done again
        // without the cancel.
        monitor.HandleException(e, false);
        qvx::CProgressMonitor quiet;
        CChartDirectory directory(m_store, quiet);
        directory.Save();
    }
    // Not reached when saving the directory throws: the planner then still holds the lock. The
    // reset makes a second call harmless here.
    if (m_storeLock) {
        m_storeLock->Release();
        m_storeLock.reset();
    }
}

void CPortfolio_ARCS::RebuildDirectoryAfterFailure(qvx::CProgressMonitor& monitor)
{
    // The leaving exception's context stays its own.
    env::CContextTrail leaving = env::TakeContextTrail(env::ThreadContextTrail());
    try {
        env::Guarded(kPortfolioSource, kConvertRunLine, [&] {
            env::CContextScope scope(L"Rebuilding the chart directory after a failure", m_storeFolder,
                                     kPortfolioSource, kDirectoryAfterFailureLine);
            RebuildDirectoryAndRelease(monitor);
        });
    } catch (const env::CExceptionBase& e) {
        // Logged and not thrown, because another exception is already on its way out of Run.
        monitor.LogProblem(e, env::TakeContextTrail(env::ThreadContextTrail()));
    } catch (const env::CExceptionWin32& e) {
        monitor.LogProblem(env::CExceptionWin32Texts(e), env::TakeContextTrail(env::ThreadContextTrail()));
    }
    // Puts back the context set aside above, so that the original error is reported with the steps
    // that led to it and not with those of the rebuild.
    env::ThreadContextTrail() = std::move(leaving);
}

void CPortfolio_ARCS::WithdrawCharts(qvx::CProgressMonitor& monitor)
{
    const std::wstring action = PortfolioText(L"Withdrawing ", kWithdrawingLine);
    const std::wstring marked = PortfolioText(L"\tMarked as withdrawn", kMarkedWithdrawnLine);
    EachChartInOneHandler(monitor, m_toWithdraw, [&](const std::wstring& chartName) {
        // 1-3.
        const std::wstring live = m_store.GetChartsFolder().Combine(chartName + L".ras");
        const std::wstring working = m_store.GetWorkingFolder().Combine(chartName + L".ras");
        env::CContextScope scope(chartName + L" Marking chart as withdrawn", live, kPortfolioSource,
                                 kWithdrawContextLine);
        // One step before the copy, one once the stub is read and one when the chart is finished.
        monitor.Start(3, action + chartName);
        monitor.Step(true);
        // 4-5.
        CStubFileChartData stub;
        // Everything up to the move works on the copy, and the move is the only call that changes
        // the live container. A cancel or an error before it leaves the chart as it was.
        try {
            CopyFileFromLiveFolder(live, working);
            {
                env::CContextScope reading(L"Reading existing chart archive", L"De-serializing CStubFileChartData",
                                           kPortfolioSource, kReadingArchiveLine);
                stub = CStubFileChartData(working);
            }
            monitor.Step(true);
            // 6-8. The withdrawn date is the stub's last change.
            stub.m_withdrawn = true;
            // ProcessWithdrawnCharts compares this time with the deletion threshold in a later
            // run, so it has to be set together with the flag.
            stub.m_lastChanged = Now();
            {
                env::CContextScope saving(L"Saving chart archive", L"Serializing CStubFileChartData",
                                          kPortfolioSource, kSavingArchiveLine);
                stub.StoreToContainer(working);
            }
            MoveFileToLiveFolder(working, live);
        } catch (...) {
            // Removes the half-made copy from the working folder. The rethrow then ends the batch
            // in EachChartInOneHandler.
            DiscardWorkingFile(working);
            throw;
        }
        // 9-10.
        Log(monitor, chartName + marked);
        (stub.m_complete ? m_results.fullChartsMarkedWithdrawn : m_results.stubFilesMarkedWithdrawn).insert(chartName);
        // The chart is already moved, logged and counted, so a cancel noticed here stops the batch
        // without losing the record of it.
        monitor.Step(true);
    });
}

void CPortfolio_ARCS::DeleteCharts(qvx::CProgressMonitor& monitor)
{
    const std::wstring action = PortfolioText(L"Deleting %1", kDeletingLine);
    const std::wstring deleted = PortfolioText(L"\tDeleted", kDeletedLine);
    EachChartInOneHandler(monitor, m_toDelete, [&](const std::wstring& chartName) {
        // The name becomes part of a path that is deleted. It comes from m_installed, whose names
        // passed IsValidChartName in ScanChartContainer.
        const std::wstring path = m_store.GetChartsFolder().Combine(chartName + L".ras");
        env::CContextScope scope(chartName + L" deleting chart", path, kPortfolioSource, kDeleteContextLine);
        monitor.Start(2, FilledWithChart(action, chartName));
        monitor.Step(true);
        DeleteFileInLiveFolder(path);
        // Recorded after the deletion, so a chart whose file could not be deleted is not reported
        // as gone.
        m_results.deletedCharts.insert(chartName);
        Log(monitor, chartName + deleted);
        monitor.Step(true);
    });
}

void CPortfolio_ARCS::InstallCharts(qvx::CProgressMonitor& monitor)
{
    // The charts are ordered by CD, then name: the charts of one Chart CD up
    // to an issue that holds them all are one group.
    CArcCdIdentity current;
    CChartNames group;
    for (const CChartOnCd& chart : m_toInstall) {
        if (monitor.IsAborted())
            break;
        if (!chart.cd.IsSame(current) && !current.IsSameSeriesNotOlder(chart.cd)) {
            InstallChartsFromCd(monitor, current, group);
            group.clear();
        }
        current = chart.cd;
        group.insert(chart.chartName);
    }
    // The loop hands over a group when the next one begins, so the last group is still waiting
    // here.
    if (!monitor.IsAborted())
        InstallChartsFromCd(monitor, current, group);
}

// Installs one group of charts from its CD, asking for the CD when neither known folder holds it.
// If it is skipped or the request is cancelled, the charts already in the store are marked as
// needing re-installation.
void CPortfolio_ARCS::InstallChartsFromCd(qvx::CProgressMonitor& monitor, const CArcCdIdentity& cd,
                                          const CChartNames& charts)
{
    // 1.
    if (cd.description.empty() || charts.empty())
        return;
    // 2.
    m_cdAnswer = kUseCd;
    std::wstring folder;
    for (;;) {
        // Both folders are tried before the user is asked, so a CD that is already there causes no
        // question.
        if (IsCdInFolder(m_promptFolder, cd)) {
            folder = m_promptFolder;
            break;
        }
        if (IsCdInFolder(m_cdFolder, cd)) {
            folder = m_cdFolder;
            break;
        }
        RequestCD(m_cdAnswer, m_promptFolder, cd);
        if (m_cdAnswer == kUseCd) {
            folder = m_promptFolder;
            break;
        }
        if (m_cdAnswer == kSkipCd || m_cdAnswer == kCancelRun)
            break;
    }
    // 3.
    if (m_cdAnswer == kUseCd) {
        Log(monitor, PortfolioText(L"Installing ARCS charts issued up to ", kInstallingUpToLine) + CdText(cd));
        const CInstall_ARCS install(monitor, charts, folder, m_store, false);
        AddInstallResults(install, m_results.fullChartsInstalled, m_results.fullChartsNotInstalled);
        return;
    }
    // 4.
    MarkOutOfDate(monitor, charts, std::wstring(), cd, true);
    // These charts stay at their old issue, while their planned update belongs to the new one.
    // UpdateCharts takes them out of the update for that reason.
    for (const std::wstring& chartName : charts)
        if (m_toUpdate.count(chartName) != 0)
            m_needReinstallation.insert(chartName);
}

// A later issue of the same CD will do as well: asked for 1 March, a disc of 1 June is accepted
// and one of 1 February is not. The folder is read anew at each call, because the disc in it may
// have been changed.
bool CPortfolio_ARCS::IsCdInFolder(const std::wstring& folder, const CArcCdIdentity& cd)
{
    if (folder.empty())
        return false;
    const CSource_ARCS source {file::CFolderName(folder)};
    if (!source.ValidSource())
        return false;
    const CArcCdIdentity found = source.GetIdentity();
    return found.IsSame(cd) || found.IsSameSeriesNotOlder(cd);
}

// Stricter than IsCdInFolder: a later Update CD is refused, because the plan was made from the
// catalogue of exactly this one.
bool CPortfolio_ARCS::IsUpdateCdInFolder() const
{
    if (m_cdFolder.empty())
        return false;
    const CSource_ARCS source {file::CFolderName(m_cdFolder)};
    return source.ValidSource() && source.GetIdentity().IsSame(m_updateCd);
}

// Only reports the charts; taking them out of m_toUpdate is left to the caller. GetOperationCount
// counted them among the updates, so each still gets an operation.
void CPortfolio_ARCS::SkipChartsNeedingReinstallation(qvx::CProgressMonitor& monitor)
{
    const std::wstring action = PortfolioText(L"Skipping chart %1 that needs to be re-installed", kSkipReinstallLine);
    for (const std::wstring& chartName : m_needReinstallation) {
        if (monitor.IsAborted())
            break;
        monitor.Start(1, FilledWithChart(action, chartName));
        monitor.Step(false);
    }
}

// Updates the charts from the Update CD if it can be had, and otherwise marks them as out of date.
// The Chart CDs may have been read in the same drive, so the Update CD may have to be asked for
// again.
void CPortfolio_ARCS::UpdateCharts(qvx::CProgressMonitor& monitor)
{
    // 1.
    if (m_cdAnswer != kCancelRun) {
        // The change of m_cdFolder is lasting: the request below, UpdateFromCd and
        // CopyGeneralNotices all use the new folder.
        if (!IsUpdateCdInFolder() && !m_promptFolder.empty())
            m_cdFolder = m_promptFolder;
        // A "Yes" with the wrong disc in the drive leads to the same question again; only the
        // right disc, a skip or a cancel ends the loop.
        while (!IsUpdateCdInFolder()) {
            RequestCD(m_cdAnswer, m_cdFolder, m_updateCd);
            if (m_cdAnswer == kSkipCd || m_cdAnswer == kCancelRun)
                break;
        }
        // A skip may be left over from a Chart CD. It does not prevent the update when the Update
        // CD is in the folder.
        if (m_cdAnswer != kCancelRun && IsUpdateCdInFolder()) {
            SkipChartsNeedingReinstallation(monitor);
            // Must come before UpdateFromCd, which takes all of m_toUpdate.
            for (const std::wstring& chartName : m_needReinstallation)
                m_toUpdate.erase(chartName);
            UpdateFromCd(monitor);
            return;
        }
    }
    // 2.
    SkipChartsNeedingReinstallation(monitor);
    // m_toUpdate still holds the charts that need re-installation, so those are marked for the
    // missing Update CD as well; the stub has a separate field for each of the two discs.
    MarkOutOfDate(monitor, m_toUpdate, m_cdFolder, m_updateCd, false);
}

// Records in each chart's stub which disc it lacks: the one for a new issue when reinstall is set,
// otherwise the one for an update. With an empty cdFolder the notices are not looked up.
void CPortfolio_ARCS::MarkOutOfDate(qvx::CProgressMonitor& monitor, const CChartNames& charts,
                                    const std::wstring& cdFolder, const CArcCdIdentity& cd, bool reinstall)
{
    const std::wstring skipping = PortfolioText(L"Skipping %1", kMarkSkippingLine);
    const std::wstring marking = PortfolioText(L"Marking chart ", kMarkingLine);
    const std::wstring which = reinstall ? PortfolioText(L" which need re-installing", kMarkingLine)
                                         : PortfolioText(L" which need updating", kMarkingLine);
    const std::wstring marked = PortfolioText(L"Marked as out of date (chart", kMarkedOutOfDateLine) +
                                (reinstall ? PortfolioText(L" has been re-issued)", kMarkedOutOfDateLine)
                                           : PortfolioText(L" requires an update)", kMarkedOutOfDateLine));
    EachChartInOneHandler(monitor, charts, [&](const std::wstring& chartName) {
        // 1-2.
        const std::wstring live = m_store.GetChartsFolder().Combine(chartName + L".ras");
        const std::wstring working = m_store.GetWorkingFolder().Combine(chartName + L".ras");
        // There is nothing to mark without a live container, as when a new chart's stub could not
        // be written.
        if (!file::CFileName(live).Exists()) {
            if (reinstall) {
                monitor.Start(1, FilledWithChart(skipping, chartName));
                monitor.Step(true);
            }
            return;
        }
        // 3-5.
        env::CContextScope scope(L"Marking chart " + chartName + L" as out of date", live, kPortfolioSource,
                                 kMarkContextLine);
        monitor.Start(2, marking + chartName + which);
        monitor.Step(true);
        try {
            CopyFileFromLiveFolder(live, working);
            CStubFileChartData stub(working);
            monitor.Step(true);
            // 6.
            CArcCdIdentity& missing = reinstall ? stub.m_missingReinstallationDisc : stub.m_missingUpdateDisc;
            // The entry only moves forward: a stub that already misses a disc of 1 June keeps it
            // when one of 1 March is passed in.
            if (missing.IsBefore(cd))
                missing = cd;
            // 7. The chart misses at least the notices the catalogue of the
            // CD at hand lists.
            if (!cdFolder.empty()) {
                const CSource_ARCS source {file::CFolderName(cdFolder)};
                // The folder may hold another disc, whose catalogue would say nothing about what
                // this one lists.
                if (source.GetIdentity().IsSame(cd)) {
                    CArcCat catalogue;
                    const std::wstring folder =
                        arcs::FindCdFile(cdFolder, hcrf::GetName(hcrf::kNameChartCatFolder));
                    // A reference into catalogue, taken before anything is read. The condition
                    // below calls Read first and compares only if that returns 0, so listed then
                    // has the value from the CD. The stub's latest notice is raised by this but
                    // not lowered.
                    const pvc::CNoticesToMarinersNumber& listed = catalogue.m_mainPanel.m_latestNotice;
                    if (catalogue.Read(folder, chartName, source.GetVersion()) == 0 &&
                        pvc::CNoticesToMarinersNumber::Compare(stub.m_latestNotice, listed) < 0)
                        stub.m_latestNotice = listed;
                }
            }
            // 8-10.
            stub.StoreToContainer(working);
            // The live container changes here for the first time. An earlier failure costs only
            // the working copy.
            MoveFileToLiveFolder(working, live);
        } catch (...) {
            DiscardWorkingFile(working);
            throw;
        }
        Log(monitor, chartName + L"\t" + marked);
        m_results.chartsMarkedOutOfDate.insert(chartName);
        monitor.Step(true);
    });
}

std::wstring CPortfolio_ARCS::CdRequestMessage(const CArcCdIdentity& cd, const std::wstring& folder)
{
    std::wstring date;
    if (!cd.issueDate.IsNull())
        pvcui::FormatDateTime(cd.issueDate, date, CdDateFormatter());
    std::wstring message;
    // "or later" appears only for a Chart CD, in keeping with the checks: IsCdInFolder accepts a
    // later issue, while IsUpdateCdInFolder wants the very same disc.
    if (cd.IsUpdate()) {
        message = PortfolioText(L"Please insert the Update CD ", kRequestUpdateCdLine);
        if (!date.empty())
            message += PortfolioText(L" dated ", kRequestUpdateCdLine) + date;
    } else {
        message = PortfolioText(L"Please insert the Chart CD ", kRequestChartCdLine) + cd.description;
        if (!date.empty())
            message += PortfolioText(L" dated ", kRequestChartCdLine) + date +
                       PortfolioText(L" or later", kRequestChartCdLine);
    }
    message += PortfolioText(L"\ninto your CD drive (", kRequestDriveLine) + folder + L")";
    message += PortfolioText(L"\n\nPress 'Yes' to use this CD", kRequestYesLine);
    message += PortfolioText(L"\nPress 'No' to skip this CD", kRequestNoLine);
    return message;
}

void CPortfolio_ARCS::RequestCD(int32_t& answer, std::wstring& folder, const CArcCdIdentity& cd)
{
    // Without a question handler the answer is No, so a run with nobody to ask skips the CD and
    // marks its charts instead of waiting.
    const CdQuestionAnswer given = m_cdQuestion ? m_cdQuestion(CdRequestMessage(cd, folder)) : CdQuestionAnswer::No;
    switch (given) {
    case CdQuestionAnswer::Yes:
        answer = kUseCd;
        break;
    case CdQuestionAnswer::No:
        answer = kSkipCd;
        break;
    case CdQuestionAnswer::Cancel:
        answer = kCancelRun;
        break;
    }
}

// Builds the summary from the results alone. The heading is always there; a count of zero gives no
// line.
std::vector<std::wstring> CPortfolio_ARCS::SummaryLines(const CRunResults& results, CNativeFormat series)
{
    const auto text = [](const wchar_t* piece) { return PortfolioText(piece, kSummaryLine); };
    const auto count = [](size_t n) { return qvx::FormatIntegerForLocale(static_cast<double>(n)) + L" "; };
    const auto either = [&](size_t n, const wchar_t* one, const wchar_t* more) { return text(n == 1 ? one : more); };
    // The number of names the two sets share. Each name is in b once or not at all, so the sum is
    // never larger than either set.
    const auto inBoth = [](const CChartNames& a, const CChartNames& b) {
        size_t n = 0;
        for (const std::wstring& name : a)
            n += b.count(name);
        return n;
    };

    std::vector<std::wstring> lines {text(L"Portfolio management summary:")};
    if (const size_t n = results.fullChartsMarkedWithdrawn.size())
        lines.push_back(count(n) + either(n, L"chart ", L"charts ") + text(L"marked as withdrawn (") +
                        either(n, L"This ", L"These ") + text(L" can still be opened)."));
    if (const size_t n = results.stubFilesMarkedWithdrawn.size())
        lines.push_back(count(n) + either(n, L"catalog entry ", L"catalog entries ") +
                        text(L"marked as referring to withdrawn charts."));
    if (const size_t n = results.deletedCharts.size())
        lines.push_back(count(n) + either(n, L"catalog entry ", L"catalog entries ") +
                        text(L"old withdrawn charts deleted."));
    if (const size_t n = results.stubFilesWritten.size()) {
        std::wstring line = count(n) + either(n, L"catalog entry ", L"catalog entries ") + text(L"installed. ");
        if (const size_t k = inBoth(results.stubFilesWritten, results.fullChartsInstalled)) {
            // If a single stub was written, the overlap k can only be 1, and "This" refers to it.
            // With 5 stubs of which 4 were overwritten, the line goes on with "4 of these".
            line += n == 1 ? text(L"This ") : count(k) + text(L"of these ");
            line += either(k, L"was ", L"were ") + text(L" then overwritten with ") + (k == 1 ? text(L"a ") : L"") +
                    text(L"full ") + either(k, L"chart ", L"charts ") + L".";
        }
        lines.push_back(line);
    }
    if (const size_t n = results.fullChartsInstalled.size()) {
        std::wstring line = count(n) + either(n, L"chart ", L"charts ") + text(L"installed (new or re-issued). ");
        if (const size_t k = inBoth(results.fullChartsInstalled, results.updatedCharts)) {
            line += n == 1 ? text(L"This ") : count(k) + text(L"of these ");
            line += either(k, L"was ", L"were ") + text(L"then updated.");
        }
        lines.push_back(line);
    }
    // Charts installed and then updated were counted in the line before. With 10 updated charts, 4
    // of them installed in this run, 6 are reported here. The overlap cannot exceed the size, so
    // the subtraction does not wrap.
    if (const size_t n = results.updatedCharts.size() - inBoth(results.updatedCharts, results.fullChartsInstalled))
        lines.push_back(count(n) + text(L"previously installed ") + either(n, L"chart ", L"charts ") +
                        either(n, L"was ", L"were ") + text(L"updated."));
    if (results.generalNoticesCopied)
        lines.push_back(text(L"The ") + series.GetName() + text(L" General Notices to Mariners file was updated."));
    if (const size_t n = results.chartsMarkedOutOfDate.size())
        lines.push_back(count(n) + either(n, L"chart ", L"charts ") + text(L"marked as out of date. ") +
                        either(n, L"This ", L"These ") +
                        text(L"can be corrected later when the required CDs are available."));
    if (const size_t n = results.stubFilesNotWritten.size())
        lines.push_back(count(n) + either(n, L"catalog entry ", L"catalog entries ") + either(n, L"was ", L"were ") +
                        text(L"skipped."));
    if (const size_t n = results.fullChartsNotInstalled.size())
        lines.push_back(count(n) + either(n, L"chart ", L"charts ") + either(n, L"was ", L"were ") +
                        text(L"skipped."));
    if (const size_t n = results.failedCharts.size())
        lines.push_back(count(n) + either(n, L"chart ", L"charts ") + either(n, L"was ", L"were ") +
                        text(L"not installed/updated because of an error."));
    // Each failed chart by name with what it failed on, so that the user
    // need not search the log.
    for (const auto& [chartName, failure] : results.failures)
        lines.push_back(L"    " + chartName + L": " + failure);
    // Kept apart from the failed charts: a chart ended by a stop has no error to show.
    if (const size_t n = results.stoppedCharts.size())
        lines.push_back(count(n) + either(n, L"chart ", L"charts ") + either(n, L"was ", L"were ") +
                        text(L"not installed/updated because the run was stopped."));
    return lines;
}

void CPortfolio_ARCS::LogSummary(qvx::CProgressMonitor& monitor) const
{
    for (const std::wstring& line : SummaryLines(m_results, m_series))
        Log(monitor, line);
}

void CPortfolio_ARCS::UpdateFromCd(qvx::CProgressMonitor& monitor)
{
    // The update is finished when the object has been constructed, and what follows collects its
    // results. The failed charts are taken from the failure texts, so each of them has a line in
    // the summary.
    const CUpdate_ARCS update(monitor, m_toUpdate, m_cdFolder, m_store);
    for (const std::wstring& chartName : update.GetUpdated())
        m_results.updatedCharts.insert(chartName);
    for (const auto& [chartName, failure] : update.GetFailures())
        m_results.failedCharts.insert(chartName);
    AddFailures(update.GetFailures(), update.GetStopped());
}

// Runs inside the try block of Run, so an error here still has the directory rebuilt before it
// reaches the caller.
void CPortfolio_ARCS::CopyGeneralNotices()
{
    const CSource_ARCS cd {file::CFolderName(m_cdFolder)};
    const CGeneralNotices_ARCS notices(cd, m_storeFolder);
    // Asked again because m_cdFolder may have changed since the planning. When nothing is copied,
    // the summary does not mention the notices.
    if (!notices.IsNewer())
        return;
    notices.Copy();
    m_results.generalNoticesCopied = true;
}

} // namespace ras
