/*
 * Decides what the wizard's pages show and where they lead, without touching a window. The state
 * object lists the pages and picks the first, next and previous one from the store folder it
 * holds, asking the store about its schema at each call, so the route can change once the folder
 * does. The free functions describe a store folder or a CD as texts plus a flag for Next, word the
 * options and the CD list, and work out the date that limits deletion. The chart directory is the
 * one thing built here, with the store's lock held. User-visible texts go through
 * env::TranslateText with a unit name and a number.
 */
#include "ArcsWizardRules.h"

#include "arcs/Source_ARCS.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/NumberWords.h>
#include <qvx/ProfilePrivate.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <rasui/StorePages.h>
#include <winx/ErrorText.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace rasui {

namespace {

constexpr const wchar_t* kFindRencUnit = L"ImportArcs_WizPage_FindRenc";
constexpr const wchar_t* kUpgradeUnit = L"ImportArcs_WizPage_Upgrade";
constexpr const wchar_t* kChartsUnit = L"ImportArcs_WizPage_Charts";
constexpr const wchar_t* kOptionsUnit = L"ImportArcs_WizPage_Options";
constexpr const wchar_t* kSelectCdUnit = L"ImportArcs_WizPage_SelectCD";
constexpr const wchar_t* kPreUpdateUnit = L"ImportArcs_WizPage_PreUpdate";
constexpr const wchar_t* kSheetUnit = L"ImportArcs_WizSheet";

// Each number belongs to one text or context, and goes with the unit name of the page it serves.
// Keep them distinct when adding a text.
constexpr int kMissingLine = 130;
constexpr int kPressNextCreateLine = 131;
constexpr int kNotAStoreLine = 150;
constexpr int kPerformanceNoteLine = 151;
constexpr int kAllChartsLine = 170;
constexpr int kOverAgoLine = 171;
constexpr int kKeptLine = 172;
constexpr int kWeekLine = 173;
constexpr int kWeeksLine = 174;
constexpr int kDayLine = 175;
constexpr int kDaysLine = 176;
constexpr int kWaitingLine = 190;
constexpr int kChartCdLine = 191;
constexpr int kPressNextBeginLine = 192;
constexpr int kSampleCdLine = 193;
constexpr int kDatedLine = 210;
constexpr int kNoCdsLine = 211;
constexpr int kFollowingCdsLine = 212;
constexpr int kSystemLogLine = 230;

// Read and Write share these names, so changing one loses the choice already saved under it.
constexpr const wchar_t* kDeleteWithdrawnValue = L"Delete withdrawn charts";
constexpr const wchar_t* kPauseOnErrorValue = L"Pause on error";
constexpr const wchar_t* kEjectCdValue = L"Eject CD after use";

// A run log that starts its day's file without chart lines.
class CNoChartList : public CRencLog::CChartList {
public:
    // Adds nothing to the caller's list, which is how the log file ends up without chart lines.
    void GetLines(std::vector<std::wstring>&) override {}
};

ras::CRencFolderName Store(const std::wstring& folder)
{
    return ras::CRencFolderName(file::CFolderName(folder));
}

// Midnight (UTC) of the day that holds t.
pvc::CDateTime StartOfUtcDay(const pvc::CDateTime& t)
{
    return pvc::CDateTime::Truncate(t, 2, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const SStorePageTexts& ArcsStorePageTexts()
{
    static const SStorePageTexts texts{kFindRencUnit,
                                       kUpgradeUnit,
                                       L"ImportArcs",
                                       L"About to upgrade the Raster chart folder from version %1 to version %2.",
                                       kArcsPageFindRenc,
                                       true};
    return texts;
}

// ---------------------------------------------------------------------------

CArcsWizardState::CArcsWizardState(const std::wstring& storeFolder, double withdrawnDays)
    : m_storeFolder(storeFolder), m_withdrawnDays(withdrawnDays)
{
    // Taken once, for the store given at the start. The set of pages therefore stays the same even
    // after the user picks or creates a good store.
    m_storeNotValidAtStart = !rasui::IsWritableStore(storeFolder);
}

// The upgrade page is listed even when the store needs no upgrade, because the store may still
// change on the folder page; the navigation methods skip it instead.
std::vector<int> CArcsWizardState::GetPages() const
{
    std::vector<int> pages;
    if (m_storeNotValidAtStart)
        pages.push_back(kArcsPageFindRenc);
    for (int page :
         {kArcsPageUpgrade, kArcsPageCharts, kArcsPageOptions, kArcsPageSelectCD, kArcsPagePreUpdate, kArcsPageUpdate})
        pages.push_back(page);
    return pages;
}

int CArcsWizardState::GetFirstPage() const
{
    if (m_storeNotValidAtStart)
        return kArcsPageFindRenc;
    return StoreShowsSchemaWarning(m_storeFolder) ? kArcsPageUpgrade : kArcsPageCharts;
}

int CArcsWizardState::GetNextPage(int current) const
{
    // The schema is checked when the user leaves the folder page, so the chosen folder must
    // already be in m_storeFolder by then. The last page and unknown pages give 0, meaning no next
    // page.
    switch (current) {
    case kArcsPageFindRenc: return StoreShowsSchemaWarning(m_storeFolder) ? kArcsPageUpgrade : kArcsPageCharts;
    case kArcsPageUpgrade: return kArcsPageCharts;
    case kArcsPageCharts: return kArcsPageOptions;
    case kArcsPageOptions: return kArcsPageSelectCD;
    case kArcsPageSelectCD: return kArcsPagePreUpdate;
    case kArcsPagePreUpdate: return kArcsPageUpdate;
    default: return 0;
    }
}

// May name a page that the wizard does not have: with a good store at the start and no schema
// warning, the charts page still answers with the folder page. CanGoBack filters such answers out.
int CArcsWizardState::GetPreviousPage(int current) const
{
    switch (current) {
    case kArcsPageUpgrade: return kArcsPageFindRenc;
    case kArcsPageCharts: return StoreShowsSchemaWarning(m_storeFolder) ? kArcsPageUpgrade : kArcsPageFindRenc;
    case kArcsPageOptions: return kArcsPageCharts;
    case kArcsPageSelectCD: return kArcsPageOptions;
    // The update page goes back past the planning page to the CD choice, so a new plan is made
    // from there rather than an old one being shown again.
    case kArcsPagePreUpdate:
    case kArcsPageUpdate: return kArcsPageSelectCD;
    default: return 0;
    }
}

bool CArcsWizardState::CanGoBack(int current) const
{
    // Both tests are needed: 0 stands for no previous page, and the folder page is a real answer
    // that GetPages leaves out when the store was good at the start.
    const int target = GetPreviousPage(current);
    const std::vector<int> pages = GetPages();
    return target != 0 && std::find(pages.begin(), pages.end(), target) != pages.end();
}

void CArcsWizardState::EnableLogging(const ras::CNativeFormat& series)
{
    // Ends the logs of an earlier run first, so going through the wizard again does not set up new
    // logs on top of open ones.
    m_logs.Reset();
    env::CContextScope scope(L"Setting up system log", std::wstring(), kSheetUnit, kSystemLogLine);
    m_logs.SetUp(Store(m_storeFolder), series, std::make_unique<CNoChartList>());
}

// ---------------------------------------------------------------------------

SStoreFolderState DescribeArcsStoreFolder(const std::wstring& folder, bool folderExists)
{
    SStoreFolderState state = DescribeStoreFolder(folder, ArcsStorePageTexts());
    // An existing folder that is not a store keeps the shared verdict; this branch is for a folder
    // that is not there at all. The state text joins the two lines, so it has to be rebuilt after
    // they are replaced.
    if (!state.isStore && !folderExists) {
        state.verdictLine = env::TranslateText(L"This folder does not exist", kFindRencUnit, kMissingLine);
        state.promptLine = env::TranslateText(L"Press Next to create the folder and enable it for Raster Charts",
                                              kFindRencUnit, kPressNextCreateLine);
        state.stateText = state.verdictLine + L"\n\n" + state.promptLine;
        state.nextEnabled = true;
    }
    return state;
}

// ---------------------------------------------------------------------------

SArcsInstallOptions CInstallSettings::Read()
{
    qvx::CProfilePrivate settings(kSection);
    SArcsInstallOptions options;
    // Where nothing has been saved, withdrawn charts are kept, errors do not pause the run and the
    // CD is ejected.
    options.deleteWithdrawn = settings.GetBool(kDeleteWithdrawnValue, false, true);
    options.pauseOnError = settings.GetBool(kPauseOnErrorValue, false, true);
    options.ejectCd = settings.GetBool(kEjectCdValue, true, true);
    return options;
}

void CInstallSettings::Write(const SArcsInstallOptions& options)
{
    qvx::CProfilePrivate settings(kSection);
    settings.SetBool(kDeleteWithdrawnValue, options.deleteWithdrawn);
    settings.SetBool(kPauseOnErrorValue, options.pauseOnError);
    settings.SetBool(kEjectCdValue, options.ejectCd);
}

std::wstring ArcsOptionsExplanation(double withdrawnDays)
{
    // Whole hours, halves away from zero; fewer than none count as none.
    const double rounded = std::round(withdrawnDays * 24.0);
    // NaN and infinity also end up as 0 hours, which selects the text about all withdrawn charts.
    // The cap at 1e15 keeps the conversion to an integer in range.
    const long long hours = std::isfinite(rounded) && rounded > 0.0 ? static_cast<long long>(std::min(rounded, 1e15))
                                                                    : 0;
    std::wstring text;
    if (hours == 0) {
        text = env::TranslateText(
            L"When this option is on, all charts that are marked as withdrawn will be deleted from your chart folder.",
            kOptionsUnit, kAllChartsLine);
    } else {
        long long n = 0;
        std::wstring unit;
        // Whole weeks are named as weeks, anything else as days rounded to the nearest, halves up.
        // 28 days are 672 hours, which 168 divides into 4 weeks; 10 days are 240 hours and stay 10
        // days; 1.5 days are 36 hours, and (36 + 12) / 24 gives 2 days.
        if (hours % 168 == 0) {
            n = hours / 168;
            unit = n == 1 ? env::TranslateText(L" week", kOptionsUnit, kWeekLine)
                          : env::TranslateText(L" weeks", kOptionsUnit, kWeeksLine);
        } else {
            n = (hours + 12) / 24;
            unit = n == 1 ? env::TranslateText(L" day", kOptionsUnit, kDayLine)
                          : env::TranslateText(L" days", kOptionsUnit, kDaysLine);
        }
        // Counts below 1000 are written as words, larger ones as digits. The unit texts bring
        // their own leading space, which a translation must keep.
        const std::wstring count = (n < 1000 ? ::NumberToWords(double(n), false) : std::to_wstring(n)) + unit;
        FormatString1(text,
                      env::TranslateText(L"When this option is on, any charts that were marked as withdrawn over %1 "
                                         L"ago will be deleted from your chart folder.",
                                         kOptionsUnit, kOverAgoLine),
                      count);
    }
    return text + L"\n\n" +
           env::TranslateText(L"When turned off, withdrawn charts are kept in your folder so they may still be viewed.",
                              kOptionsUnit, kKeptLine);
}

// With deletion off the result is a default date. Otherwise the threshold is counted from the
// start of the week, not from now, so runs within the same UTC week get the same one.
pvc::CDateTime ArcsDeletionThreshold(bool deleteWithdrawn, double withdrawnDays, const pvc::CDateTime& now)
{
    if (!deleteWithdrawn)
        return pvc::CDateTime();
    // Steps back by the weekday number, then cuts to midnight: a weekday of 3 at 15:00 leads to
    // midnight three days earlier. Weekday and midnight must both be taken in UTC, or the two
    // could disagree near a day's end.
    const int weekday = now.DayOfWeek(pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    const pvc::CDateTime sunday = StartOfUtcDay(now - double(weekday));
    // Adding half a day before cutting rounds to the nearest midnight. 10.25 days back becomes
    // 9.75, cut to 10 days back; 10.75 becomes 10.25, cut to 11.
    return StartOfUtcDay(sunday - withdrawnDays + 0.5);
}

// ---------------------------------------------------------------------------

std::wstring ArcsChartsNote(const std::wstring& storeFolder)
{
    // An empty note means the directory is already there and Next has nothing to build.
    if (Store(storeFolder).GetDirectoryFile().Exists())
        return std::wstring();
    return env::TranslateText(L"A performance upgrade will applied when you press 'Next'", kChartsUnit,
                              kPerformanceNoteLine);
}

bool ArcsStoreNeedsChartDirectory(const std::wstring& storeFolder)
{
    const ras::CRencFolderName store = Store(storeFolder);
    // Checked before looking for the directory file, so a folder that is no store raises a user
    // error instead of counting as a store without a directory.
    if (storeFolder.empty() || !store.IsRenc())
        throw env::CExceptionUser(L"Not a valid raster chart folder", storeFolder, kChartsUnit, kNotAStoreLine);
    return !store.GetDirectoryFile().Exists();
}

// Returns true when the directory was built and false when it was already there. Throws for a
// folder that is not a store, before any lock is taken.
bool BuildArcsChartDirectoryIfMissing(const std::wstring& storeFolder, qvx::CProgressMonitor& monitor)
{
    if (!ArcsStoreNeedsChartDirectory(storeFolder))
        return false;
    const ras::CRencFolderName store = Store(storeFolder);
    // Held until the function returns, so the lock also goes if reading the charts or saving
    // throws.
    ras::CRencFileLock lock(store.GetMarkerFile().AsString(), true);
    ras::CChartDirectory(store, monitor).Save();
    return true;
}

// ---------------------------------------------------------------------------

SArcsUpdateCdDescription DescribeArcsUpdateCd(const std::wstring& folder)
{
    SArcsUpdateCdDescription d;
    const CSource_ARCS cd{file::CFolderName(folder)};
    d.volumeDescription = cd.GetVolumeDescription();
    d.driveKind = cd.GetDriveKind();
    d.cdDescription = cd.GetDescription();
    d.freeText = cd.GetReadMeText();
    // Stays as the status when the source is not valid or its kind is none of those below. The
    // descriptions above are filled in either way, so the page can show what it found.
    d.status = env::TranslateText(L"Waiting for an Update CD", kSelectCdUnit, kWaitingLine);
    if (cd.ValidSource()) {
        switch (cd.GetCDKind()) {
        case CSource_ARCS::kChartCd:
            d.status = env::TranslateText(L"This is a Chart CD not an Update CD", kSelectCdUnit, kChartCdLine);
            break;
        case CSource_ARCS::kUpdateCd:
            d.status = env::TranslateText(L"Press 'Next' to begin updating your chart portfolio", kSelectCdUnit,
                                          kPressNextBeginLine);
            // Set for an Update CD alone; the other kinds change just the status text.
            d.nextEnabled = true;
            break;
        case CSource_ARCS::kSampleCd:
            d.status = env::TranslateText(L"This is a Sample Chart CD not an Update CD", kSelectCdUnit, kSampleCdLine);
            break;
        default: break;
        }
    }
    return d;
}

// ---------------------------------------------------------------------------

SArcsRequiredCdLines ArcsRequiredCdLines(const std::set<ras::CArcCdIdentity, ras::CDiscIdentityLess>& cds)
{
    SArcsRequiredCdLines result;
    // Without CDs there is a single line and the tab stop is left unset, since that text holds no
    // tab.
    if (cds.empty()) {
        result.lines.push_back(env::TranslateText(L"No additional CDs are needed.", kPreUpdateUnit, kNoCdsLine));
        return result;
    }
    // Dates are shown in UTC, so an issue date at midnight UTC does not appear as the day before
    // on a machine west of it.
    const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort,
                                              pvcui::CDateTimeFormatter::TimeNone, pvc::CTimeZone::Utc(),
                                              plat::locale::kLocaleUserDefault, pvc::DaylightModes::Automatic);
    // Places the dates in a column after the tab in the line format; 1600 twips are about 1.1
    // inches.
    result.tabStopTwips = 1600;
    result.lines.push_back(
        env::TranslateText(L"The following CDs will be required:", kPreUpdateUnit, kFollowingCdsLine));
    const std::wstring format = env::TranslateText(L"%1\tdated %2 or later...", kPreUpdateUnit, kDatedLine);
    // The lines follow the set's own order, after the heading: three CDs give four lines.
    for (const ras::CArcCdIdentity& cd : cds) {
        std::wstring date, line;
        pvcui::FormatDateTime(cd.issueDate, date, formatter);
        FormatString2(line, format, cd.description, date);
        result.lines.push_back(line);
    }
    return result;
}

} // namespace rasui
