/*
 * Holds the decisions of a list control: column widths, shortened cell texts, column hits, the
 * reaction to clicks and keys, and sort order. The functions work on values passed in and return a
 * result for the caller to apply. CListClickRules keeps the time of the last click and the cell
 * being edited between calls, and answers with an action plus an optional message. CListSortKeys
 * needs Init before Click, since Init builds both the keys and the per-column directions that
 * Click changes.
 */
#include <mfcx/ListCtrlRules.h>

#include <algorithm>
#include <numeric>

namespace mfcx {

int ColumnFormatOfAlignment(int alignment)
{
    if (alignment == 1)
        return kColumnCentre;
    if (alignment == 2)
        return kColumnRight;
    // Every other value, not just one particular code, falls back to left.
    return kColumnLeft;
}

std::vector<SColumnRecord> ColumnRecordsOf(const std::vector<SColumnDescription>& descriptions)
{
    std::vector<SColumnRecord> records;
    records.reserve(descriptions.size());
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const auto& d = descriptions[i];
        // The id is the column's position in the descriptions, so reordering them changes the ids.
        records.push_back({int(i), d.title, ColumnFormatOfAlignment(d.alignment), d.width, -1, -1});
    }
    return records;
}

int ColumnRoom(int windowWidth, int scrollBarWidth, int count, int borderWidth)
{
    // Each column costs a border on both sides: 500 wide with a 17 bar, 3 columns and border 1
    // leaves 500 - 17 - 6 = 477. The result can be negative for a narrow window.
    return windowWidth - scrollBarWidth - count * 2 * borderWidth;
}

std::vector<int> ScaleColumnWidths(const std::vector<int>& widths, int room)
{
    const int64_t total = std::accumulate(widths.begin(), widths.end(), int64_t(0));
    if (total <= 0)
        return widths; // nothing to scale by
    // Widths only grow. With less room than the total, including a negative room, the scale equals
    // the total and each width comes out unchanged.
    const int64_t scale = std::max<int64_t>(room, total);
    std::vector<int> scaled;
    scaled.reserve(widths.size());
    // The product is formed in 64 bits to avoid overflow. {100, 50} in a room of 300 becomes {200,
    // 100}; division drops fractions, so {10, 10, 10} in 100 gives three times 33 and leaves one
    // pixel over.
    for (const int w : widths)
        scaled.push_back(int(int64_t(w) * scale / total));
    return scaled;
}

void CColumnLimits::Set(int column, int minimum, int maximum)
{
    if (column < 0)
        return;
    if (size_t(column) >= m_min.size()) {
        m_min.resize(size_t(column) + 1, 0);
        m_max.resize(size_t(column) + 1, 0);
    }
    m_min[size_t(column)] = minimum;
    m_max[size_t(column)] = maximum;
}

int CColumnLimits::Minimum(int column) const
{
    return column >= 0 && size_t(column) < m_min.size() ? m_min[size_t(column)] : -1;
}

int CColumnLimits::Maximum(int column) const
{
    return column >= 0 && size_t(column) < m_max.size() ? m_max[size_t(column)] : -1;
}

// Returns a width only when the given one has to change. With limits 20 and 200, 250 gives 200, 10
// gives 20 and 100 gives nothing. A negative limit does not apply, and the maximum is tested
// first, so it wins where the two contradict each other.
std::optional<int> CColumnLimits::Clamp(int column, int width) const
{
    const int maximum = Maximum(column);
    const int minimum = Minimum(column);
    if (maximum >= 0 && width > maximum)
        return maximum;
    if (minimum >= 0 && width < minimum)
        return minimum;
    return std::nullopt;
}

int CellTextRoom(int cellWidth, int format)
{
    // Right-aligned cells give up a further tenth of their width: a cell of 100 has room for 86,
    // against 96 for the other formats.
    if (format == kColumnRight)
        return cellWidth - cellWidth / 10 - 4;
    return cellWidth - 4;
}

