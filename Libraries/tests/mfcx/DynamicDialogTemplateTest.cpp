/*
 * Exercises a dialog template that is described item by item in code and built on demand. Each
 * added item brings its position, style and anchor kinds; BuildTemplate returns the same result
 * until another item is added, and GetAnchorRows lists the ids with their kinds in the order of
 * adding.
 */
#include <mfcx/DynamicDialogTemplate.h>

#include <gtest/gtest.h>

#include <array>

using namespace mfcx::dlgstyle;

TEST(DynamicDialogTemplate, EmptyTemplateBuildsTheHeaderOnly)
{
    mfcx::CDynamicDialogTemplate t(0, 0, 200, 100);
    const auto built = t.BuildTemplate();
    EXPECT_TRUE(built->items.empty());
    EXPECT_EQ(built->style, 0x80C800C8u);
    EXPECT_EQ(built->cx, 200);
    EXPECT_EQ(built->typeface, L"MS Shell Dlg");
    EXPECT_EQ(built->pointSize, 8);
    EXPECT_TRUE(t.GetAnchorRows().empty());
}

TEST(DynamicDialogTemplate, AnItemAddedAfterABuildIsInTheNextBuild)
{
    mfcx::CDynamicDialogTemplate t(0, 0, 200, 100);
    t.AddText(L"Problem:", 1001, 5, 5, 100, 10, 1, 0);
    const auto first = t.BuildTemplate();
    EXPECT_EQ(t.BuildTemplate(), first) << "built once until an item is added";
    t.AddDefaultButton(L"OK", 1, 140, 80, 50, 14, 2, 2);
    const auto second = t.BuildTemplate();
    // The results are compared as pointers: a new item leads to a new object, so whoever holds the
    // first build still sees one item.
    EXPECT_NE(second, first);
    ASSERT_EQ(second->items.size(), 2u);
    EXPECT_EQ(first->items.size(), 1u) << "an earlier build is not changed";
    EXPECT_EQ(second->items[1].text, L"OK");
}

TEST(DynamicDialogTemplate, ItemStylesAndAnchorRowsInItemOrder)
{
    mfcx::CDynamicDialogTemplate t(0, 0, 200, 100);
    // The two flags at the end give this button kMultiLine and leave out kGroup, which the default
    // button below does get.
    t.AddButton(L"&Copy", 1003, 5, 80, 50, 14, 3, 2, true, true);
    t.AddDefaultButton(L"OK", 1, 140, 80, 50, 14, 2, 2);
    t.AddIcon(1008, 5, 5, 20, 20, 0, 0);
    t.AddStatic(L"framed", 1009, 0x1000, 0x0200, 30, 5, 100, 10, 1, 0);
    t.AddText(L"Detail", 1010, 30, 20, 100, 10, 1, 0);
    t.AddItem(L"", 1011, L"RichEdit20A", kEditMultiLine | kEditReadOnly, 5, 30, 190, 45, 1, 1);

    // The reference outlives this statement because t keeps its build; adding an item while it is
    // in use would replace that build.
    const auto& items = t.BuildTemplate()->items;
    ASSERT_EQ(items.size(), 6u);
    const uint32_t base = kChild | kVisible;
    EXPECT_EQ(items[0].style, base | kTabStop | kMultiLine) << "continues the group";
    EXPECT_EQ(items[1].style, base | kTabStop | kGroup | kDefPushButton);
    EXPECT_EQ(items[2].style, base | kTabStop | 0x0203u);
    EXPECT_TRUE(items[2].text.empty());
    EXPECT_EQ(items[2].classAtom, mfcx::kStaticAtom);
    EXPECT_EQ(items[3].exStyle, 0x0200u);
    EXPECT_EQ(items[4].style, base | kTabStop);
    EXPECT_EQ(items[5].style, base | kEditMultiLine | kEditReadOnly) << "no tab stop for a class by name";
    // An item names its class either by atom or by name; with a name the atom is 0.
    EXPECT_EQ(items[5].classAtom, 0);
    EXPECT_EQ(items[5].className, L"RichEdit20A");
    EXPECT_EQ(items[1].id, 1u);

    const auto rows = t.GetAnchorRows();
    const std::vector<std::array<int32_t, 3>> expected = {{1003, 3, 2}, {1, 2, 2},    {1008, 0, 0},
                                                          {1009, 1, 0}, {1010, 1, 0}, {1011, 1, 1}};
    // Stops the test on a different count, so that expected[i] below stays in range.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ((std::array<int32_t, 3>{rows[i].id, rows[i].horizontal, rows[i].vertical}), expected[i]) << i;
}
