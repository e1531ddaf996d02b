// The raster importers' store-folder and upgrade pages, decided without
// windows: store states with their lines and Next, the offer to start a new
// store, and the upgrade page's three cases.
#include <rasui/StorePages.h>

#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace store_pages_test {

namespace fs = std::filesystem;

// The initialiser is positional: two page unit names, then the program name. That last string
// returns inside the lines for a newer store, so changing it changes the texts expected there.
const rasui::SStorePageTexts kTexts{L"ImportBsb_WizPage_FindRenc", L"ImportBsb_WizPage_Upgrade", L"ImportBsb"};

// Gives each test an empty directory that also holds the registry folders, so settings and stores
// from one test do not reach the next.
class StorePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart; tests within one
        // process use the same path one after another.
        m_dir = fs::temp_directory_path() / ("qv_store_pages_" + std::to_string(::getpid()));
        // A run that ended early can leave the directory behind. Removing a path that does not
        // exist is no error, so this also works the first time.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        setenv("QV_REGISTRY_USER_DIR", (m_dir / "registry-user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (m_dir / "registry-machine").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        fs::remove_all(m_dir);
    }
    // Only builds the path, with a trailing slash, and creates nothing. Tests use it both for
    // folders that must not exist and to name again a store made earlier.
    std::wstring Folder(const char* name) const { return (m_dir / name).wstring() + L"/"; }
    // Creates a store and returns its path in the form Folder gives. Version 0 means that the
    // version written by Create stays, so a store of version 0 cannot be asked for.
    std::wstring MakeStore(const char* name, int version = 0, bool readOnly = false) const
    {
        const std::wstring folder = Folder(name);
        const ras::CRencFolderName store{file::CFolderName(folder)};
        store.Create();
        // Opened after Create, so that the version and the read-only mark are written over what a
        // new store holds.
        ras::CRencMetaData meta(store.GetMetaDataFile().AsString());
        if (version)
            meta.SetVersionNumber(version);
        if (readOnly)
            meta.SetInt(L"ReadOnly", 1);
        return folder;
    }
    fs::path m_dir;
};

TEST_F(StorePages, TheStoreFolderPageDescribesEachStoreState)
{
    // MakeStore runs while the table is built, so both stores exist before the loop starts. An
    // empty path expects the same answer as a folder that does not exist, and the read-only store
    // is the one row where Next is off.
    const struct {
        std::wstring folder;
        bool isStore, readOnly, next;
        std::wstring text;
    } cases[] = {
        {MakeStore("store"), true, false, true,
         L"This folder is used for Raster Charts\n\nPress Next to update the charts in this folder"},
        {MakeStore("locked", 0, true), true, true, false,
         L"This folder contains read-only Raster Charts and cannot be updated"},
        {Folder("new"), false, false, true,
         L"This folder is not currently used for Raster Charts\n\nPress Next to enable it as a Raster Chart Folder"},
        {L"", false, false, true,
         L"This folder is not currently used for Raster Charts\n\nPress Next to enable it as a Raster Chart Folder"},
    };
    for (const auto& c : cases) {
        const rasui::SStoreFolderState state = rasui::DescribeStoreFolder(c.folder, kTexts);
        EXPECT_EQ(state.isStore, c.isStore) << c.folder;
        EXPECT_EQ(state.readOnly, c.readOnly) << c.folder;
        EXPECT_EQ(state.nextEnabled, c.next) << c.folder;
        EXPECT_EQ(state.stateText, c.text) << c.folder;
    }
    // Folder only names the store that the table's first row created. The line is checked for
    // being present, not for its wording.
    EXPECT_NE(rasui::DescribeStoreFolder(Folder("store"), kTexts).volumeLine, L"");
}

