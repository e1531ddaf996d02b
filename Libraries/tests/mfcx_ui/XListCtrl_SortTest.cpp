/*
 * Sorts a list through header clicks and checks the order of its rows, the mark in the header and
 * what a failing comparison leaves behind. CTableList supplies the comparison that the sorting
 * base class calls, and looks the values up in rows through the item data. InitSorting() is called
 * before the first header click; the tests then read the result back with Order(), which gives the
 * item data row by row.
 */
#include "XvfbEnvironment.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/XListCtrl_Sort.h>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <stdexcept>

using namespace mfcx_ui_test;

namespace {

// Rows of (name, number); column 0 sorts by the name (data index 0), column
// 1 by the number (data index 1), column 2 never.
class CTableList : public mfcx::CXListCtrl_Sort {
public:
    // Item data is an index into this vector, so it must keep its order while the list has rows.
    std::vector<std::pair<std::wstring, int>> rows;
    std::vector<int> asked;
    bool fail = false;

protected:
    int CompareItems(int dataIndex, uintptr_t a, uintptr_t b) override
    {
        asked.push_back(dataIndex);
        if (fail)
            throw std::runtime_error("no order");
        const auto& x = rows[a];
        const auto& y = rows[b];
        if (dataIndex == 0)
            return x.first.compare(y.first);
        return x.second - y.second;
    }
};

class XListCtrlSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_frame = new wxFrame(nullptr, wxID_ANY, "Sorted", wxPoint(30, 30), wxSize(420, 200));
        m_list = new CTableList;
        ASSERT_TRUE(m_list->Create(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 180)));
        const mfcx::SColumnRecord table[] = {{0, L"Name", mfcx::kColumnLeft, 100},
                                             {1, L"Number", mfcx::kColumnRight, 80},
                                             {-1, L"Notes", mfcx::kColumnLeft, 100}};
        m_list->AddColumns(table, 3);
        // Alpha and the number 2 both occur twice, so neither column settles the order alone and
        // the second key has to decide.
        m_list->rows = {{L"Bravo", 2}, {L"Alpha", 2}, {L"Alpha", 1}, {L"Charlie", 0}};
        for (int i = 0; i < 4; ++i) {
            m_list->InsertItem(i, m_list->rows[size_t(i)].first);
            m_list->SetItemText(i, 1, std::to_wstring(m_list->rows[size_t(i)].second));
            m_list->SetItemData(i, uintptr_t(i));
        }
        m_frame->Show();
        Pump(100);
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        if (HaveDisplay())
            Pump(50);
    }
    std::vector<uintptr_t> Order() const
    {
        std::vector<uintptr_t> order;
        for (int i = 0; i < m_list->GetItemCount(); ++i)
            order.push_back(m_list->GetItemData(i));
        return order;
    }
    void ClickHeader(int column)
    {
        wxHeaderCtrlEvent click(wxEVT_HEADER_CLICK, m_list->GetHeaderCtrl()->GetId());
        click.SetEventObject(m_list->GetHeaderCtrl());
        click.SetColumn(column);
        m_list->GetHeaderCtrl()->GetEventHandler()->ProcessEvent(click);
    }
    wxFrame* m_frame = nullptr;
    CTableList* m_list = nullptr;
};

} // namespace

TEST_F(XListCtrlSortTest, HeaderClicksReorderTheRowsAndMoveTheMark)
{
    m_list->InitSorting(3);
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{2, 1, 0, 3})) << "name, then number";
    const mfcx::CXHeaderCtrl* header = m_list->GetHeaderCtrl();
    EXPECT_TRUE(header->GetColumn(0).IsSortKey());
    EXPECT_TRUE(header->GetColumn(0).IsSortOrderAscending());

    ClickHeader(0); // the primary column turns round
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{3, 0, 2, 1})) << "the number stays ascending";
    EXPECT_FALSE(header->GetColumn(0).IsSortOrderAscending());

    ClickHeader(1); // number first, then the name descending
    // Both rows with 2 come last, Bravo (0) before Alpha (1), because the name keeps its
    // descending order as the second key.
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{3, 2, 0, 1}));
    EXPECT_TRUE(header->GetColumn(1).IsSortKey());
    EXPECT_FALSE(header->GetColumn(0).IsSortKey());
    Pump(100);
    EXPECT_TRUE(SaveClientShot(m_frame, "xlistctrl_sort_by_number.png"));

    // The column without an identifier is never compared; its click sorts
    // again by the same keys.
    m_list->asked.clear();
    ClickHeader(2);
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{3, 2, 0, 1}));
    EXPECT_EQ(std::count(m_list->asked.begin(), m_list->asked.end(), -1), 0);
    // Shows that the click did sort again; with no comparison at all the count of -1 would be 0
    // too.
    EXPECT_FALSE(m_list->asked.empty());
    EXPECT_TRUE(header->GetColumn(1).IsSortKey());
}

TEST_F(XListCtrlSortTest, AFailedComparisonLeavesItsStepInTheTrailAndTheRows)
{
    m_list->InitSorting(3);
    const std::vector<uintptr_t> before = Order();
    m_list->fail = true;
    // Empties this thread's trail first, so the two entries counted below come from the failed
    // Resort() alone.
    env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_THROW(m_list->Resort(), std::runtime_error);
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].description, L"Sorting items");
    // rfind() with position 0 is a test for the prefix; what follows the bracket is left open.
    EXPECT_EQ(trail[0].value.rfind(L"nItemData1(", 0), 0u);
    EXPECT_EQ(trail[1].description, L"Sorting results");
    EXPECT_EQ(Order(), before);
}
