/*
 * Checks how CGeoPix_Image turns geographic lines and areas into clipped pixel poly-lines and
 * polygons. The tests write a small chart to a temporary folder or build a panel in memory, set up
 * a mapping for one view of it, and project shapes through that mapping, often from positions
 * picked by pixel. Results are compared with a densely sampled true course, with the mapping's own
 * clip boxes, or with pixels worked out from the chart's scale. The last test also paints the
 * shapes and saves the pictures below QV_BINARY_DIR.
 */
#include <ras/GeoPix_Image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine_Cylindrical.h>
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Palette.h>
#include <plat/gdi/Pen.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDraw.h>

#include <qvtest/vc/VectorChartTestGeometry.h>
#include <qvtest/ras/GeoPixImageSupport.h>
#include "RasTestSupport.h"

namespace {

using geo::CPixelPolyLines;
using plat::gdi::PointF;
using plat::gdi::RectL;
using pvc::CGeoPoint;
using ras::CChartData;
using ras::CGeoPix_Image;

// Distance of a pixel from the poly-line through the points.
double LinesTestDistance(const PointF& p, const std::vector<PointF>& line)
{
    // Fewer than two points leave 1e300 as the result, so an empty reference line fails a
    // tolerance check instead of passing it.
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double ax = line[i].X, ay = line[i].Y, bx = line[i + 1].X, by = line[i + 1].Y;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        // t places the foot of the perpendicular, 0 at the segment's start and 1 at its end. Two
        // equal points give len2 = 0; t = 0 then avoids the division. For (0,0) to (10,0) and the
        // pixel (13,4), t = 1.3 is clamped to 1 and the distance is hypot(3,4) = 5, measured to
        // the end point.
        double t = len2 > 0 ? ((p.X - ax) * dx + (p.Y - ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.X - (ax + t * dx), p.Y - (ay + t * dy)));
    }
    return best;
}

// The line's own positions, 1000 of them, through the mapping.
std::vector<PointF> LinesTestTruePixels(const CGeoPix_Image& map, const geo::CGeoLine& line)
{
    const CGeoPoint a = line.Point1();
    const pvc::CBrg bearing = line.Bearing(a, line.Point2());
    const pvc::CDistance length = line.Length(a, line.Point2());
    std::vector<PointF> pixels;
    // Both ends are included. A 500 km line gets a sample each 0.5 km, half a pixel on the 1 km
    // chart, fine enough to judge errors of 2 pixels.
    for (int i = 0; i <= 1000; ++i) {
        PointF p{};
        // PointTestNone gives a pixel outside the view too, so the reference line stays whole
        // where the poly-line under test is clipped.
        map.Point(p, line.InitandCalculateEnd(a, bearing, length * (i / 1000.0)), geo::CGeoPix::PointTestNone);
        pixels.push_back(p);
    }
    return pixels;
}

// Holds the temporary registry and folder of one test, with helpers to write a chart, map a panel
// and find the position under a pixel. Members are built before the constructor body and destroyed
// after the destructor body, so the application key is set and cleared while m_registry exists.
class GeoPixImageLines : public testing::Test {
protected:
    GeoPixImageLines() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasGeoPixImageLinesTest"); }
    ~GeoPixImageLines() override { qvx::SetApplicationRegistryKey(L""); }

