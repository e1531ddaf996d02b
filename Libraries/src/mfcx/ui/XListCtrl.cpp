/*
 * Implements a report-style list out of two child windows: a header that owns the column widths
 * and a scrolled body on which the rows are painted by hand. Mouse and key events on the body are
 * turned into row coordinates and put to m_rules, which decides whether they are swallowed, toggle
 * a check box, clear the selection or go on to the default selection code. The rules may also hand
 * back an edit message, which is posted to the owner. Changes to widths or to the number of rows
 * must be followed by UpdateVirtualSize, or the scroll range no longer fits the content.
 */
#include <mfcx/XListCtrl.h>

#include <mfcx/XPropSheet.h>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/time.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <numeric>

namespace mfcx {

namespace {

constexpr int kImageSize = 16;
// The step of the rows' horizontal scrolling, in pixels.
constexpr int kHorizontalStep = 8;

// The rows' window: what it scrolls sideways, the header scrolls with it.
class CListBody : public wxScrolled<wxWindow> {
public:
    CListBody(wxWindow* parent, CXHeaderCtrl* header)
        : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
          m_header(header)
    {
    }
    // Called with the pixel distance whenever the body scrolls. Passing dx on keeps the titles
    // above their columns; dy is held back because the header does not move vertically.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override
    {
        wxScrolled<wxWindow>::ScrollWindow(dx, dy, rect);
        if (dx)
            m_header->ScrollWindow(dx, 0);
    }

private:
    CXHeaderCtrl* m_header;
};

// Formats other than right and centre fall back to left.
wxAlignment AlignmentOfFormat(int format)
{
    if (format == kColumnRight)
        return wxALIGN_RIGHT;
    if (format == kColumnCentre)
        return wxALIGN_CENTRE;
    return wxALIGN_LEFT;
}

// The inverse of AlignmentOfFormat. Both centre constants are accepted because wxALIGN_CENTRE also
// carries the vertical flag and so differs from wxALIGN_CENTRE_HORIZONTAL.
int FormatOfAlignment(wxAlignment alignment)
{
    if (alignment == wxALIGN_RIGHT)
        return kColumnRight;
    if (alignment == wxALIGN_CENTRE || alignment == wxALIGN_CENTRE_HORIZONTAL)
        return kColumnCentre;
    return kColumnLeft;
}

wxColour SystemColour(wxSystemColour colour)
{
    return wxSystemSettings::GetColour(colour);
}

} // namespace

// ---------------------------------------------------------------- header

CXHeaderCtrl::CXHeaderCtrl(CXListCtrl* list, wxWindowID id)
    : wxHeaderCtrl(list, id, wxDefaultPosition, wxDefaultSize, wxHD_DEFAULT_STYLE & ~wxHD_ALLOW_REORDER),
      m_list(list)
{
    Bind(wxEVT_HEADER_RESIZING, &CXHeaderCtrl::OnResizing, this);
    Bind(wxEVT_HEADER_END_RESIZE, &CXHeaderCtrl::OnEndResize, this);
    Bind(wxEVT_HEADER_BEGIN_RESIZE, &CXHeaderCtrl::OnOtherHeaderEvent, this);
    Bind(wxEVT_HEADER_SEPARATOR_DCLICK, &CXHeaderCtrl::OnOtherHeaderEvent, this);
    Bind(wxEVT_HEADER_CLICK, &CXHeaderCtrl::OnOtherHeaderEvent, this);
}

void CXHeaderCtrl::SetColumns(std::vector<wxHeaderColumnSimple> columns)
{
    m_columns = std::move(columns);
    // Set after the vector is replaced, since wxHeaderCtrl asks for the columns by index once it
    // knows their count.
    SetColumnCount(unsigned(m_columns.size()));
}

// Ignores an unknown column and raises a negative width to 0. UpdateColumn makes the control read
// the changed column again. The list's virtual size is left to the caller.
void CXHeaderCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || size_t(column) >= m_columns.size())
        return;
    m_columns[size_t(column)].SetWidth(std::max(0, width));
    UpdateColumn(unsigned(column));
}

int CXHeaderCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size() ? m_columns[size_t(column)].GetWidth() : 0;
}

std::vector<int> CXHeaderCtrl::GetColumnWidths() const
{
    std::vector<int> widths;
    for (const auto& c : m_columns)
        widths.push_back(c.GetWidth());
    return widths;
}

int CXHeaderCtrl::GetColumnFormat(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size()
               ? FormatOfAlignment(m_columns[size_t(column)].GetAlignment())
               : kColumnLeft;
}

