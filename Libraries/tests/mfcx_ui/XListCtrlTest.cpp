/*
 * Drives a report list with check boxes in a window on the test display and checks its columns,
 * checks, selection, sorting and edit requests. The fixture puts the list into a frame and gathers
 * the edit messages posted to that frame in m_posted. Tests give clicks their own times in
 * milliseconds, or send wx events straight to the header or the body, so the double-click rules
 * can be tested without waiting. State that changes through posted messages or resizes is read
 * only after Pump() has run the event loop.
 */
#include "XvfbEnvironment.h"

#include <mfcx/XListCtrl.h>
#include <mfcx/XPropSheet.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace mfcx_ui_test;

namespace {

// The frame's handler keeps only messages with this id, so an unrelated message cannot change the
// counts taken from m_posted.
constexpr uint32_t kEditMessage = 0x8123;

// A small coloured square for the images.
wxBitmap Square(const wxColour& colour)
{
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(2, 2, 12, 12);
    return bitmap;
}

class XListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP() returns from SetUp and the test body is not run, but TearDown still is,
        // with m_frame and m_list null.
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_frame = new wxFrame(nullptr, wxID_ANY, "Charts", wxPoint(30, 30), wxSize(520, 260));
        m_frame->Bind(mfcx::EVT_MFCX_APP_MESSAGE, [this](wxCommandEvent& e) {
            if (uint32_t(e.GetId()) == kEditMessage)
                m_posted.emplace_back(uintptr_t(e.GetExtraLong()), e.GetInt());
        });
        m_list = new mfcx::CXListCtrl;
        ASSERT_TRUE(m_list->Create(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 240), mfcx::CXListCtrl::kCheckBoxes));
        m_frame->Show();
        Pump(200);
    }
    void TearDown() override
    {
        // Destroy() on a frame only schedules its deletion, and the list goes with it as its
        // child. The pump below lets this happen before the next test opens its own windows.
        if (m_frame)
            m_frame->Destroy();
        if (HaveDisplay())
            Pump(50);
    }
    // The room SetColumns scales to for count columns.
    int Room(int count) const
    {
        // GetMetric() answers -1 for a metric the platform does not know; the clamp turns that
        // into a border of 0 instead of a negative width.
        return mfcx::ColumnRoom(m_list->GetSize().x, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list), count,
                                std::max(0, wxSystemSettings::GetMetric(wxSYS_BORDER_X, m_list)));
    }
    void Fill()
    {
        // 100, 50 and 50 are starting widths that the list scales up to its room. The 2 makes
        // Scale right-aligned, which the first test reads back as kColumnRight.
        const mfcx::SColumnDescription columns[] = {
            {L"Chart", 0, 100}, {L"Scale", 2, 50}, {L"Title", 0, 50}};
        m_list->AddColumns(columns, 3);
        m_list->GetSmallImages().Add(Square(*wxBLUE));
        m_list->GetSmallImages().Add(Square(*wxRED));
        const wchar_t* rows[][3] = {
            {L"US5MA1AM", L"1:20000", L"Boston Harbor and approaches to the inner channels"},
            {L"US4MA1AG", L"1:80000", L"Cape Cod Bay"},
            {L"US3EC10M", L"1:1200000000", L"Cape Sable to Cape Hatteras"},
        };
        for (int i = 0; i < 3; ++i) {
            // InsertItem() sets the text of column 0 alone, so the other two cells are set one by
            // one. i % 2 gives the rows the images 0, 1, 0: blue, red, blue.
            m_list->InsertItem(i, rows[i][0], i % 2);
            m_list->SetItemText(i, 1, rows[i][1]);
            m_list->SetItemText(i, 2, rows[i][2]);
        }
        // Rows 1 and 2 stay unchecked, so in the check box test a single toggle must leave them
        // checked.
        m_list->SetCheck(0, true);
    }
    wxFrame* m_frame = nullptr;
    mfcx::CXListCtrl* m_list = nullptr;
    std::vector<std::pair<uintptr_t, int>> m_posted;
};

} // namespace

