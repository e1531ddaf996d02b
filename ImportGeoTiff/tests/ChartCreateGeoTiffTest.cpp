// GeoTIFF images made into charts and read back by the raster reader: the
// records, the pixels against GDAL's, the positions against gdaltransform
// (fixtures/*.gdaltransform.txt name their commands) and pictures drawn by
// the raster draw target. The pictures go to the folder QV_GEOTIFF_PICTURES
// names (for looking at), else into the test's folder.
#include "geotiff/ChartCreate_GeoTiff.h"
#include "geotiff/CreateBufferGeoTiff.h"
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/GeoTiffTiles.h"
#include "geotiff/Install_GeoTIFF.h"
#include "ChartReadBack.h"
#include "GdalTranslateFixture.h"
#include "GeoTiffTestSupport.h"
#include "GmlPanelFixture.h"

#include <ras/ArcPanelHdr.h>
#include <ras/ArcSubPanel.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <ras/ScnsChart.h>
#include <ras/StubFileChartData.h>
#include <ras/StubFilePanelData.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace chart_create_geotiff_test {

namespace fs = std::filesystem;
using plat::gdi::PointF;
using plat::gdi::RectL;

const fs::path kGeoTiffData = fs::path(QV_SHARED_DATA) / "geotiff";
const fs::path kFixtures = fs::path(QV_TEST_SOURCE_DIR) / "fixtures";

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

class ChartCreateGeoTiff : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        MakeFolder("qv_chart_create_geotiff");
        // A store as the output folder: the writer puts the charts into its
        // charts folder.
        ras::CRencFolderName(file::CFolderName(Wide(folder / "out"))).Create();
        const char* pictures = std::getenv("QV_GEOTIFF_PICTURES");
        m_pictures = pictures && *pictures ? fs::path(pictures) : folder;
    }

    // A new store holding the images' charts, installed as the wizard
    // installs them.
    std::wstring Install(const std::vector<CInstall_GeoTIFF::CImageGroup>& groups, int32_t dpi)
    {
        const std::wstring store = Wide(folder / "store");
        const ras::CRencFolderName renc{file::CFolderName(store)};
        if (!renc.IsRenc())
            renc.Create();
        geotiff_test::CQuietMonitor monitor;
        CInstall_GeoTIFF::Run(monitor, groups, renc, dpi);
        EXPECT_TRUE(monitor.problems.empty()) << plat::text::ToUtf8(monitor.problems.front());
        return renc.GetChartsFolder().AsString();
    }

    // gdaltransform's positions of the fixture's first lines (the corners
    // and the centre) meet the chart's mapping within `tolerance` chart
    // pixels; image pixel p is chart pixel p / reduction - offset.
    static void ExpectPositions(const ras::CChartData& chart, int32_t width, int32_t height, const char* fixture,
                                size_t lines, int32_t reduction, int32_t offsetX, int32_t offsetY,
                                double tolerance)
    {
        const auto map = geotiff_test::ChartMapping(chart, 0, width, height);
        const auto reference = geotiff_test::ReadGdalTransformFixture(kFixtures / fixture);
        ASSERT_GE(reference.size(), lines);
        for (size_t k = 0; k < lines; ++k) {
            const geotiff_test::SReference& r = reference[k];
            PointF pixel{};
            ASSERT_TRUE(map->Point(pixel, pvc::CGeoPoint(r.lat, r.lon), geo::CGeoPix::PointTestNone));
            EXPECT_NEAR(pixel.X, r.pixel / reduction - offsetX, tolerance) << "line " << k;
            EXPECT_NEAR(pixel.Y, r.line / reduction - offsetY, tolerance) << "line " << k;
        }
    }

    fs::path m_pictures;
};

