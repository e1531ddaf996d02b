/*
 * Checks the filter that picks one palette index for a window of samples when a chart image is
 * reduced, and the sampler built on it. Constructing a filter sorts palette colours into light and
 * dark classes and appends blends of the two to the caller's palette, so a palette changes as soon
 * as a filter is made from it. ChooseColour then weighs the samples placed in the filter's buffer.
 * The sampler fills such a window itself, by calling a function for each source pixel.
 */
#include <ras/ReductionFilter.h>

#include <plat/MfcException.h>

#include <gtest/gtest.h>

namespace {

TEST(ReductionFilter, WindowsAndWeights)
{
    // The rows fit a simple rule: the overview window is 3 times the reduction when widening and
    // 1.5 times otherwise, rounded down to an odd number. Reduction 6 gives 18, so 17, or 9;
    // reduction 4 gives 6, so 5.
    struct Row {
        int reduction;
        bool widening;
        int full;
        int overview;
    };
    const Row rows[] = {{6, true, 3, 17}, {6, false, 1, 9}, {1, true, 3, 3}, {1, false, 1, 1}, {2, true, 3, 5}, {4, false, 1, 5}};
    for (const Row& row : rows) {
        // A new palette for each row, since the constructor adds colours to the one it gets.
        std::vector<uint32_t> palette{0x000000, 0xFFFFFF};
        const ras::CReductionFilter f(palette, row.reduction, row.widening, true);
        EXPECT_EQ(f.GetWindowSize(true), row.full) << row.reduction << row.widening;
        EXPECT_EQ(f.GetWindowSize(false), row.overview) << row.reduction << row.widening;
        EXPECT_EQ(f.GetReduction(), row.reduction);
    }
    // Weights are scaled so that a corner counts 100; a window of one sample is its own corner.
    EXPECT_EQ(ras::CReductionFilter::KernelWeight(1, 0, 0), 100);
    std::vector<int> three;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            three.push_back(ras::CReductionFilter::KernelWeight(3, j, i));
    // The nine weights sum to 1311, the total behind the L and D figures further down.
    EXPECT_EQ(three, std::vector<int>({100, 162, 100, 162, 263, 162, 100, 162, 100}));
    std::vector<int> fiveMiddle;
    for (int j = 0; j < 5; ++j)
        fiveMiddle.push_back(ras::CReductionFilter::KernelWeight(5, j, 2));
    EXPECT_EQ(fiveMiddle, std::vector<int>({201, 339, 403, 339, 201}));
    EXPECT_EQ(ras::CReductionFilter::KernelWeight(17, 0, 16), 100);

    std::vector<uint32_t> empty;
    EXPECT_THROW(ras::CReductionFilter(empty, 6, true, true), plat::mfc::CInvalidArgException);
}

TEST(ReductionFilter, BlackAndWhitePaletteGrowsByTwoBlends)
{
    std::vector<uint32_t> palette{0x000000, 0xFFFFFF};
    const ras::CReductionFilter f(palette, 6, true, true);
    // White with one third black is 0xAAAAAA and with two thirds 0x555555. Class pairs with the
    // same result share an entry, so only two colours are added.
    EXPECT_EQ(palette, std::vector<uint32_t>({0x000000, 0xFFFFFF, 0xAAAAAA, 0x555555}));
    for (int a = 0; a < 7; ++a)
        EXPECT_EQ(f.GetLightIndex(a), 1) << a;
    EXPECT_EQ(f.GetDarkIndex(0), 0);
    EXPECT_EQ(f.GetDarkIndex(1), 0);
    EXPECT_EQ(f.GetDarkIndex(2), 1);
    EXPECT_EQ(f.GetDarkIndex(3), 1);
    // The last argument picks the share of dark: 0 for one third, 1 for two thirds.
    EXPECT_EQ(f.GetBlend(0, 0, 0), 2);
    EXPECT_EQ(f.GetBlend(6, 1, 1), 3);
    EXPECT_EQ(f.GetBlend(3, 2, 0), 1);   // white blended with white
}

// A 3 x 3 window over a palette whose index 0 is white (light class 0),
// 1 black (dark class 0), 2 a colour of no class.
int Choose(std::vector<uint32_t>& palette, const std::vector<uint8_t>& window)
{
    ras::CReductionFilter f(palette, 6, true, false);
    // The window must hold nine samples, the 3 x 3 full-resolution size for a widening filter; the
    // copy does not check it.
    std::copy(window.begin(), window.end(), f.GetSampleBuffer(true));
    return f.ChooseColour(true);
}

TEST(ReductionFilter, ChoosesLightDarkOrBlend)
{
    const std::vector<uint32_t> base{0xFFFFFF, 0x191919, 0x00FF00, 0xEFDDD1, 0x727272};
    std::vector<uint32_t> palette = base;
    const ras::CReductionFilter f(palette, 6, true, false);
    // Valid as expected values for the rows because Choose builds its filter from the same base
    // palette and settings, so the blends land at the same indices.
    const int oneThird = f.GetBlend(0, 0, 0), twoThirds = f.GetBlend(0, 0, 1);
    struct Row {
        std::vector<uint8_t> window;
        int expected;
        const char* why;
    };
    // The mixed rows agree with k = 3D / (L + D) rounded down: 789 / 1311 gives 0, 1761 / 1311
    // gives 1, 2847 / 1311 gives 2. In the last row both dark classes count, so D is 648 and k is
    // 1.
    const Row rows[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "light only: the centre"},
        {{1, 1, 1, 1, 4, 1, 1, 1, 1}, 4, "dark only: the centre"},
        {{2, 2, 2, 2, 2, 2, 2, 2, 2}, 2, "no class: the centre"},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, "L 1048, D 263: k 0, the light colour"},
        {{0, 0, 0, 1, 1, 1, 0, 0, 0}, oneThird, "L 724, D 587: k 1"},
        {{1, 1, 0, 1, 1, 0, 1, 1, 0}, twoThirds, "L 362, D 949: k 2"},
        {{1, 0, 2, 0, 2, 3, 2, 3, 2}, 0, "two light classes tie at 324: the lower class wins"},
        {{0, 1, 0, 4, 0, 4, 0, 1, 0}, oneThird, "two dark classes tie at 324: the lower class blends"},
    };
    for (const Row& row : rows) {
        // Removes the blends that the previous Choose appended.
        palette = base;
        EXPECT_EQ(Choose(palette, row.window), row.expected) << row.why;
    }
    // A window of 1 returns the sample itself.
    palette = base;
    ras::CReductionFilter one(palette, 1, false, false);
    for (uint8_t v : {0, 1, 2, 4}) {
        *one.GetSampleBuffer(true) = v;
        EXPECT_EQ(one.ChooseColour(true), v);
        *one.GetSampleBuffer(false) = v;
        EXPECT_EQ(one.ChooseColour(false), v);
    }
}

