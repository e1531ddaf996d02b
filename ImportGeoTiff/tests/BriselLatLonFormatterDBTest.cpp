/*
 * Checks how the formatter database gets its settings, user datums, user grids and datum
 * identities from a plotter component, both with no such component registered and with a fake one.
 * The fixtures point the registry at a temporary folder, and the fake's library shares one state
 * object with the tests. A test writes the plotter's answers into that state, applies or
 * synchronises them, and then checks the database as well as the calls and object counts recorded
 * in the state. The registry variables must be set before a component is registered or created,
 * and the state pointer is good only while the library is loaded. User datums and grids are
 * compared by their definition texts, and by pointer where an object must survive.
 */
#include "geotiff/BriselLatLonFormatterDB.h"

#include "geotiff/PlotterSettings.h"
#include "tests/plotter/FakePlotter.h"

#include <dag/GridList.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridTransMercator_User.h>
#include <plat/com/Client.h>
#include <plat/com/Registration.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using geotiff::CBriselLatLonFormatterDB;
using namespace plat::com;

// A settings registry of the suite's own, an apartment per test and, when
// asked, the fake plotter registered under the plotter's class.
class PlotterSuiteBase : public testing::Test {
protected:
    // Runs once for each suite. The suite's name is part of the folder, so what the suite with the
    // fake plotter registers cannot be found by the suite without it.
    static void SetUpTestSuite()
    {
        Registry() = std::filesystem::temp_directory_path() /
                     ("qv_plotter_registry_" + std::to_string(::getpid()) + "_" +
                      testing::UnitTest::GetInstance()->current_test_suite()->name());
        setenv("QV_REGISTRY_USER_DIR", (Registry() / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (Registry() / "machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiffTest");
    }
    static void TearDownTestSuite()
    {
        // The key and the variables are withdrawn before the folder is deleted, so nothing later
        // in the process is directed to a registry that is gone.
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        std::filesystem::remove_all(Registry());
    }
    // Each test has its own apartment. A test that calls CoUninitialize itself must call
    // CoInitialize again before it ends, or TearDown is one call out of balance.
    void SetUp() override { CoInitialize(); }
    void TearDown() override { CoUninitialize(); }

    // A function-local static, so both derived suites use the same variable. This works because
    // suites run one after the other and each sets the path anew.
    static std::filesystem::path& Registry()
    {
        static std::filesystem::path path;
        return path;
    }
};

// Registers nothing, so the plotter's class is unknown in this suite's registry.
class PlotterAbsent : public PlotterSuiteBase {};

// Registers the fake library as the plotter and opens the same file itself, to reach the state
// that the created objects use.
class PlotterPresent : public PlotterSuiteBase {
protected:
    void SetUp() override
    {
        PlotterSuiteBase::SetUp();
        ASSERT_EQ(RegisterScript(Script(), {{L"MODULE", Module()}}), S_OK);
        // The same handle the component layer loads the server with.
        m_module = dlopen(QV_FAKE_PLOTTER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so the function is
        // looked up through the handle. Opening a file that is already loaded gives the same copy,
        // which is why answers written here reach the objects the component layer creates.
        const auto state = reinterpret_cast<fakeplotter::StateFn>(dlsym(m_module, "QvFakePlotterState"));
        ASSERT_NE(state, nullptr);
        // The state belongs to the library and could outlast a test if the library stays loaded,
        // so it is set back to its defaults next.
        plotter = state();
        *plotter = fakeplotter::SState();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the library may not have been
        // opened.
        if (m_module)
            dlclose(m_module);
        UnregisterScript(Script(), {{L"MODULE", Module()}});
        PlotterSuiteBase::TearDown();
    }

    static std::wstring Module()
    {
        // Widens the path character by character, which holds for ASCII paths.
        const std::string path = QV_FAKE_PLOTTER;
        return std::wstring(path.begin(), path.end());
    }
    static CRegistryScript Script()
    {
        using Key = CRegistryScriptKey;
        // Removal takes away the plotter's own key but keeps the shared CLSID key above it.
        // %MODULE% is replaced by the path given at registration.
        return {Key{L"CLSID", Key::Removal::NoRemove, std::nullopt, {},
                    {Key{GuidKeyText(geotiff::CLSID_PlotterPositionSettings), Key::Removal::ForceRemove, L"Plotter",
                         {}, {Key{L"InprocServer32", Key::Removal::Normal, L"%MODULE%", {}, {}}}}}}};
    }

    // Points into the loaded library and is not owned here; it must not be used after dlclose.
    fakeplotter::SState* plotter = nullptr;

private:
    void* m_module = nullptr;
};

// Makes a fresh datum for each call, so its GetID shows which source of identities is in effect at
// that moment.
std::shared_ptr<dag::CHorDatumThreeTerm> NewDatum()
{
    return std::make_shared<dag::CHorDatumThreeTerm>(L"TST", L"Test datum", L"Test", L"", L"", 0.0, 0.0, 1.0, 1.0,
                                                     2.0, 1.0, 3.0, 1.0, new dag::CHorDatum::CExtentWholeWorld);
}

// Joins code and sub-area letter, so code EUR with letter A gives EURA. A zero letter adds
// nothing.
std::vector<std::wstring> Codes(const dag::HorDatumList& datums)
{
    std::vector<std::wstring> codes;
    for (const auto& datum : datums)
        codes.push_back(datum->GetSubAreaLetter() ? datum->GetCode() + datum->GetSubAreaLetter() : datum->GetCode());
    return codes;
}

// GetDatumPreferences fills three lists at once; the two lists of codes are dropped here.
dag::HorDatumList DatumsOf(const dag::CLatLonFormatterDB& db)
{
    std::vector<std::wstring> preferred, low;
    dag::HorDatumList all;
    db.GetDatumPreferences(preferred, low, all);
    return all;
}

std::vector<dag::CLatLonFormatterDB::FormatterPtr> GridsOf(const dag::CLatLonFormatterDB& db)
{
    std::vector<dag::CLatLonFormatterDB::FormatterPtr> preferred, off, all;
    db.GetNationalGridPreferences(preferred, off, all);
    return all;
}

// The definition texts of the database's user datums, in list order.
std::vector<std::wstring> UserDatumTexts(const dag::CLatLonFormatterDB& db)
{
    // The type decides what a user datum is, so built-in datums are passed over whatever their
    // codes. The texts keep the list's order and its duplicates, which the synchronising tests
    // rely on.
    std::vector<std::wstring> texts;
    for (const auto& datum : DatumsOf(db)) {
        if (!dynamic_cast<const dag::CHorDatumSevenTerm_User*>(datum.get()))
            continue;
        qvx::CProfileString text;
        // SerializeDefinition is not a const method, hence the cast. With true it writes the
        // definition into the text, which is flushed before it is read back.
        const_cast<dag::CHorDatum&>(*datum).SerializeDefinition(text, true);
        text.Flush();
        texts.push_back(text.ReadValue());
    }
    return texts;
}

// Puts the kind in front of the grid's own values, the form in which the plotter hands over a
// grid. The kind is not checked against the grid, so the texts are meaningful only when the user
// grids are of that kind.
std::vector<std::wstring> UserGridTexts(const dag::CLatLonFormatterDB& db, const std::wstring& kind)
{
    std::vector<std::wstring> texts;
    for (const auto& grid : GridsOf(db)) {
        if (!grid->IsUserDefined())
            continue;
        qvx::CProfileString text;
        text << kind;
        dag::PersistFormatter(*grid, text, true);
        text.Flush();
        texts.push_back(text.ReadValue());
    }
    return texts;
}

// A user datum's definition: its name and a shift.
std::wstring UserDatumText(CBriselLatLonFormatterDB& db, const std::wstring& name, double dX)
{
    // The datum is created through the database but not added to it, so making a text leaves the
    // datum list unchanged. The shift dX tells definitions apart.
    const auto datum = db.CreateUserDatum(name);
    datum->SetShift(dX, 2.0, 3.0);
    qvx::CProfileString text;
    datum->SerializeDefinition(text, true);
    text.Flush();
    return text.ReadValue();
}

// With no plotter to ask, applying the settings must leave the database as constructed. The inner
// block matters: the last checks need the database destroyed.
TEST_F(PlotterAbsent, TheDefaultsHoldAndDatumsAreNumberedZero)
{
    {
        const dag::HorDatumList builtIn = dag::GetBuiltInDatums();
        CBriselLatLonFormatterDB db(L"", false);
        geotiff::ApplyPlotterSettings(db);
        EXPECT_EQ(db.GetCurrentFormatIndex(), 2);
        EXPECT_TRUE(db.IsWGS84Only());
        EXPECT_FALSE(db.GetUseNationalGrid());
        EXPECT_EQ(db.GetUniversalGridName(), dag::GetUtmGrids().front()->Name());
        EXPECT_EQ(Codes(DatumsOf(db)), Codes(builtIn));
        EXPECT_TRUE(UserDatumTexts(db).empty());
        EXPECT_EQ(GridsOf(db).size(), dag::GetNationalGrids().size());
        EXPECT_TRUE(UserGridTexts(db, L"").empty());
        // Plain marks and no extra format.
        const auto formats = pvcui::MakeGeodeticFormatters(false, false);
        ASSERT_EQ(db.Formatters().size(), 7u);
        for (const auto& [number, format] : formats)
            EXPECT_EQ(db.GetFormatter(number)->Name(), format->Name());

        // While a database exists it answers for the identities, and without a plotter the answer
        // is 0.
        EXPECT_EQ(NewDatum()->GetID(), 0);
        EXPECT_EQ(db.CreateUserDatum(L"USR")->GetID(), 0);
        // The plotter is not asked without an apartment either.
        CoUninitialize();
        EXPECT_EQ(NewDatum()->GetID(), 0);
        // Restores the apartment that TearDown will close.
        CoInitialize();
    }
    // Without the database the process counter numbers them again.
    const int32_t first = NewDatum()->GetID();
    // With the database gone, identities come from a counter that gives 100 or more and goes up by
    // one, so an identity of 0 elsewhere shows that a database was asked.
    EXPECT_GE(first, 100);
    EXPECT_EQ(NewDatum()->GetID(), first + 1);
}

// The second constructor argument switches the extra format on, and its name must be the one
// MakeGeodeticFormatters gives for the same flag.
TEST_F(PlotterAbsent, WithTheExtraFormat)
{
    CBriselLatLonFormatterDB db(L"", true);
    EXPECT_NE(db.Formatters().at(4), nullptr);
    EXPECT_EQ(db.Formatters().at(4)->Name(), pvcui::MakeGeodeticFormatters(false, true).at(4).second->Name());
}

TEST_F(PlotterAbsent, ATableFolderGivesItsDatumsAndUnicodeMarks)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_plotter_tables_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Opening the stream truncates an existing file, so the second write of Datums.csv below
    // replaces the first.
    const auto write = [&folder](const char* name, const std::string& text) {
        std::ofstream(folder / name) << text;
    };
    write("Ellipsoids.csv", "Name\nInternational 1924,i,6378388,297,x\n");
    write("Areas.csv", "Europe,EUR1,t,i,World,-87,-98,-121,,,,,5\n");
    // The six numbered lines in front yield no datum: the list below holds just the one from the
    // seventh line.
    write("Datums.csv", "1\n2\n3\n4\n5\n6\nED50,European 1950,i,International 1924,-87,-98,-121,,,,,"
                        "12,13,14,15,16,17,18,EURA\n");
    {
        const std::string text = folder.string() + "/";
        CBriselLatLonFormatterDB db(std::wstring(text.begin(), text.end()), false);
        // The folder's table replaces the built-in datums instead of adding to them.
        EXPECT_EQ(Codes(DatumsOf(db)), (std::vector<std::wstring>{L"EURA"}));
        std::wstring position, caption;
        db.SetCurrentFormatIndex(2);
        db.FormatPosition(position, caption, pvc::CGeoPoint(50.5, -1.25), L"WGE", L"");
        // Looks for the middle dot, the prime and the double prime, and below for the absence of
        // the plain apostrophe, so a mixture of both styles fails too.
        EXPECT_NE(position.find(L'\u00B7'), std::wstring::npos) << position.size();
        EXPECT_NE(position.find(L'\u2032'), std::wstring::npos);
        EXPECT_NE(position.find(L'\u2033'), std::wstring::npos);
        EXPECT_EQ(position.find(L'\''), std::wstring::npos);
    }
    // A fault of the tables leaves the construction, and no identity
    // source stays registered.
    write("Datums.csv", "1\n2\n3\n4\n5\n6\nED50,European 1950,i,International 1924,-87,-98,-121,,,,,"
                        "12,13,14,15,16,17,18,eur\n");
    const std::string text = folder.string() + "/";
    // The table differs from the accepted one only in its last field, eur instead of EURA. A
    // constructor that throws gets no destructor call, so it must itself withdraw the database as
    // identity source; if it did not, the next identity would be 0 and not 100 or more.
    EXPECT_THROW(CBriselLatLonFormatterDB(std::wstring(text.begin(), text.end()), false), env::CExceptionUser);
    EXPECT_GE(NewDatum()->GetID(), 100);
    // Clears what the exception left in this thread's trail before other tests run.
    env::TakeContextTrail(env::ThreadContextTrail());
    std::filesystem::remove_all(folder);
}

TEST_F(PlotterPresent, SettingsAreApplied)
{
    const auto universal = dag::GetUtmGrids();
    ASSERT_GE(universal.size(), 2u);
    const auto national = dag::GetNationalGrids();
    struct Row {
        int16_t format;
        int selected;
    };
    // The plotter's format is held within 0 to 13: -5 becomes 0, 20 becomes 13, and 6 passes
    // unchanged.
    for (const Row row : {Row{0, 0}, Row{-5, 0}, Row{20, 13}, Row{6, 6}}) {
        *plotter = fakeplotter::SState();
        plotter->format = row.format;
        plotter->useNationalGrid = VARIANT_TRUE;
        plotter->useUniversalGrid = VARIANT_TRUE;
        plotter->universalGridCode = universal[1]->Name();
        plotter->showWGS84 = VARIANT_FALSE;
        // State 4 lists the preferred datums and state 0 the low ones; for grids, state 2 means on
        // and state 0 off.
        plotter->datumStates4.texts = {L"OGB"};
        plotter->datumStates0.texts = {L"EUR"};
        plotter->gridStates2.texts = {national[0].first->Name()};
        plotter->gridStates0.texts = {national[1].first->Name()};
        CBriselLatLonFormatterDB db(L"", false);
        geotiff::ApplyPlotterSettings(db);
        EXPECT_EQ(db.GetCurrentFormatIndex(), row.selected) << row.format;
        EXPECT_TRUE(db.GetUseNationalGrid());
        EXPECT_TRUE(db.GetUseUniversalGrid());
        EXPECT_EQ(db.GetUniversalGridName(), universal[1]->Name());
        EXPECT_FALSE(db.IsWGS84Only());
        std::vector<std::wstring> preferred, low;
        dag::HorDatumList all;
        db.GetDatumPreferences(preferred, low, all);
        EXPECT_EQ(preferred, std::vector<std::wstring>{L"OGB"});
        EXPECT_EQ(low, std::vector<std::wstring>{L"EUR"});
        std::vector<dag::CLatLonFormatterDB::FormatterPtr> on, off, grids;
        db.GetNationalGridPreferences(on, off, grids);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0]->Name(), national[0].first->Name());
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(off[0]->Name(), national[1].first->Name());
        // One object for the whole reading; its methods asked in the order the settings are applied.
        EXPECT_EQ(plotter->calls, (std::vector<int>{1, 4, 5, 6, 10, 15, 13, 19, 17}));
        // One creation and one destruction show that the object is released by the time the
        // settings have been applied.
        EXPECT_EQ(plotter->creations, 1);
        EXPECT_EQ(plotter->destructions, 1);
    }

