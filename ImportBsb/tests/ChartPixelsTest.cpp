// Every full-resolution tile of a created chart, decoded through the stored
// day palette, against GDAL's BSB driver expanding the KAP to RGB (what
// gdal_translate -expand rgb writes).
#include "bsb/ChartCreate_BSB.h"

#include "RasTestSupport.h"

#include <qvtest/ras/MinimalChart.h>

#include <ras/ArcIDRec.h>
#include <ras/ArcPal.h>
#include <ras/ArcTile.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartDibDraw.h>
#include <ras/RencFolderName.h>

#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Feeds the tile decoder from two container entries held in memory. The index has 8 bytes per
// tile, with a 16-bit length in bytes 2 and 3, low byte first, and the offset into the data in
// bytes 4 to 7. For tile 3 the record starts at byte 24, its length is at 26 and its offset at 28.
// The pointers handed out lead into m_data, so this object has to outlive the decoding.
class CStoredTiles : public ras::CArcTileInfo {
public:
    CStoredTiles(std::vector<uint8_t> data, std::vector<uint8_t> index) : m_data(std::move(data)), m_index(std::move(index)) {}
    const uint8_t* TileData(int32_t number, ras::CArcTile& tile, size_t& length) override
    {
        tile.m_fromUpdate = false;
        const size_t at = static_cast<size_t>(number) * 8;
        // A tile number beyond the index gives null and leaves the length unset.
        if (at + 8 > m_index.size())
            return nullptr;
        length = static_cast<size_t>(m_index[at + 2] | m_index[at + 3] << 8);
        const uint32_t offset = static_cast<uint32_t>(rastest::Get32(m_index, at + 4));
        return offset < m_data.size() ? m_data.data() + offset : nullptr;
    }
    std::vector<uint8_t> m_data;
    std::vector<uint8_t> m_index;
};

// The KAP expanded to RGB by GDAL: red, green, blue per pixel.
bool GdalRgb(const std::string& path, int& width, int& height, std::vector<uint32_t>& rgb)
{
    // The drivers have to be registered before the open below; registering again in a later test
    // is harmless.
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!dataset)
        return false;
    width = GDALGetRasterXSize(dataset);
    height = GDALGetRasterYSize(dataset);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    // One byte per pixel in rows of exactly the image width, with no padding, so pixel (x, y) is
    // at y * width + x.
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    const bool read = GDALRasterIO(band, GF_Read, 0, 0, width, height, indices.data(), width, height, GDT_Byte, 0, 0) ==
                      CE_None;
    // The colour table belongs to the dataset, so the colours are copied out before the dataset is
    // closed.
    GDALColorTableH table = GDALGetRasterColorTable(band);
    if (read && table) {
        rgb.resize(indices.size());
        for (size_t i = 0; i < indices.size(); ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, indices[i]);
            // Packed with red in the lowest byte. An index without a colour becomes 0xFFFFFFFF,
            // which cannot equal a packed chart colour because those have a zero top byte.
            rgb[i] = e ? static_cast<uint32_t>(e->c1) | static_cast<uint32_t>(e->c2) << 8 |
                             static_cast<uint32_t>(e->c3) << 16
                       : 0xFFFFFFFF;
        }
    }
    GDALClose(dataset);
    return read && table;
}

// Decodes the container tile by tile, turns the pixels into colours and compares them with GDAL's.
// It returns void because the ASSERT macros need that; a failed one ends this function.
void ExpectTilesEqualGdal(const std::wstring& container, const std::string& kapPath)
{
    int width = 0, height = 0;
    std::vector<uint32_t> gdal;
    ASSERT_TRUE(GdalRgb(kapPath, width, height, gdal));
    // Cuts off the four characters of ".ras"; the entries are then addressed by putting their own
    // extension on the same base.
    const std::wstring base = container.substr(0, container.size() - 4);
    ras::CArcIDRec::CSwitchFile palFile(base + L".PAL", true);
    ras::CArcPal pal(palFile);
    ras::SDisplayParams day;
    day.ePal = 1;
    // Selects the day colours, and has to come before m_palette is read in the loop.
    pal.SelectPalette(palFile, day);
    CStoredTiles source(rastest::ContainerEntryBytes(base + L".CHR"), rastest::ContainerEntryBytes(base + L".CHI"));
    // Points into the palette object, which is declared earlier and so outlives the tile source.
    source.m_decodeTable = &pal.m_decode[0];   // operands: chart colour indices
    // Rounded up, so partial tiles at the right and bottom edges count: 2521 x 2624 pixels need 20
    // x 21 tiles.
    const int across = (width + 127) / 128, down = (height + 127) / 128;
    size_t differing = 0;
    for (int t = 0; t < across * down; ++t) {
        // Tiles are numbered row by row from the top left. With 20 across, tile 43 is column 3 of
        // row 2.
        const int column = t % across, row = t / across;
        ras::CArcTile tile;
        // The last two sizes are the part of the tile inside the image. For 2521 x 2624 the last
        // column is 2521 - 19 * 128 = 89 wide and the last row 2624 - 20 * 128 = 64 high.
        tile.Init(t, column * 128, row * 128, 128, 128, std::min(128, width - column * 128),
                  std::min(128, height - row * 128), &source);
        ASSERT_TRUE(tile.Decode(false));
        ASSERT_TRUE(tile.m_hasImage) << "tile " << t;
        for (int y = 0; y < 128 && row * 128 + y < height; ++y)
            for (int x = 0; x < 128 && column * 128 + x < width; ++x) {
                // Rows are 128 apart even in an edge tile; the loop conditions skip the part
                // outside the image.
                const uint8_t index = (*tile.m_pixels)[static_cast<size_t>(y * 128 + x)];
                ASSERT_LT(index, pal.m_map.size());
                // Two lookups: the decoded value goes through m_map to a palette position, and
                // that entry holds the colour.
                const ras::CArcPal::SPaletteEntry& e = pal.m_palette[pal.m_map[index]];
                const uint32_t ours = e.red | e.green << 8 | e.blue << 16;
                const size_t at = static_cast<size_t>(row * 128 + y) * static_cast<size_t>(width) +
                                  static_cast<size_t>(column * 128 + x);
                // The short circuit means the counter rises just for a mismatch. The first five
                // are printed and the total is checked at the end.
                if (ours != gdal[at] && ++differing <= 5)
                    ADD_FAILURE() << "pixel " << column * 128 + x << "," << row * 128 + y << std::hex << ": " << ours
                                  << " against GDAL's " << gdal[at];
            }
    }
    EXPECT_EQ(differing, 0u);
}

