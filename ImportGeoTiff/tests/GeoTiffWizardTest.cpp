// The GeoTIFF import wizard's decisions without windows: the page it opens
// on for each kind of store folder, where Next and Back lead and where Back
// is offered, the datum exchange by exact image path, the store pages with
// this program's texts, and the store's run logs (once per run, on the first
// store; the technical log when asked; a run log that cannot be made
// dropped, a technical log that cannot be made reported).
#include "geotiff/GeoTiffWizard.h"

#include "RasTestSupport.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGridTransMercator_User.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace geotiff_wizard_test {

namespace fs = std::filesystem;
using namespace rasui;

// The tests ask CGeoTiffWizardState, CGeoTiffStoreLogs and the functions that describe the store
// pages what they decide for folders built on disk. Store makes a raster store of a given version,
// and settings are written to a temporary registry before the object under test reads them. Page
// movement is checked as tables of page, next and back, where 0 stands for no page. The log tests
// fix the clock, so file names are known, and read the files once the log object is gone.
constexpr int kFind = kGeoTiffPageFindRenc, kUpgrade = kGeoTiffPageUpgrade, kSelect = kGeoTiffPageSelect,
              kDatum = kGeoTiffPageDatum, kOptions = kGeoTiffPageOptions, kInstall = kGeoTiffPageInstall;
// The list-all setting: when it is on, the datum page is shown even if no image lacks a datum.
constexpr const wchar_t* kShowAll = L"Show all on DatumsAndGrids page";

// The temporary registry is a member, so it exists before SetUp chooses the application's key in
// it, and it goes away only after TearDown has cleared that key.
class GeoTiffWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiffTest");
        // Log files are named by date, so a fixed clock makes the paths below predictable.
        CRencLog::SetClock([] { return pvc::CDateTime::FromUtcFields(2026, 12, 28, 9, 30, 0); });
    }
    void TearDown() override
    {
        // The clock is set for the whole process and would otherwise stay fixed for later tests.
        CRencLog::SetClock(nullptr);
        qvx::SetApplicationRegistryKey(L"");
    }
    // A store; version 0 leaves it without a metadata file.
    std::wstring Store(const std::string& name, int version = 2, bool readOnly = false) const
    {
        // The folder ends with a separator, the form in which the tests hand over store folders.
        const std::wstring folder = m_temp.Wide(name) + L"/";
        const ras::CRencFolderName store{file::CFolderName(folder)};
        store.Create();
        ras::CRencMetaData meta(store.GetMetaDataFile().AsString());
        if (version)
            meta.SetVersionNumber(version);
        // The mark is written after the store and its version exist, so a locked store is
        // otherwise a complete one.
        if (readOnly)
            meta.SetInt(L"ReadOnly", 1);
        return folder;
    }
    // A setting of the machine, not of the user: it decides whether an older store gets the
    // upgrade page or goes straight to the selection.
    static void AskForSchemaWarnings(bool on) { qvx::CProfileLocalMachine(L"custom").SetBool(L"ShowSchemaWarning", on); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
};

