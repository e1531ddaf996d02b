/*
 * Checks how the RGB records of a KAP header become a palette and a map from KAP index to palette
 * index. Small handwritten headers cover the preset colours, repeated colours and indices, and
 * records that stop the build; their results are compared as one line of text. The sample charts
 * are then built from their real headers and compared colour by colour with what GDAL reads from
 * the same files.
 */
#include <ras/BsbPaletteBuilder.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include "BsbGdalReference.h"
#include "KapFixtures.h"
#include "RasTestSupport.h"

namespace {

// Gives the colours in palette order, then the map as "KAP index>palette index", then the largest
// KAP index. Colours have red in the low byte, so RGB 10,20,30 prints as 1E140A. The expected
// texts list the map by rising KAP index, whatever the order of the records.
std::string PaletteText(const std::vector<uint32_t>& palette, const ras::KapPaletteMap& map, uint8_t largest)
{
    std::string text;
    char part[32];
    for (uint32_t c : palette) {
        std::snprintf(part, sizeof part, "%06X ", c);
        text += part;
    }
    text += "|";
    for (const auto& [kap, index] : map) {
        std::snprintf(part, sizeof part, " %u>%u", unsigned(kap), unsigned(index));
        text += part;
    }
    return text + " | " + std::to_string(largest);
}

TEST(BsbPaletteBuilder, RecordsToPaletteAndMap)
{
    struct Row {
        const char* header;
        const char* palette;
        const char* why;
    };
    const Row rows[] = {
        {"VER/3.0\n", "000000 FFFFFF | 1>0 2>1 | 2", "no RGB records: black and white"},
        {"RGB/1,255,255,255\nRGB/2,0,0,0\n", "000000 FFFFFF | 1>1 2>0 | 2", "the preset entries replaced"},
        {"RGB/3,10,20,30\r\nRGB/5,10,20,30\r\n", "000000 FFFFFF 1E140A | 1>0 2>1 3>2 5>2 | 5",
         "one colour under two indices"},
        {"RGB/3,1,0,0\nRGB/3,2,0,0\n", "000000 FFFFFF 000001 000002 | 1>0 2>1 3>3 | 3",
         "an index given twice keeps the later colour, the earlier stays in the palette"},
        {"RGB/127,0,0,255\nRGB/4,0,255,0\n", "000000 FFFFFF FF0000 00FF00 | 1>0 2>1 4>3 127>2 | 127",
         "largest index 127"},
    };
    for (const Row& row : rows) {
        // Palette and map start with stray entries, so a build that added to them instead of
        // starting afresh would fail every row.
        std::vector<uint32_t> palette = {0x123456};
        ras::KapPaletteMap map = {{9, 9}};
        ras::CBsbPaletteBuilder builder(palette, map);
        const std::string header = row.header;
        builder.Build(header.data(), header.size());
        EXPECT_EQ(PaletteText(palette, map, builder.GetLargestKapIndex()), row.palette) << row.why;
    }
}

TEST(BsbPaletteBuilder, MalformedRecordStopsTheBuild)
{
    // The bad records have, in turn, an index above 127, a colour value above 255 and a colour
    // value too few. In the first header a good record follows the bad one, and index 4 must still
    // be absent from the map.
    const char* headers[] = {"RGB/3,1,2,3\nRGB/128,0,0,0\nRGB/4,1,1,1\n", "RGB/3,1,2,3\nRGB/4,256,0,0\n",
                             "RGB/3,1,2,3\nRGB/4,1,2\n"};
    for (const char* h : headers) {
        std::vector<uint32_t> palette;
        ras::KapPaletteMap map;
        ras::CBsbPaletteBuilder builder(palette, map);
        const std::string header = h;
        const auto failure = rastest::FailureOf([&] { builder.Build(header.data(), header.size()); });
        EXPECT_EQ(failure.first, L"Unable to read RGB records correctly") << h;
        EXPECT_EQ(failure.second, L"") << h;
        // What came before the bad record stays.
        EXPECT_EQ(PaletteText(palette, map, builder.GetLargestKapIndex()), "000000 FFFFFF 030201 | 1>0 2>1 3>2 | 3")
            << h;
    }
    // 300 records that give index 3 a new colour each: no 8-bit palette index
    // could name the colours past 256.
    std::string many;
    // Red i % 200 and green i / 200 make each colour differ from the others, and blue 7 keeps them
    // apart from black and white. The two presets and the first 254 records fill the 256 entries;
    // the next record, i = 254 with colour 54,1,7, has to fail.
    for (int i = 0; i < 300; ++i)
        many += "RGB/3," + std::to_string(i % 200) + "," + std::to_string(i / 200) + ",7\n";
    std::vector<uint32_t> palette;
    ras::KapPaletteMap map;
    ras::CBsbPaletteBuilder builder(palette, map);
    const auto failure = rastest::FailureOf([&] { builder.Build(many.data(), many.size()); });
    EXPECT_EQ(failure.first, L"Unable to read RGB records correctly");
    EXPECT_EQ(palette.size(), 256u);
}

// The sample charts' palettes against GDAL's colour tables (gdalinfo lists
// the same: 15, 9 and 9 entries).
TEST(BsbPaletteBuilder, SampleKapsMatchGdalColourTables)
{
    struct Row {
        const char* file;
        size_t colours;
        uint8_t largest;
    };
    const Row rows[] = {
        {"linz_NZ61401/NZ61401.KAP", 15, 15},
        {"noaa_19347_Auau-Channel/19347_2.KAP", 9, 9},
        {"noaa_19351_Molokai-Lanai-Channel/19351_2.KAP", 9, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::vector<uint8_t> kap = rastest::ReadSampleKap(row.file);
        // The text header ends before the first 0x1A byte, so the builder gets the length up to it
        // and none of the data behind it.
        const auto sub = std::find(kap.begin(), kap.end(), uint8_t(0x1A));
        ASSERT_NE(sub, kap.end());
        std::vector<uint32_t> palette;
        ras::KapPaletteMap map;
        ras::CBsbPaletteBuilder builder(palette, map);
        builder.Build(kap.data(), static_cast<size_t>(sub - kap.begin()));
        EXPECT_EQ(builder.GetLargestKapIndex(), row.largest);
        const rastest::SGdalKap gdal = rastest::ReadKapWithGdal(std::string(QV_SHARED_DATA) + "/bsb/" + row.file, false);
        ASSERT_TRUE(gdal.opened);
        ASSERT_EQ(gdal.colours.size(), row.colours);
        for (uint8_t k = 1; k <= row.largest; ++k) {
            // Has to stop the test here, because map.at below would throw for an index that isn't
            // there.
            ASSERT_TRUE(map.count(k)) << int(k);
            EXPECT_EQ(palette.at(map.at(k)), gdal.colours[k - 1u]) << "KAP index " << int(k);
        }
        // Black and white first, each record's colour once.
        EXPECT_EQ(palette[0], 0u);
        EXPECT_EQ(palette[1], 0xFFFFFFu);
        // adjacent_find compares neighbours only, so a sorted copy is needed to bring equal
        // colours together.
        std::vector<uint32_t> sorted = palette;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
}

} // namespace