TEST(ChartPixels, InsetOf19351EqualsGdalPixelForPixel)
{
    rastest::CTempRegistry registry;
    rastest::CTempFolder folder;
    qvx::CProgressMonitor monitor;
    const std::string source = std::string(QV_SHARED_DATA) + "/bsb/noaa_19351_Molokai-Lanai-Channel/";
    // Scaling and anti-aliasing are both off, as either would change the pixels and leave nothing
    // to compare one to one.
    ras::CChartCreate_BSB chart(monitor, L"B19351_B", folder.Wide(""), plat::text::FromUtf8(source), false, false);
    ExpectTilesEqualGdal(chart.GetContainerPath(), source + "19351_2.KAP");
}

TEST(ChartPixels, NZ61401EqualsGdalPixelForPixel)
{
    rastest::CTempRegistry registry;
    rastest::CTempFolder folder;
    const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
    std::filesystem::create_symlink(kap, folder.Utf8("NZ61401.KAP"));
    std::ofstream(folder.Utf8("61401.BSB"), std::ios::binary) << "CHT/NU=61401\r\nK01/TY=BASE,FN=NZ61401.KAP\r\n";
    qvx::CProgressMonitor monitor;
    // Unscaled too, so the full 10517 x 6966 source is compared, in 83 x 55 tiles.
    ras::CChartCreate_BSB chart(monitor, L"B61401_A", folder.Wide(""), folder.Wide(""), false, false);
    ExpectTilesEqualGdal(chart.GetContainerPath(), kap);
}

} // namespace

namespace {

// Draws the target's rectangle to a PNG of its size.
void DrawBsbPng(ras::CChartDibDraw& target, const std::string& file)
{
    const plat::gdi::RectL r = target.GetRect();
    auto dc = plat::gdi::DeviceContext::CreatePng(file, r.right - r.left, r.bottom - r.top);
    {
        plat::gdi::Graphics g(*dc);
        // Moves the rectangle's top left corner to the origin of the PNG, whose size is that of
        // the rectangle.
        g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
        target.Draw(g);
        // Flushed, and the graphics object destroyed by the block, before the device context is
        // closed.
        g.Flush();
    }
    dc->Close();
}

// NZ 61401 scaled to 200 microns and anti-aliased, in a store, drawn through
// the raster draw target by day and by night. The pictures go to the folder
// QV_BSB_PICTURES names (for looking at), else beside the store.
TEST(ChartPixels, NZ61401ScaledAndAntiAliasedDrawsDayAndNight)
{
    rastest::CTempRegistry registry;
    rastest::CTempFolder folder;
    const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
    std::filesystem::create_symlink(kap, folder.Utf8("NZ61401.KAP"));
    std::ofstream(folder.Utf8("61401.BSB"), std::ios::binary) << "CHT/NU=61401\r\nK01/TY=BASE,FN=NZ61401.KAP\r\n";
    const std::wstring store = folder.Wide("store/");
    ras::CRencFolderName(file::CFolderName(store)).Create();
    qvx::CProgressMonitor monitor;
    ras::CChartCreate_BSB chart(monitor, L"B61401_A", store, folder.Wide(""), true, true);
    ASSERT_FALSE(chart.GetContainerPath().empty());

    const char* pictures = std::getenv("QV_BSB_PICTURES");
    // An empty variable counts as unset. Otherwise a slash is added, since the file names are
    // appended directly.
    const std::string out = pictures && *pictures ? std::string(pictures) + "/" : folder.Path();
    ras::CChartDataCache cache(store);
    ras::CChartDibDraw target;
    target.OpenChart(cache.Load(L"B61401_A"));
    EXPECT_EQ(target.ChartSize().Width, 5257);
    EXPECT_EQ(target.ChartSize().Height, 3482);
    // Nelson harbour and its soundings at full size.
    target.SetRect({3300, 2700, 4300, 3400});
    target.SetPaletteSettings(ras::SDisplayParams{1, -1, 1.0, 1.0});
    DrawBsbPng(target, out + "nz61401_day.png");
    ras::SDisplayParams night;
    // Palette 4 is the night one, against 1 for the day picture above.
    night.ePal = 4;
    night.saturation = night.luminance = 1.0;
    target.SetPaletteSettings(night);
    DrawBsbPng(target, out + "nz61401_night.png");
    // A size check shows that something was drawn and written; the colours themselves are left to
    // the eye.
    for (const char* name : {"nz61401_day.png", "nz61401_night.png"})
        EXPECT_GT(std::filesystem::file_size(out + name), 10000u) << name;
}

} // namespace