TEST_F(GeoTiffWizard, TheWizardOpensOnTheSelectionOnlyForAWritableStore)
{
    AskForSchemaWarnings(true);
    fs::create_directories(m_temp.Utf8("plain"));
    // Version 2 is the current one. The folder page is there just for folders that cannot be
    // updated as they stand: read-only, not a store, not there or not named. An older or newer
    // store is still a store, so it opens on the upgrade page without it.
    const struct {
        const char* what;
        std::wstring folder;
        int first;
        bool storePage;
    } cases[] = {
        {"writable, this version", Store("current"), kSelect, false},
        {"writable, no version (counts as this one)", Store("unversioned", 0), kSelect, false},
        {"older, warnings asked for", Store("older", 1), kUpgrade, false},
        {"newer", Store("newer", 3), kUpgrade, false},
        {"read-only", Store("locked", 2, true), kFind, true},
        {"a plain folder", m_temp.Wide("plain") + L"/", kFind, true},
        {"a folder that is not there", m_temp.Wide("none") + L"/", kFind, true},
        {"no folder", L"", kFind, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGeoTiffWizardState state(c.folder);
        EXPECT_EQ(state.GetFirstPage(), c.first);
        EXPECT_EQ(state.IsStoreNotValidAtStart(), c.storePage);
        // The upgrade page stays in the list even for a store that does not need it; the first
        // page and the Next table pass over it. Only the folder page is left out.
        std::vector<int> pages{kUpgrade, kSelect, kDatum, kOptions, kInstall};
        if (c.storePage)
            pages.insert(pages.begin(), kFind);
        EXPECT_EQ(state.GetPages(), pages);
        // Back never leads to a page the wizard does not have.
        EXPECT_EQ(state.CanGoBack(kUpgrade), c.storePage);
        // From the selection, Back leads to the folder or upgrade page, so it is offered just when
        // the wizard began with the folder page.
        EXPECT_EQ(state.CanGoBack(kSelect), c.storePage);
        EXPECT_FALSE(state.CanGoBack(kFind));
    }
    // Without the machine setting an older store is upgraded without the page.
    AskForSchemaWarnings(false);
    EXPECT_EQ(CGeoTiffWizardState(Store("older-quiet", 1)).GetFirstPage(), kSelect);
}

TEST_F(GeoTiffWizard, NextAndBackFollowTheTableWithTheWarningTheDatumFlagAndTheListAllSetting)
{
    AskForSchemaWarnings(true);
    const std::wstring current = Store("current"), older = Store("older", 1);
    struct SRow {
        int page, next, back;
    };
    // The datum page follows the selection when a datum is lacking or list-all is on; either one
    // is enough. The age of the store changes the way into the selection, not the way out of it.
    const struct {
        const char* what;
        bool warning, datumNeeded, showAll;
        int selectNext;
    } cases[] = {
        {"nothing lacking", false, false, false, kOptions},
        {"a datum lacking", false, true, false, kDatum},
        {"list all", false, false, true, kDatum},
        {"both", false, true, true, kDatum},
        {"older store", true, false, false, kOptions},
        {"older store, a datum lacking", true, true, false, kDatum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qvx::CProfilePrivateDebug().SetBool(kShowAll, c.showAll);
        // The state starts without a folder, so it has the folder page, and then gets its store
        // the way a choice on that page would give it.
        CGeoTiffWizardState state(L"");
        state.SetStoreFolder(c.warning ? older : current);
        state.SetDatumNeeded(c.datumNeeded);
        // Next from the folder page and Back from the selection both depend on the upgrade warning
        // and must agree: with an older store both go through the upgrade page. Back from the
        // install page passes over the options page.
        const SRow rows[] = {
            {kFind, c.warning ? kUpgrade : kSelect, 0},
            {kUpgrade, kSelect, 0},
            {kSelect, c.selectNext, c.warning ? kUpgrade : kFind},
            {kDatum, kOptions, kSelect},
            // Also after the datum page, Back returns to the selection.
            {kOptions, kInstall, kSelect},
            {kInstall, 0, kSelect},
        };
        for (const SRow& row : rows) {
            EXPECT_EQ(state.GetNextPage(row.page), row.next) << "Next from " << row.page;
            EXPECT_EQ(state.GetPreviousPage(row.page), row.back) << "Back from " << row.page;
        }
        // These pages come after the selection, so there is a page to go back to in each case.
        for (const int page : {kDatum, kOptions, kInstall})
            EXPECT_TRUE(state.CanGoBack(page)) << page;
    }
    // The list-all setting, never set, is written back as false.
    qvx::CProfilePrivateDebug().SetString(kShowAll, L"");
    // An empty value reads as absent, so the default comes back. This proves the starting point
    // for the write-back checked below.
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetString(kShowAll, L"absent", false), L"absent");
    CGeoTiffWizardState state(current);
    EXPECT_EQ(state.GetNextPage(kSelect), kOptions);
    // Asking for the next page is what reads the setting, and that reading leaves the 0 behind.
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetString(kShowAll, L"absent", false), L"0");
}

