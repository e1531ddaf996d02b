// The report list of the wizard pages and its header. The list draws its
// rows itself, in system colours, with check boxes and small images, shortens
// cell texts with "...", scales its columns to the room it has, can look
// read-only, and tells its owner (with a queued message) when the user asks
// to edit a cell and when an open edit must end. Its rules are those of
// ListCtrlRules.h; the header keeps minimum and maximum column widths and
// scrolls sideways with the rows. An owner's companion window (a filter row,
// say) can stand above the header, as wide as the list.
//
// The owner hears of the user's acts through the toolkit's list events, sent
// from the list and passed on to its parent: a click on a column header
// (wxEVT_LIST_COL_CLICK, the column), every change of a row's selected state,
// by the user or by the program (wxEVT_LIST_ITEM_SELECTED or _DESELECTED,
// the row), and a double click on the rows (wxEVT_LIST_ITEM_ACTIVATED, the
// row under the pointer or -1).
#pragma once

#include <mfcx/ListCtrlRules.h>

#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>

#include <functional>
#include <string>
#include <vector>

namespace mfcx {

// The message that sets a column's width (LVM_SETCOLUMNWIDTH), queued to the
// list by its header.
constexpr uint32_t kMsgSetColumnWidth = 0x101E;

class CXListCtrl;

class CXHeaderCtrl : public wxHeaderCtrl {
public:
    CXHeaderCtrl(CXListCtrl* list, wxWindowID id);

    void SetColumnLimits(int column, int minimum, int maximum) { m_limits.Set(column, minimum, maximum); }
    const CColumnLimits& GetLimits() const { return m_limits; }

    // The list's columns as the header shows them.
    void SetColumns(std::vector<wxHeaderColumnSimple> columns);
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    std::vector<int> GetColumnWidths() const;
    int GetColumnFormat(int column) const;
    // The sort mark (up ascending, down descending) on one column at most.
    void SetSortMark(int column, bool ascending);
    const CSortMark& GetSortMark() const { return m_sortMark; }

    const wxHeaderColumn& GetColumn(unsigned int idx) const override { return m_columns[idx]; }

    // The owner's window above the header (none by default); it becomes a
    // child of the list, keeps its height and takes the list's width.
    void SetCompanion(wxWindow* companion);
    wxWindow* GetCompanion() const { return m_companion; }
    // How far the header is scrolled to the left, in pixels.
    int GetScrollOffset() const { return m_scrollOffset; }
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

private:
    void OnResizing(wxHeaderCtrlEvent& event);
    void OnEndResize(wxHeaderCtrlEvent& event);
    void OnOtherHeaderEvent(wxHeaderCtrlEvent& event);

    CXListCtrl* m_list;
    wxWindow* m_companion = nullptr;
    int m_scrollOffset = 0;
    CColumnLimits m_limits;
    CSortMark m_sortMark;
    std::vector<wxHeaderColumnSimple> m_columns;
};

class CXListCtrl : public wxWindow {
public:
    // With check boxes: a check box before each row's image.
    static constexpr long kCheckBoxes = 0x0001;

    CXListCtrl() = default;
    ~CXListCtrl() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long listStyle = 0);

    // The columns of descriptions, identified by their positions.
    void AddColumns(const SColumnDescription* columns, int count);
    // The columns of a table, each with the identifier the table gives.
    void AddColumns(const SColumnRecord* table, int count) { SetColumns(table, count); }
    void SetColumns(const SColumnRecord* records, int count);
    int GetColumnCount() const;
    // The column map: a position's identifier (-1 none), an identifier's
    // first position (-1 none).
    int GetColumnId(int position) const { return m_columnMap.GetColumnId(position); }
    int FindColumn(int identifier) const { return m_columnMap.FindColumn(identifier); }
    void SetSortMark(int column, bool ascending) { m_header->SetSortMark(column, ascending); }
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    CXHeaderCtrl* GetHeaderCtrl() const { return m_header; }

    // Rows: the item's texts per column, its small image and check.
    int InsertItem(int index, const std::wstring& text, int image = -1);
    // Removes every row (their selection goes without notifications).
    void DeleteAllItems();
    void SetItemText(int item, int column, const std::wstring& text);
    std::wstring GetItemText(int item, int column) const;
    int GetItemCount() const { return int(m_items.size()); }
    // The owner's value of a row (0 until set); it moves with the row.
    void SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    // Orders the rows by a comparison of their data (negative, 0 or
    // positive); rows it finds equal keep their order. Selection, focus and
    // anchor stay with their rows.
    void SortItems(const std::function<int(uintptr_t a, uintptr_t b)>& compare);
    void SetCheck(int item, bool checked);
    bool GetCheck(int item) const;
    void SelectItem(int item, bool selected);
    void SelectAll(bool selected);
    bool IsSelected(int item) const;
    int GetSelectedCount() const;
    void SetFocusedItem(int item) { m_focused = item; }
    // Owned by the list: the small images and the state images (0 unchecked, 1 checked).
    wxImageList& GetSmallImages() { return m_smallImages; }
    wxImageList& GetStateImages() { return m_stateImages; }

