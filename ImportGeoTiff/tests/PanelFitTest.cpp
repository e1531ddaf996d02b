// The georeferencing fit of a chart panel: the sample lattice, the two
// datums and the polynomial pairs, checked against gdaltransform on real
// images (fixtures/*.gdaltransform.txt name their commands).
#include "geotiff/ChartCreate_GeotiffBase.h"
#include "geotiff/GeoTiffFile.h"
#include "GdalTranslateFixture.h"
#include "GeoTiffTestSupport.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridMercator_User.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/LocaleNumberFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace panel_fit_test {

namespace fs = std::filesystem;
using Base = ras::CChartCreate_GeoTiffBase;
using plat::gdi::Point;
using plat::gdi::RectL;

const fs::path kGeoTiffData = fs::path(QV_SHARED_DATA) / "geotiff";
const fs::path kFixtures = fs::path(QV_TEST_SOURCE_DIR) / "fixtures";
constexpr int kKindNone = 6;
constexpr double kPixelTolerance = 0.05;

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

using geotiff_test::SReference;

std::vector<SReference> ReadReference(const std::string& name)
{
    return geotiff_test::ReadGdalTransformFixture(kFixtures / name);
}

// The panel of an image as the chart creation builds it from the image's
// record, over the rectangle given or the whole image.
std::shared_ptr<Base::COutputPanel> PanelOf(const fs::path& image, int32_t reduction = 1,
                                            std::optional<RectL> rect = {}, int32_t offsetX = 0,
                                            int32_t offsetY = 0)
{
    const geotiff::CGeoTiffFile file(Wide(image), false, false, geotiff::CGeoTiffFile::ModelAny);
    return std::make_shared<Base::COutputPanel>(file.CreateDatum(), kKindNone, file.CreateGrid(), file.m_transform,
                                                reduction, rect.value_or(RectL{0, 0, file.m_nSizeX, file.m_nSizeY}),
                                                offsetX, offsetY, file.m_nMapScale);
}

// How far, in chart pixels, a pixel -> position pair puts the pixel from
// the position: the position difference through the pair's own Jacobian.
double PixelError(const ras::CArcPolyCoef& toGeo, double x, double y, double lonSeconds, double latSeconds)
{
    double lon, lat, lonX0, latX0, lonX1, latX1, lonY0, latY0, lonY1, latY1;
    toGeo.Evaluate(x, y, lon, lat);
    toGeo.Evaluate(x - 0.5, y, lonX0, latX0);
    toGeo.Evaluate(x + 0.5, y, lonX1, latX1);
    toGeo.Evaluate(x, y - 0.5, lonY0, latY0);
    toGeo.Evaluate(x, y + 0.5, lonY1, latY1);
    const double a = lonX1 - lonX0, b = lonY1 - lonY0, c = latX1 - latX0, d = latY1 - latY0;
    const double dLon = lon - lonSeconds, dLat = lat - latSeconds;
    const double det = a * d - b * c;
    return std::hypot((d * dLon - b * dLat) / det, (a * dLat - c * dLon) / det);
}

double PairError(const ras::CArcPolyCoef& toPixel, double x, double y, double lonSeconds, double latSeconds)
{
    double px, py;
    toPixel.Evaluate(lonSeconds, latSeconds, px, py);
    return std::hypot(px - x, py - y);
}

