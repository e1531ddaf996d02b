// Pixel-to-map transforms: the affine transform and its rounding, the
// least-squares fit to ground control points, and the auxiliary-file
// transform family. Reference values come from GDAL: gdalinfo's
// geotransform and corner coordinates of rasterio/rotated.tif, and
// GDALGCPsToGeoTransform over the four control points gdalinfo lists for
// large_image/rgba_geotiff.tiff.
#include "geotiff/AffineTransform.h"
#include "geotiff/GeoTransform.h"

#include <env/Exception.h>

#include <gdal.h>
#include <gdal_priv.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace transform_test {

using geotiff::CAffineTransform;

const std::string kGeoTiffData = std::string(QV_SHARED_DATA) + "/geotiff/";

GDAL_GCP Gcp(double pixel, double line, double x, double y)
{
    GDAL_GCP g{};
    g.dfGCPPixel = pixel;
    g.dfGCPLine = line;
    g.dfGCPX = x;
    g.dfGCPY = y;
    return g;
}

// The failure of the fit.
env::CExceptionUser FitFailure(const std::vector<GDAL_GCP>& points)
{
    double t[6];
    try {
        geotiff::FitTransformFromGcps(t, points.data(), static_cast<int>(points.size()));
    } catch (const env::CExceptionUser& e) {
        return e;
    }
    ADD_FAILURE() << "the fit must be refused";
    return env::CExceptionUser(L"", L"", L"", 0);
}

TEST(AffineTransform, PixelsAndMapPositionsRoundHalfAwayFromZero)
{
    const CAffineTransform t(10, -10, 0, 0, 500, 900);
    EXPECT_EQ(t.PixelToMap(0, 0), (std::pair<double, double>{500, 900}));
    EXPECT_EQ(t.PixelToMap(10, 20), (std::pair<double, double>{600, 700}));
    struct Row {
        double x, y;
        int32_t column, row;
    };
    for (const Row& r : {Row{604, 696, 10, 20}, Row{505, 895, 1, 1}, Row{495, 905, -1, -1}, Row{496, 904, 0, 0}})
        EXPECT_EQ(t.MapToPixel(r.x, r.y), (std::pair<int32_t, int32_t>{r.column, r.row})) << r.x << "," << r.y;
    EXPECT_TRUE(CAffineTransform().IsZero());
    EXPECT_FALSE(t.IsZero());
}

