/*
 * Opens property sheets and wizards as real windows on the test display and checks paging,
 * buttons, layout, tab icons, menus, help routing and the owner window. Make() builds three sample
 * pages, or takes a sheet the test has filled, creates it and pumps the event loop; tests then
 * press buttons through Click() or post messages and look at the result. Part of the sheet's work
 * is done by posted messages, so a Pump() stands between such an action and its check. Pages are
 * held by shared pointers and outlive their windows, so their flags can be read after a sheet has
 * closed.
 */
#include "XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"
#include "../../src/mfcx/ui/XWindowSystem.h"

#include <mfcx/XPropSheet.h>
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <wx/weakref.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <optional>

using namespace mfcx_ui_test;
using mfcx::sheetid::kBack;
using mfcx::sheetid::kCancel;
using mfcx::sheetid::kFinish;
using mfcx::sheetid::kNext;

namespace {

constexpr int kEditId = 3001;
constexpr int kCheckId = 3002;
constexpr int kRadioId = 3003;
// This check box is disabled from its creation; leaving read-only mode must not enable it.
constexpr int kDisabledCheckId = 3004;
constexpr int kNoteId = 3005;
// The edit grows both ways; the controls below it move down.
const mfcx::SAnchorRow kGrowing[] = {{kEditId, 1, 1}, {kCheckId, 0, 2}, {kRadioId, 0, 2}, {kDisabledCheckId, 0, 2}, {kNoteId, 0, 2}};

// A page with an edit, check boxes and a radio button; counts its loads.
class CSamplePage : public mfcx::CXPropPage {
public:
    // Without growing the page has an empty anchor table, and a sheet of such pages gets neither a
    // resize border nor a grip.
    CSamplePage(const wchar_t* caption, bool growing)
        : CXPropPage(growing ? kGrowing : nullptr, growing ? int(std::size(kGrowing)) : 0, 0, caption, true)
    {
        // The controls below are placed for these 360 by 200 pixels; the anchors move and stretch
        // them from there.
        SetTemplateSize(wxSize(360, 200));
    }
    int loads = 0;
    bool finished = false;
    std::wstring text = L"Chart folder";
    // 0 stands for no icon: such a page gets no image in its tab.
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
        // The panel is the parent of the controls below and deletes them, so the bare new needs no
        // matching delete.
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

// The ids of the sheet's own windows (header, grip, footer, divider) that a
// page's controls may carry as well: the path controls' browse button is
// 102, the footer's id.
constexpr int kSheetOwnIds[] = {mfcx::sheetid::kHeader, mfcx::sheetid::kGrip, mfcx::sheetid::kFooter,
                                mfcx::sheetid::kDivider};

// A growing page whose fixed buttons carry those ids.
class CSheetIdsPage : public mfcx::CXPropPage {
public:
    CSheetIdsPage() : CXPropPage(kGrowing, int(std::size(kGrowing)), 0, L"Store", true)
    {
        SetTemplateSize(wxSize(360, 200));
    }
    // Used both to place the buttons and to check them later: index 2 gives x = 10 + 60 * 2 = 130,
    // and a width of 50 leaves gaps of 10.
    static wxRect PlaceOf(size_t index) { return wxRect(10 + 60 * int(index), 150, 50, 28); }

protected:
    void CreateControls() override
    {
        new wxTextCtrl(GetPanel(), kEditId, "", wxPoint(10, 36), wxSize(340, 90), wxTE_MULTILINE);
        // These ids have no row in kGrowing, so the buttons must stay where they are while the
        // page grows.
        for (size_t i = 0; i < std::size(kSheetOwnIds); ++i)
            new wxButton(GetPanel(), kSheetOwnIds[i], "...", PlaceOf(i).GetPosition(), PlaceOf(i).GetSize());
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
        // A sheet that has deleted itself during a test must have been cleared from m_sheet, or
        // this would call into a destroyed window.
        if (m_sheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        if (HaveDisplay())
            Pump(100);
    }
    // Gives back the created sheet, which m_sheet keeps for TearDown and the helpers. A sheet
    // passed in has its pages already, so growing has no effect on it. Wizard mode is set before
    // Create().
    mfcx::CXPropSheet* Make(bool wizard, bool growing, mfcx::CXPropSheet* sheet = nullptr, wxWindow* parent = nullptr)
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
        EXPECT_TRUE(m_sheet->Create(parent, wizard ? "Import wizard" : "Settings"));
        Pump(300);
        return m_sheet;
    }
    bool Shown(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsShown(); }
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    // Sends the button's event straight to its handler, without the pointer. The id must belong to
    // an existing window, hidden or not, since FindWindow() would otherwise give null.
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
        // Built at the first call and handed out again afterwards, so repeated calls do not add
        // panels. The sheet is the parent and deletes it. The test later finds it by kHeader,
        // although it is created with wxID_ANY: the sheet gives it that id.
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

// The position is relative to the window's parent: sheet coordinates for buttons and tabs, panel
// coordinates for the controls of a page.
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
    EXPECT_EQ(sheet->GetTitle(), "Source") << "a wizard's title is its page's caption";
    EXPECT_TRUE(Shown(kNext));
    EXPECT_FALSE(Shown(kFinish));
    // GetRight() is the last pixel inside a rectangle, so 1 is added to get the edge. With a
    // client width of 400 Cancel must end at 400 - 7 - 20 = 373.
    const wxSize client = sheet->GetClientSize();
    // The buttons stand 20 pixels left of the right margin.
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(kCancel)).GetRight() + 1, client.x - 7 - 20);
    ASSERT_TRUE(SaveClientShot(sheet, "wizard-page1.png"));

