/*
 * Tests areas on the globe whose edges are arcs of great or small circles. It goes from the
 * crossings of two single arcs, through the test for a point inside, to the full intersection of
 * two areas. The vertex order matters: the inside lies to the right of the direction of travel,
 * which is how a ring around a pole can mean the cap. Intersections are judged by the number of
 * pieces and by sample points inside and outside them, and each of the crossing cases also draws a
 * picture for a person to look at.
 */
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoLine_ParametricGC.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Parametric;
using pvc::CGeoPoint;
using ArcPoint = CGeoArea_Parametric::CArcPoint;

using geotest::Points;
// Angles go north, south, east, west, whereas Plot and the picture fields below take west before
// east.
CGeoArea_Parametric AreaRect(double north, double south, double east, double west)
{
    return CGeoArea_Parametric::FromRect(pvc::CGeoRect::FromAngles(north, south, east, west), pvc::CDistance());
}

// The arc keeps only its start and its pole; the end is used to find the pole and must be passed
// again wherever the arc is tested. Running the arc the other way gives the opposite pole.
ArcPoint GreatArc(const CGeoPoint& from, const CGeoPoint& to)
{
    ArcPoint arc;
    arc.vertex = from;
    arc.pole = CGeoArea_Parametric::GreatCirclePole(from, to);
    return arc;
}

// The start fixes the radius about the centre, and the through point tells which way round the arc
// runs. As with GreatArc, the end is not stored here.
ArcPoint Circle(const CGeoPoint& centre, const CGeoPoint& start, const CGeoPoint& through)
{
    ArcPoint arc;
    arc.vertex = start;
    arc.pole = centre;
    arc.smallCircle = true;
    arc.through = through;
    return arc;
}

using geotest::Metres;
// A plate carree picture of the areas (outlines) and of the pieces of
// their intersection (filled), longitudes unwrapped about the centre.
void Plot(const std::string& name, const std::vector<const CGeoArea_Parametric*>& areas,
          const std::vector<CGeoArea_Parametric>& pieces, double north, double south, double west, double east)
{
    const int width = 600, height = 400;
    plat::gdi::Bitmap bitmap(width, height, plat::gdi::PixelFormat::Argb32);
    plat::gdi::Graphics g(bitmap);
    g.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    g.Clear(plat::gdi::MakeARGB(255, 255, 255, 255));
    // Longitudes are shifted to within 180 degrees of this middle. For a picture from 165 to 195,
    // the middle is 180 and -175 becomes 185, which lands at x = 20 / 30 * 600 = 400 instead of
    // far off the left side.
    const double centre = (west + east) / 2.0;
    auto pixel = [&](const CGeoPoint& p) {
        const double lon = centre + std::remainder(p.Lon() - centre, 360.0);
        return plat::gdi::PointF{static_cast<float>((lon - west) / (east - west) * width),
                                 static_cast<float>((north - p.Lat()) / (north - south) * height)};
    };
    auto polygon = [&](const CGeoArea_Parametric& area) {
        std::vector<CGeoPoint> outline;
        area.OutlinePoints(outline, pvc::CDistance(0.5, pvc::DistanceUnits::NauticalMiles), area.CentrePoint());
        std::vector<plat::gdi::PointF> pts;
        for (const CGeoPoint& p : outline)
            pts.push_back(pixel(p));
        return pts;
    };
    // The fill is partly transparent and is drawn before the outlines, so the outlines stay
    // visible on top.
    const plat::gdi::SolidBrush fill(plat::gdi::MakeARGB(160, 60, 200, 60));
    for (const CGeoArea_Parametric& piece : pieces) {
        const auto pts = polygon(piece);
        g.FillPolygon(fill, pts.data(), static_cast<int>(pts.size()));
    }
    const plat::gdi::ARGB colours[] = {plat::gdi::MakeARGB(255, 30, 60, 220), plat::gdi::MakeARGB(255, 220, 40, 40)};
    // Colours alternate by index: the first area is blue, the second red.
    for (size_t i = 0; i < areas.size(); ++i) {
        const plat::gdi::Pen pen(colours[i % 2], 2.0f);
        const auto pts = polygon(*areas[i]);
        g.DrawPolygon(pen, pts.data(), static_cast<int>(pts.size()));
    }
    // Drawing has to be finished before the bitmap is saved.
    g.Flush();
    const auto folder = std::filesystem::path(QV_BINARY_DIR) / "test-pictures" / "geo";
    // Does nothing if the folder is already there from an earlier run.
    std::filesystem::create_directories(folder);
    EXPECT_EQ(bitmap.SavePng((folder / (name + ".png")).string()), plat::gdi::Status::Ok);
}

