// Tile bitmaps of every accepted TIFF layout against what GDAL reads from
// the same files: the samples of ../shared/data/geotiff/ and variants made
// here with GDAL's translate (tiled, band-interleaved, one strip, min-is-
// white, 16-bit) and with libtiff (RowsPerStrip 0xFFFFFFFF, an ink set the
// RGBA reader refuses).
#include "GeoTiffTestSupport.h"

#include "geotiff/TiffHandle.h"
#include "geotiff/TiffSamples.h"
#include "geotiff/Tiles.h"

#include "FuzzReplay.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <gdal.h>
#include <gdal_utils.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Compares the bitmaps geotiff::CTiles delivers, pixel by pixel, with what GDAL reads from the
// same file. ReadWithGdal loads the reference samples, ReadTiles fetches the whole grid into an
// STiledImage, and ExpectTilesAsGdalReadsThem turns the samples into expected colours according to
// a TileKind. The Tiles fixture makes variant files in its folder and copies them to a seed folder
// under the build directory, which outlives the test. Further tests cover read counts, image
// edges, resolutions, refused files and tiles that can't be read. The last test replays the tree's
// seeds, one sample and the kept variants through the fuzz entry point declared here.
extern "C" int QvFuzzTiles(const uint8_t* data, size_t size);

namespace fs = std::filesystem;
using plat::gdi::ARGB;

namespace {

const fs::path kTileSamples = fs::path(QV_SHARED_DATA) / "geotiff";

// Chooses how an expected colour is worked out from GDAL's samples. The test tables state it by
// hand, so a wrong kind shows up as mismatching pixels.
enum class TileKind { Palette, Grey, GreyMinIsWhite, Grey16, Rgb, Rgba };

// The image as GDAL reads it (GDALRasterIO of every band).
struct SGdalImage {
    // Stays 0 when GDAL can't open the file, which the comparison checks before it uses anything
    // else.
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<std::vector<uint16_t>> samples;  // per band, rows top-down
    // Filled from the first band's table, and left empty when that band has none.
    std::vector<ARGB> colourTable;
};

SGdalImage ReadWithGdal(const fs::path& path)
{
    SGdalImage image;
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    if (!ds)
        return image;
    image.width = GDALGetRasterXSize(ds);
    image.height = GDALGetRasterYSize(ds);
    image.bands = GDALGetRasterCount(ds);
    // GDAL counts bands from 1, so band b ends up in samples[b - 1].
    for (int b = 1; b <= image.bands; ++b) {
        std::vector<uint16_t> band(size_t(image.width) * size_t(image.height));
        // The buffer has the size of the window, so nothing is resampled, and the two zeros at the
        // end ask for tightly packed pixels and rows. Samples are converted to 16 bits, so 8-bit
        // images arrive here as 0 to 255.
        if (GDALRasterIO(GDALGetRasterBand(ds, b), GF_Read, 0, 0, image.width, image.height, band.data(), image.width,
                         image.height, GDT_UInt16, 0, 0) != CE_None)
            band.clear();
        image.samples.push_back(std::move(band));
    }
    if (GDALColorTableH table = GDALGetRasterColorTable(GDALGetRasterBand(ds, 1)))
        for (int i = 0; i < GDALGetColorEntryCount(table); ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, i);
            // Alpha is set to 255 whatever the entry's fourth component says, as palette tiles are
            // expected to be opaque.
            image.colourTable.push_back(plat::gdi::MakeARGB(255, uint8_t(e->c1), uint8_t(e->c2), uint8_t(e->c3)));
        }
    GDALClose(ds);
    return image;
}

// Takes the options by value because GDAL wants an array of writable C strings: the pointers lead
// into these copies, which must stay alive and unchanged until the options are parsed.
bool TranslateVariant(const fs::path& from, const fs::path& to, std::vector<std::string> options)
{
    std::vector<char*> args;
    for (std::string& o : options)
        args.push_back(o.data());
    // GDAL finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    GDALDatasetH source = GDALOpen(from.c_str(), GA_ReadOnly);
    if (!source)
        return false;
    GDALTranslateOptions* parsed = GDALTranslateOptionsNew(args.data(), nullptr);
    GDALDatasetH out = GDALTranslate(to.c_str(), source, parsed, nullptr);
    GDALTranslateOptionsFree(parsed);
    GDALClose(source);
    // Closing the result is what completes the file on disk, so it has to happen before a caller
    // opens it.
    if (out)
        GDALClose(out);
    return out != nullptr;
}

