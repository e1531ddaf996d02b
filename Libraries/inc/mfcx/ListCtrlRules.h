// The rules of the wizard pages' report list and its header, without
// windows: columns scaled to the room, per-column width limits, cell texts
// shortened with "...", the cell under a point, the clicks that ask the
// owner to edit a cell or to end an open edit, the keys a read-only list
// swallows and the stretched last column. The list window applies them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mfcx {

// Column formats (the list view's alignment values).
constexpr int kColumnLeft = 0;
constexpr int kColumnRight = 1;
constexpr int kColumnCentre = 2;

// A column description: alignment 1 centre, 2 right, any other left.
struct SColumnDescription {
    std::wstring title;
    int alignment = 0;
    int width = 0;
};

// A column record: its identifier in the list's column map (-1 none);
// limits -1 are none.
struct SColumnRecord {
    int id = -1;
    std::wstring title;
    int format = kColumnLeft;
    int width = 0;
    int minWidth = -1;
    int maxWidth = -1;
};

// The identifier of each column position, in display order. A position
// beyond the map, or one whose record gave none, has no identifier (-1).
class CColumnMap {
public:
    void Assign(std::vector<int> identifiers) { m_ids = std::move(identifiers); }
    int GetColumnId(int position) const;
    // The first position with the identifier, or -1.
    int FindColumn(int identifier) const;
    const std::vector<int>& Identifiers() const { return m_ids; }

private:
    std::vector<int> m_ids;
};
std::vector<int> ColumnIdsOf(const std::vector<SColumnRecord>& records);

// The header's sort mark: one column at most carries it, up or down.
class CSortMark {
public:
    // Puts the mark on the column; the column that carried it before and
    // must lose it, when another did.
    std::optional<int> Put(int column, bool ascending);
    int Column() const { return m_column; }
    bool Ascending() const { return m_ascending; }

private:
    int m_column = -1;
    bool m_ascending = true;
};

// The sort keys of a sortable list: (column, data index) pairs, the first
// the primary key, and each column's own direction. A column whose data
// index is -1 has no key and is never compared.
class CListSortKeys {
public:
    struct SKey {
        int column = 0;
        int dataIndex = 0;
        friend bool operator==(const SKey&, const SKey&) = default;
    };
    // Compares two rows' item data by one data index, ascending.
    using Compare = std::function<int(int dataIndex, uintptr_t a, uintptr_t b)>;

    // One key per column with a data index, in column order; the columns
    // known before keep their direction, new ones sort ascending.
    void Init(const std::vector<int>& dataIndices);
    // A click on a column header: the primary column turns round, a column
    // with a key becomes primary (the others keep their order), any other
    // column changes nothing.
    void Click(int column);
    // The first key that tells the rows apart decides, in its column's
    // direction; 0 when none does.
    int CompareRows(uintptr_t a, uintptr_t b, const Compare& compare) const;

    const std::vector<SKey>& Keys() const { return m_keys; }
    bool IsAscending(int column) const;
    // The primary key's column, -1 without keys.
    int PrimaryColumn() const { return m_keys.empty() ? -1 : m_keys.front().column; }

private:
    std::vector<SKey> m_keys;
    std::vector<bool> m_ascending; // by column
};

// The column format for a description's alignment.
int ColumnFormatOfAlignment(int alignment);
std::vector<SColumnRecord> ColumnRecordsOf(const std::vector<SColumnDescription>& descriptions);

// The room for the columns: the window width less the vertical scroll bar
// and two borders per column.
int ColumnRoom(int windowWidth, int scrollBarWidth, int count, int borderWidth);
// The widths scaled in proportion to fill the room; never below the given
// widths, and kept as given when they add up to 0.
std::vector<int> ScaleColumnWidths(const std::vector<int>& widths, int room);

// The header's width limits per column (-1 none; the vectors grow with 0).
class CColumnLimits {
public:
    void Set(int column, int minimum, int maximum);
    int Minimum(int column) const;
    int Maximum(int column) const;
    // The width a column dragged to width is set back to, or none.
    std::optional<int> Clamp(int column, int width) const;

private:
    std::vector<int> m_min;
    std::vector<int> m_max;
};