namespace {

// A text cut one character at a time, from its end or from its start, until
// it and "..." fit the cell's room.
SCellText ShortenCellTextFrom(const std::wstring& text, int cellWidth, int format, const CellMeasure& measure, bool keepEnd)
{
    const int room = CellTextRoom(cellWidth, format);
    if (measure(text) <= room)
        return {text, format, false};
    const int ellipsis = measure(L"...");
    std::wstring shown = text;
    // At least one character stays, so in a very narrow cell the result can still be wider than
    // the room. With room 60, characters of 10 and an ellipsis of 15, "abcdefgh" is cut until it
    // measures at most 45, giving "abcd..." or, with keepEnd, "...efgh".
    while (shown.size() >= 2 && measure(shown) > room - ellipsis) {
        if (keepEnd)
            shown.erase(0, 1);
        else
            shown.pop_back();
    }
    // A cut text is always shown left-aligned, though its room was worked out with the column's
    // own format.
    return {keepEnd ? L"..." + shown : shown + L"...", kColumnLeft, true};
}

} // namespace

SCellText ShortenCellText(const std::wstring& text, int cellWidth, int format, const CellMeasure& measure)
{
    return ShortenCellTextFrom(text, cellWidth, format, measure, false);
}

SCellText ShortenPathCellText(const std::wstring& path, int cellWidth, int format, const CellMeasure& measure)
{
    return ShortenCellTextFrom(path, cellWidth, format, measure, true);
}

// Column 0 is found by its label edges and widths[0] is not used; later columns are added on from
// labelRight. With edges 20 and 100 and a second width of 50, x = 21 to 99 is column 0, 100 to 149
// is column 1, and 20 or 150 hits nothing.
std::optional<int> HitTestColumn(int x, int labelLeft, int labelRight, const std::vector<int>& widths)
{
    if (x <= labelLeft)
        return std::nullopt;
    if (x < labelRight)
        return 0;
    int right = labelRight;
    for (size_t c = 1; c < widths.size(); ++c) {
        right += widths[c];
        if (x < right)
            return int(c);
    }
    return std::nullopt;
}

std::optional<int> StretchLastColumn(int clientWidth, const std::vector<int>& widths)
{
    if (widths.empty())
        return std::nullopt;
    const int others = std::accumulate(widths.begin(), widths.end() - 1, 0);
    // One pixel of the client width is left free, and the column never drops below 1. With 300 and
    // widths {100, 80, 50} the last becomes 300 - 180 - 1 = 119.
    const int width = std::max(1, clientWidth - others - 1);
    if (width == widths.back())
        return std::nullopt;
    return width;
}

int CellWidthForText(int textWidth, int format)
{
    int width = std::max(0, textWidth) + 4;
    // The inverse of CellTextRoom, found by stepping because its tenth is rounded down. A
    // right-aligned text of 100 starts at 104, which has room for only 90, and ends at 115: 115 -
    // 11 - 4 = 100.
    while (CellTextRoom(width, format) < textWidth)
        ++width;
    return width;
}

