// The pixel source of the GeoTIFF chart creation: the reduction to the
// chosen resolution, reduced tiles, the locked-tile cache, content
// rectangles, palette indices and the palette building, on images written
// here with libtiff or GDAL and on the sample chart 19351_2 as a GeoTIFF.
#include "GdalTranslateFixture.h"
#include "GeoTiffTestSupport.h"

#include "geotiff/BuildPalette.h"
#include "geotiff/CreateBufferGeoTiff.h"
#include "geotiff/GeoTiffTiles.h"

#include <env/Exception.h>
#include <gdix/BitmapLockbits.h>
#include <gdix/ChartPalette.h>
#include <plat/gdi/Bitmap.h>
#include <qvx/ProfilePrivateDebug.h>
#include <qvx/ProgressMonitor.h>

#include <gdal.h>
#include <tiffio.h>

#include <plat/Thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PixelFunction = std::function<uint32_t(uint32_t x, uint32_t y)>;  // 0x00RRGGBB

// An 8-bit RGB TIFF: tiled when tile is not 0, else in strips of 16 rows;
// with resolution tags when dpi is above 0.
void WriteRgbTiff(const fs::path& out, uint32_t width, uint32_t height, double dpi, uint32_t tile,
                  const PixelFunction& pixel)
{
    TIFF* t = TIFFOpen(out.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (dpi > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpi));
    }
    const auto put = [&](std::vector<uint8_t>& buffer, size_t at, uint32_t x, uint32_t y) {
        const uint32_t c = x < width && y < height ? pixel(x, y) : 0;
        buffer[at] = uint8_t(c >> 16);
        buffer[at + 1] = uint8_t(c >> 8);
        buffer[at + 2] = uint8_t(c);
    };
    if (tile) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
        std::vector<uint8_t> buffer(size_t(tile) * tile * 3);
        for (uint32_t ty = 0; ty < height; ty += tile)
            for (uint32_t tx = 0; tx < width; tx += tile) {
                for (uint32_t y = 0; y < tile; ++y)
                    for (uint32_t x = 0; x < tile; ++x)
                        put(buffer, (size_t(y) * tile + x) * 3, tx + x, ty + y);
                ASSERT_GT(TIFFWriteEncodedTile(t, TIFFComputeTile(t, tx, ty, 0, 0), buffer.data(),
                                               tmsize_t(buffer.size())),
                          0);
            }
    } else {
        constexpr uint32_t kRows = 16;
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRows);
        for (uint32_t top = 0; top < height; top += kRows) {
            const uint32_t rows = std::min(kRows, height - top);
            std::vector<uint8_t> buffer(size_t(width) * rows * 3);
            for (uint32_t y = 0; y < rows; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    put(buffer, (size_t(y) * width + x) * 3, x, top + y);
            ASSERT_GT(TIFFWriteEncodedStrip(t, top / kRows, buffer.data(), tmsize_t(buffer.size())), 0);
        }
    }
    TIFFClose(t);
}

uint32_t Red(COLORREF c) { return c & 0xFFu; }
uint32_t Green(COLORREF c) { return c >> 8 & 0xFFu; }
uint32_t Blue(COLORREF c) { return c >> 16 & 0xFFu; }
COLORREF FromRgb(uint32_t rgb) { return (rgb >> 16 & 0xFFu) | (rgb & 0xFF00u) | (rgb & 0xFFu) << 16; }

// A monitor that remembers the positions it showed (Start with a total of
// 100 shows every position as its percentage) and asks for a cancel at one.
class CStepMonitor : public qvx::CProgressMonitor {
public:
    void ShowProgress(int percent, int, const std::wstring&) override
    {
        shown.push_back(percent);
        if (percent == cancelAt)
            RequestCancel();
    }
    std::vector<int> shown;
    int cancelAt = -1;
};

void SetTrimSetting(bool trim)
{
    qvx::CProfilePrivateDebug debug;
    debug.SetBool(L"Trim whitespace from geotiff", trim);
    debug.Flush();
}

