/*
 * Replays seed inputs and their mutants through the fuzz entry point, then feeds it hand-made rows
 * cut at each length and a quoted value full of bars and line breaks.
 */
#include <gtest/gtest.h>

#include <FuzzReplay.h>

#include <filesystem>
#include <string>

extern "C" int QvFuzzAttExp(const uint8_t* data, size_t size);

namespace attexpfuzz_test {

TEST(AttExpFuzz, SeedsAndMutantsParseWithoutFault)
{
    const auto seeds = qvfuzz::ReadSeedFolder(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzAttExp");
    ASSERT_EQ(seeds.size(), 2u);
    // Two seeds make the expected total 2 * 3001 = 6002.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzAttExp, seeds, 3000), seeds.size() * 3001);
    // Inputs cut anywhere, and rows of every length.
    const std::string rows = "7|1|cvl|6|msdc|3\n7|2|cvl|2|99999|0\n";
    for (size_t n = 0; n <= rows.size(); ++n)
        EXPECT_EQ(QvFuzzAttExp(reinterpret_cast<const uint8_t*>(rows.data()), n), 0);
    const std::string bars = "1|1|col|1|\"|||||\"|0|||\n|\n||\n\"\n";
    EXPECT_EQ(QvFuzzAttExp(reinterpret_cast<const uint8_t*>(bars.data()), bars.size()), 0);
}

} // namespace attexpfuzz_test
