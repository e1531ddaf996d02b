// The datum and grid page and its two dialogs under the private display, on
// copies of the sample images: the list, buttons and status line as the
// wizard hands the files over, datums and grids chosen in the dialogs
// (pictures of the page and of both dialogs), the refusals of a mixed
// selection and of grids of another datum, Next handing every file back,
// and Back dropping the choices. The dialogs alone: OK only with a
// selection, a double click choosing, Cancel choosing nothing.
#include "XvfbEnvironment.h"

#include "DatumPageSamples.h"
#include "GeoTiffTestSupport.h"
#include "RecordedMessageBoxes.h"
#include "wizard/WizPage_Datum.h"

#include "geotiff/BriselLatLonFormatterDB.h"

#include <dag/LatLonFmtGridTransMercator_User.h>
#include <mfcx/PropSheetState.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>

namespace wizpage_datum_test {

using namespace mfcx_ui_test;
using geotiffui::CDatumDlg;
using geotiffui::CGridDlg;
using geotiffui::CWizPage_Datum;
using mfcx::sheetid::kBack;
using mfcx::sheetid::kNext;

using DatumAndGridMap = geotiffui::DatumAndGridMap;
const std::wstring kCompletion = L"Press Next to set options";

geotiffui::GridPtr GridOn(const std::wstring& name, const std::wstring& datumCode)
{
    return std::make_shared<dag::CLatLonFmtGridTransMercator_User>(name, datumCode, 6378137.0, 6356752.314245179,
                                                                   0.9996, 0.0, -75.0, 0.0, 500000.0);
}

class CBlankPage : public mfcx::CXPropPage {
public:
    CBlankPage(uint32_t id, const wchar_t* caption) : CXPropPage(id, caption, true) {}
};

// The wizard's side of the page: the files it holds, the list-all switch,
// and the choices it was handed.
class CTestDatumPage : public CWizPage_Datum {
public:
    using CWizPage_Datum::CWizPage_Datum;
    DatumAndGridMap files;
    bool showAll = false;
    DatumAndGridMap choices;
    int handedBack = 0;

    int OnWizardBack() override { return 0; }
    int OnWizardNext() override { return CWizPage_Datum::OnWizardNext() == -1 ? -1 : 0; }

protected:
    void GetFiles(DatumAndGridMap& out) override { out = files; }
    void SetChoices(const DatumAndGridMap& in) override
    {
        choices = in;
        ++handedBack;
    }
    bool ShowAllFiles() override { return showAll; }
};

// Acts on the modal dialog of a kind once it has been shown for a moment;
// answers nothing when none comes.
template <class Dialog>
class CDialogDriver : public wxTimer {
public:
    explicit CDialogDriver(std::function<void(Dialog&)> act) : m_act(std::move(act)) { Start(100); }
    int seen = 0;
    bool acted = false;
    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<Dialog*>(top); dialog && dialog->IsModal() && !acted) {
                if (++seen < 3)
                    return; // shown and painted first
                acted = true;
                Stop();
                m_act(*dialog);
                // A failed check must not leave the test waiting on it.
                if (dialog->IsModal())
                    dialog->EndModal(mfcx::CXDialog::kIdCancel);
                return;
            }
    }

private:
    std::function<void(Dialog&)> m_act;
};

// The list box's item of that text, selected as a click selects it.
int SelectItem(wxListBox& list, const std::wstring& text)
{
    const int item = list.FindString(wxString(text), true);
    if (item == wxNOT_FOUND)
        return item;
    list.SetSelection(item);
    wxCommandEvent event(wxEVT_LISTBOX, list.GetId());
    event.SetInt(item);
    event.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(event);
    return item;
}

void SendToDialog(wxWindow& window, wxEventType type)
{
    wxCommandEvent event(type, window.GetId());
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

std::vector<std::wstring> Items(const wxListBox& list)
{
    std::vector<std::wstring> items;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetString(i).ToStdWstring());
    return items;
}