// Keeps the low 8 bits of the value, so callers must bring 16-bit samples down to 0 to 255 first.
ARGB GreyArgb(unsigned v)
{
    return plat::gdi::MakeARGB(255, uint8_t(v), uint8_t(v), uint8_t(v));
}

// Gives one colour type for both bitmap forms: an indexed pixel is one byte looked up in the
// palette, any other format is taken as four bytes per pixel. A pixel left at zero in a four-byte
// bitmap therefore reads as 0, transparent black.
ARGB PixelColour(const plat::gdi::Bitmap& b, int x, int y)
{
    if (plat::gdi::IsIndexed(b.Format()))
        return b.Palette()[b.Row(y)[x]];
    ARGB c;
    // Copied bytewise, as a row pointer is not typed or aligned as ARGB.
    std::memcpy(&c, b.Row(y) + 4 * x, 4);
    return c;
}

// The whole image put together from its tiles, fetched row by row.
struct STiledImage {
    geotiff::SImageExtent size;
    geotiff::SImageExtent tile;
    geotiff::STileCount count;
    std::vector<std::shared_ptr<plat::gdi::Bitmap>> tiles;  // row-major

    // Row-major lookup: with 4 tiles across, column 1 of row 2 is tiles[9].
    const plat::gdi::Bitmap& Tile(int column, int row) const { return *tiles[size_t(row * count.across + column)]; }
    // Splits image coordinates into a tile and a position inside it. With 256 x 256 tiles, (300,
    // 600) is pixel (44, 88) of tile (1, 2). Both coordinates must lie within the image.
    ARGB At(int x, int y) const
    {
        return PixelColour(Tile(x / int(tile.width), y / int(tile.height)), x % int(tile.width), y % int(tile.height));
    }
};

// Fetches whole rows of tiles, left to right and top to bottom. The read counts checked further
// down depend on this order, since one row of tiles shares one band.
STiledImage ReadTiles(geotiff::CTiles& tiles)
{
    STiledImage image {tiles.GetImageSize(), tiles.GetTileSize(), tiles.GetTileCount(), {}};
    for (int row = 0; row < image.count.down; ++row)
        for (int column = 0; column < image.count.across; ++column) {
            auto bitmap = tiles.GetTile(column, row);
            EXPECT_NE(bitmap, nullptr) << column << "," << row;
            // A missing tile has already been reported; a blank one takes its place so that the
            // row-major positions of the later tiles still hold.
            if (!bitmap)
                bitmap = std::make_shared<plat::gdi::Bitmap>(int(image.tile.width), int(image.tile.height),
                                                             plat::gdi::PixelFormat::Argb32);
            // Tiles at the right and bottom edges have the full size too; the image simply ends
            // inside them.
            EXPECT_EQ(bitmap->Width(), int(image.tile.width));
            EXPECT_EQ(bitmap->Height(), int(image.tile.height));
            image.tiles.push_back(std::move(bitmap));
        }
    return image;
}

