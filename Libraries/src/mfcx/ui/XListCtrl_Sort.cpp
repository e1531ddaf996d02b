/*
 * Adds click-to-sort to a list control. A header click updates the sort keys in m_keys, the rows
 * are sorted by those keys through CompareItems, and the header mark moves to the primary key's
 * column. InitSorting builds the keys from the column ids, so the columns must be in place before
 * it runs.
 */
#include <mfcx/XListCtrl_Sort.h>

#include <env/ContextScope.h>

#include <wx/utils.h>

namespace mfcx {

namespace {
constexpr const wchar_t* kUnit = L"XListCtrl_Sort";
}

bool CXListCtrl_Sort::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                             long listStyle)
{
    if (!CXListCtrl::Create(parent, id, position, size, listStyle))
        return false;
    Bind(wxEVT_LIST_COL_CLICK, &CXListCtrl_Sort::OnColumnClick, this);
    return true;
}

void CXListCtrl_Sort::InitSorting(int columns)
{
    std::vector<int> dataIndices;
    for (int c = 0; c < columns; ++c)
        dataIndices.push_back(GetColumnId(c));
    m_keys.Init(dataIndices);
    ShowSortMark();
    Sort();
}

void CXListCtrl_Sort::Resort()
{
    env::CContextScope scope(L"Sorting results", L"", kUnit, 30);
    Sort();
}

void CXListCtrl_Sort::SortByColumn(int column)
{
    // The keys change first, because Sort and ShowSortMark both read them.
    m_keys.Click(column);
    {
        wxBusyCursor wait;
        const bool visible = IsShownOnScreen();
        if (visible)
            Freeze();
        // A throwing comparison must still reach Thaw, or the list would stay frozen; the
        // exception then goes on to the caller.
        try {
            Sort();
        } catch (...) {
            if (visible)
                Thaw();
            throw;
        }
        if (visible) {
            Thaw();
            Refresh();
        }
    }
    ShowSortMark();
}

void CXListCtrl_Sort::Sort()
{
    SortItems([this](uintptr_t a, uintptr_t b) {
        env::CContextScope scope(L"Sorting items", L"nItemData1(" + std::to_wstring(a) + L")", kUnit, 60);
        return m_keys.CompareRows(a, b, [this](int dataIndex, uintptr_t x, uintptr_t y) {
            return CompareItems(dataIndex, x, y);
        });
    });
}

void CXListCtrl_Sort::ShowSortMark()
{
    // The mark on the primary key's column (column 0 while every column has a key).
    const int primary = m_keys.PrimaryColumn();
    if (primary >= 0)
        SetSortMark(primary, m_keys.IsAscending(primary));
}

void CXListCtrl_Sort::OnColumnClick(wxListEvent& event)
{
    SortByColumn(event.GetColumn());
    // Skipping lets other handlers of the header click run too.
    event.Skip();
}

} // namespace mfcx