class WizPageDatum : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        MakeFolder("qv_datumpage_windows");
        m_previousBoxes = mfcx::SetMessageBoxes(&m_boxes);
        database = std::make_shared<geotiff::CBriselLatLonFormatterDB>(L"", false);
        // A grid on WGS84 beside the national grids.
        database->AddNationalGrid(GridOn(L"Harbour grid", L"WGE"), false);
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        if (m_weakSheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        Pump(100);
        mfcx::SetMessageBoxes(m_previousBoxes);
        database.reset();
        CGdalSuite::TearDown();
    }
    // A wizard of three pages whose second is the datum page, on the
    // first page.
    CTestDatumPage& MakeSheet(const DatumAndGridMap& files, bool showAll)
    {
        m_sheet = new mfcx::CXPropSheet(nullptr, true);
        m_sheet->SetWizardMode();
        m_page = std::make_shared<CTestDatumPage>(*m_sheet, kCompletion, database);
        m_page->files = files;
        m_page->showAll = showAll;
        m_sheet->AddPage(std::make_shared<CBlankPage>(13799, L"Images"));
        m_sheet->AddPage(m_page);
        m_sheet->AddPage(std::make_shared<CBlankPage>(13810, L"Options"));
        EXPECT_TRUE(m_sheet->Create(nullptr, "Import GeoTIFF images"));
        wxTheApp->SetTopWindow(m_sheet);
        m_weakSheet = m_sheet;
        m_sheet->Show();
        Pump(300);
        return *m_page;
    }
    void Click(int id)
    {
        wxWindow* button = m_sheet->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        Pump(300);
    }
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    std::wstring Status() const
    {
        return m_page->GetPanel()->FindWindow(CWizPage_Datum::kStatusId)->GetLabel().ToStdWstring();
    }
    std::wstring Cell(int row, int column) const { return m_page->GetList()->GetItemText(row, column); }
    int Row(const char* name) const
    {
        const std::wstring path = plat::text::FromUtf8((folder / name).string());
        for (int i = 0; i < m_page->GetList()->GetItemCount(); ++i)
            if (Cell(i, geotiffui::kColumnName) == path)
                return i;
        return -1;
    }
    void Select(std::initializer_list<int> rows)
    {
        m_page->GetList()->SelectAll(false);
        for (int row : rows)
            m_page->GetList()->SelectItem(row, true);
        Pump(50);
    }

    std::shared_ptr<dag::CLatLonFormatterDB> database;
    mfcx_ui_test::CRecordedMessageBoxes m_boxes;
    mfcx::CMessageBoxes* m_previousBoxes = nullptr;
    mfcx::CXPropSheet* m_sheet = nullptr;
    wxWeakRef<wxWindow> m_weakSheet;
    std::shared_ptr<CTestDatumPage> m_page;
};