// A cell's shortened text and how it is drawn.
struct SCellText {
    std::wstring text;
    int format = kColumnLeft; // a shortened text is always left aligned
    bool shortened = false;
};
using CellMeasure = std::function<int(const std::wstring& text)>;
// The room of a cell's text: width - 4, for right-aligned cells also less a
// tenth of the width.
int CellTextRoom(int cellWidth, int format);
SCellText ShortenCellText(const std::wstring& text, int cellWidth, int format, const CellMeasure& measure);
// The same for a path: its start gives way ("...images/chart.tif"), since
// its end names the file.
SCellText ShortenPathCellText(const std::wstring& path, int cellWidth, int format, const CellMeasure& measure);

// The column of a point in a row: right of the label's left edge, inside
// the label column 0, further right the column whose accumulated width holds
// it; none beyond the last column. Widths are those of every column.
std::optional<int> HitTestColumn(int x, int labelLeft, int labelRight, const std::vector<int>& widths);

// The stretched last column's width for a client width, or none when it
// stays.
std::optional<int> StretchLastColumn(int clientWidth, const std::vector<int>& widths);

// The cell width whose text room (CellTextRoom) holds a text of textWidth.
int CellWidthForText(int textWidth, int format);
// Columns sized to their texts in a client width: each column gets the
// width its texts need; when they need more than there is, the widest
// columns give up the excess, none below its minimum (its title's width);
// what is left over goes to the last column (the stretch rule).
std::vector<int> FitColumnWidths(const std::vector<int>& needed, const std::vector<int>& minimum, int clientWidth);

// The edit messages' first parameter.
constexpr uintptr_t kEditEndOutside = 0;
constexpr uintptr_t kEditEnd = 1;
inline uintptr_t EditRequest(int column) { return uintptr_t(column) * 65536 + 2; }

// The clicks and keys of the list, with the edit cell and the last click.
class CListClickRules {
public:
    struct SClick {
        double timeMs = 0;           // when the click happened
        bool shiftOrCtrl = false;
        std::optional<int> item;     // the item under the point
        std::optional<int> column;   // the cell's column, none when not on a cell
        bool rowSelected = false;
        int selectedCount = 0;
        std::optional<int> selectedRow; // the single selected row
        bool onCheckBox = false;     // inside the item's check-box rectangle
        bool onListItself = true;    // not on a child of the parent over the list
    };
    enum class EAction {
        Default,          // the toolkit's handling
        Swallow,          // nothing happens
        ToggleCheck,
        ClearSelection,
    };
    struct SOutcome {
        EAction action = EAction::Default;
        std::optional<std::pair<uintptr_t, intptr_t>> post; // (wParam, lParam) to the owner
    };

    // The owner's settings and the list's look.
    bool editMessage = false;
    bool editing = false;
    // Clicks on the selected row no longer ask for an edit.
    bool editingDisabled = false;
    bool readOnly = false;
    bool checkBoxes = false;
    bool ownerDrawn = true;
    double doubleClickMs = 500;

    SOutcome LeftClick(const SClick& click);
    // Switches the edit requests off or on; switching them off forgets the
    // cell a click chose for editing.
    void SetEditingDisabled(bool disabled);
    SOutcome LeftDoubleClick() const;
    SOutcome RightClick(bool onListItself) const;
    // A key: Space swallowed when read-only; other keys end an open edit.
    SOutcome KeyDown(bool isTabShiftOrCtrl, bool isSpace) const;
    // Scrolling, header tracking or clicks, or a resize: an open edit ends.
    SOutcome EndEditEvent() const;

    int EditItem() const { return m_editItem; }
    int EditColumn() const { return m_editColumn; }
    std::optional<double> LastClick() const { return m_lastClick; }

private:
    bool EditOpen() const { return editMessage && editing; }
    int m_editItem = -1;
    int m_editColumn = -1;
    std::optional<double> m_lastClick;
};

} // namespace mfcx
