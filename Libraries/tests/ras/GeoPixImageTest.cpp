/*
 * Checks CGeoPix_Image as a two-way mapping between chart pixels and geographic positions. The
 * tests write small charts with a known linear reference, or build a panel in memory, set up a
 * view, and compare pixels, bearings, lengths, clip regions and extents with values that follow
 * from that reference. Rotation, an inset, magnification, the reduced overview and the longitude
 * arithmetic near 180 are covered. One test also saves a picture of a clip region.
 */
#include <ras/GeoPix_Image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Region.h>
#include <qvx/AppRegistry.h>

#include <qvtest/ras/GeoPixImageSupport.h>
#include "RasTestSupport.h"

namespace {

using plat::gdi::PointF;
using plat::gdi::RectL;
using ras::CChartData;
using ras::CGeoPix_Image;

// Googletest builds a new fixture object for each test, with its own m_registry and m_folder; the
// application key is cleared again while both still exist.
class GeoPixImage : public testing::Test {
protected:
    GeoPixImage() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasGeoPixImageTest"); }
    ~GeoPixImage() override { qvx::SetApplicationRegistryKey(L""); }

    std::unique_ptr<CChartData> Write(rastest::CMappedChart& chart, const std::wstring& name)
    {
        // Create writes the chart, so options such as WithInset have to be set by then. name must
        // be the one given to chart, as the chart is opened by folder and name.
        EXPECT_TRUE(chart.Create());
        return std::make_unique<CChartData>(m_folder.Wide(""), name);
    }
    std::wstring Folder() const { return m_folder.Wide(""); }