// Descriptors are matched by the full path, compared exactly. The page sees a path once, even when
// several groups hold it, and a choice goes back to each descriptor with that path.
TEST_F(GeoTiffWizard, DatumsAndGridsGoToEveryDescriptorOfTheSameExactImagePath)
{
    const auto panel = [](const std::wstring& path) {
        ras::CGeoTiffPanel p;
        p.m_path = path;
        return p;
    };
    const auto wgs84 = std::make_shared<dag::CHorDatumWGS84>();
    const auto grid = std::make_shared<dag::CLatLonFmtGridTransMercator_User>(
        L"Harbour grid", L"WGE", 6378137.0, 6356752.314245179, 0.9996, 0.0, -75.0, 0.0, 500000.0);
    const std::wstring shared = L"/charts/Harbour_1.tif", other = L"/charts/Harbour_2.tif",
                       otherCase = L"/charts/HARBOUR_1.tif";
    GeoTiffImageGroups groups{{panel(shared), panel(other)}, {panel(shared)}, {panel(otherCase)}};
    // The first descriptor of this path has no datum, so a result with one shows that the later
    // descriptor overwrote the earlier.
    groups[1][0].m_datum = wgs84; // the later descriptor of a path is the one the page sees

    CGeoTiffWizardState state(L"");
    state.SetImageGroups(groups);
    // The state is handed its own groups. A setter that cleared its list before copying would lose
    // them here.
    state.SetImageGroups(state.GetImageGroups());
    ASSERT_EQ(state.GetImageGroups().size(), 3u);

    // The map starts with an entry of another image, because GetFiles must replace the contents
    // and not add to them.
    geotiffui::DatumAndGridMap files{{L"/left/over.tif", {}}};
    state.GetFiles(files);
    ASSERT_EQ(files.size(), 3u) << "one entry per path, nothing left from before";
    EXPECT_EQ(files.at(shared).datum, wgs84);
    EXPECT_EQ(files.at(other).datum, nullptr);
    EXPECT_TRUE(files.count(otherCase));

    // Only the shared path has a choice. The other two images are missing from the map and must
    // keep what they had, which is no grid.
    const geotiffui::DatumAndGridMap choices{{shared, {wgs84, grid}}};
    state.SetChoices(choices);
    const GeoTiffImageGroups& after = state.GetImageGroups();
    EXPECT_EQ(after[0][0].m_datum, wgs84);
    EXPECT_EQ(after[0][0].m_grid, grid);
    EXPECT_EQ(after[1][0].m_grid, grid) << "the same image in another group";
    EXPECT_EQ(after[0][1].m_grid, nullptr) << "another image";
    EXPECT_EQ(after[2][0].m_datum, nullptr) << "a path differing only in case";
    EXPECT_EQ(after[2][0].m_grid, nullptr);
}

