#include "arcs/Portfolio_ARCS.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <vector>

#include "arcs/CanBeModified.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ArcMultiFile.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/HcrfFiles.h>
#include <ras/RencFileLock.h>
#include <ras/StubFileChartData.h>

namespace ras {

namespace {

const wchar_t* const kPortfolioSource = L"Portfolio_ARCS";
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
    return pvc::CDateTime::SpanInUnits(a, b, pvc::CDateTimeSpan(kSameIssueDays)) < 0;
}

// The catalogue's temporary and preliminary notices against the chart's, by
// number only.
bool NoticesDiffer(const CSource_ARCS::CChartEntry& entry, const CStubFileChartData& stub)
{
    if (entry.m_tpNotices.size() != stub.m_notices.size())
        return true;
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
    return plat::text::ToUpper(cdName) == L"INPREP";
}

// Whether the CD's general notices are to be copied into the store: the
// store's file of the series is missing or unreadable, or came from a CD a
// whole day or more older. A series without general notices has none to copy.
bool GeneralNoticesAreNewer(const CSource_ARCS& cd, const file::CFolderName& store)
{
    const std::wstring name = GeneralNoticesFileName(cd.GetSeries());
    if (name.empty())
        return false;
    const size_t trailSize = env::ThreadContextTrail().size();
    pvc::CDateTime stored;
    try {
        stored = CGeneralNoticesToMariners(store.Combine(name)).m_date;
    } catch (const plat::mfc::CException&) {
        env::CContextTrail& trail = env::ThreadContextTrail();
        trail.resize(std::min(trail.size(), trailSize));
        return true;
    }
    return pvc::CDateTime::SpanInUnits(stored, cd.GetIdentity().issueDate, pvc::CDateTimeSpan(1.0)) < 0;
}

// Left-aligned in a field of width characters; a longer text whole.
std::wstring Padded(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

int ClampedSteps(size_t count)
{
    return static_cast<int>(std::min<size_t>(count, static_cast<size_t>(std::numeric_limits<int>::max())));
}

} // namespace

bool CPortfolio_ARCS::CByCdThenChart::operator()(const CChartOnCd& a, const CChartOnCd& b) const
{
    return Less(a.cd, a.chartName, b.cd, b.chartName);
}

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
    if (bCd.IsBefore(aCd))
        return false;
    return CompareNaturalLess(aChart, bChart);
}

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
    CanBeModified(m_store, monitor);
    if (const file::CFolderName working = m_store.GetWorkingFolder(); !working.Exists())
        working.Create();

    // 6-7.
    auto cd = std::make_unique<CSource_ARCS>(file::CFolderName(m_cdFolder));
    {
        env::CContextScope cdScope(L"Initialising Update Data Source", L"CSource_ARCS", kPortfolioSource,
                                   kOpeningCdLine);
        if (!cd->ValidSource())
            throw env::CExceptionUser(PortfolioText(L"Not a valid ARCS CD", kNotArcsCdLine), m_cdFolder,
                                      kPortfolioSource, kNotArcsCdLine);
        if (cd->GetCDKind() != CSource_ARCS::kUpdateCd)
            throw env::CExceptionUser(PortfolioText(L"Not a valid ARCS Update CD", kNotUpdateCdLine), m_cdFolder,
                                      kPortfolioSource, kNotUpdateCdLine);
    }
    m_updateCd = cd->GetIdentity();
    m_series = cd->GetSeries();

    // 8.
    cd->BuildChartList(monitor);
    if (monitor.IsAborted()) {
        ClearPlan();
        return;
    }

    // 9-11. A cancel while the withdrawn charts or the entries are decided
    // ends the planning: half a plan is no plan.
    if (!ScanInstalledCharts(monitor))
        return;
    try {
        ProcessWithdrawnCharts(monitor, *cd);
        if (!PlanChartEntries(monitor, *cd))
            return;
    } catch (const env::CExceptionCancel& e) {
        monitor.HandleException(e, false);
        ClearPlan();
        return;
    }

    // 12-15.
    PlanRequiredCds();
    WriteUpdateSchedule(m_storeFolder);
    m_copyGeneralNotices = GeneralNoticesAreNewer(*cd, file::CFolderName(m_storeFolder));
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
    const size_t count = 1 + m_toWithdraw.size() + m_toDelete.size() + m_stubsToWrite.size() + m_toInstall.size() +
                         m_toUpdate.size() + (m_copyGeneralNotices ? 1 : 0);
    return ClampedSteps(count);
}