// Every image pixel of the tiles against GDAL's sample, as the kind says.
// Palette and grey images may differ in one sample value only: the lower
// index of the pair the colour remover merges, which shows one other colour.
void ExpectTilesAsGdalReadsThem(const fs::path& path, TileKind kind)
{
    // Puts the file's path into each failure reported from here on, as many files pass through
    // this function.
    SCOPED_TRACE(path.string());
    const SGdalImage gdal = ReadWithGdal(path);
    // A failed ASSERT leaves this function but not the calling test, which goes on to its next
    // file.
    ASSERT_GT(gdal.width, 0);
    geotiff::CTiles tiles(path.wstring());
    const STiledImage ours = ReadTiles(tiles);
    ASSERT_EQ(int(ours.size.width), gdal.width);
    ASSERT_EQ(int(ours.size.height), gdal.height);

    // The 16-bit stretch runs from the lowest non-zero sample to the highest; zeros are kept out
    // of the lower end.
    uint16_t lowest = 65535, highest = 0;
    if (kind == TileKind::Grey16)
        for (uint16_t v : gdal.samples[0]) {
            highest = std::max(highest, v);
            if (v != 0)
                lowest = std::min(lowest, v);
        }
    // Holds at most one sample value, the one allowed to show another colour, together with the
    // colour it showed first.
    std::map<uint16_t, ARGB> merged;
    size_t mismatches = 0;
    for (int y = 0; y < gdal.height; ++y)
        for (int x = 0; x < gdal.width; ++x) {
            const size_t i = size_t(y) * size_t(gdal.width) + size_t(x);
            const uint16_t v = gdal.samples[0][i];
            const ARGB got = ours.At(x, y);
            ARGB want = 0;
            switch (kind) {
            // at() throws for a sample beyond the colour table, where plain indexing would read
            // past its end.
            case TileKind::Palette: want = gdal.colourTable.at(v); break;
            case TileKind::Grey: want = GreyArgb(v); break;
            // GDAL hands over the stored value, in which 0 is white, so it is inverted: 200 is
            // shown as grey 55.
            case TileKind::GreyMinIsWhite: want = GreyArgb(255u - v); break;
            // Stretches to 0..255 and then to palette indices 1..255, whose grey is index - 1.
            // With lowest 100 and highest 300, sample 200 gives 128, index 129, grey 128. The top
            // two steps share index 255, so the highest sample shows grey 254, not 255. Sample 0,
            // and an image with a single non-zero value, stay at index 1, black.
            case TileKind::Grey16: {
                unsigned index = 1;
                if (v != 0 && highest > lowest) {
                    const unsigned a = unsigned(255.0 / (highest - lowest) * (v - lowest) + 0.5) & 0xFFu;
                    index = a < 254 ? a + 1 : 255;
                }
                want = GreyArgb(index - 1);
                break;
            }
            case TileKind::Rgb:
            case TileKind::Rgba:
                want = plat::gdi::MakeARGB(255, uint8_t(v), uint8_t(gdal.samples[1][i]), uint8_t(gdal.samples[2][i]));
                // Where the pixel is not fully opaque just its alpha is compared; the colour is
                // checked for alpha 255 alone.
                if (kind == TileKind::Rgba && gdal.samples[3][i] != 255) {
                    EXPECT_EQ(plat::gdi::AlphaOf(got), gdal.samples[3][i]) << x << "," << y;
                    continue;
                }
                break;
            }
            // The first sample value that differs claims the single exception, and later pixels of
            // that value must repeat the same colour. Another differing value falls through and
            // counts as a mismatch. The true-colour and 16-bit kinds get no such allowance.
            if ((kind == TileKind::Palette || kind == TileKind::Grey || kind == TileKind::GreyMinIsWhite) && got != want &&
                (merged.empty() || merged.count(v))) {
                merged.emplace(v, got);
                EXPECT_EQ(merged.at(v), got) << "the merged index shows one colour";
                continue;
            }
            // Every mismatch is counted, but the first five alone are printed, so a wholly wrong
            // image doesn't flood the log.
            if (got != want && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " sample " << v << ": " << std::hex << got << " not " << want;
        }
    EXPECT_EQ(mismatches, 0u);
}

class Tiles : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override { MakeFolder("qv_tiles"); }

    // A variant of a sample, also kept as a seed of the fuzz entry point.
    fs::path Variant(const fs::path& sample, const std::string& name, const std::vector<std::string>& options)
    {
        // The name also becomes the seed's name, so variants that share one across tests replace
        // each other's seed.
        const fs::path out = folder / name;
        EXPECT_TRUE(TranslateVariant(sample, out, options)) << name;
        KeepSeed(out);
        return out;
    }
    static void KeepSeed(const fs::path& file)
    {
        const fs::path seeds = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzTiles";
        // Test processes run side by side: a seed another one is writing is left to it.
        std::error_code ec;
        fs::create_directories(seeds, ec);
        // Failures end up in the error code and are ignored: a seed that can't be copied must not
        // fail the layout test that made it.
        fs::copy_file(file, seeds / file.filename(), fs::copy_options::overwrite_existing, ec);
    }

    // RGB.byte.tif written by libtiff in one strip of its height (GDAL
    // keeps its default strips for a block height of the whole image), LZW
    // compressed, as libtiff reads an uncompressed single strip as strips of
    // a few rows; and
    // with allRows the tag's entry then set to the long 0xFFFFFFFF in place
    // (a little-endian classic TIFF, as libtiff writes here).
    fs::path OneStripImage(bool allRows)
    {
        const SGdalImage rgb = ReadWithGdal(kTileSamples / "rasterio" / "RGB.byte.tif");
        const fs::path out = folder / (allRows ? "rgb_rps_ffffffff.tif" : "rgb_one_strip.tif");
        TIFF* t = TIFFOpen(out.c_str(), "w");
        EXPECT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rgb.height));
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        std::vector<uint8_t> pixels(size_t(rgb.width) * size_t(rgb.height) * 3);
        // Weaves GDAL's separate bands into interleaved pixels: byte 7 is band 1 of pixel 2, as 7
        // % 3 = 1 and 7 / 3 = 2.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(rgb.samples[i % 3][i / 3]);
        EXPECT_GT(TIFFWriteEncodedStrip(t, 0, pixels.data(), tmsize_t(pixels.size())), 0);
        TIFFClose(t);
        // Opened for reading and writing without truncation, and after TIFFClose, so the directory
        // is already in place to be patched.
        std::fstream file(out, std::ios::in | std::ios::out | std::ios::binary);
        uint8_t header[8] = {};
        file.read(reinterpret_cast<char*>(header), 8);
        EXPECT_EQ(header[0], 'I');
        // Bytes 4 to 7 of a classic TIFF header hold the offset of the first directory, low byte
        // first.
        const uint32_t ifd = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24;
        file.seekg(ifd);
        uint8_t count[2] = {};
        file.read(reinterpret_cast<char*>(count), 2);
        bool patched = false;
        // A directory starts with a 2-byte entry count, followed by entries of 12 bytes. Without
        // allRows the loop doesn't run and the file stays as libtiff wrote it.
        for (int e = 0; allRows && e < (count[0] | count[1] << 8); ++e) {
            uint8_t entry[12] = {};
            // Entry 2, for example, starts 2 + 24 = 26 bytes into the directory.
            const std::streamoff at = std::streamoff(ifd) + 2 + 12 * e;
            file.seekg(at);
            file.read(reinterpret_cast<char*>(entry), 12);
            if ((entry[0] | entry[1] << 8) != TIFFTAG_ROWSPERSTRIP)
                continue;
            // The value fits inside the entry, so the patch changes neither the file's length nor
            // an offset elsewhere.
            const uint8_t longAll[10] = {4, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // type LONG, count 1, value
            // Skips the 2-byte tag, which stays. A stream opened both ways also needs a seek
            // between a read and a write.
            file.seekp(at + 2);
            file.write(reinterpret_cast<const char*>(longAll), 10);
            patched = true;
        }
        // Flushes the patch; libtiff opens the file by path below and would otherwise miss it.
        file.close();
        // Fails if the tag wasn't found, as the test would then quietly run on an ordinary file.
        EXPECT_EQ(patched, allRows);
        t = TIFFOpen(out.c_str(), "r");
        uint32_t rps = 0;
        TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &rps);
        // Confirms that libtiff passes the patched value on unchanged; 718 is the image's height.
        // Both forms must still count as one strip.
        EXPECT_EQ(rps, allRows ? 0xFFFFFFFFu : 718u);
        EXPECT_EQ(TIFFNumberOfStrips(t), 1u);
        TIFFClose(t);
        KeepSeed(out);
        return out;
    }
};

} // namespace