    // 500 x 300 pixels of 1 km from 50.5 N 1.25 W (the bottom-left corner),
    // with an inset panel at pixels 100..200.
    std::unique_ptr<CChartData> WideChart(const std::wstring& name)
    {
        rastest::CMappedChart written(name, m_folder.Wide(""), 50.5, -1.25, 0.0);
        // Pixels of 0.2 mm at 1:5,000,000 cover 0.0002 m x 5,000,000 = 1000 m. The scale and the
        // inset have to be set before Create writes the chart.
        written.linearScale = 5000000.0;
        written.WithInset();
        // The ASSERT macros return without a value and would not compile in a function that
        // returns one.
        EXPECT_TRUE(written.Create());
        return std::make_unique<CChartData>(m_folder.Wide(""), name);
    }
    static std::unique_ptr<CGeoPix_Image> Map(const ras::CChartPanelGeometry& panel, const RectL& view)
    {
        auto map = std::make_unique<CGeoPix_Image>(panel, 6);
        map->SetFullSize(true);
        map->SetClipMargin(20);
        // 256 is one to one, so view pixels and chart pixels have the same numbers.
        map->SetMagnify(256);
        map->SetViewRect(view);
        return map;
    }
    CGeoPoint PositionOf(const CGeoPix_Image& map, PointF pixel) const
    {
        CGeoPoint p;
        // The returned flag is not used: a pixel outside the view or inside the inset still yields
        // its position, and one test asks for pixels such as (-100, -100).
        map.GeoPointFromPixelPoint(p, pixel);
        return p;
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(GeoPixImageLines, GreatCircleAndRhumbLinesStayWithinTwoPixelsOnBothPanels)
{
    const auto chart = WideChart(L"ACC");
    const auto main = Map(chart->m_panels[0], RectL{0, 0, 500, 300});
    const auto inset = Map(chart->m_panels[1], RectL{0, 0, 500, 300});
    const CGeoPoint from = PositionOf(*main, PointF{20, 250});
    const CGeoPoint to = PositionOf(*main, PointF{480, 50});
    const geo::CGeoLine_GreatCircle greatCircle(from, to);
    const geo::CGeoLine_Rhumb rhumb(from, to);
    for (const geo::CGeoLine* line : {static_cast<const geo::CGeoLine*>(&greatCircle), static_cast<const geo::CGeoLine*>(&rhumb)}) {
        for (const CGeoPix_Image* map : {main.get(), inset.get()}) {
            CPixelPolyLines lines;
            ASSERT_TRUE(map->Line(lines, *line));
            ASSERT_EQ(lines.m_counts.size(), 1u);
            const std::vector<PointF> truth = LinesTestTruePixels(*map, *line);
            double worst = 0.0;
            for (size_t i = 0; i + 1 < lines.m_points.size(); ++i) {
                const PointF& a = lines.m_points[i];
                const PointF& b = lines.m_points[i + 1];
                // Points between the vertices are tested too, because a chord strays furthest from
                // the curve away from its ends. t = 1 is the next segment's t = 0.
                for (double t : {0.0, 0.25, 0.5, 0.75}) {
                    const PointF p{float(a.X + t * (b.X - a.X)), float(a.Y + t * (b.Y - a.Y))};
                    worst = std::max(worst, LinesTestDistance(p, truth));
                }
            }
            EXPECT_LT(worst, 2.0);
            // A single split gives 3 points, so more than 3 means the line was split again. No
            // least number is set for the smaller inset.
            if (map == main.get()) {
                EXPECT_GT(lines.m_points.size(), 3u) << "the curvature shows";
            }
            // The poly-line runs to the clip rectangle of the panel's view.
            const plat::gdi::RectF box = lines.BoundingRect();
            EXPECT_GE(box.X, map->VisibleBox().rect.left - 0.01f);
            EXPECT_LE(box.X + box.Width, map->VisibleBox().rect.right + 0.01f);
        }
    }

    // 10,000 nautical miles: the subdivision's budget bounds the points.
    const geo::CGeoLine_GreatCircle long_(from, pvc::CBrg(60.0), pvc::CDistance(10000.0, pvc::DistanceUnits::NauticalMiles));
    CPixelPolyLines lines;
    EXPECT_TRUE(main->Line(lines, long_));
    EXPECT_LT(lines.m_points.size(), 2000u);
}

TEST_F(GeoPixImageLines, ShortCurvedLinesAreSplitOnceAndStraightLinesAreNot)
{
    const auto chart = WideChart(L"SHT");
    const auto main = Map(chart->m_panels[0], RectL{0, 0, 500, 300});
    const CGeoPoint a = PositionOf(*main, PointF{250, 150});
    const CGeoPoint b = PositionOf(*main, PointF{255, 153});
    CPixelPolyLines lines;
    ASSERT_TRUE(main->Line(lines, geo::CGeoLine_GreatCircle(a, b)));
    EXPECT_EQ(lines.m_points.size(), 3u) << "split at the midpoint although only 6 pixels long";
    // lines still holds the three great-circle points here; getting 2 and not 5 shows that Line
    // replaces earlier content.
    ASSERT_TRUE(main->Line(lines, geo::CGeoLine_Cylindrical(a, b)));
    EXPECT_EQ(lines.m_points.size(), 2u);
    // Selector 1 clips to the outline box: the same as the visible box here.
    CPixelPolyLines outlineLines;
    ASSERT_TRUE(main->Line(outlineLines, geo::CGeoLine_GreatCircle(a, b), 1));
    EXPECT_EQ(outlineLines.m_points.size(), 3u);
}

// The two ends are neighbours on the ground, but unwrapped around the chart one lies far east and
// the other far west. Joined in pixels, they would give a stroke across the whole view.
TEST_F(GeoPixImageLines, NothingIsDrawnAcrossTheMeridianOppositeTheChart)
{
    const auto chart = WideChart(L"OPP");
    const auto map = Map(chart->m_panels[0], RectL{0, 0, 500, 300});
    const int64_t R = map->ReferencePosition().lon;
    // The sign of R decides whether half a turn is added or taken away, which keeps the result
    // within 180 degrees. R = 20,000,000 (2 degrees east) would give -178.
    const double opposite = (R > 0 ? R - 1800000000 : R + 1800000000) / 1e7;
    // Raw longitudes 8 units apart on either side of the opposite meridian.
    const CGeoPoint west(50.6, opposite - 4e-7);
    const CGeoPoint east(50.7, opposite + 4e-7);
    CPixelPolyLines lines;
    EXPECT_FALSE(map->Line(lines, geo::CGeoLine_GreatCircle(west, east)));
    EXPECT_TRUE(lines.m_points.empty());
    EXPECT_FALSE(map->Line(lines, geo::CGeoLine_Cylindrical(west, east)));
    EXPECT_TRUE(lines.m_counts.empty());
}

TEST_F(GeoPixImageLines, VectorChartLineAcrossTheOppositeMeridianBecomesTwoPieces)
{
    // A panel from 170 W to 170 E (0.2 degree pixels): the reference
    // longitude is 0 and its opposite meridian 180 lies inside the clip box.
    const ras::CChartPanelGeometry panel = rastest::LinearPanel(70.0, -170.0, 720.0, 1700, 150, 1000000);
    const auto map = Map(panel, RectL{0, 0, 1700, 150});
    ASSERT_EQ(map->ReferencePosition().lon, 0);
    vctest::CPositionsLine line({pvc::CGeoPos(pvc::LatToUnits(60.0), pvc::LonToUnits(160.0)),
                                 pvc::CGeoPos(pvc::LatToUnits(60.0), pvc::LonToUnits(175.0)),
                                 pvc::CGeoPos(pvc::LatToUnits(60.0), pvc::LonToUnits(-175.0)),
                                 pvc::CGeoPos(pvc::LatToUnits(60.0), pvc::LonToUnits(-160.0))});
    CPixelPolyLines lines;
    ASSERT_TRUE(map->ProjectVectorChartLine(lines, line));
    // The pieces share one point array and m_counts holds their lengths in order: the first ends
    // at index m_counts[0] - 1 and the second starts at m_counts[0].
    ASSERT_EQ(lines.m_counts.size(), 2u);
    const ras::CGeoPix_Image::CClipBox& box = map->VisibleBox();
    PointF eastEdge{}, westEdge{};
    map->Point(eastEdge, CGeoPoint(60.0, box.geo.LonE()), geo::CGeoPix::PointTestNone);
    map->Point(westEdge, CGeoPoint(60.0, box.geo.LonW()), geo::CGeoPix::PointTestNone);
    // 160 E is 330 degrees east of the panel's left side at 170 W, and 330 / 0.2 = 1650. Likewise
    // 160 W gives 10 / 0.2 = 50, and 60 N gives Y = (70 - 60) / 0.2 = 50.
    EXPECT_NEAR(lines.m_points.front().X, 1650, 0.01) << "160 E";
    EXPECT_NEAR(lines.m_points[size_t(lines.m_counts[0]) - 1].X, eastEdge.X, 0.01) << "cut at the east edge";
    EXPECT_NEAR(lines.m_points[size_t(lines.m_counts[0])].X, westEdge.X, 0.01) << "resumed at the west edge";
    EXPECT_NEAR(lines.m_points.back().X, 50, 0.01) << "160 W";
    for (const PointF& p : lines.m_points)
        EXPECT_NEAR(p.Y, 50, 0.01);
}

TEST_F(GeoPixImageLines, AreasEnclosingTheViewFillItAndDisjointAreasGiveNothing)
{
    const auto chart = WideChart(L"ENC");
    const auto map = Map(chart->m_panels[0], RectL{0, 0, 500, 300});
    const std::vector<CGeoPoint> around = {CGeoPoint(40.0, -20.0), CGeoPoint(60.0, -20.0), CGeoPoint(60.0, 20.0),
                                           CGeoPoint(40.0, 20.0)};
    const auto boundsOf = [](const CPixelPolygons& polygons) { return polygons.BoundingRect(); };
    CPixelPolygons polygons;
    ASSERT_TRUE(map->AreaRhumb(polygons, geo::CGeoArea_Rhumb(around)));
    const RectL area = map->VisibleBox().rect;
    // BoundingRect gives position and size while the box holds its four sides, hence the
    // subtractions. polygons is reused from call to call, so each call has to replace the previous
    // result.
    EXPECT_EQ(boundsOf(polygons), (plat::gdi::Rect{area.left, area.top, area.right - area.left, area.bottom - area.top}));
    ASSERT_TRUE(map->AreaParametric(polygons, geo::CGeoArea_Parametric::FromPoints(around)));
    EXPECT_EQ(boundsOf(polygons), (plat::gdi::Rect{area.left, area.top, area.right - area.left, area.bottom - area.top}));

    // A vector chart area around the view, no edge in sight: the crossing
    // counters make the view rectangle.
    std::vector<pvc::CGeoPos> ring;
    for (const CGeoPoint& p : around)
        ring.push_back(p.ToPos());
    vctest::CPositionsArea vectorArea(ring);
    ASSERT_TRUE(map->ProjectVectorChartArea(polygons, vectorArea));
    // For vector chart areas the expected rectangle is the tight box, not the visible box used
    // above.
    const RectL tight = map->TightBox().rect;
    EXPECT_EQ(boundsOf(polygons), (plat::gdi::Rect{tight.left, tight.top, tight.right - tight.left, tight.bottom - tight.top}));

    const std::vector<CGeoPoint> far = {CGeoPoint(10.0, 10.0), CGeoPoint(11.0, 10.0), CGeoPoint(11.0, 11.0),
                                        CGeoPoint(10.0, 11.0)};
    CPixelPolyLines edges;
    // The planted point shows whether a call that finds nothing still empties its outputs.
    // polygons enters the call filled as well, with the rectangle of the vector chart area.
    edges.m_points.push_back(PointF{1, 1});
    edges.m_counts.push_back(1);
    EXPECT_FALSE(map->AreaParametricWithEdges(polygons, edges, geo::CGeoArea_Parametric::FromPoints(far)));
    EXPECT_TRUE(polygons.m_points.empty());
    EXPECT_TRUE(edges.m_points.empty());
    EXPECT_FALSE(map->AreaRhumbWithEdges(polygons, edges, geo::CGeoArea_Rhumb(far)));
    EXPECT_FALSE(map->AreaCylindricalWithEdges(polygons, edges, geo::CGeoArea_Cylindrical(far)));
    EXPECT_FALSE(map->AreaCylindrical(polygons, geo::CGeoArea_Cylindrical(far)));
    std::vector<pvc::CGeoPos> farRing;
    for (const CGeoPoint& p : far)
        farRing.push_back(p.ToPos());
    vctest::CPositionsArea farArea(farRing);
    EXPECT_FALSE(map->ProjectVectorChartAreaWithEdges(polygons, edges, farArea));
    EXPECT_TRUE(polygons.m_points.empty());
    EXPECT_TRUE(edges.m_points.empty());
}

TEST_F(GeoPixImageLines, AreaEdgesFollowTheFlaggedEdgesOnly)
{
    const auto chart = WideChart(L"EDG");
    const auto map = Map(chart->m_panels[0], RectL{0, 0, 500, 300});
    // A square inside the view; its north (0 to 1) and east (1 to 2) edges
    // flagged. Corners on whole 1e-7 degree units, so that the area's own
    // bounding rectangle holds them exactly.
    std::vector<CGeoPoint> corners;
    for (const PointF pixel : {PointF{100, 50}, PointF{400, 50}, PointF{400, 250}, PointF{100, 250}})
        corners.push_back(CGeoPoint::FromPos(PositionOf(*map, pixel).ToPos()));
    geo::CGeoArea_Rhumb rhumb(corners);
    // The same two flags are given in three forms: a member of each arc, a setter by index, and
    // for the parametric area a list of edge numbers.
    for (size_t i = 0; i < rhumb.arcs.size(); ++i)
        rhumb.arcs[i].edgeVisible = i < 2;
    geo::CGeoArea_Cylindrical cylindrical(corners);
    for (size_t i = 0; i < corners.size(); ++i)
        cylindrical.SetEdgeFlag(i, i < 2);
    geo::CGeoArea_Parametric parametric;
    parametric.Build(corners, {}, {0, 1});

    CPixelPolygons polygons[3];
    CPixelPolyLines edges[3];
    ASSERT_TRUE(map->AreaRhumbWithEdges(polygons[0], edges[0], rhumb));
    ASSERT_TRUE(map->AreaCylindricalWithEdges(polygons[1], edges[1], cylindrical));
    ASSERT_TRUE(map->AreaParametricWithEdges(polygons[2], edges[2], parametric));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const plat::gdi::Rect box = polygons[k].BoundingRect();
        EXPECT_NEAR(box.X, 100, 2);
        EXPECT_NEAR(box.Y, 50, 2);
        EXPECT_NEAR(box.X + box.Width, 400, 2);
        EXPECT_NEAR(box.Y + box.Height, 250, 2);
        ASSERT_FALSE(edges[k].m_points.empty());
        // Within 3 pixels: the great-circle edge bows 2 pixels north of the
        // parallel over its 500 km.
        bool northSeen = false, eastSeen = false;
        // Each point has to lie on a flagged edge, give or take 2 pixels past its corners. A point
        // on the west side, such as (100, 150), meets neither condition and fails.
        for (const PointF& p : edges[k].m_points) {
            const bool north = std::fabs(p.Y - 50) < 3.0 && p.X > 98 && p.X < 402;
            const bool east = std::fabs(p.X - 400) < 1.5 && p.Y > 48 && p.Y < 252;
            EXPECT_TRUE(north || east) << p.X << ", " << p.Y;
            // The flagged edges meet at (400, 50). Points near the far end of each, X < 110 and Y
            // > 240, show that neither edge was cut short.
            northSeen = northSeen || (north && p.X < 110);
            eastSeen = eastSeen || (east && p.Y > 240);
        }
        EXPECT_TRUE(northSeen && eastSeen) << "both flagged edges, end to end";
        // The counts must add up to the number of points, or walking the pieces would leave points
        // over or run past the array.
        int32_t total = 0;
        for (int32_t n : edges[k].m_counts)
            total += n;
        EXPECT_EQ(size_t(total), edges[k].m_points.size());
    }
    // Without edge output the same polygons come back.
    CPixelPolygons plain;
    ASSERT_TRUE(map->AreaRhumb(plain, rhumb));
    EXPECT_EQ(plain.BoundingRect(), polygons[0].BoundingRect());

    // A vector chart area over the west half of the view: its outline comes
    // back as the pieces along the clip border.
    std::vector<pvc::CGeoPos> ring = {PositionOf(*map, PointF{-100, -100}).ToPos(), PositionOf(*map, PointF{250, -100}).ToPos(),
                                      PositionOf(*map, PointF{250, 400}).ToPos(), PositionOf(*map, PointF{-100, 400}).ToPos()};
    vctest::CPositionsArea half(ring);
    CPixelPolygons halfPolygons;
    CPixelPolyLines border;
    ASSERT_TRUE(map->ProjectVectorChartAreaWithEdges(halfPolygons, border, half));
    const RectL tight = map->TightBox().rect;
    ASSERT_FALSE(border.m_points.empty());
    // The vertices are tested, not the segments between them. A side at X = 250 would also meet
    // this, with its ends on the top and bottom of the box.
    for (const PointF& p : border.m_points) {
        const bool onBorder = std::fabs(p.X - tight.left) < 0.5 || std::fabs(p.X - tight.right) < 0.5 ||
                              std::fabs(p.Y - tight.top) < 0.5 || std::fabs(p.Y - tight.bottom) < 0.5;
        EXPECT_TRUE(onBorder) << p.X << ", " << p.Y;
    }
}

// Pictures to look at: the chart's tiles with lines and areas on top.
TEST_F(GeoPixImageLines, PicturesOfLinesAndAreasOnTheChart)
{
    const auto chart = WideChart(L"PIC");
    const auto map = Map(chart->m_panels[0], RectL{0, 0, 500, 300});
    auto palette = chart->CreatePalette();
    ASSERT_NE(palette, nullptr);
    // The tiles get the same view as the mapping, 500 x 300 at 256 from (0, 0), so projected
    // shapes land on the matching chart pixels.
    ras::CChartDraw tiles(*chart, true);
    tiles.Prepare(ras::SDisplayParams{}, palette.get());
    tiles.SetMagnify(256);
    tiles.SetViewSize(500, 300);
    tiles.ScrollTo(0, 0);

    const CGeoPoint a = PositionOf(*map, PointF{20, 280});
    const CGeoPoint b = PositionOf(*map, PointF{480, 20});
    CPixelPolyLines gc, rl, ringEdges, boxEdges, rhumbEdges;
    CPixelPolygons ring, box, rhumbArea;
    map->Line(gc, geo::CGeoLine_GreatCircle(a, b));
    map->Line(rl, geo::CGeoLine_Rhumb(PositionOf(*map, PointF{20, 20}), PositionOf(*map, PointF{480, 280})));
    const CGeoPoint centre = PositionOf(*map, PointF{250, 150});
    // A range ring of 40 nautical miles as a 72-gon of great-circle arcs,
    // clockwise (the inside on the right).
    std::vector<CGeoPoint> circle;
    // This line has no length of its own; it serves to calculate great-circle end points from a
    // centre, a bearing and a distance. 72 steps of 5 degrees make one full turn, starting at
    // north.
    const geo::CGeoLine_GreatCircle spoke(centre, centre);
    for (int k = 0; k < 72; ++k)
        circle.push_back(spoke.InitandCalculateEnd(centre, pvc::CBrg(k * 5.0), pvc::CDistance(40.0, pvc::DistanceUnits::NauticalMiles)));
    const auto rangeRing = geo::CGeoArea_Parametric::FromPoints(circle);
    map->AreaParametricWithEdges(ring, ringEdges, rangeRing);
    map->AreaCylindricalWithEdges(box, boxEdges,
                                  geo::CGeoArea_Cylindrical({PositionOf(*map, PointF{300, 40}), PositionOf(*map, PointF{460, 40}),
                                                             PositionOf(*map, PointF{460, 120}), PositionOf(*map, PointF{300, 120})}));
    geo::CGeoArea_Rhumb rhumb({PositionOf(*map, PointF{40, 160}), PositionOf(*map, PointF{200, 180}),
                               PositionOf(*map, PointF{180, 280}), PositionOf(*map, PointF{60, 270})});
    // Edges 0 and 2 are opposite sides without a common corner, so they have to come back as two
    // separate pieces.
    for (size_t i = 0; i < rhumb.arcs.size(); ++i)
        rhumb.arcs[i].edgeVisible = i % 2 == 0;
    map->AreaRhumbWithEdges(rhumbArea, rhumbEdges, rhumb);

    plat::gdi::Bitmap bitmap(500, 300, plat::gdi::PixelFormat::Rgb32);
    {
        // The block destroys the Graphics first and then the device context, both before the
        // bitmap is saved.
        auto dc = plat::gdi::DeviceContext::ForBitmap(bitmap);
        const plat::gdi::LogicalPalette logical = palette->MakeLogicalPalette();
        plat::gdi::SelectPalette(*dc, &logical, false);
        plat::gdi::Graphics g(*dc);
        g.Clear(0xFFFFFFFF);
        tiles.Draw(g);
        // Colours are ARGB. The fills have alpha 0x60, about 38 percent, and let the tiles show
        // through; the opaque lines come last so that no fill tints them.
        ring.Fill(g, plat::gdi::SolidBrush(0x6000C000));
        box.Fill(g, plat::gdi::SolidBrush(0x600000FF));
        rhumbArea.Fill(g, plat::gdi::SolidBrush(0x60FF8000));
        ringEdges.Draw(g, plat::gdi::Pen(0xFF008000, 2.0f));
        boxEdges.Draw(g, plat::gdi::Pen(0xFF0000C0, 2.0f));
        rhumbEdges.Draw(g, plat::gdi::Pen(0xFFFF6000, 3.0f));
        gc.Draw(g, plat::gdi::Pen(0xFFFF0000, 2.0f));
        rl.Draw(g, plat::gdi::Pen(0xFFFF00FF, 2.0f));
    }
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "pictures" / "ras";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(bitmap.SavePng((folder / "geopix_image_lines_areas.png").string()), plat::gdi::Status::Ok);
    // 40 nautical miles are 74.08 km, or about 74 pixels, which makes the ring about 148 pixels
    // wide.
    EXPECT_NEAR(ring.BoundingRect().Width, 2 * 74, 5) << "40 nautical miles either side at about 1 km a pixel";
    EXPECT_FALSE(box.m_points.empty());
    EXPECT_EQ(rhumbEdges.m_counts.size(), 2u) << "two flagged edges apart";

    // Near 180: a line and an area across 180 on a chart ending 0.1 degree
    // short of it (178.5 E to 179.9 E); nothing runs back across the view.
    rastest::CMappedChart near(L"P180", m_folder.Wide(""), 50.0, 178.5, 0.0);
    // At 1:1,000,000 a pixel is 200 m, so 500 pixels cover 100 km, about 1.4 degrees of longitude
    // at 50 N.
    near.linearScale = 1000000.0;
    ASSERT_TRUE(near.Create());
    const CChartData nearChart(m_folder.Wide(""), L"P180");
    const auto nearMap = Map(nearChart.m_panels[0], RectL{0, 0, 500, 300});
    const CGeoPoint west = PositionOf(*nearMap, PointF{300, 150});
    // The longitude changes sign although the point is only a little further east, at 180.1
    // degrees counted on. Taken as it stands, -179.9 would lie far to the west and pull the line
    // back across the view.
    const CGeoPoint over(west.Lat(), -179.9);
    CPixelPolyLines cross;
    nearMap->Line(cross, geo::CGeoLine_GreatCircle(west, over));
    CPixelPolygons overArea;
    CPixelPolyLines overEdges;
    nearMap->AreaRhumbWithEdges(overArea, overEdges,
                                geo::CGeoArea_Rhumb({CGeoPoint(west.Lat() + 0.1, 179.7), CGeoPoint(west.Lat() + 0.1, -179.8),
                                                     CGeoPoint(west.Lat() - 0.1, -179.8), CGeoPoint(west.Lat() - 0.1, 179.7)}));
    EXPECT_FALSE(overArea.m_points.empty());
    // The area's west side at 179.7 E lies 1.2 degrees into a chart of 1.4, near pixel 1.2 / 1.4 x
    // 500 = 429. Wrapping to the west would put X below 400.
    EXPECT_GE(overArea.BoundingRect().X, 400) << "the area's west part only, up to the clip edge";
    const plat::gdi::RectF span = cross.BoundingRect();
    EXPECT_GE(span.X, 299.0f) << "from the start eastwards only";
    plat::gdi::Bitmap picture(500, 300, plat::gdi::PixelFormat::Rgb32);
    {
        auto dc = plat::gdi::DeviceContext::ForBitmap(picture);
        plat::gdi::Graphics g(*dc);
        g.Clear(0xFFFFFFFF);
        overArea.Fill(g, plat::gdi::SolidBrush(0x600000FF));
        overEdges.Draw(g, plat::gdi::Pen(0xFF0000C0, 2.0f));
        cross.Draw(g, plat::gdi::Pen(0xFFFF0000, 2.0f));
    }
    EXPECT_EQ(picture.SavePng((folder / "geopix_image_near_180.png").string()), plat::gdi::Status::Ok);
}

} // namespace