    // As the draw target sets up every mapping.
    static void Show(CGeoPix_Image& map, const RectL& view, bool fullSize = true, int32_t magnify = 256)
    {
        // With fullSize false the mapping is for the overview image, reduced by the factor given
        // to the constructor. magnify counts in 256ths, and view is in the resulting pixels: a 500
        // x 300 chart fills 1000 x 600 at 512.
        map.SetFullSize(fullSize);
        map.SetClipMargin(20);
        map.SetMagnify(magnify);
        map.SetViewRect(view);
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(GeoPixImage, PixelsRoundTripAndUpBearingsAndPixelLengthsFollowTheChart)
{
    // The writer's linear reference: 0.2 mm pixels at 1:10,000, 2 m of ground
    // per chart pixel, the chart turned by the rotation.
    struct Row {
        const wchar_t* name;
        double rotation;
    } rows[] = {{L"NUP", 0.0}, {L"ROT", 30.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rotation);
        rastest::CMappedChart written(row.name, Folder(), 50.5, -1.25, row.rotation);
        const auto chart = Write(written, row.name);
        CGeoPix_Image map(chart->m_panels[0], chart->m_overviewFactor);
        Show(map, RectL{0, 0, 500, 300});

        EXPECT_NEAR(map.ChartPixelDistance().GetMetres(), 2.0, 1e-6);
        EXPECT_NEAR(map.DirectionOfUp().Degrees(), row.rotation, 1e-4) << "the writer's polynomials take the cosine at the corner";
        // The third pixel has fractions, so rounding to whole pixels on the way there or back
        // would break the 1e-3 limit.
        for (const PointF pixel : {PointF{10, 10}, PointF{250, 150}, PointF{480.5f, 290.25f}}) {
            pvc::CGeoPoint position;
            EXPECT_TRUE(map.GeoPointFromPixelPoint(position, pixel));
            PointF back{};
            EXPECT_TRUE(map.Point(back, position, geo::CGeoPix::PointTestNone));
            EXPECT_NEAR(back.X, pixel.X, 1e-3);
            EXPECT_NEAR(back.Y, pixel.Y, 1e-3);
        }
        pvc::CGeoPoint origin;
        // Y grows downwards, so (0, 300) is the bottom-left corner of the chart, which the
        // writer's position refers to.
        map.GeoPointFromPixelPoint(origin, PointF{0, 300});
        EXPECT_NEAR(origin.Lat(), 50.5, 1e-9) << "the reference pixel";
        EXPECT_NEAR(origin.Lon(), -1.25, 1e-9);

        // Bearings on the screen are the geographic ones less the direction
        // of up; one pixel is 2 m along any bearing.
        pvc::CGeoPoint centre;
        map.GeoPointFromPixelPoint(centre, PointF{250, 150});
        for (double bearing : {0.0, 90.0, 225.0}) {
            PointF pixel{};
            pvc::CBrg screen;
            pvc::CDistance length;
            EXPECT_TRUE(map.PointEx(pixel, screen, length, centre, pvc::CBrg(bearing), geo::CGeoPix::PointTestInView));
            // fmod keeps the sign of its first argument, so 360 is added first: bearing 0 on the
            // chart turned by 30 gives 330, not -30.
            const double expected = std::fmod(bearing - row.rotation + 360.0, 360.0);
            EXPECT_NEAR(screen.Degrees(), expected, 5e-3) << bearing;
            EXPECT_NEAR(length.GetMetres(), 2.0, 2e-3) << bearing;
        }
        EXPECT_EQ(map.DisplayScale(), static_cast<uint32_t>(chart->m_panels[0].scale));
        EXPECT_EQ(map.ViewportRect(), (RectL{0, 0, 500, 300}));
        EXPECT_EQ(map.GetSize().Width, 500);
        EXPECT_TRUE(map.Extent().ContainsPoint(centre));
        EXPECT_NEAR(map.PositionOfCentre().Lat(), centre.Lat(), 0.002);
    }
}

// The view has half the chart's width and height, which leaves room for a pixel inside the outline
// but outside the view. Each row's position then goes through four kinds of point test.
TEST_F(GeoPixImage, InViewKindsTellViewRectangleAndOutlineApart)
{
    rastest::CMappedChart written(L"KND", Folder(), 50.5, -1.25, 0.0);
    const auto chart = Write(written, L"KND");
    CGeoPix_Image map(chart->m_panels[0], chart->m_overviewFactor);
    Show(map, RectL{0, 0, 250, 150});

    auto positionOf = [&map](PointF pixel) {
        pvc::CGeoPoint p;
        map.GeoPointFromPixelPoint(p, pixel);
        return p;
    };
    struct Row {
        PointF pixel;
        bool kind0, kind1, kind2, kind7;
        const char* why;
    } rows[] = {
        {{100, 100}, true, true, true, false, "in the view and the outline"},
        {{400, 200}, true, false, true, false, "in the outline, outside the view"},
        {{600, 100}, true, false, false, false, "beyond the outline"},
    };
    for (const Row& row : rows) {
        const pvc::CGeoPoint p = positionOf(row.pixel);
        PointF pixel{};
        EXPECT_EQ(map.Point(pixel, p, geo::CGeoPix::PointTestNone), row.kind0) << row.why;
        EXPECT_EQ(map.Point(pixel, p, geo::CGeoPix::PointTestInView), row.kind1) << row.why;
        EXPECT_EQ(map.Point(pixel, p, geo::CGeoPix::PointTestInImage), row.kind2) << row.why;
        // A kind that is not known answers false even for the row inside the view.
        EXPECT_EQ(map.Point(pixel, p, static_cast<geo::CGeoPix::EPointTest>(7)), row.kind7) << row.why;
        EXPECT_EQ(map.PointPos(pixel, p.ToPos()), row.kind1) << row.why;
    }
    // Outside the view a pixel still gives its position, reported not in view.
    pvc::CGeoPos pos;
    EXPECT_FALSE(map.PixelToGeoPos(pos, PointF{400, 200}));
    EXPECT_FALSE(pos.IsUndefined());
}

TEST_F(GeoPixImage, InsetPixelsBelongToTheInsetAndAreCutOutOfTheClipRegion)
{
    rastest::CMappedChart written(L"INS", Folder(), 50.5, -1.25, 0.0);
    written.WithInset();
    const auto chart = Write(written, L"INS");
    ASSERT_EQ(chart->m_panels.size(), 2u);
    CGeoPix_Image main(chart->m_panels[0], chart->m_overviewFactor);
    CGeoPix_Image inset(chart->m_panels[1], chart->m_overviewFactor);
    Show(main, RectL{0, 0, 500, 300});
    Show(inset, RectL{0, 0, 500, 300});

    pvc::CGeoPoint p;
    pvc::CGeoPoint q;
    // The two mappings agree on the position of this pixel; the return value alone tells which
    // panel the pixel belongs to.
    EXPECT_FALSE(main.GeoPointFromPixelPoint(p, PointF{150, 150})) << "inside the inset";
    EXPECT_TRUE(inset.GeoPointFromPixelPoint(q, PointF{150, 150}));
    EXPECT_NEAR(p.Lat(), q.Lat(), 1e-9) << "the position is produced all the same";
    EXPECT_NEAR(p.Lon(), q.Lon(), 1e-9);
    EXPECT_TRUE(main.GeoPointFromPixelPoint(p, PointF{50, 50}));

    plat::gdi::Region region;
    main.ClipRegionLogicalPoints(region, RectL{0, 0, 500, 300});
    // The samples are pixel centres, half a pixel off the whole-numbered borders, so none of them
    // falls on an edge of the region.
    EXPECT_TRUE(region.IsVisible(PointF{50.5f, 50.5f}));
    EXPECT_FALSE(region.IsVisible(PointF{150.5f, 150.5f}));
    EXPECT_FALSE(region.IsVisible(PointF{520.5f, 50.5f}));
    plat::gdi::Region device;
    const auto dc = plat::gdi::DeviceContext::CreateImage(500, 300);
    main.ClipRegionDevicePoints(device, RectL{0, 0, 300, 300}, *dc);
    EXPECT_TRUE(device.IsVisible(PointF{250.5f, 50.5f}));
    EXPECT_FALSE(device.IsVisible(PointF{150.5f, 150.5f}));
    plat::gdi::Region none;
    main.ClipRegionLogicalPoints(none, RectL{600, 0, 700, 100});
    EXPECT_TRUE(none.IsEmpty()) << "a rectangle outside the panel";

    // The bitmap is 20 pixels larger than the chart each way, so the picture shows where the
    // region ends.
    plat::gdi::Bitmap bitmap(520, 320, plat::gdi::PixelFormat::Rgb32);
    {
        plat::gdi::Graphics g(bitmap);
        g.Clear(0xFFFFFFFF);
        g.FillRegion(plat::gdi::SolidBrush(0xFF3060C0), region);
    }
    plat::gdi::ARGB colour = 0;
    bitmap.GetPixel(150, 150, colour);
    // Rgb32 has no alpha, so the top byte is masked off before the colours are compared.
    EXPECT_EQ(colour & 0xFFFFFF, 0xFFFFFFu) << "the inset stays blank";
    bitmap.GetPixel(50, 50, colour);
    EXPECT_EQ(colour & 0xFFFFFF, 0x3060C0u);
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "pictures" / "ras";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(bitmap.SavePng((folder / "geopix_image_clip_region.png").string()), plat::gdi::Status::Ok);
}

// Follows one position through three mappings of the same panel: pixel (120, 80) one to one, (240,
// 160) when doubled, and (120 / 8, 80 / 8) = (15, 10) in the overview.
TEST_F(GeoPixImage, MagnificationAndOverviewRescaleTheMapsButNotThePixelSize)
{
    rastest::CMappedChart written(L"MAG", Folder(), 50.5, -1.25, 30.0);
    const auto chart = Write(written, L"MAG");
    const ras::CChartPanelGeometry& panel = chart->m_panels[0];
    CGeoPix_Image plain(panel, 8);
    Show(plain, RectL{0, 0, 500, 300});
    pvc::CGeoPoint p;
    plain.GeoPointFromPixelPoint(p, PointF{120, 80});

    CGeoPix_Image doubled(panel, 8);
    Show(doubled, RectL{0, 0, 1000, 600}, true, 512);
    // The ratio is chart pixels per view pixel, 256 / 512 = 0.5 here and 8 in the overview.
    // Magnification leaves the pixel size at 0.2 mm, while an overview pixel stands for 8 chart
    // pixels a side and reports 1.6 mm.
    EXPECT_DOUBLE_EQ(doubled.DisplayRatio(), 0.5);
    EXPECT_NEAR(doubled.PixelSizeMetres().GetMetres(), 0.0002, 1e-12);
    EXPECT_FALSE(doubled.UseSmallSymbology());
    ASSERT_EQ(doubled.ScaledOutline().GetVertices().size(), panel.outline.GetVertices().size());
    for (size_t i = 0; i < panel.outline.GetVertices().size(); ++i) {
        EXPECT_EQ(doubled.ScaledOutline().GetVertices()[i].X, 2 * panel.outline.GetVertices()[i].X);
        EXPECT_EQ(doubled.ScaledOutline().GetVertices()[i].Y, 2 * panel.outline.GetVertices()[i].Y);
    }
    PointF pixel{};
    doubled.Point(pixel, p, geo::CGeoPix::PointTestNone);
    EXPECT_NEAR(pixel.X, 240, 1e-3);
    EXPECT_NEAR(pixel.Y, 160, 1e-3);
    EXPECT_NEAR(doubled.DirectionOfUp().Degrees(), 30.0, 1e-4);

    CGeoPix_Image overview(panel, 8);
    // 500 / 8 = 62.5 and 300 / 8 = 37.5 are rounded up, so that the part pixels at the right and
    // bottom are in the view.
    Show(overview, RectL{0, 0, 63, 38}, false);
    EXPECT_DOUBLE_EQ(overview.DisplayRatio(), 8.0);
    EXPECT_NEAR(overview.PixelSizeMetres().GetMetres(), 0.0016, 1e-12);
    EXPECT_TRUE(overview.UseSmallSymbology());
    overview.Point(pixel, p, geo::CGeoPix::PointTestNone);
    EXPECT_NEAR(pixel.X, 15, 1e-3);
    EXPECT_NEAR(pixel.Y, 10, 1e-3);
    pvc::CGeoPoint back;
    overview.GeoPointFromPixelPoint(back, PointF{15, 10});
    EXPECT_NEAR(back.Lat(), p.Lat(), 1e-9);
    EXPECT_NEAR(back.Lon(), p.Lon(), 1e-9);

    // The image fixes the view: every setter of the view refuses.
    const plat::gdi::Point centre{-1, -1};
    // Callers learn of a refusal from the return value alone. The mode and the viewport rectangle
    // checked below are the same as before the calls.
    EXPECT_FALSE(overview.SetPixelSizeMetres(pvc::CDistance::Metres(0.0003)));
    EXPECT_FALSE(overview.SetPosition(p, centre));
    EXPECT_FALSE(overview.SetDisplayScale(50000, centre));
    EXPECT_FALSE(overview.SetDirectionOfUp(pvc::CBrg(10.0), centre));
    EXPECT_FALSE(overview.SetSize(plat::gdi::Size{10, 10}));
    EXPECT_FALSE(overview.Scroll(plat::gdi::Size{10, 10}));
    EXPECT_FALSE(overview.SetLongitudeScaleMode(1));
    EXPECT_EQ(overview.LongitudeScaleMode(), 0);
    // Callers have to test for null here, and for bValid on the corners, before using either.
    EXPECT_EQ(overview.Clone(), nullptr);
    EXPECT_FALSE(overview.ViewportCorners().bValid);
    EXPECT_EQ(overview.ViewportRect(), (RectL{0, 0, 63, 38}));
}

TEST_F(GeoPixImage, NearTheAntimeridianLongitudesUnwrapAndRectanglesSplit)
{
    // 500 pixels of 2 m from 179.98 E, ending 0.006 degree short of 180 (the
    // writer refuses panels across 180).
    rastest::CMappedChart written(L"DATE", Folder(), 50.0, 179.98, 0.0);
    const auto chart = Write(written, L"DATE");
    CGeoPix_Image map(chart->m_panels[0], chart->m_overviewFactor);
    Show(map, RectL{0, 0, 500, 300});

    pvc::CGeoPoint east;
    ASSERT_TRUE(map.GeoPointFromPixelPoint(east, PointF{480, 150}));
    EXPECT_GT(east.Lon(), 179.99);
    PointF pixel{};
    EXPECT_TRUE(map.Point(pixel, east, geo::CGeoPix::PointTestInView));
    EXPECT_NEAR(pixel.X, 480, 1e-3);

    // West longitudes beyond 180 continue east of the chart, one unit
    // further than a whole turn.
    const int64_t R = map.ReferencePosition().lon;
    // R is about the middle of the chart, 179.98 plus half its width of 0.014 degree. The opposite
    // meridian therefore lies just west of longitude 0, which the steps below build on.
    ASSERT_NEAR(R / 1e7, 179.987, 0.001);
    const int32_t behind = pvc::LonToUnits(-179.999);
    const int32_t ahead = pvc::LonToUnits(179.999);
    // -179.999 is -1,799,990,000 units and becomes 1,800,010,001. Results can reach R +
    // 1,800,000,000, which is beyond 32 bits here, hence the 64-bit values.
    EXPECT_EQ(map.UnwrapLongitude(behind), int64_t{behind} + 3600000001);
    EXPECT_EQ(map.UnwrapLongitude(ahead), ahead);
    // The lower limit itself stays as it is; one unit further west moves to R + 1,800,000,000. The
    // extra unit thus makes the range symmetric around R, with both limits included.
    EXPECT_EQ(map.UnwrapLongitude(static_cast<int32_t>(R - 1800000000)), R - 1800000000);
    EXPECT_EQ(map.UnwrapLongitude(static_cast<int32_t>(R - 1800000001)), R - 1800000001 + 3600000001);

    // A rectangle around the meridian opposite the reference is split 5
    // units either side of it.
    const int32_t A = static_cast<int32_t>(R - 1800000000);
    const pvc::CGeoRect across(pvc::LatToUnits(50.01), pvc::LatToUnits(49.99), A + 10000000, A - 10000000);
    RectL first{}, second{};
    ASSERT_TRUE(map.PixelRectsFromGeoRect(first, second, across, 0));
    RectL eastPart{}, westPart{}, unused{};
    // Each part is requested on its own as a rectangle that needs no split, then compared with the
    // split call: first runs from A + 5 to the east side, second from the west side to A - 5. A
    // rectangle of -1 marks a part that does not exist.
    ASSERT_TRUE(map.PixelRectsFromGeoRect(eastPart, unused, pvc::CGeoRect(across.latN, across.latS, across.lonE, A + 5), 0));
    EXPECT_EQ(unused, (RectL{-1, -1, -1, -1}));
    ASSERT_TRUE(map.PixelRectsFromGeoRect(westPart, unused, pvc::CGeoRect(across.latN, across.latS, A - 5, across.lonW), 0));
    EXPECT_EQ(first, eastPart);
    EXPECT_EQ(second, westPart);

    // Cut to the area box: a rectangle far from the chart gives nothing.
    EXPECT_FALSE(map.PixelRectsFromGeoRect(first, second, across, 1));
    EXPECT_EQ(first, (RectL{-1, -1, -1, -1}));
    const pvc::CGeoRect onChart = pvc::CGeoRect::FromPoints(east, east);
    // A rectangle of a single position, without width or height, still counts as a hit on the
    // chart.
    EXPECT_TRUE(map.PixelRectsFromGeoRect(first, second, onChart, 1));
    EXPECT_NEAR(first.left, 480, 1);
    EXPECT_FALSE(map.PixelRectsFromGeoRect(first, second, onChart, 2)) << "no such kind";
}

// Both rows span the same 340 degrees, so the scale alone decides: at 1:20,000,000 the extent is
// widened to the whole circle, at 1:10,000,000 it keeps the panel's own bounds.
TEST_F(GeoPixImage, WorldWideSmallScaleViewGetsTheWholeCircleOfLongitude)
{
    // 1700 x 150 pixels of 0.2 degree: 340 degrees of longitude.
    struct Row {
        int32_t scale;
        bool world;
    } rows[] = {{20000000, true}, {10000000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        const ras::CChartPanelGeometry panel = rastest::LinearPanel(70.0, -170.0, 720.0, 1700, 150, row.scale);
        CGeoPix_Image map(panel, 4);
        Show(map, RectL{0, 0, 1700, 150});
        const pvc::CGeoRect extent = map.Extent();
        EXPECT_EQ(extent.latN, pvc::LatToUnits(70.0));
        // 150 rows of 0.2 degree end at 70 - 30 = 40 N, and one pixel more gives 39.8.
        EXPECT_EQ(extent.latS, pvc::LatToUnits(39.8)) << "the bounds reach one pixel beyond the last vertex";
        if (row.world) {
            EXPECT_EQ(map.ReferencePosition().lon, 0);
            // The limits stop 100 units short of 180 on each side, so east and west remain two
            // different meridians.
            EXPECT_EQ(extent.lonE, 1799999900);
            EXPECT_EQ(extent.lonW, -1799999900);
        } else {
            EXPECT_EQ(extent.lonE, pvc::LonToUnits(170.2));
            EXPECT_EQ(extent.lonW, pvc::LonToUnits(-170.0));
        }
    }
}

} // namespace