    // The pages set their buttons on activation; Next on an unchanged page moves on.
    sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Click(kNext);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_EQ(sheet->GetTitle(), "Charts");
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
    // FindWindow() finds hidden windows too, so Next's place can still be read while it is hidden.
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
    // GetBottomRight() is again the last pixel inside; moved by (1, 1) it must meet the corner of
    // the client area.
    EXPECT_EQ(SheetRectOf(sheet->GetGrip()).GetBottomRight() + wxPoint(1, 1), wxPoint(client.x + 120, client.y + 80));
    EXPECT_EQ(sheet->GetGrip()->GetSize(), grip);
    EXPECT_TRUE(sheet->GetGrip()->IsShown());
    ASSERT_TRUE(SaveClientShot(sheet, "wizard-enlarged.png"));
    EXPECT_EQ(sheet->GetMinSize(), sheet->GetInitialWindowSize()) << "never smaller than the first size";

    // Finish of the modeless wizard ends it: the window goes.
    wxWeakRef<mfcx::CXPropSheet> alive(sheet);
    // The weak reference turns null once the window is deleted; the page itself lives on in
    // m_pages, so its finished flag can still be read.
    Click(kFinish);
    EXPECT_TRUE(m_pages[2]->finished);
    Pump(300);
    EXPECT_FALSE(alive) << "the modeless wizard stayed open after Finish";
    // Keeps TearDown from touching the deleted window. If the sheet is still there, m_sheet stays
    // set and TearDown destroys it.
    if (!alive)
        m_sheet = nullptr;
}

// Pages that answer Next and Back with the template of the page to go to.
class CJumpingPage : public mfcx::CXPropPage {
public:
    CJumpingPage(uint32_t templateId, int next, int back)
        : CXPropPage(templateId, L"Step", true), next(next), back(back)
    {
        SetTemplateSize(wxSize(300, 120));
    }
    int OnWizardNext() override { return next; }
    int OnWizardBack() override { return back; }
    // 0 takes the neighbouring page in order, -1 stays, another value names the template of the
    // page to show. The test changes them while the wizard is open, and the next click asks again.
    int next, back;
};

