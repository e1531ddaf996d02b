/*
 * Drives the Cell Manager dialog without a user: it is made modeless, its wizards are replaced by
 * a script and its buttons are pressed by sending events. The SENC behind it is either the sample
 * sets, imported once and shared, or bare entries written by InstallEntry, which count only after
 * SaveDirectory has rebuilt the directory. An open dialog is expected to pick up such a change
 * after a wizard that returns true, and to stay as it was after one that returns false. The
 * fixture gives each test its own settings and scratch folder. The last test uses the cell list
 * alone in a plain frame.
 */
#include "RecordedMessageBoxes.h"
#include "XvfbEnvironment.h"

#include "wizard/CellManagerDlg.h"

#include <plat/Locale.h>
#include <pvcui/LatLonFmtGeodetic.h>
#include <pvcui/LatLonFormatterDB.h>
#include <plat/Registry.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <mfcx/ListCtrlRules.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/headerctrl.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

namespace {

fs::path MakeScratch(const std::string& name)
{
    // mkdtemp creates the folder and writes its unique name over the X's, so it needs a modifiable
    // string. On failure the caller gets an empty path.
    std::string pattern = (fs::path(::testing::TempDir()) / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

bool Run(const std::string& command)
{
    // The command goes through the shell with its output discarded, so an exit status of 0 is the
    // only sign of success. Callers must quote paths themselves.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The SENC of the sample sets, installed once by senctool.
class CSampleSenc {
public:
    static const CSampleSenc& Get()
    {
        // The import runs at the first call and is kept until the process ends, when the
        // destructor removes the folder. Tests share this SENC and must not change it.
        static const CSampleSenc senc;
        return senc;
    }
    fs::path folder;
    bool ok = false;

    ~CSampleSenc()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_scratch, ec);
    }

private:
    fs::path m_scratch;
    CSampleSenc()
    {
        const fs::path scratch = MakeScratch("qv_cell_manager");
        m_scratch = scratch;
        folder = scratch / "senc";
        const std::string tool = QV_SENCTOOL;
        const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
        // The import's settings in a hive of the test's own.
        const std::string env = "QV_REGISTRY_USER_DIR='" + (scratch / "registry").string() + "' ";
        // The chain stops at the first command that fails, so ok means the SENC was created and
        // both sets were imported. The env prefix sets the variable for that one command and
        // leaves this process as it is.
        ok = Run(tool + " create '" + folder.string() + "'") &&
             Run(env + tool + " import '" + folder.string() + "' '" + (data / "ecdis_chart1").string() + "'") &&
             Run(env + tool + " import '" + folder.string() + "' '" + (data / "noaa_US5HA24M").string() + "'");
    }
};

// A SENC made from bare entries.
void InstallEntry(const file::CFolderName& senc, const s57::SCellIdentifier& id, int edition)
{
    // Only the directory entry is written, with no chart data, which is enough for the list to
    // show a row. The scale of 22000 reappears there as "22,000".
    s57::CCellDirectoryEntry entry;
    entry.identifier = id;
    entry.edition = edition;
    entry.compilationScale = 22000;
    entry.extent = pvc::CGeoRect::FromAngles(21.5, 21.25, -157.75, -158.0);
    // The entry file goes inside this folder, so the folder comes first.
    s57::GetSencCellFolder(senc, id).Create();
    entry.WriteEntryFile(s57::GetSencEntryFileName(senc, id));
}
void SaveDirectory(const file::CFolderName& senc)
{
    qvx::CProgressMonitor monitor;
    // Builds the directory afresh from the entries on disk and saves it. Call it after adding or
    // removing cells, and before opening or reloading a SENC that should show them.
    s57::CCellDirectory::Create(senc, monitor)->Save();
}

// The dialog made modeless, with scripted wizards.
class CTestManager : public s57ui::CCellManagerDlg {
public:
    using CCellManagerDlg::CCellManagerDlg;
    bool Make() { return CreateFromTemplate(); }

    // The answer of whichever wizard is run: true means the SENC was changed and the list must be
    // refreshed, false that the wizard was cancelled.
    std::function<bool()> sheet = [] { return false; };
    int sheetsRun = 0;
    std::wstring address;
    // Names add up over successive runs, as nothing clears them.
    std::vector<std::wstring> deleted;

protected:
    bool RunInstallSheet() override { return Ran(); }
    bool RunUpdateSheet(const std::wstring& serviceAddress) override
    {
        address = serviceAddress;
        return Ran();
    }
    bool RunDeleteSheet(const std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>>& cells) override
    {
        for (const auto& c : cells)
            deleted.push_back(c->identifier.name);
        return Ran();
    }

private:
    bool Ran()
    {
        // Counted before the script runs, so a cancelled wizard counts as well.
        ++sheetsRun;
        return sheet();
    }
};

// The dialog's message boxes recorded for the scope.
struct CRecordedBoxes : mfcx_ui_test::CRecordedMessageBoxes {
    // Installs this recorder and keeps the one it replaces, which the destructor puts back.
    // Recorders must therefore end in the reverse order of their creation, as scoped objects do.
    CRecordedBoxes() : previous(mfcx::SetMessageBoxes(this)) {}
    ~CRecordedBoxes() override { mfcx::SetMessageBoxes(previous); }
    mfcx::CMessageBoxes* previous;
};

class CellManagerDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves out the test body, but TearDown still runs, with no dialog and an
        // empty scratch path.
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_scratch = MakeScratch("qv_cell_manager_settings");
        fs::create_directories(m_scratch / "machine");
        fs::create_directories(m_scratch / "user");
        // The last argument overwrites the value left by the previous test, whose folder is gone
        // by now. Both variables must be set before a dialog or a setting is used.
        setenv("QV_REGISTRY_MACHINE_DIR", (m_scratch / "machine").c_str(), 1);
        setenv("QV_REGISTRY_USER_DIR", (m_scratch / "user").c_str(), 1);
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion of a top-level window, and the pumping below lets it
        // happen before the scratch folder is removed.
        if (m_dialog)
            m_dialog->Destroy();
        if (HaveDisplay())
            Pump(50);
        std::error_code ec;
        fs::remove_all(m_scratch, ec);
    }
    CTestManager& Open(const fs::path& senc)
    {
        // The pointer is replaced without destroying the dialog it held. A test that opens a
        // second one must destroy the first and let events run before calling this again.
        m_dialog = new CTestManager(s57::CSencFolderName(file::CFolderName(senc.wstring())), 2, 3, nullptr,
                                    std::make_shared<pvcui::CDateTimeFormatterDB>(), std::nullopt);
        EXPECT_TRUE(m_dialog->Make());
        m_dialog->Show();
        Pump(200);
        return *m_dialog;
    }
    // The installation's setting (the machine key is made by the installer).
    static void SetServiceAddress(const std::wstring& address)
    {
        // Must precede GetMachineKeyPath, whose path is built for the application named here.
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
        plat::reg::CKey key;
        ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::LocalMachine, qvx::GetMachineKeyPath() + L"\\Web",
                                          plat::reg::Access::All, key),
                  plat::reg::Error::Success);
        ASSERT_EQ(key.SetString(L"Nydra", address), plat::reg::Error::Success);
    }
    s57ui::CCellsListCtrl& List() { return *m_dialog->GetCellsList(); }
    wxWindow* DeleteButton() { return m_dialog->FindWindow(s57ui::CCellManagerDlg::kDeleteCellsId); }
    void Press(int id)
    {
        // The event goes straight to the button's handler, so it arrives even when the button is
        // disabled. One test relies on this to press Delete with nothing selected.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dialog->FindWindow(id));
        m_dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }
    std::vector<std::wstring> Column(int column)
    {
        // Texts come in the order shown, so comparing the result also checks the sorting.
        std::vector<std::wstring> texts;
        for (int i = 0; i < List().GetItemCount(); ++i)
            texts.push_back(List().GetItemText(i, column));
        return texts;
    }

    // Expected texts such as "8/27/2013" and "22,000" are in the US form. As a member, this takes
    // effect before SetUp and lasts until the fixture is destroyed.
    plat::locale::CScopedLocale m_english{plat::locale::EnglishUS()};
    fs::path m_scratch;
    CTestManager* m_dialog = nullptr;
};

} // namespace

