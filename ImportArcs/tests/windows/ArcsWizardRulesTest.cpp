// What the ARCS wizard decides without its windows: the pages and where
// Next and Back lead for each kind of store, the store-folder page's four
// verdicts, the Options page's settings and explanation, the deletion
// threshold, the Charts page's one-off chart directory, the Update CD
// page's verdicts on generated CDs, the planning page's CD lines and the
// run logs by chart series.
#include "ArcsPromptTestSupport.h"

#include "wizard/ArcsWizardRules.h"

#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/ProfilePrivate.h>
#include <qvx/ProgressMonitor.h>
#include <ras/NativeFormat.h>
#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace arcs_wizard_rules_test {

namespace fs = std::filesystem;
using namespace rasui;

// Builds chart stores in the temporary folder and passes them to the wizard's rule functions, so
// every decision is checked without opening a window. The tests get their inputs from Folder,
// which only names a path, and MakeStore, which creates a store there. Most run a table of cases
// in a loop and stream the input into the check, so a failure shows which row broke.
class ArcsWizardRules : public arcs_prompt_test::CPromptTest {
protected:
    // Nothing is created here: a name such as "missing" or "absent" stays a path to a folder that
    // is not there. The closing slash is part of the result, and later checks compare against it.
    std::wstring Folder(const char* name) const { return (m_dir / name).wstring() + L"/"; }
    // Version 0 means that no version number is set here, so the store keeps what Create gave it.
    // The folder is returned in the same form as Folder gives, so a test can name the store again
    // by calling Folder with the same name.
    std::wstring MakeStore(const char* name, int version = 0, bool readOnly = false) const
    {
        const std::wstring folder = Folder(name);
        const ras::CRencFolderName store{file::CFolderName(folder)};
        store.Create();
        ras::CRencMetaData meta(store.GetMetaDataFile().AsString());
        if (version)
            meta.SetVersionNumber(version);
        if (readOnly)
            meta.SetInt(L"ReadOnly", 1);
        return folder;
    }
};