    // An empty code keeps the selection; an unknown one too.
    for (const std::wstring code : {L"", L"No such grid"}) {
        *plotter = fakeplotter::SState();
        plotter->universalGridCode = code;
        CBriselLatLonFormatterDB db(L"", false);
        // Selects a grid other than the default first, so the check also fails if an unusable code
        // sets the selection back to the default.
        db.SelectUniversalGrid(universal[1]->Name());
        geotiff::ApplyPlotterSettings(db);
        EXPECT_EQ(db.GetUniversalGridName(), universal[1]->Name());
    }
}

// The methods are asked in the order 1, 4, 5, 6, 10, 15, 13, 19, 17, and the rows follow it. If 10
// fails, for example, the format and the national grid are already applied while WGS84 only keeps
// its default. Changing the order of the calls changes what survives a failure.
TEST_F(PlotterPresent, AFailingMethodEndsTheReadingKeepingWhatWasApplied)
{
    struct Row {
        int failing;
        int format;          // what the database then has
        bool nationalGrid;
        bool wgs84Only;
        size_t userDatums;
    };
    // Read from row to row, the table shows which answer sets what: the format changes once 1
    // succeeds, the national grid once 6 does, WGS84 only once 10 does, and the user datum appears
    // once 15 does.
    const Row rows[] = {
        {1, 2, false, true, 0},  {4, 7, false, true, 0},  {6, 7, false, true, 0},
        {10, 7, true, true, 0},  {15, 7, true, false, 0}, {13, 7, true, false, 1},
        {19, 7, true, false, 1}, {17, 7, true, false, 1},
    };
    for (const Row& row : rows) {
        *plotter = fakeplotter::SState();
        plotter->results[row.failing] = E_FAIL;
        plotter->format = 7;
        plotter->useNationalGrid = VARIANT_TRUE;
        plotter->showWGS84 = VARIANT_FALSE;
        CBriselLatLonFormatterDB db(L"", false);
        plotter->userDatums.texts = {UserDatumText(db, L"USR", 5.0)};
        geotiff::ApplyPlotterSettings(db);
        EXPECT_EQ(db.GetCurrentFormatIndex(), row.format) << row.failing;
        EXPECT_EQ(db.GetUseNationalGrid(), row.nationalGrid) << row.failing;
        EXPECT_EQ(db.IsWGS84Only(), row.wgs84Only) << row.failing;
        EXPECT_EQ(UserDatumTexts(db).size(), row.userDatums) << row.failing;
        // The failing call is itself recorded, so being last means that nothing was asked after
        // it.
        EXPECT_EQ(plotter->calls.back(), row.failing);
        // Creating the user datum can also create a plotter object for its identity, so the two
        // counts are compared with each other and not with 1.
        EXPECT_EQ(plotter->creations, plotter->destructions);
    }
}

