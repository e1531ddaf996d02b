/*
 * Puts charts from an ARCS CD into a raster store, as full charts or as catalogue entries only,
 * all from within the constructor. It checks the store once, then hands each chart name to
 * RunChart, which sets the name and paths that the installing and logging methods read from
 * members. Either way a container is built in the store's working folder and moved to its live
 * place last, so a failure before the move leaves the live chart alone. A failed chart is recorded
 * and the next one follows.
 */
#include "arcs/Install_ARCS.h"

#include <filesystem>
#include <optional>

#include "arcs/ArcCat.h"
#include "arcs/CanBeModified.h"
#include "arcs/CdFiles.h"

#include <dag/HorizontalDatumIdentity.h>
#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/CaseBlindName.h>
#include <file/FolderOperations.h>
#include <file/VolumeInfo.h>
#include <geo/GeoArea_Rhumb.h>
#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/PlanePolygon.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ArcMultiFile.h>
#include <ras/ArcPanelHdr.h>
#include <ras/ChartHeader.h>
#include <ras/HcrfFields.h>
#include <ras/HcrfFiles.h>
#include <ras/MoveFileToLiveFolder.h>
#include <ras/StubFileChartData.h>
#include <ras/StubFilePanelData.h>

namespace {

const wchar_t* const kInstallArcsSource = L"Install_ARCS";
// Each of these goes with kInstallArcsSource into a context scope, an exception or the Guarded
// call. kInstallingChartLine and kSingleStubLine are also passed to TranslateText along with their
// texts.
constexpr int kInvalidCdLine = 116;
constexpr int kInsufficientSpaceLine = 483;
constexpr int kCatalogueEntryLine = 198;
constexpr int kCatalogueVertexLine = 308;
constexpr int kConvertLine = 160;
constexpr int kInstallChartNameLine = 177;
constexpr int kRunContextLine = 154;
constexpr int kChartContextLine = 170;
constexpr int kInstallingChartLine = 215;
constexpr int kExistingChartLine = 238;
constexpr int kDiscSpaceLine = 265;
constexpr int kCopyingLine = 288;
constexpr int kBuildingStubLine = 296;
constexpr int kBuildingPanelsLine = 321;
constexpr int kSavingStubLine = 357;
constexpr int kConsistencyLine = 365;
constexpr int kSingleStubLine = 389;
constexpr int kReadingCatalogueLine = 428;
constexpr int kSavingEntryLine = 462;

// Each listed file's room in a container beyond its own bytes.
constexpr double kEntryAllowance = 16384.0;

// The bytes the user may write on the volume that holds the path (its
// nearest existing folder, links resolved, so the mount table names its
// volume); 0 when the volume cannot be asked.
double VolumeFreeBytes(const std::wstring& path)
{
    // With an error code the call reports trouble instead of throwing. weakly_canonical also
    // accepts a path whose last parts do not exist yet, as is usual for a working container.
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::path(plat::text::ToUtf8(path)), error);
    // With 0 bytes free, InstallChart refuses the chart as soon as one of its files has been
    // counted, so an unknown volume is treated like a full one.
    if (error || resolved.empty())
        return 0.0;
    return file::CVolumeInfo(plat::text::FromUtf8(resolved.string())).GetFreeSpace();
}

// The stub of a container, or nothing when the framework's file or archive
// layer cannot give one (no container, no "snarcs", a damaged entry).
std::optional<ras::CStubFileChartData> ReadExistingStub(const std::wstring& containerPath, bool retry)
{
    // Remembered so that the entries of a failure swallowed below can be taken off the thread's
    // trail; left there, they could turn up in the report of a later, unrelated failure.
    const size_t trailSize = env::ThreadContextTrail().size();
    try {
        if (!file::CFileName(containerPath).Exists())
            return std::nullopt;
        ras::CArcMultiFile entry(containerPath, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, retry);
        plat::mfc::CArchive ar(entry, plat::mfc::CArchive::load, 4096);
        ras::CStubFileChartData stub;
        stub.Serialize(ar);
        // The archive is closed before the file it reads through. Both are closed inside the try
        // block, so a framework exception from closing also ends as "no stub".
        ar.Close();
        entry.Close();
        return stub;
    } catch (const plat::mfc::CException&) {
        env::CContextTrail& trail = env::ThreadContextTrail();
        // The minimum lets the trail only shrink; resize alone would add blank entries to one that
        // is already shorter.
        trail.resize(std::min(trail.size(), trailSize));
        return std::nullopt;
    }
}