TEST_F(ArcsWizardRules, PagesAndNavigationForEachKindOfStore)
{
    // Read at run time so that the cases follow the program's schema version: "newer" is always
    // one above it.
    const int current = ras::CRencMetaData::GetCurrentVersion();
    const std::vector<int> withoutFindRenc{kArcsPageUpgrade,  kArcsPageCharts,    kArcsPageOptions,
                                           kArcsPageSelectCD, kArcsPagePreUpdate, kArcsPageUpdate};
    // The same six pages with the store-folder page in front, so the two lists can differ in
    // nothing else.
    std::vector<int> withFindRenc{kArcsPageFindRenc};
    withFindRenc.insert(withFindRenc.end(), withoutFindRenc.begin(), withoutFindRenc.end());

    // The missing and the read-only store count as not valid and start on the store-folder page.
    // The newer store does count as valid, yet it starts on the Upgrade page.
    const struct {
        std::wstring folder;
        bool notValid;
        int first;
        int nextFromFindRenc;
        // This is the bare table entry, which names the store-folder page even for the writable
        // store, whose wizard lacks that page. CanGoBack is what takes the missing page into
        // account.
        int backFromCharts;
    } stores[] = {
        {MakeStore("writable", current), false, kArcsPageCharts, kArcsPageCharts, kArcsPageFindRenc},
        {MakeStore("readonly", current, true), true, kArcsPageFindRenc, kArcsPageCharts, kArcsPageFindRenc},
        {MakeStore("newer", current + 1), false, kArcsPageUpgrade, kArcsPageUpgrade, kArcsPageUpgrade},
        {Folder("missing"), true, kArcsPageFindRenc, kArcsPageCharts, kArcsPageFindRenc},
    };
    for (const auto& s : stores) {
        const CArcsWizardState state(s.folder, 14.0);
        EXPECT_EQ(state.IsStoreNotValidAtStart(), s.notValid) << s.folder;
        EXPECT_EQ(state.GetPages(), s.notValid ? withFindRenc : withoutFindRenc) << s.folder;
        EXPECT_EQ(state.GetFirstPage(), s.first) << s.folder;
        EXPECT_EQ(state.GetNextPage(kArcsPageFindRenc), s.nextFromFindRenc) << s.folder;
        EXPECT_EQ(state.GetPreviousPage(kArcsPageCharts), s.backFromCharts) << s.folder;
        // The fixed rows of the two tables.
        const struct {
            // Back from the Update page skips the planning page and returns to the CD choice. Zero
            // means that no page follows; a page number that is not in the tables, such as 12345,
            // gives zero both ways.
            int page, next, back;
        } rows[] = {
            {kArcsPageUpgrade, kArcsPageCharts, kArcsPageFindRenc},
            {kArcsPageCharts, kArcsPageOptions, s.backFromCharts},
            {kArcsPageOptions, kArcsPageSelectCD, kArcsPageCharts},
            {kArcsPageSelectCD, kArcsPagePreUpdate, kArcsPageOptions},
            {kArcsPagePreUpdate, kArcsPageUpdate, kArcsPageSelectCD},
            {kArcsPageUpdate, 0, kArcsPageSelectCD},
            {12345, 0, 0},
        };
        for (const auto& row : rows) {
            EXPECT_EQ(state.GetNextPage(row.page), row.next) << row.page;
            EXPECT_EQ(state.GetPreviousPage(row.page), row.back) << row.page;
        }
    }
    // A writable store: the Charts page offers no Back (its page is not in
    // the wizard); given a read-only store it does.
    EXPECT_FALSE(CArcsWizardState(stores[0].folder, 14.0).CanGoBack(kArcsPageCharts));
    EXPECT_TRUE(CArcsWizardState(stores[1].folder, 14.0).CanGoBack(kArcsPageCharts));
    // Back is refused only where its target is missing: the Charts page is in this store's wizard,
    // so Options can return to it.
    EXPECT_TRUE(CArcsWizardState(stores[0].folder, 14.0).CanGoBack(kArcsPageOptions));

    // The schema test is made afresh on the store the page holds now.
    CArcsWizardState moved(stores[1].folder, 14.0);
    // The state was built on a store of the current version, whose next page would be Charts. An
    // answer remembered from construction would therefore fail the check below.
    moved.SetStoreFolder(stores[2].folder);
    EXPECT_EQ(moved.GetNextPage(kArcsPageFindRenc), kArcsPageUpgrade);
}

TEST_F(ArcsWizardRules, TheStoreFolderPageHasFourVerdicts)
{
    // An existing folder with no store in it, in contrast to "absent", which is left uncreated.
    fs::create_directories(m_dir / "plain");
    const struct {
        std::wstring folder;
        // Handed to DescribeArcsStoreFolder as an argument, so each row has to agree with what is
        // on the disk.
        bool exists;
        const wchar_t* verdict;
        const wchar_t* prompt;
        // Only the read-only store stops the user. A plain or absent folder lets Next through,
        // because going on is what turns it into a store.
        bool next;
    } cases[] = {
        {MakeStore("store"), true, L"This folder is used for Raster Charts",
         L"Press Next to update the charts in this folder", true},
        {MakeStore("locked", 0, true), true, L"This folder contains read-only Raster Charts and cannot be updated",
         L"", false},
        {Folder("plain"), true, L"This folder is not currently used for Raster Charts",
         L"Press Next to enable it as a Raster Chart Folder", true},
        {Folder("absent"), false, L"This folder does not exist",
         L"Press Next to create the folder and enable it for Raster Charts", true},
    };
    for (const auto& c : cases) {
        const SStoreFolderState state = DescribeArcsStoreFolder(c.folder, c.exists);
        EXPECT_EQ(state.verdictLine, c.verdict) << c.folder;
        EXPECT_EQ(state.promptLine, c.prompt) << c.folder;
        EXPECT_EQ(state.nextEnabled, c.next) << c.folder;
    }
    // A read-only store made writable is accepted at the next description.
    ras::CRencMetaData(ras::CRencFolderName(file::CFolderName(Folder("locked"))).GetMetaDataFile().AsString())
        .SetInt(L"ReadOnly", 0);
    // This is the store that the loop above saw refused, so the changed answer can come only from
    // the rewritten ReadOnly value.
    EXPECT_TRUE(DescribeArcsStoreFolder(Folder("locked"), true).nextEnabled);
}

