// The co-ordinate side of a GeoTIFF chart: panel placement and the chart
// frame, the co-ordinate systems of the panels and the writer's hooks about
// datum, projection, ellipsoid, scale and polynomials, on real images.
#include "geotiff/ChartCreate_GeotiffBase.h"
#include "geotiff/GeoTiffFile.h"
#include "geotiff/GeoTiffPanel.h"
#include "GdalTranslateFixture.h"
#include "GeoTiffTestSupport.h"
#include "UtmZoneGrid.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace chart_coordinates_test {

namespace fs = std::filesystem;
using Base = ras::CChartCreate_GeoTiffBase;
using plat::gdi::Point;
using plat::gdi::RectL;

const fs::path kGeoTiffData = fs::path(QV_SHARED_DATA) / "geotiff";

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// The co-ordinate half of a chart creation on its own: the pixel and palette
// hooks are not asked here.
class CCoordinatesOnly : public Base {
public:
    CCoordinatesOnly() : Base(L"TEST") {}
    void GetImageSize(int32_t& width, int32_t& height) override { width = height = 0; }
    int GetSourcePixelIndex(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void BuildPalette() override {}
    void CopyPalette(std::vector<uint32_t>& colours) override { colours.clear(); }
    int32_t GetPanelReduction(int) override { return 1; }
};

using geotiff_test::CUtmZoneGrid;

class ChartCoordinates : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override { MakeFolder("qv_chart_coordinates"); }

    // One single image set up as the creation sets it up, unreduced and
    // untrimmed.
    static std::unique_ptr<CCoordinatesOnly> SetUpSingle(const ras::CGeoTiffPanel& panel)
    {
        auto chart = std::make_unique<CCoordinatesOnly>();
        Base::SPanelPlacement placed = Base::PlaceOnSheet(panel, 1, {0, 0, panel.m_width, panel.m_height});
        Base::FrameChart({&placed});
        chart->SetUpCoordinateSystems({&placed});
        return chart;
    }
};

// RGB.byte.tif (gdalinfo: WGS 84 / UTM zone 18N, 791 x 718).
TEST_F(ChartCoordinates, AUtmImageIsTransverseMercatorOnWgs84)
{
    const ras::CGeoTiffPanel panel = ras::GetGeoTiffPanel(Wide(kGeoTiffData / "rasterio" / "RGB.byte.tif"));
    EXPECT_EQ(panel.m_chartNumber, L"RGB.BYTE");
    const auto chart = SetUpSingle(panel);
    ASSERT_EQ(chart->GetOutputPanels().size(), 1u);

    EXPECT_EQ(chart->GetProjection(0, 0), Base::ProjectionTransverseMercator);
    double scaleFactor = 0.0, skew = 1.0;
    pvc::CGeoPoint origin;
    chart->GetTransverseMercatorParameters(0, 0, scaleFactor, origin, skew);
    EXPECT_DOUBLE_EQ(scaleFactor, 0.9996);
    EXPECT_DOUBLE_EQ(origin.Lat(), 0.0);
    EXPECT_DOUBLE_EQ(origin.Lon(), -75.0);
    EXPECT_EQ(skew, 0.0);

    EXPECT_EQ(chart->GetHorizontalDatum(0, 0).Code(), L"WGE");
    std::wstring ellipsoid;
    double a = 0.0, e2 = 0.0;
    chart->GetEllipsoid(0, 0, ellipsoid, a, e2);
    EXPECT_EQ(ellipsoid, panel.m_datum->GetName(1, false));
    EXPECT_FALSE(ellipsoid.empty());
    EXPECT_DOUBLE_EQ(a, 6378137.0);
    EXPECT_NEAR(e2, 0.00669437999, 1e-11);
    EXPECT_EQ(chart->GetManualWGS84Shift(0, 0).Lat(), 0.0);
    EXPECT_EQ(chart->GetManualWGS84Shift(0, 0).Lon(), 0.0);
    EXPECT_EQ(chart->GetScale(0, 0), 1150000);

    // Both pairs handed over, each the panel's own fit.
    ras::CArcPolyCoef toGeo, toPixel, nativeToGeo, nativeToPixel;
    chart->GetPolynomials(0, 0, toGeo, toPixel);
    chart->GetNativePolynomials(0, 0, nativeToGeo, nativeToPixel);
    ASSERT_TRUE(toGeo.IsValid() && toPixel.IsValid() && nativeToGeo.IsValid() && nativeToPixel.IsValid());
    // gdaltransform -t_srs EPSG:4326: pixel (0, 0) is 78.958649965 W
    // 25.506087386 N.
    EXPECT_NEAR(toGeo.Transform(0, 0, false), -78.958649965394 * 3600.0, 0.05 * 300.0 / 30.0);
    EXPECT_NEAR(toGeo.Transform(0, 0, true), 25.5060873856566 * 3600.0, 0.05 * 300.0 / 30.0);
}

