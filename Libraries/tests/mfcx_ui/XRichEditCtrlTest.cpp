/*
 * Exercises a rich edit control inside a real wxFrame: scrolling, text replacement, tab stops,
 * colour, links, the context menu and dialog data exchange. The fixture makes one frame per test,
 * Make puts a shown control in it, and Pump lets pending window events run before positions or
 * pixels are read. The controls are children of the frame and are deleted with it, so the tests
 * keep plain pointers and delete only the one that never got a window. Without a display the tests
 * are skipped.
 */
#include "XvfbEnvironment.h"

#include <mfcx/XRichEditCtrl.h>
#include <plat/MfcException.h>
#include <qvx/InterestSubject.h>
#include <winx/Clipboard.h>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>

using namespace mfcx_ui_test;

namespace {

class XRichEditCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_frame = new wxFrame(nullptr, wxID_ANY, "Log", wxPoint(40, 40), wxSize(420, 200));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has skipped, and then there is no frame.
        if (m_frame)
            m_frame->Destroy();
        // Destroy only schedules a top-level window for deletion, so events have to run before the
        // frame and its children are gone.
        if (HaveDisplay())
            Pump(50);
    }
    mfcx::CXRichEditCtrl* Make(long style = 0, mfcx::CXRichEditCtrl::CLinkHandler links = {})
    {
        auto* edit = new mfcx::CXRichEditCtrl(std::move(links));
        EXPECT_TRUE(edit->Create(m_frame, 23379, wxPoint(0, 0), wxSize(400, 160), style));
        m_frame->Show();
        Pump(150);
        return edit;
    }
    // Whether the position's line shows in the control.
    static bool Shows(mfcx::CXRichEditCtrl* edit, long position)
    {
        // The coordinates are those of the top of the character in the client area. A line cut off
        // at the bottom edge still counts as showing, one whose top is above the edge does not.
        const wxPoint at = edit->PositionToCoords(position);
        return at != wxDefaultPosition && at.y >= 0 && at.y < edit->GetClientSize().y;
    }
    wxFrame* m_frame = nullptr;
};

} // namespace

TEST_F(XRichEditCtrlTest, AddLineFollowsTheEndOnlyWhenTheCaretIsOnTheLastLine)
{
    auto* edit = Make(wxTE_READONLY);
    // Forty lines are far more than the control's height holds, so the first and the last can't
    // show together.
    for (int i = 1; i <= 40; ++i)
        edit->AddLine(L"Chart " + std::to_wstring(i) + L" installed");
    Pump(200);
    EXPECT_EQ(edit->GetInsertionPoint(), edit->GetLastPosition());
    EXPECT_TRUE(Shows(edit, edit->GetLastPosition())) << "the view follows the end";
    EXPECT_FALSE(Shows(edit, 0));

    // The reader goes up and selects a word: new lines leave both alone.
    edit->SetSelection(6, 8);
    // Scrolling is separate from the selection. Positions 6 to 8 are the "1 " of "Chart 1
    // installed", so the caret is now in the first line, not the last.
    edit->ShowPosition(0);
    Pump(200);
    ASSERT_TRUE(Shows(edit, 0));
    edit->AddLine(L"Chart 41 installed");
    Pump(200);
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 6);
    EXPECT_EQ(to, 8);
    EXPECT_TRUE(Shows(edit, 0));
    EXPECT_FALSE(Shows(edit, edit->GetLastPosition()));
    // The line must still arrive, with its line break, although neither view nor selection moved.
    EXPECT_NE(edit->GetValue().Find("Chart 41 installed\n"), wxNOT_FOUND);
}