TEST_F(ArcsWizardRules, TheUpgradePageSpeaksOfImportArcs)
{
    const SUpgradeState older = DescribeUpgrade(MakeStore("old", 1), false, ArcsStorePageTexts());
    EXPECT_EQ(older.lines[0], L"About to upgrade the Raster chart folder from version 1 to version " +
                                  std::to_wstring(ras::CRencMetaData::GetCurrentVersion()) + L".");
    // One above the current version is the smallest number that counts as later, so this checks
    // the edge of the rule.
    const int newer = ras::CRencMetaData::GetCurrentVersion() + 1;
    const SUpgradeState later = DescribeUpgrade(MakeStore("new", newer), true, ArcsStorePageTexts());
    EXPECT_EQ(later.lines[0], L"This Raster chart folder (version " + std::to_wstring(newer) +
                                  L") has been created using a later version of ImportArcs.");
    EXPECT_EQ(later.lines[2], L"You must use a newer version of ImportArcs to update charts.");
    EXPECT_TRUE(later.finish);
    EXPECT_TRUE(later.back);
}

TEST_F(ArcsWizardRules, TheOptionsExplanationNamesTheDeletionAge)
{
    // This tail is added to every expected text, whichever of the two openings a case uses.
    const std::wstring kept =
        L"\n\nWhen turned off, withdrawn charts are kept in your folder so they may still be viewed.";
    const std::wstring all =
        L"When this option is on, all charts that are marked as withdrawn will be deleted from your chart folder.";
    auto over = [](const std::wstring& age) {
        return L"When this option is on, any charts that were marked as withdrawn over " + age +
               L" ago will be deleted from your chart folder.";
    };
    // Seven and fourteen days are worded as weeks, small counts are spelled out and 1000 stays in
    // digits. A quarter of a day still counts as an age and reads "zero days", while 0.01, zero
    // and negative values give the text without an age.
    const struct {
        double days;
        std::wstring text;
    } cases[] = {
        {14, over(L"two weeks")}, {7, over(L"one week")},   {10, over(L"ten days")},
        {1, over(L"one day")},    {0.25, over(L"zero days")}, {1000, over(L"1000 days")},
        {0, all},                 {-3, all},                 {0.01, all},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArcsOptionsExplanation(c.days), c.text + kept) << c.days;
}

TEST_F(ArcsWizardRules, InstallSettingsDefaultsAreWrittenBackAndChoicesKept)
{
    // The defaults show only if nothing is stored in the section yet, so this Read has to come
    // before the Write below.
    const SArcsInstallOptions defaults = CInstallSettings::Read();
    EXPECT_FALSE(defaults.deleteWithdrawn);
    EXPECT_FALSE(defaults.pauseOnError);
    EXPECT_TRUE(defaults.ejectCd);
    qvx::CProfilePrivate settings(CInstallSettings::kSection);
    // The fallback "absent" tells a stored value from a missing one: had Read returned its default
    // without saving it, this would give "absent" and not "0".
    EXPECT_EQ(settings.GetString(L"Delete withdrawn charts", L"absent", false), L"0");
    EXPECT_EQ(settings.GetString(L"Pause on error", L"absent", false), L"0");
    EXPECT_EQ(settings.GetString(L"Eject CD after use", L"absent", false), L"1");

    // Each value is the opposite of its default, so a Read that fell back on the defaults would
    // fail all three checks.
    CInstallSettings::Write({true, true, false});
    const SArcsInstallOptions kept = CInstallSettings::Read();
    EXPECT_TRUE(kept.deleteWithdrawn);
    EXPECT_TRUE(kept.pauseOnError);
    EXPECT_FALSE(kept.ejectCd);
}

