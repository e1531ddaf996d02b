// The report list sorted by several keys: the column the user clicked last
// is the primary key, the columns before it follow in their order, and each
// column keeps its own direction (a second click on the primary column turns
// it round). A column sorts by its column-map identifier, the data index
// handed to CompareItems; columns without one (-1) take no part. The rules
// are CListSortKeys's (ListCtrlRules.h).
#pragma once

#include <mfcx/XListCtrl.h>

namespace mfcx {

class CXListCtrl_Sort : public CXListCtrl {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long listStyle = 0);

    // Keys for the first columns (those with an identifier), ascending
    // where no direction was known; sorts once.
    void InitSorting(int columns);
    // Sorts again by the current keys.
    void Resort();
    // A click on the column's header (what the header click does).
    void SortByColumn(int column);
    const CListSortKeys& GetSortKeys() const { return m_keys; }

protected:
    // Negative, 0 or positive as row a comes before, with or after row b by
    // the data index, ascending.
    virtual int CompareItems(int dataIndex, uintptr_t a, uintptr_t b) = 0;

private:
    void Sort();
    void ShowSortMark();
    void OnColumnClick(wxListEvent& event);

    CListSortKeys m_keys;
};

} // namespace mfcx
