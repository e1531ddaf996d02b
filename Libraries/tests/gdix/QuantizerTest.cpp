/*
 * Feeds pixel lists to a colour quantiser, directly or through the one a palette creator holds,
 * and compares the colours that come back with expected lists. The lists are worked out by hand or
 * by sorting on an interleaved bit key. Pixels go in before colours or a palette are asked for.
 * Later tests cover a palette that is refused and remembered nearest-colour answers.
 */
#include <gdix/ChartPalette.h>
#include <gdix/Quantizer.h>
#include <gdix/QuantizingPaletteCreator.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Red sits in the lowest byte, so Ref(1, 2, 3) is 0x030201. Channels are not masked: a value above
// 255 would spill into the next one.
constexpr uint32_t Ref(uint32_t r, uint32_t g, uint32_t b) { return b << 16 | g << 8 | r; }

// A walk over a list of colours.
class CListWalk final : public gdix::CPixelIterator {
public:
    explicit CListWalk(const std::vector<uint32_t>& colours) : m_colours(colours) {}
    uint32_t Pixel() override { return m_colours[m_at]; }
    bool Next() override { return ++m_at < m_colours.size(); }

private:
    // Held by reference, so the list must outlive the walk.
    const std::vector<uint32_t>& m_colours;
    // Starts one before the list: the first Next() wraps to 0. Pixel() may be read only after
    // Next() has returned true; an empty list gives false at once.
    size_t m_at = size_t(-1);
};

// The octree's leaf order: red, green and blue bits interleaved from the top.
uint32_t TreeKey(uint32_t ref)
{
    // Ref(1, 0, 0) gives key 4, Ref(0, 1, 0) gives 2 and Ref(0, 0, 1) gives 1, so red decides
    // first within one bit level.
    uint32_t key = 0;
    for (int bit = 7; bit >= 0; --bit)
        key = key << 3 | (ref >> bit & 1u) << 2 | (ref >> (8 + bit) & 1u) << 1 | (ref >> (16 + bit) & 1u);
    return key;
}

std::vector<uint32_t> Palette(const gdix::CChartPalette& palette)
{
    std::vector<uint32_t> out;
    palette.GetColours(out);
    return out;
}

} // namespace

TEST(Quantizer, FoldsTheNewestNodeOfTheDeepestLevelIntoMeanColours)
{
    struct Row { const char* why; uint32_t maximum; std::vector<uint32_t> pixels; std::vector<uint32_t> expected; };
    // In the second row the merged blue is (254 + 254 + 255) / 3 = 254.33, kept as 254. In the
    // third, red is (3 * 10 + 14) / 4 = 11.
    const Row rows[] = {
        {"within the maximum the colours stay exact, in tree order", 4,
         {Ref(255, 255, 255), Ref(0, 0, 1), Ref(0, 0, 0), Ref(0, 0, 1)},
         {Ref(0, 0, 0), Ref(0, 0, 1), Ref(255, 255, 255)}},
        {"one over: the last-made deepest node (the pair D, E) merges, not the older A, B", 3,
         {Ref(0, 0, 0), Ref(0, 0, 1), Ref(255, 255, 254), Ref(255, 255, 254), Ref(255, 255, 255)},
         {Ref(0, 0, 0), Ref(0, 0, 1), Ref(255, 255, 254)}},
        {"a merged leaf is the truncated mean of its pixels", 1,
         {Ref(10, 20, 30), Ref(10, 20, 30), Ref(10, 20, 30), Ref(14, 20, 30)},
         {Ref(11, 20, 30)}},
        {"a maximum of 0 keeps one colour", 0, {Ref(0, 0, 0), Ref(200, 100, 50)}, {Ref(100, 50, 25)}},
    };
    for (const Row& r : rows) {
        gdix::CQuantizer q(r.maximum, 8);
        CListWalk walk(r.pixels);
        q.AddPixels(walk);
        std::vector<uint32_t> colours;
        q.GetColours(colours);
        EXPECT_EQ(colours, r.expected) << r.why;
    }
    gdix::CQuantizer empty(10, 8);
    // The 7 is a marker that shows both a clear and an append.
    std::vector<uint32_t> untouched {7};
    empty.GetColours(untouched);
    EXPECT_EQ(untouched, std::vector<uint32_t> {7}) << "no leaves leave the output alone";
}

