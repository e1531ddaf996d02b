#include "XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"

#include <mfcx/XPropSheet.h>
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace mfcx_ui_test;
using mfcx::sheetid::kBack;
using mfcx::sheetid::kCancel;
using mfcx::sheetid::kFinish;
using mfcx::sheetid::kNext;

namespace {

constexpr int kEditId = 3001;
constexpr int kCheckId = 3002;
constexpr int kRadioId = 3003;
constexpr int kDisabledCheckId = 3004;
constexpr int kNoteId = 3005;
// The edit grows both ways; the controls below it move down.
const mfcx::SAnchorRow kGrowing[] = {{kEditId, 1, 1}, {kCheckId, 0, 2}, {kRadioId, 0, 2}, {kDisabledCheckId, 0, 2}, {kNoteId, 0, 2}};

// A page with an edit, check boxes and a radio button; counts its loads.
class CSamplePage : public mfcx::CXPropPage {
public:
    CSamplePage(const wchar_t* caption, bool growing)
        : CXPropPage(growing ? kGrowing : nullptr, growing ? int(std::size(kGrowing)) : 0, 0, caption, true)
    {
        SetTemplateSize(wxSize(360, 200));
    }
    int loads = 0;
    bool finished = false;
    std::wstring text = L"Chart folder";
    uint32_t tabIcon = 0;
    uint32_t GetTabIconId() override { return tabIcon; }
    void OnLoadPage() override { ++loads; }
    bool OnWizardFinish() override
    {
        finished = true;
        return true;
    }

protected:
    void CreateControls() override
    {
        wxPanel* p = GetPanel();
        new wxStaticText(p, wxID_ANY, GetCaption(), wxPoint(10, 10), wxSize(340, 20));
        new wxTextCtrl(p, kEditId, text, wxPoint(10, 36), wxSize(340, 90), wxTE_MULTILINE);
        new wxCheckBox(p, kCheckId, "Include updates", wxPoint(10, 134), wxSize(160, 24));
        new wxRadioButton(p, kRadioId, "New store", wxPoint(180, 134), wxSize(160, 24));
        auto* disabled = new wxCheckBox(p, kDisabledCheckId, "Never here", wxPoint(10, 162), wxSize(160, 24));
        disabled->Disable();
        new wxStaticText(p, kNoteId, "Step note", wxPoint(180, 166), wxSize(160, 20));
    }
};

class XPropSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
    }
    void TearDown() override
    {
        if (m_sheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        if (HaveDisplay())
            Pump(100);
    }
    mfcx::CXPropSheet* Make(bool wizard, bool growing, mfcx::CXPropSheet* sheet = nullptr)
    {
        m_sheet = sheet ? sheet : new mfcx::CXPropSheet(nullptr, true);
        if (wizard)
            m_sheet->SetWizardMode();
        for (const wchar_t* caption : {L"Source", L"Charts", L"Import"}) {
            if (sheet)
                break; // filled by the caller
            m_pages.push_back(std::make_shared<CSamplePage>(caption, growing));
            m_sheet->AddPage(m_pages.back());
        }
        EXPECT_TRUE(m_sheet->Create(nullptr, wizard ? "Import wizard" : "Settings"));
        Pump(300);
        return m_sheet;
    }
    bool Shown(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsShown(); }
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(150);
    }

    mfcx::CXPropSheet* m_sheet = nullptr;
    std::vector<std::shared_ptr<CSamplePage>> m_pages;
};

// A tabbed sheet with a header above the tabs and a footer below them.
class CFramedSheet : public mfcx::CXPropSheet {
public:
    CFramedSheet() : CXPropSheet(nullptr, true) {}
    wxWindow* GetHeaderWnd() override
    {
        if (!m_header) {
            m_header = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(100, 36));
            m_header->SetBackgroundColour(wxColour(40, 90, 160));
            new wxStaticText(m_header, wxID_ANY, "Import charts", wxPoint(10, 10));
        }
        return m_header;
    }
    wxWindow* GetFooterWnd() override
    {
        if (!m_footer)
            m_footer = new wxStaticText(this, wxID_ANY, "3 charts selected", wxDefaultPosition, wxSize(100, 20));
        return m_footer;
    }

private:
    wxWindow* m_header = nullptr;
    wxWindow* m_footer = nullptr;
};

constexpr uint16_t kSheetIconId = 26142;

wxRect SheetRectOf(wxWindow* w)
{
    return w->GetRect();
}

} // namespace

