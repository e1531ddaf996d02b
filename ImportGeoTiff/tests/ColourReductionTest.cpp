// The per-image colour reducers, and the chart palette made from a real
// image's colours.
#include "GdalTranslateFixture.h"
#include "GeoTiffTestSupport.h"

#include "geotiff/GreyscaleReducer.h"
#include "geotiff/LeastChangeColourRemover.h"

#include <gdix/BitmapLockbits.h>
#include <gdix/ChartPalette.h>
#include <gdix/PixelIterator.h>
#include <gdix/QuantizingPaletteCreator.h>

#include <env/Exception.h>

#include <gdal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The two tests on real images read from its "mapserver" and "rasterio" subfolders; the reducer
// tests before them need no files.
const fs::path kColourSamples = fs::path(QV_SHARED_DATA) / "geotiff";

// A table that maps each byte to itself. The remover test uses it both as the base of expected
// mappings and as an input holding every byte value once.
std::vector<uint8_t> IdentityMapping()
{
    std::vector<uint8_t> m(256);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int k = 0; k < 256; ++k)
        m[size_t(k)] = uint8_t(k);
    return m;
}

} // namespace

// The lowest non-zero sample must get index 1 and the highest 255, with the rest spread between. A
// zero sample shares index 1, so index 0 is never given out.
TEST(GreyscaleReducer, SixteenBitSamplesSpreadOverIndicesOneTo255)
{
    // An empty table means that the reducer's table is not compared for that row, only the mapped
    // samples.
    struct Row {
        const char* why;
        std::vector<uint16_t> samples;
        std::vector<uint8_t> table;
        std::vector<uint8_t> mapped;  // of the samples
    };
    // In the ramp, 10 to 13 land on 1, 86, 171 and 255, steps of 85, 85 and 84. With a single
    // non-zero level there is no range to spread over, and everything maps to 1.
    const Row rows[] = {
        {"two levels and zero", {0, 100, 101}, {1, 255}, {1, 1, 255}},
        {"all non-zero samples equal", {500, 0, 500}, {1}, {1, 1, 1}},
        {"a ramp of four", {10, 11, 12, 13}, {1, 86, 171, 255}, {1, 86, 171, 255}},
        {"the top of the range", {1, 65535}, std::vector<uint8_t>(), {1, 255}},
    };
    for (const Row& r : rows) {
        geotiff::CGreyscaleReducer reducer;
        // The order matters: all samples are added first, Finalise then builds the table from
        // them, and only after that is Map used.
        for (uint16_t s : r.samples)
            reducer.Add(s);
        EXPECT_FALSE(reducer.IsReady());
        reducer.Finalise();
        ASSERT_TRUE(reducer.IsReady()) << r.why;
        if (!r.table.empty()) {
            EXPECT_EQ(reducer.Table(), r.table) << r.why;
        }
        std::vector<uint8_t> mapped(r.samples.size());
        reducer.Map(r.samples.data(), mapped.data(), mapped.size());
        EXPECT_EQ(mapped, r.mapped) << r.why;
    }

    // The palette does not depend on samples: a reducer that was never fed or finalised gives it.
    // From index 1 on, entry k is grey k - 1, so entry 100 is grey 99 (0x63).
    const auto palette = geotiff::CGreyscaleReducer().GetPalette();
    ASSERT_EQ(palette->entries.size(), 256u);
    EXPECT_EQ(palette->entries[0], 0x00000000u) << "transparent black";
    EXPECT_EQ(palette->entries[1], 0xFF000000u) << "black";
    EXPECT_EQ(palette->entries[100], 0xFF636363u);
    EXPECT_EQ(palette->entries[255], 0xFFFEFEFEu) << "grey 254";
}

// No samples and only zeros are refused alike, since neither gives a lowest and highest level.
// After the exception the reducer must still report that it is not ready.
TEST(GreyscaleReducer, AnImageWithoutANonZeroSampleIsRefused)
{
    for (const std::vector<uint16_t>& samples : {std::vector<uint16_t> {}, std::vector<uint16_t> {0, 0, 0}}) {
        geotiff::CGreyscaleReducer reducer;
        for (uint16_t s : samples)
            reducer.Add(s);
        try {
            reducer.Finalise();
            ADD_FAILURE() << "no exception";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid image for palette processing");
            EXPECT_EQ(e.GetDetail(), L"No non-zero sample");
        }
        EXPECT_FALSE(reducer.IsReady());
    }
}