class PixelSource : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override { MakeFolder("qv_pixel_source"); }

    // A chart palette built over the panels as the chart creation builds it.
    void MakePalette(const std::vector<std::shared_ptr<ras::CGeoTiffTiles>>& panels, gdix::CChartPalette& palette)
    {
        CStepMonitor monitor;
        monitor.Start(100000, L"palette");
        ras::BuildPalette(panels, {0x000000u, 0xFFFFFFu}, palette, monitor);
    }
};

} // namespace

TEST(GeoTiffReduction, FactorForResolutionSizeAndAbsurdClaims)
{
    const geotiff::SImageExtent tile256 {256, 256};
    struct Row { geotiff::SImageExtent size; geotiff::SImageExtent tile; int32_t dpi; int32_t maximum; int32_t d; };
    const Row rows[] = {
        {{4000, 4000}, tile256, 399, 200, 1},
        {{4000, 4000}, tile256, 400, 200, 2},
        {{4000, 4000}, tile256, 599, 200, 2},
        {{4000, 4000}, tile256, 600, 200, 3},
        {{4000, 4000}, tile256, 800, 200, 4},
        {{4000, 4000}, tile256, 1300, 200, 6},
        {{4000, 4000}, tile256, 600, 1200, 1},
        {{70000, 10000}, tile256, 96, 200, 4},   // 35,000 is still above 32,768
        {{32768, 32768}, tile256, 96, 200, 1},
        {{10000, 70000}, tile256, 96, 200, 4},
        // A claimed resolution far beyond any scanner: the factor stops where
        // a reduced tile would lose its last pixel (256 / 256 = 1 is kept;
        // the half step to 384 would leave none).
        {{4000, 4000}, tile256, 1000000, 200, 256},
        {{4000, 4000}, {16, 16}, 10000000, 200, 16},
        {{100, 40}, tile256, 1000000, 200, 32},  // the height keeps its pixel
        // No maximum to speak of: every step is tried and bounded alike;
        // a negative maximum, compared unsigned, asks for none.
        {{4000, 4000}, tile256, 96, 0, 256},
        {{4000, 4000}, tile256, 1000000, -1, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ras::CGeoTiffTiles::ComputeReduction(r.size, r.tile, r.dpi, r.maximum), r.d)
            << r.size.width << "x" << r.size.height << " tile " << r.tile.width << " at " << r.dpi << " dpi, maximum "
            << r.maximum;
}

TEST_F(PixelSource, ReducedImagesFromFiles)
{
    // 600 dpi under 200: factor 3, 256-pixel strip tiles become 85 pixels.
    const fs::path at600 = folder / "at600.tif";
    WriteRgbTiff(at600, 791, 718, 600, 0, [](uint32_t x, uint32_t y) { return (x ^ y) & 0xFFFFFFu; });
    {
        ras::CGeoTiffTiles tiles(at600.wstring(), 200);
        EXPECT_EQ(tiles.GetReduction(), 3);
        EXPECT_EQ(tiles.GetDpi(), 600);
        EXPECT_EQ(tiles.GetWidth(), 263);
        EXPECT_EQ(tiles.GetHeight(), 239);
        EXPECT_EQ(tiles.GetTileWidth(), 85);
        EXPECT_EQ(tiles.GetTileHeight(), 85);
        EXPECT_EQ(tiles.GetTilesAcross(), 4);
        EXPECT_EQ(tiles.GetTilesDown(), 3);
        EXPECT_EQ(tiles.GetSourceSize().width, 791u);
        const auto tile = tiles.GetTile(3, 2);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->Width(), 85);
        EXPECT_EQ(tile->Height(), 85);
        EXPECT_EQ(tile->Format(), plat::gdi::PixelFormat::Argb32);
        EXPECT_EQ(tiles.GetTile(4, 0), nullptr);
        EXPECT_EQ(tiles.GetTile(-1, 0), nullptr);
    }
    // 399 dpi is kept as it is: the image's own tiles.
    const fs::path at399 = folder / "at399.tif";
    WriteRgbTiff(at399, 300, 200, 399, 0, [](uint32_t, uint32_t) { return 0x102030u; });
    {
        ras::CGeoTiffTiles tiles(at399.wstring(), 200);
        EXPECT_EQ(tiles.GetReduction(), 1);
        EXPECT_EQ(tiles.GetWidth(), 300);
        EXPECT_EQ(tiles.GetTileWidth(), 256);
        EXPECT_EQ(tiles.GetTilesAcross(), 2);
        EXPECT_EQ(tiles.GetTile(1, 0)->Width(), 256);
    }
    // 70,000 x 10,000 at 96 dpi, made small on disk by GDAL (DEFLATE).
    const fs::path wide = folder / "wide.tif";
    {
        const char* options[] = {"COMPRESS=DEFLATE", "TILED=YES", nullptr};
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), wide.c_str(), 70000, 10000, 1, GDT_Byte,
                                     const_cast<char**>(options));
        ASSERT_NE(ds, nullptr);
        GDALClose(ds);
        ras::CGeoTiffTiles tiles(wide.wstring(), 200);
        EXPECT_EQ(tiles.GetReduction(), 4);
        EXPECT_EQ(tiles.GetWidth(), 17500);
        EXPECT_EQ(tiles.GetHeight(), 2500);
        EXPECT_EQ(tiles.GetTileWidth(), 64);
        EXPECT_EQ(tiles.GetTilesAcross(), 274);
        EXPECT_EQ(tiles.GetTilesDown(), 40);
        const auto last = tiles.GetTile(273, 39);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->Width(), 64);
    }
    // Absurd resolution tags open and give usable tiles: 10,000,000 dpi is
    // no resolution the reader believes (96 stands), 1,000,000 is reduced as
    // far as the 16-pixel tiles allow.
    for (const double dpi : {10000000.0, 1000000.0}) {
        const fs::path absurd = folder / "absurd.tif";
        WriteRgbTiff(absurd, 64, 48, dpi, 16, [](uint32_t, uint32_t) { return 0x808080u; });
        ras::CGeoTiffTiles tiles(absurd.wstring(), 200);
        SCOPED_TRACE(dpi);
        EXPECT_EQ(tiles.GetReduction(), dpi > 1e6 ? 1 : 16);
        ASSERT_GE(tiles.GetTileWidth(), 1);
        ASSERT_GE(tiles.GetTileHeight(), 1);
        ASSERT_GE(tiles.GetTilesAcross(), 1);
        for (int32_t r = 0; r < tiles.GetTilesDown(); ++r)
            for (int32_t c = 0; c < tiles.GetTilesAcross(); ++c)
                ASSERT_NE(tiles.GetTile(c, r), nullptr) << c << "," << r;
        gdix::CChartPalette palette;
        MakePalette({std::make_shared<ras::CGeoTiffTiles>(absurd.wstring(), 200)}, palette);
        ras::CCreateBufferGeoTiff buffer(std::make_shared<ras::CGeoTiffTiles>(absurd.wstring(), 200), palette);
        EXPECT_EQ(buffer.GetColour(tiles.GetWidth() - 1, tiles.GetHeight() - 1), 0x808080u);
    }
}

