/*
 * Checks the tangent-plane chart view by projecting known positions to pixels and comparing them
 * with reference stereographic coordinates, expected rectangles and stored pictures. Most tests
 * get their view from one helper that sets the scale and then pins a position on the shared centre
 * pixel, which the expectations read as 500, 500. From there they go from positions to pixels,
 * back from pixels to positions, or through the line and area projections that fill flat point
 * lists with a count per line. The later tests cover clipping at the view's edge, the splitting of
 * curved sides and whole polar drawings.
 */
#include <qvtest/vc/VectorChartTestGeometry.h>
#include "ViewPicture.h"

#include <vc/GeoPix_Tan.h>

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine_Cylindrical.h>
#include <geo/GeoLine_GreatCircle.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ViewTestSupport.h"

namespace {

using geo::CPixelPolyLines;
using plat::gdi::Point;
using plat::gdi::PointF;
using plat::gdi::RectL;
using plat::gdi::Size;
using pvc::CBrg;
using pvc::CDistance;
using pvc::CGeoPoint;
using pvc::CGeoPos;
using pvc::CGeoRect;
using vc::CGeoPix_Tan;
using vctest::CPositionsArea;
using vctest::CPositionsLine;

using viewtest::kCentre;

using viewtest::Pos;

// Both setters take the pixel that stays in place, so with kCentre twice the given position ends
// up on that pixel whatever the scale. The view is returned by value, and each test changes its
// own copy.
CGeoPix_Tan TanView(double lat, double lon, uint32_t scale)
{
    CGeoPix_Tan view;
    view.SetDisplayScale(scale, kCentre);
    view.SetPosition(CGeoPoint(lat, lon), kCentre);
    return view;
}

// With the pole on the centre pixel, longitude becomes a direction on the screen: 0 points down
// and 90 east points right. All meridians meet inside the view, so the extent must cover the full
// -180 to 180 and reach up to exactly 90 north. The view refuses longitude scale mode 1 and has to
// stay in mode 0 afterwards.
TEST(GeoPix_TanTest, NorthPoleCentredView)
{
    CGeoPix_Tan view = TanView(90.0, 0.0, 1'000'000);
    PointF p;
    EXPECT_TRUE(view.PointPos(p, Pos(90.0, 0.0)));
    EXPECT_NEAR(p.X, 500.0, 1e-3);
    EXPECT_NEAR(p.Y, 500.0, 1e-3);
    view.PointPos(p, Pos(89.8, 0.0));
    EXPECT_NEAR(p.X, 500.0, 1e-3) << "the prime meridian runs straight down";
    EXPECT_GT(p.Y, 600.0);
    view.PointPos(p, Pos(89.8, 90.0));
    EXPECT_NEAR(p.Y, 500.0, 1e-3) << "90 east to the right";
    EXPECT_GT(p.X, 600.0);
    const CGeoRect extent = view.Extent();
    EXPECT_EQ(extent.latN, pvc::Units90);
    EXPECT_EQ(extent.lonW, -pvc::Units180);
    EXPECT_EQ(extent.lonE, pvc::Units180);
    EXPECT_LT(extent.LatS(), 89.2);
    EXPECT_GT(extent.LatS(), 88.5);
    EXPECT_FALSE(view.SetLongitudeScaleMode(1));
    EXPECT_EQ(view.LongitudeScaleMode(), 0);
}

// On a unit sphere the reference projection puts a point c degrees from the centre at radius 2
// tan(c/2). For 89.5 north seen from the pole, c is 0.5 degrees and the radius 0.0087267, as in
// the first row. Multiplying by half of PlaneScale gives pixels, so the pixel radius is PlaneScale
// times tan(c/2).
TEST(GeoPix_TanTest, PixelOffsetsAreHalfThePlaneScaleTimesProjStereographic)
{
    struct Row {
        double centreLat, centreLon;
        double lat, lon;
        double x, y;   // proj +proj=stere +R=1
    };
    // printf '0 89.5\n90 89.5\n-135 89.2\n45 89.9\n170 89.4\n' | proj -f '%.12f' +proj=stere +lat_0=90 +lon_0=0 +R=1
    // printf '10 60\n10.5 60.3\n9.2 59.6\n11 60.5\n9.5 60.7\n' | proj -f '%.12f' +proj=stere +lat_0=60 +lon_0=10 +R=1
    const Row rows[] = {
        {90, 0, 89.5, 0, 0.000000000000, -0.008726701641},
        {90, 0, 89.5, 90, 0.008726701641, -0.000000000000},
        {90, 0, 89.2, -135, -0.009873233600, 0.009873233600},
        {90, 0, 89.9, 45, 0.001234134463, -0.001234134463},
        {90, 0, 89.4, 170, 0.001818456082, 0.010312976919},
        {60, 10, 60.0, 10.0, 0.0, 0.0},
        {60, 10, 60.3, 10.5, 0.004323687684, 0.005252362646},
        {60, 10, 59.6, 9.2, -0.007065507892, -0.006938712716},
        {60, 10, 60.5, 11.0, 0.008594300872, 0.008791818325},
        {60, 10, 60.7, 9.5, -0.004270792599, 0.012233652004},
    };
    for (const Row& row : rows) {
        const CGeoPix_Tan view = TanView(row.centreLat, row.centreLon, 1'000'000);
        const double half = view.PlaneScale() / 2.0;
        PointF p;
        view.PointPos(p, Pos(row.lat, row.lon));
        EXPECT_NEAR(p.X - 500.0, half * row.x, 1e-3) << row.lat << " " << row.lon;
        // The sign flips because the reference y grows upwards while pixel Y grows downwards. The
        // first row has y = -0.0087, so its pixel lies below the centre.
        EXPECT_NEAR(p.Y - 500.0, -half * row.y, 1e-3) << row.lat << " " << row.lon;
    }
}

TEST(GeoPix_TanTest, PlaneScaleAndTheFarHemisphere)
{
    CGeoPix_Tan view;
    // The expression reduces to 1852 * 60 * 180 / pi, the sphere's radius in metres when a minute
    // of arc is 1852 m. The view is freshly constructed here, so this also pins the scale it
    // starts with.
    EXPECT_NEAR(view.PlaneScale(), 2.0 / (2.0 / 1852.0 / 60.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(view.PlaneScale(), 6'366'707, 1.0);

    // The antipode lands on the centre pixel; everything beyond 120 degrees
    // stays within the finite disc.
    view.SetPosition(CGeoPoint(30.0, 20.0), kCentre);
    PointF p;
    view.PointPos(p, Pos(-30.0, -160.0));
    EXPECT_NEAR(p.X, 500.0, 1e-3);
    EXPECT_NEAR(p.Y, 500.0, 1e-3);
    for (const double away : {120.0, 135.0, 150.0, 179.0}) {
        // The distance is given as degrees times 60 minutes times 1852 m, so 120.0 puts the end of
        // the ray 120 degrees of arc from the centre.
        const geo::CGeoLine_GreatCircle ray(CGeoPoint(30.0, 20.0), CBrg(70.0), CDistance::Metres(away * 60.0 * 1852.0));
        view.PointPos(p, ray.Point2().ToPos());
        // In units of PlaneScale the plain projection gives tan(60) = 1.73 at 120 degrees but
        // tan(75) = 3.73 at 150. The limit of 1.8 lets the first through and holds only if the
        // view pulls the farther points in.
        EXPECT_LE(std::hypot(p.X - 500.0, p.Y - 500.0), view.PlaneScale() * 1.8) << away;
    }

    // A pixel beyond the near hemisphere still names a position.
    CGeoPos pos;
    // An offset of 7,000,000 pixels against a PlaneScale of 6,366,707 means tan(c/2) = 1.10, so c
    // is about 95 degrees, just past the near hemisphere. The false result reports that, yet the
    // position is still filled in, so callers must not read false as "nothing written".
    EXPECT_FALSE(view.PixelToGeoPos(pos, PointF{500.0f + 7e6f, 500.0f}));
    EXPECT_FALSE(pos.IsUndefined());
    EXPECT_LE(std::abs(pos.lat), pvc::Units90);
}

// This view accepts and remembers a direction of up, but its picture stays north up. The up vector
// keeps pointing to smaller Y with length 10000, and a projected position gives exactly the same
// pixel before and after.
TEST(GeoPix_TanTest, DirectionOfUpMovesNoPixel)
{
    CGeoPix_Tan view = TanView(70.0, -20.0, 200'000);
    PointF before;
    view.PointPos(before, Pos(70.3, -19.5));
    ASSERT_TRUE(view.SetDirectionOfUp(CBrg(90.0), kCentre));
    EXPECT_DOUBLE_EQ(view.DirectionOfUp().Degrees(), 90.0);
    EXPECT_NEAR(view.UpVector().X, 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(view.UpVector().Y, -10000.0f);
    PointF after;
    view.PointPos(after, Pos(70.3, -19.5));
    EXPECT_EQ(after, before);
}

TEST(GeoPix_TanTest, PixelRectangleOfAGeographicRectangle)
{
    // The rectangle spans one degree of latitude and 1.6 degrees of longitude around the centre,
    // so its sides project to slanted or curved lines and no single corner gives the box.
    const CGeoPix_Tan view = TanView(60.0, 10.0, 1'000'000);
    const CGeoRect rect = CGeoRect::FromAngles(60.5, 59.5, 10.8, 9.2);
    RectL first, second;
    ASSERT_TRUE(view.PixelRectsFromGeoRect(first, second, rect, 0));
    const Point corners[4] = {view.PointFromPosTruncated({rect.latN, rect.lonW}),
                              view.PointFromPosTruncated({rect.latN, rect.lonE}),
                              view.PointFromPosTruncated({rect.latS, rect.lonE}),
                              view.PointFromPosTruncated({rect.latS, rect.lonW})};
    int maxX = corners[0].X, maxY = corners[0].Y, minX = corners[0].X, minY = corners[0].Y;
    for (const Point& c : corners) {
        maxX = std::max(maxX, c.X);
        maxY = std::max(maxY, c.Y);
        minX = std::min(minX, c.X);
        minY = std::min(minY, c.Y);
    }
    // The expected box is spanned by the four truncated corners alone. Right and bottom are
    // exclusive, hence the + 1: corners from 10 to 20 give 10 to 21. The second rectangle is not
    // needed here and comes back as all -1.
    EXPECT_EQ(first, (RectL{minX, minY, maxX + 1, maxY + 1}));
    EXPECT_EQ(second, (RectL{-1, -1, -1, -1}));
    // The last argument selects a variant; 0 is accepted for this view and 3 is refused.
    EXPECT_FALSE(view.PixelRectsFromGeoRect(first, second, rect, 3));
}

TEST(GeoPix_TanTest, SettersAndPlacement)
{
    CGeoPix_Tan view = TanView(75.0, 30.0, 500'000);
    // Zero scale, an undefined position and a pixel size of half a micrometre must each be refused
    // through the return value.
    EXPECT_FALSE(view.SetDisplayScale(0, kCentre));
    EXPECT_FALSE(view.SetPosition(CGeoPoint(), kCentre));
    EXPECT_FALSE(view.SetPixelSizeMetres(CDistance::Metres(5e-7)));
    const Point anchor{200, 700};
    CGeoPos under;
    // The position under the anchor has to be read before the scale changes. Afterwards the same
    // position must still project to 200, 700, which is what keeps the chart still under the
    // pointer while zooming.
    view.PixelToGeoPos(under, PointF{200.0f, 700.0f});
    ASSERT_TRUE(view.SetDisplayScale(2'000'000, anchor));
    PointF p;
    view.PointPos(p, under);
    EXPECT_NEAR(p.X, 200.0, 1.0);
    EXPECT_NEAR(p.Y, 700.0, 1.0);
    ASSERT_TRUE(view.SetPosition(CGeoPoint(76.0, 34.0), Point{800, 100}));
    view.PointPos(p, Pos(76.0, 34.0));
    EXPECT_NEAR(p.X, 800.0, 1.0);
    EXPECT_NEAR(p.Y, 100.0, 1.0);
    std::unique_ptr<geo::CGeoPix> clone = view.Clone();
    EXPECT_EQ(clone->Extent(), view.Extent());
}

// The points of all lines lie one after another in m_points, and m_counts says how many belong to
// each line. A count below 2 would be a line that cannot be drawn. An empty result passes, so
// callers check separately that something was produced.
void ExpectEveryLineHasTwoPoints(const CPixelPolyLines& lines)
{
    for (const int32_t count : lines.m_counts)
        EXPECT_GE(count, 2);
}

TEST(GeoPix_TanTest, LinesThroughThePoleAndBehindTheHorizon)
{
    const CGeoPix_Tan view = TanView(90.0, 0.0, 20'000'000);
    CPixelPolyLines lines;
    // The two ends lie on opposite meridians, so the great circle runs straight over the pole. It
    // must come out as one line, not be cut where the longitude jumps from 0 to 180.
    ASSERT_TRUE(view.Line(lines, geo::CGeoLine_GreatCircle(CGeoPoint(80.0, 0.0), CGeoPoint(80.0, 180.0))));
    ASSERT_EQ(lines.m_counts.size(), 1u) << "one line through the pole";
    EXPECT_GT(lines.m_counts[0], 2);
    double nearest = 1e9;
    // Only the vertices are measured, not the segments between them, so the splitting has to place
    // a vertex within a pixel of the pole.
    for (const PointF& p : lines.m_points)
        nearest = std::min(nearest, std::hypot(p.X - 500.0, p.Y - 500.0));
    EXPECT_LT(nearest, 1.0);
    ExpectEveryLineHasTwoPoints(lines);

    ASSERT_TRUE(view.Line(lines, geo::CGeoLine_Cylindrical(CGeoPoint(80.0, 0.0), CGeoPoint(80.0, 180.0))));
    EXPECT_EQ(lines.m_points.size(), 2u) << "a straight segment between the two pixels";

    // The second end lies 100 degrees from the pole and therefore behind the view. The list still
    // holds the two points of the previous call, so finding it empty shows that a refused line
    // also clears its output.
    EXPECT_FALSE(view.Line(lines, geo::CGeoLine_Cylindrical(CGeoPoint(80.0, 0.0), CGeoPoint(-10.0, 20.0))))
        << "one end behind";
    EXPECT_TRUE(lines.m_points.empty());
}

// Sides that are straight in latitude and longitude bend on this plane, so the view replaces them
// with short chords. For each chord the test takes the midpoint in latitude and longitude,
// projects it and measures how far it lies from the chord in pixels. The plain average of
// longitudes works because the box runs from 0 to 30 east and does not touch 180.
TEST(GeoPix_TanTest, LatitudeLongitudeBoxHasCurvedSides)
{
    const CGeoPix_Tan view = TanView(65.0, 15.0, 10'000'000);
    geo::CGeoArea_Cylindrical box(std::vector<CGeoPoint>{CGeoPoint(60.0, 0.0), CGeoPoint(70.0, 0.0),
                                                         CGeoPoint(70.0, 30.0), CGeoPoint(60.0, 30.0)});
    CPixelPolygons polygons;
    CPixelPolyLines edges;
    ASSERT_TRUE(view.AreaCylindricalWithEdges(polygons, edges, box));
    ExpectEveryLineHasTwoPoints(edges);
    size_t start = 0;
    int checked = 0;
    for (const int32_t count : edges.m_counts) {
        for (int32_t i = 1; i < count; ++i) {
            const PointF a = edges.m_points[start + i - 1];
            const PointF b = edges.m_points[start + i];
            CGeoPos pa, pb;
            view.PixelToGeoPos(pa, a);
            view.PixelToGeoPos(pb, b);
            PointF m;
            view.PointPos(m, CGeoPos((pa.lat + pb.lat) / 2, (pa.lon + pb.lon) / 2));
            const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
            // The cross product divided by the chord length is the perpendicular distance from the
            // midpoint to the chord. The floor of 1e-9 avoids a division by zero when both ends
            // fall on one pixel position.
            const double off = std::fabs((double(m.X) - a.X) * dy - (double(m.Y) - a.Y) * dx) /
                               std::max(1e-9, std::hypot(dx, dy));
            // The limit is one pixel plus a little slack for rounding on the way to positions and
            // back.
            EXPECT_LT(off, 1.01);
            ++checked;
        }
        start += static_cast<size_t>(count);
    }
    EXPECT_GT(checked, 8) << "the sides were split";
}

// No corner of either ring lies in the view, so the filled shape must come entirely from the clip
// boundary, and its bounding box has to equal the clip rectangle on all four sides. In the second
// row 150 and -170 are both 20 degrees from the centre at 170, but only when -170 is counted as
// 190.
TEST(GeoPix_TanTest, AreaAroundTheViewFillsIt)
{
    struct Row {
        double lat, lon;
        std::vector<CGeoPos> ring;
        const char* why;
    };
    const Row rows[] = {
        {60.0, 10.0, {Pos(40, -30), Pos(80, -30), Pos(80, 50), Pos(40, 50)}, "around an oblique centre"},
        {0.0, 170.0, {Pos(-10, 150), Pos(10, 150), Pos(10, -170), Pos(-10, -170)},
         "centre longitude 170: edges across 180 counted on one scale"},
    };
    for (const Row& row : rows) {
        const CGeoPix_Tan view = TanView(row.lat, row.lon, 10'000'000);
        CPositionsArea area(row.ring);
        CPixelPolygons polygons;
        ASSERT_TRUE(view.ProjectVectorChartArea(polygons, area)) << row.why;
        const plat::gdi::Rect box = polygons.BoundingRect();
        const RectL clip = view.ViewRegion().pixels;
        EXPECT_EQ(box.X, clip.left) << row.why;
        EXPECT_EQ(box.Y, clip.top) << row.why;
        EXPECT_EQ(box.X + box.Width, clip.right) << row.why;
        EXPECT_EQ(box.Y + box.Height, clip.bottom) << row.why;
    }
}

// Each pair lies one unit apart diagonally across a corner of the margin region, so there is no
// new position between the two at which to split. Both signs of latitude and longitude are used,
// and the north-east corner is tried in both directions, since the side to which a midpoint rounds
// can depend on them. Whether the line is accepted does not matter; the call has to return, with
// at most one segment.
TEST(GeoPix_TanTest, SubdivisionStopsAtPositionsAUnitApartAcrossACorner)
{
    for (const double lat : {60.0, -60.0}) {
        for (const double lon : {10.0, -10.0}) {
            const CGeoPix_Tan view = TanView(lat, lon, 10'000'000);
            const CGeoPix_Tan::SClipRegion& r = view.MarginRegion();
            const std::vector<std::vector<CGeoPos>> pairs = {
                {CGeoPos(r.north + 1, r.east), CGeoPos(r.north, r.east + 1)},
                {CGeoPos(r.north, r.east + 1), CGeoPos(r.north + 1, r.east)},
                {CGeoPos(r.south - 1, r.west), CGeoPos(r.south, r.west - 1)},
                {CGeoPos(r.north + 1, r.west), CGeoPos(r.north, r.west - 1)},
                {CGeoPos(r.south, r.east + 1), CGeoPos(r.south - 1, r.east)},
            };
            for (const auto& pair : pairs) {
                CPositionsLine line(pair);
                CPixelPolyLines lines;
                view.ProjectVectorChartLine(lines, line);
                EXPECT_LE(lines.m_points.size(), 2u);
            }
        }
    }
}

TEST(GeoPix_TanTest, PolarPictures)
{
    struct Row {
        double lat, lon;
        const char* name;
    };
    for (const Row& row : {Row{90.0, 0.0, "tan_north_pole"}, Row{-89.5, 180.0, "tan_south_89_5_across_180"}}) {
        CGeoPix_Tan view;
        view.SetSize(Size{800, 800});
        view.SetDisplayScale(20'000'000, kCentre);
        view.SetPosition(CGeoPoint(row.lat, row.lon), kCentre);
        vctest::CViewPicture picture(800, 800);
        const double sign = row.lat > 0 ? 1.0 : -1.0;
        geo::CGeoArea_Rhumb area = geo::CGeoArea_Rhumb::FromPointsClockwise(
            {CGeoPoint(sign * 75.0, -40.0), CGeoPoint(sign * 82.0, -30.0), CGeoPoint(sign * 80.0, 10.0),
             CGeoPoint(sign * 72.0, 0.0)});
        CPixelPolygons polygons;
        CPixelPolyLines edges;
        // The drawing order is part of the reference picture: the filled area goes first, then its
        // edges, the grey grid and the red great circles on top.
        if (view.AreaRhumbWithEdges(polygons, edges, area)) {
            picture.Fill(polygons, 0xFFB0D8FF);
            picture.Draw(edges, 0xFF0060C0, 2.0f);
        }
        for (int lon = -180; lon < 180; lon += 30) {
            CPixelPolyLines lines;
            // The meridians stop at 89 degrees, so the twelve lines leave a small gap around the
            // pole.
            if (view.Line(lines, geo::CGeoLine_Cylindrical(CGeoPoint(sign * 60.0, lon), CGeoPoint(sign * 89.0, lon))))
                picture.Draw(lines, 0xFF909090, 1.0f);
        }
        // Parallels as straight latitude/longitude lines: chords in this view.
        for (int lat = 60; lat < 90; lat += 10) {
            for (int lon = -180; lon < 180; lon += 10) {
                CPixelPolyLines lines;
                if (view.Line(lines, geo::CGeoLine_Cylindrical(CGeoPoint(sign * lat, lon), CGeoPoint(sign * lat, lon + 10))))
                    picture.Draw(lines, 0xFF909090, 1.0f);
            }
        }
        for (const double lon : {-150.0, -100.0, 20.0}) {
            CPixelPolyLines lines;
            if (view.Line(lines, geo::CGeoLine_GreatCircle(CGeoPoint(sign * 70.0, lon), CGeoPoint(sign * 70.0, lon + 180.0))))
                picture.Draw(lines, 0xFFD00000, 2.0f);
        }
        const double differing = picture.WriteAndCompare(row.name);
        // A negative result stands for a missing reference picture, which is told apart here from
        // a picture that differs too much.
        EXPECT_GE(differing, 0.0) << row.name << ": no reference picture (QV_UPDATE_PICTURES=1 writes it)";
        EXPECT_LT(differing, 0.005) << row.name;
    }
}

} // namespace
