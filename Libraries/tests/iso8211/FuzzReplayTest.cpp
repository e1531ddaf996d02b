/*
 * Feeds three sample files and mutated copies of them to the fuzz entry point.
 */
#include "FuzzReplay.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(Iso8211Fuzz, SeedsAndMutantsReadWithoutFault)
{
    const std::filesystem::path s57 = std::filesystem::path(QV_SHARED_DATA) / "s57";
    const std::vector<std::vector<uint8_t>> seeds = {
        qvfuzz::ReadSeed(s57 / "iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"),
        qvfuzz::ReadSeed(s57 / "iho_s58/AA500010/ENC_ROOT/AA500010.001"),
        qvfuzz::ReadSeed(s57 / "noaa_US5HA24M/CATALOG.031"),
    };
    // An empty seed stops the test before the seed folder is written.
    for (const auto& s : seeds)
        ASSERT_FALSE(s.empty());
    qvfuzz::WriteSeedFolder("FuzzIso8211", seeds);
    // Per seed, 1501 runs are counted for 1500 requested mutants.
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 1500), 3u * 1501u);
}

} // namespace