TEST_F(PlotterPresent, TheDatumIdentityComesFromThePlotter)
{
    plotter->newDatumID = 4711;
    {
        CBriselLatLonFormatterDB db(L"", false);
        // Constructing the database does not yet create a plotter; that happens when an identity
        // is needed.
        EXPECT_EQ(plotter->creations, 0);
        EXPECT_EQ(NewDatum()->GetID(), 4711);
        // Each identity takes a plotter object of its own, released straight afterwards, so the
        // counts rise together.
        EXPECT_EQ(plotter->creations, 1);
        EXPECT_EQ(plotter->destructions, 1);
        EXPECT_EQ(db.CreateUserDatum(L"USR")->GetID(), 4711);
        EXPECT_EQ(plotter->creations, 2);
        EXPECT_EQ(plotter->destructions, 2);
        EXPECT_EQ(plotter->calls, (std::vector<int>{9, 9}));
        // A failing method 9 gives 0.
        plotter->results[9] = E_FAIL;
        EXPECT_EQ(NewDatum()->GetID(), 0);
        EXPECT_EQ(plotter->destructions, 3);
    }
    // The database is gone, so the plotter is no longer asked, and the creation count stays at 3.
    EXPECT_NE(NewDatum()->GetID(), 4711);
    EXPECT_EQ(plotter->creations, 3);
}