TEST(Quantizer, ChartPaletteStartsWithTheFixedColours)
{
    // 125 distinct colours, black and white among them: all kept after black and white.
    std::vector<uint32_t> pixels {Ref(0, 0, 0), Ref(255, 255, 255)};
    // As 251 is prime, red differs for every i used here, and it stays within 2 to 252, so no
    // added colour repeats or equals black or white.
    for (uint32_t i = 0; pixels.size() < 125; ++i)
        pixels.push_back(Ref(i * 37 % 251 + 2, i * 11 % 253, i * 5 % 240));
    std::vector<uint32_t> inTreeOrder = pixels;
    std::sort(inTreeOrder.begin(), inTreeOrder.end(), [](uint32_t a, uint32_t b) { return TreeKey(a) < TreeKey(b); });
    std::vector<uint32_t> expected {Ref(0, 0, 0), Ref(255, 255, 255)};
    // Gathered black and white are listed again behind the fixed pair: 2 + 125 = 127 entries.
    expected.insert(expected.end(), inTreeOrder.begin(), inTreeOrder.end());

    struct Row { const char* why; std::vector<uint32_t> fixed; std::vector<uint32_t> pixels; std::vector<uint32_t> expected; int white; };
    const Row rows[] = {
        {"125 colours with black and white", {Ref(0, 0, 0), Ref(255, 255, 255)}, pixels, expected, 1},
        {"one colour", {Ref(0, 0, 0), Ref(255, 255, 255)}, {Ref(9, 8, 7), Ref(9, 8, 7)},
         {Ref(0, 0, 0), Ref(255, 255, 255), Ref(9, 8, 7)}, 1},
        {"black and white appended when missing", {Ref(1, 2, 3)}, {Ref(1, 2, 3)},
         {Ref(1, 2, 3), Ref(0, 0, 0), Ref(255, 255, 255), Ref(1, 2, 3)}, 2},
        {"no fixed colours", {}, {Ref(255, 255, 255)}, {Ref(0, 0, 0), Ref(255, 255, 255), Ref(255, 255, 255)}, 1},
    };
    for (const Row& r : rows) {
        gdix::CQuantizingPaletteCreator creator(127, r.fixed);
        CListWalk walk(r.pixels);
        creator.Quantizer().AddPixels(walk);
        gdix::CChartPalette palette;
        palette.Create(creator);
        EXPECT_EQ(Palette(palette), r.expected) << r.why;
        // White can occur twice, in the last row at 1 and 2; the first is expected.
        EXPECT_EQ(palette.GetWhiteIndex(), r.white) << r.why;
        for (size_t i = 0; i < palette.GetPalette()->Count(); ++i)
            EXPECT_EQ(palette.GetPalette()->Entry(i).flags, plat::gdi::PC_NOCOLLAPSE);
    }
    gdix::CChartPalette none;
    EXPECT_TRUE(Palette(none).empty());
}

TEST(Quantizer, PaletteThatCannotHoldItsColoursIsRefused)
{
    gdix::CQuantizingPaletteCreator creator(400, {});
    std::vector<uint32_t> pixels;
    // 300 distinct colours stay below the maximum of 400, so none are folded: i = 255 gives (255,
    // 0, 7), i = 256 gives (0, 1, 7).
    for (uint32_t i = 0; i < 300; ++i)
        pixels.push_back(Ref(i & 0xFF, i >> 8, 7));
    CListWalk walk(pixels);
    creator.Quantizer().AddPixels(walk);
    std::unique_ptr<plat::gdi::LogicalPalette> palette;
    try {
        creator.CreatePalette(palette);
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Problem occurred with Palettes");
        EXPECT_EQ(e.GetDetail(), L"Create palette failed");
        EXPECT_EQ(e.GetSourceLine(), 84);
    }
    // The output pointer must still be null after the throw.
    EXPECT_EQ(palette, nullptr);
}

TEST(Quantizer, RememberedNearestSlotsAreThePalettesOwn)
{
    std::mt19937 random(165);
    std::vector<uint32_t> pixels(2000);
    for (uint32_t& p : pixels)
        p = random() & 0xFFFFFFu;
    gdix::CQuantizingPaletteCreator creator(127, {Ref(0, 0, 0), Ref(255, 255, 255)});
    CListWalk walk(pixels);
    creator.Quantizer().AddPixels(walk);
    gdix::CChartPalette palette;
    palette.Create(creator);
    // Twice over many colours, so remembered and displaced answers are both asked.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 200000; ++i) {
            const uint32_t c = random() & 0xFFFFFFu;
            // ASSERT ends the test at the first mismatch, where EXPECT could print up to 400,000
            // of them.
            ASSERT_EQ(palette.NearestIndex(c), palette.GetPalette()->NearestIndex(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)));
        }
}