// The outline polygon of a panel: Seafarer outlines in a consistent winding
// order, every other series' cut where it crosses the antimeridian.
geo::CGeoArea_Rhumb PanelOutline(const std::vector<pvc::CGeoPoint>& points, ras::CNativeFormat series)
{
    return series.Value() == ras::CNativeFormat::Seafarer ? geo::CGeoArea_Rhumb::FromPointsClockwise(points)
                                                          : geo::CGeoArea_Rhumb::FromPointsAutoCut(points);
}

std::wstring Joined(const std::vector<std::wstring>& columns, const wchar_t* separator)
{
    std::wstring text;
    // An empty column still gets its separator, so later columns keep their place: "a", "" and "c"
    // joined by tabs have two tabs between a and c.
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? separator : L"") + columns[i];
    return text;
}

std::wstring WithChartName(const std::wstring& format, const std::wstring& chartName)
{
    std::wstring text = format;
    // Only the first %1 is replaced, and a translation without one is used as it stands.
    // "Installing %1" for chart 1234 becomes "Installing 1234".
    if (const size_t at = text.find(L"%1"); at != std::wstring::npos)
        text.replace(at, 2, chartName);
    return text;
}

} // namespace

std::wstring FormatLatestNotice(const ras::CStubFileChartData& stub, const pvcui::CDateTimeFormatter& formatter)
{
    std::wstring text;
    // Year 0 stands for no notice. The correction date is then left out as well, because it is
    // only ever shown in brackets behind a notice.
    if (stub.m_latestNotice.year != 0)
        text = stub.m_latestNotice.ToText();
    if (!text.empty() && !stub.m_latestCorrectionDate.IsNull()) {
        std::wstring date;
        text += L" (" + pvcui::FormatDateTime(stub.m_latestCorrectionDate, date, formatter) + L")";
    }
    return text;
}

CInstall_ARCS::CInstall_ARCS(qvx::CProgressMonitor& monitor, const CChartNames& charts, const std::wstring& cdRoot,
                             const ras::CRencFolderName& store, bool catalogueOnly, CFreeSpaceQuery freeSpace)
    : m_monitor(monitor),
      m_cd(file::CFolderName(cdRoot)),
      m_store(store),
      m_catalogueOnly(catalogueOnly),
      m_freeSpace(freeSpace ? std::move(freeSpace) : CFreeSpaceQuery(&VolumeFreeBytes)),
      m_dateFormatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                      pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault, pvc::DaylightModes::Automatic)
{
    const std::wstring from = L"Installing ARCS charts from " + m_cd.GetIdentity().GetText(m_dateFormatter);
    m_monitor.Log(qvx::CLogger::CDestinationSet(0, 1), from);
    env::CContextScope scope(from, m_cd.GetVolumeDescription(), kInstallArcsSource, kRunContextLine);
    // This stands outside the loop's try block, so a store that is refused ends the constructor
    // with the exception before any chart is begun.
    CanBeModified(m_store, m_monitor);
    for (const std::wstring& chartName : charts) {
        // Asked only between charts. Charts not reached by then appear in none of the result
        // lists; a cancel thrown in the middle of a chart is caught below instead.
        if (m_monitor.IsAborted())
            break;
        try {
            env::Guarded(kInstallArcsSource, kConvertLine, [&] { RunChart(chartName); });
        } catch (const env::CExceptionBase& e) {
            arcs::RecordChartFailure(chartName, e, m_failures, m_stopped);
            // A cancel has gone to m_stopped, so the lookup tells a failure from a stop. The value
            // stored is the run's mode, as in m_installed and m_notInstalled: true for a catalogue
            // entry, false for a full chart.
            if (m_failures.count(chartName))
                m_failed[chartName] = m_catalogueOnly;
            m_monitor.HandleException(e, true);
        }
    }
}