TEST_F(XListCtrlTest, ColumnsScaleToTheRoomAndASecondSetDropsTheRest)
{
    Fill();
    const int room = Room(3);
    const auto expected = mfcx::ScaleColumnWidths({100, 50, 50}, room);
    ASSERT_EQ(m_list->GetColumnCount(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m_list->GetColumnWidth(c), expected[size_t(c)]);
    // Guards the comparison above: if no scaling took place at all, both sides would hold the
    // given 100 and still agree.
    EXPECT_GT(m_list->GetColumnWidth(0), 100) << "room " << room;
    EXPECT_EQ(m_list->GetHeaderCtrl()->GetColumnFormat(1), mfcx::kColumnRight);

    // The widths add up to 300 + 400 = 700, more than the 520-pixel frame can show, so they must
    // stay as given. 320 is the first column's largest width.
    const mfcx::SColumnRecord fewer[] = {{-1, L"Chart", mfcx::kColumnLeft, 300, 50, 320},
                                         {-1, L"Scale", mfcx::kColumnRight, 400, -1, -1}};
    m_list->SetColumns(fewer, 2);
    EXPECT_EQ(m_list->GetColumnCount(), 2);
    EXPECT_EQ(m_list->GetColumnWidth(0), 300) << "the widths exceed the room: kept";
    EXPECT_EQ(m_list->GetHeaderCtrl()->GetLimits().Maximum(0), 320);

    // A header drag past the maximum is set back.
    wxHeaderCtrlEvent end(wxEVT_HEADER_END_RESIZE, m_list->GetHeaderCtrl()->GetId());
    end.SetEventObject(m_list->GetHeaderCtrl());
    end.SetColumn(0);
    end.SetWidth(400);
    m_list->GetHeaderCtrl()->GetEventHandler()->ProcessEvent(end);
    // The header event alone sets the full 400; the correction to 320 comes later from the event
    // loop. Both values are checked, so a change that limits the width at once fails here.
    EXPECT_EQ(m_list->GetColumnWidth(0), 400);
    Pump(100);
    EXPECT_EQ(m_list->GetColumnWidth(0), 320);
}

TEST_F(XListCtrlTest, ChecksImagesShortenedCellsAndTheReadOnlyLook)
{
    Fill();
    m_list->SelectItem(1, true);
    m_list->GetBody()->SetFocus();
    Pump(200);
    ASSERT_TRUE(SaveClientShot(m_frame, "list-checks-images.png"));

    // A click on the first row's check box toggles it; Space toggles the focused row.
    const wxRect box = m_list->CheckBoxRect(2);
    // The box is that of row 2, which starts unchecked. The point lies 3 pixels inside its corner,
    // and 1000 is the click's time in milliseconds.
    m_list->ClickAt(box.GetPosition() + wxPoint(3, 3), false, 1000);
    EXPECT_TRUE(m_list->GetCheck(2));
    m_list->SetFocusedItem(1);
    m_list->PressKey(WXK_SPACE);
    EXPECT_TRUE(m_list->GetCheck(1));

    m_list->SetReadOnly(true);
    m_list->PressKey(WXK_SPACE);
    EXPECT_TRUE(m_list->GetCheck(1)) << "Space changes no check in a read-only list";
    m_list->ClickAt(box.GetPosition() + wxPoint(3, 3), false, 5000);
    EXPECT_TRUE(m_list->GetCheck(2));
    EXPECT_EQ(m_list->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Pump(200);
    ASSERT_TRUE(SaveClientShot(m_frame, "list-read-only.png"));
}

TEST_F(XListCtrlTest, OnlyASlowSecondClickOnTheSelectedRowAsksTheOwnerForAnEdit)
{
    Fill();
    m_list->SetEditMessage(kEditMessage);
    const wxRect label = m_list->LabelRect(1);
    const wxPoint scaleCell(label.GetRight() + 10, label.y + 4);
    ASSERT_EQ(m_list->HitTestCell(scaleCell).second, 1);
    m_list->ClickAt(scaleCell, false, 10000); // selects the row
    EXPECT_TRUE(m_list->IsSelected(1));
    m_list->ClickAt(scaleCell, false, 10000 + 100);
    Pump(100);
    EXPECT_TRUE(m_posted.empty()) << "within the double-click time";
    // The click before came 100 ms after the selecting one and posted nothing. This one lies 50 ms
    // past the double-click time even when counted from that click: with 500 ms the three come at
    // 10000, 10100 and 10650.
    m_list->ClickAt(scaleCell, false, 10000 + 100 + m_list->GetClickRules().doubleClickMs + 50);
    Pump(100);
    ASSERT_EQ(m_posted.size(), 1u);
    // The first parameter packs two numbers into one value: 1 in the upper 16 bits and 2 in the
    // lower, 65538 together.
    EXPECT_EQ(m_posted[0], (std::pair<uintptr_t, int>{1 * 65536 + 2, 1}));

    // While the editor is open a resize ends it.
    m_list->SetEditing(true);
    m_list->SetSize(wxSize(480, 240));
    Pump(100);
    ASSERT_EQ(m_posted.size(), 2u);
    EXPECT_EQ(m_posted[1].first, mfcx::kEditEnd);
}

TEST_F(XListCtrlTest, StretchedLastColumnTakesTheRestOfTheWidth)
{
    Fill();
    m_list->SetStretchLastColumn(true);
    m_list->SetSize(wxSize(460, 240));
    Pump(100);
    const int body = m_list->GetBody()->GetClientSize().x;
    // The three columns together end one pixel short of the body: a body of 440 with columns of
    // 200 and 100 leaves 139. When the first two already fill it, the last keeps a width of 1.
    EXPECT_EQ(m_list->GetColumnWidth(2), std::max(1, body - m_list->GetColumnWidth(0) - m_list->GetColumnWidth(1) - 1));
}

TEST_F(XListCtrlTest, HeaderScrollsSidewaysWithTheRowsUnderItsCompanion)
{
    Fill();
    const mfcx::SColumnRecord wide[] = {{-1, L"Chart", mfcx::kColumnLeft, 300, -1, -1},
                                        {-1, L"Scale", mfcx::kColumnRight, 200, -1, -1},
                                        {-1, L"Title", mfcx::kColumnLeft, 400, -1, -1}};
    m_list->SetColumns(wide, 3);
    auto* companion = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxSize(50, 24));
    companion->SetBackgroundColour(wxColour(200, 220, 250));
    m_list->GetHeaderCtrl()->SetCompanion(companion);
    Pump(150);
    EXPECT_EQ(companion->GetParent(), m_list);
    EXPECT_EQ(companion->GetRect(), wxRect(0, 0, m_list->GetClientSize().x, 24));
    EXPECT_EQ(m_list->GetHeaderCtrl()->GetPosition().y, 24) << "the header below its companion";
    EXPECT_EQ(m_list->GetBody()->GetPosition().y, 24 + m_list->GetHeaderCtrl()->GetSize().y);

    // The columns are wider than the list: the rows scroll sideways and the
    // header with them, by the same pixels; cells are hit where they show.
    m_list->ScrollHorizontally(160);
    Pump(150);
    EXPECT_EQ(m_list->GetHorizontalScroll(), 160);
    EXPECT_EQ(m_list->GetHeaderCtrl()->GetScrollOffset(), 160);
    // Column 1 covers the content from 300 to 500. Its pixel 350 shows at 350 - 160 = 190 after
    // the scroll, and one row height plus 4 falls into row 1. HitTestCell() takes positions in the
    // unscrolled content, so the shown point is converted first: 190 + 160 = 350 again.
    const wxPoint shown(350 - 160, m_list->RowHeight() + 4);
    auto* body = static_cast<wxScrolled<wxWindow>*>(m_list->GetBody());
    EXPECT_EQ(m_list->HitTestCell(body->CalcUnscrolledPosition(shown)),
              (std::pair<int, std::optional<int>>{1, 1}));
    ASSERT_TRUE(SaveClientShot(m_frame, "list-scrolled-with-companion.png"));
    m_list->ScrollHorizontally(0);
    Pump(100);
    EXPECT_EQ(m_list->GetHeaderCtrl()->GetScrollOffset(), 0);

    // A resize keeps the companion as wide as the list, at its own height.
    m_list->SetSize(wxSize(420, 220));
    Pump(150);
    EXPECT_EQ(companion->GetSize(), wxSize(m_list->GetClientSize().x, 24));
    companion->Hide();
    m_list->SetSize(wxSize(430, 220));
    Pump(100);
    EXPECT_EQ(m_list->GetHeaderCtrl()->GetPosition().y, 0) << "a hidden companion takes no room";
}

TEST_F(XListCtrlTest, TheOwnerHearsOfHeaderClicksSelectionChangesAndDoubleClicks)
{
    Fill();
    std::vector<std::pair<wxEventType, int>> heard;
    // List events are command events and rise from the list to its parent, so handlers on the
    // frame hear them. One handler serves the four types and keeps the column for a header click,
    // the row for the rest.
    for (const wxEventTypeTag<wxListEvent>& type :
         {wxEVT_LIST_COL_CLICK, wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_ACTIVATED})
        m_frame->Bind(type, [&heard](wxListEvent& e) {
            const bool column = e.GetEventType() == wxEVT_LIST_COL_CLICK;
            heard.emplace_back(e.GetEventType(), column ? e.GetColumn() : e.GetIndex());
        });

    // A header click names its column.
    wxHeaderCtrlEvent click(wxEVT_HEADER_CLICK, m_list->GetHeaderCtrl()->GetId());
    click.SetEventObject(m_list->GetHeaderCtrl());
    click.SetColumn(2);
    m_list->GetHeaderCtrl()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (std::pair<wxEventType, int>(wxEVT_LIST_COL_CLICK, 2)));

    // A plain click selects its row alone: one change per row whose state changed.
    heard.clear();
    const auto rowPoint = [this](int item) { return m_list->LabelRect(item).GetPosition() + wxPoint(30, 4); };
    m_list->ClickAt(rowPoint(0), false, 1000);
    m_list->ClickAt(rowPoint(2), true, 3000);
    m_list->ClickAt(rowPoint(1), false, 5000);
    // Row 0 is selected, Ctrl adds row 2, then the plain click on row 1 drops 0 and 2 before it
    // selects 1. The comparison is exact, so the order of the events matters as well.
    const std::vector<std::pair<wxEventType, int>> clicks{
        {wxEVT_LIST_ITEM_SELECTED, 0},   {wxEVT_LIST_ITEM_SELECTED, 2}, {wxEVT_LIST_ITEM_DESELECTED, 0},
        {wxEVT_LIST_ITEM_DESELECTED, 2}, {wxEVT_LIST_ITEM_SELECTED, 1}};
    EXPECT_EQ(heard, clicks);

    // The program's selection is told as well; an unchanged state is not.
    heard.clear();
    // Row 1 is selected already, so this call and the Ctrl+A below must both stay silent about it;
    // rows 0 and 2 alone are told.
    m_list->SelectItem(1, true);
    wxKeyEvent ctrlA(wxEVT_KEY_DOWN);
    ctrlA.m_keyCode = 'A';
    ctrlA.m_controlDown = true;
    m_list->GetBody()->GetEventHandler()->ProcessEvent(ctrlA);
    EXPECT_EQ(m_list->GetSelectedCount(), 3) << "Ctrl+A selects every row";
    const std::vector<std::pair<wxEventType, int>> all{{wxEVT_LIST_ITEM_SELECTED, 0}, {wxEVT_LIST_ITEM_SELECTED, 2}};
    EXPECT_EQ(heard, all);

    // A double click names the row under the pointer, -1 below the rows.
    heard.clear();
    for (const wxPoint point : {rowPoint(2), wxPoint(30, 3 * m_list->RowHeight() + 10)}) {
        wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
        dbl.SetPosition(point);
        dbl.SetEventObject(m_list->GetBody());
        m_list->GetBody()->GetEventHandler()->ProcessEvent(dbl);
    }
    const std::vector<std::pair<wxEventType, int>> doubles{{wxEVT_LIST_ITEM_ACTIVATED, 2},
                                                           {wxEVT_LIST_ITEM_ACTIVATED, -1}};
    EXPECT_EQ(heard, doubles);

    // The double clicks changed no selection, or heard would hold more events. Three rows are
    // therefore still selected here, and deleting them has to bring the count to 0.
    m_list->DeleteAllItems();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetSelectedCount(), 0);
}