// An image whose datum the descriptor does not know: no identity, no shift,
// no ellipsoid and only the native pair.
TEST_F(ChartCoordinates, APanelWithoutADatumGivesOnlyItsNativePair)
{
    ras::CGeoTiffPanel panel = ras::GetGeoTiffPanel(Wide(kGeoTiffData / "rasterio" / "RGB.byte.tif"));
    panel.m_datum.reset();
    const auto chart = SetUpSingle(panel);
    EXPECT_EQ(chart->GetHorizontalDatum(0, 0).Code(), L"UND");
    EXPECT_EQ(chart->GetManualWGS84Shift(0, 0).Lat(), 0.0);
    EXPECT_EQ(chart->GetManualWGS84Shift(0, 0).Lon(), 0.0);
    std::wstring ellipsoid = L"left";
    double a = 1.0, e2 = 2.0;
    chart->GetEllipsoid(0, 0, ellipsoid, a, e2);
    EXPECT_EQ(ellipsoid, L"");
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(e2, 2.0);
    ras::CArcPolyCoef toGeo, toPixel, nativeToGeo, nativeToPixel;
    chart->GetPolynomials(0, 0, toGeo, toPixel);
    chart->GetNativePolynomials(0, 0, nativeToGeo, nativeToPixel);
    EXPECT_FALSE(toGeo.IsValid());
    EXPECT_FALSE(toPixel.IsValid());
    EXPECT_TRUE(nativeToGeo.IsValid());
    EXPECT_TRUE(nativeToPixel.IsValid());
}

// The projection kind follows the grid's class: none (a geographic image),
// Mercator, Lambert; any other grid stops the chart inside its context.
TEST_F(ChartCoordinates, TheGridTellsTheProjection)
{
    const ras::CGeoTiffPanel world = ras::GetGeoTiffPanel(Wide(kGeoTiffData / "rasterio" / "world.byte.tif"));
    EXPECT_EQ(world.m_grid, nullptr);
    EXPECT_EQ(SetUpSingle(world)->GetProjection(0, 0), Base::ProjectionGeographic);

    const fs::path chart19351 = folder / "19351_2.tif";
    ASSERT_TRUE(geotiff_test::MakeChart19351Tiff(chart19351));
    const auto mercator = SetUpSingle(ras::GetGeoTiffPanel(Wide(chart19351)));
    EXPECT_EQ(mercator->GetProjection(0, 0), Base::ProjectionMercator);
    pvc::CGeoPoint origin;
    double skew = 1.0;
    mercator->GetMercatorParameters(0, 0, origin, skew);
    EXPECT_FALSE(origin.IsUndefined());
    EXPECT_EQ(skew, 0.0);

    // A Lambert grid of the image's area, as the datum and grid page can
    // choose it.
    ras::CGeoTiffPanel lambert = ras::GetGeoTiffPanel(Wide(kGeoTiffData / "rasterio" / "RGB.byte.tif"));
    lambert.m_grid = std::make_shared<dag::CLatLonFmtGridLambertConical_User>(
        L"Lambert", L"WGE", 6378137.0, 6356752.314245, 1.0, 24.5, -77.5, 2700000.0, 200000.0);
    EXPECT_EQ(SetUpSingle(lambert)->GetProjection(0, 0), Base::ProjectionLambertConical);

    ras::CGeoTiffPanel utm = lambert;
    utm.m_grid = std::make_shared<CUtmZoneGrid>();
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        SetUpSingle(utm);
        ADD_FAILURE() << "a UTM grid must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Geotiff file does not use a supported projected co-ordinate system");
        EXPECT_EQ(e.GetDetail(), L"Expected TransverseMercator, Mercator or LambertConical");
        EXPECT_EQ(e.GetSourceFile(), L"ChartCreate_GeotiffBase.cpp");
        EXPECT_EQ(e.GetSourceLine(), 273);
        // The image's reading step names the file; the set-up step within it.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 2u);
        const bool innerFirst = trail[0].description == L"Setting up co-ordinate system";
        const env::CContextTrailEntry& setUp = trail[innerFirst ? 0 : 1];
        const env::CContextTrailEntry& reading = trail[innerFirst ? 1 : 0];
        EXPECT_EQ(setUp.description, L"Setting up co-ordinate system");
        EXPECT_EQ(setUp.line, 257);
        EXPECT_EQ(reading.description, L"Reading " + utm.m_path);
    }
}

