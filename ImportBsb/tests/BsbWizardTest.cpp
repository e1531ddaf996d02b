// The BSB wizard's decisions without windows: its pages and where Next and
// Back lead for a new, a valid and a newer store, the Begin page's lines,
// the Select page's rows, their order and the selection handed on, and the
// run logs of EnableLogging.
#include "bsb/BsbWizard.h"

#include "BsbPatchWriter.h"
#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bsb_wizard_test {

namespace fs = std::filesystem;
using namespace rasui;

// The sample charts are read from the shared data folder given by the build. Tests that need other
// input, such as updates or a chart held twice, write it under m_temp instead.
const fs::path kSample = fs::path(QV_SHARED_DATA) / "bsb";

// A logger reaching the process-wide destinations only.
qvx::CLogger& Logger()
{
    // The static is made on the first call and then shared by all tests. It is not tied to any
    // wizard state, so a line sent here lands in a run log only because EnableLogging has hooked
    // that log up process-wide; the logging test depends on this.
    static qvx::CLogger logger;
    return logger;
}

// Creates a store under the temp folder and returns its path with the closing slash. Each test
// gets its own temp folder, so a name such as "store" can be used again in another test.
std::wstring MakeStore(const rastest::CTempFolder& temp, const std::string& name, int version = 0)
{
    const std::wstring folder = temp.Wide(name) + L"/";
    const ras::CRencFolderName store{file::CFolderName(folder)};
    store.Create();
    // Version 0 leaves the metadata as Create wrote it, which the tests expect to count as valid.
    // The callers pass 3 to get a store that counts as newer.
    if (version)
        ras::CRencMetaData(store.GetMetaDataFile().AsString()).SetVersionNumber(version);
    return folder;
}

