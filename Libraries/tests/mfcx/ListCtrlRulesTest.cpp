/*
 * Pins down the arithmetic and decisions behind a list control with GoogleTest, on plain values
 * and without creating a window. The free functions for widths, cell texts and hit testing are
 * checked as input and output pairs. The classes for limits, clicks, column map, sort mark and
 * sort keys hold state, so their tests are sequences in which each call builds on the ones before,
 * and reordering statements changes what is expected. An empty optional stands for "nothing to do"
 * or "no match" throughout, while integer lookups report -1 instead.
 */
#include <mfcx/ListCtrlRules.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mfcx;

TEST(ListCtrlRules, ColumnsGrowInProportionToTheRoomAndNeverShrink)
{
    struct {
        // An empty list and widths that add up to 0 are both valid input and come back unchanged.
        std::vector<int> widths;
        int room;
        std::vector<int> scaled;
    } const cases[] = {
        {{100, 50, 50}, 400, {200, 100, 100}},
        {{100, 50, 50}, 150, {100, 50, 50}},
        {{100, 50, 50}, 200, {100, 50, 50}},
        {{10, 20}, 100, {33, 66}},      // integer arithmetic
        {{0, 0, 0}, 400, {0, 0, 0}},    // widths adding up to 0: kept, no division
        {{}, 400, {}},
    };
    // Each width is multiplied by the room and divided by the sum of the widths: 10 * 100 / 30 =
    // 33 and 20 * 100 / 30 = 66. Rounding down leaves one pixel of the 100 unused, which is
    // accepted. A room of 150 for widths adding up to 200 changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ScaleColumnWidths(c.widths, c.room), c.scaled);
    // The result is 20 less than the first argument although the other three add up to 19, so they
    // are not simply subtracted one by one.
    EXPECT_EQ(ColumnRoom(420, 16, 2, 1), 400);
}

TEST(ListCtrlRules, DescriptionsBecomeRecordsByPosition)
{
    // The second value of each description selects the alignment: 0 left, 1 centre, 2 right. An
    // unknown value such as 7 falls back to left.
    const auto records = ColumnRecordsOf({{L"Name", 0, 100}, {L"Scale", 2, 50}, {L"Edition", 1, 40}, {L"X", 7, 5}});
    // ASSERT rather than EXPECT, because the lines below index up to records[3] and must not run
    // on a shorter vector.
    ASSERT_EQ(records.size(), 4u);
    // The id is the position in the list; nothing in the description supplies it.
    EXPECT_EQ(records[1].id, 1);
    EXPECT_EQ(records[0].format, kColumnLeft);
    EXPECT_EQ(records[1].format, kColumnRight);
    EXPECT_EQ(records[2].format, kColumnCentre);
    EXPECT_EQ(records[3].format, kColumnLeft);
    // -1 means that no limit is set, the same convention CColumnLimits::Set accepts below.
    EXPECT_EQ(records[3].minWidth, -1);
    EXPECT_EQ(records[3].maxWidth, -1);
}

TEST(ListCtrlRules, HeaderDragPastALimitIsSetBack)
{
    // Clamp returns a width only when the dragged one has to be corrected. An empty result means
    // the width may stay, either because it lies within the limits or because none are known for
    // the column.
    CColumnLimits limits;
    limits.Set(0, 20, 80);
    limits.Set(2, -1, 60); // column 1 grows with zeros
    EXPECT_EQ(limits.Clamp(0, 120), 80);
    EXPECT_EQ(limits.Clamp(0, 10), 20);
    EXPECT_EQ(limits.Clamp(0, 50), std::nullopt);
    EXPECT_EQ(limits.Clamp(2, 61), 60);
    // The minimum of column 2 is -1, so even a width of 1 is left alone; only its maximum of 60
    // applies.
    EXPECT_EQ(limits.Clamp(2, 1), std::nullopt);
    EXPECT_EQ(limits.Minimum(1), 0);
    EXPECT_EQ(limits.Clamp(9, 1000), std::nullopt); // no limits known
}