namespace {

// Six rows driven as the user does, with mouse and key events on the body:
// the rows selected after each step.
TEST_F(XListCtrlTest, ShiftSelectsTheRangeFromTheAnchorAndCtrlTogglesOneRow)
{
    const mfcx::SColumnDescription columns[] = {{L"Chart", 0, 120}};
    m_list->AddColumns(columns, 1);
    for (int i = 0; i < 6; ++i)
        m_list->InsertItem(i, L"Chart " + std::to_wstring(i), -1);
    wxWindow* body = m_list->GetBody();
    const auto click = [&](int row, bool shift, bool control) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        // Six rows need no scrolling: body and row coordinates agree.
        down.SetPosition(m_list->LabelRect(row).GetPosition() + wxPoint(20, 4));
        down.m_shiftDown = shift;
        down.m_controlDown = control;
        down.SetEventObject(body);
        body->GetEventHandler()->ProcessEvent(down);
    };
    const auto key = [&](int code, bool shift) {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = code;
        press.m_shiftDown = shift;
        press.SetEventObject(body);
        body->GetEventHandler()->ProcessEvent(press);
    };
    // One character per row: the digit of a selected row, a dot for the rest, so rows 1, 2 and 5
    // of six read ".12..5".
    const auto selected = [&] {
        std::string rows;
        for (int i = 0; i < m_list->GetItemCount(); ++i)
            rows += m_list->IsSelected(i) ? char('0' + i) : '.';
        return rows;
    };
    // No two clicks in a row are on the same row (a double click's rules).
    const struct {
        std::function<void()> step;
        const char* rows;
        const char* why;
    } steps[] = {
        {[&] { click(1, false, false); }, ".1....", "a plain click selects its row alone"},
        {[&] { click(4, true, false); }, ".1234.", "Shift selects from the anchor to the row"},
        {[&] { click(2, true, false); }, ".12...", "a second Shift-click keeps the anchor"},
        {[&] { click(5, false, true); }, ".12..5", "Ctrl adds one row and moves the anchor"},
        {[&] { click(3, true, true); }, ".12345", "Ctrl+Shift adds the range to the rest"},
        {[&] { click(0, false, false); }, "0.....", "a plain click again"},
        {[&] { key(WXK_DOWN, true); }, "01....", "Shift+Down extends"},
        {[&] { key(WXK_DOWN, true); }, "012...", "and again"},
        {[&] { key(WXK_UP, true); }, "01....", "Shift+Up shrinks towards the anchor"},
        {[&] { key(WXK_DOWN, false); }, "..2...", "Down alone moves the selection"},
    };
    // The steps build on each other and cannot be reordered. After the click on 1, Shift on 4 and
    // then on 2 both reach from 1; Ctrl on 5 moves the anchor there, so Ctrl+Shift on 3 adds 3 to
    // 5. The last Down starts at row 1, where Shift+Up left the focus, and selects row 2 alone.
    for (const auto& row : steps) {
        row.step();
        EXPECT_EQ(selected(), row.rows) << row.why;
    }
}

} // namespace

