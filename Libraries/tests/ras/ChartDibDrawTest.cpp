/*
 * Draws charts through CChartDibDraw into memory images and compares pixels with the colours the
 * test chart was written with. A target receives a rectangle and a chart handle from the cache,
 * then changes of magnification, raster, palette or updates. The tests check that such changes
 * reach the existing tile drawing, and that panel lookups agree with what is drawn. Rectangles are
 * in drawn pixels, so their coordinates grow with the magnification. ChartDibDrawView turns the
 * target's rectangle into an image starting at (0, 0).
 */
#include <ras/ChartDibDraw.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dag/HorizontalDatum.h>
#include <geo/GeoPix.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartData.h>
#include <ras/ChartDraw.h>
#include <ras/GeoPix_Image.h>
#include <ras/HorDatumChart.h>

#include "ChartDrawTestCharts.h"
#include "RasTestSupport.h"

namespace {

using plat::gdi::Point;
using ras::CChartDibDraw;
using rastest::CDrawTestChart;

// Red, green and blue without alpha, to match the pixel readers below, which mask the alpha byte
// off.
constexpr uint32_t kChartDibWhite = 0xFFFFFF;
constexpr uint32_t kChartDibRed = 0xFF0000;   // display colour 1

class ChartDibDraw : public testing::Test {
protected:
    ChartDibDraw()
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"RasChartDibDrawTest");
        std::filesystem::create_directories(m_folder.Utf8("charts"));
    }
    ~ChartDibDraw() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Charts() const { return m_folder.Wide("charts/"); }
    void Write(const std::wstring& id)
    {
        CDrawTestChart chart(id, Charts());
        ASSERT_TRUE(chart.Create());
    }

    // Writes the chart and shows it in the target with the rectangle.
    void Show(CChartDibDraw& target, const std::wstring& id, const plat::gdi::RectL& rect)
    {
        Write(id);
        target.SetRect(rect);
        target.OpenChart(m_cache.Load(id));
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    // Built from m_folder, so it has to be declared after it. It is also destroyed first, so the
    // cache lets go of its charts before the folder goes.
    ras::CChartDataCache m_cache {m_folder.Wide("")};
};

// A view of the target's rectangle: an image of its size, the chart's
// pixels moved so that the rectangle's top left lands at (0, 0).
struct SChartDibView {
    std::unique_ptr<plat::gdi::Bitmap> image;
    uint32_t At(int x, int y) const
    {
        plat::gdi::ARGB colour = 0;
        image->GetPixel(x, y, colour);
        // Drops the alpha byte, so an opaque white 0xFFFFFFFF compares equal to 0xFFFFFF.
        return colour & 0xFFFFFF;
    }
};

SChartDibView ChartDibDrawView(CChartDibDraw& target, const std::string& png = {})
{
    const plat::gdi::RectL r = target.GetRect();
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    auto dc = plat::gdi::DeviceContext::CreateImage(w, h);
    {
        plat::gdi::Graphics g(*dc);
        // Starts from opaque black, so a pixel the target leaves unpainted differs from its white
        // fill.
        g.Clear(0xFF000000);
        // Moves the drawing so that chart pixel (left, top) lands at (0, 0). For the rectangle
        // {50, 40, 1050, 740}, chart pixel (60, 45) is read at (10, 5).
        g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
        target.Draw(g);
        g.Flush();
    }
    // With a name given, the target is drawn a second time into a PNG file. The file is for
    // looking at; the pixels compared come from the memory image.
    if (!png.empty()) {
        auto file = plat::gdi::DeviceContext::CreatePng(std::string(QV_BINARY_DIR) + "/ras_chart_" + png + ".png", w, h);
        plat::gdi::Graphics g(*file);
        g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
        target.Draw(g);
        g.Flush();
        file->Close();
    }
    return {dc->Snapshot()};
}