bool CPortfolio_ARCS::ScanInstalledCharts(qvx::CProgressMonitor& monitor)
{
    const std::wstring action = PortfolioText(L"Scanning installed charts", kScanningLine);
    const file::CFileList list(m_store.GetChartsFolder().Combine(L"*.ras"), false, nullptr);
    const uint32_t count = list.GetCount();
    monitor.Start(count == 0 ? 1 : ClampedSteps(count), action);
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
            env::Guarded(kPortfolioSource, kConvertScanLine, [&] {
                env::CContextScope chartScope(L"Scanning chart " + path, L"CStubFileChartData", kPortfolioSource,
                                              kScanningChartLine);
                monitor.Step(true);
                ScanChartContainer(path);
            });
        } catch (const env::CExceptionBase& e) {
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
    CArcMultiFile entry(path, CMultiFile::modeRead | CMultiFile::shareDenyWrite, false);
    plat::mfc::CArchive ar(entry, plat::mfc::CArchive::load, 4096);
    auto stub = std::make_shared<CStubFileChartData>();
    stub->Serialize(ar);
    ar.Close();
    entry.Close();
    if (stub->m_nativeFormat.Value() != m_series.Value())
        return;
    // The name becomes the container's path when the chart is withdrawn,
    // deleted or marked: one that could leave the charts folder is refused.
    if (!hcrf::IsValidChartName(stub->m_chartNumber))
        throw env::CExceptionUser(PortfolioText(L"Invalid chart name", kInvalidStubNameLine),
                                  env::FormatNamedValue(L"chartName", stub->m_chartNumber), kPortfolioSource,
                                  kInvalidStubNameLine);
    const std::wstring chartName = stub->m_chartNumber;
    m_installed[chartName] = std::move(stub);
}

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
    for (const auto& [chartName, stub] : m_installed) {
        if (!stub || listed.count(chartName) != 0)
            continue;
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
    ClearPlan();
    return false;
}

const CStubFileChartData* CPortfolio_ARCS::FindInstalled(const std::wstring& chartName) const
{
    const auto found = m_installed.find(chartName);
    return found == m_installed.end() ? nullptr : found->second.get();
}

void CPortfolio_ARCS::PlanChartEntry(const CSource_ARCS::CChartEntry& entry)
{
    const std::wstring& chartName = entry.m_chartName;
    const CArcCdIdentity identity {entry.m_cdName, entry.m_issueDate};
    if (IsInPreparation(entry.m_cdName)) {
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"'INPREP' Can only install a stub file", kInprepReasonLine));
        PlanStubEntry(entry);
        return;
    }

    const CStubFileChartData* const stub = FindInstalled(chartName);
    bool install = true;
    if (!stub) {
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, {},
                        PortfolioText(L"Install new stub file (to be over-written by new chart)", kNewStubReasonLine));
        AddScheduleLine(chartName, identity, PortfolioText(L"Install new chart", kNewChartReasonLine));
    } else if (!stub->m_complete) {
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
        install = false;
    }
    if (install)
        m_toInstall.insert({chartName, identity.IsUpdate() ? m_updateCd : identity});
    // An installation replaces the chart with the Chart CD's, which carries
    // neither the store's corrections nor its notices: the update is decided
    // against that, not against the container it replaces.
    PlanUpdateCheck(entry, identity, install ? nullptr : stub);
}

void CPortfolio_ARCS::PlanUpdateCheck(const CSource_ARCS::CChartEntry& entry, const CArcCdIdentity& identity,
                                      const CStubFileChartData* stub)
{
    const std::wstring& chartName = entry.m_chartName;
    std::wstring reason;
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
        if (!entry.m_tpNotices.empty())
            reason = PortfolioText(L"Read T&P NtMs. Never corrected before.", kReadNoticesReasonLine);
    } else if (NoticesDiffer(entry, *stub)) {
        reason = PortfolioText(L"Changed T&P NtMs. Never corrected before.", kChangedUncorrectedReasonLine);
    }
    if (reason.empty())
        return;
    AddScheduleLine(chartName, identity, reason);
    m_toUpdate.insert(chartName);
}

void CPortfolio_ARCS::PlanStubEntry(const CSource_ARCS::CChartEntry& entry)
{
    const std::wstring& chartName = entry.m_chartName;
    const CArcCdIdentity identity {entry.m_cdName, entry.m_issueDate};
    const CStubFileChartData* const stub = FindInstalled(chartName);
    if (!stub) {
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, {}, PortfolioText(L"Install new stub file", kStubOnlyReasonLine));
    } else if (stub->m_complete) {
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"'INPREP' Fully installed chart not changed", kFullChartKeptReasonLine));
    } else if (stub->m_withdrawn) {
        m_stubsToWrite.insert(chartName);
        AddScheduleLine(chartName, identity,
                        PortfolioText(L"Update stub file. Was withdrawn but is now in catalog",
                                      kWithdrawnStubReasonLine));
    } else if (IsLaterIssue(stub->m_rasterIssueDate, entry.m_issueDate)) {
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
        const auto [found, added] = latest.emplace(chart.cd.description, chart.cd);
        if (!added && found->second.IsBefore(chart.cd))
            found->second = chart.cd;
    }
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
    if (date.IsNull())
        return std::wstring(10, L' ');
    int year = 0;
    int month = 0;
    int day = 0;
    date.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%04i-%02i-%02i", year, month, day);
    return text;
}

void CPortfolio_ARCS::WriteUpdateSchedule(const std::wstring& storeFolder) const
{
    std::string content;
    const auto addLine = [&content](const std::wstring& line) { content += plat::text::ToUtf8(line) + "\r\n"; };
    addLine(PortfolioText(L"Chart Number, CD & Date (from catalog), Required chart modifications:",
                          kScheduleHeaderLine));
    addLine(PortfolioText(L"Update action list generated at: ", kScheduleGeneratedLine) + Now().ToDebugText());
    for (const CScheduleLine& line : m_schedule) {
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
        file.Close();
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException failure(e.IsSharingViolation() ? plat::mfc::CFileException::sharingViolation
                                                                  : plat::mfc::CFileException::ErrnoToCause(e.Error()),
                                          e.Error(), path);
        throw env::CExceptionMFC_File(&failure, kPortfolioSource, kScheduleWriteLine);
    }
}

} // namespace ras