void CXHeaderCtrl::SetSortMark(int column, bool ascending)
{
    if (column < 0 || size_t(column) >= m_columns.size())
        return;
    // The earlier mark is cleared before the new one is set, so the column ends up marked even if
    // both are the same. The bound is checked because the columns may have been replaced by fewer
    // since the mark was put.
    if (const std::optional<int> previous = m_sortMark.Put(column, ascending);
        previous && size_t(*previous) < m_columns.size()) {
        m_columns[size_t(*previous)].UnsetAsSortKey();
        UpdateColumn(unsigned(*previous));
    }
    m_columns[size_t(column)].SetSortOrder(ascending);
    UpdateColumn(unsigned(column));
}

void CXHeaderCtrl::SetCompanion(wxWindow* companion)
{
    // The companion has to be a child of the list, because LayOutChildren places it in the list's
    // client coordinates.
    m_companion = companion;
    if (companion && companion->GetParent() != m_list)
        companion->Reparent(m_list);
    m_list->LayOutChildren();
}

void CXHeaderCtrl::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    // dx is negative when the content moves left, so scrolling 16 pixels to the right passes -16
    // and raises the offset by 16.
    m_scrollOffset -= dx;
    wxHeaderCtrl::ScrollWindow(dx, dy, rect);
}

// Follows the drag live, without applying the column's limits; those come in OnEndResize.
void CXHeaderCtrl::OnResizing(wxHeaderCtrlEvent& event)
{
    SetColumnWidth(event.GetColumn(), event.GetWidth());
    m_list->UpdateVirtualSize();
    m_list->m_body->Refresh();
}

void CXHeaderCtrl::OnEndResize(wxHeaderCtrlEvent& event)
{
    SetColumnWidth(event.GetColumn(), event.GetWidth());
    // A width outside the limits is first taken as dragged and then corrected by a posted message,
    // so the correction runs after the header has finished with this event.
    // CXListCtrl::OnAppMessage receives it.
    if (const std::optional<int> width = m_limits.Clamp(event.GetColumn(), event.GetWidth()))
        PostAppMessage(m_list, kMsgSetColumnWidth, uintptr_t(event.GetColumn()), *width);
    m_list->m_body->Refresh();
}

// Serves the start of a resize, a double click on a separator and a click on a title. Each ends a
// pending edit first, and Skip lets the control's own handling go on.
void CXHeaderCtrl::OnOtherHeaderEvent(wxHeaderCtrlEvent& event)
{
    m_list->EndEditForEvent();
    if (event.GetEventType() == wxEVT_HEADER_CLICK)
        m_list->Notify(wxEVT_LIST_COL_CLICK, -1, event.GetColumn());
    event.Skip();
}

// ---------------------------------------------------------------- list

CXListCtrl::~CXListCtrl() = default;

// On failure no children exist. On success the header and body are child windows, which wxWidgets
// destroys together with the list.
bool CXListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long listStyle)
{
    if (!wxWindow::Create(parent, id, position, size, wxBORDER_THEME))
        return false;
    m_checkBoxes = (listStyle & kCheckBoxes) != 0;
    m_rules.checkBoxes = m_checkBoxes;
    m_rules.doubleClickMs = std::max(1, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this));
    m_header = new CXHeaderCtrl(this, wxID_ANY);
    // Needs the header to exist already, since the body keeps the pointer and scrolls it.
    m_body = new CListBody(this, m_header);
    // wxAutoBufferedPaintDC in OnPaintBody requires this background style; it also stops the
    // system from erasing the background first.
    m_body->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One vertical scroll unit is one row, one horizontal unit is kHorizontalStep pixels.
    m_body->SetScrollRate(kHorizontalStep, RowHeight());
    m_body->Bind(wxEVT_PAINT, &CXListCtrl::OnPaintBody, this);
    m_body->Bind(wxEVT_LEFT_DOWN, &CXListCtrl::OnBodyLeftDown, this);
    m_body->Bind(wxEVT_LEFT_DCLICK, &CXListCtrl::OnBodyLeftDouble, this);
    m_body->Bind(wxEVT_RIGHT_DOWN, &CXListCtrl::OnBodyRightDown, this);
    m_body->Bind(wxEVT_KEY_DOWN, &CXListCtrl::OnBodyKey, this);
    // The scroll events share one handler, which ends a pending edit before the rows move.
    m_body->Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CXListCtrl::OnScroll, this);
    m_body->Bind(wxEVT_SCROLLWIN_LINEUP, &CXListCtrl::OnScroll, this);
    m_body->Bind(wxEVT_SCROLLWIN_LINEDOWN, &CXListCtrl::OnScroll, this);
    m_body->Bind(wxEVT_SCROLLWIN_PAGEUP, &CXListCtrl::OnScroll, this);
    m_body->Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CXListCtrl::OnScroll, this);
    m_body->Bind(wxEVT_SCROLLWIN_TOP, &CXListCtrl::OnScroll, this);
    m_body->Bind(wxEVT_SCROLLWIN_BOTTOM, &CXListCtrl::OnScroll, this);
    Bind(wxEVT_SIZE, &CXListCtrl::OnSize, this);
    // The rows' room changes with their scroll bars too.
    m_body->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        StretchLast();
        event.Skip();
    });
    Bind(EVT_MFCX_APP_MESSAGE, &CXListCtrl::OnAppMessage, this);
    // Comes after the body is made, so that both windows get the editable background colour.
    SetReadOnly(false);
    LayOutChildren();
    return true;
}

