// The cell manager's table: one row per cell of the SENC with its name,
// installed edition, withdrawal, navigational purpose, scale, description,
// dates and region, sortable by any column. Each row's item data is its row
// number, which the row table maps to the cell; texts and order come from
// the SENC's directory entries (senc/CellsListRules.h). While a refill runs
// the owner hears of no selection changes.
#pragma once

#include "senc/CellsListRules.h"
#include "senc/Senc.h"

#include <mfcx/XListCtrl_Sort.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/InterestSubject.h>

#include <memory>
#include <optional>
#include <vector>

namespace pvcui {
class CLatLonFormatterDB;
}

namespace s57ui {

class CCellsListCtrl : public mfcx::CXListCtrl_Sort,
                       public qvx::CInterestObserver<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    CCellsListCtrl(std::shared_ptr<pvcui::CLatLonFormatterDB> latLon,
                   std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTime, bool checkBoxes = false);
    ~CCellsListCtrl() override;

    // Makes the window with the ten columns and registers with the display
    // palette.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The SENC whose directory entries the rows show (not owned).
    void SetSource(const s57::CSenc* senc) { m_senc = senc; }
    // Empties the list and adds one row per cell of the walk, then sorts by
    // the current keys; each column is sized to its title and its texts.
    void Refill(s57::CSenc::CCellIterator& cells);
    // The cells of the selected rows in list order (rows whose cell left the
    // directory are skipped).
    std::vector<s57::SCellIdentifier> GetSelectedCells() const;
    std::wstring GetCellText(const s57::CCellDirectoryEntry& entry, int column) const;

    // The texts of the date columns again when the date-time settings
    // changed, of the Region when the lat/lon format did; the columns are
    // sized to the new texts.
    void RefreshDateColumns();
    void RefreshRegionColumn();
    // Sets every row's flag and check.
    void CheckAll();

    const CCellRowTable& GetRows() const { return m_rows; }
    bool IsRefilling() const { return m_refilling > 0; }

    void OnSubjectChanged(int hint) override;

protected:
    int CompareItems(int dataIndex, uintptr_t a, uintptr_t b) override;

private:
    void AddRow(const s57::SCellIdentifier& cell);
    void SetRowTexts(int item, const std::vector<int>& columns);
    std::shared_ptr<const s57::CCellDirectoryEntry> EntryOfRow(uintptr_t row) const;
    void OnSelectionChange(wxListEvent& event);
    void Unregister();

    std::shared_ptr<pvcui::CLatLonFormatterDB> m_latLon;
    std::shared_ptr<pvcui::CDateTimeFormatterDB> m_dateTime;
    const s57::CSenc* m_senc = nullptr;
    bool m_checkBoxes = false;
    CCellRowTable m_rows;
    int m_refilling = 0;
    std::optional<pvcui::CDateTimeFormatterDB::CSettings> m_dateSettings;
    int m_latLonFormat = -1;
    bool m_registered = false;
};

} // namespace s57ui