    void SetReadOnly(bool readOnly);
    bool IsReadOnlyLook() const { return m_rules.readOnly; }
    void SetStretchLastColumn(bool stretch) { m_stretchLastColumn = stretch; }
    // The column of paths (-1 none): a path too long for it keeps its end.
    void SetPathColumn(int column) { m_pathColumn = column; }
    // Sizes every column to its title and texts (the rows scroll across
    // when they are wider than the list; the last column takes what is
    // left when they are narrower), and again whenever the list is resized.
    void FitColumnsToTexts();
    // The owner's cell editing: the message (0 none), the editing flag, the receiver.
    void SetEditMessage(uint32_t message) { m_editMessage = message; m_rules.editMessage = message != 0; }
    void SetEditing(bool editing) { m_rules.editing = editing; }
    // Clicks on the selected row no longer ask the owner to edit a cell.
    void SetEditingDisabled(bool disabled) { m_rules.SetEditingDisabled(disabled); }
    void SetNotifyWindow(wxWindow* window) { m_notify = window; }
    const CListClickRules& GetClickRules() const { return m_rules; }

    // The row's height and the parts of a row (body coordinates).
    int RowHeight() const;
    wxRect RowRect(int item) const;
    wxRect CheckBoxRect(int item) const;
    wxRect IconRect(int item) const;
    wxRect LabelRect(int item) const;
    // The item and column under a body point.
    std::pair<int, std::optional<int>> HitTestCell(const wxPoint& point) const;

    // A left click on the body as the user makes it (also what the mouse
    // does), with the keys held: Ctrl toggles the row, Shift selects the rows
    // from the anchor (the last row clicked or moved to without Shift).
    static constexpr uint32_t kModifierShift = 1;
    static constexpr uint32_t kModifierControl = 2;
    void ClickAt(const wxPoint& point, uint32_t modifiers, double timeMs);
    // The same with Ctrl held when shiftOrCtrl.
    void ClickAt(const wxPoint& point, bool shiftOrCtrl, double timeMs);
    // A key of the list; Shift with Up or Down extends the range.
    void PressKey(int keyCode, bool shift = false);

    wxWindow* GetBody() const { return m_body; }
    // The rows' horizontal scroll position in pixels.
    int GetHorizontalScroll() const;
    void ScrollHorizontally(int x);

protected:
    virtual void DrawItem(wxDC& dc, int item);
    virtual void DrawCellText(wxDC& dc, const wxRect& rect, int item, int column, int format);
    virtual void DrawItemImage(wxDC& dc, const wxRect& rect, int item, bool blended);
    virtual void DrawStateImage(wxDC& dc, const wxRect& rect, int item);

private:
    friend class CXHeaderCtrl;
    struct SItem {
        std::vector<std::wstring> texts;
        int image = -1;
        uintptr_t data = 0;
        bool checked = false;
        bool selected = false;
    };
    void PostEdit(uintptr_t wParam, intptr_t lParam);
    void EndEditForEvent();
    void LayOutChildren();
    void UpdateVirtualSize();
    void StretchLast();
    void OnPaintBody(wxPaintEvent& event);
    void OnBodyLeftDown(wxMouseEvent& event);
    void OnBodyLeftDouble(wxMouseEvent& event);
    void OnBodyRightDown(wxMouseEvent& event);
    void OnHeaderClick(wxHeaderCtrlEvent& event);
    // Sets a row's selected state; a change is told to the owner.
    void SetSelected(int item, bool selected);
    // Selects the rows from the anchor to item (the others too unless
    // keepOthers) and moves the focus there.
    void SelectRangeTo(int item, bool keepOthers);
    void Notify(wxEventType type, int item, int column = -1);
    void OnBodyKey(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnAppMessage(wxCommandEvent& event);

    CXHeaderCtrl* m_header = nullptr;
    wxScrolled<wxWindow>* m_body = nullptr;
    wxImageList m_smallImages{16, 16, true, 4};
    wxImageList m_stateImages{16, 16, true, 2};
    std::vector<SItem> m_items;
    CListClickRules m_rules;
    CColumnMap m_columnMap;
    uint32_t m_editMessage = 0;
    wxWindow* m_notify = nullptr;
    bool m_stretchLastColumn = false;
    bool m_fittedToTexts = false;
    int m_pathColumn = -1;
    bool m_checkBoxes = false;
    int m_focused = -1;
    int m_anchor = -1;
};

} // namespace mfcx