// A single image: its whole rectangle, its outline from the bottom-left
// corner, and the chart cut down to its content.
TEST_F(ChartCoordinates, ASingleImageIsPlacedByItsContent)
{
    ras::CGeoTiffPanel panel;
    panel.m_width = 400;
    panel.m_height = 300;

    Base::SPanelPlacement whole = Base::PlaceOnSheet(panel, 1, {0, 0, 400, 300});
    EXPECT_EQ(Base::FrameChart({&whole}), (plat::gdi::Size{400, 300}));
    EXPECT_EQ(whole.offsetX, 0);
    EXPECT_EQ(whole.offsetY, 0);
    EXPECT_EQ(whole.visible, (RectL{0, 0, 400, 300}));
    EXPECT_EQ(whole.georeferenced, (RectL{0, 0, 400, 300}));
    EXPECT_EQ(whole.outline, (std::vector<Point>{{0, 300}, {0, 0}, {400, 0}, {400, 300}}));

    // A white border trimmed: the chart is the content, the outline still
    // the whole image.
    Base::SPanelPlacement trimmed = Base::PlaceOnSheet(panel, 1, {21, 40, 390, 280});
    EXPECT_EQ(Base::FrameChart({&trimmed}), (plat::gdi::Size{369, 240}));
    EXPECT_EQ(trimmed.offsetX, 21);
    EXPECT_EQ(trimmed.offsetY, 40);
    EXPECT_EQ(trimmed.visible, (RectL{0, 0, 369, 240}));
    EXPECT_EQ(trimmed.georeferenced, (RectL{-21, -40, 379, 260}));
    EXPECT_EQ(trimmed.outline, (std::vector<Point>{{-21, 260}, {-21, -40}, {379, -40}, {379, 260}}));

    // Reduced by 3, everything of it is in reduced pixels.
    Base::SPanelPlacement reduced = Base::PlaceOnSheet(panel, 3, {0, 0, 133, 100});
    EXPECT_EQ(Base::FrameChart({&reduced}), (plat::gdi::Size{133, 100}));
    EXPECT_EQ(reduced.georeferenced, (RectL{0, 0, 133, 100}));
    EXPECT_EQ(reduced.outline, (std::vector<Point>{{0, 100}, {0, 0}, {133, 0}, {133, 100}}));
}

// Small scales get three outline points per edge, the thirds truncated
// toward zero.
TEST_F(ChartCoordinates, SmallScaleOutlinesAreSplitInThirds)
{
    const std::vector<Point> outline{{0, 10}, {0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(Base::SplitOutline(outline, 3500000), outline);
    EXPECT_EQ(Base::SplitOutline(outline, 3500001),
              (std::vector<Point>{{0, 10}, {0, 7}, {0, 4}, {0, 0}, {3, 0}, {6, 0}, {10, 0}, {10, 3}, {10, 6},
                                  {10, 10}, {7, 10}, {4, 10}}));
}

} // namespace chart_coordinates_test