TEST_F(ChartDibDraw, WithoutAChartItAnswersNoneAndDrawsWhite)
{
    CChartDibDraw target;
    EXPECT_EQ(target.GetRect(), (plat::gdi::RectL {0, 0, 1000, 1000}));
    EXPECT_TRUE(target.DisplayFullSize());
    EXPECT_EQ(target.Magnify(), 256);
    EXPECT_TRUE(target.DisplayUpdates());
    EXPECT_FALSE(target.IndicateUpdates());
    EXPECT_EQ(target.GetPaletteSettings().ePal, 0);
    EXPECT_EQ(target.GetPaletteSettings().saturation, 1.0);
    EXPECT_EQ(target.GetPaletteSettings().luminance, 1.0);
    EXPECT_NEAR(target.PixelSizeMetres().GetMetres(), 0.0002, 1e-12);
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {0, 0}));
    EXPECT_EQ(target.ChartIdentifier(), L"");
    EXPECT_FALSE(target.ChartData());
    EXPECT_FALSE(target.HasUpdates());
    int32_t panel = 0;
    EXPECT_FALSE(target.PanelAtPoint({10, 10}, panel));
    EXPECT_EQ(target.GeoPix({10, 10}), nullptr);
    EXPECT_EQ(target.HorizontalDatum({10, 10}), nullptr);
    EXPECT_EQ(target.PanelGeoPix(256), nullptr);
    EXPECT_EQ(target.PanelNotes(256), nullptr);
    EXPECT_FALSE(target.UpdateMessage().has_value());
    EXPECT_FALSE(target.PermanentMessage().has_value());
    EXPECT_FALSE(target.WarningMessage().has_value());
    EXPECT_FALSE(target.DecodeNextTile());
    // Starts with one null entry, to show that the call empties the list instead of appending to
    // it.
    std::vector<std::shared_ptr<geo::CGeoPix>> visible(1);
    target.VisibleGeoPix(visible);
    EXPECT_TRUE(visible.empty());

    // The rectangle's size from (0, 0), whatever the rectangle's place.
    EXPECT_TRUE(target.SetRect({500, 500, 800, 700}));
    auto dc = plat::gdi::DeviceContext::CreateImage(400, 300);
    {
        // The image is larger than the rectangle and black, so the white area's extent can be
        // seen.
        plat::gdi::Graphics g(*dc);
        g.Clear(0xFF000000);
    }
    target.Draw(*dc);
    const auto image = dc->Snapshot();
    const auto at = [&](int x, int y) {
        plat::gdi::ARGB c = 0;
        image->GetPixel(x, y, c);
        return c & 0xFFFFFF;
    };
    // The rectangle is 300 x 200, so (299, 199) is the last white pixel, while x = 300 and y = 200
    // keep the black.
    EXPECT_EQ(at(0, 0), kChartDibWhite);
    EXPECT_EQ(at(299, 199), kChartDibWhite);
    EXPECT_EQ(at(300, 100), 0u);
    EXPECT_EQ(at(100, 200), 0u);
}