TEST_F(PlotterAbsent, SyncUserDatums)
{
    CBriselLatLonFormatterDB db(L"", false);
    const std::wstring a = UserDatumText(db, L"AAA", 1.0);
    const std::wstring b = UserDatumText(db, L"BBB", 2.0);
    const std::wstring wge = UserDatumText(db, L"WGE", 3.0);
    // The texts above added nothing to the list, so this is the count without user datums to which
    // each row's result is added.
    const size_t builtIn = DatumsOf(db).size();

    struct Row {
        std::vector<std::wstring> before;   // user datums in the database
        std::vector<std::wstring> given;    // the plotter's list
        std::vector<std::wstring> after;    // in list order
    };
    // The database must end up with the given list, duplicates included: from one a, the list a, a
    // needs one more. A given WGE definition is skipped, so WGE and b leave b alone.
    const Row rows[] = {
        {{a, b}, {a, b}, {a, b}},
        {{}, {a, a}, {a, a}},
        {{a}, {a, a}, {a, a}},
        {{a, b}, {b}, {b}},
        {{a, b}, {}, {}},
        {{}, {wge, b}, {b}},
        {{b, a}, {b, a, b}, {b, a, b}},
    };
    for (const Row& row : rows) {
        // Removes the previous row's user datums first, so the next call builds exactly this row's
        // starting list.
        geotiff::SyncUserDatums(db, {});
        geotiff::SyncUserDatums(db, row.before);
        ASSERT_EQ(UserDatumTexts(db), row.before);
        const dag::HorDatumList kept = DatumsOf(db);
        geotiff::SyncUserDatums(db, row.given);
        EXPECT_EQ(UserDatumTexts(db), row.after);
        EXPECT_EQ(DatumsOf(db).size(), builtIn + row.after.size());
        // What stays is the same object.
        if (row.before == row.after) {
            // The lists hold shared pointers, which compare by address, so removing a datum and
            // making an equal one would fail here.
            EXPECT_EQ(DatumsOf(db), kept);
        }
    }

    // A "WGE" user datum of the database is never removed.
    geotiff::SyncUserDatums(db, {});
    // Added directly, since SyncUserDatums does not take a WGE definition from a list.
    const auto wgeDatum = db.CreateUserDatum(L"WGE");
    db.AddDatum(wgeDatum);
    geotiff::SyncUserDatums(db, {a});
    // The two are the WGE datum and a. After the empty list below, a is gone and WGE is left.
    EXPECT_EQ(UserDatumTexts(db).size(), 2u);
    geotiff::SyncUserDatums(db, {});
    ASSERT_EQ(UserDatumTexts(db).size(), 1u);
    EXPECT_EQ(DatumsOf(db).back(), wgeDatum);
}