TEST_F(XPropSheetTest, PagesChooseWhereNextAndBackLead)
{
    m_sheet = new mfcx::CXPropSheet(nullptr, true);
    m_sheet->SetWizardMode();
    // 100 jumps to 300; 300 stays once, then goes on in order; its Back
    // leads to 100; 200's Back is the previous page in order.
    auto first = std::make_shared<CJumpingPage>(100, 300, 0);
    // At index 1, this page is jumped over in both directions and never becomes active.
    auto second = std::make_shared<CJumpingPage>(200, 0, 0);
    auto third = std::make_shared<CJumpingPage>(300, -1, 100);
    auto fourth = std::make_shared<CJumpingPage>(400, 0, 4711);
    for (const auto& page : {first, second, third, fourth})
        m_sheet->AddPage(page);
    ASSERT_TRUE(m_sheet->Create(nullptr, "Jumping wizard"));
    Pump(300);
    // The answer is the page's index, counted from 0, not its template number; -1 means that no
    // page has it.
    EXPECT_EQ(m_sheet->FindPageByTemplate(300), 2);
    EXPECT_EQ(m_sheet->FindPageByTemplate(4711), -1);
    m_sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Click(kNext);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 2);
    m_sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Click(kNext);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 2) << "-1 stays";
    third->next = 0;
    Click(kNext);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 3);
    m_sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Click(kBack);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 3) << "a template no page has goes nowhere";
    fourth->back = 0;
    Click(kBack);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 2);
    m_sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    Click(kBack);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 0);
}

TEST_F(XPropSheetTest, TabbedSheetShowsCloseUntilAPageChangesAndLocksReadOnlyPages)
{
    auto* sheet = Make(false, false);
    ASSERT_FALSE(sheet->IsWizard());
    EXPECT_FALSE(sheet->HasFlag(wxRESIZE_BORDER)) << "no page grows";
    EXPECT_EQ(sheet->GetGrip(), nullptr);
    const wxSize client = sheet->GetClientSize();
    // Apply is the rightmost button of a tabbed sheet and ends where Cancel does in a wizard.
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(mfcx::sheetid::kApply)).GetRight() + 1, client.x - 7 - 20);
    Pump(200);
    EXPECT_EQ(sheet->FindWindow(mfcx::sheetid::kOk)->GetLabel(), "Close");
    EXPECT_FALSE(Enabled(kCancel));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kApply));
    EXPECT_EQ(sheet->GetDefaultButtonId(), mfcx::sheetid::kOk);
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-unchanged.png"));

    // A control's change message marks its page and updates the sheet.
    mfcx::PostAppMessage(m_pages[0]->GetPanel(), mfcx::kMsgPageChanged);
    // The message was only posted; the page marks itself when the event loop delivers it.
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
    // Counted after the switch to page 2. Page 0 is inactive from here on, so closing must only
    // note that it needs a load, not do it.
    const int loads = m_pages[0]->loads;
    // Close(false) may be refused by a handler. The sheet hides instead of being deleted, so it
    // can still be asked below and TearDown destroys it.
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
    // Two sizes under one id give the two icons counted below. The sheet looks the id up in this
    // shared set, so the test removes it again at its end.
    resources.Add(kSheetIconId, true,
                  mfcx_test::MakeIconFile(1, {{16, 16, 1, 32, mfcx_test::MakeDiscImage(16, 0xFF2080D0u)},
                                              {32, 32, 1, 32, mfcx_test::MakeDiscImage(32, 0xFF2080D0u)}}));
    CInterestSubject_DisplayPalette_Dummy palette;
    auto* framed = new CFramedSheet;
    for (const wchar_t* caption : {L"Source", L"Charts", L"Import"}) {
        m_pages.push_back(std::make_shared<CSamplePage>(caption, true));
        // The size is taken after the push, so it is 2 for the second page, which gets no icon;
        // the first and the third do.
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
    // The header's 36 pixels and a margin of 7 put the tabs at 43. For the footer, GetBottom() is
    // the last row of the tabs, so + 1 would touch them and + 2 leaves one row free.
    EXPECT_EQ(SheetRectOf(tabs).GetTop(), 7 + 36) << "the tabs below the header";
    EXPECT_EQ(SheetRectOf(footer).GetTop(), SheetRectOf(tabs).GetBottom() + 2) << "one pixel below the tabs";
    auto* book = dynamic_cast<wxBookCtrlBase*>(tabs);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetPageImage(0), 0);
    EXPECT_EQ(book->GetPageImage(1), wxNOT_FOUND) << "a page without an icon";
    EXPECT_EQ(book->GetPageImage(2), 1) << "the index advances only for pages with an icon";
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-framed-initial.png"));

    // Emptied first: without this the count of 2 would be left over from SetIcon() and prove
    // nothing about the palette change.
    sheet->SetIcons(wxIconBundle());
    palette.NotifyAll();
    EXPECT_EQ(sheet->GetIcons().GetIconCount(), 2u) << "a palette change sets the icons again";

    const wxSize client = sheet->GetClientSize();
    const wxRect ok = SheetRectOf(sheet->FindWindow(mfcx::sheetid::kOk));
    const wxRect foot = SheetRectOf(footer);
    sheet->SetClientSize(client.x + 100, client.y + 60);
    Pump(300);
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(mfcx::sheetid::kOk)), wxRect(ok.x + 100, ok.y + 60, ok.width, ok.height));
    // The OK button only moves; the footer moves down by 60 and widens by 100; the header is
    // checked for its width alone.
    EXPECT_EQ(SheetRectOf(footer), wxRect(foot.x, foot.y + 60, foot.width + 100, foot.height));
    EXPECT_EQ(SheetRectOf(header).width, client.x + 100);
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-framed-enlarged.png"));
    resources.Remove(kSheetIconId, true);
}