// RGB.byte.tif (gdalinfo: WGS 84 / UTM zone 18N, 791 x 718) made into a
// store's chart and opened there as every SDK client opens it.
TEST_F(ChartCreateGeoTiff, AUtmImageBecomesAStoreChart)
{
    const fs::path image = kGeoTiffData / "rasterio" / "RGB.byte.tif";
    const std::wstring charts = Wide(folder / "out" / "charts") + L"/";
    {
        geotiff_test::CQuietMonitor monitor;
        ras::CChartCreate_GeoTiff created(monitor, L"RGB.BYTE", Wide(folder / "out"),
                                          {ras::GetGeoTiffPanel(Wide(image))}, 200);
        int32_t w = 0, h = 0;
        created.GetImageSize(w, h);
        EXPECT_EQ(w, 791);
        EXPECT_EQ(h, 718);
        ASSERT_EQ(created.GetInputPanels().size(), 1u);
        EXPECT_EQ(created.GetInputPanels()[0].visible, (RectL{0, 0, 791, 718})) << "no white border";
        std::vector<int32_t> subPanels;
        created.GetSubPanelCounts(subPanels);
        EXPECT_EQ(subPanels, std::vector<int32_t>{1});
        EXPECT_EQ(monitor.actions.back(), L"Working hard generating RGB.BYTE..");
    }

    const ras::CChartData chart(charts, L"RGB.BYTE");
    EXPECT_EQ(chart.m_chart.m_chartNumber, L"RGB.BYTE");
    EXPECT_EQ(chart.m_chart.m_nativeFormat.Value(), ras::CNativeFormat::GeoTIFF);
    EXPECT_EQ(chart.m_chart.m_description, L"Generated from GeoTIFF");
    ASSERT_EQ(chart.m_chart.Panels().size(), 1u);
    EXPECT_EQ(chart.m_chart.Panels()[0]->m_scale, 1150000);
    EXPECT_EQ(chart.m_chart.Panels()[0]->m_horizontalDatum.Code(), L"WGE");

    const ras::CArcPanelHdr panel(charts + L"RGB.BYTE.P00", true, ras::CNativeFormat::GeoTIFF);
    ASSERT_EQ(panel.GetSubPanelCount(), 1);
    const ras::CArcSubPanel& sub = panel.SubPanel(0);
    EXPECT_EQ(sub.m_projectionKind, 1) << "TC";
    EXPECT_DOUBLE_EQ(sub.m_scaleFactor, 0.9996);
    EXPECT_NEAR(sub.m_referencePoint.Lon(), -75.0, 1e-9);
    EXPECT_NEAR(sub.m_referencePoint.Lat(), 0.0, 1e-9);
    EXPECT_EQ(sub.m_datumCode, L"WGE");
    EXPECT_FALSE(sub.m_ellipsoid.empty());
    EXPECT_DOUBLE_EQ(sub.m_semiMajorAxis, 6378137.0);
    // The record keeps six decimals of it.
    EXPECT_NEAR(sub.m_eccentricitySquared, 0.00669437999, 5e-7);
    EXPECT_EQ(sub.m_scale, 1150000);
    EXPECT_TRUE(sub.m_hasWgs84Polynomials);

    // At most 127 day colours, black and white first.
    ras::CArcIDRec::CSwitchFile paletteEntry(charts + L"RGB.BYTE.PAL", true);
    const auto palette = std::make_unique<ras::CArcPal>(paletteEntry);
    palette->SelectPalette(paletteEntry, ras::SDisplayParams{1, -1, 1.0, 1.0});
    ASSERT_GE(palette->m_map.size(), 2u);
    EXPECT_LE(palette->m_map.size(), 127u);
    const auto colour = [&](size_t index) {
        const ras::CArcPal::SPaletteEntry& e = palette->m_palette[palette->m_map[index]];
        return uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
    };
    EXPECT_EQ(colour(0), 0x000000u);
    EXPECT_EQ(colour(1), 0xFFFFFFu);

    // The corners and the centre where gdaltransform puts them.
    EXPECT_EQ(chart.DrawInit(true).TileColumns(), 7);
    EXPECT_EQ(chart.DrawInit(true).TileRows(), 6);
    ExpectPositions(chart, 791, 718, "RGB.byte.gdaltransform.txt", 5, 1, 0, 0, 0.1);

    geotiff_test::DrawChartPng(Wide(folder / "out"), L"RGB.BYTE", {0, 0, 791, 718},
                               (m_pictures / "geotiff_rgb_byte.png").string());
    EXPECT_GT(fs::file_size(m_pictures / "geotiff_rgb_byte.png"), 10000u);
}