TEST_F(XPropSheetTest, WizardStepsWithBackNextAndFinishAndGrowsByItsAnchors)
{
    auto* sheet = Make(true, true);
    ASSERT_TRUE(sheet->IsWizard());
    EXPECT_TRUE(sheet->HasFlag(wxRESIZE_BORDER));
    ASSERT_NE(sheet->GetGrip(), nullptr);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(Shown(kNext));
    EXPECT_FALSE(Shown(kFinish));
    const wxSize client = sheet->GetClientSize();
    // The buttons stand 20 pixels left of the right margin.
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(kCancel)).GetRight() + 1, client.x - 7 - 20);
    ASSERT_TRUE(SaveClientShot(sheet, "wizard-page1.png"));

    // The pages set their buttons on activation; Next on an unchanged page moves on.
    sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Click(kNext);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_TRUE(m_pages[1]->IsActive());
    EXPECT_FALSE(m_pages[0]->IsActive());
    sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Pump(100);
    EXPECT_TRUE(Enabled(kBack));
    Click(kBack);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    Click(kNext);
    Click(kNext);
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, true);
    Pump(100);
    EXPECT_TRUE(Shown(kFinish));
    EXPECT_FALSE(Shown(kNext));
    EXPECT_FALSE(Shown(kCancel)) << "Cancel is hidden at Finish";
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(kFinish)), SheetRectOf(sheet->FindWindow(kNext))) << "Finish takes Next's place";
    ASSERT_TRUE(SaveClientShot(sheet, "wizard-page3-finish.png"));

    // Enlarged: the page's edit grows, the buttons and the grip move.
    const wxRect edit = SheetRectOf(m_pages[2]->GetPanel()->FindWindow(kEditId));
    const wxRect finish = SheetRectOf(sheet->FindWindow(kFinish));
    sheet->SetClientSize(client.x + 120, client.y + 80);
    Pump(300);
    ASSERT_EQ(sheet->GetClientSize(), wxSize(client.x + 120, client.y + 80));
    const wxRect grown = SheetRectOf(m_pages[2]->GetPanel()->FindWindow(kEditId));
    EXPECT_EQ(grown.width, edit.width + 120);
    EXPECT_EQ(grown.height, edit.height + 80);
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(kFinish)), wxRect(finish.x + 120, finish.y + 80, finish.width, finish.height));
    const wxSize grip = mfcx::CSizingGrip::GripSize();
    EXPECT_EQ(SheetRectOf(sheet->GetGrip()).GetBottomRight() + wxPoint(1, 1), wxPoint(client.x + 120, client.y + 80));
    EXPECT_EQ(sheet->GetGrip()->GetSize(), grip);
    EXPECT_TRUE(sheet->GetGrip()->IsShown());
    ASSERT_TRUE(SaveClientShot(sheet, "wizard-enlarged.png"));
    EXPECT_EQ(sheet->GetMinSize(), sheet->GetInitialWindowSize()) << "never smaller than the first size";

    Click(kFinish);
    EXPECT_TRUE(m_pages[2]->finished);
}

TEST_F(XPropSheetTest, TabbedSheetShowsCloseUntilAPageChangesAndLocksReadOnlyPages)
{
    auto* sheet = Make(false, false);
    ASSERT_FALSE(sheet->IsWizard());
    EXPECT_FALSE(sheet->HasFlag(wxRESIZE_BORDER)) << "no page grows";
    EXPECT_EQ(sheet->GetGrip(), nullptr);
    const wxSize client = sheet->GetClientSize();
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(mfcx::sheetid::kApply)).GetRight() + 1, client.x - 7 - 20);
    Pump(200);
    EXPECT_EQ(sheet->FindWindow(mfcx::sheetid::kOk)->GetLabel(), "Close");
    EXPECT_FALSE(Enabled(kCancel));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kApply));
    EXPECT_EQ(sheet->GetDefaultButtonId(), mfcx::sheetid::kOk);
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-unchanged.png"));

    // A control's change message marks its page and updates the sheet.
    mfcx::PostAppMessage(m_pages[0]->GetPanel(), mfcx::kMsgPageChanged);
    Pump(200);
    EXPECT_TRUE(m_pages[0]->IsModified());
    EXPECT_EQ(sheet->FindWindow(mfcx::sheetid::kOk)->GetLabel(), "OK");
    EXPECT_TRUE(Enabled(kCancel));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kApply));
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-changed.png"));

    // Apply stores the change; the sheet reads "Close" again.
    Click(mfcx::sheetid::kApply);
    EXPECT_FALSE(m_pages[0]->IsModified());
    EXPECT_EQ(sheet->FindWindow(mfcx::sheetid::kOk)->GetLabel(), "Close");
    EXPECT_FALSE(Enabled(mfcx::sheetid::kApply));
    mfcx::PostAppMessage(m_pages[0]->GetPanel(), mfcx::kMsgPageChanged);
    Pump(100);
    m_pages[0]->ClearModified(); // (a modified page would lock at its next load)

    // Read-only: edits read-only, check boxes and radio buttons disabled; off again
    // re-enables only what the page locked.
    sheet->SetReadOnly(true);
    wxPanel* page = m_pages[0]->GetPanel();
    Pump(100);
    EXPECT_FALSE(static_cast<wxTextCtrl*>(page->FindWindow(kEditId))->IsEditable());
    EXPECT_FALSE(page->FindWindow(kCheckId)->IsEnabled());
    EXPECT_FALSE(page->FindWindow(kRadioId)->IsEnabled());
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-read-only.png"));
    sheet->SetReadOnly(false);
    EXPECT_TRUE(static_cast<wxTextCtrl*>(page->FindWindow(kEditId))->IsEditable());
    EXPECT_TRUE(page->FindWindow(kCheckId)->IsEnabled());
    EXPECT_FALSE(page->FindWindow(kDisabledCheckId)->IsEnabled());
    mfcx::PostAppMessage(page, mfcx::kMsgPageChanged);
    Pump(100);
    ASSERT_TRUE(m_pages[0]->IsModified());

    // Switching tabs activates the other page; the close box asks, discards and hides.
    ASSERT_TRUE(sheet->SetActivePage(2));
    EXPECT_TRUE(m_pages[2]->IsActive());
    const int loads = m_pages[0]->loads;
    sheet->Close(false);
    Pump(300);
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_FALSE(m_pages[0]->IsModified());
    EXPECT_EQ(m_pages[0]->loads, loads) << "an inactive page reloads at its activation";
    EXPECT_TRUE(m_pages[0]->IsRefreshPending());
}

