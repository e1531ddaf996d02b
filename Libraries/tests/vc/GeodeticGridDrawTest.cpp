/*
 * Tests the latitude and longitude grid in three stages: the spacing chosen from a scale, the
 * drawing list of lines and label texts built for a view, and the pixels that finally reach a
 * bitmap. Views come from a template helper, so the same grid code runs against cylindrical,
 * Mercator and tangent-plane projections. The list tests call the builder directly, while the
 * drawing tests hand settings to the grid object, update it and then draw. The last test compares
 * whole pictures with stored references.
 */
#include "ViewPicture.h"

#include <vc/GeoPix_Cyl.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vc/GeoPix_Tan.h>
#include <vc/GeodeticGridDraw.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ViewTestSupport.h"

namespace {

using plat::gdi::Point;
using plat::gdi::RectL;
using plat::gdi::Size;
using pvc::CGeoPoint;
using vc::CGeodeticGridDraw;

using viewtest::kCentre;

// The view type is a parameter, but scale and position are set in the same order for each, both
// holding kCentre in place. The given position therefore lies on pixel 500, 500.
template <class TView>
TView GridView(double lat, double lon, uint32_t scale)
{
    TView view;
    view.SetDisplayScale(scale, kCentre);
    view.SetPosition(CGeoPoint(lat, lon), kCentre);
    return view;
}

// The whole text must match, including the degree sign, the padded minutes and the hemisphere
// letter.
bool HasLabel(const CGeodeticGridDraw::CDrawingList& list, const std::wstring& text)
{
    return std::any_of(list.m_labels.begin(), list.m_labels.end(), [&](const auto& l) { return l.text == text; });
}

TEST(GeodeticGridDrawTest, SpacingByScaleAndLatitudeBand)
{
    // Spacings are in minutes of arc, so 5.0 is a twelfth of a degree and 2700 is 45 degrees.
    EXPECT_EQ(vc::GraticuleLatitudeSpacing(50'000), 5.0);
    struct Row {
        double factor;
        double spacing;
        const char* band;
    };
    // The factor stands for the shrinking of meridian distances towards the pole and multiplies
    // the scale before the lookup. With 200, 50,000 becomes 10,000,000 and yields 300 minutes; the
    // limit itself still belongs to the finer step.
    const Row rows[] = {
        {1, 5, "80 S to 80 N"}, {4, 15, "80 to 86"}, {30, 60, "86 to 89"},
        {200, 300, "89 to 89 50 (exactly 1:10,000,000 is not above it)"}, {2000, 900, "to 89 59"},
        {30000, 2700, "beyond"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(vc::GraticuleLongitudeSpacing(50'000 * row.factor), row.spacing) << row.band;
    // The pairs sit on both sides of several limits, which are exclusive: 30,000 still gives 1
    // minute and 30,001 gives 5.
    const double latitudes[][2] = {{100'000'001, 1800}, {100'000'000, 600}, {3'000'001, 300}, {1'000'001, 60},
                                   {300'001, 30},       {100'001, 15},      {30'001, 5},      {30'000, 1}};
    for (const auto& r : latitudes)
        EXPECT_EQ(vc::GraticuleLatitudeSpacing(r[0]), r[1]) << r[0];
}

TEST(GeodeticGridDrawTest, AcrossTheDateLineParallelsAreFullCircles)
{
    const auto view = GridView<vc::CGeoPix_Cyl>(0.0, 180.0, 20'000'000);
    CGeodeticGridDraw::CDrawingList list;
    list.Build(view.ViewportRect(), view, false);
    // Parallels every 10 degrees within the view, meridians every 15 degrees
    // all round (-165 .. 180), every one of them a multiple of the major step.
    const pvc::CGeoRect extent = view.Extent();
    size_t parallels = 0;
    // The comparison is in minutes with one minute of slack, so a parallel lying right on the edge
    // of the extent is counted as the builder counts it.
    for (int lat = -90; lat <= 90; lat += 10)
        if (lat * 60 <= extent.LatN() * 60 + 1 && lat * 60 >= extent.LatS() * 60 - 1)
            ++parallels;
    // At 1:20,000,000 the meridians are 15 degrees apart, and 360 / 15 gives the 24. Counting 180
    // and -180 as two lines would make it 25.
    EXPECT_EQ(list.m_major.size(), parallels + 24);
    EXPECT_TRUE(list.m_minor.empty());
    EXPECT_TRUE(list.m_wholeDegree.empty());
    // The equator runs through the whole view across 180.
    const geo::CPixelPolyLines* equator = nullptr;
    for (const auto& lines : list.m_major) {
        // Both ends must lie on the middle row of pixels, which rules out the meridians, as they
        // run from top to bottom. The pointer refers into the list and holds only while the list
        // is not rebuilt.
        if (lines.m_points.size() >= 2 && std::fabs(lines.m_points.front().Y - 500.0f) < 1.0f &&
            std::fabs(lines.m_points.back().Y - 500.0f) < 1.0f)
            equator = &lines;
    }
    ASSERT_NE(equator, nullptr);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : equator->m_points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
    }
    // Reaching both borders shows that the line was not cut at 180, which is in the middle of this
    // view at x = 500.
    EXPECT_LE(minX, 0.0f);
    EXPECT_GE(maxX, 1000.0f);
}

TEST(GeodeticGridDrawTest, LabelTexts)
{
    struct Row {
        bool mercator;
        double lat, lon;
        uint32_t scale;
        std::wstring text;
        const char* why;
    };
    // The sign of the angle becomes a letter and the rest is printed from its size: -0.5 degrees
    // gives 0 degrees 30 minutes S. That parallel exists because 1:500,000 has a spacing of 30
    // minutes.
    const Row rows[] = {
        {true, 45.0, 10.0, 50'000, L"45\u00B0 00' N", "a parallel at 45 degrees"},
        {true, -0.5, 10.0, 500'000, L"0\u00B0 30' S", "half a degree south, spacing 30 minutes"},
        {true, 20.0, -165.0, 1'000'000, L"165\u00B0 00' W", "a major meridian"},
    };
    for (const Row& row : rows) {
        const auto view = GridView<vc::CGeoPix_MercatorWGS84>(row.lat, row.lon, row.scale);
        CGeodeticGridDraw::CDrawingList list;
        list.Build(view.ViewportRect(), view, true);
        EXPECT_TRUE(HasLabel(list, row.text)) << row.why;
    }
    // The meridian -165 is on the major list.
    const auto view = GridView<vc::CGeoPix_MercatorWGS84>(20.0, -165.0, 1'000'000);
    CGeodeticGridDraw::CDrawingList list;
    list.Build(view.ViewportRect(), view, false);
    EXPECT_FALSE(list.m_major.empty());
    EXPECT_TRUE(list.m_labels.empty()) << "labels off";
}

// Labels are placed only where a line meets a strip half an inch wide along the edge, 127 pixels
// here, and they sit on the strip's middle at 63.5. The first segment stays between 300 and 700 in
// both directions and so misses the strips.
TEST(GeodeticGridDrawTest, LinesAwayFromTheStripsGetNoLabel)
{
    const auto view = GridView<vc::CGeoPix_MercatorWGS84>(45.0, 10.0, 50'000);
    CGeodeticGridDraw::CDrawingList list;
    std::vector<geo::CPixelPolyLines> lines(1);
    lines.back().AddSegment(plat::gdi::PointF{300, 300}, plat::gdi::PointF{700, 700});
    list.AddLabel(view, 2700, true, lines);
    EXPECT_TRUE(list.m_labels.empty()) << "never reaches the half-inch strips";

    // Crossing the left strip within an inch of the top: labelled on the top strip.
    lines.back().Clear();
    // The line falls by 1 in Y for each 4 in X. It meets the left strip's middle at y = 84, too
    // near the top, so the label moves to the top strip: y = 63.5 is reached at x = (100 - 63.5) *
    // 4 = 146, to the right of the corner.
    lines.back().AddSegment(plat::gdi::PointF{0, 100}, plat::gdi::PointF{400, 0});
    list.AddLabel(view, 2700, true, lines);
    ASSERT_EQ(list.m_labels.size(), 1u);
    EXPECT_NEAR(list.m_labels[0].y, 63.5, 3.0);
    EXPECT_GT(list.m_labels[0].x, 127.0f);
}

// Alpha is masked off and only the colour is compared with white, so the bitmap must have been
// cleared to white beforehand.
int CountNonBackground(const plat::gdi::Bitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint32_t c = 0;
            bitmap.GetPixel(x, y, c);
            count += (c & 0xFFFFFF) != 0xFFFFFF;
        }
    return count;
}

TEST(GeodeticGridDrawTest, ShowAndPens)
{
    const auto view = GridView<vc::CGeoPix_MercatorWGS84>(45.0, 10.0, 50'000);
    const CGridDisplaySettingsData defaults;
    EXPECT_EQ(defaults.primary.colour, 0x80004000u);
    EXPECT_EQ(defaults.labelColour, 0x80004000u);
    EXPECT_EQ(defaults.primary.width, 3.0f);
    EXPECT_TRUE(defaults.tertiary.dashed);
    EXPECT_FALSE(defaults.secondary.dashed);

    struct Row {
        bool show;
        bool pens;
        bool labels;
        bool anything;
        const char* why;
    };
    const Row rows[] = {
        {false, true, true, false, "show off: nothing, not even labels"},
        {true, false, false, false, "all pens hidden, no labels"},
        {true, true, false, true, "lines"},
    };
    for (const Row& row : rows) {
        CGeodeticGridDraw grid;
        CGridDisplaySettingsData settings;
        // The show flag overrules the pens and labels: the first row has both switched on and must
        // still leave the bitmap white.
        settings.show = row.show;
        settings.showLabels = row.labels;
        settings.primary.show = settings.secondary.show = settings.tertiary.show = row.pens;
        grid.SetSettings(settings);
        // The new settings are followed by Update before the first Draw; keep this order when
        // adding rows.
        grid.Update();
        plat::gdi::Bitmap bitmap(1000, 1000, plat::gdi::PixelFormat::Argb32);
        {
            plat::gdi::Graphics g(bitmap);
            g.Clear(0xFFFFFFFF);
            grid.Draw(g, view.ViewportRect(), view);
        }
        EXPECT_EQ(CountNonBackground(bitmap) > 0, row.anything) << row.why;
    }

    // Pens hidden with labels on: only the labels, none of the lines.
    CGeodeticGridDraw grid;
    CGridDisplaySettingsData settings;
    settings.showLabels = true;
    settings.primary.show = settings.secondary.show = settings.tertiary.show = false;
    // The return value tells whether anything changed, so setting the same values a second time
    // gives false.
    EXPECT_TRUE(grid.SetSettings(settings));
    EXPECT_FALSE(grid.SetSettings(settings));
    grid.Update();
    vc::CGeoPix_MercatorWGS84 big = GridView<vc::CGeoPix_MercatorWGS84>(45.0, 10.0, 50'000);
    plat::gdi::Bitmap bitmap(1000, 1000, plat::gdi::PixelFormat::Argb32);
    {
        plat::gdi::Graphics g(bitmap);
        g.Clear(0xFFFFFFFF);
        grid.Draw(g, big.ViewportRect(), big);
    }
    ASSERT_FALSE(grid.DrawingList().m_labels.empty());
    EXPECT_GT(CountNonBackground(bitmap), 0);
    // The 45 degree parallel lies at y = 500: no line pixels away from the labels.
    int onLine = 0;
    // The scan begins at 300 to keep clear of the label at the left edge. It would also meet the
    // 10 degree meridian, which crosses this row at x = 500, so it covers lines in both
    // directions.
    for (int x = 300; x < 900; ++x) {
        uint32_t c = 0;
        bitmap.GetPixel(x, 500, c);
        onLine += (c & 0xFFFFFF) != 0xFFFFFF;
    }
    EXPECT_EQ(onLine, 0);
}

TEST(GeodeticGridDrawTest, GraticulePictures)
{
    struct Row {
        int kind;
        double lat, lon;
        uint32_t scale;
        const char* name;
    };
    const Row rows[] = {
        {0, 45.0, 10.0, 50'000, "graticule_mercator_45n_50000"},
        {1, 90.0, 0.0, 10'000'000, "graticule_tan_north_pole"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<geo::CGeoPix> view;
        if (row.kind == 0)
            view = std::make_unique<vc::CGeoPix_MercatorWGS84>(GridView<vc::CGeoPix_MercatorWGS84>(row.lat, row.lon, row.scale));
        else
            view = std::make_unique<vc::CGeoPix_Tan>(GridView<vc::CGeoPix_Tan>(row.lat, row.lon, row.scale));
        // The size has to match the 800 by 600 picture, since the viewport rectangle passed to
        // Draw is taken from the view.
        view->SetSize(Size{800, 600});
        CGeodeticGridDraw grid;
        CGridDisplaySettingsData settings;
        settings.showLabels = true;
        grid.SetSettings(settings);
        grid.Update();
        vctest::CViewPicture picture(800, 600);
        grid.Draw(picture.Graphics(), view->ViewportRect(), *view);
        const double differing = picture.WriteAndCompare(row.name);
        EXPECT_GE(differing, 0.0) << row.name << ": no reference picture (QV_UPDATE_PICTURES=1 writes it)";
        EXPECT_LT(differing, 0.005) << row.name;
    }
}

} // namespace