// Runs the pixel comparison over strips, tiles, separate bands, palettes and 16-bit samples, then
// checks what CTiles reports about each file. In these rows the strip images are cut into 256 x
// 256 tiles, while the tiled ones keep the tile size of the file.
TEST_F(Tiles, EveryLayoutGivesTheTilesGdalReads)
{
    const fs::path rgb = kTileSamples / "rasterio" / "RGB.byte.tif";
    const fs::path byte = kTileSamples / "rasterio" / "byte.tif";
    struct Row { fs::path path; TileKind kind; geotiff::SImageExtent tile; bool tiled; int bytesPerPixel; };
    // The variants are written while this table is being built, so the files exist before the loop
    // starts.
    const Row rows[] = {
        {rgb, TileKind::Rgb, {256, 256}, false, 3},  // strips of 3 rows
        {Variant(rgb, "rgb_tiled.tif", {"-co", "TILED=YES"}), TileKind::Rgb, {256, 256}, true, 3},
        {Variant(rgb, "rgb_band.tif", {"-co", "INTERLEAVE=BAND"}), TileKind::Rgb, {256, 256}, false, 3},
        {OneStripImage(false), TileKind::Rgb, {256, 256}, false, 3},
        {OneStripImage(true), TileKind::Rgb, {256, 256}, false, 3},
        {kTileSamples / "rasterio" / "world.byte.tif", TileKind::Grey, {256, 256}, true, 1},
        // Strips of 7 rows: the band at row 256 starts 4 rows into a strip.
        {Variant(kTileSamples / "rasterio" / "world.byte.tif", "world_strips7.tif", {"-co", "BLOCKYSIZE=7"}),
         TileKind::Grey, {256, 256}, false, 1},
        {kTileSamples / "mapserver" / "raster.tif", TileKind::Palette, {256, 256}, false, 1},
        {Variant(kTileSamples / "mapserver" / "raster.tif", "raster_tiled.tif",
                 {"-co", "TILED=YES", "-co", "BLOCKXSIZE=128", "-co", "BLOCKYSIZE=128"}),
         TileKind::Palette, {128, 128}, true, 1},
        {kTileSamples / "large_image" / "global_dem.tif", TileKind::Rgb, {256, 256}, false, 3},
        {kTileSamples / "large_image" / "rgba_geotiff.tiff", TileKind::Rgba, {512, 512}, true, 4},
        {kTileSamples / "mapserver" / "toronto.tif", TileKind::Rgb, {256, 256}, false, 3},
        {kTileSamples / "rasterio" / "rotated.tif", TileKind::Grey, {256, 256}, false, 1},
        {Variant(byte, "byte_miniswhite.tif", {"-co", "PHOTOMETRIC=MINISWHITE"}), TileKind::GreyMinIsWhite, {256, 256},
         false, 1},
        {Variant(byte, "byte_uint16.tif", {"-ot", "UInt16", "-scale"}), TileKind::Grey16, {256, 256}, false, 2},
        {Variant(byte, "byte_uint16_tiled.tif", {"-ot", "UInt16", "-scale", "0", "255", "3", "60000", "-co",
                                                  "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16"}),
         TileKind::Grey16, {16, 16}, true, 2},
    };
    for (const Row& r : rows) {
        ExpectTilesAsGdalReadsThem(r.path, r.kind);
        // A second, fresh object: the properties must be right without a tile having been fetched
        // first.
        geotiff::CTiles tiles(r.path.wstring());
        EXPECT_EQ(tiles.GetTileSize().width, r.tile.width) << r.path;
        EXPECT_EQ(tiles.GetTileSize().height, r.tile.height) << r.path;
        EXPECT_EQ(tiles.IsTiled(), r.tiled) << r.path;
        EXPECT_EQ(tiles.GetBytesPerPixel(), r.bytesPerPixel) << r.path;
    }

    // world.byte.tif: 2880 x 1200 in 256 x 256 tiles, the last column and row clipped.
    geotiff::CTiles world((kTileSamples / "rasterio" / "world.byte.tif").wstring());
    // 2880 / 256 = 11.25 and 1200 / 256 = 4.69, both rounded up. The last column holds 64 pixels
    // of image and the last row 176.
    EXPECT_EQ(world.GetTileCount().across, 12);
    EXPECT_EQ(world.GetTileCount().down, 5);
}