TEST(ListCtrlRules, LongCellTextsAreShortenedAndDrawnLeftAligned)
{
    // A fixed 6 units per character replaces real font measuring, so the expected cuts can be
    // worked out by hand.
    const CellMeasure measure = [](const std::wstring& t) { return int(t.size()) * 6; }; // "..." is 18
    // Every cell loses 4, and a right-aligned one a tenth of its width as well: 100 - 10 - 4 = 86,
    // against 100 - 4 = 96.
    EXPECT_EQ(CellTextRoom(100, kColumnRight), 86);
    EXPECT_EQ(CellTextRoom(100, kColumnLeft), 96);
    // 15 characters (90) do not fit 86: cut until the text and "..." fit (11 x 6 = 66 <= 68).
    const auto right = ShortenCellText(L"ABCDEFGHIJKLMNO", 100, kColumnRight, measure);
    EXPECT_EQ(right.text, L"ABCDEFGHIJK...");
    // A shortened text switches to left alignment even though the cell was right-aligned.
    EXPECT_EQ(right.format, kColumnLeft);
    EXPECT_TRUE(right.shortened);
    EXPECT_LE(measure(right.text), 86);
    // The same text fits a left-aligned cell of 100 (96) and keeps its format.
    const auto fits = ShortenCellText(L"ABCDEFGHIJKLMNO", 100, kColumnRight + 1, measure);
    // The extra tenth is taken for kColumnRight itself, not for the next format value: 15 * 6 = 90
    // fits into 96.
    EXPECT_EQ(fits.text, L"ABCDEFGHIJKLMNO");
    EXPECT_FALSE(fits.shortened);
    // A very narrow cell keeps one character.
    EXPECT_EQ(ShortenCellText(L"Chart", 10, kColumnLeft, measure).text, L"C...");
}

TEST(ListCtrlRules, LongPathsKeepTheirEnds)
{
    // Same measure as in the test above, so "..." again takes 18 and leaves 96 - 18 = 78 for the
    // rest of the path.
    const CellMeasure measure = [](const std::wstring& t) { return int(t.size()) * 6; };
    // 29 characters (174) in a cell of 100 (96): the start goes until the
    // rest and "..." fit (13 x 6 = 78 <= 78), the file name stays.
    const auto cut = ShortenPathCellText(L"/tmp/store/images/19351_2.tif", 100, kColumnLeft, measure);
    EXPECT_EQ(cut.text, L"...s/19351_2.tif");
    EXPECT_TRUE(cut.shortened);
    // The result has 16 characters, exactly 96, so a text as wide as the room counts as fitting.
    EXPECT_LE(measure(cut.text), 96);
    const auto whole = ShortenPathCellText(L"/a/b.tif", 100, kColumnLeft, measure);
    EXPECT_EQ(whole.text, L"/a/b.tif");
    EXPECT_FALSE(whole.shortened);
}

TEST(ListCtrlRules, CellUnderAPointAndTheStretchedLastColumn)
{
    const std::vector<int> widths{100, 50, 70};
    // The label spans 20..100 (column 0 after the icon); columns 1 and 2 follow.
    EXPECT_EQ(HitTestColumn(10, 20, 100, widths), std::nullopt);
    EXPECT_EQ(HitTestColumn(50, 20, 100, widths), 0);
    EXPECT_EQ(HitTestColumn(120, 20, 100, widths), 1);
    EXPECT_EQ(HitTestColumn(200, 20, 100, widths), 2);
    // Column 2 covers 150 up to but not including 220, so its right edge already belongs to no
    // column.
    EXPECT_EQ(HitTestColumn(220, 20, 100, widths), std::nullopt);
    // The last column gets the client width less the other columns and less 1: 400 - 150 - 1 =
    // 249.
    EXPECT_EQ(StretchLastColumn(400, widths), 249);
    // 100 - 150 - 1 would be negative, so the width is held at 1.
    EXPECT_EQ(StretchLastColumn(100, widths), 1);
    EXPECT_EQ(StretchLastColumn(221, widths), std::nullopt); // already that wide
    EXPECT_EQ(StretchLastColumn(400, {}), std::nullopt);
    EXPECT_EQ(StretchLastColumn(300, {100, 50}), 199);
}

