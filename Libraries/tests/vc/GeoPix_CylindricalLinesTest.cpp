/*
 * Projects lines and areas through the two cylindrical views and checks the pixel results, first
 * by numbers and then by pictures. Each result is a set of polylines or polygons in which m_counts
 * divides one flat m_points array into pieces. The numeric tests look at where pieces are cut, how
 * far they stray from the true curve and whether they stay within the clip rectangle. The picture
 * tests draw the same kinds of output and compare them with stored references, so a missing
 * reference fails them too.
 */
#include <qvtest/vc/VectorChartTestGeometry.h>
#include "ViewPicture.h"

#include <vc/GeoPix_Cyl.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine_Cylindrical.h>
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ViewTestSupport.h"

namespace {

using geo::CPixelPolyLines;
using plat::gdi::Point;
using plat::gdi::PointF;
using plat::gdi::RectL;
using plat::gdi::Size;
using pvc::CGeoPoint;
using pvc::CGeoPos;
using pvc::CGeoRect;
using vc::CGeoPix_Cyl;
using vc::CGeoPix_Cylindrical;
using vc::CGeoPix_MercatorWGS84;
using vctest::CPositionsArea;
using vctest::CPositionsLine;

using viewtest::kCentre;

using viewtest::Pos;

using viewtest::ScaleForDegreesPerPixel;

// A Cyl view of 1000 x 1000 pixels at the given degrees per pixel.
CGeoPix_Cyl CylView(double lat, double lon, double dpp)
{
    CGeoPix_Cyl view;
    view.SetLongitudeScaleMode(1);
    view.SetDisplayScale(ScaleForDegreesPerPixel(dpp), kCentre);
    view.SetPosition(CGeoPoint(lat, lon), kCentre);
    return view;
}

void ExpectEveryLineHasTwoPoints(const CPixelPolyLines& lines, const std::string& why)
{
    // The counts must account for the points exactly: one point alone makes no line, and a wrong
    // sum would shift the pieces after it. An empty result passes, so callers that need a line
    // check for it separately.
    size_t total = 0;
    for (const int32_t count : lines.m_counts) {
        EXPECT_GE(count, 2) << why;
        total += static_cast<size_t>(count);
    }
    EXPECT_EQ(total, lines.m_points.size()) << why;
}

double LongestStepX(const CPixelPolyLines& lines)
{
    // Steps are measured inside a piece only. The jump from the end of one piece to the start of
    // the next is not a drawn segment and does not count; without any segment the result is 0.
    double longest = 0;
    size_t start = 0;
    for (const int32_t count : lines.m_counts) {
        for (int32_t i = 1; i < count; ++i)
            longest = std::max(longest, double(std::fabs(lines.m_points[start + i].X - lines.m_points[start + i - 1].X)));
        start += static_cast<size_t>(count);
    }
    return longest;
}

TEST(GeoPix_CylindricalLinesTest, GreatCircleAcrossTheBackMeridianIsCutThere)
{
    const geo::CGeoLine_GreatCircle line(CGeoPoint(0.0, 170.0), CGeoPoint(0.0, -170.0));

    // Centred on 180: one continuous line through the middle of the view.
    const CGeoPix_Cyl pacific = CylView(0.0, 180.0, 0.04);
    CPixelPolyLines lines;
    ASSERT_TRUE(pacific.Line(lines, line));
    ASSERT_EQ(lines.m_counts.size(), 1u);
    // 180 lies at pixel 500 and 10 degrees are 10 / 0.04 = 250 pixels, so the ends fall on 250 and
    // 750.
    EXPECT_NEAR(lines.m_points.front().X, 250.0, 0.01);
    EXPECT_NEAR(lines.m_points.back().X, 750.0, 0.01);
    ExpectEveryLineHasTwoPoints(lines, "pacific");

    // A world view on Greenwich: a piece at each edge, never joined across.
    const CGeoPix_Cyl world = CylView(0.0, 0.0, 0.36);
    ASSERT_TRUE(world.Line(lines, line));
    ASSERT_EQ(lines.m_counts.size(), 2u);
    // Joined across the view, the two ends would make a step of about 944 pixels; each piece is
    // only some 28 pixels wide.
    EXPECT_LT(LongestStepX(lines), 50.0);
    // The check of each point would also hold with both pieces at one edge, so the extremes show
    // that both edges are reached.
    float minX = 1e9f, maxX = -1e9f;
    for (const PointF& p : lines.m_points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        EXPECT_TRUE(p.X < 30.0f || p.X > 970.0f) << p.X;
    }
    EXPECT_LT(minX, 30.0f);
    EXPECT_GT(maxX, 970.0f);
    ExpectEveryLineHasTwoPoints(lines, "world");
}

TEST(GeoPix_CylindricalLinesTest, StraightAndShortLines)
{
    const CGeoPix_Cyl world = CylView(0.0, 0.0, 0.36);
    struct Row {
        std::shared_ptr<geo::CGeoLine> line;
        size_t points;
        const char* why;
    };
    // From (10, 10) to (11, 12) is 2 / 0.36 = 5.6 pixels across and 2.8 up, about 6.2 in all and
    // so under the 10 pixels from which a curve is divided.
    const Row rows[] = {
        {std::make_shared<geo::CGeoLine_Cylindrical>(CGeoPoint(0.0, 170.0), CGeoPoint(0.0, -170.0)), 0,
         "a straight line across the back meridian gives nothing"},
        {std::make_shared<geo::CGeoLine_Cylindrical>(CGeoPoint(10.0, 10.0), CGeoPoint(20.0, 60.0)), 2,
         "a straight line on one side is one segment"},
        {std::make_shared<geo::CGeoLine_GreatCircle>(CGeoPoint(10.0, 10.0), CGeoPoint(11.0, 12.0)), 2,
         "a great circle shorter than 10 pixels is one segment"},
        {std::make_shared<geo::CGeoLine_Rhumb>(CGeoPoint(-10.0, 10.0), CGeoPoint(-9.0, 11.0)), 2,
         "so is a short rhumb line"},
        {std::make_shared<geo::CGeoLine_GreatCircle>(CGeoPoint(), CGeoPoint(1.0, 1.0)), 0, "an undefined end"},
    };
    for (const Row& row : rows) {
        CPixelPolyLines lines;
        lines.AddSegment(PointF{1, 1}, PointF{5, 5});   // cleared first
        // The call returns true exactly when points are expected. If the segment added above
        // stayed, the count would be 2 too high.
        EXPECT_EQ(world.Line(lines, *row.line), row.points > 0) << row.why;
        EXPECT_EQ(lines.m_points.size(), row.points) << row.why;
    }
}

TEST(GeoPix_CylindricalLinesTest, CurvedLinesStayWithinTwoPixelsOfTheCurve)
{
    struct Row {
        bool mercator;
        double lat, lon, dpp;
        std::shared_ptr<geo::CGeoLine> line;
        const char* why;
    };
    // These great circles are curved in either projection. The rhumb line is tested in the Cyl
    // view because Mercator shows it straight.
    const Row rows[] = {
        {true, 30.0, 0.0, 0.15, std::make_shared<geo::CGeoLine_GreatCircle>(CGeoPoint(50.0, -60.0), CGeoPoint(40.0, 70.0)),
         "great circle across a Mercator view"},
        {false, 60.0, 0.0, 0.05, std::make_shared<geo::CGeoLine_GreatCircle>(CGeoPoint(62.0, -30.0), CGeoPoint(58.0, 30.0)),
         "great circle in a Cyl view"},
        {false, 0.0, 0.0, 0.2, std::make_shared<geo::CGeoLine_Rhumb>(CGeoPoint(-70.0, -80.0), CGeoPoint(75.0, 85.0)),
         "rhumb line in a Cyl view (curved there)"},
        {true, 0.0, 180.0, 0.1, std::make_shared<geo::CGeoLine_GreatCircle>(CGeoPoint(40.0, 150.0), CGeoPoint(50.0, -130.0)),
         "great circle across 180 in a view centred there"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CGeoPix_Cylindrical> view;
        if (row.mercator)
            view = std::make_unique<CGeoPix_MercatorWGS84>();
        else
            view = std::make_unique<CGeoPix_Cyl>();
        view->SetLongitudeScaleMode(1);
        view->SetDisplayScale(ScaleForDegreesPerPixel(row.dpp), kCentre);
        view->SetPosition(CGeoPoint(row.lat, row.lon), kCentre);
        CPixelPolyLines lines;
        ASSERT_TRUE(view->Line(lines, *row.line)) << row.why;
        ExpectEveryLineHasTwoPoints(lines, row.why);
        const RectL clip = view->MarginRegion().pixels;
        const auto onClip = [&](const PointF& p) {
            return std::fabs(p.X - clip.left) < 0.01 || std::fabs(p.X - clip.right) < 0.01 ||
                   std::fabs(p.Y - clip.top) < 0.01 || std::fabs(p.Y - clip.bottom) < 0.01;
        };
        size_t start = 0;
        int checked = 0;
        for (const int32_t count : lines.m_counts) {
            for (int32_t i = 1; i < count; ++i) {
                const PointF a = lines.m_points[start + i - 1];
                const PointF b = lines.m_points[start + i];
                if (onClip(a) || onClip(b))
                    continue;   // cut by the clip rectangle, not a chord of the curve
                CGeoPoint ga, gb;
                // Both ends are taken back to the earth, the line gives its own midpoint between
                // them, and that point is projected again. Its distance from the straight segment
                // tells how far the drawing leaves the curve there.
                view->GeoPointFromPixelPoint(ga, a);
                view->GeoPointFromPixelPoint(gb, b);
                PointF m;
                view->Point(m, row.line->Midpoint(ga, gb), geo::CGeoPix::PointTestNone);
                const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
                // The cross product of the chord and the vector from a to m, divided by the
                // chord's length, is the distance: a (0, 0), b (10, 0) and m (5, 1) give 10 / 10 =
                // 1. The floor of 1e-9 avoids a division by 0 when a and b coincide.
                const double distance = std::fabs((double(m.X) - a.X) * dy - (double(m.Y) - a.Y) * dx) /
                                        std::max(1e-9, std::hypot(dx, dy));
                EXPECT_LT(distance, 2.0) << row.why << " segment " << i;
                ++checked;
            }
            start += static_cast<size_t>(count);
        }
        // Without this, a line whose segments all touch the border would pass with nothing
        // measured.
        EXPECT_GT(checked, 5) << row.why;
    }
}

TEST(GeoPix_CylindricalLinesTest, VectorChartLineEnteringTheViewStartsOnTheMarginBorder)
{
    CGeoPix_Cyl view;   // 1000 x 1000 pixels of 2 m about (0, 0)
    const RectL margin = view.MarginRegion().pixels;
    struct Row {
        std::vector<CGeoPos> positions;
        size_t lines;
        const char* why;
    };
    // The view reaches about 0.009 degree from its centre, so positions 1 degree off are far
    // outside and those within 0.002 degree are inside. The first position of each row lies
    // outside, which is why the first pixel point has to be a border crossing. In the last row the
    // line leaves to the east and comes back from (1, 1), which makes a second piece.
    const Row rows[] = {
        {{Pos(0.0, -1.0), Pos(0.0, 0.0)}, 1, "from the west"},
        {{Pos(1.0, 0.001), Pos(0.001, 0.001), Pos(-1.0, 0.002)}, 1, "through from north to south"},
        {{Pos(0.0, -1.0), Pos(0.0, 0.0), Pos(0.0, 1.0), Pos(1.0, 1.0), Pos(0.002, 0.0)}, 2,
         "out to the east and back in from the north"},
    };
    for (const Row& row : rows) {
        CPositionsLine line(row.positions);
        CPixelPolyLines lines;
        ASSERT_TRUE(view.ProjectVectorChartLine(lines, line)) << row.why;
        ASSERT_EQ(lines.m_counts.size(), row.lines) << row.why;
        ExpectEveryLineHasTwoPoints(lines, row.why);
        const PointF first = lines.m_points.front();
        const bool onBorder = std::fabs(first.X - margin.left) <= 1.5 || std::fabs(first.X - margin.right) <= 1.5 ||
                              std::fabs(first.Y - margin.top) <= 1.5 || std::fabs(first.Y - margin.bottom) <= 1.5;
        EXPECT_TRUE(onBorder) << row.why << " " << first.X << "," << first.Y;
        for (const PointF& p : lines.m_points) {
            EXPECT_GE(p.X, margin.left - 1.5f) << row.why;
            EXPECT_LE(p.X, margin.right + 1.5f) << row.why;
            EXPECT_GE(p.Y, margin.top - 1.5f) << row.why;
            EXPECT_LE(p.Y, margin.bottom + 1.5f) << row.why;
        }
    }

    // A line whose rectangle misses the clip rectangle, and one without
    // positions, give nothing.
    CPositionsLine away({Pos(10.0, 10.0), Pos(11.0, 11.0)});
    CPixelPolyLines lines;
    EXPECT_FALSE(view.ProjectVectorChartLine(lines, away));
    EXPECT_TRUE(lines.m_points.empty());
}

TEST(GeoPix_CylindricalLinesTest, BorderArithmeticHoldsAtTheEndsOfTheEarth)
{
    // Products of unwrapped longitude and latitude differences exceed 32
    // bits here; every row must land on the clip rectangle, never wrap.
    struct Row {
        double centreLon;
        std::vector<CGeoPos> positions;
        bool drawn;
        const char* why;
    };
    // Positions at 179.9999999 and -179.9999999 lie side by side on the earth but almost a full
    // circle apart in longitude, so a difference that wraps would turn a long step into a short
    // one or the reverse.
    const Row rows[] = {
        {0.0, {Pos(-90.0, 179.9999999), Pos(90.0, 179.9999999)}, false,
         "a meridian beyond the region's east border, 5 units short of 180"},
        {0.0, {Pos(-90.0, -179.9999999), Pos(90.0, 179.9999999)}, false, "both ends outside across the seam"},
        {0.0, {Pos(-90.0, -170.0), Pos(90.0, 179.9999999)}, true, "from inside out across the seam"},
        {179.9999999, {Pos(90.0, -179.9999999), Pos(-90.0, 0.0)}, true, "centred on the last unit before 180"},
        {-179.9999999, {Pos(-90.0, 179.9999999), Pos(89.0, 1.0), Pos(90.0, -179.9999999)}, true,
         "and the first after it"},
    };
    for (const Row& row : rows) {
        // 1000 x 0.4 = 400 degrees is more than the full circle, so the seam falls inside the
        // pixel width and not on its edges.
        const CGeoPix_Cyl view = CylView(0.0, row.centreLon, 0.4);
        const RectL margin = view.MarginRegion().pixels;
        CPositionsLine line(row.positions);
        CPixelPolyLines lines;
        ASSERT_EQ(view.ProjectVectorChartLine(lines, line), row.drawn) << row.why;
        // Rows that are not drawn pass through these checks too: a point left in the output would
        // still have to lie within the margin.
        ExpectEveryLineHasTwoPoints(lines, row.why);
        for (const PointF& p : lines.m_points) {
            EXPECT_GE(p.X, margin.left - 2.0f) << row.why;
            EXPECT_LE(p.X, margin.right + 2.0f) << row.why;
            EXPECT_GE(p.Y, margin.top - 2.0f) << row.why;
            EXPECT_LE(p.Y, margin.bottom + 2.0f) << row.why;
        }
    }
}

TEST(GeoPix_CylindricalLinesTest, VectorChartAreaAroundTheViewFillsItOnlyWhenItSurroundsTheCentre)
{
    CGeoPix_Cyl view;   // about +-0.009 degree
    const RectL clip = view.ViewRegion().pixels;
    struct Row {
        std::vector<CGeoPos> ring;
        bool filled;
        const char* why;
    };
    // The sides of these rings stay far from the view, so crossings with the clip rectangle cannot
    // tell the cases apart; what counts is whether the ring goes round the centre. The third ring
    // is a U open to the north, with arms from 0.5 to 1 degree east and west and a base from 0.5
    // to 1 degree south, and the view at (0, 0) lies between them.
    const Row rows[] = {
        {{Pos(-1, -1), Pos(1, -1), Pos(1, 1), Pos(-1, 1)}, true, "a square around the view"},
        {{Pos(-1, -1), Pos(-1, 1), Pos(1, 1), Pos(1, -1)}, true, "the same square the other way round"},
        {{Pos(-1, -1), Pos(-1, 1), Pos(1, 1), Pos(1, 0.5), Pos(-0.5, 0.5), Pos(-0.5, -0.5), Pos(1, -0.5), Pos(1, -1)},
         false, "the view lies in a notch of the area"},
    };
    for (const Row& row : rows) {
        CPositionsArea area(row.ring);
        CPixelPolygons polygons;
        geo::CPixelPolyLines outline;
        EXPECT_EQ(view.ProjectVectorChartAreaWithEdges(polygons, outline, area), row.filled) << row.why;
        if (row.filled) {
            ASSERT_EQ(polygons.m_counts.size(), 1u) << row.why;
            // A surrounded view is filled whole, so the box must equal the clip rectangle exactly,
            // whichever way the ring runs.
            const plat::gdi::Rect box = polygons.BoundingRect();
            EXPECT_EQ(box.X, clip.left) << row.why;
            EXPECT_EQ(box.Y, clip.top) << row.why;
            EXPECT_EQ(box.X + box.Width, clip.right) << row.why;
            EXPECT_EQ(box.Y + box.Height, clip.bottom) << row.why;
        } else {
            EXPECT_TRUE(polygons.m_points.empty()) << row.why;
        }
    }
}

TEST(GeoPix_CylindricalLinesTest, AreaEdgesFollowTheirFlags)
{
    const CGeoPix_MercatorWGS84 view = [] {
        CGeoPix_MercatorWGS84 v;
        // At this scale the figure, 7 degrees wide and 5 high, fits in the view, so the clip
        // rectangle does not break its outline.
        v.SetDisplayScale(20'000'000, kCentre);
        v.SetPosition(CGeoPoint(50.0, 0.0), kCentre);
        return v;
    }();
    const RectL clip = view.AreaRegion().pixels;
    const std::vector<CGeoPoint> corners = {CGeoPoint(48.0, -3.0), CGeoPoint(52.0, -2.0), CGeoPoint(51.0, 4.0),
                                            CGeoPoint(47.0, 3.0)};
    for (const bool flagged : {false, true}) {
        // The three kinds of area carry the visibility of their edges differently: as a flag in
        // each arc, as a flag set by index, and as a list of the visible indexes, where an empty
        // list means none.
        geo::CGeoArea_Rhumb rhumb(corners);
        for (auto& arc : rhumb.arcs)
            arc.edgeVisible = flagged;
        geo::CGeoArea_Cylindrical cylindrical(corners);
        for (size_t i = 0; i < corners.size(); ++i)
            cylindrical.SetEdgeFlag(i, flagged);
        std::vector<int32_t> visible;
        if (flagged)
            visible = {0, 1, 2, 3};
        geo::CGeoArea_Parametric parametric;
        parametric.Build(corners, {}, visible);

        CPixelPolygons polygons[3];
        CPixelPolyLines edges[3];
        EXPECT_TRUE(view.AreaRhumbWithEdges(polygons[0], edges[0], rhumb));
        EXPECT_TRUE(view.AreaCylindricalWithEdges(polygons[1], edges[1], cylindrical));
        EXPECT_TRUE(view.AreaParametricWithEdges(polygons[2], edges[2], parametric));
        for (int k = 0; k < 3; ++k) {
            // The fill does not depend on the flags: with no edge visible the polygon is still
            // there and just the outline is empty.
            EXPECT_FALSE(polygons[k].m_points.empty()) << k;
            if (!flagged) {
                EXPECT_TRUE(edges[k].m_points.empty()) << k;
                continue;
            }
            ASSERT_FALSE(edges[k].m_points.empty()) << k;
            ExpectEveryLineHasTwoPoints(edges[k], "edges");
            for (const PointF& p : edges[k].m_points) {
                EXPECT_GE(p.X, clip.left - 1.0f) << k;
                EXPECT_LE(p.X, clip.right + 1.0f) << k;
                EXPECT_GE(p.Y, clip.top - 1.0f) << k;
                EXPECT_LE(p.Y, clip.bottom + 1.0f) << k;
            }
            // The whole outline is visible: it closes on itself.
            EXPECT_EQ(edges[k].m_counts.size(), 1u) << k;
        }
        // The polygon-only forms fill the same area.
        CPixelPolygons only;
        // Equal boxes show the same extent, not the same sequence of points.
        EXPECT_TRUE(view.AreaRhumb(only, rhumb));
        EXPECT_EQ(only.BoundingRect(), polygons[0].BoundingRect());
        EXPECT_TRUE(view.AreaCylindrical(only, cylindrical));
        EXPECT_EQ(only.BoundingRect(), polygons[1].BoundingRect());
        EXPECT_TRUE(view.AreaParametric(only, parametric));
        EXPECT_EQ(only.BoundingRect(), polygons[2].BoundingRect());
    }
}

// Pictures ------------------------------------------------------------------

void ExpectLikeReference(vctest::CViewPicture& picture, const std::string& name)
{
    // Gives a negative value when there is no reference, which the upper limit alone would let
    // through; hence the two checks.
    const double differing = picture.WriteAndCompare(name);
    EXPECT_GE(differing, 0.0) << name << ": no reference picture (QV_UPDATE_PICTURES=1 writes it)";
    EXPECT_LT(differing, 0.005) << name;
}

TEST(GeoPix_CylindricalLinesTest, HarbourPicture)
{
    // Exported once from the NOAA cell with GDAL:
    //   ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -select DRVAL1,DRVAL2
    //     -where "RCID IN (239,308,316,339,340,355)" US5HA24M_DEPARE.csv US5HA24M.000 DEPARE
    //   ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -select RCID US5HA24M_LNDARE.csv US5HA24M.000 LNDARE
    //   ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -select RCID US5HA24M_COALNE.csv US5HA24M.000 COALNE
    const std::string folder = std::string(QV_TEST_SOURCE_DIR) + "/fixtures/";
    const auto depths = vctest::ReadWktCsv(folder + "US5HA24M_DEPARE.csv");
    const auto land = vctest::ReadWktCsv(folder + "US5HA24M_LNDARE.csv");
    const auto coast = vctest::ReadWktCsv(folder + "US5HA24M_COALNE.csv");
    ASSERT_EQ(depths.size(), 6u);
    ASSERT_EQ(land.size(), 2u);
    ASSERT_EQ(coast.size(), 12u);

    CGeoPix_MercatorWGS84 view;
    view.SetSize(Size{900, 900});
    view.SetDisplayScale(20'000, kCentre);
    view.SetPosition(CGeoPoint(20.874, -156.682), kCentre);
    vctest::CViewPicture picture(900, 900, 0xFFFFFFFF);
    int filled = 0;
    // The order of the three loops matters: land is painted over the depths, and the coast lines
    // go on top of both.
    for (const auto& f : depths) {
        const double shallow = std::atof(f.attribute.c_str());
        // The bands are below 0, 0 to under 5, 5 to under 9, and 9 or more, so exactly 5 takes the
        // third colour. Text that is not a number reads as 0 through atof and takes the second.
        const plat::gdi::ARGB colour = shallow < 0 ? 0xFF9BB98A : shallow < 5 ? 0xFF73B6EF : shallow < 9 ? 0xFFA8D4F5 : 0xFFD4EAFB;
        CPositionsArea area(f.positions);
        CPixelPolygons polygons;
        CPixelPolyLines outline;
        if (view.ProjectVectorChartAreaWithEdges(polygons, outline, area)) {
            picture.Fill(polygons, colour);
            picture.Draw(outline, 0xFF7F7F7F, 1.0f);
            ++filled;
        }
    }
    for (const auto& f : land) {
        CPositionsArea area(f.positions);
        CPixelPolygons polygons;
        CPixelPolyLines outline;
        if (view.ProjectVectorChartAreaWithEdges(polygons, outline, area)) {
            picture.Fill(polygons, 0xFFC9B97A);
            ++filled;
        }
    }
    int drawn = 0;
    for (const auto& f : coast) {
        CPositionsLine line(f.positions);
        CPixelPolyLines lines;
        if (view.ProjectVectorChartLine(lines, line)) {
            ExpectEveryLineHasTwoPoints(lines, "coast line");
            picture.Draw(lines, 0xFF000000, 2.0f);
            ++drawn;
        }
    }
    // Lower limits out of 6 + 2 = 8 areas and 12 lines, since features outside the view are
    // skipped and not counted. They keep an almost empty picture from passing.
    EXPECT_GE(filled, 4);
    EXPECT_GE(drawn, 3);
    ExpectLikeReference(picture, "mercator_harbour_US5HA24M");
}

void DrawWorldScene(const CGeoPix_Cylindrical& view, vctest::CViewPicture& picture)
{
    // The great circles of the first two pairs cross 180 and are cut in the picture centred on
    // Greenwich. The third pair starts on longitude 0, the seam of the picture centred on 180.
    const std::vector<std::pair<CGeoPoint, CGeoPoint>> ends = {
        {CGeoPoint(35.0, 140.0), CGeoPoint(37.0, -122.0)},   // Tokyo - San Francisco
        {CGeoPoint(-34.0, 151.0), CGeoPoint(21.0, -158.0)},  // Sydney - Honolulu
        {CGeoPoint(51.5, 0.0), CGeoPoint(40.7, -74.0)},      // London - New York
        {CGeoPoint(-33.9, 18.4), CGeoPoint(-31.9, 115.8)},   // Cape Town - Perth
    };
    for (const auto& [a, b] : ends) {
        CPixelPolyLines lines;
        if (view.Line(lines, geo::CGeoLine_GreatCircle(a, b)))
            picture.Draw(lines, 0xFFD00000, 2.0f);
        // Line clears its output first, so the same object serves again without the great circle
        // being drawn a second time in blue.
        if (view.Line(lines, geo::CGeoLine_Rhumb(a, b)))
            picture.Draw(lines, 0xFF0000D0, 2.0f);
    }
    // The area runs from 160 E over 180 to 150 W, so the Greenwich picture shows it in parts at
    // both side edges.
    geo::CGeoArea_Parametric area = geo::CGeoArea_Parametric::FromPoints(
        {CGeoPoint(10.0, 160.0), CGeoPoint(30.0, -170.0), CGeoPoint(0.0, -150.0), CGeoPoint(-20.0, 175.0)});
    CPixelPolygons polygons;
    CPixelPolyLines edges;
    if (view.AreaParametricWithEdges(polygons, edges, area)) {
        // The alpha of 0x80 lets the lines drawn before show through the fill.
        picture.Fill(polygons, 0x8000A000);
        picture.Draw(edges, 0xFF006000, 1.5f);
    }
    // Graticule every 30 degrees as straight lines.
    for (int lon = -180; lon < 180; lon += 30) {
        CPixelPolyLines lines;
        if (view.Line(lines, geo::CGeoLine_Cylindrical(CGeoPoint(-80.0, lon), CGeoPoint(80.0, lon))))
            picture.Draw(lines, 0xFFA0A0A0, 1.0f);
    }
    for (int lat = -60; lat <= 60; lat += 30) {
        // A straight line across the back meridian gives nothing, so each parallel is drawn in
        // four quarters. Their joints include 180 and 0, the back meridians of the two world
        // pictures.
        for (int lon = -180; lon < 180; lon += 90) {
            CPixelPolyLines lines;
            if (view.Line(lines, geo::CGeoLine_Cylindrical(CGeoPoint(lat, lon), CGeoPoint(lat, lon + 90))))
                picture.Draw(lines, 0xFFA0A0A0, 1.0f);
        }
    }
}

TEST(GeoPix_CylindricalLinesTest, WorldPictures)
{
    struct Row {
        double centreLon;
        const char* name;
    };
    // The centre decides where the world is cut: at 180 for the first picture and at 0 for the
    // second.
    for (const Row& row : {Row{0.0, "mercator_world_greenwich"}, Row{180.0, "mercator_world_pacific"}}) {
        CGeoPix_MercatorWGS84 view;
        // 20 km pixels: the whole circle in about 2000 pixels.
        view.SetSize(Size{2000, 1000});
        view.SetDisplayScale(100'000'000, kCentre);
        view.SetPosition(CGeoPoint(10.0, row.centreLon), kCentre);
        vctest::CViewPicture picture(2000, 1000);
        DrawWorldScene(view, picture);
        ExpectLikeReference(picture, row.name);
    }
}

TEST(GeoPix_CylindricalLinesTest, RhumbAreaWithSomeEdgesPicture)
{
    CGeoPix_MercatorWGS84 view;
    view.SetSize(Size{600, 600});
    view.SetDisplayScale(20'000'000, kCentre);
    view.SetPosition(CGeoPoint(49.0, -1.0), kCentre);
    geo::CGeoArea_Rhumb area({CGeoPoint(48.0, -6.0), CGeoPoint(52.5, -5.0), CGeoPoint(51.0, 3.0),
                              CGeoPoint(47.5, 4.0), CGeoPoint(46.0, -1.0)});
    // arcs[i] joins vertex i to the next one, so these two lines hide 1-2 and 3-4. The fill is not
    // affected; only the outline gets gaps.
    area.arcs[1].edgeVisible = false;
    area.arcs[3].edgeVisible = false;
    CPixelPolygons polygons;
    CPixelPolyLines edges;
    ASSERT_TRUE(view.AreaRhumbWithEdges(polygons, edges, area));
    // Drawn: 4-0, 0-1 and 2-3. The outline starts at the first point after
    // vertex 4, so 4-0 is drawn from there on with 0-1, 2-3 alone, and the
    // start of 4-0 last when the ring closes.
    EXPECT_EQ(edges.m_counts.size(), 3u);
    vctest::CViewPicture picture(600, 600);
    picture.Fill(polygons, 0xFFB0D8FF);
    picture.Draw(edges, 0xFFC00000, 3.0f);
    ExpectLikeReference(picture, "mercator_rhumb_area_some_edges");
}

} // namespace
