#include "../iso8211/FuzzReplay.h"

#include <gtest/gtest.h>

#include <ras/ArcMultiFile.h>

#include "RasTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Seeds are containers written by the container itself: one with a single
// entry, one whose entries moved (dead space) and whose directory grew.
std::vector<uint8_t> ContainerSeed(int entries, bool rewrite)
{
    rastest::CTempFolder folder;
    constexpr uint32_t writer = ras::CMultiFile::modeCreate | ras::CMultiFile::shareExclusive |
                                ras::CMultiFile::modeReadWrite;
    for (int i = 0; i < entries; ++i) {
        const std::wstring name = folder.Wide(i == 0 ? "S.ras" : "S.e" + std::to_string(i));
        ras::CArcMultiFile f(name, writer, false);
        const auto bytes = rastest::PatternBytes(static_cast<size_t>(20 + 7 * i), static_cast<uint8_t>(i));
        f.Write(bytes.data(), bytes.size());
        f.Close();
    }
    if (rewrite) {
        ras::CArcMultiFile f(folder.Wide("S.ras"), writer, false);
        const auto bytes = rastest::PatternBytes(300);
        f.Write(bytes.data(), bytes.size());
        f.Close();
    }
    std::vector<uint8_t> seed = {0};
    const auto image = rastest::ReadAllBytes(folder.Utf8("S.ras"));
    seed.insert(seed.end(), image.begin(), image.end());
    return seed;
}

TEST(RasFuzz, ContainerSeedsAndMutantsReadWithoutFault)
{
    const std::vector<std::vector<uint8_t>> seeds = {ContainerSeed(1, false), ContainerSeed(14, true)};
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 400), 2u * 401u);
}

} // namespace