TEST_F(WizPageDatum, TheSampleImagesGetTheirDatumsAndGridsAndGoBackOnNext)
{
    const DatumAndGridMap files = geotiff_test::CopyDatumPageSamples(folder);
    CTestDatumPage& page = MakeSheet(files, false);
    Click(kNext);
    ASSERT_EQ(m_sheet->GetActivePage(), &page);

    // What the page model lists, shown in the list; Next off until the
    // projected image without a grid has one.
    mfcx::CXListCtrl& list = *page.GetList();
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < geotiffui::kColumnCount; ++c)
            EXPECT_EQ(Cell(i, c), page.GetModel().GetRows()[size_t(i)][size_t(c)]);
    const int rgba = Row("rgba_geotiff.tiff"), rotated = Row("rotated.tif"), toronto = Row("toronto.tif");
    EXPECT_EQ(Cell(toronto, geotiffui::kColumnDatum), L"<not known>");
    EXPECT_EQ(Cell(toronto, geotiffui::kColumnGrid), L"<not known (optional)>");
    EXPECT_EQ(Cell(toronto, geotiffui::kColumnCitation), L"UNK");
    EXPECT_EQ(Cell(rgba, geotiffui::kColumnGrid), L"<not known>");
    EXPECT_EQ(Status(), L"Select items to change datum or grid");
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_FALSE(Enabled(kNext));
    EXPECT_FALSE(Enabled(CWizPage_Datum::kSetDatumId));
    EXPECT_FALSE(Enabled(CWizPage_Datum::kSetGridId));
    EXPECT_TRUE(SaveClientShot(m_sheet, "geotiff-datum-page.png"));

    // Two files without a datum: a datum, not yet a grid.
    Select({rotated, toronto});
    EXPECT_TRUE(Enabled(CWizPage_Datum::kSetDatumId));
    EXPECT_FALSE(Enabled(CWizPage_Datum::kSetGridId));
    {
        CDialogDriver<CDatumDlg> driver([](CDatumDlg& dialog) {
            wxListBox& items = *dialog.GetList();
            EXPECT_EQ(items.GetSelection(), wxNOT_FOUND);
            EXPECT_FALSE(dialog.FindWindow(mfcx::CXDialog::kIdOk)->IsEnabled());
            EXPECT_NE(items.FindString("World Geodetic System 1984", true), wxNOT_FOUND);
            const std::vector<std::wstring> texts = Items(items);
            EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
            const int chosen = SelectItem(items, L"North American 1927");
            ASSERT_NE(chosen, wxNOT_FOUND);
            EXPECT_TRUE(dialog.FindWindow(mfcx::CXDialog::kIdOk)->IsEnabled());
            items.SetFirstItem(std::max(0, chosen - 3));
            Pump(300);
            EXPECT_TRUE(SaveClientShot(&dialog, "geotiff-datum-dialog.png"));
            SendToDialog(items, wxEVT_LISTBOX_DCLICK);
        });
        Click(CWizPage_Datum::kSetDatumId);
        EXPECT_TRUE(driver.acted);
    }
    EXPECT_EQ(Cell(rotated, geotiffui::kColumnDatum), L"North American 1927");
    EXPECT_EQ(Cell(toronto, geotiffui::kColumnDatum), L"North American 1927");
    EXPECT_EQ(Cell(rgba, geotiffui::kColumnDatum), L"World Geodetic System 1984");
    EXPECT_FALSE(Enabled(kNext));

    // Files of two datums cannot get one grid.
    Select({rgba, toronto});
    EXPECT_TRUE(Enabled(CWizPage_Datum::kSetGridId));
    Click(CWizPage_Datum::kSetGridId);
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0], L"Can only choose a grid for a single horizontal datum at once");
    EXPECT_EQ(m_boxes.styles[0], mfcx::kMbOk | mfcx::kMbIconError);

    // The projected image on WGS84: only the grid on WGS84 is offered.
    Select({rgba});
    {
        CDialogDriver<CGridDlg> driver([](CGridDlg& dialog) {
            EXPECT_EQ(Items(*dialog.GetList()), std::vector<std::wstring>{L"Harbour grid"});
            ASSERT_NE(SelectItem(*dialog.GetList(), L"Harbour grid"), wxNOT_FOUND);
            Pump(300);
            EXPECT_TRUE(SaveClientShot(&dialog, "geotiff-grid-dialog.png"));
            SendToDialog(*dialog.FindWindow(mfcx::CXDialog::kIdOk), wxEVT_BUTTON);
        });
        Click(CWizPage_Datum::kSetGridId);
        EXPECT_TRUE(driver.acted);
    }
    EXPECT_EQ(Cell(rgba, geotiffui::kColumnGrid), L"Harbour grid");
    EXPECT_TRUE(Enabled(kNext));
    EXPECT_EQ(Status(), kCompletion);

    // A grid of another datum for a NAD27 file: every grid is offered, and
    // Next refuses the British grid.
    Select({toronto});
    {
        CDialogDriver<CGridDlg> driver([](CGridDlg& dialog) {
            const std::vector<std::wstring> texts = Items(*dialog.GetList());
            EXPECT_GT(texts.size(), 10u);
            ASSERT_NE(SelectItem(*dialog.GetList(), L"British National Grid"), wxNOT_FOUND);
            SendToDialog(*dialog.FindWindow(mfcx::CXDialog::kIdOk), wxEVT_BUTTON);
        });
        Click(CWizPage_Datum::kSetGridId);
        EXPECT_TRUE(driver.acted);
    }
    Pump(100);
    EXPECT_TRUE(SaveClientShot(m_sheet, "geotiff-datum-page-chosen.png"));
    Click(kNext);
    EXPECT_EQ(m_sheet->GetActivePage(), &page);
    EXPECT_EQ(page.handedBack, 0);
    ASSERT_EQ(m_boxes.texts.size(), 2u);
    EXPECT_EQ(m_boxes.texts[1], L"Invalid datum for grid \"British National Grid\"");

    // The user takes WGS84 for that file instead, and its grid: every file
    // goes back, the unlisted too.
    Select({toronto});
    {
        CDialogDriver<CDatumDlg> driver([](CDatumDlg& dialog) {
            ASSERT_NE(SelectItem(*dialog.GetList(), L"World Geodetic System 1984"), wxNOT_FOUND);
            SendToDialog(*dialog.FindWindow(mfcx::CXDialog::kIdOk), wxEVT_BUTTON);
        });
        Click(CWizPage_Datum::kSetDatumId);
    }
    {
        CDialogDriver<CGridDlg> driver([](CGridDlg& dialog) {
            ASSERT_NE(SelectItem(*dialog.GetList(), L"Harbour grid"), wxNOT_FOUND);
            SendToDialog(*dialog.FindWindow(mfcx::CXDialog::kIdOk), wxEVT_BUTTON);
        });
        Click(CWizPage_Datum::kSetGridId);
    }
    EXPECT_EQ(Cell(toronto, geotiffui::kColumnGrid), L"Harbour grid");
    Click(kNext);
    EXPECT_NE(m_sheet->GetActivePage(), &page);
    ASSERT_EQ(page.handedBack, 1);
    ASSERT_EQ(page.choices.size(), 5u);
    const std::wstring rgb = plat::text::FromUtf8((folder / "RGB.byte.tif").string());
    EXPECT_EQ(page.choices.at(rgb).datum, files.at(rgb).datum);
    EXPECT_EQ(page.choices.at(rgb).grid, files.at(rgb).grid);
    const std::wstring torontoPath = plat::text::FromUtf8((folder / "toronto.tif").string());
    EXPECT_EQ(page.choices.at(torontoPath).grid->Name(), L"Harbour grid");
    EXPECT_EQ(page.choices.at(torontoPath).datum->GetCode(), L"WGE");
    const std::wstring rotatedPath = plat::text::FromUtf8((folder / "rotated.tif").string());
    EXPECT_EQ(page.choices.at(rotatedPath).datum->GetName(1, false), L"North American 1927");
    EXPECT_EQ(page.choices.at(rotatedPath).grid, nullptr);

    // Back: the page shows the files as the wizard holds them.
    Click(kBack);
    ASSERT_EQ(m_sheet->GetActivePage(), &page);
    EXPECT_EQ(Cell(Row("toronto.tif"), geotiffui::kColumnDatum), L"<not known>");
    EXPECT_EQ(Cell(Row("rgba_geotiff.tiff"), geotiffui::kColumnGrid), L"<not known>");
    EXPECT_FALSE(Enabled(kNext));
}