// Turns the descriptions into records and lets SetColumns do the work; a negative count acts as 0.
void CXListCtrl::AddColumns(const SColumnDescription* columns, int count)
{
    const auto records = ColumnRecordsOf(std::vector<SColumnDescription>(columns, columns + std::max(0, count)));
    SetColumns(records.data(), int(records.size()));
}

// Replaces the whole set of columns. The records' widths are proportions to be scaled to the room
// left by the scroll bar and borders, not final pixel widths.
void CXListCtrl::SetColumns(const SColumnRecord* records, int count)
{
    count = std::max(0, count);
    std::vector<int> widths;
    for (int j = 0; j < count; ++j)
        widths.push_back(records[j].width);
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const int border = std::max(0, wxSystemSettings::GetMetric(wxSYS_BORDER_X, this));
    const std::vector<int> scaled = ScaleColumnWidths(widths, ColumnRoom(GetSize().x, scrollBar, count, border));
    std::vector<wxHeaderColumnSimple> columns;
    for (int j = 0; j < count; ++j) {
        m_header->SetColumnLimits(j, records[j].minWidth, records[j].maxWidth);
        columns.emplace_back(records[j].title, scaled[size_t(j)], AlignmentOfFormat(records[j].format));
    }
    // Columns past count go; texts keep their places by column.
    m_header->SetColumns(std::move(columns));
    m_columnMap.Assign(ColumnIdsOf(std::vector<SColumnRecord>(records, records + count)));
    // Texts of removed columns are dropped and new columns start empty. At least one text stays
    // even with no columns, because InsertItem writes to texts[0].
    for (auto& item : m_items)
        item.texts.resize(size_t(std::max(1, count)));
    UpdateVirtualSize();
    m_body->Refresh();
}

int CXListCtrl::GetColumnCount() const
{
    return int(m_header->GetColumnCount());
}

int CXListCtrl::GetColumnWidth(int column) const
{
    return m_header->GetColumnWidth(column);
}

void CXListCtrl::SetColumnWidth(int column, int width)
{
    m_header->SetColumnWidth(column, width);
    UpdateVirtualSize();
    m_body->Refresh();
}

int CXListCtrl::InsertItem(int index, const std::wstring& text, int image)
{
    // An index out of range is pulled in, so with 3 rows 99 appends at 3 and -1 inserts at 0. The
    // returned index is the one really used.
    index = std::clamp(index, 0, int(m_items.size()));
    SItem item;
    item.texts.resize(size_t(std::max(1, GetColumnCount())));
    item.texts[0] = text;
    item.image = image;
    m_items.insert(m_items.begin() + index, std::move(item));
    UpdateVirtualSize();
    m_body->Refresh();
    return index;
}

// Rows vanish without deselection events. The focus and anchor go back to -1, meaning no row.
void CXListCtrl::DeleteAllItems()
{
    m_items.clear();
    m_focused = -1;
    m_anchor = -1;
    UpdateVirtualSize();
    m_body->Refresh();
}

void CXListCtrl::SetItemText(int item, int column, const std::wstring& text)
{
    if (item < 0 || size_t(item) >= m_items.size() || column < 0)
        return;
    auto& texts = m_items[size_t(item)].texts;
    // A column beyond the present ones is stored too, but DrawItem shows it only once the column
    // exists.
    if (size_t(column) >= texts.size())
        texts.resize(size_t(column) + 1);
    texts[size_t(column)] = text;
    m_body->Refresh();
}

std::wstring CXListCtrl::GetItemText(int item, int column) const
{
    if (item < 0 || size_t(item) >= m_items.size() || column < 0)
        return {};
    const auto& texts = m_items[size_t(item)].texts;
    return size_t(column) < texts.size() ? texts[size_t(column)] : std::wstring();
}

void CXListCtrl::SetItemData(int item, uintptr_t data)
{
    if (item >= 0 && size_t(item) < m_items.size())
        m_items[size_t(item)].data = data;
}

uintptr_t CXListCtrl::GetItemData(int item) const
{
    return item >= 0 && size_t(item) < m_items.size() ? m_items[size_t(item)].data : 0;
}