// Both pairs of a fit against gdaltransform's positions, the chart pixel of
// image pixel (X, Y) being (X / reduction - offset).
void ExpectMatchesReference(const Base::CPolynomialFit& fit, const std::vector<SReference>& reference,
                            const RectL& chart, int reduction = 1, int offsetX = 0, int offsetY = 0)
{
    ASSERT_TRUE(fit.IsFitted());
    const ras::CArcPolyCoef toGeo = fit.GetPixelToGeo(), toPixel = fit.GetGeoToPixel();
    ASSERT_TRUE(toGeo.IsValid());
    ASSERT_TRUE(toPixel.IsValid());
    double worstGeo = 0.0, worstPixel = 0.0;
    size_t checked = 0;
    for (const SReference& r : reference) {
        const double x = r.pixel / reduction - offsetX, y = r.line / reduction - offsetY;
        if (x < chart.left || x > chart.right || y < chart.top || y > chart.bottom)
            continue;
        ++checked;
        worstGeo = std::max(worstGeo, PixelError(toGeo, x, y, r.lon * 3600.0, r.lat * 3600.0));
        worstPixel = std::max(worstPixel, PairError(toPixel, x, y, r.lon * 3600.0, r.lat * 3600.0));
    }
    EXPECT_GT(checked, reference.size() / 5);
    EXPECT_LT(worstGeo, kPixelTolerance);
    EXPECT_LT(worstPixel, kPixelTolerance);
}

class PanelFit : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override { MakeFolder("qv_panelfit"); }
};

// ---------------------------------------------------------------------------
// Sampling

TEST(PanelFitLattice, SamplesTheRectangleOnA25By25Lattice)
{
    const std::vector<Point> samples = Base::COutputPanel::SampleLattice({0, 0, 250, 250});
    ASSERT_EQ(samples.size(), 625u);
    struct SCase {
        int i, j;
        Point pixel;
    };
    for (const SCase& c : {SCase{0, 0, {0, 0}}, SCase{0, 1, {0, 10}}, SCase{1, 0, {10, 0}},
                           SCase{0, 24, {9, 240}}, SCase{24, 24, {249, 249}}})
        EXPECT_EQ(samples[static_cast<size_t>(c.i * 25 + c.j)], c.pixel) << c.i << " " << c.j;
    // Every lattice cell holds one sample, also for a moved rectangle.
    const std::vector<Point> moved = Base::COutputPanel::SampleLattice({100, 40, 600, 1040});
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j) {
            const Point p = moved[static_cast<size_t>(i * 25 + j)];
            EXPECT_GE(p.X, 100 + i * 20);
            EXPECT_LT(p.X, 100 + (i + 1) * 20);
            EXPECT_GE(p.Y, 40 + j * 40);
            EXPECT_LT(p.Y, 40 + (j + 1) * 40);
        }
}

// A geographic transform without datum or grid: 0.001 degree per pixel.
const geotiff::CAffineTransform kGeographic(0.001, -0.001, 0.0, 0.0, 10.0, 50.0);

TEST(PanelFitLattice, NeedsTwentyFivePixelsEachWay)
{
    EXPECT_NO_THROW(Base::COutputPanel(nullptr, kKindNone, nullptr, kGeographic, 1, {3, 4, 28, 29}, 0, 0, 0));
    for (const RectL& rect : {RectL{0, 0, 24, 100}, RectL{0, 0, 100, 24}, RectL{10, 10, 5, 200}}) {
        try {
            Base::COutputPanel(nullptr, kKindNone, nullptr, kGeographic, 1, rect, 0, 0, 0);
            ADD_FAILURE() << rect.right << " x " << rect.bottom;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to create geographical to pixel conversion");
            EXPECT_EQ(e.GetDetail(), L"Image must be at least 25 pixels wide and 25 pixels high");
            EXPECT_EQ(e.GetSourceFile(), L"ChartCreate_GeotiffBase.cpp");
            EXPECT_EQ(e.GetSourceLine(), 193);
        }
    }
}