TEST(GeoArea_ParametricIntersect, ArcCrossings)
{
    CGeoPoint x1, x2;
    // Two great-circle arcs crossing once, at the origin.
    const ArcPoint eastward = GreatArc(CGeoPoint(0, -5), CGeoPoint(0, 5));
    const ArcPoint northward = GreatArc(CGeoPoint(-5, 0), CGeoPoint(5, 0));
    // The arguments are two outputs, then arc, end and full-circle flag for both sides. The return
    // value is the number of crossings that lie on both arcs.
    ASSERT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, eastward, CGeoPoint(0, 5), false, northward, CGeoPoint(5, 0),
                                                false),
              1);
    EXPECT_LT(Metres(x1, CGeoPoint(0, 0)), 1e-4);
    // Their circles cross twice, but the other crossing is on neither arc.
    const ArcPoint shortNorthward = GreatArc(CGeoPoint(1, 0), CGeoPoint(5, 0));
    EXPECT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, eastward, CGeoPoint(0, 5), false, shortNorthward,
                                                CGeoPoint(5, 0), false),
              0);
    // A great-circle arc through a small circle of 2 degrees about (0, 0).
    const ArcPoint circle = Circle(CGeoPoint(0, 0), CGeoPoint(2, 0), CGeoPoint(0, 2));
    ASSERT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, eastward, CGeoPoint(0, 5), false, circle, CGeoPoint(2, 0),
                                                true),
              2);
    // The circle is met near (0, -2) and (0, 2), so both crossings must be one radius from its
    // centre.
    const double r = Metres(CGeoPoint(0, 0), CGeoPoint(2, 0));
    EXPECT_NEAR(Metres(x1, CGeoPoint(0, 0)), r, 1e-3);
    EXPECT_NEAR(Metres(x2, CGeoPoint(0, 0)), r, 1e-3);
    // The order of the two crossings is left open, so only the sizes of their longitudes are
    // compared. The distance of about 4 degrees then shows that they are not the same point twice.
    EXPECT_NEAR(std::fabs(x1.Lon()), std::fabs(x2.Lon()), 1e-7);
    EXPECT_NEAR(x1.Lat(), 0.0, 1e-9);
    EXPECT_GT(std::fabs(x1.Lon() - x2.Lon()), 3.0);
    // Without the full flag the circle is only its arc from (2, 0) to
    // itself: a single angle, which neither crossing hits.
    EXPECT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, eastward, CGeoPoint(0, 5), false, circle, CGeoPoint(2, 0),
                                                false),
              0);

    // An arc whose ends and through point coincide is empty, on either side.
    const ArcPoint dot = Circle(CGeoPoint(0, 0), CGeoPoint(2, 0), CGeoPoint(2, 0));
    EXPECT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, eastward, CGeoPoint(0, 5), false, dot, CGeoPoint(2, 0), true),
              0);
    // The same pair in the other order, since the empty arc must be noticed as first and as second
    // argument.
    EXPECT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, dot, CGeoPoint(2, 0), true, eastward, CGeoPoint(0, 5), false),
              0);
}

// Circles about one axis lie in parallel planes: they either never meet or coincide, and so have
// no single crossing point to report. This holds for equal poles and for opposite ones, where the
// cross product of the poles is zero and gives no direction.
TEST(GeoArea_ParametricIntersect, CirclesAboutOneCentreHaveNoCrossings)
{
    CGeoPoint x1, x2;
    struct SCase {
        ArcPoint a1, a2;
        CGeoPoint e1, e2;
        const char* why;
    } cases[] = {
        {Circle(CGeoPoint(0, 0), CGeoPoint(2, 0), CGeoPoint(0, 2)),
         Circle(CGeoPoint(0, 0), CGeoPoint(3, 0), CGeoPoint(0, 3)), CGeoPoint(2, 0), CGeoPoint(3, 0),
         "concentric small circles"},
        {Circle(CGeoPoint(0, 0), CGeoPoint(2, 0), CGeoPoint(0, 2)),
         Circle(CGeoPoint(0, 0), CGeoPoint(2, 0), CGeoPoint(0, 2)), CGeoPoint(2, 0), CGeoPoint(2, 0),
         "one circle twice"},
        {GreatArc(CGeoPoint(0, -5), CGeoPoint(0, 5)), GreatArc(CGeoPoint(0, -2), CGeoPoint(0, 8)), CGeoPoint(0, 5),
         CGeoPoint(0, 8), "overlapping arcs of one great circle"},
        {GreatArc(CGeoPoint(0, -5), CGeoPoint(0, 5)), GreatArc(CGeoPoint(0, 8), CGeoPoint(0, -2)), CGeoPoint(0, 5),
         CGeoPoint(0, -2), "one great circle run both ways: antipodal poles"},
        {Circle(CGeoPoint(90, 0), CGeoPoint(80, 0), CGeoPoint(80, 90)),
         Circle(CGeoPoint(-90, 0), CGeoPoint(-80, 0), CGeoPoint(-80, 90)), CGeoPoint(80, 0), CGeoPoint(-80, 0),
         "parallels about the two poles"},
    };
    for (const SCase& c : cases) {
        // Made undefined again for every case, so that the check below shows whether this call
        // wrote to x1 although it returned 0.
        x1 = x2 = CGeoPoint();
        // Both full flags are set, so a zero cannot come from the ends of the arcs cutting a
        // crossing off.
        EXPECT_EQ(CGeoArea_Parametric::ArcCrossings(x1, x2, c.a1, c.e1, true, c.a2, c.e2, true), 0) << c.why;
        EXPECT_TRUE(x1.IsUndefined()) << c.why;
    }
}