void CInstall_ARCS::RunChart(const std::wstring& chartName)
{
    env::CContextScope scope(L"Installing from " + m_cd.GetRoot().AsString(), m_cd.GetVolumeDescription(),
                             kInstallArcsSource, kChartContextLine);
    if (!m_cd.ValidSource())
        throw env::CExceptionUser(L"Invalid installation CD", L"CSource_ARCS::ValidSource()", kInstallArcsSource,
                                  kInvalidCdLine);
    // The name becomes paths on the CD and in the store.
    if (!hcrf::IsValidChartName(chartName))
        throw env::CExceptionUser(L"Invalid chart name", env::FormatNamedValue(L"chartName", chartName),
                                  kInstallArcsSource, kInstallChartNameLine);
    // Set anew for each chart, and only after the name has passed its check. A chart refused above
    // never reaches the try block, so the previous chart's working path, still in the member, is
    // not discarded on its account.
    m_chartName = chartName;
    m_csDestPathCurrent = m_store.GetChartsFolder().Combine(chartName + L".ras");
    m_workingPath = m_store.GetWorkingFolder().Combine(chartName + L".ras");
    bool done = false;
    try {
        // A result of false means the store's chart was kept, which is no failure: the chart is
        // then listed under m_notInstalled.
        done = m_catalogueOnly ? CreateCatalogueEntry() : InstallChart();
    } catch (...) {
        // A copy cut short (a full disk, a damaged source) never goes live:
        // it would only hold the store's room until the next attempt.
        ras::DiscardWorkingFile(m_workingPath);
        // Passed on with its type intact, since the constructor's handler has to tell a cancel
        // from a failure.
        throw;
    }
    (done ? m_installed : m_notInstalled)[chartName] = m_catalogueOnly;
}

void CInstall_ARCS::LogChartMessage(const std::wstring& text)
{
    m_monitor.Log(qvx::CLogger::CDestinationSet(0, 1), m_chartName + L"\t" + text);
}

void CInstall_ARCS::LogChartColumns(const std::vector<std::wstring>& columns)
{
    // Destination 0 gets the columns joined by blanks and destination 1 by tabs; the chart name is
    // set off by a tab in both.
    m_monitor.Log(0, m_chartName + L"\t" + Joined(columns, L" "));
    m_monitor.Log(1, m_chartName + L"\t" + Joined(columns, L"\t"));
}

std::wstring CInstall_ARCS::FormatDate(const pvc::CDateTime& date) const
{
    std::wstring text;
    return pvcui::FormatDateTime(date, text, m_dateFormatter);
}

std::wstring CInstall_ARCS::ScaleText(const ras::CStubFileChartData& stub) const
{
    const int32_t scale = stub.GetScale();
    // A scale of 0 means none is known and gives an empty column instead of a printed zero.
    return scale == 0 ? std::wstring() : qvx::FormatIntegerForLocale(scale);
}