TEST_F(XPropSheetTest, GrowingTabbedSheetWithHeaderFooterAndIconsIsEnlarged)
{
    auto& resources = mfcx::CIconResources::Default();
    resources.Add(kSheetIconId, true,
                  mfcx_test::MakeIconFile(1, {{16, 16, 1, 32, mfcx_test::MakeDiscImage(16, 0xFF2080D0u)},
                                              {32, 32, 1, 32, mfcx_test::MakeDiscImage(32, 0xFF2080D0u)}}));
    CInterestSubject_DisplayPalette_Dummy palette;
    auto* framed = new CFramedSheet;
    for (const wchar_t* caption : {L"Source", L"Charts", L"Import"}) {
        m_pages.push_back(std::make_shared<CSamplePage>(caption, true));
        m_pages.back()->tabIcon = m_pages.size() == 2 ? 0 : kSheetIconId;
        framed->AddPage(m_pages.back());
    }
    framed->SetIcon(kSheetIconId);
    auto* sheet = Make(false, true, framed);
    ASSERT_EQ(sheet->GetPageCount(), 3);
    ASSERT_NE(sheet->GetGrip(), nullptr);
    EXPECT_EQ(sheet->GetIcons().GetIconCount(), 2u);
    wxWindow* header = sheet->FindWindow(mfcx::sheetid::kHeader);
    wxWindow* footer = sheet->FindWindow(mfcx::sheetid::kFooter);
    ASSERT_TRUE(header && footer);
    wxWindow* tabs = sheet->FindWindow(mfcx::sheetid::kTabs);
    EXPECT_EQ(SheetRectOf(header).GetTop(), 0);
    EXPECT_EQ(SheetRectOf(tabs).GetTop(), 7 + 36) << "the tabs below the header";
    EXPECT_EQ(SheetRectOf(footer).GetTop(), SheetRectOf(tabs).GetBottom() + 2) << "one pixel below the tabs";
    auto* book = dynamic_cast<wxBookCtrlBase*>(tabs);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetPageImage(0), 0);
    EXPECT_EQ(book->GetPageImage(1), wxNOT_FOUND) << "a page without an icon";
    EXPECT_EQ(book->GetPageImage(2), 1) << "the index advances only for pages with an icon";
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-framed-initial.png"));

    sheet->SetIcons(wxIconBundle());
    palette.NotifyAll();
    EXPECT_EQ(sheet->GetIcons().GetIconCount(), 2u) << "a palette change sets the icons again";

    const wxSize client = sheet->GetClientSize();
    const wxRect ok = SheetRectOf(sheet->FindWindow(mfcx::sheetid::kOk));
    const wxRect foot = SheetRectOf(footer);
    sheet->SetClientSize(client.x + 100, client.y + 60);
    Pump(300);
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(mfcx::sheetid::kOk)), wxRect(ok.x + 100, ok.y + 60, ok.width, ok.height));
    EXPECT_EQ(SheetRectOf(footer), wxRect(foot.x, foot.y + 60, foot.width + 100, foot.height));
    EXPECT_EQ(SheetRectOf(header).width, client.x + 100);
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-framed-enlarged.png"));
    resources.Remove(kSheetIconId, true);
}