TEST_F(PlotterPresent, UserDatumsAndGridsFromThePlotter)
{
    CBriselLatLonFormatterDB db(L"", false);
    const std::wstring a = UserDatumText(db, L"AAA", 1.0);
    geotiff::SyncUserDatums(db, {a, UserDatumText(db, L"BBB", 2.0)});
    const auto wgeDatum = db.CreateUserDatum(L"WGE");
    db.AddDatum(wgeDatum);

    // Method 15 answering anything but strings empties the list.
    plotter->userDatums.form = fakeplotter::EListForm::Integers;
    // A successful call with an answer of the wrong type counts as an empty list, so AAA and BBB
    // go and the WGE datum remains. This differs from a failing call, which ends the reading.
    plotter->userDatums.numbers = {1, 2};
    geotiff::ApplyPlotterSettings(db);
    ASSERT_EQ(UserDatumTexts(db).size(), 1u);
    EXPECT_EQ(DatumsOf(db).back(), wgeDatum);

    // A transverse Mercator grid comes back with the plotter's definition.
    const std::wstring kind = dag::CLatLonFormatterDB::KindTransMercator();
    // This grid serves only to produce a definition text and is not added to the database.
    dag::CLatLonFmtGridTransMercator_User grid(L"Harbour grid", L"OGB", 6377563.396, 6356256.909, 0.9996012717, 49.0,
                                               -2.0, -100000.0, 400000.0);
    qvx::CProfileString definition;
    definition << kind;
    grid.Persist(definition, true);
    definition.Flush();
    *plotter = fakeplotter::SState();
    plotter->userDatums.texts = {a};
    // The second definition names an unknown class. It is passed over without an error and does
    // not stop the first from being made.
    plotter->userGrids.texts = {definition.ReadValue(), L"class dag::NoSuchGrid,1,2"};
    // The name refers to a grid that this same reading brings in, and the preference must still
    // resolve to the new object.
    plotter->gridStates2.texts = {L"Harbour grid"};
    geotiff::ApplyPlotterSettings(db);
    // The datum a from the plotter's list and the WGE datum kept from before.
    EXPECT_EQ(UserDatumTexts(db).size(), 2u);
    ASSERT_EQ(UserGridTexts(db, kind), std::vector<std::wstring>{definition.ReadValue()});
    const auto made = GridsOf(db).back();
    EXPECT_EQ(made->Name(), L"Harbour grid");
    std::vector<dag::CLatLonFormatterDB::FormatterPtr> on, off, all;
    db.GetNationalGridPreferences(on, off, all);
    EXPECT_EQ(on, std::vector<dag::CLatLonFormatterDB::FormatterPtr>{made});
    // Equal lists change nothing; an empty one removes the grid.
    geotiff::SyncUserGrids(db, {definition.ReadValue()});
    // The same pointer shows that an unchanged definition leaves the grid object in place.
    EXPECT_EQ(GridsOf(db).back(), made);
    geotiff::SyncUserGrids(db, {});
    EXPECT_TRUE(UserGridTexts(db, kind).empty());
}