// Sorts by the rows' data values, not their texts; compare returns a negative number when a goes
// before b. Rows that compare equal keep their order.
void CXListCtrl::SortItems(const std::function<int(uintptr_t a, uintptr_t b)>& compare)
{
    // Indexes are sorted rather than rows, so compare reads the untouched items and each row is
    // moved just once afterwards.
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(m_items[a].data, m_items[b].data) < 0; });
    std::vector<SItem> sorted;
    sorted.reserve(m_items.size());
    std::vector<int> placeOf(m_items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // The reverse of order: if order is {2, 0, 1}, old row 2 is now at 0, so placeOf[2] = 0
        // and a focus on row 2 follows it to 0.
        placeOf[order[i]] = int(i);
        sorted.push_back(std::move(m_items[order[i]]));
    }
    m_items = std::move(sorted);
    // An index of -1 stays as it is.
    const auto follow = [&placeOf](int& index) {
        if (index >= 0 && size_t(index) < placeOf.size())
            index = placeOf[size_t(index)];
    };
    follow(m_focused);
    follow(m_anchor);
    m_body->Refresh();
}

void CXListCtrl::SetCheck(int item, bool checked)
{
    if (item >= 0 && size_t(item) < m_items.size()) {
        m_items[size_t(item)].checked = checked;
        m_body->RefreshRect(RowRect(item));
    }
}

bool CXListCtrl::GetCheck(int item) const
{
    return item >= 0 && size_t(item) < m_items.size() && m_items[size_t(item)].checked;
}

// Selecting moves the focus to the row, deselecting leaves it. Other rows and the anchor are not
// touched, so a single selection needs the caller to clear the rest.
void CXListCtrl::SelectItem(int item, bool selected)
{
    if (item >= 0 && size_t(item) < m_items.size()) {
        if (selected)
            m_focused = item;
        SetSelected(item, selected);
        m_body->Refresh();
    }
}

void CXListCtrl::SelectAll(bool selected)
{
    for (int i = 0; i < GetItemCount(); ++i)
        SetSelected(i, selected);
    m_body->Refresh();
}

// The caller must pass a valid index. Events go out only when the state really changes, so the
// loops that set whole ranges stay quiet for rows already right.
void CXListCtrl::SetSelected(int item, bool selected)
{
    SItem& row = m_items[size_t(item)];
    if (row.selected == selected)
        return;
    // Stored before the event, so a handler sees the new state. The row reference is not used
    // after Notify, whose handlers run at once and could change m_items.
    row.selected = selected;
    Notify(selected ? wxEVT_LIST_ITEM_SELECTED : wxEVT_LIST_ITEM_DESELECTED, item);
}

// ProcessEvent runs the handlers before it returns, unlike the posted edit messages.
void CXListCtrl::Notify(wxEventType type, int item, int column)
{
    wxListEvent event(type, GetId());
    event.SetEventObject(this);
    event.m_itemIndex = item;
    event.m_col = column;
    GetEventHandler()->ProcessEvent(event);
}

bool CXListCtrl::IsSelected(int item) const
{
    return item >= 0 && size_t(item) < m_items.size() && m_items[size_t(item)].selected;
}

int CXListCtrl::GetSelectedCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const SItem& i) { return i.selected; }));
}

void CXListCtrl::SetReadOnly(bool readOnly)
{
    m_rules.readOnly = readOnly;
    const wxColour background = SystemColour(readOnly ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_WINDOW);
    SetBackgroundColour(background);
    // The colour can be set before the body exists.
    if (m_body) {
        m_body->SetBackgroundColour(background);
        m_body->Refresh();
    }
}

// Leaves room for the 16-pixel image plus 2, or for the text plus 4: a character height of 12
// gives 18, one of 17 gives 21.
int CXListCtrl::RowHeight() const
{
    return std::max(kImageSize + 2, GetCharHeight() + 4);
}

// Gives unscrolled body coordinates: with rows of 18 pixels, row 3 starts at y = 54 whatever the
// scroll position. The row is at least as wide as the visible area, so its background fills it.
wxRect CXListCtrl::RowRect(int item) const
{
    int width = 0;
    for (const int w : m_header->GetColumnWidths())
        width += w;
    return {0, item * RowHeight(), std::max(width, m_body->GetClientSize().x), RowHeight()};
}

// Without check boxes the rectangle is empty, so Contains fails for any point and no click counts
// as a check box hit.
wxRect CXListCtrl::CheckBoxRect(int item) const
{
    const wxRect row = RowRect(item);
    if (!m_checkBoxes)
        return {row.x, row.y, 0, 0};
    return {row.x + 4, row.y + 1, kImageSize, row.height - 1};
}

wxRect CXListCtrl::IconRect(int item) const
{
    const wxRect row = RowRect(item);
    // With a check box at x = 4 and 16 wide, GetRight() is 19, so the icon starts at 19 + 1 + 2 =
    // 22; without one it starts at 2.
    const int left = m_checkBoxes ? CheckBoxRect(item).GetRight() + 1 + 2 : row.x + 2;
    const int width = m_smallImages.GetImageCount() > 0 ? kImageSize : 0;
    return {left, row.y, width, row.height};
}