TEST_F(ArcsWizardRules, TheDeletionThresholdCountsFromThisWeeksSunday)
{
    using pvc::CDateTime;
    const struct {
        CDateTime now;
        // The days are taken from Sunday's midnight before rounding. From 13 December, 2.5 days
        // back is noon on the 10th, which goes to the 11th; 2.4 gives 14:24 on the 10th, also the
        // 11th; 2.6 gives 09:36, which stays on the 10th.
        double days;
        CDateTime threshold;
    } cases[] = {
        // Wednesday 16 December 2026: this week's Sunday is the 13th.
        {CDateTime::FromUtcFields(2026, 12, 16, 15, 30), 14, CDateTime::FromUtcFields(2026, 11, 29)},
        // A Sunday counts from its own midnight, a Saturday from six days
        // earlier.
        {CDateTime::FromUtcFields(2026, 12, 13, 0, 0, 1), 14, CDateTime::FromUtcFields(2026, 11, 29)},
        {CDateTime::FromUtcFields(2026, 12, 19, 23, 59), 14, CDateTime::FromUtcFields(2026, 11, 29)},
        {CDateTime::FromUtcFields(2026, 12, 20, 9), 7, CDateTime::FromUtcFields(2026, 12, 13)},
        // A fractional count goes to the nearest day, halves to the later.
        {CDateTime::FromUtcFields(2026, 12, 16), 2.5, CDateTime::FromUtcFields(2026, 12, 11)},
        {CDateTime::FromUtcFields(2026, 12, 16), 2.4, CDateTime::FromUtcFields(2026, 12, 11)},
        {CDateTime::FromUtcFields(2026, 12, 16), 2.6, CDateTime::FromUtcFields(2026, 12, 10)},
        {CDateTime::FromUtcFields(2026, 12, 16), 0, CDateTime::FromUtcFields(2026, 12, 13)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArcsDeletionThreshold(true, c.days, c.now).ToDebugText(), c.threshold.ToDebugText())
            << c.now.ToDebugText() << " " << c.days;
    // With deletion off the threshold is null even though a number of days is given, so a caller
    // has to test for null before comparing dates with it.
    EXPECT_TRUE(ArcsDeletionThreshold(false, 14, CDateTime::FromUtcFields(2026, 12, 16)).IsNull());
}

TEST_F(ArcsWizardRules, TheChartsPageBuildsTheDirectoryOnce)
{
    const std::wstring folder = MakeStore("store");
    const ras::CRencFolderName store{file::CFolderName(folder)};
    // The note depends on the directory file: it is shown while the file is missing and is empty
    // once the build below has made it.
    EXPECT_EQ(ArcsChartsNote(folder), L"A performance upgrade will applied when you press 'Next'");
    qvx::CProgressMonitor monitor;
    // The result says whether this call built the directory, hence true here and false for the
    // second call on the same store.
    EXPECT_TRUE(BuildArcsChartDirectoryIfMissing(folder, monitor));
    EXPECT_TRUE(store.GetDirectoryFile().Exists());
    EXPECT_EQ(ArcsChartsNote(folder), L"");
    EXPECT_FALSE(BuildArcsChartDirectoryIfMissing(folder, monitor));
    // The lock is released again: a writer may take it.
    EXPECT_NO_THROW(ras::CRencFileLock(store.GetMarkerFile().AsString(), false));

    // Caught by hand because the problem and the detail are both checked; the added failure covers
    // the case where nothing is thrown.
    try {
        BuildArcsChartDirectoryIfMissing(Folder("nothing"), monitor);
        ADD_FAILURE() << "a folder that is no store was taken";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Not a valid raster chart folder");
        EXPECT_EQ(e.GetDetail(), Folder("nothing"));
    }
}

TEST_F(ArcsWizardRules, TheUpdateCdPageOffersNextOnlyForAnUpdateCd)
{
    fs::create_directories(m_dir / "empty");
    // Apart from the folder name, the chart and the sample CD differ only in the last argument, so
    // that value decides between their two verdicts.
    const struct {
        std::wstring folder;
        const wchar_t* status;
        bool next;
        // A CD can be described and still be refused: the chart and sample CDs have a description,
        // but Next stays off.
        bool described;
    } cases[] = {
        {Cd("chart", "RC1", "20180514", "HCRF_A"), L"This is a Chart CD not an Update CD", false, true},
        {Cd("sample", "RC1", "20180514", "HCRF_Z"), L"This is a Sample Chart CD not an Update CD", false, true},
        {Cd("update", "WK03_18", "20180115", "HCRF_B"), L"Press 'Next' to begin updating your chart portfolio", true,
         true},
        {Folder("empty"), L"Waiting for an Update CD", false, false},
    };
    for (const auto& c : cases) {
        const SArcsUpdateCdDescription d = DescribeArcsUpdateCd(c.folder);
        EXPECT_EQ(d.status, c.status) << c.folder;
        EXPECT_EQ(d.nextEnabled, c.next) << c.folder;
        EXPECT_EQ(!d.cdDescription.empty(), c.described) << c.folder;
        EXPECT_EQ(d.freeText, c.described ? L"Synthetic chart CD" : L"") << c.folder;
        // Holds for the empty folder too, so the volume line has text even when there is no CD to
        // describe.
        EXPECT_NE(d.volumeDescription, L"") << c.folder;
    }
}

TEST_F(ArcsWizardRules, ThePlanningPageListsTheOtherCdsOnAWiderTabStop)
{
    const SArcsRequiredCdLines none = ArcsRequiredCdLines({});
    EXPECT_EQ(none.lines, std::vector<std::wstring>{L"No additional CDs are needed."});
    EXPECT_EQ(none.tabStopTwips, 1200);

    // The expected dates are formatted with the user's locale, so the test does not depend on one
    // regional date style.
    const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                              pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                              pvc::DaylightModes::Automatic);
    auto date = [&](const pvc::CDateTime& t) {
        std::wstring text;
        return pvcui::FormatDateTime(t, text, formatter);
    };
    // RC2 is passed first and has the earlier date, yet RC1 is expected on top. Keeping the input
    // order or sorting by earliest date would both fail.
    const ras::CArcCdIdentity rc2{L"RC2", arcstest::Day(2018, 3, 2)};
    const ras::CArcCdIdentity rc1{L"RC1", arcstest::Day(2018, 5, 14)};
    const SArcsRequiredCdLines two = ArcsRequiredCdLines({rc2, rc1});
    EXPECT_EQ(two.tabStopTwips, 1600);
    EXPECT_EQ(two.lines, (std::vector<std::wstring>{L"The following CDs will be required:",
                                                    L"RC1\tdated " + date(rc1.issueDate) + L" or later...",
                                                    L"RC2\tdated " + date(rc2.issueDate) + L" or later..."}));
}