TEST_F(Tiles, StripAndTiledFormsGiveIdenticalBitmapsReadingEachBandOnce)
{
    const fs::path rgb = kTileSamples / "rasterio" / "RGB.byte.tif";
    geotiff::CTiles strips(rgb.wstring());
    const STiledImage fromStrips = ReadTiles(strips);
    // 718 rows in strips of 3: bands at rows 0, 256 and 512 start 0, 1 and 2
    // rows into a strip, so strips 85 and 170 serve two bands: 240 + 2.
    EXPECT_EQ(strips.GetBandReads(), 3u);
    // Counted by band: strips 0 to 85 are 86 reads, 85 to 170 another 86, and 170 to 239 the last
    // 70.
    EXPECT_EQ(strips.GetStripReads(), 242u);

    for (const fs::path& other : {Variant(rgb, "tiled.tif", {"-co", "TILED=YES"}),
                                  Variant(rgb, "band.tif", {"-co", "INTERLEAVE=BAND"}), OneStripImage(false),
                                  OneStripImage(true)}) {
        geotiff::CTiles tiles(other.wstring());
        const STiledImage image = ReadTiles(tiles);
        // Checked before the loop, which indexes both lists by the same number.
        ASSERT_EQ(image.tiles.size(), fromStrips.tiles.size()) << other;
        for (size_t t = 0; t < image.tiles.size(); ++t) {
            const plat::gdi::Bitmap &a = *image.tiles[t], &b = *fromStrips.tiles[t];
            ASSERT_EQ(a.Format(), b.Format());
            // Compares the full buffers, so the area beyond the image's edge has to agree as well,
            // whichever form the file has.
            EXPECT_EQ(0, std::memcmp(a.Scan0(), b.Scan0(), size_t(a.Stride()) * size_t(a.Height()))) << other << " tile " << t;
        }
    }

    // A row of tiles asked again is served from the band read before.
    geotiff::CTiles again(rgb.wstring());
    // Six fetches in tile row 1, two of them repeats, must cost a single band read.
    for (int column : {0, 1, 2, 3, 0, 1})
        EXPECT_NE(again.GetTile(column, 1), nullptr);
    EXPECT_EQ(again.GetBandReads(), 1u);
}