// The label is what the check box and icon leave of column 0. With both, the icon covers 22 to 37
// and the label starts at 22 + 16 + 2 = 40; a column 100 wide leaves it 60. In a column too narrow
// its width is 0, not negative.
wxRect CXListCtrl::LabelRect(int item) const
{
    const wxRect row = RowRect(item);
    const wxRect icon = IconRect(item);
    const int left = icon.x + icon.width + (icon.width ? 2 : 0);
    const int right = std::max(left, row.x + GetColumnWidth(0));
    return {left, row.y, right - left, row.height};
}

// Takes an unscrolled point. The first value is the row or -1, the second the column, if one was
// hit.
std::pair<int, std::optional<int>> CXListCtrl::HitTestCell(const wxPoint& point) const
{
    const int item = point.y / RowHeight();
    // The sign is tested on y itself, because integer division rounds towards zero and -5 / 18
    // would name row 0.
    if (point.y < 0 || item >= int(m_items.size()))
        return {-1, std::nullopt};
    const wxRect label = LabelRect(item);
    return {item, HitTestColumn(point.x, label.x, label.x + label.width, m_header->GetColumnWidths())};
}

// Does nothing while no edit message is set. The message goes to m_notify, or to the parent if
// there is none.
void CXListCtrl::PostEdit(uintptr_t wParam, intptr_t lParam)
{
    if (m_editMessage)
        PostAppMessage(m_notify ? m_notify : GetParent(), m_editMessage, wParam, lParam);
}

void CXListCtrl::EndEditForEvent()
{
    if (const auto outcome = m_rules.EndEditEvent(); outcome.post)
        PostEdit(outcome.post->first, outcome.post->second);
}

void CXListCtrl::ClickAt(const wxPoint& point, bool shiftOrCtrl, double timeMs)
{
    // A caller that cannot tell Shift from Ctrl gets the Ctrl behaviour: the row is toggled and
    // the others stay.
    ClickAt(point, shiftOrCtrl ? kModifierControl : 0u, timeMs);
}

// Fills in the click with the selection as it stands before the click, lets the rules judge it,
// and selects rows only when they answer Default.
void CXListCtrl::ClickAt(const wxPoint& point, uint32_t modifiers, double timeMs)
{
    const bool shiftOrCtrl = modifiers != 0;
    using A = CListClickRules::EAction;
    const auto [item, column] = HitTestCell(point);
    CListClickRules::SClick click;
    click.timeMs = timeMs;
    click.shiftOrCtrl = shiftOrCtrl;
    if (item >= 0)
        click.item = item;
    click.column = column;
    click.rowSelected = IsSelected(item);
    click.selectedCount = GetSelectedCount();
    // Finds the first selected row; with none, selectedRow keeps its initial value.
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsSelected(i)) {
            click.selectedRow = i;
            break;
        }
    click.onCheckBox = item >= 0 && CheckBoxRect(item).Contains(point);
    const auto outcome = m_rules.LeftClick(click);
    // Posted whatever the action is, since a swallowed click can still carry a message.
    if (outcome.post)
        PostEdit(outcome.post->first, outcome.post->second);
    switch (outcome.action) {
    case A::Swallow:
        return;
    case A::ToggleCheck:
        SetCheck(item, !GetCheck(item));
        return;
    case A::ClearSelection:
        SelectAll(false);
        return;
    case A::Default:
        break;
    }
    // The default way: a plain click selects the row alone, Ctrl toggles it,
    // Shift selects the rows from the anchor to it (Ctrl+Shift adds them).
    if (item < 0)
        return;
    if (modifiers & kModifierShift) {
        SelectRangeTo(item, (modifiers & kModifierControl) != 0);
        return;
    }
    // The others are deselected first, so their events reach handlers before the selection event
    // of the clicked row.
    if (!(modifiers & kModifierControl))
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != item)
                SetSelected(i, false);
    SelectItem(item, (modifiers & kModifierControl) ? !IsSelected(item) : true);
    // SelectItem does not move the focus when Ctrl deselects the row, so it is set here for both
    // cases. The anchor is where a later Shift click starts.
    m_focused = item;
    m_anchor = item;
}

// The anchor itself stays put, so repeated calls swing the range around it. With anchor 2, item 5
// selects 2 to 5; item 1 then selects 1 to 2 and, unless keepOthers is set, drops 3 to 5.
void CXListCtrl::SelectRangeTo(int item, bool keepOthers)
{
    // Without a usable anchor the focused row serves, and failing that the target, which makes a
    // range of one row.
    if (m_anchor < 0 || m_anchor >= GetItemCount())
        m_anchor = m_focused >= 0 && m_focused < GetItemCount() ? m_focused : item;
    const int first = std::min(m_anchor, item);
    const int last = std::max(m_anchor, item);
    for (int i = 0; i < GetItemCount(); ++i) {
        const bool inRange = i >= first && i <= last;
        if (inRange || !keepOthers)
            SetSelected(i, inRange);
    }
    m_focused = item;
    m_body->Refresh();
}

