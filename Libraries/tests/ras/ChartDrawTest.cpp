/*
 * Checks how a chart is cut into 128 x 128 tiles, held in a grid around the view and decoded on
 * demand. A drawing object is prepared with a palette, then given a view size and scroll position,
 * after which drawing or idle calls decode tiles. A counting subclass records which stored tiles
 * are requested, showing whether scrolling and update switching reuse earlier work. Other tests
 * cover the image size, recorded or measured, and damaged index records. Grid cells count from the
 * grid's origin, so with a margin of 3 and the view at the left edge, cell 3 is chart column 0.
 */
#include <ras/ChartDraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/ChartData.h>

#include "ChartDrawTestCharts.h"
#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

namespace {

using ras::CArcTile;
using ras::CChartData;
using ras::CChartDraw;
using rastest::CDrawTestChart;

// Counts the stored tiles asked for, by tile number.
class CCountingChartDraw : public CChartDraw {
public:
    using CChartDraw::CChartDraw;
    // Decoding fetches stored bytes through this virtual call, so the count shows what was
    // requested while the base class still does the work.
    const uint8_t* TileData(int32_t number, CArcTile& tile, size_t& length) override
    {
        ++reads[number];
        return CChartDraw::TileData(number, tile, length);
    }
    int Total() const
    {
        int n = 0;
        for (const auto& [number, count] : reads)
            n += count;
        return n;
    }
    int DecodedTiles() const
    {
        int n = 0;
        for (int32_t i = 0; i < GridColumns(); ++i)
            for (int32_t j = 0; j < GridRows(); ++j)
                n += GridTile(i, j).m_decoded ? 1 : 0;
        return n;
    }
    // Idle calls until every tile is decoded; each call decodes one tile.
    int DecodeAll()
    {
        int calls = 0;
        // The count must rise by one per call, also for a tile whose stored data is damaged; were
        // such a tile left undecoded, the idle loop would never finish.
        for (int before = DecodedTiles(); DecodeNextTile(); ++calls) {
            const int after = DecodedTiles();
            EXPECT_EQ(after, before + 1);
            before = after;
        }
        EXPECT_FALSE(DecodeNextTile());
        return calls;
    }
    // Prepared for the palette, a 1000 x 700 view at the chart's top left,
    // every tile decoded.
    void ShowTopLeft(ras::CArcPal* palette)
    {
        // The grid's size depends on the view and its origin on the scroll position, so both are
        // set before decoding.
        Prepare(ras::SDisplayParams {}, palette);
        SetViewSize(1000, 700);
        ScrollTo(0, 0);
        DecodeAll();
    }
    std::map<int32_t, int> reads;
};

class ChartDraw : public testing::Test {
protected:
    ChartDraw() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasChartDrawTest"); }
    ~ChartDraw() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Folder() const { return m_folder.Wide(""); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(ChartDraw, GridCoversTheViewAndScrollingReusesDecodedTiles)
{
    rastest::CMinimalChart written(L"G1", Folder());
    // 5120 pixels give 40 columns; 1800 / 128 is just over 14, hence 15 rows.
    written.width = 40 * 128;   // 40 x 15 tiles
    written.height = 1800;
    ASSERT_TRUE(written.Create());
    const CChartData chart(Folder(), L"G1");
    auto palette = chart.CreatePalette();
    ASSERT_NE(palette, nullptr);
    CCountingChartDraw draw(chart, true);
    draw.Prepare(ras::SDisplayParams {}, palette.get());
    EXPECT_EQ(draw.ImageSizeMeasured(), (plat::gdi::Size {40 * 128, 1800}));
    draw.SetMagnify(256);
    draw.SetViewSize(1000, 700);
    // 1000 / 128 gives 7 whole tiles and 700 / 128 gives 5. The 2 allows for tiles cut by the
    // view's edges, and the margin of 3 is added on both sides.
    EXPECT_EQ(draw.GridColumns(), 15) << "depth 3: 2 x 3 + 2 + 7";
    EXPECT_EQ(draw.GridRows(), 13) << "2 x 3 + 2 + 5";
    draw.ScrollTo(10 * 128, 5 * 128);
    // The origin includes the margin: 10 - 3 = 7, and 5 - 3 = 2 for the rows.
    EXPECT_EQ(draw.OriginColumn(), 7);
    EXPECT_EQ(draw.OriginRow(), 2);
    draw.reads.clear();

    // Drawing decodes the visible tiles; idle calls then decode the margin
    // one tile at a time.
    {
        auto dc = plat::gdi::DeviceContext::CreateImage(1000, 700);
        plat::gdi::Graphics g(*dc);
        g.TranslateTransform(-10.0f * 128, -5.0f * 128);
        draw.Draw(g);
    }
    // The view spans x 1280 to 2279 and y 640 to 1339; 2279 / 128 is 17 and 1339 / 128 is 10, both
    // rounded down.
    EXPECT_EQ(draw.DecodedTiles(), 8 * 6) << "columns 10 to 17, rows 5 to 10";
    EXPECT_EQ(draw.DecodeAll(), 15 * 13 - 8 * 6);
    EXPECT_EQ(draw.Total(), 15 * 13);
    EXPECT_EQ(draw.reads.size(), 15u * 13u) << "each tile read once";

    // One tile to the right: only the new column is read.
    draw.reads.clear();
    // x = 1413 still lies in column 11, so the 5 extra pixels do not move the grid further. It now
    // covers columns 8 to 22, and only 22 is new, over 13 rows.
    draw.ScrollTo(11 * 128 + 5, 5 * 128);
    EXPECT_EQ(draw.OriginColumn(), 8);
    EXPECT_EQ(draw.DecodeAll(), 13);
    ASSERT_EQ(draw.reads.size(), 13u);
    for (const auto& [number, count] : draw.reads) {
        EXPECT_EQ(number % 40, 22) << number;
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(draw.GridTile(0, 0).m_tileNumber, 8 + 2 * 40);
    EXPECT_EQ(draw.GridTile(0, 0).m_left, 8 * 128);

    // One tile down and back up: the grid rotates both ways, nothing read
    // for the rows that stay.
    draw.ScrollTo(11 * 128, 6 * 128);
    // Moving down swaps row 2 for row 15, which lies below the image; moving back swaps row 2 in
    // again. Rows 3 to 14 keep their pixels throughout.
    draw.ScrollTo(11 * 128, 5 * 128);
    draw.reads.clear();
    EXPECT_EQ(draw.DecodeAll(), 15);
    EXPECT_EQ(draw.reads.size(), 15u) << "only row 2, left behind and come back";

    // Further than the grid: every tile is set again.
    draw.reads.clear();
    // The grid goes from columns 8 to 22 to columns 24 to 38; nothing overlaps, so nothing can be
    // reused.
    draw.ScrollTo(27 * 128, 5 * 128);
    EXPECT_EQ(draw.OriginColumn(), 24);
    EXPECT_EQ(draw.DecodeAll(), 15 * 13);
    EXPECT_EQ(draw.reads.size(), 15u * 13u);
}

TEST_F(ChartDraw, GridKeepsTheViewCoveredAtEveryMagnificationAndDepth)
{
    rastest::CMinimalChart written(L"G2", Folder());
    ASSERT_TRUE(written.Create());
    struct Row {
        int32_t magnification;
        int32_t tile;   // the scaled tile size
    };
    for (const int32_t depth : {0, 1, 3}) {
        qvx::CProfilePrivateDebug().SetInt(L"Tile cache depth", depth);
        const CChartData chart(Folder(), L"G2");
        auto palette = chart.CreatePalette();
        // A magnification of 256 is actual size, so a tile's side is 128 x magnification / 256:
        // 320 gives 160.
        for (const Row& row : {Row {64, 32}, Row {128, 64}, Row {256, 128}, Row {320, 160}, Row {512, 256}}) {
            ras::CChartDraw draw(chart, true);
            draw.Prepare(ras::SDisplayParams {}, palette.get());
            draw.SetMagnify(row.magnification);
            draw.SetViewSize(1000, 700);
            // 31, 127 and 1023 are the last pixels before a tile edge, where an off-by-one in the
            // origin would show. Some positions lie past the 500 x 300 image, and the view must be
            // covered there too.
            for (const int32_t x : {0, 31, 127, 200, 1000, 1023}) {
                draw.ScrollTo(x, x / 2);
                // The grid less the margin on either side still spans the view.
                const int32_t first = draw.OriginColumn() + depth;
                // At depth 3, actual size and x = 200 the origin is 1 - 3 = -2 with 15 columns, so
                // first is 1 and last is 9: 128 <= 200 and 1280 >= 1200.
                const int32_t last = draw.OriginColumn() + draw.GridColumns() - 1 - depth;
                EXPECT_LE(first * row.tile, x) << row.magnification << " depth " << depth << " at " << x;
                EXPECT_GE((last + 1) * row.tile, x + 1000) << row.magnification << " depth " << depth << " at " << x;
                EXPECT_EQ(draw.GridTile(0, 0).m_right - draw.GridTile(0, 0).m_left, row.tile);
            }
        }
    }
    const CChartData chart(Folder(), L"G2");
    auto palette = chart.CreatePalette();
    ras::CChartDraw draw(chart, true);
    draw.Prepare(ras::SDisplayParams {}, palette.get());
    draw.SetMagnify(512);
    EXPECT_EQ(draw.ScaledImageSize(), (plat::gdi::Size {1000, 600})) << "500 x 300 doubled";
    // 128 x 1 / 256 rounds down to 0 pixels a tile, so the value is raised to the minimum instead.
    draw.SetMagnify(1);
    EXPECT_EQ(draw.Magnify(), CChartDraw::kMinMagnify) << "a magnification that would give empty tiles";
}

TEST_F(ChartDraw, EdgeTilesEndAtTheImageAndCellsOutsideAreFill)
{
    CDrawTestChart written(L"E1", Folder());
    ASSERT_TRUE(written.Create());
    rastest::ForgetRecordedImageSize(Folder() + L"E1.ras");
    const CChartData chart(Folder(), L"E1");
    auto palette = chart.CreatePalette();
    ASSERT_NE(palette, nullptr);
    CCountingChartDraw draw(chart, true);
    draw.Prepare(ras::SDisplayParams {}, palette.get());
    // The picture ends in 6 dark-grey lines and black beyond: the scan takes
    // the picture to end 3 lines into the margin.
    EXPECT_EQ(draw.ImageSizeMeasured(), (plat::gdi::Size {CDrawTestChart::kPictureWidth + 3, CDrawTestChart::kPictureHeight + 3}));
    EXPECT_EQ(draw.ScaledImageSize(), draw.ImageSizeMeasured());
    draw.SetViewSize(1000, 700);
    draw.ScrollTo(0, 0);
    ASSERT_EQ(draw.OriginColumn(), -3);
    draw.DecodeAll();

    const uint8_t fill = palette->m_map[CDrawTestChart::White];
    EXPECT_EQ(draw.m_background, fill);
    // Cell (2, 5) is column 2 - 3 = -1 and row 5 - 3 = 2. It has no stored tile, yet carries an
    // image of pure fill.
    const CArcTile& outside = draw.GridTile(2, 5);
    EXPECT_EQ(outside.m_tileNumber, -1) << "left of column 0";
    EXPECT_EQ(outside.m_left, -128);
    ASSERT_TRUE(outside.m_hasImage);
    EXPECT_EQ(std::count(outside.m_pixels->begin(), outside.m_pixels->end(), fill), CArcTile::kPixels);

    const CArcTile& last = draw.GridTile(3 + 8, 3 + 5);   // column 8, row 5: the corner tile
    EXPECT_EQ(last.m_tileNumber, 8 + 5 * 9);
    // The measured size is 1097 x 757, so the corner tile uses 73 columns and 117 rows: x from 0
    // to 72 and y from 0 to 116 hold image pixels.
    EXPECT_EQ(last.m_validColumns, 1097 - 8 * 128);
    EXPECT_EQ(last.m_validRows, 757 - 5 * 128);
    ASSERT_TRUE(last.m_hasImage);
    const auto pixel = [&](int x, int y) { return (*last.m_pixels)[static_cast<size_t>(y * 128 + x)]; };
    EXPECT_EQ(pixel(10, 10), palette->m_map[CDrawTestChart::Pixel(1024 + 10, 640 + 10)]);
    EXPECT_EQ(pixel(72, 10), palette->m_map[CDrawTestChart::Grey]) << "inside the used width";
    EXPECT_EQ(pixel(73, 10), fill) << "beyond the used width";
    EXPECT_EQ(pixel(10, 117), fill) << "below the used height";
    EXPECT_EQ(pixel(127, 127), fill);

    // The overview raster of the same chart: 184 x 127 pixels, 2 x 1 tiles,
    // depth 1.
    ras::CChartDraw overview(chart, false);
    overview.Prepare(ras::SDisplayParams {}, palette.get());
    EXPECT_EQ(overview.TileColumns(), 2);
    // No view size is set here, so the sum is 2 x 1 + 2 + 0.
    EXPECT_EQ(overview.GridColumns(), 4);
    // Its margin is one grey line (x = 183): the picture's last line before
    // it is found first.
    EXPECT_EQ(overview.ImageSizeMeasured().Width, 183);
}

// The charts this system writes record their size: the whole image is
// drawn, also where its last columns and rows are dark; without the record
// (an ARCS chart) the dark edge counts as margin.
TEST_F(ChartDraw, ARecordedSizeDrawsDarkEdgesWhole)
{
    // 300 x 200 pixels, the last 20 columns and 10 rows black.
    rastest::CSyntheticChart written(L"K1", 300, 200, [](int32_t x, int32_t y) { return x >= 280 || y >= 190 ? 0 : 1; },
                                     Folder());
    ASSERT_TRUE(written.Create());
    struct SRow {
        bool recorded;
        bool fullResolution;
        plat::gdi::Size size;
    };
    // The row without the record has to stay last, because forgetting the size changes the
    // container on disk for later rows.
    const SRow rows[] = {
        {true, true, {300, 200}},
        {true, false, {50, 34}},     // 300 / 6 and 200 / 6, rounded up as the writer does
        {false, true, {280, 190}},   // the black edge taken for margin
    };
    for (const SRow& row : rows) {
        if (!row.recorded)
            rastest::ForgetRecordedImageSize(Folder() + L"K1.ras");
        const CChartData chart(Folder(), L"K1");
        auto palette = chart.CreatePalette();
        ASSERT_NE(palette, nullptr);
        CCountingChartDraw draw(chart, row.fullResolution);
        draw.Prepare(ras::SDisplayParams {}, palette.get());
        EXPECT_EQ(draw.ImageSizeMeasured(), row.size) << row.recorded << row.fullResolution;
        EXPECT_EQ(draw.ScaledImageSize(), row.size);
    }
}

// A recorded size that does not fit the tile grid is not taken.
TEST_F(ChartDraw, ARecordedSizeOutsideTheTileGridIsMeasuredInstead)
{
    rastest::CSyntheticChart written(L"K2", 300, 200, [](int32_t x, int32_t y) { return x >= 280 || y >= 190 ? 0 : 1; },
                                     Folder());
    ASSERT_TRUE(written.Create());
    const std::wstring container = Folder() + L"K2.ras";
    {
        ras::CStubFileChartData stub(container);
        int32_t w = 0, h = 0;
        // Shows first that the writer did record a size; otherwise the final check could pass
        // without a refusal taking place.
        ASSERT_TRUE(stub.GetRecordedImageSize(w, h));
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 200);
        stub.SetRecordedImageSize(900, 200);   // 8 tiles across where there are 3
        stub.StoreToContainer(container);
    }
    const CChartData chart(Folder(), L"K2");
    auto palette = chart.CreatePalette();
    ASSERT_NE(palette, nullptr);
    CCountingChartDraw draw(chart, true);
    draw.Prepare(ras::SDisplayParams {}, palette.get());
    // The height of 200 would fit, but the record is refused as a whole: both values are measured,
    // leaving out the 20 black columns and 10 black rows.
    EXPECT_EQ(draw.ImageSizeMeasured(), (plat::gdi::Size {280, 190}));
}

TEST_F(ChartDraw, SwitchingUpdatesDecodesOnlyTheUpdatedTilesAgain)
{
    CDrawTestChart written(L"U2", Folder());
    ASSERT_TRUE(written.Create());
    // The third record lies beyond the raster's 9 columns: it names no tile
    // (not the first tile of the next row).
    rastest::AddUpdateTiles(Folder(), L"U2", {{1, 0}, {2, 1}, {9, 0}}, CDrawTestChart::Red,
                            CDrawTestChart::ColourCount);
    // A record {column, row} names tile column + row x 9, so {1, 0} is tile 1 and {2, 1} is tile
    // 11. Without a check on the column, {9, 0} would come out as tile 9.
    const CChartData chart(Folder(), L"U2");
    auto palette = chart.CreatePalette();
    CCountingChartDraw draw(chart, true);
    draw.ShowTopLeft(palette.get());
    const uint8_t red = palette->m_map[CDrawTestChart::Red];
    const CArcTile& updated = draw.GridTile(3 + 1, 3);
    const CArcTile& plain = draw.GridTile(3, 3);
    EXPECT_TRUE(updated.m_fromUpdate);
    EXPECT_FALSE(plain.m_fromUpdate);
    EXPECT_EQ(draw.TileColumns(), 9);
    EXPECT_FALSE(draw.GridTile(3, 3 + 1).m_fromUpdate) << "tile 9 is not replaced";
    EXPECT_EQ(std::count(updated.m_pixels->begin(), updated.m_pixels->end(), red), CArcTile::kPixels);

    draw.reads.clear();
    // Decodes the affected tiles at once, without idle calls, so the reads can be checked
    // directly.
    draw.SetDisplayUpdates(false);
    EXPECT_EQ(draw.reads, (std::map<int32_t, int> {{1, 1}, {2 + 9, 1}}));
    EXPECT_TRUE(updated.m_fromUpdate) << "still has an update, not shown";
    // Tile 1 starts at x = 128, so its pixel (10, 10) is image pixel (138, 10).
    EXPECT_EQ((*updated.m_pixels)[10 * 128 + 10], palette->m_map[CDrawTestChart::Pixel(138, 10)]);
    draw.reads.clear();
    draw.SetDisplayUpdates(false);
    EXPECT_TRUE(draw.reads.empty()) << "unchanged";
    draw.SetDisplayUpdates(true);
    EXPECT_EQ(draw.reads.size(), 2u);
    EXPECT_EQ(std::count(updated.m_pixels->begin(), updated.m_pixels->end(), red), CArcTile::kPixels);
}

TEST_F(ChartDraw, DamagedIndexRecordsGiveTilesWithoutImage)
{
    CDrawTestChart written(L"D1", Folder());
    ASSERT_TRUE(written.Create());
    const std::wstring indexName = Folder() + L"D1.chi";
    const std::vector<uint8_t> index = rastest::ContainerEntryBytes(indexName);
    const uint64_t dataLength = rastest::ContainerEntryBytes(Folder() + L"D1.chr").size();
    // Writes the low byte first. An index record takes 8 bytes with the data offset in its last 4,
    // so the offset of tile 2 is at 2 x 8 + 4 = 20.
    const auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Row {
        const char* why;
        int32_t tile;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The bytes 0x01, 0x41 read low byte first make 0x4101 = 16641, more than the 128 x 128 =
    // 16384 pixels of a tile. An offset 4 bytes before the end leaves too little data. Cutting to
    // 20 x 8 bytes keeps records 0 to 19.
    const Row rows[] = {
        {"a length above the tile buffer", 0, [](std::vector<uint8_t>& b) { b[2] = 0x01, b[3] = 0x41; }},
        {"an offset beyond the data", 1, [&](std::vector<uint8_t>& b) { put32(b, 8 + 4, 0xFFFFFFF0u); }},
        {"bytes running past the data", 2,
         [&](std::vector<uint8_t>& b) { put32(b, 16 + 4, static_cast<uint32_t>(dataLength - 4)); }},
        {"a tile beyond a short index", 30, [](std::vector<uint8_t>& b) { b.resize(20 * 8); }},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> damaged = index;
        row.damage(damaged);
        rastest::PutContainerEntry(indexName, damaged);
        const CChartData chart(Folder(), L"D1");
        auto palette = chart.CreatePalette();
        CCountingChartDraw draw(chart, true);
        draw.ShowTopLeft(palette.get());
        for (int32_t i = 3; i < 3 + 9; ++i)
            for (int32_t j = 3; j < 3 + 6; ++j) {
                const CArcTile& tile = draw.GridTile(i, j);
                // Tile 30 stands for the short index, where every tile from 20 up is lost. In the
                // other rows one tile fails and its neighbours must still have an image.
                const bool damagedTile = row.tile == 30 ? tile.m_tileNumber >= 20 : tile.m_tileNumber == row.tile;
                EXPECT_EQ(tile.m_hasImage, !damagedTile) << row.why << ", tile " << tile.m_tileNumber;
            }
    }
}

} // namespace