TEST_F(StorePages, NextOffersANewStoreAndGoesOnOnlyIntoAWritableStore)
{
    // Records what StoreFolderNext asks of the page. The callbacks capture this, so the host must
    // stay alive and in place while they are in use.
    struct SHost {
        bool answer = false;
        std::wstring asked;
        int errors = 0;
        rasui::SStoreFolderNextHost Make()
        {
            // The question is kept before the answer is given, so asked shows it after a No as
            // well; a later question would replace it.
            return {[this](const std::wstring& q) {
                        asked = q;
                        return answer;
                    },
                    [this] { ++errors; }};
        }
    };
    // No: nothing is created and the page stays.
    fs::create_directories(m_dir / "empty");
    SHost no;
    EXPECT_FALSE(rasui::StoreFolderNext(Folder("empty"), kTexts, no.Make()));
    EXPECT_EQ(no.asked, Folder("empty") + L"\n\nDo you want to start using this folder for Raster Charts?");
    // This file is the sign of a store, so its absence shows that the No left the folder
    // untouched.
    EXPECT_FALSE(fs::exists(m_dir / "empty" / "quarvane.renc"));
    // Yes: the store is made and the wizard goes on.
    SHost yes;
    yes.answer = true;
    // Uses the same folder again, which works because the No above left it empty.
    EXPECT_TRUE(rasui::StoreFolderNext(Folder("empty"), kTexts, yes.Make()));
    EXPECT_TRUE(ras::CRencFolderName(file::CFolderName(Folder("empty"))).IsRenc());
    EXPECT_EQ(yes.errors, 0);
    // A folder that is not empty cannot become a store: the error is shown
    // and the page stays.
    fs::create_directories(m_dir / "full");
    // The stream is a temporary and closes at the end of this statement, so the file is written
    // before StoreFolderNext looks at the folder.
    std::ofstream(m_dir / "full" / "notes.txt") << "mine";
    SHost full;
    full.answer = true;
    EXPECT_FALSE(rasui::StoreFolderNext(Folder("full"), kTexts, full.Make()));
    EXPECT_EQ(full.errors, 1);
    EXPECT_TRUE(fs::exists(m_dir / "full" / "notes.txt"));
    // An existing store asks nothing; a read-only one stays.
    SHost none;
    // This host would answer No, so going on here cannot come from a question that was agreed to.
    // Both calls share the host, and asked still being empty afterwards covers them both.
    EXPECT_TRUE(rasui::StoreFolderNext(MakeStore("store"), kTexts, none.Make()));
    EXPECT_FALSE(rasui::StoreFolderNext(MakeStore("locked", 0, true), kTexts, none.Make()));
    EXPECT_EQ(none.asked, L"");
}

TEST_F(StorePages, TheUpgradePageForAnOlderAnEqualAndANewerStore)
{
    // The second argument comes back as the back member: false here, true in the two cases below.
    const rasui::SUpgradeState older = rasui::DescribeUpgrade(MakeStore("v1", 1), false, kTexts);
    EXPECT_EQ(older.storeVersion, 1);
    EXPECT_EQ(older.softwareVersion, 2);
    EXPECT_TRUE(older.next);
    EXPECT_FALSE(older.finish);
    EXPECT_FALSE(older.back);
    EXPECT_EQ(older.bottomLine, L"Press 'Next' to continue with the upgrade");
    EXPECT_EQ(older.lines[0], L"About to upgrade this Raster Chart folder from version 1 to version 2.");
    EXPECT_EQ(older.lines[1], L"You will need to use correspondingly up to date versions of Quarvane chart "
                              L"applications such as Brisel.");
    EXPECT_EQ(older.lines[2], L"The supported Raster chart folder version number is in the application's About Box.");

    // No version is passed, so this relies on a new store getting version 2, the same as
    // softwareVersion. If that number rises, the versions and texts in this test have to move with
    // it.
    const rasui::SUpgradeState equal = rasui::DescribeUpgrade(MakeStore("v2"), true, kTexts);
    EXPECT_EQ(equal.storeVersion, 2);
    EXPECT_TRUE(equal.next);
    EXPECT_TRUE(equal.back) << "the wizard began on the store-folder page";
    for (const std::wstring& line : equal.lines)
        EXPECT_EQ(line, L"");

    // Version 3 is above the software's 2, so Next and Finish change places compared with the
    // older store.
    const rasui::SUpgradeState newer = rasui::DescribeUpgrade(MakeStore("v3", 3), true, kTexts);
    EXPECT_FALSE(newer.next);
    EXPECT_TRUE(newer.finish);
    EXPECT_TRUE(newer.back);
    EXPECT_EQ(newer.bottomLine, L"Press 'Finish' to close the wizard");
    EXPECT_EQ(newer.lines[0], L"This Raster chart folder (version 3) has been created using a later version of "
                              L"ImportBsb.");
    EXPECT_EQ(newer.lines[1], L"");
    EXPECT_EQ(newer.lines[2], L"You must use a newer version of ImportBsb to update charts.");

    // The stores were made by the calls above and are only named here. Of versions 1, 2 and 3,
    // just the 3 gives the warning, and a folder that does not exist gives none.
    EXPECT_TRUE(rasui::StoreShowsSchemaWarning(Folder("v3")));
    // An older store is upgraded without the warning unless the machine
    // setting asks for it.
    EXPECT_FALSE(rasui::StoreShowsSchemaWarning(Folder("v1")));
    EXPECT_FALSE(rasui::StoreShowsSchemaWarning(Folder("v2")));
    EXPECT_FALSE(rasui::StoreShowsSchemaWarning(Folder("missing")));
}

} // namespace store_pages_test