TEST(AffineTransform, WithoutInverseOrBeyondThirtyTwoBitsPixelsSaturate)
{
    // Determinant 0: the inverse terms are not finite.
    const CAffineTransform flat(1, 0, 0, 0, 0, 0);
    const auto [column, row] = flat.MapToPixel(5, 5);
    EXPECT_EQ(column, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(row, std::numeric_limits<int32_t>::min());
    const CAffineTransform tiny(1e-9, -1e-9, 0, 0, 0, 0);
    EXPECT_EQ(tiny.MapToPixel(10, -10), (std::pair<int32_t, int32_t>{std::numeric_limits<int32_t>::max(),
                                                                     std::numeric_limits<int32_t>::max()}));
    EXPECT_EQ(tiny.MapToPixel(-10, 10), (std::pair<int32_t, int32_t>{std::numeric_limits<int32_t>::min(),
                                                                     std::numeric_limits<int32_t>::min()}));
    EXPECT_EQ(geotiff::RoundToPixel(std::numeric_limits<double>::infinity()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(geotiff::RoundToPixel(2147483646.6), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(geotiff::RoundToPixel(-2.5), -3);
}

TEST(AffineTransform, TheRotatedSampleMapsItsCornersAsGdalDoes)
{
    GDALAllRegister();
    const std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open((kGeoTiffData + "rasterio/rotated.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_NE(ds, nullptr);
    double g[6];
    ASSERT_EQ(ds->GetGeoTransform(g), CE_None);
    EXPECT_EQ(ds->GetRasterXSize(), 10);
    EXPECT_EQ(ds->GetRasterYSize(), 15);
    // GDAL's order: origin X, X per column, X per row, origin Y, Y per column, Y per row.
    const CAffineTransform t(g[1], g[5], g[2], g[4], g[0], g[3]);
    EXPECT_DOUBLE_EQ(t.ScaleX, 17.32050807568877);
    EXPECT_DOUBLE_EQ(t.RotX, 4.999999999999999);
    EXPECT_DOUBLE_EQ(t.RotY, 9.999999999999998);
    EXPECT_DOUBLE_EQ(t.ScaleY, -8.660254037844387);
    struct Corner {
        int32_t column, row;
        double x, y;
    };
    // gdalinfo's corner coordinates.
    for (const Corner& c : {Corner{0, 0, 100.0, 200.0}, Corner{0, 15, 175.0000000, 70.0961894},
                            Corner{10, 0, 273.205, 300.000}, Corner{10, 15, 348.205, 170.096}}) {
        const auto [x, y] = t.PixelToMap(c.column, c.row);
        EXPECT_NEAR(x, c.x, 5e-4) << c.column << "," << c.row;
        EXPECT_NEAR(y, c.y, 5e-4) << c.column << "," << c.row;
        EXPECT_EQ(t.MapToPixel(x, y), (std::pair<int32_t, int32_t>{c.column, c.row}));
    }
}

TEST(GcpFit, ExactCornersReproduceTheirTransform)
{
    const CAffineTransform t(2.5, -1.5, 0.25, 0.5, 1000, 2000);
    std::vector<GDAL_GCP> corners;
    for (const auto& [p, l] : {std::pair{0, 0}, std::pair{0, 1000}, std::pair{1000, 0}, std::pair{1000, 1000}}) {
        const auto [x, y] = t.PixelToMap(p, l);
        corners.push_back(Gcp(p, l, x, y));
    }
    double g[6];
    geotiff::FitTransformFromGcps(g, corners.data(), 4);
    const double wanted[6] = {1000, 2.5, 0.25, 2000, 0.5, -1.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(g[i], wanted[i], 1e-9 * std::max(1.0, std::fabs(wanted[i]))) << i;
}

TEST(GcpFit, TheSampleImagesControlPointsGiveGdalsTransform)
{
    GDALAllRegister();
    const std::unique_ptr<GDALDataset> ds(GDALDataset::Open((kGeoTiffData + "large_image/rgba_geotiff.tiff").c_str(),
                                                            GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->GetGCPCount(), 4);
    double g[6];
    geotiff::FitTransformFromGcps(g, ds->GetGCPs(), ds->GetGCPCount());
    // GDALGCPsToGeoTransform of the same four points.
    const double gdal[6] = {-10871649.873181608, 97.77818507997574, 0, 3949392.8198705595, 0, -97.72497866707454};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(g[i], gdal[i], 1e-9 * std::max(1.0, std::fabs(gdal[i]))) << i;
}

TEST(GcpFit, RefusedFits)
{
    const env::CExceptionUser one = FitFailure({Gcp(0, 0, 1, 1)});
    EXPECT_EQ(one.GetProblem(), L"Cannot calculate pixel to projection transformation from GCPs");
    EXPECT_EQ(one.GetDetail(), L"nCount(1)");
    EXPECT_EQ(one.GetSourceLine(), 227);

    // Points on one line fix no plane.
    const env::CExceptionUser line = FitFailure({Gcp(0, 0, 0, 0), Gcp(10, 10, 5, 5), Gcp(20, 20, 10, 10)});
    EXPECT_EQ(line.GetProblem(), L"Failed sm.LUFactorisation");
    EXPECT_EQ(line.GetDetail(), L"");
    EXPECT_EQ(line.GetSourceLine(), 213);

    // Map positions that no plane follows: the best plane is flat at (50,
    // 50), every point 50 off in X and Y, and the fitted extent is nil.
    const env::CExceptionUser scattered =
        FitFailure({Gcp(0, 0, 0, 0), Gcp(1, 1, 0, 0), Gcp(1, 0, 100, 100), Gcp(0, 1, 100, 100)});
    EXPECT_EQ(scattered.GetProblem(), L"Cannot calculate pixel to projection transformation from GCPs");
    EXPECT_EQ(scattered.GetSourceLine(), 293);
    // The square root of the summed squares over the count, against the
    // fitted extent's diagonal per pixel.
    // sqrt(4 * (50^2 + 50^2)) / 4 = 35.3553.
    EXPECT_EQ(scattered.GetDetail(), L"rmsError(35.3553) maxAllowedError(0)");
}

TEST(GeoTransform, TheFamilyKeepsWhatWasRead)
{
    auto coefficients = std::make_shared<geotiff::CGeoTransformCoefficients>();
    coefficients->spatialReference.WKT = L"PROJCS[\"x\"]";
    coefficients->CoeffX[1] = 0.1 + 0.2;
    auto points = std::make_shared<geotiff::CGeoTransformGCPs>();
    points->spatialReference.WKT = L"GEOGCS[\"y\"]";
    points->sourceGCPs = {1.5, 2.5};
    geotiff::CGeoTransformComposite composite;
    EXPECT_EQ(composite.GetSpatialReferenceWkt(), L"");
    composite.parts = {coefficients, points};
    EXPECT_EQ(composite.GetSpatialReferenceWkt(), L"PROJCS[\"x\"]");
    EXPECT_EQ(coefficients->CoeffX[1], 0.1 + 0.2);
    EXPECT_EQ(points->GetSpatialReferenceWkt(), L"GEOGCS[\"y\"]");
}

} // namespace transform_test