TEST(GeoArea_ParametricIntersect, Contains)
{
    const CGeoArea_Parametric square = AreaRect(10, 0, 10, 0);
    // East is -170 and west is 170, so this is a strip of 20 degrees over the 180th meridian and
    // not the 340 degrees around Greenwich.
    const CGeoArea_Parametric dateLine = AreaRect(10, -10, -170, 170);
    // Clockwise about the north pole seen from outside: westward at 80 N.
    const CGeoArea_Parametric cap = CGeoArea_Parametric::FromPoints(
        Points({{80, 0}, {80, -45}, {80, -90}, {80, -135}, {80, 180}, {80, 135}, {80, 90}, {80, 45}}));
    // This ring runs eastward, the reverse of the northern one, because seen from above the south
    // pole that is clockwise. In the other order it would enclose the rest of the globe.
    const CGeoArea_Parametric southCap = CGeoArea_Parametric::FromPoints(
        Points({{-75, 0}, {-75, 60}, {-75, 120}, {-75, 180}, {-75, -120}, {-75, -60}}));
    // The three points lie 5 degrees from (0, 0). Together with the index pair they are to become
    // a single arc, a whole circle, which the next line makes sure of before the sample points
    // rely on it.
    const CGeoArea_Parametric circle = CGeoArea_Parametric::FromPoints(Points({{0, -5}, {5, 0}, {0, 5}}), {1, 2});
    ASSERT_EQ(circle.Arcs().size(), 1u);
    struct SCase {
        const CGeoArea_Parametric* area;
        double lat, lon;
        bool inside;
        const char* why;
    } cases[] = {
        {&square, 5, 5, true, "centre of a square"},
        {&square, 5, 15, false, "east of the square"},
        {&square, -1, 5, false, "south of the square"},
        {&square, 5, -175, false, "far side of the earth"},
        {&dateLine, 0, 180, true, "on the 180th meridian inside"},
        {&dateLine, 5, -175, true, "west longitudes inside"},
        {&dateLine, 0, 0, false, "Greenwich is outside"},
        {&cap, 90, 0, true, "the north pole in its cap"},
        {&cap, 85, 123, true, "anywhere poleward of the ring"},
        {&cap, 70, 10, false, "south of the ring"},
        {&cap, -90, 0, false, "the south pole"},
        {&southCap, -90, 0, true, "the south pole in its cap"},
        {&southCap, -60, 0, false, "north of the southern ring"},
        {&circle, 0, 0, true, "centre of a whole circle"},
        {&circle, 4.5, 0, true, "inside the circle's rim"},
        {&circle, 0, 6, false, "outside the circle"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.area->Contains(CGeoPoint(c.lat, c.lon)), c.inside) << c.why;

    // An area whose every edge has its middle at a pole offers no reference
    // beside an edge: the reference is the north pole.
    const CGeoArea_Parametric polar = CGeoArea_Parametric::FromPoints(Points({{89.9999999, 0}, {89.9999999, 180}}));
    CGeoPoint p1, p2;
    EXPECT_FALSE(polar.FindReferencePoints(p1, p2));
    EXPECT_DOUBLE_EQ(p1.Lat(), 90.0);
    // On failure both outputs hold the same point.
    EXPECT_TRUE(p1 == p2);
    // A square's reference points straddle its first edge: one outside, one in.
    CGeoPoint q1, q2;
    // The first edge of the square is its northern one. The inner point may lie a little above 10
    // N: a great circle from (10, 0) to (10, 10) rises to about 10.04 half way.
    ASSERT_TRUE(square.FindReferencePoints(q1, q2));
    EXPECT_GT(q1.Lat(), 10.0);
    EXPECT_LT(q2.Lat(), 10.1);
    // One crossing, an odd number, means that the two points lie on different sides of the border.
    EXPECT_EQ(square.CountCrossings(q1, q2), 1);
}

TEST(GeoArea_ParametricIntersect, DisjointAndNestedAreas)
{
    // Starts with three areas in it, to show that a call without a result empties the list.
    std::vector<CGeoArea_Parametric> out(3);
    EXPECT_FALSE(CGeoArea_Parametric::Intersect(AreaRect(10, 0, 10, 0), out, AreaRect(10, 0, 40, 30)));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(CGeoArea_Parametric::Intersect(AreaRect(10, 0, 10, 0), out, CGeoArea_Parametric()));

    const CGeoArea_Parametric outer = AreaRect(20, -20, 20, -20);
    const CGeoArea_Parametric inner = AreaRect(5, -5, 5, -5);
    for (bool innerFirst : {false, true}) {
        ASSERT_TRUE(CGeoArea_Parametric::Intersect(innerFirst ? inner : outer, out, innerFirst ? outer : inner));
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].Arcs().size(), inner.Arcs().size());
        // The smaller area must come back with the same first vertex and order, whichever argument
        // it was.
        for (size_t i = 0; i < inner.Arcs().size(); ++i)
            EXPECT_TRUE(out[0].Arcs()[i].vertex == inner.Arcs()[i].vertex);
    }
    // Areas that only touch at a shared corner: the copies of the crossing
    // found there are no crossing at all.
    const CGeoArea_Parametric square = CGeoArea_Parametric::FromPoints(Points({{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // Shares only (10, 10) with the square and lies north of it. Both argument orders are tried,
    // as the corner is then met on different sides of the trace.
    const CGeoArea_Parametric touching = CGeoArea_Parametric::FromPoints(Points({{10, 10}, {20, 10}, {20, 20}}));
    EXPECT_FALSE(CGeoArea_Parametric::Intersect(square, out, touching));
    EXPECT_FALSE(CGeoArea_Parametric::Intersect(touching, out, square));
    // This one also starts at the corner, but its edges lead away to the north-east between the
    // directions of the two square edges.
    const CGeoArea_Parametric diagonal = CGeoArea_Parametric::FromPoints(Points({{10, 10}, {15, 20}, {12, 25}}));
    EXPECT_FALSE(CGeoArea_Parametric::Intersect(square, out, diagonal));

    // Rectangles that overlap but whose areas do not.
    EXPECT_FALSE(CGeoArea_Parametric::Intersect(AreaRect(10, 0, 10, 0), out,
                                                CGeoArea_Parametric::FromPoints(
                                                    Points({{10.5, 9.5}, {12, 11}, {10.5, 11}}))));
}

// A sample point under inside must lie in exactly one piece, one under outside in none. The four
// angles at the end only frame the picture.
struct SIntersectCase {
    const char* name;
    CGeoArea_Parametric a, b;
    size_t pieces;
    std::vector<std::pair<double, double>> inside, outside;
    double north, south, west, east;   // the picture
};

TEST(GeoArea_ParametricIntersect, PiecesOfCrossingAreas)
{
    const CGeoArea_Parametric cap = CGeoArea_Parametric::FromPoints(
        Points({{80, 0}, {80, -45}, {80, -90}, {80, -135}, {80, 180}, {80, 135}, {80, 90}, {80, 45}}));
    // In the band case this one arc is cut four times, twice by each long side of the band, so a
    // single edge must supply several stretches of the result's border.
    const CGeoArea_Parametric circle = CGeoArea_Parametric::FromPoints(Points({{0, -5}, {5, 0}, {0, 5}}), {1, 2});
    // Two teeth, at longitudes 0 to 2 and 4 to 6, stand on a bar below the equator. A band from 5
    // to 8 N meets only the teeth, hence two pieces; (6, 3) lies in the gap between them.
    const CGeoArea_Parametric comb = CGeoArea_Parametric::FromPoints(
        Points({{10, 0}, {10, 2}, {0, 2}, {0, 4}, {10, 4}, {10, 6}, {-5, 6}, {-5, 0}}));
    const CGeoArea_Parametric square = CGeoArea_Parametric::FromPoints(Points({{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // The apex is the square's corner at (10, 10). The western edge runs down to (-5, 5) and at 2
    // N lies near longitude 7.3, so (2, 9) is in the common part while (8, 2) is not.
    const CGeoArea_Parametric sharedCorner = CGeoArea_Parametric::FromPoints(Points({{10, 10}, {-5, 15}, {-5, 5}}));
    const SIntersectCase cases[] = {
        {"gcarea-cross", AreaRect(2, -2, 10, -10), AreaRect(10, -10, 2, -2), 1, {{0, 0}, {1.9, 1.9}},
         {{0, 5}, {5, 0}, {-5, 0}, {0, -5}}, 12, -12, -14, 14},
        {"gcarea-overlap", AreaRect(10, 0, 10, 0), AreaRect(15, 5, 15, 5), 1, {{7.5, 7.5}, {9.9, 5.1}},
         {{2, 2}, {12, 12}, {7.5, 2}, {2, 7.5}}, 18, -3, -3, 18},
        {"gcarea-dateline", AreaRect(10, 0, -170, 170), AreaRect(15, 5, -175, 175), 1, {{7.5, 180}, {9, -176}, {6, 176}},
         {{7.5, 172}, {7.5, -172}, {12, 180}, {2, 180}}, 18, -3, 165, 195},
        {"gcarea-pole", cap, AreaRect(85, 70, 10, -10), 1, {{82, 0}, {84, 9}}, {{75, 0}, {88, 180}, {82, 15}},
         90, 65, -40, 40},
        {"gcarea-circle-band", circle, AreaRect(1, -1, 20, -20), 1, {{0, 0}, {0.5, 4.5}, {-0.5, -4.5}},
         {{0, 6}, {3, 0}, {-3, 0}}, 7, -7, -10, 10},
        {"gcarea-comb", comb, AreaRect(8, 5, 10, -2), 2, {{6, 1}, {6, 5}}, {{6, 3}, {9, 1}, {4, 1}}, 12, -7, -3, 9},
        // B's first vertex is A's north-east corner: the crossings found there
        // once per edge pair must not spoil the trace.
        {"gcarea-shared-vertex", square, sharedCorner, 1, {{2, 9}, {5, 9.9}}, {{8, 2}, {-2, 10}, {9, 5}, {5, 12}},
         14, -8, -2, 18},
    };
    for (const SIntersectCase& c : cases) {
        std::vector<CGeoArea_Parametric> out;
        // Without a result there is nothing to sample, so ASSERT ends the test and the remaining
        // cases do not run.
        ASSERT_TRUE(CGeoArea_Parametric::Intersect(c.a, out, c.b)) << c.name;
        // Drawn before the checks, so a case that fails them still leaves its picture.
        Plot(c.name, {&c.a, &c.b}, out, c.north, c.south, c.west, c.east);
        EXPECT_EQ(out.size(), c.pieces) << c.name;
        // Counts the pieces that hold the point instead of stopping at the first, so that
        // overlapping pieces show up as 2.
        auto inAny = [&](double lat, double lon) {
            int count = 0;
            for (const CGeoArea_Parametric& piece : out)
                count += piece.Contains(CGeoPoint(lat, lon)) ? 1 : 0;
            return count;
        };
        for (const auto& [lat, lon] : c.inside)
            EXPECT_EQ(inAny(lat, lon), 1) << c.name << " " << lat << " " << lon;
        for (const auto& [lat, lon] : c.outside)
            EXPECT_EQ(inAny(lat, lon), 0) << c.name << " " << lat << " " << lon;
        for (const CGeoArea_Parametric& piece : out) {
            // Each piece's rectangle holds all of it.
            std::vector<CGeoPoint> outline;
            piece.OutlinePoints(outline, pvc::CDistance(1, pvc::DistanceUnits::NauticalMiles), piece.CentrePoint());
            // The rectangle is enlarged first, so an outline point that rounding puts just past
            // the border does not fail the check.
            for (const CGeoPoint& p : outline)
                EXPECT_TRUE(piece.Rect().Inflated(1, 1, pvc::UnitsPerDegree).ContainsPoint(p)) << c.name;
        }
        // The intersection is the same either way round.
        std::vector<CGeoArea_Parametric> swapped;
        ASSERT_TRUE(CGeoArea_Parametric::Intersect(c.b, swapped, c.a)) << c.name;
        // Only the number of pieces is compared, since the trace may start at another vertex when
        // the areas change places.
        EXPECT_EQ(swapped.size(), c.pieces) << c.name;
    }
}

} // namespace