TEST(ReductionFilter, FullPaletteTakesNoMoreColours)
{
    // Blends are added only up to 127 entries: 126 can grow by one, 127 and 128 not at all. A
    // blend that finds no room must still name an existing entry.
    for (size_t size : {126u, 127u, 128u}) {
        std::vector<uint32_t> palette(size, 0x808080);
        palette[0] = 0xFFFFFF;
        palette[1] = 0x000000;
        const ras::CReductionFilter f(palette, 6, true, true);
        EXPECT_LE(palette.size(), std::max<size_t>(size, 127)) << size;
        EXPECT_LE(palette.size(), 128u);
        EXPECT_LT(f.GetBlend(0, 0, 0), static_cast<int>(palette.size()));
    }
}

TEST(ChartAntiAlias, SamplesTheWindowAroundTheSourcePixel)
{
    struct CImage {
        int value = 0;
    } image;
    std::vector<uint32_t> palette{0xFFFFFF, 0x191919};
    ras::CChartAntiAlias<CImage> aa(image, palette, 6, true);
    EXPECT_EQ(aa.GetWindowSize(true), 3);
    EXPECT_EQ(aa.GetWindowSize(false), 17);
    // A black line five pixels wide in a white image: the overview keeps it
    // as the one-third blend; one pixel wide it fades into the background.
    auto lineAt = [](int32_t column, int32_t) { return column >= 58 && column <= 62 ? 1 : 0; };
    // Overview column 10 at reduction 6 lies around source column 60, the middle of the line.
    EXPECT_EQ(aa.Sample(lineAt, 10, 3, false), aa.GetFilter().GetBlend(0, 0, 0));
    EXPECT_EQ(aa.Sample([](int32_t column, int32_t) { return column == 60 ? 1 : 0; }, 10, 3, false), 0);
    EXPECT_EQ(aa.Sample(lineAt, 2, 3, false), 0);   // far from the line
    EXPECT_EQ(aa.Sample(lineAt, 60, 0, true), 1);   // on it at full resolution: dark only, the centre
    std::vector<std::pair<int32_t, int32_t>> asked;
    aa.Sample([&](int32_t c, int32_t r) { asked.emplace_back(c, r); return 0; }, 5, 7, true);
    ASSERT_EQ(asked.size(), 9u);
    // First, middle and last request fix the window as columns 4 to 6 and rows 6 to 8, but leave
    // open which of the two runs faster.
    EXPECT_EQ(asked.front(), std::make_pair(4, 6));
    EXPECT_EQ(asked[4], std::make_pair(5, 7));
    EXPECT_EQ(asked.back(), std::make_pair(6, 8));
}

} // namespace
