// What the image selection page decides, apart from its window: the search
// of a source folder for images and panel files (run on the folder
// control's check thread), one entry per image with its listed facts, the
// rows' texts, their sort order, which rows are highlighted with the
// selection, the page's bottom line and the image groups that the
// selection becomes. The page (wizard/GeoTiffWizSheet.h) stands on these;
// the tests run them without a display.
#pragma once

#include "geotiff/GeoTiffWizard.h"

#include <file/FileName.h>
#include <mfcx/ListCtrlRules.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace env {
class CExceptionBase;
}

namespace rasui {

// The files a check found: the ".tif" and ".gml" files of the folder and
// its sub-folders. Answers "Installable data (GeoTIFF)", also when nothing
// was found; when cancelled, an empty text and nothing in found.
std::wstring ScanGeoTiffFolder(const file::CFolderName& folder, const std::atomic<bool>& cancel,
                               std::vector<file::CFileName>& found);

// The listed facts of one image.
struct SImageEntry {
    std::wstring path;
    std::wstring projection;
    int scale = 10000;
    int width = 1000;
    int height = 1000;
    int dpi = 96;
    std::wstring datum;
    bool datumNeeded = false;
    // The panel file ("..._all.gml") listing the image, and whether it is
    // there (looked at once, when the list is filled).
    std::wstring panelFile;
    bool panelFileFound = false;
    bool notInstallable = false;
    std::wstring problem;
};

class CGeoTiffSelectList {
public:
    static constexpr size_t kColumns = 8;

    // Sorted by the columns in their order, all ascending.
    CGeoTiffSelectList();
    struct SColumn {
        const wchar_t* title;
        int alignment; // 2 right, 0 left
        int width;
    };
    static const std::array<SColumn, kColumns>& Columns();

    // Called for a selected row that cannot be collected, inside its catch,
    // with whether more selected rows follow; true goes on with them.
    using OnFailure = std::function<bool(const env::CExceptionBase& failure, bool moreFollow)>;

    // One entry per ".tif" file found, in the order found, each image
    // opened once; the panel files ("_all.gml") tell which images they
    // list. With the debug setting "TIFF Metadata Dump file" each image's
    // path and its metadata go to that file.
    void Fill(const std::vector<file::CFileName>& found);
    void Clear() { m_entries.clear(); }
    const std::vector<SImageEntry>& GetEntries() const { return m_entries; }
    static std::wstring CellText(const SImageEntry& entry, size_t column);

    // A header click: the primary column turns round; another column comes
    // first with its direction kept.
    void ClickColumn(size_t column);
    // The columns in sort priority, the primary first.
    std::vector<size_t> GetSortOrder() const;
    bool IsDescending(size_t column) const { return !m_keys.IsAscending(int(column)); }
    // Negative, 0 or positive as entry a sorts before, with or after b.
    int Compare(size_t a, size_t b) const;
    static int CompareColumn(const SImageEntry& a, const SImageEntry& b, size_t column);
    // Every entry index in sort order.
    std::vector<size_t> SortedEntries() const;

    // The cell background of an entry's row: highlighted when it is
    // selected while the list lacks the focus, or when, not selected, it
    // shares its panel file and chart name with a selected entry.
    bool IsHighlighted(size_t entry, bool selected, bool listHasFocus,
                       const std::vector<size_t>& selectedEntries) const;

    // At least one selected entry can be installed.
    bool IsInstallable(const std::vector<size_t>& selected) const;
    bool IsDatumNeeded(const std::vector<size_t>& selected) const;
    // The bottom line for a selection (empty without rows).
    std::wstring BottomLine(const std::vector<size_t>& selected) const;
    // The selected entries (in row order) as image groups: the rows of one
    // panel file and chart name together, read from the panel file; any
    // other image a group of its own. Red rows are skipped.
    GeoTiffImageGroups TakeSelection(const std::vector<size_t>& selected, const OnFailure& onFailure) const;

private:
    std::vector<SImageEntry> m_entries;
    mfcx::CListSortKeys m_keys;
};

} // namespace rasui