TEST_F(CellManagerDlgTest, ShowsBothSampleSetsAndSortsByAnyColumn)
{
    const CSampleSenc& senc = CSampleSenc::Get();
    ASSERT_TRUE(senc.ok) << "senctool could not install the sample sets";
    Open(senc.folder);
    EXPECT_EQ(m_dialog->GetTitle(), "Cell Manager");
    // 14 cells from ecdis_chart1 and one from the NOAA set. By name these are AA4C1XMS, then the
    // 13 that start with AA5C1, then US5HA24M.
    ASSERT_EQ(List().GetItemCount(), 15);
    const std::vector<std::wstring> names = Column(s57ui::kColumnCell);
    EXPECT_EQ(names.front(), L"AA4C1XMS");
    EXPECT_EQ(names.back(), L"US5HA24M");
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::wstring& n) { return n.rfind(L"AA5C1", 0) == 0; }), 13);
    EXPECT_EQ(List().GetItemText(0, s57ui::kColumnNavPurpose), L"ENC Approach");
    EXPECT_EQ(List().GetItemText(14, s57ui::kColumnNavPurpose), L"ENC Harbour");
    const std::vector<std::wstring> editions = Column(s57ui::kColumnEdition);
    EXPECT_NE(std::find(editions.begin(), editions.end(), L"7.000"), editions.end());
    EXPECT_EQ(editions.back(), L"8.000");
    const std::vector<std::wstring> corrected = Column(s57ui::kColumnCorrectedTo);
    EXPECT_NE(std::find(corrected.begin(), corrected.end(), L"8/27/2013"), corrected.end());
    EXPECT_EQ(corrected.back(), L"8/29/2017");
    EXPECT_EQ(List().GetItemText(14, s57ui::kColumnWithdrawn), L"No");
    EXPECT_NE(List().GetItemText(14, s57ui::kColumnRegion).find(L" --- "), std::wstring::npos);
    EXPECT_TRUE(List().GetHeaderCtrl()->GetColumn(0).IsSortKey());
    EXPECT_TRUE(SaveClientShot(m_dialog, "cell_manager.png"));

    // A click on Cell turns it round: descending, the harbour cell first.
    wxHeaderCtrlEvent click(wxEVT_HEADER_CLICK, List().GetHeaderCtrl()->GetId());
    // The click is delivered as an event to the header, so no mouse position is involved.
    click.SetEventObject(List().GetHeaderCtrl());
    click.SetColumn(s57ui::kColumnCell);
    List().GetHeaderCtrl()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(List().GetItemText(0, s57ui::kColumnCell), L"US5HA24M");
    EXPECT_EQ(List().GetItemText(14, s57ui::kColumnCell), L"AA4C1XMS");
    EXPECT_FALSE(List().GetHeaderCtrl()->GetColumn(0).IsSortOrderAscending());
    Pump(100);
    EXPECT_TRUE(SaveClientShot(m_dialog, "cell_manager_cell_descending.png"));

    // The selection in list order goes to the delete wizard.
    List().SelectItem(0, true);
    // After the descending sort, row 0 is US5HA24M and row 14 is AA4C1XMS. The names handed to the
    // wizard must come in this order, not in that of the first sort.
    List().SelectItem(14, true);
    const auto selected = List().GetSelectedCells();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], s57::SCellIdentifier(L"US5HA24M", 0x0105));
    Press(s57ui::CCellManagerDlg::kDeleteCellsId);
    EXPECT_EQ(m_dialog->deleted, (std::vector<std::wstring>{L"US5HA24M", L"AA4C1XMS"}));
}