TEST(PanelFitLattice, AGeographicImageWithoutDatumHasOnlyTheLocalFit)
{
    const Base::COutputPanel panel(nullptr, kKindNone, nullptr, kGeographic, 1, {0, 0, 400, 300}, 0, 0, 5000);
    EXPECT_EQ(panel.m_meanDatumShift.Lat(), 0.0);
    EXPECT_EQ(panel.m_meanDatumShift.Lon(), 0.0);
    EXPECT_EQ(panel.m_nScale, 5000);
    EXPECT_FALSE(panel.m_datumWGS84.GetPixelToGeo().IsValid());
    EXPECT_FALSE(panel.m_datumWGS84.GetGeoToPixel().IsValid());
    EXPECT_EQ(panel.m_datumWGS84.FitCode(), 0);
    const ras::CArcPolyCoef toGeo = panel.m_datumLocal.GetPixelToGeo();
    const ras::CArcPolyCoef toPixel = panel.m_datumLocal.GetGeoToPixel();
    ASSERT_TRUE(toGeo.IsValid());
    ASSERT_TRUE(toPixel.IsValid());
    // A linear image is met exactly, also beyond the samples.
    for (const Point p : {Point{0, 0}, Point{400, 300}, Point{123, 250}, Point{-20, 310}}) {
        double lon, lat, x, y;
        toGeo.Evaluate(p.X, p.Y, lon, lat);
        EXPECT_NEAR(lon, (10.0 + 0.001 * p.X) * 3600.0, 1e-6);
        EXPECT_NEAR(lat, (50.0 - 0.001 * p.Y) * 3600.0, 1e-6);
        toPixel.Evaluate((10.0 + 0.001 * p.X) * 3600.0, (50.0 - 0.001 * p.Y) * 3600.0, x, y);
        EXPECT_NEAR(x, p.X, 1e-6);
        EXPECT_NEAR(y, p.Y, 1e-6);
    }
}

// ---------------------------------------------------------------------------
// Polynomials

constexpr int kPowerU[12]{0, 1, 0, 2, 1, 0, 3, 2, 1, 0, 0, 0};
constexpr int kPowerV[12]{0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 4, 5};

double Evaluate(const std::vector<double>& c, double u, double v)
{
    double z = 0.0;
    for (size_t k = 0; k < c.size(); ++k)
        z += c[k] * std::pow(u, kPowerU[k]) * std::pow(v, kPowerV[k]);
    return z;
}

// A polynomial of each length, in the raw variables of a chart-sized
// lattice, comes back from its samples: the normalisation is undone term by
// term.
TEST(PanelFitPolynomial, RecoversAPolynomialOfEachLength)
{
    const std::vector<double> known{120.0, 0.8, -0.3, 2e-5, -1e-5, 3e-5, 4e-9, -2e-9, 1e-9, 3e-9, 2e-13, -1e-17};
    std::vector<double> u, v;
    for (const Point& p : Base::COutputPanel::SampleLattice({0, 0, 2000, 3000})) {
        u.push_back(p.X);
        v.push_back(p.Y);
    }
    for (size_t terms : {3u, 4u, 6u, 8u, 10u, 11u, 12u}) {
        const std::vector<double> truth(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(terms));
        std::vector<double> z;
        for (size_t k = 0; k < u.size(); ++k)
            z.push_back(Evaluate(truth, u[k], v[k]));
        std::vector<double> c(terms, 0.0);
        ASSERT_TRUE(Base::CPolynomialFit::FitPolynomial(c, u, v, z)) << terms;
        ASSERT_EQ(c.size(), terms);
        for (const Point& p : {Point{0, 0}, Point{2000, 3000}, Point{777, 2222}, Point{1999, 5}})
            EXPECT_NEAR(Evaluate(c, p.X, p.Y), Evaluate(truth, p.X, p.Y), 1e-7) << terms << " " << p.X << " " << p.Y;
    }
}

TEST(PanelFitPolynomial, RefusesWhatCannotBeFitted)
{
    const std::vector<double> u{0, 1, 2, 3, 4, 5}, v{5, 3, 1, 4, 2, 0}, z{1, 2, 3, 5, 8, 13};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct SCase {
        const char* name;
        size_t terms;
        std::vector<double> u, v, z;
    };
    const std::vector<SCase> cases{
        {"two terms", 2, u, v, z},
        {"thirteen terms", 13, u, v, z},
        {"lists of different lengths", 3, u, {5, 3, 1, 4, 2}, z},
        {"four samples", 3, {0, 1, 2, 3}, {3, 1, 2, 0}, {1, 2, 3, 4}},
        {"u does not vary", 3, {2, 2, 2, 2, 2, 2}, v, z},
        {"z does not vary", 3, u, v, {7, 7, 7, 7, 7, 7}},
        {"z not a number", 3, u, v, {1, 2, nan, 5, 8, 13}},
        {"u infinite", 3, {0, 1, 2, inf, 4, 5}, v, z},
        {"more terms than the samples fix", 12, u, v, z},
    };
    for (const SCase& c : cases) {
        std::vector<double> coefficients(c.terms, 42.0);
        EXPECT_FALSE(Base::CPolynomialFit::FitPolynomial(coefficients, c.u, c.v, c.z)) << c.name;
        EXPECT_EQ(coefficients, std::vector<double>(c.terms, 42.0)) << c.name;
    }
}