// The rules see the key first and may swallow it. What remains handles Space for the focused check
// box and the up and down arrows.
void CXListCtrl::PressKey(int keyCode, bool shift)
{
    const bool tabShiftOrCtrl = keyCode == WXK_TAB || keyCode == WXK_SHIFT || keyCode == WXK_CONTROL;
    const auto outcome = m_rules.KeyDown(tabShiftOrCtrl, keyCode == WXK_SPACE);
    if (outcome.post)
        PostEdit(outcome.post->first, outcome.post->second);
    if (outcome.action == CListClickRules::EAction::Swallow)
        return;
    if (keyCode == WXK_SPACE && m_checkBoxes && m_focused >= 0)
        SetCheck(m_focused, !GetCheck(m_focused));
    else if ((keyCode == WXK_DOWN || keyCode == WXK_UP) && !m_items.empty()) {
        // With no focus (-1) both arrows land on row 0: down gives 0 and up gives -2, raised to 0.
        // At either end the row stays where it is.
        const int next = std::clamp(m_focused + (keyCode == WXK_DOWN ? 1 : -1), 0, GetItemCount() - 1);
        if (shift) {
            // Only the focus moves on, so holding Shift grows or shrinks the range from the same
            // anchor.
            SelectRangeTo(next, false);
            return;
        }
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != next)
                SetSelected(i, false);
        SelectItem(next, true);
        m_anchor = next;
    }
}

void CXListCtrl::DrawItem(wxDC& dc, int item)
{
    const SItem& row = m_items[size_t(item)];
    const bool focus = m_body->HasFocus();
    wxColour text, background;
    bool blended = false;
    // The order of the tests matters: a disabled list looks grey even for selected rows, and a
    // selected row without keyboard focus gets the button colour instead of the highlight. Images
    // are blended for disabled rows and for selected ones in a focused list.
    if (!IsEnabled()) {
        text = SystemColour(wxSYS_COLOUR_GRAYTEXT);
        background = SystemColour(wxSYS_COLOUR_BTNFACE);
        blended = true;
    } else if (!row.selected) {
        text = SystemColour(wxSYS_COLOUR_WINDOWTEXT);
        background = SystemColour(m_rules.readOnly ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_WINDOW);
    } else if (focus) {
        text = SystemColour(m_rules.readOnly ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_HIGHLIGHTTEXT);
        background = SystemColour(wxSYS_COLOUR_HIGHLIGHT);
        blended = true;
    } else {
        text = SystemColour(wxSYS_COLOUR_WINDOWTEXT);
        background = SystemColour(wxSYS_COLOUR_BTNFACE);
    }
    const wxRect rowRect = RowRect(item);
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rowRect);
    dc.SetTextForeground(text);
    dc.SetTextBackground(background);
    if (m_checkBoxes)
        DrawStateImage(dc, CheckBoxRect(item), item);
    DrawItemImage(dc, IconRect(item), item, blended);
    const wxRect label = LabelRect(item);
    DrawCellText(dc, label, item, 0, kColumnLeft);
    // GetRight() is the last pixel inside, so the next cell starts one further. The remaining
    // cells follow side by side by their header widths.
    int left = label.GetRight() + 1;
    for (int c = 1; c < GetColumnCount(); ++c) {
        const wxRect cell(left, rowRect.y, GetColumnWidth(c), rowRect.height);
        DrawCellText(dc, cell, item, c, m_header->GetColumnFormat(c));
        left += cell.width;
    }
    if (item == m_focused && focus) {
        const wxRect focusRect(label.x, label.y, rowRect.GetRight() - label.x + 1, label.height);
        wxRendererNative::Get().DrawFocusRect(m_body, dc, focusRect);
    }
}