// At the dialog's default size every column shows its title and each of its
// texts whole (a Turkish date keeps its year, a region both corners), and
// the columns fill the list or scroll across it.
TEST_F(CellManagerDlgTest, EveryColumnFitsItsTitleAndItsTextsInEachLocale)
{
    const CSampleSenc& senc = CSampleSenc::Get();
    ASSERT_TRUE(senc.ok) << "senctool could not install the sample sets";
    // If the C library lacks this locale, the English one comes back, which the comparison of
    // names below detects. The test then fails instead of passing on English alone.
    const plat::locale::CLocaleInfo turkish = plat::locale::FromCLibraryLocale("tr_TR.UTF-8");
    struct Row {
        plat::locale::CLocaleInfo locale;
        std::wstring date; // the sample's date in the locale's short form
        const char* picture;
    };
    std::vector<Row> rows = {{plat::locale::EnglishUS(), L"8/27/2013", "cell_manager_en_US.png"}};
    if (turkish.name != plat::locale::EnglishUS().name)
        rows.push_back({turkish, L"27-08-2013", "cell_manager_tr_TR.png"});
    else
        ADD_FAILURE() << "no tr_TR.UTF-8 locale on this machine: only English (United States) checked";
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::text::ToUtf8(row.locale.name));
        // Must be in force before the dialog opens, as the list makes its texts while filling. It
        // ends with each pass, which brings the fixture's locale back.
        const plat::locale::CScopedLocale scoped(row.locale);
        Open(senc.folder);
        ASSERT_EQ(List().GetItemCount(), 15);
        const std::vector<std::wstring> corrected = Column(s57ui::kColumnCorrectedTo);
        EXPECT_NE(std::find(corrected.begin(), corrected.end(), row.date), corrected.end())
            << plat::text::ToUtf8(corrected.front());

        mfcx::CXHeaderCtrl* header = List().GetHeaderCtrl();
        // Header and body are measured separately, each with its own font, because a width taken
        // with the wrong font would prove nothing.
        wxClientDC headerDc(header);
        headerDc.SetFont(header->GetFont());
        wxClientDC dc(List().GetBody());
        dc.SetFont(List().GetFont());
        const auto measure = [&dc](const std::wstring& text) { return dc.GetTextExtent(wxString(text)).x; };
        int total = 0;
        for (int column = 0; column < s57ui::kCellColumnCount; ++column) {
            const int width = List().GetColumnWidth(column);
            total += width;
            const wxString title = header->GetColumn(unsigned(column)).GetTitle();
            // The header's margins either side and the sort mark.
            EXPECT_LE(headerDc.GetTextExtent(title).x + 16, width) << "title " << title;
            for (int item = 0; item < List().GetItemCount(); ++item) {
                const std::wstring text = List().GetItemText(item, column);
                // The text of column 0 gets only the label's rectangle, not the whole column, so
                // the room is asked of the list.
                const int room = column == 0 ? List().LabelRect(item).width : width;
                // Uses the library's own shortening rule with the real text widths; a text that
                // fits comes back with shortened false.
                const mfcx::SCellText shown = mfcx::ShortenCellText(text, room, header->GetColumnFormat(column), measure);
                EXPECT_FALSE(shown.shortened) << "column " << title << " row " << item << ": " << plat::text::ToUtf8(text);
            }
        }
        // With a body 600 wide, the columns must add up to 599, where the last one has taken up
        // the rest, or to more than 600, where the list scrolls. Anything narrower leaves a gap.
        const int client = List().GetBody()->GetClientSize().x;
        EXPECT_TRUE(total == client - 1 || total > client) << "the last column takes the rest: " << total << " of "
                                                            << client;
        EXPECT_TRUE(SaveClientShot(m_dialog, row.picture));
        // The dates and the region, scrolled into view.
        int datesAt = 0;
        // The widths of the columns before this one add up to its left edge, which is the distance
        // to scroll.
        for (int column = 0; column < s57ui::kColumnCorrectedTo; ++column)
            datesAt += List().GetColumnWidth(column);
        List().ScrollHorizontally(datesAt);
        Pump(100);
        EXPECT_TRUE(SaveClientShot(m_dialog, std::string("dates-") + row.picture));
        // The next pass opens another dialog into the same pointer, so this one has to go first,
        // within its own locale.
        m_dialog->Destroy();
        m_dialog = nullptr;
        Pump(50);
    }
}