TEST(LeastChangeColourRemover, FreesIndexZeroByMergingTheClosestPair)
{
    // Every neighbouring pair of this ramp is equally close, so the expected merge of 0 into 1
    // also pins down that the first such pair wins.
    std::vector<uint32_t> ramp(256);
    for (uint32_t k = 0; k < 256; ++k)
        ramp[k] = 0xFF000000u | k * 0x010101u;

    // The first 200 colours differ in red (k + 1) and have blue 0x40, so none equals another or
    // black. The only pairs at distance zero lie in the black tail.
    std::vector<uint32_t> blackTail(256, 0xFF000000u);
    for (uint32_t k = 0; k < 200; ++k)
        blackTail[k] = 0xFF000000u | (k + 1) << 16 | (k * 7 % 256) << 8 | 0x40u;
    std::vector<uint8_t> blackTailMapping = IdentityMapping();
    for (int k = 0; k < 200; ++k)
        blackTailMapping[size_t(k)] = uint8_t(k + 1);
    // Index 200 gives up its place to its twin 201. That gap lets 0 to 199 move up by one, which
    // frees index 0; 201 to 255 stay.
    blackTailMapping[200] = 201;

    // With fewer than 256 colours there is room to shift them without merging any.
    std::vector<uint32_t> ten;
    for (uint32_t k = 0; k < 10; ++k)
        ten.push_back(0xFF102030u + k);
    std::vector<uint8_t> tenMapping(256, 0);
    for (int k = 0; k < 10; ++k)
        tenMapping[size_t(k)] = uint8_t(k + 1);

    std::vector<uint32_t> transparentFirst = ramp;
    transparentFirst[0] = 0x00000000u;

    std::vector<uint8_t> rampMapping = IdentityMapping();
    rampMapping[0] = 1;

    struct Row { const char* why; std::vector<uint32_t> colours; std::vector<uint8_t> mapping; };
    const Row rows[] = {
        {"a grey ramp merges 0 into 1", ramp, rampMapping},
        {"entries 200 to 255 black: 200 merges into 201, 0 to 199 move up", blackTail, blackTailMapping},
        {"ten colours move up one, the other indices map to 0", ten, tenMapping},
        {"transparent black at 0 already: nothing moves", transparentFirst, IdentityMapping()},
        {"no colours", {}, std::vector<uint8_t>(256, 0)},
    };
    for (const Row& r : rows) {
        geotiff::CLeastChangeColourRemover remover(r.colours);
        EXPECT_EQ(remover.Mapping(), r.mapping) << r.why;
        // Feeding all 256 byte values shows that Map agrees with Mapping, also for indices beyond
        // the given colours.
        std::vector<uint8_t> all = IdentityMapping(), mapped(256);
        remover.Map(all.data(), mapped.data(), 256);
        EXPECT_EQ(mapped, r.mapping) << r.why << ": every byte maps within the table";
    }

    geotiff::CLeastChangeColourRemover rampRemover(ramp);
    const auto palette = rampRemover.GetPalette();
    EXPECT_EQ(palette->flags, geotiff::PaletteFlagsHasAlpha);
    ASSERT_EQ(palette->entries.size(), 256u);
    EXPECT_EQ(palette->entries[0], 0x00000000u);
    EXPECT_EQ(palette->entries[1], 0xFF010101u) << "the merged pair shows the higher index's colour";
    EXPECT_EQ(palette->entries[255], 0xFFFFFFFFu);
    EXPECT_EQ(rampRemover.GetPalette(), palette) << "made once";

    geotiff::CLeastChangeColourRemover tenRemover(ten);
    // Colour 9 (0xFF102030 + 9) has moved to entry 10; entries past the last colour stay
    // transparent black.
    EXPECT_EQ(tenRemover.GetPalette()->entries[10], 0xFF102039u);
    EXPECT_EQ(tenRemover.GetPalette()->entries[11], 0x00000000u);
}

class ColourReductionOfImages : public geotiff_test::CGdalSuite {};

TEST_F(ColourReductionOfImages, RealPaletteMergesItsFirstClosestPair)
{
    // raster.tif's table holds black at 0 and again at 123: the first
    // zero-distance pair met (found with python3-gdal reading the table and a
    // search over all pairs j < i). Index 0 merges into 123; nothing is below it.
    GDALDatasetH ds = GDALOpen((kColourSamples / "mapserver" / "raster.tif").c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    GDALColorTableH table = GDALGetRasterColorTable(GDALGetRasterBand(ds, 1));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(GDALGetColorEntryCount(table), 256);
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        // The table belongs to the open dataset, so its colours are copied out before GDALClose.
        // The fourth component is ignored and alpha set to 255, so entry 0 goes in as opaque black
        // and not as the transparent black that would leave the mapping unchanged.
        const GDALColorEntry* e = GDALGetColorEntry(table, i);
        colours.push_back(0xFF000000u | uint32_t(e->c1) << 16 | uint32_t(e->c2) << 8 | uint32_t(e->c3));
    }
    GDALClose(ds);

    geotiff::CLeastChangeColourRemover remover(colours);
    std::vector<uint8_t> expected = IdentityMapping();
    expected[0] = 123;
    EXPECT_EQ(remover.Mapping(), expected);
    const auto palette = remover.GetPalette();
    EXPECT_EQ(palette->entries[0], 0x00000000u) << "index 0 is free";
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(palette->entries[size_t(i)], colours[size_t(i)]) << i;
}