namespace {

constexpr int kPageButtonId = 3101;

// A page whose own push button is its template's default.
class CButtonPage : public CSamplePage {
public:
    CButtonPage() : CSamplePage(L"Options", false) {}

protected:
    void CreateControls() override
    {
        CSamplePage::CreateControls();
        auto* button = new wxButton(GetPanel(), kPageButtonId, "Browse...", wxPoint(250, 160), wxSize(100, 28));
        // SetDefault() makes this the default button of the whole top-level window, so the sheet
        // has to put its own OK back in that role.
        button->SetDefault();
    }
};

} // namespace

TEST_F(XPropSheetTest, PageControlsWithTheSheetsOwnIdsAreLeftToThePage)
{
    auto* sheet = new mfcx::CXPropSheet(nullptr, true);
    sheet->SetWizardMode();
    auto page = std::make_shared<CSheetIdsPage>();
    sheet->AddPage(page);
    Make(true, true, sheet);
    const wxSize client = sheet->GetClientSize();
    const wxRect cancel = SheetRectOf(sheet->FindWindow(kCancel));
    sheet->SetClientSize(client.x + 120, client.y + 80);
    Pump(300);
    ASSERT_EQ(sheet->GetClientSize(), wxSize(client.x + 120, client.y + 80));
    EXPECT_EQ(page->GetPanel()->FindWindow(kEditId)->GetSize(), wxSize(340 + 120, 90 + 80)) << "the page grew";
    EXPECT_EQ(SheetRectOf(sheet->FindWindow(kCancel)), wxRect(cancel.x + 120, cancel.y + 80, cancel.width, cancel.height));
    for (size_t i = 0; i < std::size(kSheetOwnIds); ++i) {
        // Searched from the panel, not from the sheet, because the sheet's own windows may carry
        // the same ids.
        wxWindow* control = page->GetPanel()->FindWindow(kSheetOwnIds[i]);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetRect(), CSheetIdsPage::PlaceOf(i)) << "the page's control " << kSheetOwnIds[i];
    }
}

TEST_F(XPropSheetTest, DefaultButtonFollowsTheRuleBeyondItsFirstChoice)
{
    auto* sheet = new mfcx::CXPropSheet(nullptr, true);
    auto page = std::make_shared<CButtonPage>();
    sheet->AddPage(page);
    Make(false, false, sheet);
    auto button = [&](int id) { return static_cast<wxButton*>(sheet->FindWindow(id)); };
    // The page gave up its own default button: the sheet's OK is the default.
    EXPECT_NE(sheet->GetDefaultItem(), page->GetPanel()->FindWindow(kPageButtonId));
    EXPECT_EQ(sheet->GetDefaultItem(), button(mfcx::sheetid::kOk));

    // OK hidden: OK is disabled, and the rule, asked only when needed, replaces
    // the disabled default with Cancel.
    sheet->SetOkShown(false);
    sheet->UpdateOkButtonText();
    Pump(150);
    EXPECT_FALSE(Enabled(mfcx::sheetid::kOk));
    // The page is unchanged, and with OK shown Cancel would be disabled as in the tabbed test.
    // With OK hidden it is enabled and so can become the default.
    EXPECT_TRUE(Enabled(kCancel));
    EXPECT_EQ(sheet->GetDefaultButtonId(), kCancel);
    EXPECT_EQ(sheet->GetDefaultItem(), button(kCancel));

    // OK shown again on a changed page: the enabled Cancel is not the target,
    // yet is left alone until the rule is asked to act always.
    mfcx::PostAppMessage(page->GetPanel(), mfcx::kMsgPageChanged);
    Pump(100);
    ASSERT_TRUE(page->IsModified());
    sheet->SetOkShown(true);
    sheet->UpdateOkButtonText();
    Pump(150);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kOk));
    EXPECT_EQ(sheet->GetDefaultItem(), button(kCancel));
    mfcx::PostAppMessage(sheet, mfcx::kMsgSetDefaultButton, 1);
    Pump(150);
    EXPECT_EQ(sheet->GetDefaultButtonId(), mfcx::sheetid::kOk);
    EXPECT_EQ(sheet->GetDefaultItem(), button(mfcx::sheetid::kOk));
}