TEST_F(PixelSource, ReducedTilesKeepUniformColoursAverageFineDetailAndStayInPlace)
{
    // 400 dpi under 200 (factor 2, 128-pixel tiles): the left tile column
    // one colour, the right one a one-pixel black and white checkerboard.
    const fs::path halves = folder / "halves.tif";
    WriteRgbTiff(halves, 256, 256, 400, 0,
                 [](uint32_t x, uint32_t y) { return x < 128 ? 0x3080C0u : (x + y) % 2 ? 0xFFFFFFu : 0x000000u; });
    ras::CGeoTiffTiles tiles(halves.wstring(), 200);
    ASSERT_EQ(tiles.GetReduction(), 2);
    ASSERT_EQ(tiles.GetTileWidth(), 128);
    gdix::CChartPalette palette;
    ras::CCreateBufferGeoTiff buffer(std::make_shared<ras::CGeoTiffTiles>(halves.wstring(), 200), palette);
    for (int32_t y = 0; y < 128; ++y) {
        // Away from where the halves meet, which the filter blends.
        for (int32_t x = 0; x < 56; ++x)
            ASSERT_EQ(buffer.GetColour(x, y), FromRgb(0x3080C0u)) << x << "," << y;
        for (int32_t x = 72; x < 128; ++x) {
            const COLORREF c = buffer.GetColour(x, y);
            for (const uint32_t channel : {Red(c), Green(c), Blue(c)})
                ASSERT_NEAR(double(channel), 127.5, 8.0) << x << "," << y;
        }
    }

    // 600 dpi under 200 (factor 3): 256-pixel tiles become 85 pixels, which
    // stand for 255 image pixels, so reduced tiles straddle the image's.
    // Black stripes 3 pixels wide at image column 3k must land on reduced
    // column k however far right they lie, also across the image's tile
    // edges (at 256, 512, 768) and in the fifth reduced tile column, which
    // lies beyond the image's fourth.
    const std::set<uint32_t> stripes {10, 85, 170, 256, 300, 339};
    const fs::path striped = folder / "striped.tif";
    WriteRgbTiff(striped, 1024, 256, 600, 0,
                 [&](uint32_t x, uint32_t) { return stripes.count(x / 3) ? 0x000000u : 0xFFFFFFu; });
    auto thirds = std::make_shared<ras::CGeoTiffTiles>(striped.wstring(), 200);
    ASSERT_EQ(thirds->GetReduction(), 3);
    ASSERT_EQ(thirds->GetWidth(), 341);
    ASSERT_EQ(thirds->GetTilesAcross(), 5);
    ras::CCreateBufferGeoTiff stripedBuffer(thirds, palette);
    for (const int32_t y : {0, 40, 84}) {
        for (const uint32_t k : stripes) {
            int32_t darkest = -1;
            uint32_t level = 256;
            for (int32_t x = int32_t(k) - 3; x <= std::min<int32_t>(int32_t(k) + 3, 340); ++x)
                if (const uint32_t g = Green(stripedBuffer.GetColour(x, y)); g < level) {
                    level = g;
                    darkest = x;
                }
            EXPECT_EQ(darkest, int32_t(k)) << "stripe " << k << " row " << y;
            EXPECT_LT(level, 64u) << "stripe " << k;
        }
        EXPECT_GT(Green(stripedBuffer.GetColour(50, y)), 240u);
        EXPECT_GT(Green(stripedBuffer.GetColour(320, y)), 240u);
    }
}

