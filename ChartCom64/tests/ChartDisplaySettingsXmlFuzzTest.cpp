// Replays the display settings reader's fuzz entry point over its seeds (the
// default document, the reader's forms, its refusals and nested entities)
// and seeded mutations of them.
#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <filesystem>

extern "C" int QvFuzzChartDisplaySettingsXml(const uint8_t* data, size_t size);

namespace chart_display_settings_xml_fuzz_test {

TEST(ChartDisplaySettingsXmlFuzz, SeedsAndMutantsReadOrFailWithoutFault)
{
    const auto seeds = qvfuzz::ReadSeedFolder(std::filesystem::path(QV_FUZZ_SEEDS_CHARTCOM_PORTRAYAL) /
                                              "FuzzChartDisplaySettingsXml");
    ASSERT_EQ(seeds.size(), 6u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzChartDisplaySettingsXml, seeds, 1500), 6u * 1501u);
}

} // namespace chart_display_settings_xml_fuzz_test