// Returns false once the store's chart is to stay, and true only after the new container has gone
// live. The tests that can turn the chart away come before the first write to the store, so a kept
// chart costs no copying.
bool CInstall_ARCS::InstallChart()
{
    // 1-3. The chart's files on the CD, as its header names them.
    const std::wstring sourceFolder = arcs::FindCdFile(
        m_cd.GetRoot().AsString(), hcrf::GetName(hcrf::kNameRasChtsFolder) + hcrf::GetChartGroupFolder(m_chartName) +
                                       m_chartName + L"/");
    env::CContextScope scope(L"Installing chart " + m_chartName, sourceFolder, kInstallArcsSource,
                             kInstallingChartLine);
    const ras::CChartHeader header(sourceFolder, m_chartName, false);
    // This one list feeds the progress total, the space estimate and the copy, so a file added
    // here is counted in all three.
    std::vector<std::wstring> files;
    for (const int kind : {ras::CChartHeader::kFullTiles, ras::CChartHeader::kFullIndex,
                           ras::CChartHeader::kOverviewTiles, ras::CChartHeader::kOverviewIndex,
                           ras::CChartHeader::kPalette, ras::CChartHeader::kHeader})
        files.push_back(header.InternalFileName(kind, -1));
    // m_panelNumber is the highest panel index, not a count: a value of 2 gives panels 0, 1 and 2,
    // and so six panel files beside the six above.
    for (int32_t n = 0; n <= header.m_panelNumber; ++n) {
        files.push_back(header.InternalFileName(ras::CChartHeader::kPanelHeader, n));
        files.push_back(header.InternalFileName(ras::CChartHeader::kPanelNotes, n));
    }

    // 4.
    const int total = static_cast<int>(files.size()) + 4;
    // The 4 covers this method's own Step calls: here, after the store check, after the space
    // check and after the stub is saved. With 12 files the total is 16, which leaves one step per
    // file.
    m_monitor.Start(total, WithChartName(env::TranslateText(L"Installing %1", kInstallArcsSource, kInstallingChartLine),
                                         m_chartName));
    m_monitor.Step(true);

    // 5. The chart already in the store.
    const ras::CNativeFormat series = m_cd.GetSeries();
    std::optional<ras::CStubFileChartData> existing;
    {
        env::CContextScope existingScope(L"Checking for existing chart", L"m_csDestPathCurrent", kInstallArcsSource,
                                         kExistingChartLine);
        existing = ReadExistingStub(m_csDestPathCurrent, true);
        // The series is compared before dates or completeness, so even a mere catalogue entry of
        // another series keeps its place.
        if (existing && existing->m_nativeFormat.Value() != series.Value()) {
            LogChartMessage(existing->m_nativeFormat.GetName() + L" chart will not be replaced by a " +
                            series.GetName() + L" chart");
            m_monitor.SetProgress(false, total);
            return false;
        }
        m_monitor.Step(true);
    }

    // 6. An existing full chart as new as the CD's is kept; one of the same
    // day but an older stub schema is rewritten in the current one.
    const pvc::CDateTime newIssue = header.m_secondDate;
    // A catalogue entry skips this test, so a full chart replaces it whatever the dates are.
    if (existing && existing->m_complete) {
        // The span is the stored date minus the CD's, in days. Stored 12 March against 10 March on
        // the CD gives 2 and the chart is kept; against 14 March it gives -2 and the installation
        // goes on.
        const int days = pvc::CDateTime::SpanInUnits(existing->m_rasterIssueDate, newIssue, 1.0);
        if (days >= 1 || (days == 0 && existing->IsCurrentSchema())) {
            LogChartMessage(L"Issued on " + FormatDate(existing->m_rasterIssueDate) + L" does not need replacing");
            m_monitor.SetProgress(false, total);
            return false;
        }
    }

    // 7. Room for the copy (twice for a new chart: the working and the live
    // container side by side).
    {
        env::CContextScope spaceScope(L"Checking available disc space", m_workingPath, kInstallArcsSource,
                                      kDiscSpaceLine);
        // Two files of 1,000,000 and 500,000 bytes make 1,532,768 with their allowances,
        // 1,686,044.8 with the tenth on top, and twice that when no stub was found in the store. A
        // file whose status cannot be read adds nothing.
        double needed = 0.0;
        for (const std::wstring& path : files) {
            plat::fs::CFileStatus status;
            if (plat::fs::GetFileStatus(plat::text::ToUtf8(file::FindFileCaseBlind(path)), status))
                needed += static_cast<double>(status.m_size) + kEntryAllowance;
        }
        needed *= 1.1;
        if (!existing)
            needed *= 2.0;
        const double free = m_freeSpace(m_workingPath);
        if (needed > free)
            throw env::CExceptionUser(L"Insufficient disk space",
                                      m_store.RootFolder().AsString() + L": " + qvx::FormatIntegerForLocale(free) +
                                          L" < " + qvx::FormatIntegerForLocale(needed),
                                      kInstallArcsSource, kInsufficientSpaceLine);
        m_monitor.Step(true);
    }

    // 8-9.
    file::CreateFolderPath(m_store.GetWorkingFolder());
    // A container left by an earlier attempt has to go first, so that the copy does not meet old
    // contents.
    ras::DiscardWorkingFile(m_workingPath);
    {
        env::CContextScope copyScope(L"Copying chart source files to " + m_workingPath,
                                     L"hcrf::CopyFilesToArcMultifile()", kInstallArcsSource, kCopyingLine);
        hcrf::CopyFilesToArcMultifile(m_monitor, files, m_store.GetWorkingFolder().AsString());
    }

    // 10. The stub.
    ras::CStubFileChartData stub;
    {
        env::CContextScope stubScope(L"Building catalogue information", L"CStubFileChartData", kInstallArcsSource,
                                     kBuildingStubLine);
        // The stub is filled from the CD's header, not from the copy. newIssue is the same date
        // that was compared above, so the next run judges this chart by the value stored here.
        stub.m_chartNumber = m_chartName;
        stub.m_internationalChartNumber = plat::text::ToUpper(header.m_shortText);
        stub.m_rasterIssueDate = newIssue;
        stub.m_editionDate = header.m_firstDate;
        stub.m_lastChanged = pvc::CDateTime::Now();
        stub.m_latestNotice = header.m_noticeNumber;
        stub.m_nativeFormat = series;
        stub.m_installationDisc = m_cd.GetIdentity();
        stub.m_description = header.m_title;
        stub.m_countryOfOrigin.Set(header.m_country);
        stub.m_firstProducer.Set(header.m_firstCountry);
        stub.m_secondProducer.Set(header.m_secondCountry);
        // Marks a full chart. Later runs rely on it: InstallChart then compares dates, and
        // CreateCatalogueEntry does not put a mere entry over a current, unwithdrawn chart.
        stub.m_complete = true;
        stub.m_withdrawn = false;
        // Starts as true and is cleared below by the first panel that has no way to WGS 84;
        // nothing sets it again.
        stub.m_furtherFlag = true;
        // A header without its divisor keeps the default rather than a
        // quotient of nothing.
        if (header.m_overviewDivisor != 0)
            stub.m_overviewFactor = header.m_rasterDividend / header.m_overviewDivisor;
    }

    // 11. A panel per usable sub-panel.
    {
        env::CContextScope panelScope(L"Building panel information", L"CArcPanelHdr", kInstallArcsSource,
                                      kBuildingPanelsLine);
        for (int32_t n = 0; n <= header.m_panelNumber; ++n) {
            const ras::CArcPanelHdr panelHeader(header.InternalFileName(ras::CChartHeader::kPanelHeader, n), false,
                                                series.Value());
            const int count = panelHeader.GetSubPanelCount();
            for (int s = 0; s < count; ++s) {
                // Fewer than three vertices enclose no area, so such a sub-panel gets no entry in
                // the stub.
                const int vertexCount = panelHeader.VertexCount(s);
                if (vertexCount < 3)
                    continue;
                const ras::CArcSubPanel& sub = panelHeader.SubPanel(s);
                // A sub-panel lacks WGS 84 only if it has no conversion polynomials and its own
                // datum is not WGS 84 either; one of the two is enough.
                const bool noWgs84 = !sub.m_hasWgs84Polynomials && !sub.m_datumIsWgs84;
                if (noWgs84)
                    stub.m_furtherFlag = false;
                // Both lists are filled in the same pass, so entry v of each is the same corner,
                // once in pixels and once as a position.
                std::vector<plat::gdi::Point> pixels;
                std::vector<pvc::CGeoPoint> points;
                for (int v = 0; v < vertexCount; ++v) {
                    const ras::CScnsVertex vertex = panelHeader.Vertex(v, s);
                    pixels.push_back({vertex.x, vertex.y});
                    points.push_back(vertex.point);
                }
                // The last two arguments say where the panel comes from. A panel with a single
                // sub-panel is stored with -1, one with two as 0 and 1. The index is the header's
                // own, so a skipped sub-panel leaves a gap and does not shift the others.
                auto panel = std::make_shared<ras::CStubFilePanelData>(
                    PanelOutline(points, series), qvx::CPlanePolygon(pixels), noWgs84, sub.m_name, sub.m_scale, n,
                    count < 2 ? -1 : s);
                // The header's second datum and units are those of heights and the first those of
                // depths, so the two calls must not be swapped.
                panel->SetHeightDatumAndUnits(sub.m_secondVerticalDatum, sub.m_secondUnits);
                panel->SetDepthDatumAndUnits(sub.m_firstVerticalDatum, sub.m_firstUnits);
                panel->m_projectionName.Set(sub.m_projectionName);
                panel->m_horizontalDatum = dag::FindHorDatumIdentity(sub.m_datumCode, sub.m_datumCharacter);
                panel->m_manualShift = sub.m_position;
                stub.AddPanel(std::move(panel));
            }
        }
    }

    // 12.
    {
        env::CContextScope saveScope(L"Saving catalogue information", L"CStubFileChartData", kInstallArcsSource,
                                     kSavingStubLine);
        // The stub goes into the container that already holds the copied files, so this has to
        // follow the copy and come before the move.
        stub.StoreToContainer(m_workingPath);
        m_monitor.Step(true);
    }

    // 13. The copy read back: a damaged one never goes live.
    {
        env::CContextScope checkScope(L"Checking internal consistency of installed chart", m_workingPath,
                                      kInstallArcsSource, kConsistencyLine);
        // Opened from the working folder, not from the CD, so what is verified is what was
        // written. An exception here leaves the live chart as it was, and RunChart discards the
        // copy.
        const ras::CChartHeader copied(m_store.GetWorkingFolder().AsString(), m_chartName, true);
        uint32_t indexCrc = 0;
        uint32_t dataCrc = 0;
        copied.VerifyInternalFiles(indexCrc, dataCrc, false, false);
    }

    // 14-15.
    ras::MoveFileToLiveFolder(m_workingPath, m_csDestPathCurrent);
    // The text depends on what was there before. A full chart of 10 March replaced by one of 14
    // March is logged with both dates, while a new chart or a replaced catalogue entry shows only
    // the new one.
    std::wstring action;
    if (!existing)
        action = L"Installed chart issued " + FormatDate(newIssue);
    else if (!existing->m_complete)
        action = L"Replaced catalogue entry with full chart issued " + FormatDate(newIssue);
    else
        action = std::wstring(existing->IsCurrentSchema() ? L"Replaced chart issued " : L"Replaced old format chart issued ") +
                 FormatDate(existing->m_rasterIssueDate) + L" with " + FormatDate(newIssue);
    // Logged after the move, so the log does not report a chart that failed to go live.
    LogChartColumns({action, FormatLatestNotice(stub, m_dateFormatter), ScaleText(stub)});
    return true;
}