TEST_F(CellManagerDlgTest, WorldMapHiddenDeleteFollowsTheSelectionAndOnlyAChangeRefills)
{
    const fs::path folder = m_scratch / "senc";
    const file::CFolderName senc(folder.wstring());
    s57::CSencFolderName(senc).Create();
    // Installed alone at first, so that an empty list can only mean the cell was left out.
    InstallEntry(senc, s57::SCellIdentifier(L"WORLD1", 0x1901), 1);
    SaveDirectory(senc);
    Open(folder);
    EXPECT_EQ(List().GetItemCount(), 0) << "the world map alone shows nothing";
    EXPECT_FALSE(DeleteButton()->IsEnabled());
    m_dialog->Destroy();
    m_dialog = nullptr;
    Pump(50);

    // Walked by band (row 0 the approach cell), shown by name.
    InstallEntry(senc, s57::SCellIdentifier(L"AA5HARBR", 0x0105), 8);
    InstallEntry(senc, s57::SCellIdentifier(L"US4MD81M", 0x0104), 31);
    SaveDirectory(senc);
    Open(folder);
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetItemText(0, s57ui::kColumnCell), L"AA5HARBR");
    // The approach cell US4MD81M is walked first and gets number 0, AA5HARBR gets 1. Sorting by
    // name puts AA5HARBR on row 0, but it keeps the 1 that finds its entry.
    EXPECT_EQ(List().GetItemData(0), 1u) << "rows keep their numbers when sorted";
    EXPECT_FALSE(DeleteButton()->IsEnabled());
    List().SelectItem(1, true);
    EXPECT_TRUE(DeleteButton()->IsEnabled());
    List().SelectItem(1, false);
    EXPECT_FALSE(DeleteButton()->IsEnabled());
    List().SelectItem(0, true);

    // A refill selects nothing, so Delete goes off with it, and a Delete
    // pressed with nothing selected runs no wizard.
    m_dialog->RefillCellList();
    EXPECT_EQ(List().GetSelectedCount(), 0);
    EXPECT_FALSE(DeleteButton()->IsEnabled());
    Press(s57ui::CCellManagerDlg::kDeleteCellsId);
    EXPECT_EQ(m_dialog->sheetsRun, 0);
    EXPECT_TRUE(m_dialog->deleted.empty());
    EXPECT_EQ(List().GetRows().Find(0)->identifier.name, L"US4MD81M") << "numbers restart at 0";
    // Two and not four: a refill replaces the rows instead of adding to them.
    EXPECT_EQ(List().GetRows().Size(), 2u);

    // A third cell on disk: a wizard cancelled leaves the list as it was
    // (no reload, no refill: the selection stays), a changing one shows it.
    List().SelectItem(1, true);
    InstallEntry(senc, s57::SCellIdentifier(L"US3EC10M", 0x0103), 2);
    SaveDirectory(senc);
    // Without an address the Update button would show a message and run no wizard, and the count
    // below would be 2 instead of 3.
    SetServiceAddress(L"https://updates.example.org/nydra/");
    for (const int command : {s57ui::CCellManagerDlg::kInstallId, s57ui::CCellManagerDlg::kUpdateId,
                              s57ui::CCellManagerDlg::kDeleteCellsId})
        Press(command);
    EXPECT_EQ(m_dialog->sheetsRun, 3);
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_TRUE(List().IsSelected(1));
    // Four cells are on disk by now. The dialog's own copy still has three, which shows that a
    // cancelled wizard caused no reload.
    EXPECT_EQ(m_dialog->GetSenc().GetDirectory().size(), 3u) << "the world map's cell and the two shown";

    m_dialog->sheet = [] { return true; };
    Press(s57ui::CCellManagerDlg::kInstallId);
    // The new cell appears in its place by name, between the two that were there, and the world
    // map is still left out.
    EXPECT_EQ(Column(s57ui::kColumnCell), (std::vector<std::wstring>{L"AA5HARBR", L"US3EC10M", L"US4MD81M"}));
    EXPECT_EQ(List().GetItemText(0, s57ui::kColumnScale), L"22,000");
}