TEST_F(WizPageDatum, ADoubleClickOpensTheDatumDialogAndTheListAllSwitchShowsEveryFile)
{
    const DatumAndGridMap files = geotiff_test::CopyDatumPageSamples(folder);
    CTestDatumPage& page = MakeSheet(files, true);
    Click(kNext);
    ASSERT_EQ(page.GetList()->GetItemCount(), 5);
    const int world = Row("world.byte.tif");
    EXPECT_EQ(Cell(world, geotiffui::kColumnGrid), L"n/a");
    // A geographic image gets no grid; the page is not complete while the
    // projected image lacks one.
    Select({world});
    EXPECT_TRUE(page.GetList()->IsSelected(world));
    EXPECT_TRUE(Enabled(CWizPage_Datum::kSetDatumId));
    EXPECT_FALSE(Enabled(CWizPage_Datum::kSetGridId));
    EXPECT_FALSE(Enabled(kNext));
    Pump(200);
    EXPECT_TRUE(SaveClientShot(m_sheet, "geotiff-datum-page-all.png"));

    // A double click with nothing selected: the dialog opens, and OK
    // changes no file.
    Select({});
    const auto before = page.GetModel().GetRows();
    CDialogDriver<CDatumDlg> driver([](CDatumDlg& dialog) {
        SelectItem(*dialog.GetList(), L"World Geodetic System 1984");
        dialog.OnOK();
    });
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, CWizPage_Datum::kListId);
    activated.SetEventObject(page.GetList());
    page.GetList()->GetEventHandler()->ProcessEvent(activated);
    Pump(200);
    EXPECT_TRUE(driver.acted);
    EXPECT_EQ(page.GetModel().GetRows(), before);
}