TEST_F(ChartDibDraw, ChangesRebuildOnlyWhatTheyMust)
{
    Write(L"E1");
    ras::CChartDataCache cache(m_folder.Wide(""));
    CChartDibDraw target;
    target.OpenChart(cache.Load(L"E1"));
    EXPECT_EQ(target.ChartIdentifier(), L"E1");
    ASSERT_NE(target.TileDrawing(), nullptr);
    ASSERT_NE(target.Palette(), nullptr);
    // The writer records the whole image, its grey margin included.
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {1100, 760}));
    EXPECT_NEAR(target.PixelSizeMetres().GetMetres(), 0.0002, 1e-12);
    EXPECT_NE(target.PanelNotes(256), nullptr);
    // The target's handle keeps the chart open, so loading it again finds the same object.
    EXPECT_EQ(target.ChartData().Get(), cache.Load(L"E1").Get());

    // The same rectangle: nothing. Another: the tile drawing is kept and
    // laid out again.
    const ras::CChartDraw* drawing = target.TileDrawing();
    EXPECT_FALSE(target.SetRect({0, 0, 1000, 1000}));
    EXPECT_TRUE(target.SetRect({128, 0, 1128, 700}));
    EXPECT_EQ(target.TileDrawing(), drawing);
    // x = 128 is where tile column 1 begins, and the grid starts three columns of margin before
    // it, at -2.
    EXPECT_EQ(drawing->OriginColumn(), 1 - 3);
    EXPECT_EQ(drawing->GridRows(), 13);

    // The same chart data again (as the cache gives it after a change of
    // the store): nothing changes.
    const plat::gdi::RectL before = target.GetRect();
    target.OpenChart(cache.Load(L"E1"));
    EXPECT_EQ(target.TileDrawing(), drawing);
    EXPECT_EQ(target.GetRect(), before);

    // Palette settings reach the drawing without a rebuild.
    ras::SDisplayParams night;
    night.ePal = 4;
    target.SetPaletteSettings(night);
    EXPECT_EQ(target.TileDrawing(), drawing);
    // The map gives the slot in the drawn palette for the chart's colour index, so it has to be
    // read first. White's red falls to a quarter in palette 4: 255 >> 2 = 63.
    EXPECT_EQ(target.Palette()->m_palette[target.Palette()->m_map[CDrawTestChart::White]].red, 0xFF >> 2);

    // Magnification 512 doubles the chart; the raster switch measures the
    // overview.
    target.SetMagnify(512);
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {2 * 1100, 2 * 760}));
    // The tile drawing must take on the new magnification along with the reported size, or tiles
    // and positions would disagree.
    EXPECT_EQ(target.TileDrawing()->Magnify(), 512);
    target.SetDisplayFullSize(false);
    // The overview's image: 1100 / 6 and 760 / 6, rounded up.
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {2 * 184, 2 * 127}));
    target.SetMagnify(256);
    target.SetDisplayFullSize(true);
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {1100, 760}));

    // Magnifications beyond 25 % to 4000 % are kept at the limit, the same
    // for the tiles and the panel mappings, so positions land where the
    // tiles are drawn.
    struct Limit {
        int32_t asked;
        int32_t kept;
        double ratio; // chart pixels per drawn pixel
    };
    // 256 stands for 100 %, so 25 % is 64 and 4000 % is 40 x 256 = 10240. The ratios are 256 / 64
    // = 4 and 256 / 10240 = 0.025. Zero and negative requests end at the lower limit.
    for (const Limit& limit : {Limit {16, 64, 4.0}, Limit {0, 64, 4.0}, Limit {-512, 64, 4.0},
                               Limit {100000, 10240, 0.025}}) {
        target.SetMagnify(limit.asked);
        EXPECT_EQ(target.Magnify(), limit.kept) << limit.asked;
        EXPECT_EQ(target.TileDrawing()->Magnify(), limit.kept) << limit.asked;
        // At 64 the size is 1100 x 64 / 256 = 275 by 190, and at 10240 it is 44000 by 30400.
        EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {1100 * limit.kept / 256, 760 * limit.kept / 256}))
            << limit.asked;
        const auto mapping = std::dynamic_pointer_cast<ras::CGeoPix_Image>(target.PanelGeoPix(256));
        ASSERT_NE(mapping, nullptr);
        EXPECT_DOUBLE_EQ(mapping->DisplayRatio(), limit.ratio) << limit.asked;
    }
    target.SetMagnify(256);

    // An empty handle closes the chart.
    target.OpenChart({});
    EXPECT_EQ(target.ChartIdentifier(), L"");
    EXPECT_EQ(target.TileDrawing(), nullptr);
    EXPECT_EQ(target.PanelGeoPix(256), nullptr);
}