// The chart creation walks a reduced image several times: a reduced tile
// asked for again is a copy of the one made first, with its bytes, and the
// first may stay locked while the second is locked.
TEST_F(PixelSource, ReducedTilesAskedForAgainAreCopiesOfTheFirst)
{
    const fs::path file = folder / "again.tif";
    WriteRgbTiff(file, 600, 300, 600, 0, [](uint32_t x, uint32_t y) { return (x * 7 + y * 13) % 251 * 0x010203u; });
    ras::CGeoTiffTiles tiles(file.wstring(), 200);
    ASSERT_EQ(tiles.GetReduction(), 3);
    const auto bytes = [](const std::shared_ptr<plat::gdi::Bitmap>& bitmap) {
        const gdix::CBitmapLockbits lock(bitmap, plat::gdi::PixelFormat::Argb32);
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < lock.GetHeight(); ++y)
            for (int32_t x = 0; x < lock.GetWidth(); ++x)
                pixels.push_back(lock.GetPixel(x, y));
        return pixels;
    };
    std::vector<std::vector<COLORREF>> first;
    for (int32_t row = 0; row < tiles.GetTilesDown(); ++row)
        for (int32_t column = 0; column < tiles.GetTilesAcross(); ++column)
            first.push_back(bytes(tiles.ReadTile(column, row)));
    ras::CGeoTiffTiles fresh(file.wstring(), 200);
    size_t i = 0;
    for (int32_t row = 0; row < tiles.GetTilesDown(); ++row)
        for (int32_t column = 0; column < tiles.GetTilesAcross(); ++column, ++i) {
            const std::shared_ptr<plat::gdi::Bitmap> again = tiles.ReadTile(column, row);
            const gdix::CBitmapLockbits held(again, plat::gdi::PixelFormat::Argb32);
            const std::shared_ptr<plat::gdi::Bitmap> third = tiles.ReadTile(column, row);
            EXPECT_NE(again, third);
            EXPECT_EQ(bytes(third), first[i]) << column << "," << row;
            EXPECT_EQ(bytes(fresh.ReadTile(column, row)), first[i]) << column << "," << row;
        }
    EXPECT_EQ(tiles.GetReducedTilesMade(), first.size());

    // Room in memory for two tiles: the others go to the scratch file and
    // come back from it with their bytes, however the walks go (down the
    // columns, then along the rows, twice), each made once, on one worker
    // or several.
    for (const unsigned threads : {1u, 4u}) {
        plat::thread::SetWorkerThreads(threads);
        ras::CGeoTiffTiles scratch(file.wstring(), 200);
        scratch.SetKeptTileBytes(2 * size_t(scratch.GetTileWidth()) * size_t(scratch.GetTileHeight()) * 4);
        const int32_t across = scratch.GetTilesAcross();
        for (int32_t column = 0; column < across; ++column)
            for (int32_t row = 0; row < scratch.GetTilesDown(); ++row)
                EXPECT_EQ(bytes(scratch.ReadTile(column, row)), first[size_t(row * across + column)])
                    << column << "," << row << " threads " << threads;
        for (int walk = 0; walk < 2; ++walk)
            for (int32_t row = 0; row < scratch.GetTilesDown(); ++row)
                for (int32_t column = 0; column < across; ++column)
                    EXPECT_EQ(bytes(scratch.ReadTile(column, row)), first[size_t(row * across + column)])
                        << column << "," << row << " walk " << walk << " threads " << threads;
        EXPECT_EQ(scratch.GetReducedTilesMade(), first.size()) << threads;
    }
    plat::thread::SetWorkerThreads(0);

    // No scratch file (the temporary folder is missing): a dropped tile is
    // made again, with the same bytes.
    const char* const temporary = std::getenv("TMPDIR");
    const std::string saved = temporary ? temporary : "";
    ::setenv("TMPDIR", (folder / "missing").c_str(), 1);
    {
        ras::CGeoTiffTiles again(file.wstring(), 200);
        again.SetKeptTileBytes(1);
        for (int walk = 0; walk < 2; ++walk)
            for (int32_t row = 0; row < again.GetTilesDown(); ++row)
                for (int32_t column = 0; column < again.GetTilesAcross(); ++column)
                    EXPECT_EQ(bytes(again.ReadTile(column, row)), first[size_t(row * again.GetTilesAcross() + column)])
                        << column << "," << row << " walk " << walk;
        EXPECT_GT(again.GetReducedTilesMade(), first.size());
    }
    if (temporary)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(PixelSource, ContentRectanglesAndIndicesOutsideTheImage)
{
    const auto rectOf = [&](const PixelFunction& pixel, uint32_t w = 100, uint32_t h = 100) {
        const fs::path file = folder / "content.tif";
        WriteRgbTiff(file, w, h, 0, 0, pixel);
        gdix::CChartPalette palette;
        ras::CCreateBufferGeoTiff buffer(std::make_shared<ras::CGeoTiffTiles>(file.wstring(), 1200), palette);
        return buffer.GetContentRect();
    };
    const auto white = [](uint32_t, uint32_t) { return 0xFFFFFFu; };
    const auto onePixel = [](uint32_t x, uint32_t y) { return x == 10 && y == 20 ? 0xFFFFFEu : 0xFFFFFFu; };
    const auto corners = [](uint32_t x, uint32_t y) { return (x == 0 && y == 99) || (x == 99 && y == 0) ? 0u : 0xFFFFFFu; };
    const auto margins = [](uint32_t x, uint32_t y) { return x >= 30 && x < 40 && y >= 5 && y < 60 ? 0x00FF00u : 0xFFFFFFu; };
    EXPECT_EQ(rectOf(white), (plat::gdi::RectL {0, 0, 100, 100}));
    EXPECT_EQ(rectOf(onePixel), (plat::gdi::RectL {8, 18, 13, 23}));
    EXPECT_EQ(rectOf(corners), (plat::gdi::RectL {0, 0, 100, 100}));
    EXPECT_EQ(rectOf(margins, 300, 280), (plat::gdi::RectL {28, 3, 42, 62}));

    // With trimming switched off the white border stays.
    SetTrimSetting(false);
    EXPECT_EQ(rectOf(onePixel), (plat::gdi::RectL {0, 0, 100, 100}));
    SetTrimSetting(true);
    EXPECT_EQ(rectOf(onePixel), (plat::gdi::RectL {8, 18, 13, 23}));

    // Black, not white, around its data: the whole image is content.
    {
        gdix::CChartPalette palette;
        const fs::path rgb = fs::path(QV_SHARED_DATA) / "geotiff" / "rasterio" / "RGB.byte.tif";
        ras::CCreateBufferGeoTiff buffer(std::make_shared<ras::CGeoTiffTiles>(rgb.wstring(), 1200), palette);
        EXPECT_EQ(buffer.GetContentRect(), (plat::gdi::RectL {0, 0, 791, 718}));
    }

    // An all-black image: every pixel inside takes black's index, every one
    // outside white's, whatever the offset that takes it there.
    const fs::path black = folder / "black.tif";
    WriteRgbTiff(black, 50, 40, 0, 0, [](uint32_t, uint32_t) { return 0x000000u; });
    auto tiles = std::make_shared<ras::CGeoTiffTiles>(black.wstring(), 1200);
    gdix::CChartPalette palette;
    MakePalette({tiles}, palette);
    ASSERT_EQ(palette.GetWhiteIndex(), 1);
    ras::CCreateBufferGeoTiff buffer(tiles, palette);
    EXPECT_EQ(buffer.GetIndex(0, 0, 0, 0), 0);
    EXPECT_EQ(buffer.GetIndex(49, 39, 0, 0), 0);
    EXPECT_EQ(buffer.GetIndex(50, 0, 0, 0), 1);
    EXPECT_EQ(buffer.GetIndex(0, 40, 0, 0), 1);
    EXPECT_EQ(buffer.GetIndex(-1, 0, 0, 0), 1);
    EXPECT_EQ(buffer.GetIndex(40, 30, 10, 0), 1);
    EXPECT_EQ(buffer.GetIndex(40, 30, 9, 9), 0);
    EXPECT_EQ(buffer.GetIndex(0, 0, -1, 0), 1);
    EXPECT_EQ(buffer.GetIndex(2147483647, 0, 1, 0), 1);
    EXPECT_EQ(buffer.GetIndex(-2147483647 - 1, 0, -1, 0), 1);
}