// 19351_2 as a 400 dpi GeoTIFF. At 1200 dpi it keeps its pixels: a Mercator
// chart of its content with a margin of 2 pixels, every pixel the KAP's
// colour. At 200 dpi it is halved, its positions still gdaltransform's.
TEST_F(ChartCreateGeoTiff, TheKapAsGeoTiffAtTwoResolutions)
{
    const fs::path tiff = folder / "19351_2.tif";
    ASSERT_TRUE(geotiff_test::MakeChart19351Tiff(tiff));
    const std::vector<ras::CGeoTiffPanel> panels{ras::GetGeoTiffPanel(Wide(tiff))};
    const std::wstring out = Wide(folder / "out") + L"/";
    const std::wstring charts = out + L"charts/";
    {
        geotiff_test::CQuietMonitor monitor;
        const ras::CChartCreate_GeoTiff created(monitor, L"19351_2", out, panels, 1200);
        ASSERT_EQ(created.GetInputPanels().size(), 1u);
        const auto& input = created.GetInputPanels()[0];
        EXPECT_EQ(input.tiles->GetReduction(), 1);
        EXPECT_EQ(input.offsetX, 21);
        EXPECT_EQ(input.offsetY, 40);
        EXPECT_EQ(monitor.actions.back(), L"Working hard generating 19351_2..");
    }
    const ras::CChartData full(charts, L"19351_2");
    const ras::CArcPanelHdr panel(charts + L"19351_2.P00", true, ras::CNativeFormat::GeoTIFF);
    EXPECT_EQ(panel.SubPanel(0).m_projectionKind, 0) << "MC";
    // The size as the tiles hold it.
    EXPECT_EQ(full.DrawInit(true).TileColumns(), (2482 + 127) / 128);
    EXPECT_EQ(full.DrawInit(true).TileRows(), (2544 + 127) / 128);

    int width = 0, height = 0;
    std::vector<uint32_t> kap;
    ASSERT_TRUE(geotiff_test::GdalColours(geotiff_test::Kap19351().string(), width, height, kap));
    ASSERT_EQ(width, 2521);
    const std::vector<uint32_t> ours = geotiff_test::ChartColours(full, 2482, 2544);
    size_t differing = 0;
    for (int y = 0; y < 2544; ++y)
        for (int x = 0; x < 2482; ++x) {
            const uint32_t expected = kap[size_t(y + 40) * size_t(width) + size_t(x + 21)];
            const uint32_t got = ours[size_t(y) * 2482 + size_t(x)];
            if (got != expected && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << got << " against the KAP's "
                              << expected;
        }
    EXPECT_EQ(differing, 0u);
    ExpectPositions(full, 2482, 2544, "19351_2.gdaltransform.txt", 5, 1, 21, 40, 0.1);

    // Halved: about half the size, the positions in reduced pixels.
    int32_t offsetX = 0, offsetY = 0, w = 0, h = 0;
    {
        geotiff_test::CQuietMonitor monitor;
        ras::CChartCreate_GeoTiff created(monitor, L"19351_2H", out, panels, 200);
        EXPECT_EQ(created.GetInputPanels()[0].tiles->GetReduction(), 2);
        offsetX = created.GetInputPanels()[0].offsetX;
        offsetY = created.GetInputPanels()[0].offsetY;
        created.GetImageSize(w, h);
    }
    // The reduced image's edge is drawn against nothing, so its border is
    // not pure white and stays.
    EXPECT_NEAR(w, 2482 / 2, 30);
    EXPECT_NEAR(h, 2544 / 2, 30);
    const ras::CChartData half(charts, L"19351_2H");
    ExpectPositions(half, w, h, "19351_2.gdaltransform.txt", 1005, 2, offsetX, offsetY, 0.1);

    geotiff_test::DrawChartPng(Wide(folder / "out"), L"19351_2H", {0, 0, w, h},
                               (m_pictures / "geotiff_19351_2_half.png").string());
}

// The two panels of chart AB12 of a GML panel file, the second cut from
// the KAP with its colours inverted: one chart, the union of the placed
// panels, the second panel's pixels where the two overlap.
TEST_F(ChartCreateGeoTiff, TwoPanelsOfAPanelFile)
{
    fs::create_directories(folder / "panels");
    const fs::path a1 = folder / "panels" / "AB12_1.tif";
    const fs::path a2 = folder / "panels" / "AB12_2.tif";
    ASSERT_TRUE(geotiff_test::CutKap(a1, 0, 0, 400, 300));
    ASSERT_TRUE(geotiff_test::CutKap(a2, 96, 192, 400, 300, {"-expand", "rgb", "-scale", "0", "255", "255", "0"}));
    const fs::path gml = folder / "panels" / "AB12_all.gml";
    std::ofstream(gml, std::ios::binary) << plat::text::ToUtf8(geotiff_test::PanelFile(
        {{L"AB12", L"North", L"1", L"0,0", geotiff_test::ImageCorners(a1)},
         {L"AB12", L"South", L"2", L"25.4,50.8", geotiff_test::ImageCorners(a2)}}));
    const std::vector<ras::CGeoTiffPanel> panels = ras::GetGmlChartPanels(Wide(gml), L"AB12");
    ASSERT_EQ(panels.size(), 2u);

    const std::wstring out = Wide(folder / "out") + L"/";
    geotiff_test::CQuietMonitor monitor;
    ras::CChartCreate_GeoTiff created(monitor, L"AB12", out, panels, 200);
    const std::wstring charts = out + L"charts/";
    const auto& inputs = created.GetInputPanels();
    ASSERT_EQ(inputs.size(), 2u);
    RectL united;
    for (const auto& input : inputs) {
        united.left = std::min(united.left, input.visible.left);
        united.top = std::min(united.top, input.visible.top);
        united.right = std::max(united.right, input.visible.right);
        united.bottom = std::max(united.bottom, input.visible.bottom);
    }
    int32_t w = 0, h = 0;
    created.GetImageSize(w, h);
    EXPECT_EQ(united, (RectL{0, 0, w, h}));
    // The second panel sits 96 pixels right of the first and, the sheet's
    // y counting upward, 192 pixels above it.
    EXPECT_EQ(inputs[0].offsetX - inputs[1].offsetX, 96) << "image x = chart x + offset x";
    EXPECT_EQ(inputs[1].offsetY - inputs[0].offsetY, 192);
    EXPECT_GT(w, 400);
    EXPECT_GT(h, 300);

    const ras::CChartData chart(charts, L"AB12");
    ASSERT_EQ(chart.m_chart.Panels().size(), 2u);
    const std::vector<uint32_t> colours = geotiff_test::ChartColours(chart, w, h);
    RectL overlap{std::max(inputs[0].visible.left, inputs[1].visible.left),
                  std::max(inputs[0].visible.top, inputs[1].visible.top),
                  std::min(inputs[0].visible.right, inputs[1].visible.right),
                  std::min(inputs[0].visible.bottom, inputs[1].visible.bottom)};
    ASSERT_FALSE(overlap.IsEmpty());
    size_t fromSecond = 0, distinct = 0;
    for (int32_t y = overlap.top; y < overlap.bottom; ++y)
        for (int32_t x = overlap.left; x < overlap.right; ++x) {
            const uint32_t second = inputs[1].buffer->GetColour(x + inputs[1].offsetX, y + inputs[1].offsetY);
            const uint32_t first = inputs[0].buffer->GetColour(x + inputs[0].offsetX, y + inputs[0].offsetY);
            const uint32_t got = colours[size_t(y) * size_t(w) + size_t(x)];
            // Palette colours are the nearest ones: closer to the second.
            const auto distance = [](uint32_t a, uint32_t b) {
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                return d;
            };
            if (distance(first, second) < 96)
                continue;   // the two panels agree here
            ++distinct;
            if (distance(got, second) < distance(got, first))
                ++fromSecond;
        }
    EXPECT_GT(distinct, 1000u);
    EXPECT_EQ(fromSecond, distinct);

    geotiff_test::DrawChartPng(Wide(folder / "out"), L"AB12", {0, 0, w, h},
                               (m_pictures / "geotiff_ab12.png").string());
}

// world.byte.tif (gdalinfo: 180 W to 180 E, 75 S to 75 N, 0.125 degree
// pixels; 1:52,500,000): twelve outline points, those on the antimeridian
// kept within 2 x 0.2 mm at the chart's scale (680 seconds of arc) of the edge.
TEST_F(ChartCreateGeoTiff, AWorldImageKeepsItsAntimeridianEdges)
{
    const std::wstring charts =
        Install({{ras::GetGeoTiffPanel(Wide(kGeoTiffData / "rasterio" / "world.byte.tif"))}}, 200);
    const ras::CArcPanelHdr panel(charts + L"WORLD.BYTE.P00", true, ras::CNativeFormat::GeoTIFF);
    const ras::CArcSubPanel& sub = panel.SubPanel(0);
    EXPECT_EQ(sub.m_scale, 52500000);
    EXPECT_EQ(sub.m_projectionKind, 6);
    ASSERT_EQ(sub.m_outline.size(), 12u);
    const double margin = 2.0 * 52500000 * 0.0002 / 1852.0 / 60.0;   // degrees
    int onEdge = 0;
    for (const ras::CScnsVertex& v : sub.m_outline) {
        const double lon = v.point.Lon();
        EXPECT_LT(std::fabs(lon), 180.0) << "no vertex on or beyond the antimeridian";
        if (std::fabs(lon) > 179.0) {
            ++onEdge;
            // The writer puts a pulled vertex on a whole pixel.
            EXPECT_LE(180.0 - std::fabs(lon), margin + 0.125 / 2) << "kept within the margin of the edge";
        }
    }
    EXPECT_EQ(onEdge, 8) << "two corners and two thirds on each side";
    geotiff_test::DrawChartPng(Wide(folder / "store"), L"WORLD.BYTE", {},
                               (m_pictures / "geotiff_world.png").string());
}

} // namespace chart_create_geotiff_test