TEST_F(Tiles, EdgesOfTheImage)
{
    // 300 pixels wide in strips: the second column holds the 44 pixels left,
    // the rest of each row is not written.
    const fs::path narrow = Variant(kTileSamples / "rasterio" / "RGB.byte.tif", "rgb_300.tif",
                                    {"-srcwin", "100", "200", "300", "100"});
    // The variant is read back through GDAL, so the expected pixels come from the cropped file and
    // need no offset into the sample.
    const SGdalImage gdal = ReadWithGdal(narrow);
    geotiff::CTiles tiles(narrow.wstring());
    EXPECT_EQ(tiles.GetTileCount().across, 2);
    EXPECT_EQ(tiles.GetTileCount().down, 1);
    const auto second = tiles.GetTile(1, 0);
    ASSERT_NE(second, nullptr);
    // The first, a middle and the last of the 100 rows.
    for (int y : {0, 50, 99}) {
        for (int x : {0, 43}) {
            // The second tile starts at image column 256: y = 50 and x = 43 give 15000 + 256 + 43
            // = 15299, the last pixel of that row.
            const size_t i = size_t(y) * 300 + 256 + size_t(x);
            EXPECT_EQ(PixelColour(*second, x, y), plat::gdi::MakeARGB(255, uint8_t(gdal.samples[0][i]),
                                                                       uint8_t(gdal.samples[1][i]), uint8_t(gdal.samples[2][i])));
        }
        // Column 44 is the first one past the image and 255 the last of the tile; both must still
        // be zero.
        EXPECT_EQ(PixelColour(*second, 44, y), 0u);
        EXPECT_EQ(PixelColour(*second, 255, y), 0u);
    }
    EXPECT_EQ(PixelColour(*second, 0, 100), 0u) << "rows below the image";

    // A tiled palette image: beyond the image the tiles hold sample 0 through
    // the remover, which merged raster.tif's black 0 into its black 123.
    const fs::path tiledPalette = Variant(kTileSamples / "mapserver" / "raster.tif", "raster_tiled.tif",
                                          {"-co", "TILED=YES", "-co", "BLOCKXSIZE=128", "-co", "BLOCKYSIZE=128"});
    geotiff::CTiles palette(tiledPalette.wstring());
    const auto right = palette.GetTile(1, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->Row(127)[127], 123);  // (255, 255): outside 163 x 159
    // Image position (168, 128): past the width of 163 but within the height of 159, so the
    // padding to the right is covered as well as the corner.
    EXPECT_EQ(right->Row(0)[40], 123);
    // The strip form leaves the rest of its rows at index 0.
    geotiff::CTiles stripPalette((kTileSamples / "mapserver" / "raster.tif").wstring());
    const auto left = stripPalette.GetTile(0, 0);
    ASSERT_NE(left, nullptr);
    // Column 200 is past the 163 pixels of the image, within a row that does hold image data.
    EXPECT_EQ(left->Row(10)[200], 0);
    EXPECT_EQ(left->Palette()[0], 0u) << "transparent black";
}

