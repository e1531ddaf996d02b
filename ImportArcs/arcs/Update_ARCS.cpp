/*
 * Brings installed charts up to date from an Update CD, with the whole run done inside the
 * constructor. For each chart RunChart sets the name and paths, and UpdateChart works on a copy in
 * the working folder, which replaces the live file only after passing its CRC check. A chart that
 * fails throws up to the constructor, which records it; one that this CD cannot update is logged
 * and skipped. The members m_chartName, m_livePath and m_workingPath carry the current chart
 * between these methods, so they hold for one chart at a time.
 */
#include "arcs/Update_ARCS.h"

#include <cwchar>
#include <map>
#include <memory>
#include <vector>

#include "arcs/ArcCat.h"
#include "arcs/CanBeModified.h"
#include "arcs/CdFiles.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/CaseBlindName.h>
#include <file/FileMapping.h>
#include <file/FolderOperations.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ChartHeader.h>
#include <ras/HcrfFields.h>
#include <ras/HcrfFiles.h>
#include <ras/MoveFileToLiveFolder.h>
#include <ras/StubFileChartData.h>
#include <winx/ErrorText.h>

namespace {

const wchar_t* const kUpdateArcsSource = L"Update_ARCS";
// Fixed numbers that go with kUpdateArcsSource into exceptions, context scopes and translated
// texts. kUpdateReadingStubLine and kUpdateFailedCatalogueLine each serve both a scope and a text,
// so changing either reaches both uses.
constexpr int kUpdateRunContextLine = 64;
constexpr int kUpdateAttemptLine = 83;
constexpr int kUpdateConvertLine = 90;
constexpr int kUpdateInvalidChartNameLine = 96;
constexpr int kUpdateChartContextLine = 101;
constexpr int kUpdateInvalidCdLine = 107;
constexpr int kUpdateReadingStubLine = 113;
constexpr int kUpdateFailedCatalogueLine = 145;
constexpr int kUpdateUnreadableCdLine = 147;
constexpr int kUpdateUpdatingChartLine = 176;
constexpr int kUpdateCountryLine = 206;
constexpr int kUpdateNewerVersionLine = 218;
constexpr int kUpdateLoadChartCdLine = 220;
constexpr int kUpdateOlderUpdateLine = 223;
constexpr int kUpdateIncorporatesLine = 229;
constexpr int kUpdateRunAgainLine = 231;
constexpr int kUpdateNewerUpdateLine = 234;
constexpr int kUpdateCopyingLine = 262;
constexpr int kUpdateNoticesLine = 272;
constexpr int kUpdateNoticeFileLine = 276;
constexpr int kUpdateSavingLine = 310;
constexpr int kUpdateConsistencyLine = 340;
constexpr int kUpdateIndexCrcLine = 357;
constexpr int kUpdateRasterCrcLine = 359;
constexpr int kUpdateNoticesPartLine = 330;

std::wstring UpdateText(const wchar_t* text, int line)
{
    return env::TranslateText(text, kUpdateArcsSource, line);
}

// Whole UTC days from b to a, truncated toward zero (a null a is -1 against
// a set b).
int DaysFrom(const pvc::CDateTime& b, const pvc::CDateTime& a)
{
    return pvc::CDateTime::CountCalendarSpans(a, b, 3, 1.0, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
}

bool FileExists(const std::wstring& path)
{
    plat::fs::CFileStatus status;
    return plat::fs::GetFileStatus(plat::text::ToUtf8(file::FindFileCaseBlind(path)), status) &&
           !(status.m_attribute & 0x10);
}

std::wstring CrcText(uint32_t crc)
{
    return std::to_wstring(crc);
}

// The notice file's name on the CD: "yy_nnnnn.txt".
std::wstring NoticeFileName(const pvc::CNoticesToMarinersNumber& notice)
{
    wchar_t name[32];
    // The double remainder keeps the year within 0 to 99 even if it is negative. Notice 123 of
    // 2005 becomes 05_00123.txt.
    std::swprintf(name, 32, L"%02d_%05d.txt", ((notice.year % 100) + 100) % 100, notice.number);
    return name;
}

} // namespace

std::pair<pvc::CNoticesToMarinersNumber, std::wstring> ReadNoticeText(const std::wstring& path,
                                                                      const pvc::CNoticesToMarinersNumber& number)
{
    plat::fs::CFileStatus status;
    // Answered before mapping, since an empty file has no bytes to map. When the status cannot be
    // read, control goes on to the mapping, and a user exception from there is thrown again with
    // the path added.
    if (plat::fs::GetFileStatus(plat::text::ToUtf8(path), status) && status.m_size == 0)
        return {number, std::wstring()};
    std::unique_ptr<file::CFileMapping> opened;
    try {
        opened = std::make_unique<file::CFileMapping>(path, false, 0, false);
    } catch (const env::CExceptionUser& e) {
        throw env::CExceptionUser(e.GetProblem(), path + L": " + e.GetDetail(), kUpdateArcsSource,
                                  kUpdateNoticeFileLine);
    }
    const file::CFileMapping& mapping = *opened;
    const std::string_view bytes(static_cast<const char*>(mapping.GetView()), static_cast<size_t>(mapping.GetSize()));
    std::wstring text = plat::text::FromAnsi(bytes);
    // These four byte values get a fixed character whatever FromAnsi made of them, so 51 followed
    // by byte F8 reads as 51°. The tests look at the original bytes, and the index is held within
    // both lengths.
    for (size_t i = 0; i < text.size() && i < bytes.size(); ++i) {
        switch (static_cast<unsigned char>(bytes[i])) {
        case 0x22: text[i] = L'"'; break;
        case 0x27: text[i] = L'\''; break;
        case 0xF8: text[i] = L'\u00B0'; break;
        case 0xF9: text[i] = L'.'; break;
        default: break;
        }
    }
    return {number, text};
}

CUpdate_ARCS::CUpdate_ARCS(qvx::CProgressMonitor& monitor, const CChartNames& charts, const std::wstring& cdRoot,
                           const ras::CRencFolderName& store)
    : m_monitor(monitor),
      m_cd(file::CFolderName(cdRoot)),
      m_store(store),
      m_dateFormatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                      pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault, pvc::DaylightModes::Automatic)
{
    env::CContextScope scope(L"Updating " + m_cd.GetIdentity().description, m_cd.GetVolumeDescription(),
                             kUpdateArcsSource, kUpdateRunContextLine);
    // Called once and outside the loop's try block, so an exception from it ends the construction
    // before any chart is touched.
    CanBeModified(m_store, m_monitor);
    for (const std::wstring& chartName : charts) {
        // Looked at between charts; those not reached are entered neither as updated nor as
        // failed.
        if (m_monitor.IsAborted())
            break;
        try {
            env::Guarded(kUpdateArcsSource, kUpdateConvertLine, [&] { RunChart(chartName); });
        } catch (const env::CExceptionBase& e) {
            // Recorded before the monitor hears of it, so the failure is kept whatever
            // HandleException does.
            arcs::RecordChartFailure(chartName, e, m_failures, m_stopped);
            m_monitor.HandleException(e, true);
        }
    }
}

