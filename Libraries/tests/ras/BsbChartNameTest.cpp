/*
 * Checks how a panel index becomes letters and a chart name, and how chart number and index are
 * read back from a file path. The first test parses each name it makes, so both directions must
 * agree; the second feeds the parser names it has to refuse.
 */
#include <ras/BsbChartName.h>

#include <gtest/gtest.h>

namespace {

TEST(BsbChartName, PanelLettersCountInBaseTwentySix)
{
    // A counts as zero, so 27 = 1 * 26 + 1 gives BB and 676 = 26 * 26 gives BAA.
    const std::pair<uint32_t, const wchar_t*> rows[] = {
        {0, L"A"}, {1, L"B"}, {25, L"Z"}, {26, L"BA"}, {27, L"BB"}, {675, L"ZZ"}, {676, L"BAA"},
    };
    for (const auto& [index, letters] : rows) {
        EXPECT_EQ(ras::PanelLetters(index), letters) << index;
        std::wstring chart;
        uint32_t back = 99999;
        ASSERT_TRUE(ras::ParseBsbChartName(L"/store/charts/" + ras::MakeBsbChartName(L"4711", index) + L".ras", chart, back));
        EXPECT_EQ(chart, L"4711");
        EXPECT_EQ(back, index);
    }
}

TEST(BsbChartName, NamesAndTheirWayBack)
{
    EXPECT_EQ(ras::MakeBsbChartName(L"12345", 27), L"B12345_BB");
    EXPECT_EQ(ras::MakeBsbChartName(L"/media/cd/BSB_ROOT/19347/19347.BSB", 1), L"B19347_B");

    std::wstring chart;
    uint32_t panel = 0;
    ASSERT_TRUE(ras::ParseBsbChartName(L"B12345_BB.ras", chart, panel));
    EXPECT_EQ(chart, L"12345");
    EXPECT_EQ(panel, 27u);

    // Titles that are not panel names are refused and leave the outputs alone.
    for (const wchar_t* path : {L"/s/B12345.ras", L"/s/_AB.ras", L"/s/B_AB.ras", L"/s/B12345_.ras", L"/s/B12345_a.ras",
                                L"/s/B12345_A1.ras", L"/s/B1_ZZZZZZZZZZ.ras"}) {
        // Set again for each path, so a write made for one path can't spill into the checks of the
        // next.
        chart = L"kept";
        panel = 5;
        EXPECT_FALSE(ras::ParseBsbChartName(path, chart, panel)) << path;
        EXPECT_EQ(chart, L"kept");
        EXPECT_EQ(panel, 5u);
    }
}

} // namespace