TEST_F(XPropSheetTest, TabIconsFollowPagesAddedAndRemovedOnTheLiveSheet)
{
    auto& resources = mfcx::CIconResources::Default();
    // A disc on a transparent ground inside an opaque navy frame.
    resources.Add(kSheetIconId, true,
                  mfcx_test::MakeIconFile(1, {{16, 16, 1, 32, mfcx_test::MakeDiscImage(16, 0xFF2080D0u)}}));
    auto* sheet = new mfcx::CXPropSheet(nullptr, true);
    for (const wchar_t* caption : {L"Source", L"Charts"}) {
        m_pages.push_back(std::make_shared<CSamplePage>(caption, false));
        m_pages.back()->tabIcon = m_pages.size() == 1 ? kSheetIconId : 0;
        sheet->AddPage(m_pages.back());
    }
    Make(false, false, sheet);
    auto* book = sheet->GetBookCtrl();
    ASSERT_EQ(book->GetPageImage(0), 0);
    EXPECT_EQ(book->GetPageImage(1), wxNOT_FOUND);

    auto added = std::make_shared<CSamplePage>(L"Import", false);
    added->tabIcon = kSheetIconId;
    sheet->AddPage(added);
    Pump(150);
    ASSERT_EQ(book->GetPageCount(), 3u);
    // Images are numbered by icons, not by pages: the page without one takes no number, so the
    // third page has image 1.
    EXPECT_EQ(book->GetPageImage(2), 1) << "the added page's icon follows the first";
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-tab-icons-added.png"));
    // The icons keep their transparency in the tabs' image list.
    ASSERT_NE(book->GetImageList(), nullptr);
    const wxImage icon = book->GetImageList()->GetBitmap(1).ConvertToImage();
    // GetAlpha() needs an image with an alpha channel, so the test stops here if there is none.
    ASSERT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetAlpha(0, 0), 255) << "the frame";
    EXPECT_EQ(icon.GetAlpha(1, 1), 0) << "the ground between frame and disc";
    EXPECT_EQ(icon.GetAlpha(8, 8), 255) << "the disc";

    sheet->RemovePage(m_pages[0]);
    Pump(150);
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageImage(0), wxNOT_FOUND) << "the page without an icon moved up";
    // Removing a page does not renumber the rest: image 1 stays valid, with image 0 left unused in
    // the list.
    EXPECT_EQ(book->GetPageImage(1), 1);
    // The next palette change numbers the icons afresh.
    CInterestSubject_DisplayPalette_Dummy palette;
    // Calls the sheet's notification directly. One page with an icon is left, so the list shrinks
    // to one image with index 0.
    sheet->OnSubjectChanged(0);
    EXPECT_EQ(book->GetPageImage(1), 0);
    EXPECT_EQ(book->GetImageList()->GetImageCount(), 1);
    Pump(150);
    ASSERT_TRUE(SaveClientShot(sheet, "sheet-tab-icons-removed.png"));
    resources.Remove(kSheetIconId, true);
}