// Shortens the text to the cell with the same DC that draws it, so the measured and drawn widths
// agree. The path column has its own way of shortening.
void CXListCtrl::DrawCellText(wxDC& dc, const wxRect& rect, int item, int column, int format)
{
    const CellMeasure measure = [&dc](const std::wstring& t) { return dc.GetTextExtent(t).x; };
    const SCellText cell = column == m_pathColumn
                               ? ShortenPathCellText(GetItemText(item, column), rect.width, format, measure)
                               : ShortenCellText(GetItemText(item, column), rect.width, format, measure);
    wxDCClipper clip(dc, rect);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const int y = rect.y + 1;
    const int width = dc.GetTextExtent(cell.text).x;
    // The format returned with the shortened text decides the place. For a cell at x = 100, 80
    // wide, with a text of 30 and characters of 7, left gives 102, right gives 180 - 7 - 1 - 30 =
    // 142 and centre gives 125.
    int x = rect.x + 2;
    if (cell.format == kColumnRight)
        x = std::max(0, rect.GetRight() + 1 - dc.GetCharWidth() - 1 - width);
    else if (cell.format == kColumnCentre)
        x = rect.x + (rect.width - width) / 2;
    dc.DrawText(cell.text, x, y);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void CXListCtrl::DrawItemImage(wxDC& dc, const wxRect& rect, int item, bool blended)
{
    const int image = m_items[size_t(item)].image;
    // A row without a valid image index draws nothing, but its label stays aligned with the
    // others, as IconRect reserves the room whenever the list has images.
    if (image < 0 || image >= m_smallImages.GetImageCount() || rect.width == 0)
        return;
    wxBitmap bitmap = m_smallImages.GetBitmap(image);
    if (blended) {
        // Half way to the highlight, as the system blends a selected image.
        wxImage picture = bitmap.ConvertToImage();
        const wxColour highlight = SystemColour(wxSYS_COLOUR_HIGHLIGHT);
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                picture.SetRGB(x, y, (picture.GetRed(x, y) + highlight.Red()) / 2,
                               (picture.GetGreen(x, y) + highlight.Green()) / 2,
                               (picture.GetBlue(x, y) + highlight.Blue()) / 2);
        bitmap = wxBitmap(picture);
    }
    // Centred in the row's height: a row of 18 puts the 16-pixel image 1 pixel down.
    dc.DrawBitmap(bitmap, rect.x, rect.y + (rect.height - kImageSize) / 2, true);
}

void CXListCtrl::DrawStateImage(wxDC& dc, const wxRect& rect, int item)
{
    // In the owner's image list, 0 is the unchecked and 1 the checked picture.
    const int image = GetCheck(item) ? 1 : 0;
    if (image < m_stateImages.GetImageCount()) {
        dc.DrawBitmap(m_stateImages.GetBitmap(image), rect.x, rect.y, true);
        return;
    }
    // No state images of the owner's: the toolkit's check box.
    int flags = GetCheck(item) ? int(wxCONTROL_CHECKED) : 0;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawCheckBox(m_body, dc, wxRect(rect.x, rect.y, kImageSize, kImageSize), flags);
}

void CXListCtrl::OnPaintBody(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_body);
    // Shifts the DC's origin by the scroll position, which lets DrawItem use the unscrolled
    // rectangles of RowRect. It must come before any drawing.
    m_body->DoPrepareDC(dc);
    dc.SetFont(GetFont());
    dc.SetBackground(wxBrush(m_body->GetBackgroundColour()));
    dc.Clear();
    for (int item = 0; item < GetItemCount(); ++item)
        DrawItem(dc, item);
}

void CXListCtrl::OnBodyLeftDown(wxMouseEvent& event)
{
    m_body->SetFocus();
    // Hit testing works in unscrolled coordinates, so the scroll position is added to the mouse
    // point here.
    const wxPoint point = m_body->CalcUnscrolledPosition(event.GetPosition());
    const uint32_t modifiers = (event.ShiftDown() ? kModifierShift : 0u) | (event.ControlDown() ? kModifierControl : 0u);
    ClickAt(point, modifiers, double(wxGetLocalTimeMillis().GetValue()));
}

void CXListCtrl::OnBodyLeftDouble(wxMouseEvent& event)
{
    if (m_rules.LeftDoubleClick().action != CListClickRules::EAction::Default)
        return;
    const wxPoint point = m_body->CalcUnscrolledPosition(event.GetPosition());
    // A double click below the last row also sends the event, with item -1.
    Notify(wxEVT_LIST_ITEM_ACTIVATED, HitTestCell(point).first);
    event.Skip();
}

// Lets the rules end or post an edit, but changes no selection here.
void CXListCtrl::OnBodyRightDown(wxMouseEvent& event)
{
    const auto outcome = m_rules.RightClick(true);
    if (outcome.post)
        PostEdit(outcome.post->first, outcome.post->second);
    if (outcome.action == CListClickRules::EAction::Default)
        event.Skip();
}

void CXListCtrl::OnBodyKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // The body's wxWANTS_CHARS style brings Tab here as well; it is passed on and does not reach
    // PressKey.
    if (key == WXK_TAB) {
        event.Skip();
        return;
    }
    // Ctrl+A selects every row.
    if (event.ControlDown() && (key == 'A' || key == 'a')) {
        SelectAll(true);
        return;
    }
    PressKey(key, event.ShiftDown());
}

void CXListCtrl::OnScroll(wxScrollWinEvent& event)
{
    EndEditForEvent();
    event.Skip();
}