TEST(PlotterVariants, OnlyOneDimensionalStringAndIntegerArraysConvert)
{
    CComVariant strings;
    strings.vt = VT_ARRAY | VT_BSTR;
    // The lower bound is -2 and the count 3, so the indexes run from -2 to 0. A conversion that
    // assumed indexes from 0 would miss elements.
    strings.parray = SafeArrayCreateVector(VT_BSTR, -2, 3);
    const wchar_t* texts[] = {L"first", L"", L"third"};
    // The data block is addressed from 0 whatever the lower bound. The strings then belong to the
    // array and are freed with it when the variant is cleared.
    for (int i = 0; i < 3; ++i)
        static_cast<BSTR*>(strings.parray->data)[i] = ToBstr(texts[i]);
    CComVariant numbers;
    numbers.vt = VT_ARRAY | VT_I4;
    numbers.parray = SafeArrayCreateVector(VT_I4, 5, 2);
    static_cast<int32_t*>(numbers.parray->data)[0] = -7;
    static_cast<int32_t*>(numbers.parray->data)[1] = 4711;
    CComVariant emptyStrings;
    emptyStrings.vt = VT_ARRAY | VT_BSTR;
    // An array without elements is a valid, empty list and converts with true, unlike an empty
    // variant.
    emptyStrings.parray = SafeArrayCreateVector(VT_BSTR, 0, 0);
    CComVariant shorts;
    shorts.vt = VT_ARRAY | VT_I2;
    shorts.parray = SafeArrayCreateVector(VT_I2, 0, 2);
    CComVariant variants;
    variants.vt = VT_ARRAY | VT_VARIANT;
    variants.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    CComVariant text(std::wstring_view(L"plain"));
    CComVariant number(int32_t{3});
    CComVariant empty;

    // The old contents show that a conversion replaces the list and does not append to it.
    std::vector<std::wstring> list{L"stale"};
    std::vector<int32_t> ints{9};
    EXPECT_TRUE(geotiff::VariantToStringList(strings, list));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"first", L"", L"third"}));
    EXPECT_TRUE(geotiff::VariantToIntList(numbers, ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{-7, 4711}));
    EXPECT_TRUE(geotiff::VariantToStringList(emptyStrings, list));
    EXPECT_TRUE(list.empty());
    // Neither integer arrays nor a single string count as a string list. A refused value must
    // still clear the output, so a caller that ignores the result does not go on with old entries.
    for (const VARIANT* other : {static_cast<const VARIANT*>(&numbers), static_cast<const VARIANT*>(&shorts),
                                 static_cast<const VARIANT*>(&variants), static_cast<const VARIANT*>(&text),
                                 static_cast<const VARIANT*>(&empty)}) {
        list = {L"stale"};
        EXPECT_FALSE(geotiff::VariantToStringList(*other, list)) << other->vt;
        EXPECT_TRUE(list.empty());
    }
    // The element type must match exactly: 16-bit integers are refused and not widened, and a
    // single number is not taken as a list of one.
    for (const VARIANT* other : {static_cast<const VARIANT*>(&strings), static_cast<const VARIANT*>(&shorts),
                                 static_cast<const VARIANT*>(&number), static_cast<const VARIANT*>(&empty)}) {
        ints = {9};
        EXPECT_FALSE(geotiff::VariantToIntList(*other, ints)) << other->vt;
        EXPECT_TRUE(ints.empty());
    }
}

} // namespace