TEST_F(ChartDibDraw, PixelQuestionsFindTheLastPanelHoldingThePixel)
{
    CChartDibDraw target;
    Show(target, L"P1", {0, 0, 1100, 760});
    // A drawn pixel, the magnification it is asked at and the number of the panel expected there.
    struct Row {
        const char* why;
        int32_t magnification;
        Point pixel;
        int32_t panel;   // 0: none
    };
    // Panel 257 is the inset lying on the main panel 256; where both hold the pixel, the later one
    // answers. At 512 the pixel is halved first: (850, 575) becomes (425, 287) in the main panel,
    // and (1700, 1150) becomes (850, 575) in the inset.
    const Row rows[] = {
        {"main panel", 256, {400, 300}, 256},
        {"the inset overlaps the main panel", 256, {850, 575}, 257},
        {"outside every panel", 256, {1099, 759}, 256},
        {"magnified: the main panel's pixel", 512, {850, 575}, 256},
        {"magnified: the inset's pixel", 512, {1700, 1150}, 257},
    };
    for (const Row& row : rows) {
        target.SetMagnify(row.magnification);
        // The chart is now 2200 x 1520 drawn pixels, and the rectangle is enlarged to cover it.
        if (row.magnification == 512)
            target.SetRect({0, 0, 2200, 1520});
        int32_t panel = 0;
        ASSERT_EQ(target.PanelAtPoint(row.pixel, panel), row.panel != 0) << row.why;
        if (row.panel == 0)
            continue;
        EXPECT_EQ(panel, row.panel) << row.why;
        // Asking by pixel and asking by panel number must give the same mapping object, not just
        // an equal one.
        EXPECT_EQ(target.GeoPix(row.pixel), target.PanelGeoPix(panel)) << row.why;
        const auto datum = target.HorizontalDatum(row.pixel);
        ASSERT_NE(datum, nullptr);
        // The inset has the plain WGS84 datum, the main panel a datum belonging to the chart.
        if (panel == 257)
            EXPECT_NE(dynamic_cast<const dag::CHorDatumWGS84*>(datum.get()), nullptr) << "a WGS84 panel";
        else
            EXPECT_NE(dynamic_cast<const ras::CHorDatumChart*>(datum.get()), nullptr) << row.why;
    }
    EXPECT_EQ(target.PanelGeoPix(255), nullptr);
    EXPECT_EQ(target.PanelGeoPix(258), nullptr);
    std::vector<std::shared_ptr<geo::CGeoPix>> visible;
    target.VisibleGeoPix(visible);
    // Last panel first, the same order of preference as the lookup by pixel.
    EXPECT_EQ(visible, (std::vector<std::shared_ptr<geo::CGeoPix>> {target.PanelGeoPix(257), target.PanelGeoPix(256)}));
}