// Google Test builds a new fixture for each test, so registry settings and stores do not carry
// over. The members exist before SetUp and outlive TearDown, which means the application key is
// set and cleared while the temporary registry is still in place.
class BsbWizard : public ::testing::Test {
protected:
    void SetUp() override { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsbTest"); }
    void TearDown() override { qvx::SetApplicationRegistryKey(L""); }
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
};

TEST_F(BsbWizard, PagesAndNavigationForANewAValidAndANewerStore)
{
    // One page with what the state should answer for it. A next or back of 0 is expected where the
    // wizard leads no further. canGoBack is kept apart because a page can name a previous page and
    // still refuse Back: a valid store starts on Begin, which names FindRenc, yet CanGoBack is
    // false there.
    struct SStep {
        int page, next, back;
        bool canGoBack;
    };
    // Each case gives the store, the first page, the number of pages and the steps to check. The
    // steps include pages outside the normal path, such as Upgrade for a folder that is no store,
    // so the answers are fixed for those too.
    const struct {
        const char* what;
        std::wstring store;
        int first;
        size_t pages;
        std::vector<SStep> steps;
    } cases[] = {
        {"not a store", m_temp.Wide("none") + L"/", kPageFindRenc, 6,
         {{kPageFindRenc, kPageBegin, 0, false},
          {kPageUpgrade, kPageBegin, kPageFindRenc, true},
          {kPageBegin, kPageSelect, kPageFindRenc, true},
          {kPageOptions, kPageInstall, kPageSelect, true},
          {kPageInstall, 0, kPageBegin, true}}},
        {"valid", MakeStore(m_temp, "valid"), kPageBegin, 5,
         {{kPageBegin, kPageSelect, kPageFindRenc, false},
          {kPageSelect, kPageInstall, kPageBegin, true},
          {kPageOptions, kPageInstall, kPageSelect, true},
          {kPageInstall, 0, kPageBegin, true}}},
        {"newer", MakeStore(m_temp, "newer", 3), kPageUpgrade, 5,
         {{kPageUpgrade, kPageBegin, kPageFindRenc, false},
          {kPageBegin, kPageSelect, kPageUpgrade, true},
          {kPageFindRenc, kPageUpgrade, 0, false}}},
    };
    for (const auto& c : cases) {
        // The state is new for each case and has no bases chosen, which is why Select leads to
        // Install in the valid case.
        const CBsbWizardState state(c.store);
        EXPECT_EQ(state.GetFirstPage(), c.first) << c.what;
        EXPECT_EQ(state.GetPages().size(), c.pages) << c.what;
        for (const SStep& s : c.steps) {
            EXPECT_EQ(state.GetNextPage(s.page), s.next) << c.what << " page " << s.page;
            EXPECT_EQ(state.GetPreviousPage(s.page), s.back) << c.what << " page " << s.page;
            EXPECT_EQ(state.CanGoBack(s.page), s.canGoBack) << c.what << " page " << s.page;
        }
    }
    // Select leads to Options once a base is chosen, and the store's state is
    // asked afresh: the store typed on the first page decides.
    CBsbWizardState state(m_temp.Wide("none") + L"/");
    // A single entry in basesToInstall is enough to change the way from Select. Neither the chart
    // number nor the folder has to exist in a source.
    state.basesToInstall.emplace(L"19347", L"/cd/19347/");
    EXPECT_EQ(state.GetNextPage(kPageSelect), kPageOptions);
    state.SetStoreFolder(MakeStore(m_temp, "newer-typed", 3));
    // With the first store this same question gives Begin, as in the first case above. After
    // SetStoreFolder names a store of version 3, the answer becomes Upgrade, and Back from Begin
    // follows it.
    EXPECT_EQ(state.GetNextPage(kPageFindRenc), kPageUpgrade);
    EXPECT_EQ(state.GetPreviousPage(kPageBegin), kPageUpgrade);
    EXPECT_EQ(state.GetPages().front(), kPageFindRenc) << "the pages stay those of the start";
}

TEST_F(BsbWizard, TheBeginPageDescribesASourceFolder)
{
    // The second argument decides whether the folder can count as chart data at all: the same
    // sample folder passes here with true and is turned down with false at the end of the test.
    const SBsbSourceDescription sample = DescribeBsbSource(kSample.wstring(), true);
    EXPECT_TRUE(sample.holdsBsbData);
    EXPECT_EQ(sample.typeLine, L"BSB Chart Data");
    EXPECT_EQ(sample.infoLine, L"Install bases/updates from this folder");

    fs::create_directories(m_temp.Utf8("empty"));
    // An existing folder without chart data does not get the "Not valid" text. Its type line falls
    // back to the volume description of the source, and the info line stays empty.
    const SBsbSourceDescription empty = DescribeBsbSource(m_temp.Wide("empty"), true);
    EXPECT_FALSE(empty.holdsBsbData);
    EXPECT_EQ(empty.typeLine, CSource_BSB(m_temp.Wide("empty")).GetVolumeDescription());
    // Without this check the comparison above would also pass if both texts were empty.
    EXPECT_NE(empty.typeLine, L"");
    EXPECT_EQ(empty.infoLine, L"");

    fs::create_directories(m_temp.Utf8("updates"));
    bsbtest::SPatchHeaderFields fields;
    fields.name = "AUAU CHANNEL";
    fields.editionDate = "06/01/2014";
    fields.noticeDate = "03/15/2015";
    fields.sourceEdition = "19";
    fields.editionNumber = "19.51";
    fields.version = "3.0";
    // This patch is the only file in the folder, so the result cannot come from a base lying
    // beside it.
    bsbtest::WritePatch(m_temp.Utf8("updates/19347_01_19_51_NTM_KAP.ptc"), fields, 3,
                        {bsbtest::SPatchBlock{10, 20, 2, 1, {0, 0, 0}, {3, 4}}});
    EXPECT_TRUE(DescribeBsbSource(m_temp.Wide("updates"), true).holdsBsbData) << "updates alone count";

    const SBsbSourceDescription before = DescribeBsbSource(kSample.wstring(), false);
    EXPECT_FALSE(before.holdsBsbData);
    EXPECT_EQ(before.typeLine, L"Not valid BSB Chart Data");
    EXPECT_EQ(before.infoLine, L"");
}

// Returns a source that is already scanned, since the list is filled from what the scan found. The
// monitor is needed only during Scan and may end with this function.
std::shared_ptr<CSource_BSB> ScanSample()
{
    auto source = std::make_shared<CSource_BSB>(kSample.wstring());
    qvxtest::CQuietMonitor monitor;
    source->Scan(monitor);
    return source;
}

TEST_F(BsbWizard, TheSelectPageListsTheSampleBases)
{
    CBsbSelectList list;
    list.Fill(ScanSample());
    // An assertion that stops the test, because the lines below read rows 0 and 1.
    ASSERT_EQ(list.GetRowCount(), 2u);
    // The blanks in columns 2 and 3 are only placeholders that the loop skips; those two columns
    // are checked below just for holding some text. The blank in column 7 is a real expectation,
    // as a base has no revised date.
    const std::wstring expected[2][8] = {
        {L"19347", L"Base", L"", L"", L"19", L"19.50", L"2", L""},
        {L"19351", L"Base", L"", L"", L"11", L"11.91", L"2", L""},
    };
    for (size_t row = 0; row < 2; ++row)
        for (size_t column : {0u, 1u, 4u, 5u, 6u, 7u})
            EXPECT_EQ(list.GetText(row, column), expected[row][column]) << row << "," << column;
    // The name and edition date as the documentation files give them.
    EXPECT_NE(list.GetText(0, 2), L"");
    EXPECT_NE(list.GetText(0, 3), L"");
    EXPECT_EQ(CBsbSelectList::Columns()[4].title, std::wstring(L"Edition Number"));
    EXPECT_TRUE(CBsbSelectList::Columns()[6].rightAligned);

    // Name is the first key from the start, so a click on it turns it
    // round and a second click back; Edition Date then comes first,
    // ascending, with name descending as the next key.
    list.ClickColumn(0);
    EXPECT_TRUE(list.IsDescending(0));
    EXPECT_EQ(list.GetText(0, 0), L"19351");
    list.ClickColumn(0);
    EXPECT_FALSE(list.IsDescending(0));
    EXPECT_EQ(list.GetText(0, 0), L"19347");
    // Name is left descending on purpose. When Edition Date then moves to the front, the order
    // begins 3, 0, and the test can see that Name keeps its direction as the second key instead of
    // going back to ascending.
    list.ClickColumn(0);
    list.ClickColumn(3);
    EXPECT_EQ(list.GetSortOrder()[0], 3u);
    EXPECT_EQ(list.GetSortOrder()[1], 0u);
    EXPECT_FALSE(list.IsDescending(3));
    EXPECT_TRUE(list.IsDescending(0));

    // Bases selected: Options next, one folder per chart.
    CBsbWizardState state(MakeStore(m_temp, "store"));
    // TakeSelection does two things: it writes the chosen files into the state and returns the
    // page that follows.
    EXPECT_EQ(list.TakeSelection({0, 1}, state), kPageOptions);
    ASSERT_EQ(state.basesToInstall.size(), 2u);
    // The folder is handed on with a closing slash, which the path built from kSample lacks.
    EXPECT_EQ(state.basesToInstall.at(L"19347"), (kSample / "noaa_19347_Auau-Channel").wstring() + L"/");
    EXPECT_TRUE(state.updatesToApply.empty());
}

// Builds a base row by hand, without a scan. The date is a count of days, so fractions give times
// of day: 0.5 / 24 is half an hour. The two panel keys make the panel column count 2.
CSource_BSB::CSourceFile Base(const std::wstring& number, const std::wstring& folder, double days)
{
    CSource_BSB::CSourceFile f;
    f.chartNumber = number;
    f.folder = folder;
    f.name = L"Chart " + number;
    f.editionDate = pvc::CDateTime(days);
    f.panelKeys = {L"A", L"B"};
    return f;
}

TEST_F(BsbWizard, RowsCompareColumnByColumn)
{
    CSource_BSB::CSourceFile a = Base(L"19347", L"/one/", 40000.0);
    CSource_BSB::CSourceFile b = Base(L"19347", L"/two/", 40000.0 + 0.5 / 24);  // 30 minutes later
    EXPECT_EQ(CBsbSelectList::CompareColumn(a, b, 3), 0) << "less than an hour apart";
    // 1.5 / 24 of a day is 90 minutes, more than the hour within which two dates count as equal,
    // so the earlier row now sorts first.
    b.editionDate = pvc::CDateTime(40000.0 + 1.5 / 24);
    EXPECT_LT(CBsbSelectList::CompareColumn(a, b, 3), 0);
    // Copied from a so that only the date differs.
    CSource_BSB::CSourceFile unset = a;
    unset.editionDate = pvc::CDateTime();
    EXPECT_LT(CBsbSelectList::CompareColumn(unset, a, 3), 0) << "an unset date first";
    EXPECT_EQ(CBsbSelectList::CompareColumn(unset, unset, 3), 0);

    // An update takes its first column from the file name without folder and extension, not from a
    // chart number, and its last column from the notice date. The lower-case name is there for the
    // comparison without case below.
    CSource_BSB::CSourceFile update;
    update.isUpdate = true;
    update.path = L"/cd/19347_01_19_51_NTM_KAP.ptc";
    update.name = L"chart 19347";
    update.noticeDate = pvc::CDateTime(40100.0);
    EXPECT_EQ(CBsbSelectList::ColumnText(update, 0), L"19347_01_19_51_NTM_KAP");
    EXPECT_EQ(CBsbSelectList::ColumnText(update, 1), L"Update");
    EXPECT_EQ(CBsbSelectList::ColumnText(update, 6), L"") << "an update shows no panel count";
    EXPECT_NE(CBsbSelectList::ColumnText(update, 7), L"");
    EXPECT_EQ(CBsbSelectList::ColumnText(a, 7), L"") << "a base has no revised date";
    // Row a has two panel keys, so 2 is compared with 0, although the update's cell is shown
    // blank.
    EXPECT_GT(CBsbSelectList::CompareColumn(a, update, 6), 0) << "an update counts 0 panels";
    EXPECT_EQ(CBsbSelectList::CompareColumn(a, update, 2), 0) << "names compare without case";
    CSource_BSB::CSourceFile c = a;
    c.chartNumber = L"9999";
    // Compared as plain text, "19347" would come before "9999" because 1 is less than 9. Here the
    // digits compare as numbers, so 19347 is the greater.
    EXPECT_GT(CBsbSelectList::CompareColumn(a, c, 0), 0) << "natural order: 9999 before 19347";
}

TEST_F(BsbWizard, TheSameChartInTwoFoldersKeepsTheFirstRowsFolder)
{
    // One chart's documentation file in two folders of a source, and an
    // update beside them.
    for (const char* cd : {"source/cd-a", "source/cd-b"}) {
        fs::create_directories(m_temp.Utf8(cd));
        // The same file under the same name gives two rows that differ only in their folder, which
        // is not a column. The scan starts at the parent folder and has to find both.
        fs::copy_file(kSample / "noaa_19347_Auau-Channel" / "19347.BSB", fs::path(m_temp.Utf8(cd)) / "19347.BSB");
    }
    bsbtest::SPatchHeaderFields fields;
    fields.name = "AUAU CHANNEL";
    fields.editionDate = "06/01/2014";
    fields.noticeDate = "03/15/2015";
    fields.sourceEdition = "19";
    fields.editionNumber = "19.51";
    fields.version = "3.0";
    bsbtest::WritePatch(m_temp.Utf8("source/19347_01_19_51_NTM_KAP.ptc"), fields, 3,
                        {bsbtest::SPatchBlock{10, 20, 2, 1, {0, 0, 0}, {3, 4}}});
    auto source = std::make_shared<CSource_BSB>(m_temp.Wide("source"));
    qvxtest::CQuietMonitor monitor;
    source->Scan(monitor);

    CBsbSelectList list;
    list.Fill(source);
    ASSERT_EQ(list.GetRowCount(), 3u);
    // The two bases compare equal on every column and keep the listing
    // order; the update sorts after them by its type.
    EXPECT_EQ(list.GetText(0, 0), L"19347");
    EXPECT_EQ(list.GetText(1, 0), L"19347");
    EXPECT_EQ(list.GetText(2, 1), L"Update");
    CBsbWizardState state(MakeStore(m_temp, "store"));
    // Row 0 is passed last, yet its folder is the one kept. The bases are keyed by chart number,
    // so two rows for 19347 leave one entry, and the update goes into its own collection.
    EXPECT_EQ(list.TakeSelection({2, 1, 0}, state), kPageOptions);
    ASSERT_EQ(state.basesToInstall.size(), 1u);
    // GetFileIndex leads from a row as sorted to the file's place in the source. The next check
    // names the folder outright, so that an error shared by both sides here would still show.
    EXPECT_EQ(state.basesToInstall.begin()->second, source->GetSourceFile(list.GetFileIndex(0)).folder);
    EXPECT_EQ(state.basesToInstall.begin()->second, m_temp.Wide("source/cd-a") + L"/");
    ASSERT_EQ(state.updatesToApply.size(), 1u);

    // Updates alone: straight to Install, whose Back leads to Begin.
    EXPECT_EQ(list.TakeSelection({2}, state), kPageInstall);
    EXPECT_TRUE(state.basesToInstall.empty());
    EXPECT_EQ(*state.updatesToApply.begin(), m_temp.Wide("source/19347_01_19_51_NTM_KAP.ptc"));
    EXPECT_EQ(state.GetPreviousPage(kPageInstall), kPageBegin);
    EXPECT_EQ(CBsbSelectList::BottomLine(true), L"Press Next to continue");
    EXPECT_EQ(CBsbSelectList::BottomLine(false), L"Select one or more files from the list above");
}

TEST_F(BsbWizard, EnableLoggingWritesTheDaysLogsIntoLogBsb)
{
    const std::wstring folder = MakeStore(m_temp, "store");
    const fs::path logs = fs::path(m_temp.Utf8("store")) / "LogBSB";
    {
        // The inner block ends the state, and with it the logs it holds, before the folder is
        // listed.
        CBsbWizardState state(folder);
        state.EnableLogging(2);
        Logger().Log(1, L"first run");
        ASSERT_NE(state.GetLogs().RunLog(), nullptr);
        // The technical log exists only when the debug setting is on, and nothing has set it yet.
        EXPECT_EQ(state.GetLogs().TechnicalLog(), nullptr);
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(logs)) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().find("(T)"), std::string::npos);
    }
    EXPECT_EQ(files, 1u);
    {
        // Turns the setting on and lets the settings object end before the next state enables its
        // logs. The fixture's temporary registry keeps this from lasting beyond the test.
        qvx::CProfilePrivateDebug debug;
        debug.SetBool(L"Log Technical", true);
    }
    {
        CBsbWizardState state(folder);
        state.EnableLogging(2);
        ASSERT_NE(state.GetLogs().TechnicalLog(), nullptr);
        Logger().Log(1, L"second run");
        Logger().Log(2, L"technical line");
        // A second call on the same state must go on with the files already there. The count of
        // two files below and the three runs found in one log both depend on it.
        state.EnableLogging(2);  // again the same day: appended
        Logger().Log(1, L"third run");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(logs))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    std::string runLog;
    // The technical log is the one with "(T)" in its name, so the other file is the run log. It is
    // read whole, since the three lines come from two states and three calls of EnableLogging.
    for (const std::string& name : names)
        if (name.find("(T)") == std::string::npos) {
            std::ifstream in(logs / name);
            runLog.assign(std::istreambuf_iterator<char>(in), {});
        }
    // The first line was written by a state that has since ended, so finding it shows that a later
    // state adds to the file instead of starting it anew.
    EXPECT_NE(runLog.find("first run"), std::string::npos);
    EXPECT_NE(runLog.find("second run"), std::string::npos);
    EXPECT_NE(runLog.find("third run"), std::string::npos);

    // A kind without a log folder is refused.
    CBsbWizardState state(folder);
    EXPECT_THROW(state.EnableLogging(3), env::CExceptionUser);
}

} // namespace bsb_wizard_test
