// Replays the presentation library reader's fuzz entry point over its seeds
// (excerpts of the edition 4.0 text and the quirks of the small texts) and
// seeded mutations of them, and over the carried texts themselves.
#include "preslib/PresLibTexts.h"

#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <filesystem>

extern "C" int QvFuzzPresLibWalk(const uint8_t* data, size_t size);

namespace preslib_fuzz_test {

TEST(PresLibFuzz, SeedsAndMutantsReadWithoutFault)
{
    const auto seeds = qvfuzz::ReadSeedFolder(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzPresLibWalk");
    ASSERT_EQ(seeds.size(), 6u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzPresLibWalk, seeds, 1500), 6u * 1501u);
}

TEST(PresLibFuzz, CarriedTextsReadWithoutFault)
{
    for (std::string_view text : {s57::GetPresLibText_Ed40(), s57::GetPresLibText_Ed30A(),
                                  s57::GetPresLibText_Ed30B(), s57::GetPresLibText_Ed30C(),
                                  s57::GetPresLibText_SDD30()})
        EXPECT_EQ(QvFuzzPresLibWalk(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
}

} // namespace preslib_fuzz_test

extern "C" int QvFuzzSymbologyInstructions(const uint8_t* data, size_t size);

namespace preslib_fuzz_test {

TEST(SymbologyInstructionsFuzz, SeedsAndMutantsParseWithoutFault)
{
    const auto seeds = qvfuzz::ReadSeedFolder(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzSymbologyInstructions");
    ASSERT_EQ(seeds.size(), 5u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzSymbologyInstructions, seeds, 1500), 5u * 1501u);
}

} // namespace preslib_fuzz_test