TEST_F(CellManagerDlgTest, UpdateAddressFromTheWebSettingAndCloseReleasesTheUser)
{
    const fs::path folder = m_scratch / "empty";
    s57::CSencFolderName(file::CFolderName(folder.wstring())).Create();
    Open(folder);
    // No built-in address: the user hears that no service is configured
    // and how one is, and no wizard runs.
    CRecordedBoxes boxes;
    Press(s57ui::CCellManagerDlg::kUpdateId);
    EXPECT_EQ(m_dialog->sheetsRun, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // rfind from position 0 succeeds only at the very start, so this tests how the message begins.
    EXPECT_EQ(boxes.texts[0].rfind(L"No chart update service is configured on this computer", 0), 0u);
    EXPECT_NE(boxes.texts[0].find(L"\"Software\\Quarvane\\ImportEnc\\Web\""), std::wstring::npos);
    EXPECT_NE(boxes.texts[0].find(L"senctool service"), std::wstring::npos);
    SetServiceAddress(L"https://updates.example.org/nydra/");
    // The dialog stays open while the setting is made, so the address has to be read at the press
    // and not when the dialog was created.
    Press(s57ui::CCellManagerDlg::kUpdateId);
    EXPECT_EQ(m_dialog->address, L"https://updates.example.org/nydra/");
    EXPECT_EQ(m_dialog->sheetsRun, 1);
    EXPECT_EQ(boxes.texts.size(), 1u);

    // Set to true first, so that the false found below can only come from closing the dialog.
    s57ui::SetUserInControl(true);
    m_dialog->Close();
    Pump(50);
    // Close hides the dialog without ending the object, which is why it can still be asked here
    // and is destroyed in TearDown.
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_FALSE(s57ui::IsUserInControl());
    // This flag outlives the dialog, so it is put back for whatever runs next in the process.
    s57ui::SetUserInControl(true);
}

TEST_F(CellManagerDlgTest, SelectedCellsSkipARowWhoseCellLeftTheDirectory)
{
    const fs::path folder = m_scratch / "senc";
    const file::CFolderName senc(folder.wstring());
    s57::CSencFolderName(senc).Create();
    const s57::SCellIdentifier harbour(L"US5HA24M", 0x0105), approach(L"US4MD81M", 0x0104);
    InstallEntry(senc, harbour, 8);
    InstallEntry(senc, approach, 31);
    SaveDirectory(senc);
    // Opened after SaveDirectory so that it starts out with both cells.
    s57::CSenc view(senc);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Cells");
    // Two position formats: seconds (1) and decimal minutes (2).
    auto latLon = std::make_shared<pvcui::CLatLonFormatterDB>(std::vector<pvcui::CLatLonFormatterDB::Entry>{
        {1, std::make_shared<pvcui::CLatLonFmtGeodeticDMMSS_SS>(L'.', L'\'', L'"', false)},
        {2, std::make_shared<pvcui::CLatLonFmtGeodeticDMM_M5>(L'.', L'\'', false)}});
    latLon->SetCurrentFormatIndex(1);
    auto* list = new s57ui::CCellsListCtrl(latLon, std::make_shared<pvcui::CDateTimeFormatterDB>());
    ASSERT_TRUE(list->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(600, 200)));
    // The list takes its cells from this view, so the source is set before the first refill.
    list->SetSource(&view);
    s57::CSenc::CCellIterator cells(view, view.GetInstalledKeys());
    list->Refill(cells);
    ASSERT_EQ(list->GetItemCount(), 2);
    list->SelectAll(true);
    EXPECT_EQ(list->GetSelectedCells(), (std::vector<s57::SCellIdentifier>{approach, harbour}));

    // The Region follows a change of the position format when refreshed.
    const std::wstring seconds = list->GetItemText(0, s57ui::kColumnRegion);
    list->RefreshRegionColumn();
    // A refresh without a change of format must give the same text, so the difference found below
    // is due to the new format alone.
    EXPECT_EQ(list->GetItemText(0, s57ui::kColumnRegion), seconds);
    latLon->SetCurrentFormatIndex(2);
    list->RefreshRegionColumn();
    const std::wstring minutes = list->GetItemText(0, s57ui::kColumnRegion);
    EXPECT_NE(minutes, seconds);
    // The entry's latitudes are 21.25 and 21.5, so the text starts with 21 degrees whichever
    // corner comes first.
    EXPECT_EQ(minutes.substr(0, 3), L"21\u00B0");
    EXPECT_NE(minutes.find(L" --- "), std::wstring::npos);

    // The approach cell goes; the view is reloaded but the list not refilled.
    std::error_code ec;
    fs::remove_all(folder / "cells" / "ENC" / "4" / "US4MD81M", ec);
    ASSERT_FALSE(ec);
    SaveDirectory(senc);
    // Both steps are needed: SaveDirectory updates the directory on disk, and Reload brings it
    // into this view. The list keeps its two selected rows throughout.
    view.Reload();
    // The approach row is still selected, but its cell is no longer found in the view, so it is
    // passed over and only the harbour cell is returned.
    EXPECT_EQ(list->GetSelectedCells(), (std::vector<s57::SCellIdentifier>{harbour}));

    s57::CSenc::CCellIterator none(view, {});
    // Refilling from an iterator with no keys must remove the old rows and the selection with
    // them.
    list->Refill(none);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(list->GetSelectedCells().empty());
    frame->Destroy();
}