TEST(PanelFitPolynomial, AFitNeedsOneDefinedPositionPerPixel)
{
    std::vector<Point> pixels;
    std::vector<pvc::CGeoPoint> positions;
    for (const Point& p : Base::COutputPanel::SampleLattice({0, 0, 100, 100})) {
        pixels.push_back(p);
        positions.emplace_back(50.0 - p.Y * 1e-4, 10.0 + p.X * 1e-4);
    }
    Base::CPolynomialFit fit;
    fit.Fit(positions, pixels);
    EXPECT_EQ(fit.FitCode(), 15);
    EXPECT_DOUBLE_EQ(fit.m_minLatitude, (50.0 - 99 * 1e-4) * 3600.0);
    EXPECT_DOUBLE_EQ(fit.m_minLongitude, 10.0 * 3600.0);

    std::vector<pvc::CGeoPoint> withHole = positions;
    withHole[300].SetUndefined();
    fit.Fit(withHole, pixels);
    EXPECT_EQ(fit.FitCode(), 0);
    EXPECT_FALSE(fit.GetPixelToGeo().IsValid());
    fit.Fit(positions, std::vector<Point>(pixels.begin(), pixels.end() - 1));
    EXPECT_EQ(fit.FitCode(), 0);
    fit.Fit({}, {});
    EXPECT_EQ(fit.FitCode(), 0);
}

// ---------------------------------------------------------------------------
// Failures

std::wstring FailureDetail(const geotiff::CAffineTransform& transform, const RectL& rect,
                           std::shared_ptr<dag::CLatLonFmtGrid> grid = nullptr, int* line = nullptr)
{
    try {
        Base::COutputPanel(nullptr, kKindNone, std::move(grid), transform, 1, rect, 0, 0, 0);
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to create geographical to pixel conversion");
        if (line != nullptr)
            *line = e.GetSourceLine();
        return e.GetDetail();
    }
    ADD_FAILURE() << "the panel was accepted";
    return {};
}

// Positions on one line (latitude = longitude): pixel -> position fits,
// position -> pixel has no solution, so the code is 8 + 4.
TEST(PanelFitFailures, TheFitCodeTellsWhichPolynomialsFailed)
{
    const geotiff::CAffineTransform diagonal(0.001, 0.001, 0.001, 0.001, 0.0, 0.0);
    int line = 0;
    const std::wstring detail = FailureDetail(diagonal, {0, 0, 100, 100}, nullptr, &line);
    EXPECT_EQ(detail, L"CChartCreate_GeoTiffBase::COutputPanel m_datumLocal " + qvx::FormatIntegerForLocale(12));
    EXPECT_EQ(line, 161);

    // All samples on one latitude: nothing but the longitude fits.
    const geotiff::CAffineTransform flat(0.001, 0.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(FailureDetail(flat, {0, 0, 100, 100}), L"CChartCreate_GeoTiffBase::COutputPanel m_datumLocal 8");
}

// global_dem.tif (gdalinfo: origin (-180.0041667, 90.0041667), 1 degree
// pixels) starts beyond the pole: those samples have no position, and the
// fit is refused rather than made from NaN, saying where and what to do.
TEST_F(PanelFit, RefusesSamplesWithoutPosition)
{
    try {
        PanelOf(kGeoTiffData / "large_image" / "global_dem.tif");
        ADD_FAILURE() << "the panel was accepted";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"A position of the image lies beyond the pole");
        EXPECT_EQ(e.GetDetail(), L"latitude(90.004167) pixel(0,0). Latitudes run from -90 to 90 degrees: correct the "
                                 L"image's georeferencing, or crop the rows beyond the pole");
    }
    // Below the first row the same image fits.
    const auto panel = PanelOf(kGeoTiffData / "large_image" / "global_dem.tif", 1, RectL{10, 1, 350, 179});
    EXPECT_TRUE(panel->m_datumLocal.IsFitted());
}