TEST_F(ArcsWizardRules, RunLogsGoToTheFolderOfTheCdsSeries)
{
    const std::wstring folder = MakeStore("store");
    CArcsWizardState state(folder, 14.0);
    state.EnableLogging(ras::CNativeFormat(ras::CNativeFormat::ARCS));
    // An assertion that ends the test, because the next line dereferences the log.
    ASSERT_TRUE(state.GetLogs().RunLog());
    EXPECT_NE(state.GetLogs().RunLog()->GetPath().find(L"/LogARCS/"), std::wstring::npos);
    EXPECT_FALSE(state.GetLogs().TechnicalLog());  // "Log Technical" is off
    // Logging is switched to another series without being disabled first, so EnableLogging itself
    // has to replace the open run log.
    state.EnableLogging(ras::CNativeFormat(ras::CNativeFormat::Seafarer));
    ASSERT_TRUE(state.GetLogs().RunLog());
    EXPECT_NE(state.GetLogs().RunLog()->GetPath().find(L"/LogAUS/"), std::wstring::npos);
    EXPECT_THROW(state.EnableLogging(ras::CNativeFormat(77)), env::CExceptionUser);
    // A refused format does not leave the previous series' log in use: after the exception there
    // is no run log at all.
    EXPECT_FALSE(state.GetLogs().RunLog());
    // Called when the failed switch has already left no run log, so it has to cope with having
    // none to close.
    state.DisableLogging();
}

} // namespace arcs_wizard_rules_test
