// The cell manager's list without windows: the groups it shows, its ten
// columns, the text of a directory entry in each, the order of two entries
// by a column (ascending; the list applies the direction) and the table
// from row numbers to cells.
#pragma once

#include <s57/store/CellDirectory.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pvcui {
class CDateTimeFormatterDB;
class CLatLonFormatterDB;
} // namespace pvcui

namespace s57ui {

enum ECellColumn : int {
    kColumnCell = 0,
    kColumnEdition = 1,
    kColumnWithdrawn = 2,
    kColumnNavPurpose = 3,
    kColumnScale = 4,
    kColumnDescription = 5,
    kColumnCorrectedTo = 6,
    kColumnLastUpdatedOn = 7,
    kColumnBaseIssueDate = 8,
    kColumnRegion = 9,
    kCellColumnCount = 10,
};

// A column of the list: its title, alignment (0 left, 1 right, 2 centre,
// the list's column formats) and width in pixels.
struct SCellColumn {
    ECellColumn column;
    const wchar_t* title;
    int format;
    int width;
};
const std::array<SCellColumn, kCellColumnCount>& CellColumns();

// The column's title, through the text hook.
std::wstring CellColumnTitle(int column);

// The entry's text in the column (empty for a column outside the ten).
// Corrected To and Base Issue Date are shown in UTC, Last Updated On in the
// date-time database's own zone, the Region with the lat/lon database's
// current formatter.
std::wstring CellColumnText(const s57::CCellDirectoryEntry& entry, int column,
                            const pvcui::CLatLonFormatterDB& latLon, pvcui::CDateTimeFormatterDB& dateTime);

// Negative, 0 or positive as a comes before, with or after b in the column,
// ascending; the Region by its text with the lat/lon database's current
// formatter.
int CompareCellEntries(const s57::CCellDirectoryEntry& a, const s57::CCellDirectoryEntry& b, int column,
                       const pvcui::CLatLonFormatterDB& latLon);

// The groups (ordering keys) the list shows of those a SENC holds: all but
// the first of the world map (product 25).
std::vector<uint16_t> CellManagerGroups(std::vector<uint16_t> keys);

// Row numbers (the rows' item data) and the cells they stand for, both ways
// hashed. Numbers start at 0 after Clear and grow by one per row.
class CCellRowTable {
public:
    struct SRow {
        s57::SCellIdentifier identifier;
        bool flag = true;
    };

    void Clear();
    // The new row's number.
    uint32_t Add(const s57::SCellIdentifier& identifier);
    // The row of a number, null for a number not handed out.
    const SRow* Find(uint32_t row) const;
    SRow* Find(uint32_t row);
    // The row number of a cell, -1 when it has none.
    int64_t RowOf(const s57::SCellIdentifier& identifier) const;
    size_t Size() const { return m_rows.size(); }
    void SetAllFlags();

private:
    // FNV-1a over the number's four bytes.
    struct SRowHash {
        size_t operator()(uint32_t row) const;
    };
    struct SCellHash {
        size_t operator()(const s57::SCellIdentifier& id) const;
    };
    std::unordered_map<uint32_t, SRow, SRowHash> m_rows{8};
    std::unordered_map<s57::SCellIdentifier, uint32_t, SCellHash> m_numbers{8};
    uint32_t m_next = 0;
};

} // namespace s57ui