TEST_F(XRichEditCtrlTest, SetTextReplacesAllWithOneFinalLineBreak)
{
    auto* edit = Make();
    edit->AddLine(L"old line");
    edit->SetText(L"Problem: the cell is damaged");
    EXPECT_EQ(edit->GetValue(), "Problem: the cell is damaged\n");
    EXPECT_EQ(edit->GetInsertionPoint(), edit->GetLastPosition());
    // Unlike the wxTextCtrl method of this name, which adds at the end, this one drops the old
    // text.
    edit->AppendText(std::wstring(L"replaced"));
    EXPECT_EQ(edit->GetValue(), "replaced\n") << "the asked name replaces as well";
    // Empty text is the exception to the final line break: the control ends up with nothing in it.
    edit->SetText(L"");
    EXPECT_TRUE(edit->GetValue().empty());

    // Tab stops (twips) move the text after a tab: two inches is twice the
    // screen's pixels per inch.
    edit->SetText(L"US5MA1AM\t1:20000");
    // "US5MA1AM" fills positions 0 to 7 and the tab is 8, so position 9 is the first character
    // after the tab.
    const int before = edit->PositionToCoords(9).x;
    // A twip is 1/1440 inch: 2880 is two inches and 4320 is three.
    edit->SetTabStops({2880, 4320});
    Pump(100);
    const int after = edit->PositionToCoords(9).x;
    const int inch = edit->FromDIP(96);
    EXPECT_NE(after, before) << "the default stops are elsewhere";
    // Subtracting the x of position 0 takes out the left margin. At 96 pixels per inch the text
    // should start 192 pixels along, give or take 12.
    EXPECT_NEAR(after - edit->PositionToCoords(0).x, 2 * inch, inch / 8);
}