TEST_F(ColourReductionOfImages, RgbImageQuantisedToTheChartPalette)
{
    // Mean absolute error per channel (red, green, blue) of GDAL's own
    // reduction of the same image, made with
    //   rgb2pct.py -n 127 RGB.byte.tif pct127.tif
    // (GDAL 3.6.2; median cut and dithering) and comparing the palette
    // colour of each pixel with the source pixel over all 791 x 718 pixels.
    const double kRgb2PctError[3] = {3.5014, 3.8868, 3.8199};

    const geotiff_test::SGdalRgb image = geotiff_test::ReadRgbWithGdal(kColourSamples / "rasterio" / "RGB.byte.tif");
    const int width = image.width, height = image.height;
    ASSERT_EQ(width, 791);
    ASSERT_EQ(height, 718);
    const std::vector<uint8_t>& rgb = image.rgb;

    // Fed as the chart creation feeds it: tiles of 256 x 256 locked as ARGB.
    gdix::CQuantizingPaletteCreator creator(127, {0x000000u, 0xFFFFFFu});
    constexpr int kTile = 256;
    for (int ty = 0; ty < height; ty += kTile)
        for (int tx = 0; tx < width; tx += kTile) {
            // Tiles at the right and bottom edges are smaller: 791 x 718 gives four columns, the
            // last 23 wide, and three rows, the last 206 high.
            const int tw = std::min(kTile, width - tx), th = std::min(kTile, height - ty);
            auto tile = std::make_shared<plat::gdi::Bitmap>(tw, th, plat::gdi::PixelFormat::Argb32);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const uint8_t* p = &rgb[(size_t(ty + y) * size_t(width) + size_t(tx + x)) * 3];
                    const uint32_t argb = plat::gdi::MakeARGB(255, p[0], p[1], p[2]);
                    std::memcpy(tile->Row(y) + 4 * x, &argb, 4);
                }
            const gdix::CBitmapLockbits lock(tile, plat::gdi::PixelFormat::Argb32);
            gdix::CPixelIteratorConcrete<gdix::CBitmapLockbits> pixels(lock);
            // The quantizer gathers colours over all tiles, so the palette can be created only
            // after the loops.
            creator.Quantizer().AddPixels(pixels);
        }
    gdix::CChartPalette palette;
    palette.Create(creator);
    std::vector<uint32_t> colours;
    palette.GetColours(colours);
    ASSERT_LE(colours.size(), 127u);
    ASSERT_GE(colours.size(), 100u) << "a photograph-like image fills the palette";
    EXPECT_EQ(colours[0], 0x000000u);
    EXPECT_EQ(colours[1], 0xFFFFFFu);
    EXPECT_EQ(palette.GetWhiteIndex(), 1);

    double error[3] = {0, 0, 0};
    plat::gdi::Bitmap mapped(width, height, plat::gdi::PixelFormat::Indexed8);
    // The colours hold red in the lowest byte, while ARGB holds blue there: 0x00C08040 becomes
    // 0xFF4080C0.
    for (size_t i = 0; i < colours.size(); ++i)
        mapped.Palette()[i] =
            plat::gdi::MakeARGB(255, uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // The source pixel is packed with red lowest, like the palette colours. Each pixel is
            // looked up on its own, without dithering.
            const uint8_t index = palette.NearestIndex(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            mapped.Row(y)[x] = index;
            for (int c = 0; c < 3; ++c)
                error[c] += std::abs(int(colours[index] >> (8 * c) & 0xFFu) - int(p[c]));
        }
    for (int c = 0; c < 3; ++c) {
        error[c] /= double(width) * double(height);
        // The limit is twice GDAL's error, about 7.0 for red, 7.8 for green and 7.6 for blue.
        EXPECT_LE(error[c], 2 * kRgb2PctError[c]) << "channel " << c;
    }
    // The picture is for looking at and is written only when the variable is set.
    if (const char* folder = std::getenv("QV_PICTURE_DIR")) {
        EXPECT_EQ(mapped.SavePng((fs::path(folder) / "RGB.byte.127.png").string()), plat::gdi::Status::Ok);
    }
    std::printf("mean error per channel %.3f %.3f %.3f with %zu colours\n", error[0], error[1], error[2], colours.size());
}