TEST_F(XListCtrlTest, ColumnMapSortMarkRowDataAndDisabledEditing)
{
    const mfcx::SColumnRecord table[] = {{40, L"Chart", mfcx::kColumnLeft, 100},
                                         {-1, L"Scale", mfcx::kColumnRight, 60},
                                         {12, L"Title", mfcx::kColumnLeft, 100}};
    m_list->AddColumns(table, 3);
    EXPECT_EQ(m_list->GetColumnCount(), 3);
    EXPECT_EQ(m_list->GetColumnId(0), 40);
    EXPECT_EQ(m_list->GetColumnId(1), -1);
    EXPECT_EQ(m_list->GetColumnId(3), -1);
    EXPECT_EQ(m_list->FindColumn(12), 2);
    EXPECT_EQ(m_list->FindColumn(99), -1);

    // The mark shows on one column at a time, in the header's own indicator.
    mfcx::CXHeaderCtrl* header = m_list->GetHeaderCtrl();
    m_list->SetSortMark(2, false);
    EXPECT_TRUE(header->GetColumn(2).IsSortKey());
    EXPECT_FALSE(header->GetColumn(2).IsSortOrderAscending());
    m_list->SetSortMark(0, true);
    EXPECT_FALSE(header->GetColumn(2).IsSortKey());
    EXPECT_TRUE(header->GetColumn(0).IsSortKey());
    EXPECT_TRUE(header->GetColumn(0).IsSortOrderAscending());

    // Row data moves with its row; equal rows keep their order, the
    // selection and focus go with their rows.
    const wchar_t* names[] = {L"B1", L"A1", L"B2", L"A2"};
    for (int i = 0; i < 4; ++i) {
        m_list->InsertItem(i, names[i]);
        m_list->SetItemData(i, uintptr_t(100 + i));
    }
    m_list->SelectItem(2, true);
    // The row data 100 to 103 leads back to the name. Only the first letters are compared, so B1
    // and B2 count as equal, and a sort that is not stable could swap them.
    m_list->SortItems([&names](uintptr_t a, uintptr_t b) {
        const wchar_t x = names[a - 100][0], y = names[b - 100][0];
        return int(x) - int(y);
    });
    std::vector<std::wstring> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(m_list->GetItemText(i, 0));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"A1", L"A2", L"B1", L"B2"}));
    EXPECT_EQ(m_list->GetItemData(0), 101u);
    EXPECT_TRUE(m_list->IsSelected(3));
    EXPECT_EQ(m_list->GetSelectedCount(), 1);

    // With editing disabled a slow second click on the selected row asks for nothing.
    m_list->SetEditMessage(kEditMessage);
    m_list->SetEditingDisabled(true);
    const wxRect label = m_list->LabelRect(3);
    const wxPoint cell(label.GetRight() + 10, label.y + 4);
    m_list->ClickAt(cell, false, 10000);
    // Row 3 is already selected and the two clicks are further apart than the double-click time,
    // which would ask for an edit if editing were enabled.
    m_list->ClickAt(cell, false, 10000 + m_list->GetClickRules().doubleClickMs + 100);
    Pump(100);
    EXPECT_TRUE(m_posted.empty());
    m_list->SetEditingDisabled(false);
    // One click is enough: the row has stayed selected, and 20000 is far past the last click.
    m_list->ClickAt(cell, false, 20000);
    Pump(100);
    EXPECT_EQ(m_posted.size(), 1u);
    EXPECT_TRUE(SaveClientShot(m_frame, "xlistctrl_sort_mark.png"));
}