TEST_F(PixelSource, CacheKeepsAtMostTheLimitOfLockedTiles)
{
    // 40 x 40 tiles of 16 x 16 pixels, each tile its own colour.
    const auto colour = [](uint32_t x, uint32_t y) { return (x / 16 * 6) << 16 | (y / 16 * 6) << 8 | 0x64u; };
    const fs::path grid = folder / "grid.tif";
    WriteRgbTiff(grid, 640, 640, 0, 16, colour);
    gdix::CChartPalette palette;
    ras::CCreateBufferGeoTiff buffer(std::make_shared<ras::CGeoTiffTiles>(grid.wstring(), 1200), palette);
    ASSERT_EQ(buffer.GetTiles()->GetTilesAcross(), 40);
    size_t most = 0;
    for (int32_t y = 0; y < 640; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            ASSERT_EQ(buffer.GetColour(x, y), FromRgb(colour(uint32_t(x), uint32_t(y)))) << x << "," << y;
            most = std::max(most, buffer.GetCachedTileCount());
        }
    EXPECT_EQ(most, ras::CCreateBufferGeoTiff::kCacheLimit + 1);
    // The first tiles went first; fetched again they are right.
    EXPECT_EQ(buffer.GetColour(5, 5), FromRgb(colour(5, 5)));
    EXPECT_EQ(buffer.GetCachedTileCount(), ras::CCreateBufferGeoTiff::kCacheLimit + 1);
}