void CUpdate_ARCS::RunChart(const std::wstring& chartName)
{
    // The name becomes paths on the CD and in the store.
    if (!hcrf::IsValidChartName(chartName))
        throw env::CExceptionUser(L"Invalid chart name", env::FormatNamedValue(L"chartName", chartName),
                                  kUpdateArcsSource, kUpdateInvalidChartNameLine);
    // Set only once the name has passed the check, because the two paths are built from it.
    // UpdateChart, the log prefix and the cleanup below all rely on these members.
    m_chartName = chartName;
    m_livePath = m_store.GetChartsFolder().Combine(chartName + L".ras");
    m_workingPath = m_store.GetWorkingFolder().Combine(chartName + L".ras");
    env::CContextScope scope(L"Attempting to update " + chartName, m_livePath, kUpdateArcsSource, kUpdateAttemptLine);
    try {
        UpdateChart();
    } catch (...) {
        // A failure at any step drops the half-changed copy; the rethrow then lets the constructor
        // record the chart.
        ras::DiscardWorkingFile(m_workingPath);
        throw;
    }
    // A skipped chart's copy is not moved live either.
    ras::DiscardWorkingFile(m_workingPath);
    // Skipped charts get here as well, because SkipChart returns normally; only an exception keeps
    // a name out of the set.
    m_updated.insert(chartName);
}

void CUpdate_ARCS::LogChartMessage(const std::wstring& text)
{
    m_monitor.Log(qvx::CLogger::CDestinationSet(0, 1), m_chartName + L"\t" + text);
}