TEST(ListCtrlRules, ColumnsFitTheirTextsAndTheLastTakesTheRest)
{
    // A right-aligned cell's text room loses a tenth of the width as well.
    EXPECT_EQ(CellWidthForText(40, kColumnLeft), 44);
    EXPECT_EQ(CellWidthForText(40, kColumnRight), 48);
    // CellWidthForText has to undo CellTextRoom despite integer division. The guarantee is "at
    // least as much room", not equality, since rounding may leave a unit over.
    EXPECT_GE(CellTextRoom(CellWidthForText(93, kColumnRight), kColumnRight), 93);
    // Widths are fitted to the client width less 1, hence 431, 331 and 231. With 231 and needs of
    // 120, 40, 200 and 30 the excess is 390 - 230 = 160: the widest first drops from 200 to 120,
    // then both 120s give up 40 each and end at 80.
    const struct {
        std::vector<int> needed, minimum;
        int client;
        std::vector<int> widths;
        const char* why;
    } rows[] = {
        {{60, 40, 200, 30}, {30, 30, 50, 20}, 431, {60, 40, 200, 130}, "room left over goes to the last column"},
        {{60, 40, 200, 30}, {30, 30, 50, 20}, 331, {60, 40, 200, 30}, "exactly the room"},
        {{60, 40, 200, 30}, {30, 30, 50, 20}, 231, {60, 40, 100, 30}, "the widest gives up the excess"},
        {{120, 40, 200, 30}, {30, 30, 50, 20}, 231, {80, 40, 80, 30}, "the two widest alike"},
        {{60, 40, 200, 30}, {60, 40, 200, 30}, 100, {60, 40, 200, 30}, "never below the titles: the list scrolls"},
        {{}, {}, 300, {}, "no columns"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FitColumnWidths(row.needed, row.minimum, row.client), row.widths) << row.why;
}

TEST(ListCtrlRules, OnlyASlowSecondClickOnTheSelectedRowAsksForAnEdit)
{
    using A = CListClickRules::EAction;
    // The rules object keeps the last click and the edit cell between calls, so the clicks below
    // form one continuous story with rising times.
    CListClickRules rules;
    rules.editMessage = true;
    rules.doubleClickMs = 500;
    CListClickRules::SClick click;
    click.item = 3;
    click.column = 2;
    click.selectedCount = 1;
    click.selectedRow = 3;

    click.timeMs = 1000; // selects the row
    EXPECT_EQ(rules.LeftClick(click).action, A::Default);
    click.rowSelected = true;
    click.timeMs = 1300; // within the double-click time
    auto outcome = rules.LeftClick(click);
    EXPECT_EQ(outcome.action, A::Default);
    EXPECT_FALSE(outcome.post);
    // -1 means that no cell has been chosen for editing.
    EXPECT_EQ(rules.EditItem(), -1);
    click.timeMs = 2000; // slower
    outcome = rules.LeftClick(click);
    // This click comes 700 ms after the previous one, more than the 500 allowed for a double
    // click, and the row is already selected. ASSERT guards the dereferences that follow.
    ASSERT_TRUE(outcome.post);
    EXPECT_EQ(outcome.post->first, 2u * 65536 + 2);
    EXPECT_EQ(outcome.post->second, 3);
    EXPECT_EQ(rules.EditItem(), 3);
    EXPECT_EQ(rules.EditColumn(), 2);

    // While the owner's editor is open a click on the list ends it and is swallowed.
    rules.editing = true;
    outcome = rules.LeftClick(click);
    EXPECT_EQ(outcome.action, A::Swallow);
    ASSERT_TRUE(outcome.post);
    EXPECT_EQ(outcome.post->first, kEditEndOutside);
    click.onListItself = false;
    // Only a click on the list itself ends the edit.
    EXPECT_FALSE(rules.LeftClick(click).post);
    EXPECT_EQ(rules.KeyDown(false, false).post->first, kEditEnd);
    EXPECT_EQ(rules.EndEditEvent().post->first, kEditEnd);
    EXPECT_FALSE(rules.KeyDown(true, false).post); // Tab, Shift, Ctrl

    // Two selected rows, or no edit message: no request.
    rules.editing = false;
    click.onListItself = true;
    click.selectedCount = 2;
    click.timeMs = 9000;
    // The time is far past the double-click limit, so the number of selected rows alone holds the
    // request back.
    EXPECT_FALSE(rules.LeftClick(click).post);
    rules.editMessage = false;
    click.selectedCount = 1;
    click.timeMs = 20000;
    EXPECT_FALSE(rules.LeftClick(click).post);
}

TEST(ListCtrlRules, ReadOnlyAndCheckBoxClicks)
{
    using A = CListClickRules::EAction;
    CListClickRules rules;
    rules.checkBoxes = true;
    CListClickRules::SClick click;
    click.item = 0;
    click.column = 0;
    click.onCheckBox = true;
    click.timeMs = 100;
    EXPECT_EQ(rules.LeftClick(click).action, A::ToggleCheck);
    EXPECT_FALSE(rules.LastClick()); // a toggle is no click to remember
    click.onCheckBox = false;
    click.item.reset();
    click.column.reset();
    // A plain click outside all cells clears the selection and is remembered with time 100, which
    // the LastClick check below relies on.
    EXPECT_EQ(rules.LeftClick(click).action, A::ClearSelection);
    click.shiftOrCtrl = true;
    click.timeMs = 200;
    EXPECT_EQ(rules.LeftClick(click).action, A::Default);
    EXPECT_EQ(rules.LastClick(), 100); // a Shift click outside the cells is not remembered

    rules.readOnly = true;
    click.onCheckBox = true;
    click.item = 0;
    EXPECT_EQ(rules.LeftClick(click).action, A::Swallow);
    EXPECT_EQ(rules.LeftDoubleClick().action, A::Swallow);
    EXPECT_EQ(rules.KeyDown(false, true).action, A::Swallow); // Space changes no check
    rules.readOnly = false;
    EXPECT_EQ(rules.KeyDown(false, true).action, A::Default);
}

TEST(ListCtrlRules, DisabledEditingForgetsTheEditCellAndAsksForNone)
{
    CListClickRules rules;
    rules.editMessage = true;
    CListClickRules::SClick click;
    click.item = 1;
    click.column = 3;
    click.selectedCount = 1;
    click.selectedRow = 1;
    click.rowSelected = true;
    click.timeMs = 1000;
    // No earlier click is needed: a row already selected is enough for the first one to ask for an
    // edit.
    ASSERT_TRUE(rules.LeftClick(click).post);
    ASSERT_EQ(rules.EditItem(), 1);

    rules.SetEditingDisabled(true);
    EXPECT_EQ(rules.EditItem(), -1);
    EXPECT_EQ(rules.EditColumn(), -1);
    click.timeMs = 5000;
    const auto outcome = rules.LeftClick(click);
    EXPECT_FALSE(outcome.post);
    EXPECT_EQ(outcome.action, CListClickRules::EAction::Default);

    rules.SetEditingDisabled(false);
    click.timeMs = 9000;
    // Enabling needs no other reset; the next slow click asks again.
    EXPECT_TRUE(rules.LeftClick(click).post);
}

TEST(ListCtrlRules, ColumnMapByPositionAndIdentifier)
{
    CColumnMap map;
    // Identifier 7 occurs twice and the lookup by identifier returns the first position, 0. A
    // column may itself have the identifier -1, so that result from GetColumnId does not prove the
    // position is invalid.
    map.Assign(ColumnIdsOf({{7, L"Cell"}, {-1, L"Notes"}, {3, L"Scale"}, {7, L"Again"}}));
    struct {
        int position, id;
    } const positions[] = {{0, 7}, {1, -1}, {2, 3}, {3, 7}, {4, -1}, {-1, -1}, {1000, -1}};
    for (const auto& c : positions)
        EXPECT_EQ(map.GetColumnId(c.position), c.id) << c.position;
    struct {
        int id, position;
    } const ids[] = {{7, 0}, {3, 2}, {5, -1}, {-1, 1}};
    for (const auto& c : ids)
        EXPECT_EQ(map.FindColumn(c.id), c.position) << c.id;
    EXPECT_EQ(CColumnMap().GetColumnId(0), -1);
    // Descriptions get their positions.
    const auto records = ColumnRecordsOf({{L"A", 0, 1}, {L"B", 0, 1}});
    EXPECT_EQ(ColumnIdsOf(records), (std::vector<int>{0, 1}));
}

TEST(ListCtrlRules, SortMarkMovesFromColumnToColumn)
{
    CSortMark mark;
    // Put returns the column that must lose its mark, and nothing when there was none or it is the
    // same column.
    EXPECT_EQ(mark.Put(2, true), std::nullopt);
    EXPECT_EQ(mark.Put(2, false), std::nullopt); // the same column turns round
    EXPECT_FALSE(mark.Ascending());
    EXPECT_EQ(mark.Put(0, true), 2);
    EXPECT_EQ(mark.Column(), 0);
    EXPECT_TRUE(mark.Ascending());
}

namespace {

// Rows as item data 0..n-1 with a value per data index.
int CompareTable(const std::vector<std::vector<int>>& rows, int dataIndex, uintptr_t a, uintptr_t b)
{
    // Rows are compared rather than subtracted, which cannot overflow. A dataIndex of -1 would
    // turn into a huge index here, so columns without a key must be skipped by the caller.
    const int x = rows[a][size_t(dataIndex)], y = rows[b][size_t(dataIndex)];
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

TEST(ListCtrlRules, SortKeysFollowTheClicks)
{
    using K = CListSortKeys::SKey;
    struct {
        const char* what;
        std::vector<int> clicks;
        std::vector<K> keys;
        std::vector<bool> ascending; // columns 0..3
    } const cases[] = {
        {"initial", {}, {{0, 0}, {1, 1}, {3, 2}}, {true, true, true, true}},
        {"primary once", {0}, {{0, 0}, {1, 1}, {3, 2}}, {false, true, true, true}},
        {"primary twice restores", {0, 0}, {{0, 0}, {1, 1}, {3, 2}}, {true, true, true, true}},
        {"secondary becomes primary", {3}, {{3, 2}, {0, 0}, {1, 1}}, {true, true, true, true}},
        {"then the old primary second", {1, 3}, {{3, 2}, {1, 1}, {0, 0}}, {true, true, true, true}},
        {"new primary then turned", {1, 1}, {{1, 1}, {0, 0}, {3, 2}}, {true, false, true, true}},
        {"a column without a key changes nothing", {2}, {{0, 0}, {1, 1}, {3, 2}}, {true, true, true, true}},
        {"nor does one beyond the columns", {9, -1}, {{0, 0}, {1, 1}, {3, 2}}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        CListSortKeys keys;
        // Each entry gives the data index of the column at that position, and -1 leaves column 2
        // without a key. A key pairs column and data index, so column 3 appears as {3, 2}.
        keys.Init({0, 1, -1, 2});
        for (const int column : c.clicks)
            keys.Click(column);
        // Clicking the primary column turns its direction; clicking another moves it to the front
        // with its direction kept and the rest in order. Clicks 1 and 3 thus give the column order
        // 1, 0, 3 and then 3, 1, 0.
        EXPECT_EQ(keys.Keys(), c.keys) << c.what;
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(keys.IsAscending(column), c.ascending[size_t(column)]) << c.what << " column " << column;
    }

    // A second Init keeps the known columns' directions.
    CListSortKeys keys;
    keys.Init({0, 1});
    keys.Click(1);
    keys.Click(1);
    keys.Init({0, 1, 2});
    EXPECT_FALSE(keys.IsAscending(1));
    EXPECT_TRUE(keys.IsAscending(2));
    // The directions survive the second Init but the order does not: column 1 was primary, and
    // column 0 is again.
    EXPECT_EQ(keys.PrimaryColumn(), 0);
}

TEST(ListCtrlRules, RowsCompareByTheFirstKeyThatTellsThemApart)
{
    // Data indices 0 and 1 compared; column 1's data index -1 never is.
    const std::vector<std::vector<int>> rows = {{1, 5}, {1, 3}, {2, 0}, {1, 5}};
    CListSortKeys keys;
    keys.Init({0, -1, 1});
    // Records every data index the comparison is asked for, to prove that -1 is not passed on.
    std::vector<int> asked;
    const auto compare = [&](int dataIndex, uintptr_t a, uintptr_t b) {
        asked.push_back(dataIndex);
        return CompareTable(rows, dataIndex, a, b);
    };
    struct {
        uintptr_t a, b;
        int sign;
    } const ascending[] = {{0, 1, 1}, {1, 0, -1}, {0, 2, -1}, {0, 3, 0}};
    for (const auto& c : ascending) {
        const int r = keys.CompareRows(c.a, c.b, compare);
        // Only the sign counts. Rows 0 and 1 tie on 1 in the first key, then 5 against 3 decides,
        // giving 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_EQ(std::count(asked.begin(), asked.end(), -1), 0);
    // Column 2 primary and descending: the larger second value first.
    keys.Click(2);
    keys.Click(2);
    // Row 1 has 3 and row 0 has 5; the ascending result is negative and the descending key
    // reverses it, so row 0 sorts first.
    EXPECT_GT(keys.CompareRows(1, 0, compare), 0);
    EXPECT_GT(keys.CompareRows(2, 1, compare), 0); // 0 after 3 descending
    EXPECT_EQ(keys.CompareRows(0, 3, compare), 0); // equal in every key
}