// Pictures of the drawing test chart; the files ras_chart_*.png are written
// beside the tests to be looked at.
TEST_F(ChartDibDraw, PicturesAtEachScaleAndPalette)
{
    // One target goes through all the blocks below, and each starts from the state the one before
    // left, so their order matters.
    CChartDibDraw target;
    Show(target, L"W1", {50, 40, 1050, 740});
    const auto day = CDrawTestChart::DayColours();
    const auto night = CDrawTestChart::NightColours();
    const auto colourOf = [](const std::vector<uint32_t>& colours, int index) {
        return CDrawTestChart::Rgb(colours[static_cast<size_t>(index)]);
    };

    // 100 %: every pixel is the chart image's colour through the day palette.
    {
        const SChartDibView view = ChartDibDrawView(target, "100");
        // Counts mismatches over all 700,000 pixels, so a fault gives one failure message instead
        // of thousands.
        int wrong = 0;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 1000; ++x)
                wrong += view.At(x, y) != colourOf(day, CDrawTestChart::Pixel(x + 50, y + 40)) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
    // 50 %: the one-pixel lines (x = 150, 250, ...) stay dark.
    {
        target.SetMagnify(128);
        target.SetRect({0, 0, 1000, 700});
        const SChartDibView view = ChartDibDrawView(target, "50");
        // At half size, chart lines x = 150, 250, 350 and 450 fall on 75, 125, 175 and 225. Merely
        // averaging neighbours would turn them grey, so black is demanded.
        for (const int x : {75, 125, 175, 225})
            EXPECT_EQ(view.At(x, 300), 0u) << "line at chart x " << 2 * x;
        EXPECT_EQ(view.At(100, 300), colourOf(day, CDrawTestChart::Sea));
        // x = 560 stands for chart x = 1120, past the width of 1100.
        EXPECT_EQ(view.At(560, 300), kChartDibWhite) << "beyond the chart: fill";
    }
    // 200 %: each chart pixel is 2 x 2.
    {
        target.SetMagnify(512);
        // In doubled pixels, so it shows chart x from 500 and y from 150.
        target.SetRect({1000, 300, 2000, 1000});
        const SChartDibView view = ChartDibDrawView(target, "200");
        // The offsets (0, 0) and (1, 1) are opposite corners of each 2 x 2 square. Chart pixel
        // (550, 450) is read at 1100 - 1000 = 100, 900 - 300 = 600, and at one further each way.
        for (const auto& [cx, cy] : {std::pair {550, 450}, std::pair {640, 200}, std::pair {700, 460}, std::pair {849, 475},
                                     std::pair {650, 250}})
            for (const auto& [dx, dy] : {std::pair {0, 0}, std::pair {1, 1}})
                EXPECT_EQ(view.At(2 * cx + dx - 1000, 2 * cy + dy - 300), colourOf(day, CDrawTestChart::Pixel(cx, cy)))
                    << cx << "," << cy;
    }
    // The overview: the chart image every 6th pixel.
    {
        target.SetMagnify(256);
        target.SetDisplayFullSize(false);
        target.SetRect({0, 0, 300, 200});
        const SChartDibView view = ChartDibDrawView(target, "overview");
        // Overview pixel (105, 30) shows chart pixel (630, 180).
        for (const auto& [x, y] : {std::pair {10, 10}, std::pair {105, 30}, std::pair {130, 90}, std::pair {150, 100}})
            EXPECT_EQ(view.At(x, y), colourOf(day, CDrawTestChart::Pixel(6 * x, 6 * y))) << x << "," << y;
        // The overview is 184 x 127 pixels, so (250, 150) lies beyond it in both directions.
        EXPECT_EQ(view.At(250, 150), kChartDibWhite) << "beyond the overview";
        // Restores the full-size raster for the night block, which relies on this and on the
        // magnification of 256 set above.
        target.SetDisplayFullSize(true);
    }
    // The night palette.
    {
        ras::SDisplayParams settings;
        settings.ePal = 4;
        settings.saturation = settings.luminance = 1.0;
        target.SetPaletteSettings(settings);
        target.SetRect({50, 40, 1050, 740});
        const SChartDibView view = ChartDibDrawView(target, "night");
        for (const auto& [x, y] : {std::pair {100, 100}, std::pair {640, 200}, std::pair {800, 500}, std::pair {150, 300}})
            EXPECT_EQ(view.At(x - 50, y - 40), colourOf(night, CDrawTestChart::Pixel(x, y))) << x << "," << y;
    }
}