TEST_F(PixelSource, BuildPaletteFeedsEveryTileOfEveryPanelOnceWithProgressAndCancel)
{
    // Panel one: 3 x 2 tiles of 16 pixels at 96 dpi. Panel two: 2 x 2 tiles
    // of 16 pixels at 400 dpi, reduced by 2. Every tile is one colour.
    const auto colourA = [](uint32_t x, uint32_t y) { return 0x200000u + (x / 16) * 0x2000u + (y / 16) * 0x20u; };
    const auto colourB = [](uint32_t x, uint32_t y) { return 0x800000u + (x / 16) * 0x2000u + (y / 16) * 0x20u; };
    const fs::path one = folder / "one.tif", two = folder / "two.tif";
    WriteRgbTiff(one, 48, 32, 0, 16, colourA);
    WriteRgbTiff(two, 32, 32, 400, 16, colourB);
    const std::vector<std::shared_ptr<ras::CGeoTiffTiles>> panels {
        std::make_shared<ras::CGeoTiffTiles>(one.wstring(), 200), std::make_shared<ras::CGeoTiffTiles>(two.wstring(), 200)};
    ASSERT_EQ(panels[1]->GetReduction(), 2);
    ASSERT_EQ(panels[1]->GetTilesAcross() * panels[1]->GetTilesDown(), 4);

    std::set<uint32_t> expected;
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 3; ++c)
            expected.insert(FromRgb(colourA(c * 16, r * 16)));
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c)
            expected.insert(FromRgb(colourB(c * 16, r * 16)));

    CStepMonitor monitor;
    monitor.Start(100, L"palette");
    gdix::CChartPalette palette;
    ras::BuildPalette(panels, {0x000000u, 0xFFFFFFu}, palette, monitor);
    EXPECT_EQ(monitor.shown, (std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::vector<uint32_t> colours;
    palette.GetColours(colours);
    ASSERT_EQ(colours.size(), 2 + expected.size());
    EXPECT_EQ(colours[0], 0x000000u);
    EXPECT_EQ(colours[1], 0xFFFFFFu);
    EXPECT_EQ(std::set<uint32_t>(colours.begin() + 2, colours.end()), expected);
    EXPECT_EQ(palette.GetWhiteIndex(), 1);

    // A cancel asked for while the third tile is counted leaves at once
    // with the monitor's cancel exception, the palette not made.
    CStepMonitor cancelling;
    cancelling.Start(100, L"palette");
    cancelling.cancelAt = 3;
    gdix::CChartPalette untouched;
    EXPECT_THROW(ras::BuildPalette(panels, {0x000000u, 0xFFFFFFu}, untouched, cancelling), env::CExceptionCancel);
    EXPECT_EQ(cancelling.shown, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(untouched.GetPalette(), nullptr);
}

TEST_F(PixelSource, Chart19351KeepsItsColoursExactlyAndReducesReadably)
{
    const fs::path tif = folder / "19351_2.tif";
    ASSERT_TRUE(geotiff_test::MakeChart19351Tiff(tif));
    // The KAP's pixels as colours:
    //   gdal_translate -of GTiff -expand rgb bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP <out>
    const fs::path expanded = folder / "19351_2_rgb.tif";
    ASSERT_TRUE(geotiff_test::TranslateWithGdal(
        fs::path(QV_SHARED_DATA) / "bsb" / "noaa_19351_Molokai-Lanai-Channel" / "19351_2.KAP", expanded,
        {"-of", "GTiff", "-expand", "rgb"}));
    const geotiff_test::SGdalRgb image = geotiff_test::ReadRgbWithGdal(expanded);
    const int width = image.width, height = image.height;
    ASSERT_EQ(width, 2521);
    ASSERT_EQ(height, 2624);
    const std::vector<uint8_t>& rgb = image.rgb;
    std::set<uint32_t> kapColours;
    for (size_t i = 0; i < rgb.size(); i += 3)
        kapColours.insert(uint32_t(rgb[i]) | uint32_t(rgb[i + 1]) << 8 | uint32_t(rgb[i + 2]) << 16);
    ASSERT_EQ(kapColours.size(), 9u);
    double fullWhite = 0;

    {
        auto tiles = std::make_shared<ras::CGeoTiffTiles>(tif.wstring(), 1200);
        ASSERT_EQ(tiles->GetReduction(), 1);
        gdix::CChartPalette palette;
        MakePalette({tiles}, palette);
        std::vector<uint32_t> colours;
        palette.GetColours(colours);
        ASSERT_EQ(colours.size(), 11u);
        EXPECT_EQ(colours[0], 0x000000u);
        EXPECT_EQ(colours[1], 0xFFFFFFu);
        EXPECT_EQ(std::set<uint32_t>(colours.begin() + 2, colours.end()), kapColours);

        ras::CCreateBufferGeoTiff buffer(tiles, palette);
        EXPECT_EQ(buffer.GetContentRect(), (plat::gdi::RectL {21, 40, 2503, 2584}));
        size_t wrong = 0, white = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                const uint32_t want = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                if (colours[buffer.GetIndex(x, y, 0, 0)] != want && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
                white += want == 0xFFFFFFu;
            }
        EXPECT_EQ(wrong, 0u);
        fullWhite = double(white) / (double(width) * height);
    }

    // Under 200 dpi: halved, its palettised pixels written as a PNG where
    // QV_GEOTIFF_PICTURES names a folder, to be looked at.
    auto tiles = std::make_shared<ras::CGeoTiffTiles>(tif.wstring(), 200);
    ASSERT_EQ(tiles->GetReduction(), 2);
    ASSERT_EQ(tiles->GetWidth(), 1260);
    ASSERT_EQ(tiles->GetHeight(), 1312);
    gdix::CChartPalette palette;
    MakePalette({tiles}, palette);
    std::vector<uint32_t> colours;
    palette.GetColours(colours);
    EXPECT_LE(colours.size(), size_t(ras::kChartPaletteColours));
    EXPECT_GT(colours.size(), 11u) << "the filter's blends add colours";
    ras::CCreateBufferGeoTiff buffer(tiles, palette);
    const plat::gdi::RectL content = buffer.GetContentRect();
    // Half the full image's, give or take the filter's reach.
    EXPECT_NEAR(content.left, 21 / 2.0, 3);
    EXPECT_NEAR(content.top, 40 / 2.0, 3);
    EXPECT_NEAR(content.right, 2503 / 2.0, 3);
    EXPECT_NEAR(content.bottom, 2584 / 2.0, 3);
    plat::gdi::Bitmap picture(1260, 1312, plat::gdi::PixelFormat::Indexed8);
    picture.Palette().assign(256, 0xFF000000u);
    for (size_t i = 0; i < colours.size(); ++i)
        picture.Palette()[i] = plat::gdi::MakeARGB(255, uint8_t(Red(colours[i])), uint8_t(Green(colours[i])),
                                                   uint8_t(Blue(colours[i])));
    size_t whiteish = 0;
    for (int32_t y = 0; y < 1312; ++y)
        for (int32_t x = 0; x < 1260; ++x) {
            const uint8_t index = buffer.GetIndex(x, y, 0, 0);
            picture.Row(y)[x] = index;
            whiteish += colours[index] == 0xFFFFFFu;
        }
    // As much of the chart stays white as at full size, less what the
    // filter blends at the edges of lines and text.
    EXPECT_NEAR(double(whiteish) / (1260.0 * 1312.0), fullWhite, 0.08);
    if (const char* pictures = std::getenv("QV_GEOTIFF_PICTURES")) {
        EXPECT_EQ(picture.SavePng((fs::path(pictures) / "19351_2_max200.png").string()), plat::gdi::Status::Ok);
    }
}
