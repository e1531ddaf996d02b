/*
 * Runs the fuzz target over three sample cell files and mutants made from them.
 */
#include "../iso8211/FuzzReplay.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(S57Fuzz, RawRecordSeedsAndMutantsReadWithoutFault)
{
    const std::filesystem::path s57 = std::filesystem::path(QV_SHARED_DATA) / "s57";
    const std::vector<std::vector<uint8_t>> seeds = {
        qvfuzz::ReadSeed(s57 / "iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"),
        qvfuzz::ReadSeed(s57 / "iho_s58/AA500006/ENC_ROOT/AA500006.002"),
        qvfuzz::ReadSeed(s57 / "ecdis_chart1/ENC_ROOT/AA5C1NOO.000"),
    };
    // An unread seed would still be counted in the total below, so stop here first.
    for (const auto& s : seeds)
        ASSERT_FALSE(s.empty());
    qvfuzz::WriteSeedFolder("FuzzS57RawRecords", seeds);
    // 1000 mutants and the seed itself per file make 3 * 1001 = 3003 runs.
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 1000), 3u * 1001u);
}

} // namespace