TEST_F(ChartDibDraw, UpdateTilesShownHiddenAndFramed)
{
    Write(L"U3");
    // Adds red tiles at column 1, row 0 and at column 2, row 1. The chart has to be written first
    // and loaded afterwards, so that the opened chart has them.
    rastest::AddUpdateTiles(Charts(), L"U3", {{1, 0}, {2, 1}}, CDrawTestChart::Red, CDrawTestChart::ColourCount);
    Write(L"N3");
    ras::CChartDataCache cache(m_folder.Wide(""));
    CChartDibDraw target;
    target.SetRect({0, 0, 1000, 700});
    target.OpenChart(cache.Load(L"U3"));
    ASSERT_TRUE(target.HasUpdates());
    const uint32_t red = CDrawTestChart::Rgb(CDrawTestChart::DayColours()[CDrawTestChart::Red]);
    const uint32_t sea = CDrawTestChart::Rgb(CDrawTestChart::DayColours()[CDrawTestChart::Sea]);

    const SChartDibView shown = ChartDibDrawView(target, "updates_shown");
    EXPECT_EQ(shown.At(128 + 10, 10), red);
    // (316, 188) lies in column 2, which spans x 256 to 383, and row 1, which spans y 128 to 255.
    EXPECT_EQ(shown.At(256 + 60, 128 + 60), red);
    EXPECT_EQ(shown.At(10, 10), sea);

    target.SetDisplayUpdates(false);
    const SChartDibView hidden = ChartDibDrawView(target, "updates_hidden");
    EXPECT_EQ(hidden.At(128 + 10, 10), sea) << "the base tile";

    target.SetDisplayUpdates(true);
    target.SetIndicateUpdates(true);
    const SChartDibView framed = ChartDibDrawView(target, "updates_framed");
    // The frames: the updated areas start one pixel before their tiles
    // (column 1 from x = 127, row 1 from y = 127) and end with them.
    EXPECT_EQ(framed.At(127, 10), kChartDibRed);
    EXPECT_EQ(framed.At(255, 10), kChartDibRed);
    EXPECT_EQ(framed.At(200, 127), kChartDibRed);
    // The tile in row 0 has no pixel above it, so the top of its frame stays at y = 0.
    EXPECT_EQ(framed.At(200, 0), kChartDibRed);
    EXPECT_EQ(framed.At(128, 10), red) << "inside the frame: the tile";
    EXPECT_EQ(framed.At(126, 10), sea) << "outside the frame";
    // Top edge of the second tile's frame at y = 127; the next check is its right edge at x = 383.
    EXPECT_EQ(framed.At(300, 127), kChartDibRed);
    EXPECT_EQ(framed.At(383, 200), kChartDibRed);
    target.SetMagnify(128);
    const SChartDibView framedHalf = ChartDibDrawView(target, "updates_framed_50");
    // 127 x 128 / 256 truncates to 63, and the right end 256 becomes 128, so the last framed
    // column is 127. x = 95 lies between them.
    EXPECT_EQ(framedHalf.At(63, 5), kChartDibRed) << "the rectangle scaled with the chart";
    EXPECT_EQ(framedHalf.At(127, 5), kChartDibRed);
    EXPECT_EQ(framedHalf.At(95, 5), red);

    // A chart without updates frames nothing.
    CChartDibDraw plain;
    plain.SetRect({0, 0, 1000, 700});
    plain.OpenChart(cache.Load(L"N3"));
    EXPECT_FALSE(plain.HasUpdates());
    const SChartDibView without = ChartDibDrawView(plain);
    plain.SetIndicateUpdates(true);
    const SChartDibView with = ChartDibDrawView(plain);
    int differ = 0;
    // Samples every third pixel each way, which is enough to meet a frame line running across the
    // image.
    for (int y = 0; y < 700; y += 3)
        for (int x = 0; x < 1000; x += 3)
            differ += without.At(x, y) != with.At(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

TEST_F(ChartDibDraw, IdleStepDecodesTheMarginAndTheContextIsLeftAsItWas)
{
    CChartDibDraw target;
    Show(target, L"I1", {0, 0, 500, 300});
    auto dc = plat::gdi::DeviceContext::CreateImage(500, 300);
    plat::gdi::Graphics g(*dc);
    // Gives the context a small clip of its own, which the drawing must put back. Only 40 x 40
    // pixels can be painted, yet the count below shows that the tiles for the whole rectangle are
    // decoded.
    g.SetClip(plat::gdi::Rect {0, 0, 40, 40});
    const plat::gdi::RectF clipBefore = g.GetClipBounds();
    target.Draw(g);
    EXPECT_EQ(g.GetClipBounds().Width, clipBefore.Width) << "the caller's clip is back";
    EXPECT_EQ(plat::gdi::GetCurrentPalette(*dc), nullptr) << "the palette is deselected";
    int steps = 0;
    // Each step decodes one tile and answers true; false means that none is left, so the loop ends
    // by itself.
    while (target.DecodeNextTile())
        ++steps;
    const ras::CChartDraw& drawing = *target.TileDrawing();
    // 500 x 300 pixels touch 4 columns and 3 rows of 128-pixel tiles. Draw decoded those 12, so
    // the idle steps account for the rest of the grid.
    EXPECT_EQ(steps, drawing.GridColumns() * drawing.GridRows() - 4 * 3) << "all but the tiles drawn";
    EXPECT_FALSE(target.DecodeNextTile());
}

} // namespace