bool CInstall_ARCS::CreateCatalogueEntry()
{
    env::CContextScope scope(L"Creating single stub file", m_workingPath, kInstallArcsSource, kSingleStubLine);
    // Two steps in all: one now and one at the end, whether the entry is written or the old one is
    // kept.
    m_monitor.Start(2, WithChartName(env::TranslateText(L"Creating catalogue entry for %1", kInstallArcsSource,
                                                        kSingleStubLine),
                                     m_chartName));
    m_monitor.Step(true);

    ras::CArcCat catalogue;
    // Any result but 0 is a failure, and the catalogue object then supplies the detail text.
    if (catalogue.Read(arcs::FindCdFile(m_cd.GetRoot().AsString(), hcrf::GetName(hcrf::kNameChartCatFolder)),
                       m_chartName, 0) != 0)
        throw env::CExceptionUser(L"Failed to read CD catalogue entry", catalogue.GetMessage(), kInstallArcsSource,
                                  kCatalogueEntryLine);
    const ras::CArcCatMainPanelInfo& main = catalogue.m_mainPanel;
    const ras::CNativeFormat series = m_cd.GetSeries();

    // Stays false when the store has no readable stub; the entry is then created and logged as
    // such. Where there is a stub, false means keep it and return.
    bool updated = false;
    if (const std::optional<ras::CStubFileChartData> existing = ReadExistingStub(m_csDestPathCurrent, false)) {
        // The first case that matches decides, so dates are compared only for a current,
        // unwithdrawn catalogue entry of the same series. An entry of 3 May gives 2 against a CD
        // record of 5 May and is updated; against another of 3 May it gives 0 and is kept.
        std::wstring keep;
        if (existing->m_withdrawn || !existing->IsCurrentSchema())
            updated = true;
        else if (existing->m_nativeFormat.Value() != series.Value())
            keep = existing->m_nativeFormat.GetName() + L" catalogue entry will not be replaced by a " +
                   series.GetName() + L" catalogue entry";
        else if (existing->m_complete)
            keep = L"Chart catalogue entry will not overwrite fully installed chart";
        else if (pvc::CDateTime::SpanInUnits(main.m_issueDate, existing->m_rasterIssueDate, 1.0) > 0)
            updated = true;
        else
            keep = L"Chart catalogue entry is already up to date";
        if (!updated) {
            LogChartMessage(keep);
            m_monitor.Step(true);
            return false;
        }
    }

    file::CreateFolderPath(m_store.GetWorkingFolder());
    ras::DiscardWorkingFile(m_workingPath);
    ras::CStubFileChartData stub;
    {
        env::CContextScope readScope(L"Reading chart information from CD catalogue",
                                     L"Creating CStubFileChartData from CArcCat", kInstallArcsSource,
                                     kReadingCatalogueLine);
        stub.m_chartNumber = m_chartName;
        stub.m_internationalChartNumber = plat::text::ToUpper(main.m_numberText);
        stub.m_rasterIssueDate = main.m_issueDate;
        stub.m_latestCorrectionDate = main.m_latestCorrectionDate;
        stub.m_editionDate = main.m_editionDate;
        stub.m_lastChanged = pvc::CDateTime::Now();
        stub.m_latestNotice = main.m_latestNotice;
        stub.m_nativeFormat = series;
        // The disc is described by the chart's own catalogue record, its CD name and issue date,
        // whereas InstallChart stores the identity of the CD itself.
        stub.m_installationDisc = ras::CArcCdIdentity {main.m_cdName, main.m_issueDate};
        stub.m_description = catalogue.GetTitle(0);
        stub.m_countryOfOrigin.Set(catalogue.GetCountry(0));
        // Lets a later full installation replace this entry without a look at the dates.
        stub.m_complete = false;
        stub.m_withdrawn = false;
        stub.m_furtherFlag = true;
        // Panel 0 is the main one, and m_panelCount is the last index: a value of 2 visits panels
        // 0, 1 and 2.
        for (int p = 0; p <= main.m_panelCount; ++p) {
            const int count = catalogue.GetVertexCount(p);
            if (count < 3)
                continue;
            // Sized beforehand because GetVertex writes into an existing element. One vertex that
            // cannot be read fails the whole chart, so no entry is stored with a partial outline.
            std::vector<pvc::CGeoPoint> points(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                if (!catalogue.GetVertex(p, i, points[static_cast<size_t>(i)]))
                    throw env::CExceptionUser(L"Unable to read CD catalogue correctly", catalogue.GetMessage(),
                                              kInstallArcsSource, kCatalogueVertexLine);
            // The pixel polygon stays empty and the sub-panel index is -1, as this method takes
            // only geographic outlines from the catalogue. The panel keeps its catalogue index p
            // even when an earlier one was skipped.
            auto panel = std::make_shared<ras::CStubFilePanelData>(PanelOutline(points, series), qvx::CPlanePolygon(),
                                                                   false, catalogue.GetTitle(p),
                                                                   catalogue.GetScale(p), p, -1);
            panel->m_depthUnits.Set(catalogue.GetDepthUnits(p));
            stub.AddPanel(std::move(panel));
        }
    }
    {
        env::CContextScope saveScope(L"Saving catalogue entry", L"CStubFileChartData::Serialize()",
                                     kInstallArcsSource, kSavingEntryLine);
        stub.StoreToContainer(m_workingPath);
    }
    // The old entry stays live until this point; a failure while reading the catalogue or saving
    // the stub costs only the working file.
    ras::MoveFileToLiveFolder(m_workingPath, m_csDestPathCurrent);
    LogChartColumns({updated ? L"Catalogue entry updated" : L"Catalogue entry created",
                     FormatLatestNotice(stub, m_dateFormatter), ScaleText(stub)});
    m_monitor.Step(true);
    return true;
}