std::vector<int> FitColumnWidths(const std::vector<int>& needed, const std::vector<int>& minimum, int clientWidth)
{
    std::vector<int> widths = needed;
    if (widths.empty())
        return widths;
    const int room = clientWidth - 1;
    // A minimum above the needed width is lowered to it, so a floor never widens a column.
    const auto floorOf = [&](size_t c) { return c < minimum.size() ? std::min(minimum[c], needed[c]) : 0; };
    // The columns wider than a level are cut to it (never below their
    // floor): the total at that level.
    const auto totalAt = [&](int level) {
        int total = 0;
        for (size_t c = 0; c < needed.size(); ++c)
            total += needed[c] > level ? std::max(level, floorOf(c)) : needed[c];
        return total;
    };
    // Only the widest columns give way. Needs of {50, 200, 100} in a room of 250 lead to level 100
    // and widths {50, 100, 100}. If the floors alone exceed the room, the level ends at 0 and the
    // result stays too wide.
    if (std::accumulate(needed.begin(), needed.end(), 0) > room) {
        // The highest level at which everything fits, found by halving.
        int low = 0;
        int high = *std::max_element(needed.begin(), needed.end());
        while (low < high) {
            // Rounding up makes low = middle move forward when low and high are neighbours;
            // rounding down would loop forever.
            const int middle = (low + high + 1) / 2;
            if (totalAt(middle) <= room)
                low = middle;
            else
                high = middle - 1;
        }
        for (size_t c = 0; c < widths.size(); ++c)
            if (needed[c] > low)
                widths[c] = std::max(low, floorOf(c));
    }
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    // Pixels left over, from the level search or from small needs, go to the last column.
    if (total < room)
        widths.back() += room - total;
    return widths;
}

// The order of the tests decides: an open edit comes before read-only, then the check box, then
// selection, and last the start of an edit. An edit opens only on a cell whose row was already the
// single selected one, and only if the click is not the second half of a double click.
CListClickRules::SOutcome CListClickRules::LeftClick(const SClick& click)
{
    if (editing) {
        m_lastClick = click.timeMs;
        if (click.onListItself && editMessage)
            return {EAction::Swallow, std::pair<uintptr_t, intptr_t>{kEditEndOutside, 0}};
        return {EAction::Swallow, std::nullopt};
    }
    if (readOnly)
        return {EAction::Swallow, std::nullopt};
    if (checkBoxes && ownerDrawn && click.item && click.onCheckBox)
        return {EAction::ToggleCheck, std::nullopt};
    const bool onCell = click.item && click.column;
    if (click.shiftOrCtrl || !onCell || !click.rowSelected) {
        // A shift or ctrl click outside the cells is the one case here that leaves the last click
        // time alone.
        if (!(click.shiftOrCtrl && !onCell))
            m_lastClick = click.timeMs;
        if (ownerDrawn && !onCell && !click.shiftOrCtrl)
            return {EAction::ClearSelection, std::nullopt};
        return {EAction::Default, std::nullopt};
    }
    // The old time must be taken before it is overwritten. With doubleClickMs at 500 and a last
    // click at 1000, a click at 1400 is passed on as a possible double click, while one at 1600
    // can open the edit. No earlier click counts as slow.
    const std::optional<double> previous = m_lastClick;
    m_lastClick = click.timeMs;
    if (!editMessage || editingDisabled)
        return {EAction::Default, std::nullopt};
    const bool slow = !previous || click.timeMs - *previous > doubleClickMs;
    if (click.selectedCount == 1 && slow && click.selectedRow == click.item) {
        m_editItem = *click.item;
        m_editColumn = *click.column;
        return {EAction::Swallow, std::pair<uintptr_t, intptr_t>{EditRequest(m_editColumn), m_editItem}};
    }
    m_editItem = -1;
    m_editColumn = -1;
    return {EAction::Default, std::nullopt};
}

void CListClickRules::SetEditingDisabled(bool disabled)
{
    editingDisabled = disabled;
    // Disabling also forgets the remembered cell; enabling again does not bring it back.
    if (disabled) {
        m_editItem = -1;
        m_editColumn = -1;
    }
}

CListClickRules::SOutcome CListClickRules::LeftDoubleClick() const
{
    return {readOnly ? EAction::Swallow : EAction::Default, std::nullopt};
}

CListClickRules::SOutcome CListClickRules::RightClick(bool onListItself) const
{
    if (editing) {
        if (onListItself && editMessage)
            return {EAction::Swallow, std::pair<uintptr_t, intptr_t>{kEditEndOutside, 0}};
        return {EAction::Swallow, std::nullopt};
    }
    return {EAction::Default, std::nullopt};
}

