// What the datum and grid page and its two dialogs decide, apart from their
// windows: the page's entries (one per file to install, with the datum, the
// grid and how much the file needs a grid), the rows its list shows, the
// wizard buttons and status line, which selections may get a datum or a
// grid, the check on Next that every grid belongs to its file's datum, and
// what the datum and grid dialogs offer from the formatter database.
//
// The page's window (wizard/WizPage_Datum.h) applies these; the tests run
// them without a display. Files are opened again at every refresh, so the
// entries always start from what the wizard holds.
#pragma once

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFormatterDB.h>
#include <mfcx/ListCtrlRules.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace geotiffui {

using DatumPtr = std::shared_ptr<const dag::CHorDatum>;
using GridPtr = std::shared_ptr<dag::CLatLonFmtGrid>;

// How much a file needs a grid.
enum : int32_t {
    kGridNotNeeded = 0, // the image is geographic
    kGridOptional = 1,  // the file could not tell
    kGridRequired = 2,  // the image is projected
};

// One file of the page.
struct SEntry {
    DatumPtr datum;                  // empty when not known
    int32_t gridNeed = kGridOptional;
    GridPtr grid;                    // empty when not known
};

// What the page and the wizard exchange for one file; either may be empty.
struct SDatumAndGrid {
    DatumPtr datum;
    GridPtr grid;
};

// Both keyed by the file path, ordered by plain code-unit comparison.
using EntryMap = std::map<std::wstring, SEntry>;
using DatumAndGridMap = std::map<std::wstring, SDatumAndGrid>;

// The list's columns.
enum : int { kColumnName = 0, kColumnDatum = 1, kColumnGrid = 2, kColumnCitation = 3, kColumnCount = 4 };
const std::vector<mfcx::SColumnDescription>& DatumPageColumns();

// The grid column of a file that needs no grid.
extern const wchar_t* const kNotApplicable;
// The page's own texts, translated each time they are asked for.
std::wstring NotKnownText();
std::wstring NotKnownOptionalText();
std::wstring IncompleteStatusText();
std::wstring MixedDatumsText();

// What opening a file tells the page: the grid need from the coordinate
// model (projected 2, geographic 0, else 1) and the file's own datum code.
// A file that cannot be opened gives need 1 and no citation, silently.
struct SFileFacts {
    int32_t gridNeed = kGridOptional;
    std::wstring citation;
};
SFileFacts ReadFileFacts(const std::wstring& path);

class CDatumPageModel {
public:
    using Row = std::array<std::wstring, kColumnCount>;

    // The entries made afresh from the wizard's files, each file opened
    // once; listed are the files without a datum, those needing a grid they
    // lack, or every file when showAll is set. Rows follow the map's order.
    void Refresh(const DatumAndGridMap& files, bool showAll);
    void Clear();

    const EntryMap& GetEntries() const { return m_entries; }
    const std::vector<Row>& GetRows() const { return m_rows; }

    // Every entry (listed or not) has a datum, and a grid when it requires
    // one. An empty page is complete.
    bool IsComplete() const;
    // Back alone while incomplete, Back and Next once complete.
    uint32_t GetWizardButtons() const;
    std::wstring GetStatusText(const std::wstring& completionText) const;

    // selected: row indices in ascending order.
    bool CanSetDatum(const std::vector<int>& selected) const { return !selected.empty(); }
    // The selected rows that show a datum and a grid column other than "n/a".
    std::vector<int> GetGridCandidates(const std::vector<int>& selected) const;

    // The datum for every selected row; the entries' grids stay.
    void SetDatum(const std::vector<int>& selected, const DatumPtr& datum);

    // What a grid choice for a selection needs: the rows to change and the
    // code of the first datum met (empty when none has one). Refused when
    // two selected entries have datums of different codes.
    struct SGridRequest {
        bool refused = false;
        std::wstring datumCode;
        std::vector<int> rows;
    };
    SGridRequest PrepareGrid(const std::vector<int>& selected) const;
    // The grid for those rows, also for entries that need none.
    void SetGrid(const std::vector<int>& rows, const GridPtr& grid);

    // The message that stops Next: the grids (by name, each once) that
    // belong to a datum other than their file's. Empty when all belong.
    std::wstring ValidationMessage() const;
    // Every entry's path, datum and grid, for the wizard.
    DatumAndGridMap GetChoices() const;

private:
    SEntry* EntryOfRow(int row);
    const SEntry* EntryOfRow(int row) const;
    void ShowEntry(Row& row, const SEntry& entry) const;

    EntryMap m_entries;
    std::vector<Row> m_rows;
};

// The datum dialog's offer: the database's datums in its order, each long
// name once (the first datum holding it), then a new WGS84 datum, always.
std::vector<DatumPtr> DatumsToOffer(const dag::CLatLonFormatterDB& database);
// The text a datum is listed and shown by (its long name).
std::wstring DatumListText(const dag::CHorDatum& datum);
// The grid dialog's offer: the database's grids for the datum code, each
// once; those that accept the code when any does, else every grid.
std::vector<GridPtr> GridsToOffer(const dag::CLatLonFormatterDB& database, const std::wstring& datumCode);

} // namespace geotiffui