TEST_F(XPropSheetTest, AcceleratorsCaptionStaticAndPopupMenuUpdates)
{
    auto* sheet = new mfcx::CXPropSheet(nullptr, true);
    m_pages.push_back(std::make_shared<CSamplePage>(L"Source", false));
    sheet->AddPage(m_pages.back());
    int command = 0;
    sheet->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { command = e.GetId(); }, 4101);
    // The table is handed over before Make() creates the window, and the handler bound above
    // receives its command.
    sheet->SetAccelerators(300, {wxAcceleratorEntry(wxACCEL_CTRL, 'K', 4101)});
    Make(false, false, sheet);

    // The page's first static: invisible, disabled and empty.
    wxWindow* caption = m_pages[0]->GetPanel()->FindWindow(mfcx::CXPropPage::kCaptionStaticId);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption, m_pages[0]->GetCaptionStatic());
    EXPECT_FALSE(caption->IsShown());
    EXPECT_FALSE(caption->IsEnabled());
    EXPECT_TRUE(caption->GetLabel().empty());

    wxUIActionSimulator keys;
    // Simulated keys go through the X server to the focused window. The pointer is put over the
    // sheet, the sheet raised and the edit focused, and the pump lets this take effect before the
    // key comes.
    keys.MouseMove(sheet->ClientToScreen(wxPoint(150, 120)));
    sheet->Raise();
    m_pages[0]->GetPanel()->FindWindow(kEditId)->SetFocus();
    Pump(100);
    keys.Char('K', wxMOD_CONTROL);
    Pump(200);
    EXPECT_EQ(command, 4101) << "Ctrl+K gives the accelerator's command";

    // Popup menus: items a handler updates take its answer, others are
    // disabled, a sub-menu follows its first item, and an update that removes
    // its item does not make the walk skip the next.
    wxPanel* panel = m_pages[0]->GetPanel();
    panel->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, 4201);
    panel->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, 4202);
    panel->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
        // The event object is the menu being updated. Destroying the item here takes it out of the
        // menu in the middle of the walk over its items.
        auto* menu = static_cast<wxMenu*>(e.GetEventObject());
        menu->Destroy(4203);
    }, 4203);
    wxMenu menu;
    menu.Append(4201, "Open chart");
    menu.Append(4202, "Delete chart");
    menu.AppendSeparator();
    menu.Append(4203, "Gone at once");
    menu.Append(4204, "No handler");
    auto* sub = new wxMenu;
    sub->Append(4201, "Open here");
    menu.AppendSubMenu(sub, "Open");
    // The top-level items start enabled, so an item found disabled later was disabled by the
    // update.
    for (wxMenuItem* item : menu.GetMenuItems())
        item->Enable(true);
    wxMenuEvent unwatched(wxEVT_MENU_OPEN, 0, &menu);
    panel->GetEventHandler()->ProcessEvent(unwatched);
    EXPECT_TRUE(menu.IsEnabled(4204)) << "no updates while the page does not ask for them";

    m_pages[0]->SetUpdateMenus(true);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, &menu);
    panel->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(menu.IsEnabled(4201));
    EXPECT_FALSE(menu.IsEnabled(4202));
    EXPECT_EQ(menu.FindItem(4203), nullptr);
    EXPECT_FALSE(menu.IsEnabled(4204)) << "the item after the removed one was updated";
    // After the removal 5 of the 6 entries are left, separator included, so the sub-menu is at
    // position 4. Its first item is 4201, which is enabled, and the entry follows it.
    EXPECT_TRUE(menu.FindItemByPosition(menu.GetMenuItemCount() - 1)->IsEnabled());

    // A menu the page really pops up is updated as it opens.
    wxMenu live;
    live.Append(4201, "Open chart");
    live.Append(4204, "No handler");
    // Empty until the timer has looked, so a menu that never opened is told apart from a disabled
    // item.
    std::optional<bool> openShown, noHandlerShown;
    // PopupMenu() returns only when the menu has closed. The timer therefore reads the items while
    // the menu is open and sends Escape, without which the call would not come back.
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        look.Stop();
        openShown = live.IsEnabled(4201);
        noHandlerShown = live.IsEnabled(4204);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    look.Start(300);
    panel->PopupMenu(&live, wxPoint(20, 20));
    look.Stop();
    ASSERT_TRUE(openShown && noHandlerShown);
    EXPECT_TRUE(*openShown);
    EXPECT_FALSE(*noHandlerShown);
}