TEST_F(GeoTiffWizard, TheStorePagesSpeakOfImportGeoTiff)
{
    fs::create_directories(m_temp.Utf8("plain"));
    // Next is refused for the read-only store alone; a plain folder is accepted because it can be
    // turned into a store.
    const struct {
        const char* what;
        std::wstring folder;
        bool next;
        std::wstring text;
    } folders[] = {
        {"read-only", Store("locked", 2, true), false,
         L"This folder contains a read-only Raster Chart Database and cannot be updated"},
        {"writable", Store("current"), true,
         L"This folder is used for Raster Charts\n\nPress Next to update the charts in this folder"},
        {"plain", m_temp.Wide("plain") + L"/", true,
         L"This folder is not currently used for Raster Charts\n\nPress Next to enable it as a Raster Chart Folder"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.what);
        const SStoreFolderState state = DescribeGeoTiffStoreFolder(f.folder);
        EXPECT_EQ(state.stateText, f.text);
        EXPECT_EQ(state.nextEnabled, f.next);
        // The volume text depends on the machine the test runs on, so it is only required to be
        // there.
        EXPECT_FALSE(state.volumeLine.empty());
    }

    const SStorePageTexts& texts = GeoTiffStorePageTexts();
    EXPECT_EQ(texts.folderPageTemplate, kFind);
    EXPECT_GT(texts.deviceChangeRecheck, 0.0) << "the page hears volumes coming and going";
    // The second argument tells whether the folder page comes before this one, and so whether Back
    // is offered.
    const SUpgradeState older = DescribeUpgrade(Store("older", 1), true, texts);
    EXPECT_TRUE(older.next && older.back && !older.finish);
    EXPECT_EQ(older.lines[0], L"About to upgrade this Raster chart folder from version 1 to version 2.");
    EXPECT_EQ(older.bottomLine, L"Press 'Next' to continue with the upgrade");
    for (const bool storePage : {true, false}) {
        // Each pass builds its store under a different name, so the second does not meet the first
        // one's folder. A newer store ends the wizard either way, and the folder page changes only
        // Back.
        const SUpgradeState newer = DescribeUpgrade(Store(storePage ? "newer-a" : "newer-b", 3), storePage, texts);
        EXPECT_TRUE(newer.finish && !newer.next);
        EXPECT_EQ(newer.back, storePage);
        EXPECT_EQ(newer.lines[0],
                  L"This Raster chart folder (version 3) has been created using a later version of ImportGeoTiff.");
        EXPECT_EQ(newer.lines[1], L"");
        EXPECT_EQ(newer.lines[2], L"You must use a newer version of ImportGeoTiff to update charts.");
        EXPECT_EQ(newer.bottomLine, L"Press 'Finish' to close the wizard");
    }
    const SUpgradeState unversioned = DescribeUpgrade(Store("unversioned", 0), true, texts);
    // A store without a version counts as version 2, the current one, so there is nothing to
    // upgrade and the lines stay empty.
    EXPECT_EQ(unversioned.storeVersion, 2);
    for (const std::wstring& line : unversioned.lines)
        EXPECT_EQ(line, L"");
}

// A logger reaching the process-wide destinations only.
qvx::CLogger& Logger()
{
    static qvx::CLogger logger;
    return logger;
}

std::string FileText(const std::string& path)
{
    // The bytes are read unchanged, so the checks can ask for the carriage return and line feed at
    // the end of a log line.
    const auto bytes = rastest::ReadAllBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(GeoTiffWizard, TheLogsAreSetUpOnceOnTheFirstStoreAndTheTechnicalLogWhenAsked)
{
    const std::wstring first = Store("first"), second = Store("second");
    {
        // The inner block ends the life of the logs object, and with it the logging to its files.
        // The message after the block must therefore be missing from the file.
        CGeoTiffStoreLogs logs;
        logs.SetUp(ras::CRencFolderName(file::CFolderName(first)));
        ASSERT_NE(logs.GetLogs().RunLog(), nullptr);
        EXPECT_EQ(logs.GetLogs().RunLog()->GetPath(), m_temp.Wide("first/LogTIFF/2026-12-28.log"));
        EXPECT_EQ(logs.GetLogs().TechnicalLog(), nullptr) << "\"Log Technical\" is off by default";
        // The run log already exists, so naming another store changes nothing: the path stays on
        // the first store and the second gets no file.
        logs.Enable(second, nullptr);
        EXPECT_EQ(logs.GetLogs().RunLog()->GetPath(), m_temp.Wide("first/LogTIFF/2026-12-28.log"));
        Logger().Log(1, L"on the first store");
    }
    Logger().Log(1, L"after the page went");
    EXPECT_NE(FileText(m_temp.Utf8("first/LogTIFF/2026-12-28.log")).find("\ton the first store\r\n"), std::string::npos);
    EXPECT_EQ(FileText(m_temp.Utf8("first/LogTIFF/2026-12-28.log")).find("after"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_temp.Utf8("second/LogTIFF/2026-12-28.log")));

    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
    {
        // Once per run means once per object: a new one starts afresh and takes the second store.
        // The setting has to be on before this, since it is read when the logs are set up.
        CGeoTiffStoreLogs logs;
        logs.Enable(second, nullptr);
        ASSERT_NE(logs.GetLogs().TechnicalLog(), nullptr);
        // Destination 1 is the run log and 2 the technical log, whose file name has (T) after the
        // date. One message sent to both must appear in both files.
        Logger().Log(qvx::CLogger::CDestinationSet(1, 2), L"both logs");
    }
    EXPECT_NE(FileText(m_temp.Utf8("second/LogTIFF/2026-12-28(T).log")).find("\tboth logs\r\n"), std::string::npos);
    EXPECT_NE(FileText(m_temp.Utf8("second/LogTIFF/2026-12-28.log")).find("\tboth logs\r\n"), std::string::npos);
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetString(L"Log Technical", L"", false), L"1") << "read, not rewritten";
}