void CXListCtrl::LayOutChildren()
{
    // Before Create has made the header there is nothing to lay out.
    if (!m_header)
        return;
    const wxSize client = GetClientSize();
    // A visible companion stands above the header, as wide as the list.
    int top = 0;
    if (wxWindow* companion = m_header->GetCompanion(); companion && companion->IsShown()) {
        top = companion->GetSize().y;
        companion->SetSize(0, 0, client.x, top);
    }
    // The body gets what is left: in a client height of 300, a companion of 24 and a header of 26
    // put it at y = 50 with 250 pixels. A list too low gives it 0.
    const int headerHeight = m_header->GetBestSize().y;
    m_header->SetSize(0, top, client.x, headerHeight);
    m_body->SetSize(0, top + headerHeight, client.x, std::max(0, client.y - top - headerHeight));
}

// The width is the sum of the columns and the height is the row count times the row height; scroll
// bars and ranges follow from both.
void CXListCtrl::UpdateVirtualSize()
{
    int width = 0;
    for (const int w : m_header->GetColumnWidths())
        width += w;
    m_body->SetVirtualSize(width, int(m_items.size()) * RowHeight());
}

int CXListCtrl::GetHorizontalScroll() const
{
    return m_body->CalcUnscrolledPosition(wxPoint(0, 0)).x;
}

void CXListCtrl::ScrollHorizontally(int x)
{
    EndEditForEvent();
    // Scroll counts in units, so the position is rounded down to a step: 30 / 8 = 3, which is 24
    // pixels. The -1 leaves the vertical position alone.
    m_body->Scroll(std::max(0, x) / kHorizontalStep, -1);
}

void CXListCtrl::FitColumnsToTexts()
{
    const int count = GetColumnCount();
    if (!m_header || count == 0)
        return;
    wxClientDC dc(m_body);
    dc.SetFont(GetFont());
    // Titles are measured with the header's own font, which may differ from the font of the rows.
    wxClientDC headerDc(m_header);
    headerDc.SetFont(m_header->GetFont());
    // The header's title, its margins and the sort mark; the narrowest
    // column made.
    constexpr int kHeaderMargins = 28;
    constexpr int kMinimumColumn = 24;
    // The row's check box and image stand before column 0's text.
    const int labelLeft = GetItemCount() > 0 ? LabelRect(0).x - RowRect(0).x : 0;
    std::vector<int> titles(static_cast<size_t>(count)), texts(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        const int format = m_header->GetColumnFormat(c);
        titles[size_t(c)] = headerDc.GetTextExtent(m_header->GetColumn(unsigned(c)).GetTitle()).x + kHeaderMargins;
        int cells = 0;
        for (int item = 0; item < GetItemCount(); ++item)
            cells = std::max(cells, dc.GetTextExtent(wxString(GetItemText(item, c))).x);
        texts[size_t(c)] = std::max(kMinimumColumn, CellWidthForText(cells, format) + (c == 0 ? labelLeft : 0));
    }
    // Nothing gives way: a cut title ("Ty...") names no column and a cut
    // edition or scale says nothing. Rows wider than the list scroll across.
    std::vector<int> needed(static_cast<size_t>(count));
    for (size_t c = 0; c < needed.size(); ++c)
        needed[c] = std::max(titles[c], texts[c]);
    // Passing needed for both arguments makes the needed widths the lower bound as well.
    const std::vector<int> widths = FitColumnWidths(needed, needed, m_body->GetClientSize().x);
    // Set directly on the header, so that the virtual size is worked out once after the loop and
    // not for each column.
    for (int c = 0; c < count; ++c)
        m_header->SetColumnWidth(c, widths[size_t(c)]);
    // A list made larger gives the cut texts their room back first.
    m_fittedToTexts = true;
    UpdateVirtualSize();
    m_body->Refresh();
}

void CXListCtrl::StretchLast()
{
    if (!m_stretchLastColumn || !m_header || GetColumnCount() == 0)
        return;
    // The body's client width already excludes a visible vertical scroll bar. No value means the
    // last column keeps its width.
    if (const std::optional<int> width = StretchLastColumn(m_body->GetClientSize().x, m_header->GetColumnWidths()))
        SetColumnWidth(GetColumnCount() - 1, *width);
}

void CXListCtrl::OnSize(wxSizeEvent& event)
{
    EndEditForEvent();
    // The children are placed first, because both ways of setting widths read the body's new
    // client size.
    LayOutChildren();
    if (m_fittedToTexts)
        FitColumnsToTexts();
    else
        StretchLast();
    event.Skip();
}

// Receives the limited width that OnEndResize posted: the column is in the extra long and the
// width in the int. If the columns were replaced meanwhile, the header ignores an index that no
// longer exists. Other messages are passed on.
void CXListCtrl::OnAppMessage(wxCommandEvent& event)
{
    if (uint32_t(event.GetId()) == kMsgSetColumnWidth)
        SetColumnWidth(int(event.GetExtraLong()), event.GetInt());
    else
        event.Skip();
}

} // namespace mfcx