CListClickRules::SOutcome CListClickRules::KeyDown(bool isTabShiftOrCtrl, bool isSpace) const
{
    // These keys pass through without ending an edit. Others, except a space in a read-only list,
    // reach EndEditEvent.
    if (isTabShiftOrCtrl)
        return {EAction::Default, std::nullopt};
    if (isSpace && readOnly)
        return {EAction::Swallow, std::nullopt};
    return EndEditEvent();
}

CListClickRules::SOutcome CListClickRules::EndEditEvent() const
{
    // The key still gets its default handling beside the end message, whereas a click during
    // editing is swallowed.
    if (EditOpen())
        return {EAction::Default, std::pair<uintptr_t, intptr_t>{kEditEnd, 0}};
    return {EAction::Default, std::nullopt};
}

int CColumnMap::GetColumnId(int position) const
{
    return position >= 0 && size_t(position) < m_ids.size() ? m_ids[size_t(position)] : -1;
}

int CColumnMap::FindColumn(int identifier) const
{
    // The reverse of GetColumnId. If an id occurs twice, the first position is returned.
    const auto found = std::find(m_ids.begin(), m_ids.end(), identifier);
    return found == m_ids.end() ? -1 : int(found - m_ids.begin());
}

std::vector<int> ColumnIdsOf(const std::vector<SColumnRecord>& records)
{
    std::vector<int> ids;
    ids.reserve(records.size());
    for (const SColumnRecord& r : records)
        ids.push_back(r.id);
    return ids;
}

// Returns the column whose old mark the caller has to remove: moving from 2 to 4 gives 2. Changing
// only the direction on the same column gives nothing.
std::optional<int> CSortMark::Put(int column, bool ascending)
{
    const int previous = m_column;
    m_column = column;
    m_ascending = ascending;
    if (previous >= 0 && previous != column)
        return previous;
    return std::nullopt;
}

void CListSortKeys::Init(const std::vector<int>& dataIndices)
{
    // Keys start again in column order, leaving out columns with index -1: {5, -1, 3} gives keys
    // for columns 0 and 2. Directions chosen earlier are carried over and new columns start
    // ascending.
    m_keys.clear();
    for (size_t i = 0; i < dataIndices.size(); ++i)
        if (dataIndices[i] != -1)
            m_keys.push_back({int(i), dataIndices[i]});
    // One direction per column (not per key: a column without a key would
    // shift the columns after it onto the wrong direction).
    std::vector<bool> ascending(dataIndices.size(), true);
    std::copy_n(m_ascending.begin(), std::min(m_ascending.size(), ascending.size()), ascending.begin());
    m_ascending = std::move(ascending);
}

void CListSortKeys::Click(int column)
{
    if (m_keys.empty())
        return;
    // Clicking the leading column reverses it. Another column moves to the front with its
    // direction kept, and the rest keep their order as tie-breakers: 0, 1, 2 becomes 2, 0, 1 after
    // a click on 2. A column without a key changes nothing.
    if (m_keys.front().column == column) {
        m_ascending[size_t(column)] = !m_ascending[size_t(column)];
        return;
    }
    const auto found = std::find_if(m_keys.begin(), m_keys.end(), [column](const SKey& k) { return k.column == column; });
    if (found != m_keys.end())
        std::rotate(m_keys.begin(), found, found + 1);
}

int CListSortKeys::CompareRows(uintptr_t a, uintptr_t b, const Compare& compare) const
{
    for (const SKey& key : m_keys) {
        const int r = compare(key.dataIndex, a, b);
        // The first key that tells the rows apart decides; later keys are asked only on a tie.
        if (r != 0)
            return IsAscending(key.column) ? r : -r;
    }
    return 0;
}

bool CListSortKeys::IsAscending(int column) const
{
    return column < 0 || size_t(column) >= m_ascending.size() || m_ascending[size_t(column)];
}

} // namespace mfcx
