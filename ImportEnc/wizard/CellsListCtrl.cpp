#include "wizard/CellsListCtrl.h"

#include <pvcui/LatLonFormatterDB.h>

namespace s57ui {

namespace {

bool SameSettings(const pvcui::CDateTimeFormatterDB::CSettings& a, const pvcui::CDateTimeFormatterDB::CSettings& b)
{
    return a.Locale == b.Locale && a.Fingerprint == b.Fingerprint && a.DaylightMode == b.DaylightMode &&
           static_cast<const plat::tz::CTimeZoneInfo&>(a.Zone) == b.Zone;
}

} // namespace

CCellsListCtrl::CCellsListCtrl(std::shared_ptr<pvcui::CLatLonFormatterDB> latLon,
                               std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTime, bool checkBoxes)
    : m_latLon(std::move(latLon)), m_dateTime(std::move(dateTime)), m_checkBoxes(checkBoxes)
{
}

CCellsListCtrl::~CCellsListCtrl()
{
    Unregister();
}

bool CCellsListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
{
    if (!CXListCtrl_Sort::Create(parent, id, position, size, m_checkBoxes ? kCheckBoxes : 0))
        return false;
    std::vector<mfcx::SColumnRecord> columns;
    for (const SCellColumn& c : CellColumns())
        columns.push_back({int(c.column), CellColumnTitle(c.column), c.format, c.width});
    AddColumns(columns.data(), int(columns.size()));
    InitSorting(kCellColumnCount);
    // Ahead of the owner: a refill's selection changes stop here.
    Bind(wxEVT_LIST_ITEM_SELECTED, &CCellsListCtrl::OnSelectionChange, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CCellsListCtrl::OnSelectionChange, this);
    if (auto* subject = qvx::CurrentDisplayPaletteSubject())
        m_registered = subject->Register(this);
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == this)
            Unregister();
        event.Skip();
    });
    return true;
}

void CCellsListCtrl::Unregister()
{
    if (!m_registered)
        return;
    m_registered = false;
    if (auto* subject = qvx::CurrentDisplayPaletteSubject())
        subject->Unregister(this);
}

void CCellsListCtrl::OnSubjectChanged(int)
{
    Refresh();
    GetBody()->Refresh();
}

void CCellsListCtrl::OnSelectionChange(wxListEvent& event)
{
    if (m_refilling == 0)
        event.Skip();
}

void CCellsListCtrl::Refill(s57::CSenc::CCellIterator& cells)
{
    ++m_refilling;
    try {
        DeleteAllItems();
        m_rows.Clear();
        m_latLonFormat = m_latLon->GetCurrentFormatIndex();
        m_dateSettings = m_dateTime->Settings();
        while (cells.Next())
            AddRow(cells.Get());
        Resort();
        // Titles, purposes, dates in the user's form and regions whole; the
        // last column takes what is left of the list.
        FitColumnsToTexts();
    } catch (...) {
        --m_refilling;
        throw;
    }
    --m_refilling;
}

void CCellsListCtrl::AddRow(const s57::SCellIdentifier& cell)
{
    const uint32_t row = m_rows.Add(cell);
    const int item = InsertItem(GetItemCount(), std::wstring());
    SetItemData(item, row);
    std::vector<int> all;
    for (int c = 0; c < kCellColumnCount; ++c)
        all.push_back(c);
    SetRowTexts(item, all);
}

void CCellsListCtrl::SetRowTexts(int item, const std::vector<int>& columns)
{
    // A cell no longer in the directory keeps its row with empty texts.
    const auto entry = EntryOfRow(GetItemData(item));
    if (!entry)
        return;
    for (const int column : columns) {
        const int position = FindColumn(column);
        if (position >= 0)
            SetItemText(item, position, GetCellText(*entry, column));
    }
}

std::shared_ptr<const s57::CCellDirectoryEntry> CCellsListCtrl::EntryOfRow(uintptr_t row) const
{
    const CCellRowTable::SRow* found = m_rows.Find(uint32_t(row));
    if (!found || !m_senc)
        return nullptr;
    return m_senc->FindCellEntry(found->identifier);
}

std::wstring CCellsListCtrl::GetCellText(const s57::CCellDirectoryEntry& entry, int column) const
{
    return CellColumnText(entry, column, *m_latLon, *m_dateTime);
}

std::vector<s57::SCellIdentifier> CCellsListCtrl::GetSelectedCells() const
{
    std::vector<s57::SCellIdentifier> cells;
    for (int item = 0; item < GetItemCount(); ++item) {
        if (!IsSelected(item))
            continue;
        if (const auto entry = EntryOfRow(GetItemData(item)))
            cells.push_back(entry->identifier);
    }
    return cells;
}

int CCellsListCtrl::CompareItems(int dataIndex, uintptr_t a, uintptr_t b)
{
    const auto x = EntryOfRow(a), y = EntryOfRow(b);
    // Rows whose cell is missing sort first, among themselves equal.
    if (!x || !y)
        return int(bool(x)) - int(bool(y));
    return CompareCellEntries(*x, *y, dataIndex, *m_latLon);
}

void CCellsListCtrl::RefreshDateColumns()
{
    const auto settings = m_dateTime->Settings();
    if (m_dateSettings && SameSettings(*m_dateSettings, settings))
        return;
    m_dateSettings = settings;
    for (int item = 0; item < GetItemCount(); ++item)
        SetRowTexts(item, {kColumnCorrectedTo, kColumnLastUpdatedOn, kColumnBaseIssueDate});
    FitColumnsToTexts();
}

void CCellsListCtrl::RefreshRegionColumn()
{
    const int format = m_latLon->GetCurrentFormatIndex();
    if (format == m_latLonFormat)
        return;
    m_latLonFormat = format;
    for (int item = 0; item < GetItemCount(); ++item)
        SetRowTexts(item, {kColumnRegion});
    FitColumnsToTexts();
}

void CCellsListCtrl::CheckAll()
{
    m_rows.SetAllFlags();
    for (int item = 0; item < GetItemCount(); ++item)
        SetCheck(item, true);
}

} // namespace s57ui
