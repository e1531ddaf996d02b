/*
 * Drives the two cylindrical view classes, mostly side by side through the base class pointer, and
 * checks how positions turn into pixels and back, how extents follow the view settings and what
 * the setters refuse. Each test builds its own views, so no state passes between tests. The usual
 * path is to set size, scale, direction of up and position, then to convert and compare with
 * values worked out from degrees per pixel. Setters report through their result whether the view
 * changed, so a false result is often the expected one. Many expected numbers rest on a fresh view
 * being 1000 by 1000 pixels at 1:10,000.
 */
#include <vc/GeoPix_Cyl.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Region.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ViewTestSupport.h"

namespace {

using plat::gdi::Point;
using plat::gdi::PointF;
using plat::gdi::RectL;
using plat::gdi::Size;
using pvc::CBrg;
using pvc::CDistance;
using pvc::CGeoPoint;
using pvc::CGeoPos;
using pvc::CGeoRect;
using vc::CGeoPix_Cyl;
using vc::CGeoPix_Cylindrical;
using vc::CGeoPix_MercatorWGS84;

using viewtest::kCentre;
// Degrees per pixel at 1:10,000 with 0.2 mm pixels: 2 m in minutes of arc.
constexpr double kDefaultDegreesPerPixel = 2.0 / 1852.0 / 60.0;

using viewtest::Pos;

using viewtest::ScaleForDegreesPerPixel;

// Both classes must start from the same defaults, because other tests rely on them without setting
// them. Only the latitude extent differs between the two.
TEST(GeoPix_CylindricalTest, NewViewShowsTheOriginAtItsCentreWithTwoMetrePixels)
{
    for (const bool mercator : {false, true}) {
        std::unique_ptr<CGeoPix_Cylindrical> view;
        if (mercator)
            view = std::make_unique<CGeoPix_MercatorWGS84>();
        else
            view = std::make_unique<CGeoPix_Cyl>();
        PointF pixel;
        EXPECT_TRUE(view->PointPos(pixel, CGeoPos(0, 0)));
        EXPECT_FLOAT_EQ(pixel.X, 500.0f);
        EXPECT_FLOAT_EQ(pixel.Y, 500.0f);
        const CGeoRect extent = view->Extent();
        // 500 pixels of 2 m are 1000 m, so half is 1000 / 1852 / 60 = 0.0089993 degrees. The
        // Mercator latitude half is slightly larger, about 0.0090600, because the ellipsoid makes
        // a degree of latitude at the equator shorter than a degree of longitude.
        const double half = 500 * kDefaultDegreesPerPixel;
        // Mercator: isometric degrees per geodetic degree at the equator are 1 - e^2.
        const double latHalf = mercator ? half / (1.0 - 0.0066943799901) : half;
        EXPECT_NEAR(extent.LatN(), latHalf, 1e-7) << mercator;
        EXPECT_NEAR(extent.LatS(), -latHalf, 1e-7);
        EXPECT_NEAR(extent.LonE(), half, 1e-6);
        EXPECT_NEAR(extent.LonW(), -half, 1e-6);
        EXPECT_EQ(view->ViewportRect(), (RectL{0, 0, 1000, 1000}));
        EXPECT_EQ(view->DisplayScale(), 10000u);
        EXPECT_EQ(view->LongitudeScaleMode(), 2);
        EXPECT_FALSE(view->UseSmallSymbology());
        EXPECT_EQ(view->IsConformal(), true);
    }
}

// Calls the free function directly, so scale and latitude can be combined freely without a view
// limiting them. The arguments are the mode, the middle latitude, half the latitude extent and the
// scale denominator.
TEST(GeoPix_CylindricalTest, LongitudeScaleFactorBlendsByScale)
{
    struct Row {
        int32_t mode;
        double lat;
        double half;
        uint32_t scale;
        double expected;
        const char* why;
    };
    const double c50 = std::cos(50.0 * M_PI / 180.0);
    const double c899 = std::cos(89.9 * M_PI / 180.0);
    // Mode 2 runs linearly from the cosine at 1:1,000,000 to 1 at 1:25,000,000. The midpoint
    // 13,000,000 gives (0.642788 + 1) / 2 = 0.821394. The extent is cut at 89.9 before its middle
    // is taken: latitude 80 with half 30 spans 50 to 110, is cut to 50 to 89.9 and yields the
    // cosine of 69.95, not of 80.
    const Row rows[] = {
        {2, 50.0, 0.0, 999'999, c50, "below 1:1,000,000 the cosine"},
        {2, 50.0, 0.0, 13'000'000, (c50 + 1.0) / 2.0, "halfway"},
        {2, 50.0, 0.0, 25'000'000, 1.0, "the end of the blend"},
        {2, 50.0, 0.0, 25'000'001, 1.0, "above 1:25,000,000 exactly 1"},
        {0, 50.0, 0.0, 100'000'000, c50, "mode 0 ignores the scale"},
        {1, 50.0, 0.0, 1'000, 1.0, "mode 1 never scales"},
        {7, 50.0, 0.0, 1'000, 1.0, "unknown modes do not scale"},
        {0, 40.0, 20.0, 0, std::cos(40.0 * M_PI / 180.0), "the mid latitude of the extent"},
        {0, 89.95, 0.0, 0, c899, "latitudes beyond 89.9 count as 89.9"},
        {0, -95.0, 2.0, 0, c899, "also in the south"},
        {0, 80.0, 30.0, 0, std::cos((89.9 + 50.0) / 2.0 * M_PI / 180.0), "the extent stops at 89.9"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(vc::LongitudeScaleFactor(row.mode, row.lat, row.half, row.scale), row.expected, 1e-12) << row.why;
}

// Odd sizes show the rounding: (999 + 1) / 2 = 500 and (501 + 1) / 2 = 251. The origin must move
// to the new centre pixel, so a resize keeps the centre position and not the top-left one.
TEST(GeoPix_CylindricalTest, SetSizePutsTheCentrePixelAtHalfTheSizeRoundedUp)
{
    CGeoPix_Cyl view;
    EXPECT_TRUE(view.SetSize(Size{999, 501}));
    // The same size again is no change, hence false.
    EXPECT_FALSE(view.SetSize(Size{999, 501}));
    EXPECT_EQ(view.CentrePixel(), (Point{500, 251}));
    EXPECT_EQ(view.ViewportRect(), (RectL{0, 0, 999, 501}));
    PointF pixel;
    EXPECT_TRUE(view.PointPos(pixel, CGeoPos(0, 0)));
    EXPECT_FLOAT_EQ(pixel.X, 500.0f);
    EXPECT_FLOAT_EQ(pixel.Y, 251.0f);
}

TEST(GeoPix_CylindricalTest, CentreStaysWithinTheCoverageByAFractionOfTheView)
{
    // Coverage across the 180th meridian, W 170 to E -170.
    const CGeoRect across = CGeoRect::FromAngles(10.0, -10.0, -170.0, 170.0);
    // Half the view is only about 0.009 degrees here, so std::min picks it over the 10 degrees of
    // the coverage. The centre may therefore leave the coverage by about 0.0027 degrees, and a
    // request for 160 ends near 169.9973.
    const double half = 500 * kDefaultDegreesPerPixel;
    struct Row {
        double lon;
        double expected;
        const char* why;
    };
    const Row rows[] = {
        {175.0, 175.0, "inside, east of 180"},
        {-175.0, -175.0, "inside, west of 180"},
        {160.0, 170.0 - 0.3 * std::min(half, 10.0), "west of the coverage: up to 0.3 of the half view outside"},
        {-160.0, -170.0 + 0.3 * std::min(half, 10.0), "east of the coverage"},
    };
    for (const Row& row : rows) {
        CGeoPix_Cyl view(across);
        // The result is not checked, since the interest is in where the centre ends up. A
        // requested position outside the coverage is moved to the nearer limit and not rejected.
        view.SetPosition(CGeoPoint(0.0, row.lon), kCentre);
        EXPECT_NEAR(view.PositionOfCentre().Lon(), row.expected, 1e-7) << row.why;
    }

    // Longitude scale mode 1 with a view half extent of 1 degree.
    CGeoPix_Cyl view(CGeoRect::FromAngles(10.0, 0.0, 10.0, 0.0));
    // Mode 1 keeps the longitude extent free of the cosine of the latitude, so both axes have the
    // same half extent of 500 / 500 = 1 degree. Mode and scale come before the position because
    // the allowed overshoot depends on the view extent: 0.3 of 1 degree gives the limit 10.3 on
    // both axes.
    ASSERT_TRUE(view.SetLongitudeScaleMode(1));
    ASSERT_TRUE(view.SetDisplayScale(ScaleForDegreesPerPixel(1.0 / 500.0), kCentre));
    EXPECT_TRUE(view.SetPosition(CGeoPoint(50.0, 50.0), kCentre));
    EXPECT_NEAR(view.PositionOfCentre().Lat(), 10.3, 1e-6);
    EXPECT_NEAR(view.PositionOfCentre().Lon(), 10.3, 1e-6);
}

TEST(GeoPix_CylindricalTest, ExtentFollowsTheDirectionOfUp)
{
    CGeoPix_Cyl view;
    view.SetPosition(CGeoPoint(40.0, 10.0), kCentre);
    ASSERT_TRUE(view.SetDirectionOfUp(CBrg(90.0), kCentre));
    // Setting the bearing that is already in force reports no change.
    EXPECT_FALSE(view.SetDirectionOfUp(CBrg(90.0), kCentre));
    // East at the top, north at the left.
    const RectL r = view.ViewportRect();
    // Corner coordinates are taken as 64-bit units, the unwrapped form in which a longitude may
    // pass 180 degrees. The array order is top-left, top-right, bottom-right, bottom-left.
    int64_t lat[4], lon[4];
    const PointF corners[4] = {{float(r.left), float(r.top)}, {float(r.right), float(r.top)},
                               {float(r.right), float(r.bottom)}, {float(r.left), float(r.bottom)}};
    for (int i = 0; i < 4; ++i)
        view.UnitsFromPixel(lat[i], lon[i], corners[i]);
    // With east up, the corners clockwise from the top left are north-east, south-east, south-west
    // and north-west. Each corner supplies exactly one side of the extent, and which one depends
    // on the direction of up. The comparison is exact because both sides are in the same integer
    // units.
    const CGeoRect extent = view.ExtentFromRect(r, RectL{0, 0, 0, 0});
    EXPECT_EQ(extent.latN, lat[3]) << "north from the bottom-left corner";
    EXPECT_EQ(extent.lonE, lon[0]) << "east from the top-left corner";
    EXPECT_EQ(extent.latS, lat[1]) << "south from the top-right corner";
    EXPECT_EQ(extent.lonW, lon[2]) << "west from the bottom-right corner";
    EXPECT_GT(extent.latN, extent.latS);
    EXPECT_GT(extent.lonE, extent.lonW);
    EXPECT_TRUE(extent.Contains(Pos(40.0, 10.0)));

    // The pixel bearing turns with the view.
    PointF pixel;
    CBrg screen;
    CDistance length;
    // The screen bearing is the true bearing less the direction of up: 90 - 90 = 0.
    view.PointExPos(pixel, screen, length, Pos(40.0, 10.0), CBrg(90.0));
    EXPECT_NEAR(pixel.X, 500.0, 0.01);
    EXPECT_NEAR(screen.Degrees(), 0.0, 1e-9) << "east points up";
}

TEST(GeoPix_CylindricalTest, PixelRectanglesOfGeographicRectangles)
{
    // A world view centred on Greenwich.
    CGeoPix_Cyl view;
    // At 0.4 degrees per pixel the 1000 pixels span 400 degrees, more than the whole earth. The
    // 180th meridian then appears at both sides, at 500 - 450 = 50 and 500 + 450 = 950, which is
    // why a rectangle across it needs two pieces.
    ASSERT_TRUE(view.SetDisplayScale(ScaleForDegreesPerPixel(0.4), kCentre));
    const CGeoRect acrossBack = CGeoRect::FromAngles(10.0, -10.0, -170.0, 170.0);
    RectL first, second;
    ASSERT_TRUE(view.PixelRectsFromGeoRect(first, second, acrossBack, 0));
    // One piece at each side: -180..-170 at the left edge, 170..180 at the right.
    EXPECT_EQ(first.left, 50);
    EXPECT_EQ(first.right, 75 + 1);
    EXPECT_EQ(second.left, 925);
    EXPECT_EQ(second.right, 950 + 1);
    EXPECT_EQ(first.top, 475);
    EXPECT_EQ(first.bottom, 525 + 1);
    EXPECT_EQ(second.top, first.top);

    // A rectangle in front is one piece; right and bottom are one beyond.
    ASSERT_TRUE(view.PixelRectsFromGeoRect(first, second, CGeoRect::FromAngles(10.0, 0.0, 20.0, 0.0), 0));
    EXPECT_EQ(first, (RectL{500, 475, 551, 501}));
    // An unused second piece is marked with -1 in all four sides, so callers can tell it from a
    // real rectangle.
    EXPECT_EQ(second, (RectL{-1, -1, -1, -1}));

    // Mode 1 cuts to the clip rectangle: nothing outside it.
    CGeoPix_Cyl local;
    // At 2 m per pixel, 5 degrees are about 277,800 pixels, so the rectangle lies far off the
    // view. The call fails and both outputs are overwritten with the -1 marker, so results of the
    // previous call do not linger.
    EXPECT_FALSE(local.PixelRectsFromGeoRect(first, second, CGeoRect::FromAngles(10.0, 5.0, 10.0, 5.0), 1));
    EXPECT_EQ(first, (RectL{-1, -1, -1, -1}));
    EXPECT_EQ(second, (RectL{-1, -1, -1, -1}));
    ASSERT_TRUE(local.PixelRectsFromGeoRect(first, second, CGeoRect::FromAngles(10.0, 0.0, 10.0, 0.0), 1));
    EXPECT_EQ(first.left, 500);
    EXPECT_EQ(first.bottom, 501);
    // The rectangle reaches about 555,600 pixels up and right before the cut. The bounds allow a
    // small margin around the 1000 pixel view instead of fixing the cut at its edge.
    EXPECT_GE(first.top, -21);
    EXPECT_LE(first.right, 1022);

    // Other modes give nothing.
    EXPECT_FALSE(view.PixelRectsFromGeoRect(first, second, acrossBack, 2));
    EXPECT_EQ(first, (RectL{-1, -1, -1, -1}));
    EXPECT_EQ(second, (RectL{-1, -1, -1, -1}));
}

// A pixel off the earth gives false but still a usable position: latitude is clamped to the pole,
// longitude is wrapped into -180 to 180.
TEST(GeoPix_CylindricalTest, PixelsBeyondTheEarthGiveClampedWrappedPositions)
{
    struct Row {
        PointF pixel;
        double lat;
        double lon;
        const char* why;
    };
    CGeoPix_Cyl view;
    ASSERT_TRUE(view.SetDisplayScale(ScaleForDegreesPerPixel(0.4), kCentre));
    // Pixel row 200 is 300 pixels up, or 120 degrees, and clamps to 90. Column 1000 is 200 degrees
    // east and wraps to -160. The last row gives -400,000,200 degrees, a remainder of -240 and so
    // 120. The floats near 1e9 are 64 apart, so taking off the 500 centre pixels in float would
    // miss by 12 pixels, or 4.8 degrees.
    const Row rows[] = {
        {{500.0f, 200.0f}, 90.0, 0.0, "above the north pole"},
        {{500.0f, 900.0f}, -90.0, 0.0, "below the south pole"},
        {{1000.0f, 500.0f}, 0.0, -160.0, "beyond 180 east, wrapped"},
        {{-1e9f, 500.0f}, 0.0, std::fmod(-1e9 * 0.4 - 500 * 0.4, 360.0) + 360.0, "many turns west"},
    };
    for (const Row& row : rows) {
        CGeoPos pos;
        EXPECT_FALSE(view.PixelToGeoPos(pos, row.pixel)) << row.why;
        EXPECT_NEAR(pos.Lat(), row.lat, 1e-6) << row.why;
        EXPECT_NEAR(pos.Lon(), row.lon > 180 ? row.lon - 360 : row.lon, 1e-3) << row.why;
        EXPECT_LE(std::abs(pos.lon), pvc::Units180);
    }
    CGeoPos inside;
    EXPECT_TRUE(view.PixelToGeoPos(inside, PointF{550.0f, 450.0f}));
    EXPECT_NEAR(inside.Lat(), 20.0, 1e-6);
    EXPECT_NEAR(inside.Lon(), 20.0, 1e-6);
}

// Compares ratios of distances from the equator, so that the pixel size and the earth radius
// cancel out and only the spacing of the parallels is tested.
TEST(GeoPix_CylindricalTest, MercatorParallelsAreSpacedAsProjComputesThem)
{
    // printf '0 0\n0 30\n0 60\n0 80\n' | proj -f '%.6f' +proj=merc +ellps=WGS84
    const double northing[4] = {0.0, 3482189.085409, 8362698.548501, 15496570.739724};
    const double lats[4] = {0.0, 30.0, 60.0, 80.0};
    CGeoPix_MercatorWGS84 view;
    ASSERT_TRUE(view.SetDisplayScale(10'000'000, kCentre));
    float y[4];
    for (int i = 0; i < 4; ++i) {
        PointF p;
        // The result is not checked: at 2000 m per pixel latitude 30 is already some 1741 pixels
        // above the centre and out of view. The pixel must be filled in all the same.
        view.PointPos(p, Pos(lats[i], 0.0));
        y[i] = p.Y;
    }
    for (int i = 1; i < 4; ++i) {
        // Pixel rows grow downwards, so the equator row less the parallel's row gives a positive
        // northing. For latitude 30 the ratio is 3482189 / 15496570, about 0.2247.
        const double ratio = (double(y[0]) - y[i]) / (double(y[0]) - y[3]);
        EXPECT_NEAR(ratio, northing[i] / northing[3], 1e-6) << lats[i];
    }
    // Conformal: a 45-degree bearing stays 45 degrees everywhere.
    PointF p;
    CBrg screen;
    CDistance length;
    view.PointExPos(p, screen, length, Pos(60.0, 0.0), CBrg(45.0));
    EXPECT_DOUBLE_EQ(screen.Degrees(), 45.0);
}

// In mode 1 a degree of longitude is drawn as wide as a degree of latitude. At latitude 60 it is
// only half as long on the ground, so east-west distances appear stretched by 2.
TEST(GeoPix_CylindricalTest, UnscaledLongitudesDistortBearingsAwayFromTheEquator)
{
    CGeoPix_Cyl view;
    ASSERT_TRUE(view.SetLongitudeScaleMode(1));
    ASSERT_TRUE(view.SetPosition(CGeoPoint(60.0, 0.0), kCentre));
    EXPECT_FALSE(view.IsConformal());
    struct Row {
        double bearing;
        double screen;
        double lengthFactor;
    };
    const double g = 2.0;   // 1 / cos 60
    // A bearing is split into its north and east parts and the east part is multiplied by g. The
    // length is the ground distance covered by one pixel along the bearing: 2 m due north, 1 m due
    // east, and 2 / sqrt(2.5), about 1.265 m, at 45 degrees.
    const Row rows[] = {
        {45.0, std::atan2(std::sqrt(0.5) * g, std::sqrt(0.5)) * 180.0 / M_PI, 1.0 / std::sqrt(0.5 + 0.5 * g * g)},
        {90.0, 90.0, 1.0 / g},
        {0.0, 0.0, 1.0},
        {180.0, 180.0, 1.0},
    };
    for (const Row& row : rows) {
        PointF p;
        CBrg screen;
        CDistance length;
        EXPECT_TRUE(view.PointExPos(p, screen, length, Pos(60.0, 0.0), CBrg(row.bearing)));
        EXPECT_NEAR(screen.Degrees(), row.screen, 1e-9) << row.bearing;
        EXPECT_NEAR(length.GetMetres(), 2.0 * row.lengthFactor, 1e-9) << row.bearing;
    }
    // Pins the table's own formula to a known number, the arc tangent of 2.
    EXPECT_NEAR(rows[0].screen, 63.4349, 1e-4);
}

TEST(GeoPix_CylindricalTest, PositionsRoundTripWithinHalfAPixel)
{
    struct Config {
        bool mercator;
        uint32_t scale;
        double lat;
        double lon;
        double up;
    };
    // 2 projections, 4 scales, 5 latitudes, 3 directions and 3 longitudes make 360 views. The
    // longitudes beside 180 make pixels fall on both sides of the meridian, where wrapping could
    // tear the round trip apart.
    std::vector<Config> configs;
    for (const bool mercator : {false, true})
        for (const uint32_t scale : {1'000u, 50'000u, 2'000'000u, 50'000'000u})
            for (const double lat : {-85.0, -30.0, 0.0, 45.0, 85.0})
                for (const double up : {0.0, 37.0, 270.0})
                    for (const double lon : {0.0, 179.999, -179.999})
                        configs.push_back({mercator, scale, lat, lon, up});
    for (const Config& c : configs) {
        std::unique_ptr<CGeoPix_Cylindrical> view;
        if (c.mercator)
            view = std::make_unique<CGeoPix_MercatorWGS84>();
        else
            view = std::make_unique<CGeoPix_Cyl>();
        // The setter results are ignored on purpose, since some combinations repeat a default,
        // such as position 0, 0, and then report no change.
        view->SetDisplayScale(c.scale, kCentre);
        view->SetDirectionOfUp(CBrg(c.up), kCentre);
        view->SetPosition(CGeoPoint(c.lat, c.lon), kCentre);
        // Half a pixel on the ground, with 0.2 mm pixels: at 1:50,000 a pixel is 10 m and the
        // limit 5 m.
        const CDistance half = CDistance::Metres(0.5 * c.scale * 0.0002);
        int checked = 0;
        for (float x = 0.5f; x < 1000.0f; x += 111.0f) {
            for (float y = 0.5f; y < 1000.0f; y += 111.0f) {
                CGeoPos pos;
                // Pixels beyond the earth come back clamped or wrapped and cannot round trip, so
                // they are skipped.
                if (!view->PixelToGeoPos(pos, PointF{x, y}))
                    continue;
                PointF pixel;
                ASSERT_TRUE(view->PointPos(pixel, pos));
                CGeoPos back;
                view->PixelToGeoPos(back, pixel);
                ASSERT_FALSE(back.IsFurtherThan(pos, half))
                    << c.mercator << " 1:" << c.scale << " " << c.lat << " " << c.lon << " up " << c.up << " at "
                    << x << "," << y;
                ++checked;
            }
        }
        // Guards against a view in which every sample was skipped, which would otherwise pass
        // without testing anything.
        EXPECT_GT(checked, 0);
    }
}

// The rectangle's shape need not match the view's, so the two axes get their own scales: 2 degrees
// of longitude and 1 degree of latitude each fill 1000 pixels in the first row.
TEST(GeoPix_CylindricalTest, ExactFitPutsTheRectangleOnTheViewCorners)
{
    struct Row {
        bool mercator;
        CGeoRect rect;
        Size size;
        const char* why;
    };
    const Row rows[] = {
        {false, CGeoRect::FromAngles(51.0, 50.0, 2.0, 0.0), Size{1000, 1000}, "wider than the view"},
        {true, CGeoRect::FromAngles(51.0, 50.0, 2.0, 0.0), Size{640, 480}, "Mercator"},
        {true, CGeoRect::FromAngles(10.0, -30.0, 1.0, 0.0), Size{1920, 1080}, "tall rectangle on a wide view"},
        {false, CGeoRect::FromAngles(10.0, 0.0, -175.0, 175.0), Size{800, 600}, "across the 180th meridian"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CGeoPix_Cylindrical> view;
        if (row.mercator)
            view = std::make_unique<CGeoPix_MercatorWGS84>();
        else
            view = std::make_unique<CGeoPix_Cyl>();
        // The size must be set first, because the fit is made for the current view size.
        view->SetSize(row.size);
        ASSERT_TRUE(view->SetPositionAndScaleExact(row.rect)) << row.why;
        EXPECT_EQ(view->Extent(), row.rect);
        struct Corner {
            CGeoPos pos;
            float x;
            float y;
        };
        const float w = float(row.size.Width), h = float(row.size.Height);
        const Corner corners[4] = {{CGeoPos(row.rect.latN, row.rect.lonW), 0, 0},
                                   {CGeoPos(row.rect.latN, row.rect.lonE), w, 0},
                                   {CGeoPos(row.rect.latS, row.rect.lonE), w, h},
                                   {CGeoPos(row.rect.latS, row.rect.lonW), 0, h}};
        for (const Corner& c : corners) {
            PointF p;
            // In the row across the 180th meridian the east side is stored as -175, yet it must
            // land at the right edge and not a whole turn to the left.
            view->PointPos(p, c.pos);
            EXPECT_NEAR(p.X, c.x, 0.5) << row.why;
            EXPECT_NEAR(p.Y, c.y, 0.5) << row.why;
        }
    }
}

// A refused call must leave the view exactly as it was, which is why the extent is saved first and
// compared after the whole series.
TEST(GeoPix_CylindricalTest, SettersRefuseWhatWouldNotChangeOrBreakTheView)
{
    CGeoPix_MercatorWGS84 view;
    view.SetPosition(CGeoPoint(50.0, -4.0), kCentre);
    const CGeoRect before = view.Extent();

    EXPECT_FALSE(view.SetPosition(CGeoPoint(), kCentre)) << "undefined point";
    EXPECT_FALSE(view.SetPosition(CGeoPoint(50.0, -4.0), kCentre)) << "already there";
    EXPECT_FALSE(view.SetDisplayScale(10000, kCentre)) << "same scale";
    EXPECT_FALSE(view.SetDisplayScale(0, kCentre)) << "scale 0 would divide by zero";
    // Differs from the current 0.0002 m by only 5e-10 m, which counts as the same size.
    EXPECT_FALSE(view.SetPixelSizeMetres(CDistance::Metres(0.0002000005))) << "within 1e-6 m";
    EXPECT_FALSE(view.SetPixelSizeMetres(CDistance::Metres(5e-7))) << "below 1e-6 m";
    EXPECT_FALSE(view.SetPixelSizeMetres(CDistance::NaN())) << "not a size";
    EXPECT_FALSE(view.Scroll(Size{0, 0}));
    EXPECT_FALSE(view.SetLongitudeScaleMode(2));
    EXPECT_EQ(view.Extent(), before);
    EXPECT_EQ(view.DisplayScale(), 10000u);

    EXPECT_FALSE(view.SetPositionAndScaleExact(CGeoRect())) << "empty rectangle";
    EXPECT_FALSE(view.SetPositionAndScaleExact(CGeoRect::FromAngles(50.0, 50.0, 1.0, 0.0))) << "no height";
    CGeoPix_Cyl empty;
    empty.SetSize(Size{0, 300});
    const CGeoRect emptyBefore = empty.Extent();
    // A zero width leaves no pixels to spread the longitudes over. Position and scale must both
    // survive the refusal.
    EXPECT_FALSE(empty.SetPositionAndScaleExact(CGeoRect::FromAngles(51.0, 50.0, 2.0, 0.0))) << "zero width";
    EXPECT_EQ(empty.Extent(), emptyBefore);
    EXPECT_EQ(empty.DisplayScale(), 10000u);

    // Default-made corners give an empty list and not four meaningless points.
    EXPECT_TRUE(view.GeoRectCorners(geo::CGeoPix::SGeoCorners{}).empty());
}

// Scale and rotation take an anchor pixel, and the position under it must stay there. Applying
// both in turn shows that the second call does not undo the first.
TEST(GeoPix_CylindricalTest, ScaleAndUpKeepThePositionUnderThePixel)
{
    CGeoPix_MercatorWGS84 view;
    view.SetSize(Size{1920, 1080});
    view.SetPosition(CGeoPoint(50.0, -4.0), kCentre);
    const Point anchor{300, 200};
    CGeoPos under;
    view.PixelToGeoPos(under, PointF{300.0f, 200.0f});
    ASSERT_TRUE(view.SetDisplayScale(250'000, anchor));
    ASSERT_TRUE(view.SetDirectionOfUp(CBrg(37.0), anchor));
    PointF p;
    EXPECT_TRUE(view.PointPos(p, under));
    // One pixel of tolerance, because the centre is recomputed and rounded in each of the two
    // steps.
    EXPECT_NEAR(p.X, 300.0, 1.0);
    EXPECT_NEAR(p.Y, 200.0, 1.0);

    const CGeoPos centre = view.CentrePosition();
    ASSERT_TRUE(view.SetDisplayScale(500'000, kCentre));
    // With kCentre as the anchor the centre position stays identical to the unit, even though this
    // view is not the default size.
    EXPECT_EQ(view.CentrePosition(), centre);

    // Scroll moves the position at the offset pixel to the centre.
    CGeoPos target;
    // Read before scrolling, since the pixel shows another position afterwards. A positive width
    // moves the centre to the right, a negative height moves it up.
    view.PixelToGeoPos(target, PointF{float(view.CentrePixel().X + 40), float(view.CentrePixel().Y - 25)});
    ASSERT_TRUE(view.Scroll(Size{40, -25}));
    EXPECT_EQ(view.CentrePosition(), target);

    // A clone is an independent copy of the same kind.
    std::unique_ptr<geo::CGeoPix> clone = view.Clone();
    ASSERT_NE(dynamic_cast<CGeoPix_MercatorWGS84*>(clone.get()), nullptr);
    EXPECT_EQ(clone->Extent(), view.Extent());
    // Changing the clone must not reach back into the source view, which keeps 1:500,000.
    clone->SetDisplayScale(1000, kCentre);
    EXPECT_EQ(view.DisplayScale(), 500'000u);
}

// Corners travel from one view to another as geographic units, so two views with different scales
// and centres can show each other's outline.
TEST(GeoPix_CylindricalTest, ViewportCornersMapOntoAnotherViewsPixels)
{
    CGeoPix_Cyl view;
    view.SetDisplayScale(ScaleForDegreesPerPixel(0.01), kCentre);
    view.SetPosition(CGeoPoint(0.0, 179.0), kCentre);
    const geo::CGeoPix::SGeoCorners corners = view.ViewportCorners();
    // The view is 10 degrees wide around 179, so its corners run from 174 to 184. Keeping 184
    // instead of -176 preserves the order of west and east.
    ASSERT_TRUE(corners.bValid);
    // The corners lie beyond 180 east unwrapped, as the view sees them.
    EXPECT_GT(corners.corners[1].lon, int64_t{pvc::Units180});

    CGeoPix_Cyl other;
    other.SetDisplayScale(ScaleForDegreesPerPixel(0.02), kCentre);
    other.SetPosition(CGeoPoint(0.0, -179.0), kCentre);
    // The other centre, -179, equals 181. The west side is (174 - 181) / 0.02 = -350 pixels from
    // column 500, giving 150, and the east side is +150, giving 650. Latitudes of 5 and -5 degrees
    // are 250 pixels from the centre row.
    const std::vector<Point> pixels = other.GeoRectCorners(corners);
    ASSERT_EQ(pixels.size(), 4u);
    // Corners of a 10-degree square view centred 2 degrees to the west.
    EXPECT_EQ(pixels[0], (Point{150, 250}));
    EXPECT_EQ(pixels[1], (Point{650, 250}));
    EXPECT_EQ(pixels[2], (Point{650, 750}));
    EXPECT_EQ(pixels[3], (Point{150, 750}));
}

// The two methods differ when the rectangle misses the view: the device variant leaves the region
// alone, the logical variant empties it.
TEST(GeoPix_CylindricalTest, ClipRegionsCoverThePartInsideTheView)
{
    CGeoPix_Cyl view;
    plat::gdi::Region region(plat::gdi::Rect{1, 2, 3, 4});
    const auto dc = plat::gdi::DeviceContext::CreateImage(1000, 1000);
    view.ClipRegionDevicePoints(region, RectL{2000, 0, 2100, 100}, *dc);
    EXPECT_EQ(region.GetBounds(), (plat::gdi::Rect{1, 2, 3, 4})) << "outside: left as it was";
    view.ClipRegionLogicalPoints(region, RectL{2000, 0, 2100, 100});
    EXPECT_TRUE(region.IsEmpty());
    view.ClipRegionLogicalPoints(region, RectL{900, -50, 1100, 50});
    // The rectangle is cut to the view, columns 900 to 1000 and rows 0 to 50. Region bounds are
    // given as x, y, width and height, unlike the left, top, right, bottom of the input.
    EXPECT_EQ(region.GetBounds(), (plat::gdi::Rect{900, 0, 100, 50}));
    view.ClipRegionDevicePoints(region, RectL{-10, 990, 10, 1010}, *dc);
    // This part does not touch the previous region, so the bounds show that the old content is
    // replaced and neither intersected nor joined.
    EXPECT_EQ(region.GetBounds(), (plat::gdi::Rect{0, 990, 10, 10}));
}

} // namespace