// Positions the polynomials cannot follow (a Mercator grid from the equator
// to 41 degrees north on 100 m pixels) give a fit that solves its equations
// but misses its samples: refused with the distance.
TEST(PanelFitFailures, RefusesPairsThatMissTheirSamples)
{
    const auto mercator = std::make_shared<dag::CLatLonFmtGridMercator_User>(L"m", L"", 6378137.0,
                                                                             6356752.314245179, 1.0, 0.0, 0.0, 0.0);
    const geotiff::CAffineTransform tall(100.0, -100.0, 0.0, 0.0, 0.0, 5000000.0);
    int line = 0;
    const std::wstring detail = FailureDetail(tall, {0, 0, 1000, 50000}, mercator, &line);
    const std::wstring head = L"CChartCreate_GeoTiffBase::COutputPanel m_datumLocal worst sample distance in pixels(";
    ASSERT_EQ(detail.rfind(head, 0), 0u) << plat::text::ToUtf8(detail);
    EXPECT_EQ(line, 165);
    EXPECT_GT(std::stod(plat::text::ToUtf8(detail.substr(head.size()))), 0.5);
    // A tenth of it, the same grid and pixels, fits.
    EXPECT_NO_THROW(Base::COutputPanel(nullptr, kKindNone, mercator, tall, 1, {0, 0, 1000, 5000}, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// Real images

// RGB.byte.tif: UTM 18N on WGS84, 791 x 718 pixels of 300 m.
TEST_F(PanelFit, MeetsGdalOnAUtmImage)
{
    const auto panel = PanelOf(kGeoTiffData / "rasterio" / "RGB.byte.tif");
    const std::vector<SReference> reference = ReadReference("RGB.byte.gdaltransform.txt");
    ASSERT_EQ(reference.size(), 1005u);
    ExpectMatchesReference(panel->m_datumLocal, reference, {0, 0, 791, 718});
    ExpectMatchesReference(panel->m_datumWGS84, reference, {0, 0, 791, 718});
    EXPECT_EQ(panel->m_meanDatumShift.Lat(), 0.0);
    EXPECT_EQ(panel->m_meanDatumShift.Lon(), 0.0);
}

// The sample BSB chart 19351_2 as a GeoTIFF: Mercator, 0.34 m pixels, where
// 0.05 pixel is 17 mm.
TEST_F(PanelFit, MeetsGdalOnAMercatorChart)
{
    const fs::path chart = folder / "19351_2.tif";
    ASSERT_TRUE(geotiff_test::MakeChart19351Tiff(chart));
    const auto panel = PanelOf(chart);
    const std::vector<SReference> reference = ReadReference("19351_2.gdaltransform.txt");
    ASSERT_EQ(reference.size(), 1005u);
    ExpectMatchesReference(panel->m_datumLocal, reference, {0, 0, 2521, 2624});
    ExpectMatchesReference(panel->m_datumWGS84, reference, {0, 0, 2521, 2624});
}

// A chart pixel (x, y) of a reduced panel is the image pixel
// ((x + offset x) x reduction, (y + offset y) x reduction).
TEST_F(PanelFit, SamplesTheImageThroughReductionAndOffset)
{
    const RectL chart{0, 0, 380, 340};
    const auto panel = PanelOf(kGeoTiffData / "rasterio" / "RGB.byte.tif", 2, chart, 5, 7);
    ExpectMatchesReference(panel->m_datumLocal, ReadReference("RGB.byte.gdaltransform.txt"), chart, 2, 5, 7);
}

// British National Grid on OSGB 1936 (datum 6277, which the image record
// gives the built-in OGBM shift): both datums fitted, and the mean shift is
// that of the datum's own conversion over the samples.
TEST_F(PanelFit, FitsBothDatumsOfAPanelWithADatum)
{
    const fs::path image = folder / "bng.tif";
    ASSERT_TRUE(geotiff_test::TranslateWithGdal(kGeoTiffData / "rasterio" / "RGB.byte.tif", image,
                                                {"-of", "GTiff", "-a_srs", "EPSG:27700", "-a_ullr", "500000",
                                                 "200000", "523730", "178460"}));
    const geotiff::CGeoTiffFile file(Wide(image), false, false, geotiff::CGeoTiffFile::ModelAny);
    const auto datum = file.CreateDatum();
    const auto grid = file.CreateGrid();
    ASSERT_NE(datum, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(file.m_nDatum, 6277);
    const RectL rect{0, 0, 791, 718};
    const Base::COutputPanel panel(datum, 1, grid, file.m_transform, 1, rect, 0, 0, file.m_nMapScale);
    ASSERT_TRUE(panel.m_datumLocal.IsFitted());
    ASSERT_TRUE(panel.m_datumWGS84.IsFitted());

    double sumLat = 0.0, sumLon = 0.0;
    for (const Point& p : Base::COutputPanel::SampleLattice(rect)) {
        const auto [e, n] = file.m_transform.PixelToMap(p.X, p.Y);
        pvc::CGeoPoint local;
        grid->GeoFromGrid(local, n, e);
        const pvc::CGeoPoint wgs84 = datum->ToWGS84(local);
        sumLat += local.Lat() - wgs84.Lat();
        sumLon += local.Lon() - wgs84.Lon();
    }
    EXPECT_NEAR(panel.m_meanDatumShift.Lat(), sumLat / 625.0, 1e-12);
    EXPECT_NEAR(panel.m_meanDatumShift.Lon(), sumLon / 625.0, 1e-12);
    // A shift of a few seconds of arc, not none.
    EXPECT_GT(std::hypot(panel.m_meanDatumShift.Lat(), panel.m_meanDatumShift.Lon()) * 3600.0, 1.0);
    EXPECT_LT(std::hypot(panel.m_meanDatumShift.Lat(), panel.m_meanDatumShift.Lon()) * 3600.0, 10.0);

    // Each pair meets its datum's exact conversion between the samples.
    std::mt19937 random(27700);
    std::uniform_real_distribution<double> px(0.0, 791.0), py(0.0, 718.0);
    const ras::CArcPolyCoef localToGeo = panel.m_datumLocal.GetPixelToGeo();
    const ras::CArcPolyCoef wgsToGeo = panel.m_datumWGS84.GetPixelToGeo();
    const ras::CArcPolyCoef wgsToPixel = panel.m_datumWGS84.GetGeoToPixel();
    double worst = 0.0;
    for (int k = 0; k < 200; ++k) {
        const double x = px(random), y = py(random);
        const double e = file.m_transform.OriginX + x * file.m_transform.ScaleX + y * file.m_transform.RotX;
        const double n = file.m_transform.OriginY + x * file.m_transform.RotY + y * file.m_transform.ScaleY;
        pvc::CGeoPoint local;
        grid->GeoFromGrid(local, n, e);
        const pvc::CGeoPoint wgs84 = datum->ToWGS84(local);
        worst = std::max({worst, PixelError(localToGeo, x, y, local.Lon() * 3600.0, local.Lat() * 3600.0),
                          PixelError(wgsToGeo, x, y, wgs84.Lon() * 3600.0, wgs84.Lat() * 3600.0),
                          PairError(wgsToPixel, x, y, wgs84.Lon() * 3600.0, wgs84.Lat() * 3600.0)});
    }
    EXPECT_LT(worst, kPixelTolerance);
}

} // namespace panel_fit_test