TEST_F(Tiles, ResolutionsAndRefusedImages)
{
    const fs::path byte = kTileSamples / "rasterio" / "byte.tif";
    struct Dpi { fs::path path; int32_t dpi; };
    // Units 1, 2 and 3 are none, inch and centimetre. 40 per centimetre is 40 * 2.54 = 101.6; with
    // unit 1 the same 40 is ignored and 96 is used, as it is for a resolution of 0.
    const Dpi dpis[] = {
        {byte, 96},  // no resolution tags
        {Variant(byte, "cm40.tif", {"-mo", "TIFFTAG_RESOLUTIONUNIT=3", "-mo", "TIFFTAG_XRESOLUTION=40", "-mo",
                                    "TIFFTAG_YRESOLUTION=40"}), 102},  // 101.6 rounded
        {Variant(byte, "in300.tif", {"-mo", "TIFFTAG_RESOLUTIONUNIT=2", "-mo", "TIFFTAG_XRESOLUTION=299.5", "-mo",
                                     "TIFFTAG_YRESOLUTION=300"}), 300},
        {Variant(byte, "zero.tif", {"-mo", "TIFFTAG_RESOLUTIONUNIT=2", "-mo", "TIFFTAG_XRESOLUTION=0", "-mo",
                                    "TIFFTAG_YRESOLUTION=0"}), 96},
        {Variant(byte, "none.tif", {"-mo", "TIFFTAG_RESOLUTIONUNIT=1", "-mo", "TIFFTAG_XRESOLUTION=40", "-mo",
                                    "TIFFTAG_YRESOLUTION=40"}), 96},
        {kTileSamples / "mapserver" / "raster.tif", 72},
    };
    for (const Dpi& d : dpis) {
        // Caught per row, so one file that fails to open doesn't hide the results of the others.
        try {
            EXPECT_EQ(geotiff::CTiles(d.path.wstring()).GetDpi(), d.dpi) << d.path;
        } catch (const env::CExceptionBase& e) {
            ADD_FAILURE() << d.path << ": " << plat::text::ToUtf8(env::FormatException(e));
        }
    }

    struct Refused { fs::path path; std::wstring problem; std::wstring detail; int line; };
    // Scaling 0..255 onto 0..0 makes every sample of zero16.tif zero. Its layout is accepted, but
    // there is no non-zero sample to start the 16-bit stretch from, so it is refused by a
    // different check than the other three.
    const Refused refused[] = {
        {Variant(byte, "bilevel.tif", {"-co", "NBITS=1"}), L"Pixel format not supported", L"spp(1) bps(1)", 250},
        {Variant(kTileSamples / "rasterio" / "RGB.byte.tif", "rgb_nbits4.tif",
                 {"-scale", "0", "255", "0", "15", "-co", "NBITS=4"}),
         L"Pixel format not supported", L"spp(3) bps(4)", 257},
        {Variant(kTileSamples / "rasterio" / "RGB.byte.tif", "rgb16.tif", {"-ot", "UInt16"}),
         L"Pixel format not supported", L"spp(3) bps(16)", 257},
        {Variant(byte, "zero16.tif", {"-ot", "UInt16", "-scale", "0", "255", "0", "0"}),
         L"Invalid image for palette processing", L"No non-zero sample", 24},
    };
    for (const Refused& r : refused) {
        geotiff::CLibTiffErrorConverter quiet(1);
        try {
            geotiff::CTiles tiles(r.path.wstring());
            ADD_FAILURE() << r.path << " opened";
        } catch (const env::CExceptionBase& e) {
            EXPECT_EQ(e.GetProblem(), r.problem) << r.path << ": " << plat::text::ToUtf8(env::FormatException(e));
            EXPECT_EQ(e.GetDetail(), r.detail) << r.path;
            EXPECT_EQ(e.GetSourceLine(), r.line) << r.path;
        }
        // Takes away what the failure left in this thread's context trail, so the next row doesn't
        // start with it.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
    // Not a TIFF at all, or no file: libtiff's complaint leaves as the TIFF exception.
    const fs::path text = folder / "text.tif";
    // The magic number expected below is the text's first two characters, n (0x6e) and o (0x6f),
    // read low byte first: 0x6f6e = 28526.
    std::ofstream(text) << "not a tiff";
    struct Libtiff { fs::path path; std::wstring detailEnd; };
    const Libtiff complaints[] = {
        {text, L"Not a TIFF or MDI file, bad magic number 28526 (0x6f6e)"},
        {folder / "missing.tif", L"No such file or directory"},
    };
    for (const Libtiff& c : complaints) {
        try {
            geotiff::CTiles tiles(c.path.wstring());
            ADD_FAILURE() << c.path << " opened";
        } catch (const geotiff::CExceptionTiff& e) {
            EXPECT_EQ(e.GetProblem(), L"There was a problem reading a TIFF file");
            const std::wstring detail = e.GetDetail();
            // Compares the end of the message alone, since what comes before it isn't part of the
            // expectation. The length test comes first because the subtraction would wrap around
            // for a shorter message.
            EXPECT_TRUE(detail.size() >= c.detailEnd.size() &&
                        detail.compare(detail.size() - c.detailEnd.size(), c.detailEnd.size(), c.detailEnd) == 0)
                << plat::text::ToUtf8(detail);
        }
        // The trail must name the step that failed and the file it failed on. Taking it also
        // clears it for the second complaint.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        // Must stop the test here, as back() on an empty trail is undefined.
        ASSERT_FALSE(trail.empty());
        EXPECT_EQ(trail.back().description, L"Opening TIFF image");
        EXPECT_EQ(trail.back().value, c.path.wstring());
        EXPECT_EQ(trail.back().line, 108);
    }
}

// GetTile reports failure by a null pointer, both for a position outside the grid and for a tile
// libtiff can't decode; opening an image doesn't prove its tiles readable.
TEST_F(Tiles, TilesOutsideTheGridOrUnreadableComeBackEmpty)
{
    // Four 8-bit samples of an ink set libtiff's RGBA reader refuses: the
    // image opens, every tile read fails.
    const fs::path inks = folder / "multiink.tif";
    TIFF* t = TIFFOpen(inks.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(t, TIFFTAG_INKSET, INKSET_MULTIINK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4u);
    // One row: 8 pixels of 4 one-byte samples. The value 7 is arbitrary, as no tile of this image
    // is ever delivered.
    std::vector<uint8_t> line(32, 7);
    for (uint32_t y = 0; y < 4; ++y)
        TIFFWriteScanline(t, line.data(), y, 0);
    TIFFClose(t);
    KeepSeed(inks);

    // Recording, not throwing: libtiff's complaint about the ink set is kept here instead of
    // leaving as an exception.
    geotiff::CLibTiffErrorConverter quiet(1);
    geotiff::CTiles tiles(inks.wstring());
    EXPECT_EQ(tiles.GetTileCount().across, 1);
    // Emptied first, so the check after the failed read speaks of that read alone.
    env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_EQ(tiles.GetTile(0, 0), nullptr);
    EXPECT_TRUE(env::ThreadContextTrail().empty()) << "the failed read's trail is cleared";

    geotiff::CTiles rgb((kTileSamples / "rasterio" / "RGB.byte.tif").wstring());
    const geotiff::STileCount count = rgb.GetTileCount();
    EXPECT_EQ(count.across, 4);
    EXPECT_EQ(count.down, 3);
    // Valid columns are 0 to 3 and rows 0 to 2. The pairs step just past each of the four sides:
    // (4, 0), (0, 3), (-1, 0) and (0, -1).
    for (auto [column, row] : {std::pair {count.across, 0}, {0, count.down}, {-1, 0}, {0, -1}})
        EXPECT_EQ(rgb.GetTile(column, row), nullptr) << column << "," << row;
    // The last tile inside the grid must still come, which rules out a bounds check that is one
    // too strict.
    EXPECT_NE(rgb.GetTile(count.across - 1, count.down - 1), nullptr);
}

// Both helpers work in place on one buffer, so each expectation builds on the result of the step
// before.
TEST_F(Tiles, RowAndByteOrderHelpers)
{
    std::vector<uint8_t> rows {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    geotiff::FlipRows(rows.data(), 2, 3, 2);  // three rows of 2 two-byte pixels
    EXPECT_EQ(rows, (std::vector<uint8_t> {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
    // Bytes 0 and 2 of each four-byte pixel change places and the other two stay: 9, 10, 11, 12
    // becomes 11, 10, 9, 12.
    geotiff::SwapRedBlue(rows.data(), 3, 1, 4);
    EXPECT_EQ(rows, (std::vector<uint8_t> {11, 10, 9, 12, 7, 6, 5, 8, 3, 2, 1, 4}));
    geotiff::SwapRedBlue(rows.data(), 3, 1, 1);  // not four bytes a pixel: nothing
    EXPECT_EQ(rows[0], 11);
}

TEST_F(Tiles, FuzzEntryReplaysTheSamplesAndTheirMutations)
{
    // The small samples are the libFuzzer program's seeds in the tree.
    std::vector<std::vector<uint8_t>> seeds = qvfuzz::ReadSeedFolder(fs::path(QV_FUZZ_SEEDS) / "FuzzTiles");
    // Counts the seeds kept in the tree, so a wrong or empty folder fails here instead of leaving
    // little to replay.
    EXPECT_EQ(seeds.size(), 4u);
    seeds.push_back(qvfuzz::ReadSeed(kTileSamples / "large_image/rgba_geotiff.tiff"));
    // These are the variants left by this or earlier runs of the tests above, so their number
    // varies. Files of 256 KiB (1 << 18 bytes) or more are left out.
    for (const auto& seed : qvfuzz::ReadSeedFolder(fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzTiles"))
        if (seed.size() < (1u << 18))
            seeds.push_back(seed);
    // Each seed counts 41 times, once for itself and 40 times for its mutations: with the five
    // seeds added above alone that is 205. The expected total follows the number of seeds found.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzTiles, seeds, 40), seeds.size() * 41);
}