TEST_F(GeoTiffWizard, ARunLogThatCannotBeMadeIsDroppedAndATechnicalLogThatCannotIsReported)
{
    // The log folder's place taken by a file: no run log.
    const std::wstring store = Store("store");
    // A file with the folder's name keeps the log folder from being made, so opening the run log
    // has to fail.
    std::ofstream(m_temp.Utf8("store/LogTIFF")) << "not a folder";
    {
        CGeoTiffStoreLogs logs;
        int shown = 0;
        // The callback counts the failures shown to the user; a run log that cannot be made must
        // not reach it.
        logs.Enable(store, [&shown](const env::CExceptionBase&) { ++shown; });
        EXPECT_EQ(logs.GetLogs().RunLog(), nullptr);
        EXPECT_EQ(shown, 0) << "dropped silently";
        // A caught exception can leave its context on the thread, where it would be attached to
        // the next, unrelated error.
        EXPECT_TRUE(env::TakeContextTrail(env::ThreadContextTrail()).empty()) << "and its trail with it";

        // The next call tries again; the technical log's place is taken.
        fs::remove(m_temp.Utf8("store/LogTIFF"));
        qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
        // A folder standing where the technical log's file belongs makes that file impossible to
        // open, while the log folder itself now exists and the run log can be made.
        fs::create_directories(m_temp.Utf8("store/LogTIFF/2026-12-28(T).log"));
        // SetUp lets the failure out to its caller, whereas Enable, used further down, hands it to
        // the callback.
        EXPECT_THROW(logs.SetUp(ras::CRencFolderName(file::CFolderName(store))), env::CExceptionBase);
        // The trail of the expected failure is taken away so that it does not mix with the one
        // provoked below.
        env::TakeContextTrail(env::ThreadContextTrail());
        EXPECT_NE(logs.GetLogs().RunLog(), nullptr) << "the run log was made";
    }
    // At the wizard's start the same failure is shown.
    CGeoTiffStoreLogs logs;
    std::wstring problem;
    logs.Enable(store, [&problem](const env::CExceptionBase& e) {
        problem = e.GetProblem();
        env::TakeContextTrail(env::ThreadContextTrail());
    });
    // Only the start of the message is compared, since the rest depends on the scratch folder. The
    // run log must survive the failure of the technical log.
    EXPECT_EQ(problem.rfind(L"Failed to open log file: ", 0), 0u) << plat::text::ToUtf8(problem);
    EXPECT_NE(logs.GetLogs().RunLog(), nullptr);
}

} // namespace geotiff_wizard_test