TEST_F(XRichEditCtrlTest, BackgroundFollowsItsSystemColourAndLinksNeedCtrl)
{
    CInterestSubject_DisplayPalette_Dummy palette;
    std::vector<std::wstring> clicked;
    auto* edit = Make(wxTE_READONLY, [&](const std::wstring& link) { clicked.push_back(link); });
    edit->SetText(L"See https://charts.example.org/notices for notices");
    edit->SetBackgroundSysColor(wxSYS_COLOUR_BTNFACE);
    EXPECT_EQ(edit->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Red makes the colour wrong on purpose. Without it the last check would pass even if the
    // notification did nothing.
    edit->SetBackgroundColour(*wxRED);
    palette.NotifyAll();
    EXPECT_EQ(edit->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    auto click = [&](bool ctrl) {
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetControlDown(ctrl);
        // "See " takes positions 0 to 3 and the link has 34 characters, so it runs from 4 up to,
        // but not including, 38. The state of Ctrl travels in the mouse event inside.
        wxTextUrlEvent url(edit->GetId(), up, 4, 38);
        url.SetEventObject(edit);
        edit->GetEventHandler()->ProcessEvent(url);
    };
    click(false);
    EXPECT_TRUE(clicked.empty()) << "a plain click does not follow the link";
    click(true);
    EXPECT_EQ(clicked, std::vector<std::wstring>{L"https://charts.example.org/notices"});
}

TEST_F(XRichEditCtrlTest, ContextMenuOfAReadOnlyLogOffersCopyAndSelectAll)
{
    {
        winx::CClipboard clipboard;
        // With text on the clipboard, a disabled Paste can only come from the control being
        // read-only. The same text is pasted further down.
        clipboard.SetText(L"pasted");
    }
    auto* edit = Make(wxTE_READONLY);
    edit->SetText(L"Chart 1 installed");
    edit->SetSelection(0, 5);
    std::unique_ptr<wxMenu> menu = edit->BuildContextMenu();
    EXPECT_TRUE(menu->IsEnabled(wxID_COPY));
    EXPECT_FALSE(menu->IsEnabled(wxID_CUT));
    EXPECT_FALSE(menu->IsEnabled(wxID_PASTE)) << "read-only: nothing to paste into";
    EXPECT_TRUE(menu->IsEnabled(wxID_SELECTALL));

    // Select All from the menu; then nothing is left to select.
    wxCommandEvent all(wxEVT_MENU, wxID_SELECTALL);
    edit->GetEventHandler()->ProcessEvent(all);
    // Each call builds a new menu from the state at that moment, so the effect of Select All shows
    // only in a fresh one.
    EXPECT_FALSE(edit->BuildContextMenu()->IsEnabled(wxID_SELECTALL));

    // Editable, Ctrl+V takes the menu's Paste.
    edit->SetEditable(true);
    // This also drops the selection of the whole text, which the paste would otherwise replace.
    // The caret lands after the final line break, hence "pasted" on its own line.
    edit->SetInsertionPointEnd();
    EXPECT_TRUE(edit->BuildContextMenu()->IsEnabled(wxID_PASTE));
    wxKeyEvent paste(wxEVT_KEY_DOWN);
    paste.m_keyCode = 'V';
    paste.m_controlDown = true;
    edit->GetEventHandler()->ProcessEvent(paste);
    EXPECT_EQ(edit->GetValue(), "Chart 1 installed\npasted");
    edit->SetEditable(false);

    // The menu open on a selection, as the user sees it.
    edit->SetSelection(0, 5);
    bool seen = false;
    wxTimer look;
    // The menu holds up ProcessEvent below until it closes, so this timer does the work meanwhile:
    // it looks every 300 ms until the menu is up, then takes the picture and closes it.
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!edit->IsMenuShowing())
            return;
        seen = true;
        look.Stop();
        const wxRect area(edit->GetScreenPosition(), wxSize(400, 160));
        wxBitmap shot(area.GetSize());
        {
            // The scope ends the memory DC before the bitmap is saved, as a bitmap must not be in
            // use by a DC then. Copying from the screen gets the menu too, which is a window of
            // its own.
            wxScreenDC screen;
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
        }
        shot.SaveFile((std::filesystem::path(PictureDir()) / "rich-edit-context-menu.png").string(),
                      wxBITMAP_TYPE_PNG);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    look.Start(300);
    wxContextMenuEvent open(wxEVT_CONTEXT_MENU, edit->GetId(), edit->ClientToScreen(wxPoint(30, 10)));
    open.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(open);
    look.Stop();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(edit->IsMenuShowing());
}

TEST_F(XRichEditCtrlTest, DataExchangeTakesTheItemsPlaceOnlyOnTheFirstExchange)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_frame->SetSizer(sizer);
    auto* item = new wxTextCtrl(m_frame, 23380, "placeholder", wxPoint(10, 20), wxSize(300, 100), wxTE_READONLY);
    sizer->Add(item, 1, wxEXPAND);
    const wxRect itemRect = item->GetRect();
    // The weak reference turns null when the item is destroyed, which a plain pointer could not
    // tell.
    const wxWeakRef<wxTextCtrl> watched(item);

    // Only the C++ object exists here. The exchange creates its window, and from then on the frame
    // owns it.
    auto* edit = new mfcx::CXRichEditCtrl([](const std::wstring&) {});
    mfcx::DDX_XRichEditCtrl(m_frame, 23380, *edit);
    EXPECT_EQ(m_frame->FindWindow(23380), edit);
    EXPECT_FALSE(watched) << "the item gave its place to the control";
    EXPECT_EQ(edit->GetRect(), itemRect);
    EXPECT_FALSE(edit->IsEditable()) << "the item was read-only";
    EXPECT_TRUE(edit->IsMultiLine());
    EXPECT_TRUE(edit->HasFlag(wxTE_AUTO_URL)) << "links are detected with a link handler";
    EXPECT_EQ(edit->GetContainingSizer(), sizer);

    // Later exchanges leave the bound control as it is.
    edit->SetText(L"kept");
    mfcx::DDX_XRichEditCtrl(m_frame, 23380, *edit);
    EXPECT_EQ(m_frame->FindWindow(23380), edit);
    EXPECT_EQ(edit->GetValue(), "kept\n");

    // No such item: nothing is made.
    auto* unbound = new mfcx::CXRichEditCtrl;
    EXPECT_THROW(mfcx::DDX_XRichEditCtrl(m_frame, 23999, *unbound), plat::mfc::CNotSupportedException);
    EXPECT_EQ(unbound->GetHandle(), nullptr);
    // No window was created, so no parent will delete this object.
    delete unbound;
}
