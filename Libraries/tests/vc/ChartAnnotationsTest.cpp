/*
 * Checks the chart annotations as plain values, as a computed layout and as drawn pixels. The
 * colour tests compare table entries and their dimmed forms, and the scale bar test sets up a view
 * and reads the layout without drawing anything. The arrow and overscale tests draw on a white
 * bitmap and probe small boxes through HasColourNear, so they depend on the marks being orange and
 * the ground being far from it. The last test draws scale bar, arrow, overscale text and overlap
 * together and compares the picture with a stored reference.
 */
#include "ViewPicture.h"

#include <vc/ChartAnnotations.h>
#include <vc/DisplayColour.h>
#include <vc/GeoPix_Cyl.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vc/GeoPix_Tan.h>

#include <gdix/Colour.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <cmath>

#include "ViewTestSupport.h"

namespace {

using plat::gdi::Point;
using plat::gdi::RectL;
using plat::gdi::Size;
using pvc::CBrg;
using pvc::CDistance;
using pvc::CGeoPoint;
using vc::CChartAnnotations;

using viewtest::kCentre;

TEST(DisplayColourTest, TableLookups)
{
    struct Row {
        int32_t index;
        uint32_t colorref;
        uint32_t argb;
    };
    // A colorref holds red in its low byte while the ARGB form holds it in bits 16 to 23, so entry
    // 19 is 0x0092FF in one and 0xFF9200 in the other. Indexes 32 and -1 have no entry and give
    // 0x02000000, whose ARGB form is opaque black.
    const Row rows[] = {
        {0, 0x00000000, 0xFF000000}, {1, 0x000000FF, 0xFFFF0000}, {19, 0x000092FF, 0xFFFF9200},
        {20, 0x0082BD60, 0xFF60BD82}, {31, 0x00FFDCAD, 0xFFADDCFF}, {32, 0x02000000, 0xFF000000},
        {-1, 0x02000000, 0xFF000000},
    };
    for (const Row& row : rows) {
        for (const bool day : {true, false}) {
            EXPECT_EQ(GetDisplayColour(row.index, day), row.colorref) << row.index;
            EXPECT_EQ(GetDisplayColourArgb(row.index, day), row.argb) << row.index;
        }
    }
    EXPECT_EQ(GetDisplayColourArgb(11, 128, true), 0x80004000u);
    EXPECT_EQ(GetDisplayColourArgb(11, 0x1280, false), 0x80004000u) << "only the low byte of alpha";
}

TEST(ChartAnnotationsTest, ColoursFollowThePaletteFactors)
{
    const CChartAnnotations plain;
    EXPECT_EQ(plain.Colour(19), 0xFFFF9200u);
    // The third argument scales the luminance: 0.5 halves it and leaves the hue alone.
    const CChartAnnotations dimmed(3, 1.0, 0.5);
    for (const int32_t index : {1, 17, 19, 20, 28}) {
        // The packed value has hue in bits 16 to 23, luminance in bits 8 to 15 and saturation in
        // the low byte.
        const uint32_t hls = RGBToHLS(GetDisplayColour(index));
        const uint32_t got = dimmed.Colour(index);
        EXPECT_EQ(got >> 24, 0xFFu);
        // RGBToHLS takes red in the low byte, so red and blue change places: 0xFFFF9200 becomes
        // 0x000092FF.
        const uint32_t rgb = (got >> 16 & 0xFF) | (got & 0xFF00) | (got & 0xFF) << 16;
        const uint32_t gotHls = RGBToHLS(rgb);
        // The expected luminance is halved and rounded, for example 101 x 0.5 + 0.5 = 51. The
        // tolerance of 2 takes up the loss in going to 8-bit RGB and back.
        EXPECT_NEAR(double(gotHls >> 8 & 0xFF), std::trunc((hls >> 8 & 0xFF) * 0.5 + 0.5), 2.0) << index;
        // A grey has saturation 0 and so no meaningful hue to compare.
        if ((hls & 0xFF) != 0) {
            EXPECT_NEAR(double(gotHls >> 16 & 0xFF), double(hls >> 16 & 0xFF), 3.0) << "hue kept " << index;
        }
    }
}

TEST(ChartAnnotationsTest, ScaleBarLayout)
{
    const CChartAnnotations annotations;
    struct Row {
        uint32_t scale;
        double pixel;
        RectL rect;
        bool drawn;
        double length;
        int32_t segments;
        int32_t colour0, colour1;
        const char* why;
    };
    // The bar changes its form at 1:80,000. At 0.00025 m a pixel that scale is 20 m a pixel, so 10
    // nautical miles make 18520 / 20 = 926 pixels. At 1:10,000,000 a pixel is 2500 m and the same
    // bar would be 7.4 pixels long.
    const Row rows[] = {
        {50'000, 0.00025, {0, 0, 19, 600}, false, 0, 0, 0, 0, "19 pixels wide"},
        {50'000, 0.00025, {0, 0, 800, 49}, false, 0, 0, 0, 0, "49 pixels high"},
        {79'999, 0.00025, {0, 0, 800, 600}, true, 1, 10, 19, 24, "large scale: 1 unit in 10 segments"},
        {80'000, 0.00025, {0, 0, 800, 600}, true, 10, 5, 0, 17, "small scale: 10 units in 5 segments"},
        {10'000'001, 0.00025, {0, 0, 800, 600}, false, 0, 0, 0, 0, "beyond 1:10,000,000"},
        {10'000'000, 0.00025, {0, 0, 800, 600}, false, 10, 5, 0, 17, "bar under 10 pixels"},
    };
    for (const Row& row : rows) {
        vc::CGeoPix_MercatorWGS84 view;
        view.SetSize(Size{800, 600});
        view.SetPixelSizeMetres(CDistance::Metres(row.pixel));
        view.SetDisplayScale(row.scale, kCentre);
        view.SetPosition(CGeoPoint(50.0, -4.0), kCentre);
        const auto bar = annotations.ScaleBarLayout(row.rect, view, pvc::DistanceUnits::NauticalMiles);
        EXPECT_EQ(bar.drawn, row.drawn) << row.why;
        // The other values of an undrawn layout are not checked, so the length and colours in such
        // rows have no effect.
        if (!row.drawn)
            continue;
        EXPECT_EQ(bar.length, row.length) << row.why;
        EXPECT_EQ(bar.segments, row.segments) << row.why;
        EXPECT_EQ(bar.colours[0], row.colour0) << row.why;
        EXPECT_EQ(bar.colours[1], row.colour1) << row.why;
        // 101 dpi: m = 101 x 0.3 / 25.4, 14 pixels in, a 5-pixel pen, 7-point labels.
        EXPECT_EQ(bar.x, 14) << row.why;
        // y grows downwards, so the foot of the bar stands at 586, 14 pixels above the bottom
        // edge.
        EXPECT_EQ(bar.foot, 600 - 14) << row.why;
        EXPECT_EQ(bar.penWidth, 5.0f) << row.why;
        EXPECT_EQ(bar.fontPixels, CChartAnnotations::DisplayPixelsFromPoints(7)) << row.why;
        // One nautical mile is 1852 m / (scale x pixel) pixels on the ground at the centre.
        EXPECT_NEAR(bar.barPixels, row.length * 1852.0 / (row.scale * row.pixel), 0.01 * bar.barPixels) << row.why;
    }
    // Both sizes fit 96 pixels to the inch cut to a whole number: 7 x 96 / 72 = 9.33 gives 9, and
    // 18 x 96 / 72 = 24.
    EXPECT_EQ(CChartAnnotations::DisplayPixelsFromPoints(7), 9.0f);
    EXPECT_EQ(CChartAnnotations::DisplayPixelsFromPoints(18), 24.0f);

    vc::CGeoPix_Tan polar;
    polar.SetDisplayScale(50'000, kCentre);
    polar.SetPosition(CGeoPoint(89.95, 0.0), kCentre);
    EXPECT_FALSE(annotations.ScaleBarLayout(RectL{0, 0, 800, 600}, polar, pvc::DistanceUnits::Kilometres).drawn)
        << "within 0.1 degree of a pole";
}

// Whether some pixel of the box holds a colour near the wanted one.
bool HasColourNear(const plat::gdi::Bitmap& bitmap, int x0, int y0, int x1, int y1, uint32_t wanted)
{
    // The box is half open and cut to the bitmap, so a box wholly outside it gives false.
    for (int y = std::max(0, y0); y < std::min(bitmap.Height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(bitmap.Width(), x1); ++x) {
            uint32_t c = 0;
            bitmap.GetPixel(x, y, c);
            // The largest difference among the three colour channels decides, and alpha is left
            // out. The limit of 40 admits slightly blended pixels, while white stays 255 away from
            // the orange 0xFF9200 in blue.
            int diff = 0;
            for (int s = 0; s < 24; s += 8)
                diff = std::max(diff, std::abs(int(c >> s & 0xFF) - int(wanted >> s & 0xFF)));
            if (diff < 40)
                return true;
        }
    return false;
}

TEST(ChartAnnotationsTest, NorthArrowAndOverscaleTexts)
{
    const CChartAnnotations annotations;
    for (const double rotation : {0.0, 90.0, 180.0, 270.0, 37.0}) {
        plat::gdi::Bitmap bitmap(120, 120, plat::gdi::PixelFormat::Argb32);
        {
            // The inner scope ends the Graphics before the pixels are read.
            plat::gdi::Graphics g(bitmap);
            g.Clear(0xFFFFFFFF);
            annotations.DrawNorthArrow(g, CBrg(rotation));
        }
        // A point inside the arrowhead and one beside the shaft at the tail,
        // turned as the arrow is (unit arrow, 40 pixels, centre (60, 60)).
        const double c = std::cos(rotation * M_PI / 180.0), sn = std::sin(rotation * M_PI / 180.0);
        // Turns a point of the unit arrow clockwise on the screen. For rotation 90, (0.12, -0.4)
        // becomes (0.4, 0.12) and lands on pixel (76, 65), right of the centre.
        const auto at = [&](double x, double y) {
            return Point{int(std::lround(60 + 40 * (x * c - y * sn))), int(std::lround(60 + 40 * (x * sn + y * c)))};
        };
        const Point head = at(0.12, -0.4), tail = at(0.12, 0.45);
        EXPECT_TRUE(HasColourNear(bitmap, head.X - 1, head.Y - 1, head.X + 2, head.Y + 2, 0xFFFF9200)) << rotation;
        EXPECT_FALSE(HasColourNear(bitmap, tail.X - 1, tail.Y - 1, tail.X + 2, tail.Y + 2, 0xFFFF9200)) << rotation;
    }
    {
        // Rotation 90 points right: the head is right of the centre.
        plat::gdi::Bitmap bitmap(120, 120, plat::gdi::PixelFormat::Argb32);
        {
            plat::gdi::Graphics g(bitmap);
            g.Clear(0xFFFFFFFF);
            annotations.DrawNorthArrow(g, CBrg(90.0));
        }
        EXPECT_TRUE(HasColourNear(bitmap, 75, 57, 78, 64, 0xFFFF9200));
        EXPECT_FALSE(HasColourNear(bitmap, 42, 50, 45, 54, 0xFFFF9200));
    }

    struct Text {
        double factor;
        bool drawn;
    };
    // 1.05 still counts as not overscaled; 1.06 is the first of these factors to get a text.
    for (const Text& t : {Text{1.05, false}, Text{1.06, true}, Text{2.0, true}}) {
        plat::gdi::Bitmap bitmap(300, 100, plat::gdi::PixelFormat::Argb32);
        {
            plat::gdi::Graphics g(bitmap);
            g.Clear(0xFFFFFFFF);
            annotations.DrawOverscale(g, RectL{0, 0, 300, 100}, t.factor);
        }
        // The text ends 20 pixels left of the right edge, 20 below the top.
        EXPECT_EQ(HasColourNear(bitmap, 200, 20, 280, 50, 0xFFFF9200), t.drawn) << t.factor;
        // The text ends at 300 - 20 = 280, so the last 19 columns stay clear whether it is drawn
        // or not.
        EXPECT_FALSE(HasColourNear(bitmap, 281, 0, 300, 100, 0xFFFF9200)) << t.factor;
    }
}

TEST(ChartAnnotationsTest, AnnotationPictures)
{
    struct Row {
        uint32_t scale;
        double up;
        double overscale;
        pvc::DistanceUnit unit;
        const char* name;
    };
    // The last row has factor 1.0, for which DrawOverscale draws nothing, so its picture has no
    // overscale text.
    const Row rows[] = {
        {25'000, 0.0, 2.0, pvc::DistanceUnits::NauticalMiles, "annotations_25000_north_up"},
        {250'000, 90.0, 1.5, pvc::DistanceUnits::Kilometres, "annotations_250000_east_up"},
        {50'000, 225.0, 1.0, pvc::DistanceUnits::NauticalMiles, "annotations_50000_up_225"},
    };
    for (const Row& row : rows) {
        vc::CGeoPix_MercatorWGS84 view;
        view.SetSize(Size{640, 480});
        view.SetDisplayScale(row.scale, kCentre);
        view.SetPosition(CGeoPoint(50.0, -4.0), kCentre);
        view.SetDirectionOfUp(CBrg(row.up), kCentre);
        vctest::CViewPicture picture(640, 480, 0xFFF0F4F8);
        const CChartAnnotations annotations;
        const RectL rect{0, 0, 640, 480};
        annotations.DrawScaleBar(picture.Graphics(), rect, view, true, row.unit);
        // The arrow turns against the view: with 90 up, north lies to the left and 360 - 90 = 270
        // points there; with 225 up the arrow stands at 135.
        annotations.DrawNorthArrow(picture.Graphics(), CBrg(360.0 - row.up));
        annotations.DrawOverscale(picture.Graphics(), rect, row.overscale);
        annotations.DrawOverlap(picture.Graphics(), RectL{rect.right - 100, rect.top, rect.right, rect.bottom});
        const double differing = picture.WriteAndCompare(row.name);
        // A negative result stands for a missing reference and would pass the upper limit below on
        // its own.
        EXPECT_GE(differing, 0.0) << row.name << ": no reference picture (QV_UPDATE_PICTURES=1 writes it)";
        EXPECT_LT(differing, 0.005) << row.name;
    }
}

} // namespace