// Logs the reason, then gives the monitor a one-step task and sets it to its end, because a
// skipped chart leaves UpdateChart before that method's own Start.
void CUpdate_ARCS::SkipChart(const std::wstring& message)
{
    LogChartMessage(message);
    m_monitor.Start(1, std::wstring());
    m_monitor.SetProgress(false, 1);
}

std::wstring CUpdate_ARCS::FormatDate(const pvc::CDateTime& date) const
{
    std::wstring text;
    return pvcui::FormatDateTime(date, text, m_dateFormatter);
}

void CUpdate_ARCS::UpdateChart()
{
    env::CContextScope scope(L"Updating " + m_chartName, m_livePath, kUpdateArcsSource, kUpdateChartContextLine);

    // 1-2. The CD is judged first: no copy is made for a CD that cannot
    // update anything.
    if (!m_cd.ValidSource() || m_cd.GetCDKind() != CSource_ARCS::kUpdateCd)
        throw env::CExceptionUser(L"Invalid Update CD", L"CSource_ARCS::ValidSource()", kUpdateArcsSource,
                                  kUpdateInvalidCdLine);
    file::CreateFolderPath(m_store.GetWorkingFolder());
    ras::CopyFileFromLiveFolder(m_livePath, m_workingPath);

    // 3.
    std::unique_ptr<ras::CStubFileChartData> stub;
    {
        // The inner block ends this scope as soon as the stub is read, so later failures are not
        // reported as trouble reading the archive.
        env::CContextScope stubScope(L"Reading existing chart archive", L"De-serializing CStubFileChartData",
                                     kUpdateArcsSource, kUpdateReadingStubLine);
        stub = std::make_unique<ras::CStubFileChartData>(m_workingPath);
    }

    // 4-5. Charts this CD cannot update.
    if (!stub->m_complete)
        return SkipChart(UpdateText(L"Skipping update because this chart is not fully installed", kUpdateReadingStubLine));
    const ras::CNativeFormat series = m_cd.GetSeries();
    if (stub->m_nativeFormat.Value() != series.Value())
        return SkipChart(stub->m_nativeFormat.GetName() + L" charts cannot be updated from this CD");

    // 6.
    ras::CArcCat catalogue;
    // A nonzero result means no usable entry was read. For a chart already marked withdrawn that
    // leads to a skip; for any other chart it is a failure.
    if (catalogue.Read(arcs::FindCdFile(m_cd.GetRoot().AsString(), hcrf::GetName(hcrf::kNameChartCatFolder)),
                       m_chartName, m_cd.GetVersion()) != 0) {
        if (stub->m_withdrawn)
            return SkipChart(UpdateText(L"Chart has been withdrawn and cannot be updated", kUpdateFailedCatalogueLine));
        env::CContextScope failedScope(L"Failed to read catalogue entry", L"CArcCat::Init()", kUpdateArcsSource,
                                       kUpdateFailedCatalogueLine);
        throw env::CExceptionUser(L"Unable to read Update CD correctly", catalogue.GetMessage(), kUpdateArcsSource,
                                  kUpdateUnreadableCdLine);
    }
    const ras::CArcCatMainPanelInfo& entry = catalogue.m_mainPanel;

    // 7. The update files: the pair only together, then the panel notes.
    const std::wstring base =
        arcs::FindCdFile(m_cd.GetRoot().AsString(), hcrf::GetName(hcrf::kNameRasChtsFolder) +
                                                        hcrf::GetChartGroupFolder(m_chartName) + m_chartName + L"/") +
        m_chartName;
    std::vector<std::wstring> files;
    const std::wstring updateTiles = base + hcrf::GetName(hcrf::kNameUpr);
    const std::wstring updateIndex = base + hcrf::GetName(hcrf::kNameUpi);
    if (FileExists(updateTiles) && FileExists(updateIndex))
        files = {updateTiles, updateIndex};
    // Starts at 00 and includes the count itself: a panel count of 2 tries 00, 01 and 02. Notes
    // that do not exist are passed over.
    for (int n = 0; n <= entry.m_panelCount; ++n) {
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%02d", n);
        const std::wstring notes = base + hcrf::GetName(hcrf::kNameN) + digits;
        if (FileExists(notes))
            files.push_back(notes);
    }

    // 8.
    std::wstring action;
    FormatString1(action, UpdateText(L"Updating %1", kUpdateUpdatingChartLine), m_chartName);
    m_monitor.Start(static_cast<int>(files.size()) + 5, action);
    m_monitor.Step(true);
    // Opened on the working copy before the update files are copied in, so the date compared in
    // step 9 is that of the installed chart. The same object verifies the copy in step 16.
    const ras::CChartHeader header(m_store.GetWorkingFolder().AsString(), m_chartName, true);
    m_monitor.Step(true);

    // 9. The catalogue must describe the installed edition of the chart.
    const std::wstring catalogueCountry = catalogue.GetCountry(0);
    const std::wstring stubCountry = stub->m_countryOfOrigin.GetText();
    if (catalogueCountry != stubCountry)
        throw env::CExceptionUser(L"Country of origin mismatch",
                                  L"HCRF 8.2.2 " + catalogueCountry + L" != " + stubCountry, kUpdateArcsSource,
                                  kUpdateCountryLine);
    const pvc::CDateTime& headerDate = header.m_secondDate;
    // Only 0 goes on, meaning the same edition. A chart dated 1 March against a catalogue date of
    // 5 March gives -4, and the user must load the newer chart CD first; the reverse gives 4, and
    // the update CD is too old for the chart.
    const int days = DaysFrom(entry.m_issueDate, headerDate);
    const std::wstring dates = env::FormatNamedValue(L"dtFID", headerDate.ToDebugText()) + L" " +
                               env::FormatNamedValue(L"dtRCID", entry.m_issueDate.ToDebugText());
    if (days < 0) {
        // Both scopes must still be alive at the throw, so that their advice is in the context
        // when the exception is raised.
        env::CContextScope newer(L"Update information relates to a newer version of the chart.", L"",
                                 kUpdateArcsSource, kUpdateNewerVersionLine);
        env::CContextScope load(L"Please load the chart CD that contains " + m_chartName + L" with an issue date of " +
                                    FormatDate(entry.m_issueDate),
                                L"", kUpdateArcsSource, kUpdateLoadChartCdLine);
        throw env::CExceptionUser(L"ARCS 03 Chart " + m_chartName, dates, kUpdateArcsSource, kUpdateOlderUpdateLine);
    }
    if (days > 0) {
        env::CContextScope incorporates(L"The chart data already incorporates this update information",
                                        L"CD " + entry.m_cdName, kUpdateArcsSource, kUpdateIncorporatesLine);
        env::CContextScope again(L"Please run the update again using the latest update CD", L"",
                                 kUpdateArcsSource, kUpdateRunAgainLine);
        throw env::CExceptionUser(L"ARCS 04 Chart " + m_chartName, dates, kUpdateArcsSource, kUpdateNewerUpdateLine);
    }

    // 10. Whether the catalogue's correction is newer than the chart's.
    const pvc::CDateTime corrected =
        entry.m_latestCorrectionDate > entry.m_issueDate ? entry.m_latestCorrectionDate : entry.m_issueDate;
    // The correction must be later than the chart's raster issue date and than its last
    // correction, if it has one. With a raster of 1 March last corrected on 10 March, a catalogue
    // correction of 20 March applies, while one of 10 March gives 0 days and does not.
    bool applies = DaysFrom(stub->m_rasterIssueDate, corrected) > 0 &&
                   (stub->m_latestCorrectionDate.IsNull() || DaysFrom(stub->m_latestCorrectionDate, corrected) > 0);
    // A withdrawn chart that is back in the catalogue with the same correction day would fail the
    // test above and stay withdrawn. Applying the update lets step 13 clear the mark.
    if (stub->m_withdrawn && corrected.IsSameDay(stub->m_latestCorrectionDate, pvc::CTimeZone::Utc()))
        applies = true;

    // 11.
    if (applies && !files.empty()) {
        env::CContextScope copyScope(L"Copying chart source files to " + m_store.GetWorkingFolder().AsString(),
                                     L"hcrf::CopyFilesToArcMultifile()", kUpdateArcsSource, kUpdateCopyingLine);
        hcrf::CopyFilesToArcMultifile(m_monitor, files, m_store.GetWorkingFolder().AsString());
    }

    // 12. The chart's temporary and preliminary notices, as the CD gives them.
    std::map<pvc::CNoticesToMarinersNumber, std::wstring> notices;
    {
        env::CContextScope noticesScope(L"Updating specific notices to mariners", L"", kUpdateArcsSource,
                                        kUpdateNoticesLine);
        for (const pvc::CNoticesToMarinersNumber& notice : catalogue.m_notices) {
            const std::wstring path = arcs::FindCdFile(m_cd.GetRoot().AsString(),
                                                       hcrf::GetName(hcrf::kNameTempNm) + NoticeFileName(notice));
            auto [number, text] = ReadNoticeText(path, notice);
            // If the catalogue gives a number twice, emplace keeps the first text.
            notices.emplace(number, std::move(text));
        }
        // Replaces the whole set, even for a chart that gets no correction: notices no longer in
        // the catalogue disappear, and an empty list clears them all. Copied, not moved, since
        // their count goes into the log message.
        stub->m_notices = notices;
        m_monitor.Step(true);
    }

    // 13.
    if (applies) {
        stub->m_description = entry.m_title;
        stub->m_internationalChartNumber = plat::text::ToUpper(entry.m_numberText);
        stub->m_lastChanged = pvc::CDateTime::Now();
        stub->m_latestCorrectionDate = entry.m_latestCorrectionDate;
        stub->m_latestNotice = entry.m_latestNotice;
        stub->m_withdrawn = false;
        const ras::CArcCdIdentity thisCd = m_cd.GetIdentity();
        // A disc noted as missing no longer matters once this CD is the same or a later one, so
        // the note is reset to an empty identity; a later missing disc stays noted.
        if (stub->m_missingReinstallationDisc.IsBeforeOrSame(thisCd))
            stub->m_missingReinstallationDisc = ras::CArcCdIdentity();
        if (stub->m_missingUpdateDisc.IsBeforeOrSame(thisCd))
            stub->m_missingUpdateDisc = ras::CArcCdIdentity();
        // The negated comparison means at or beyond: a catalogue notice equal to the highest one
        // resets it too, and only a lower one leaves it standing.
        if (!(entry.m_latestNotice < stub->m_highestNotice))
            stub->m_highestNotice = pvc::CNoticesToMarinersNumber(0, 0);
    }

    // 14.
    {
        env::CContextScope saveScope(L"Saving updated catalogue information", m_workingPath, kUpdateArcsSource,
                                     kUpdateSavingLine);
        // Runs even when no correction applies, because the notices have been replaced in any
        // case.
        stub->StoreToContainer(m_workingPath);
        m_monitor.Step(true);
    }

    // 15.
    std::wstring result;
    // Worked out here but logged only after the move, so a chart that fails the check below is not
    // reported as updated. When the update applies, step 13 has already overwritten the date, so
    // the text shows the new one.
    if (applies)
        result = L"Updated to " + FormatDate(stub->m_latestCorrectionDate);
    else if (!stub->m_latestCorrectionDate.IsNull())
        result = L"Already corrected to " + FormatDate(stub->m_latestCorrectionDate);
    else
        result = UpdateText(L"Never corrected", kUpdateNoticesPartLine);
    if (!notices.empty())
        result += L". " + qvx::FormatIntegerForLocale(static_cast<double>(notices.size())) +
                  L" specific T&P Notices to Mariners";

    // 16. The updated copy read back and held against the catalogue.
    {
        env::CContextScope checkScope(L"Checking internal consistency of updated chart", m_workingPath,
                                      kUpdateArcsSource, kUpdateConsistencyLine);
        uint32_t indexCrc = 0;
        uint32_t rasterCrc = 0;
        // Reads both CRCs from the working copy after any copying. They are compared with the
        // catalogue for charts without a new correction too, so a mismatch fails such a chart as
        // well and its live file stays as it was.
        header.VerifyInternalFiles(indexCrc, rasterCrc, true, true);
        if (indexCrc != catalogue.GetCRCIndex())
            throw env::CExceptionUser(L"The updated chart index has a CRC inconsistency",
                                      env::FormatNamedValue(L"dwCRCIndex", CrcText(indexCrc)) + L" " +
                                          env::FormatNamedValue(L"cat.GetCRCIndex()", CrcText(catalogue.GetCRCIndex())),
                                      kUpdateArcsSource, kUpdateIndexCrcLine);
        if (rasterCrc != catalogue.GetCRCRaster())
            throw env::CExceptionUser(
                L"The updated raster data has a CRC inconsistency",
                env::FormatNamedValue(L"dwCRCRaster", CrcText(rasterCrc)) + L" " +
                    env::FormatNamedValue(L"cat.GetCRCRaster()", CrcText(catalogue.GetCRCRaster())),
                kUpdateArcsSource, kUpdateRasterCrcLine);
    }

    // 17-18.
    ras::MoveFileToLiveFolder(m_workingPath, m_livePath);
    LogChartMessage(result);
}