// The dialogs alone on the program's database.
class DatumAndGridDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        database = std::make_shared<geotiff::CBriselLatLonFormatterDB>(L"", false);
    }
    std::shared_ptr<dag::CLatLonFormatterDB> database;
};

TEST_F(DatumAndGridDialogs, OkNeedsASelectionAndCancelChoosesNothing)
{
    {
        CDatumDlg dialog(database);
        bool stayedOpen = false;
        CDialogDriver<CDatumDlg> driver([&](CDatumDlg& d) {
            EXPECT_EQ(d.GetTitle(), "Horizontal Datum");
            EXPECT_FALSE(d.FindWindow(mfcx::CXDialog::kIdOk)->IsEnabled());
            // OK (or Enter) without a selection leaves the dialog open.
            SendToDialog(*d.FindWindow(mfcx::CXDialog::kIdOk), wxEVT_BUTTON);
            stayedOpen = d.IsModal();
            ASSERT_NE(SelectItem(*d.GetList(), L"Ordnance Survey of GB 1936"), wxNOT_FOUND);
            SendToDialog(*d.GetList(), wxEVT_LISTBOX_DCLICK);
        });
        EXPECT_EQ(dialog.DoModal(), mfcx::CXDialog::kIdOk);
        EXPECT_TRUE(stayedOpen);
        ASSERT_NE(dialog.GetDatum(), nullptr);
        EXPECT_EQ(dialog.GetDatum()->GetName(1, false), L"Ordnance Survey of GB 1936");
        // One item for the British sub-areas of one long name.
        const std::vector<std::wstring> texts = Items(*dialog.GetList());
        EXPECT_EQ(std::count(texts.begin(), texts.end(), L"Ordnance Survey of GB 1936"), 1);
    }
    {
        CGridDlg dialog(database, L"OGB");
        CDialogDriver<CGridDlg> driver([](CGridDlg& d) {
            EXPECT_EQ(d.GetTitle(), "Projection (Grid)");
            EXPECT_EQ(Items(*d.GetList()),
                      (std::vector<std::wstring>{L"British National Grid", L"British National Grid (Numeric)"}));
            SelectItem(*d.GetList(), L"British National Grid");
            SendToDialog(*d.FindWindow(mfcx::CXDialog::kIdCancel), wxEVT_BUTTON);
        });
        EXPECT_EQ(dialog.DoModal(), mfcx::CXDialog::kIdCancel);
        EXPECT_EQ(dialog.GetChosenIndex(), -1);
    }
}

} // namespace wizpage_datum_test