TEST_F(XPropSheetTest, SheetOnItsOwnRoutesHelpToTheMainWindow)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(200, 100));
    // The top window is shared by the whole process, so it is put back before main is destroyed.
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(main);
    int helpAtMain = 0;
    main->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++helpAtMain; }, wxID_HELP);
    // The sheet has no parent, so a command that it does not handle has no owner window to rise
    // to.
    auto* sheet = Make(false, false);
    auto sendHelp = [&] {
        wxCommandEvent help(wxEVT_MENU, wxID_HELP);
        help.SetEventObject(sheet);
        // The result tells whether some window handled the event; it is true for Help taken by
        // main as well.
        return sheet->ProcessWindowEvent(help);
    };
    EXPECT_TRUE(sendHelp());
    EXPECT_EQ(helpAtMain, 1) << "nobody took Help on the sheet";

    int helpAtSheet = 0;
    sheet->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++helpAtSheet; }, wxID_HELP);
    EXPECT_TRUE(sendHelp());
    EXPECT_EQ(helpAtSheet, 1);
    EXPECT_EQ(helpAtMain, 1) << "the sheet's own handler keeps it";

    // Another command nobody took stays with the sheet.
    int otherAtMain = 0;
    main->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++otherAtMain; }, 4301);
    wxCommandEvent other(wxEVT_MENU, 4301);
    other.SetEventObject(sheet);
    sheet->ProcessWindowEvent(other);
    EXPECT_EQ(otherAtMain, 0);

    wxTheApp->SetTopWindow(previousTop);
    main->Destroy();
}

TEST_F(XPropSheetTest, MinimisedOwnedSheetStandsAloneUntilRestored)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(0, 0), wxSize(200, 100));
    owner->Show();
    auto* sheet = Make(true, false, nullptr, owner);
    // An X window id, with 0 for none. After minimising OwnerOf() gives 0, so the test first makes
    // sure that the owner's own id is not 0.
    const int64_t ownerId = mfcx::x11::WindowId(owner);
    ASSERT_NE(ownerId, 0);
    EXPECT_EQ(mfcx::x11::OwnerOf(sheet), ownerId);
    EXPECT_EQ(sheet->GetRememberedOwner(), owner);

    // The event is made by hand, so no window manager has to minimise the sheet.
    wxIconizeEvent minimised(sheet->GetId(), true);
    minimised.SetEventObject(sheet);
    sheet->GetEventHandler()->ProcessEvent(minimised);
    EXPECT_TRUE(sheet->IsStandingAlone());
    EXPECT_EQ(mfcx::x11::OwnerOf(sheet), 0);

    wxIconizeEvent restored(sheet->GetId(), false);
    restored.SetEventObject(sheet);
    sheet->GetEventHandler()->ProcessEvent(restored);
    EXPECT_FALSE(sheet->IsStandingAlone());
    EXPECT_EQ(mfcx::x11::OwnerOf(sheet), ownerId);
    // The sheet goes first and the pump completes its deletion, before its owner is destroyed.
    // m_sheet is cleared because TearDown would otherwise use the deleted window.
    sheet->Destroy();
    m_sheet = nullptr;
    Pump(100);
    owner->Destroy();
}

TEST_F(XPropSheetTest, RightToLeftSheetIsMirroredWithItsGripAtTheLeft)
{
    // The default applies to windows created while it is set. It is reset right after Make() so
    // that later tests are not mirrored, and the sheet keeps its direction.
    mfcx::SetProcessDefaultLayout(true);
    auto* sheet = Make(true, true);
    mfcx::SetProcessDefaultLayout(false);
    EXPECT_EQ(sheet->GetLayoutDirection(), wxLayout_RightToLeft);
    ASSERT_NE(sheet->GetGrip(), nullptr);
    // Screen positions are compared, because coordinates inside a mirrored window count from the
    // right and would not show where the grip stands.
    const wxPoint grip = sheet->GetGrip()->GetScreenPosition() - sheet->GetScreenPosition();
    const wxPoint cancel = sheet->FindWindow(kCancel)->GetScreenPosition() - sheet->GetScreenPosition();
    EXPECT_LT(grip.x, sheet->GetClientSize().x / 2) << "the grip shows at the bottom left";
    EXPECT_LT(cancel.x, sheet->GetClientSize().x / 2) << "the buttons start at the left";
    ASSERT_TRUE(SaveClientShot(sheet, "wizard-right-to-left.png"));
}
