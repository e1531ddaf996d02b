// Rectangles in 1e-7 degree: construction, the 180th meridian, union,
// intersection, containment, growth. Expected values are worked by hand from
// the rectangle rules (all edges inclusive; east < west crosses 180).
#include <pvc/Ellipsoid.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace pvc;

namespace {

constexpr int32_t D = 10'000'000;  // one degree in units

CGeoRect Rect(int32_t n, int32_t s, int32_t e, int32_t w) { return CGeoRect(n, s, e, w); }

} // namespace

TEST(GeoRect, DefaultIsEmptyAndEmptyHasNoSize)
{
    CGeoRect r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.latN, INT_MIN);
    EXPECT_EQ(r.latS, INT_MIN);
    EXPECT_EQ(r.WidthUnits(), 0u);
    EXPECT_EQ(r.HeightUnits(), 0u);
    EXPECT_FALSE(r.Contains(CGeoPos(0, 0)));
    EXPECT_EQ(r.Centre(), CGeoPos());
    EXPECT_EQ(r.ToText(), L"Empty");
    EXPECT_EQ(r.HalfDiagonal().GetMetres(), 0.0);
}

TEST(GeoRect, FromScaledIntsKeepsNativeScaleAndClampsOthers)
{
    // Native scale takes the integers unchanged, even beyond 90 degrees.
    EXPECT_EQ(CGeoRect::FromScaledInts(950'000'000, 0, 10, -10, 10'000'000), Rect(950'000'000, 0, 10, -10));
    // Degrees (scale 1): latitude clamped, longitude wrapped once.
    EXPECT_EQ(CGeoRect::FromScaledInts(95, -95, 190, -190, 1), Rect(90 * D, -90 * D, -170 * D, 170 * D));
    // Minutes (scale 60), rounded half away from zero.
    EXPECT_EQ(CGeoRect::FromScaledInts(1, -1, 1, -1, 60), Rect(166667, -166667, 166667, -166667));
    EXPECT_EQ(CGeoRect::WholeWorld(), Rect(90 * D, -90 * D, 180 * D, -180 * D));
}

TEST(GeoRect, FromAnglesRoundsClampsAndWraps)
{
    const CGeoRect r = CGeoRect::FromAngles(91.0, -10.00000006, 181.0, -179.99999996);
    EXPECT_EQ(r, Rect(900'000'000, -100'000'001, -1'790'000'000, -1'800'000'000));
    const CGeoRect rad = CGeoRect::FromAngles(0.5, 0.25, 0.1, -0.1, AngleUnits::Radians);
    EXPECT_EQ(rad.latN, LatToUnits(0.5 / DegreesToRadians));
}

TEST(GeoRect, CrossingRectangleWidthAndContainment)
{
    const CGeoRect r = Rect(10 * D, -10 * D, -1'700'000'000, 1'700'000'000);
    EXPECT_TRUE(r.CrossesDateLine());
    EXPECT_EQ(r.WidthUnits(), 200'000'001u);
    EXPECT_DOUBLE_EQ(r.Width(), 20.0000001);
    EXPECT_EQ(r.HeightUnits(), 200'000'001u);
    EXPECT_TRUE(r.Contains(CGeoPos(0, 1'800'000'000)));
    EXPECT_TRUE(r.Contains(CGeoPos(0, -1'800'000'000)));
    EXPECT_TRUE(r.Contains(CGeoPos(10 * D, 1'700'000'000)));  // edges belong to it
    EXPECT_FALSE(r.Contains(CGeoPos(0, 0)));
    EXPECT_FALSE(r.Contains(CGeoPos(10 * D + 1, 1'750'000'000)));
}

TEST(GeoRect, FromCornersTakesTheShorterWay)
{
    struct Row {
        CGeoPos p, q;
        CGeoRect expected;
    } rows[] = {
        // Across the 180th meridian: 20 degrees wide, crossing form.
        {{0, 1'700'000'000}, {0, -1'700'000'000}, Rect(0, 0, -1'700'000'000, 1'700'000'000)},
        // Ordinary: p east, q west, kept.
        {{5 * D, 20 * D}, {-5 * D, 10 * D}, Rect(5 * D, -5 * D, 20 * D, 10 * D)},
        // Given the wrong way round (340 degrees), exchanged.
        {{5 * D, 10 * D}, {-5 * D, 20 * D}, Rect(5 * D, -5 * D, 20 * D, 10 * D)},
        // Exactly 180 degrees apart: exchanged too.
        {{0, 90 * D}, {0, -90 * D}, Rect(0, 0, -90 * D, 90 * D)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CGeoRect::FromCorners(row.p, row.q), row.expected) << row.expected.ToText();
}

TEST(GeoRect, FromPointsAndUnionOfPositions)
{
    // Two points exactly 180 degrees apart give the crossing form.
    const CGeoRect r = CGeoRect::FromPoints(CGeoPoint(0, -90), CGeoPoint(0, 90));
    EXPECT_EQ(r, Rect(0, 0, -90 * D, 90 * D));
    // The same through UnionPos.
    EXPECT_EQ(CGeoRect::FromPos(CGeoPos(0, -90 * D)).UnionPos(CGeoPos(0, 90 * D)), Rect(0, 0, -90 * D, 90 * D));
    // One undefined point: the other one's single-position rectangle.
    EXPECT_EQ(CGeoRect::FromPoints(CGeoPoint(), CGeoPoint(1, 2)), Rect(D, D, 2 * D, 2 * D));
    EXPECT_TRUE(CGeoRect::FromPoints(CGeoPoint(), CGeoPoint()).IsEmpty());
    // Close either side of the date line: the short way.
    EXPECT_EQ(CGeoRect::FromPoints(CGeoPoint(1, 179), CGeoPoint(-1, -179)), Rect(D, -D, -179 * D, 179 * D));
}

TEST(GeoRect, UnionLonSpansCases)
{
    struct Row {
        int32_t w1, e1, w2, e2, w, e;
        const char* why;
    } rows[] = {
        {10 * D, 20 * D, 15 * D, 30 * D, 10 * D, 30 * D, "overlapping"},
        {10 * D, 40 * D, 15 * D, 30 * D, 10 * D, 40 * D, "nested"},
        {10 * D, 20 * D, 40 * D, 50 * D, 10 * D, 50 * D, "disjoint, east gap smaller"},
        {-170 * D, -160 * D, 160 * D, 170 * D, 160 * D, -160 * D, "disjoint, gap across 180 smaller"},
        {170 * D, -170 * D, -175 * D, -160 * D, 170 * D, -160 * D, "crossing and overlapping"},
        {-100 * D, 100 * D, 90 * D, -90 * D, -180 * D, 180 * D, "together round the world"},
    };
    for (const Row& row : rows) {
        int32_t w = 0, e = 0;
        UnionLonSpans(w, e, row.w1, row.e1, row.w2, row.e2);
        EXPECT_EQ(w, row.w) << row.why;
        EXPECT_EQ(e, row.e) << row.why;
    }
}

TEST(GeoRect, UnionAcrossTheDateLine)
{
    const CGeoRect a = Rect(10 * D, 0, 179 * D, 170 * D);
    const CGeoRect b = Rect(5 * D, -5 * D, -170 * D, -179 * D);
    EXPECT_EQ(a.Union(b), Rect(10 * D, -5 * D, -170 * D, 170 * D));
    EXPECT_EQ(a.Union(CGeoRect()), a);
    EXPECT_EQ(CGeoRect().Union(b), b);
    // A whole-longitude operand keeps the whole range.
    EXPECT_EQ(a.Union(CGeoRect::WholeWorld()), CGeoRect::WholeWorld());
    EXPECT_EQ(CGeoRect().UnionPos(CGeoPos(3, 4)), Rect(3, 3, 4, 4));
}

TEST(GeoRect, IntersectsThroughTheWrap)
{
    const CGeoRect crossing = Rect(10 * D, -10 * D, -170 * D, 170 * D);
    EXPECT_TRUE(crossing.Intersects(Rect(5 * D, 0, 175 * D, 172 * D)));
    EXPECT_TRUE(crossing.Intersects(Rect(5 * D, 0, -171 * D, -175 * D)));
    EXPECT_TRUE(Rect(5 * D, 0, -171 * D, -175 * D).Intersects(crossing));
    EXPECT_FALSE(crossing.Intersects(Rect(5 * D, 0, 10 * D, 0)));
    EXPECT_FALSE(crossing.Intersects(Rect(50 * D, 20 * D, 175 * D, 172 * D)));  // latitudes apart
    EXPECT_FALSE(crossing.Intersects(CGeoRect()));
}

TEST(GeoRect, IntersectionPieces)
{
    const CGeoRect crossing = Rect(10 * D, -10 * D, -1'700'000'000, 1'700'000'000);
    CGeoRect first, second;
    ASSERT_EQ(crossing.Intersection(first, second, Rect(10 * D, -10 * D, 1'800'000'000, 0)), 1);
    EXPECT_EQ(first, Rect(10 * D, -10 * D, 1'800'000'000, 1'700'000'000));

    ASSERT_EQ(crossing.Intersection(first, second, Rect(5 * D, -20 * D, 1'800'000'000, -1'800'000'000)), 1);
    EXPECT_EQ(first, Rect(5 * D, -10 * D, -1'700'000'000, 1'700'000'000));

    // Two crossing rectangles overlapping in two separate pieces.
    const CGeoRect a = Rect(D, -D, -1'000'000'000, 1'000'000'000);
    const CGeoRect b = Rect(D, -D, -1'200'000'000, -1'100'000'000);
    ASSERT_EQ(a.Intersection(first, second, b), 2);
    EXPECT_EQ(first, Rect(D, -D, -1'200'000'000, 1'000'000'000));
    EXPECT_EQ(second, Rect(D, -D, -1'000'000'000, -1'100'000'000));

    // A non-crossing rectangle meeting both ends of a crossing one.
    const CGeoRect wide = Rect(D, -D, 175 * D, -175 * D);
    const CGeoRect narrowCrossing = Rect(D, -D, -170 * D, 170 * D);
    ASSERT_EQ(narrowCrossing.Intersection(first, second, wide), 2);
    EXPECT_EQ(first, Rect(D, -D, 175 * D, 170 * D));
    EXPECT_EQ(second, Rect(D, -D, -170 * D, -175 * D));

    EXPECT_EQ(a.Intersection(first, second, Rect(50 * D, 40 * D, 0, 0)), 0);
    EXPECT_EQ(Rect(D, 0, 10 * D, 0).Intersection(first, second, Rect(D, 0, 30 * D, 20 * D)), 0);
}

TEST(GeoRect, CentreAndHalfDiagonal)
{
    EXPECT_EQ(Rect(10 * D, -10 * D, -1'700'000'000, 1'700'000'000).Centre(), CGeoPos(0, -1'800'000'000));
    EXPECT_EQ(Rect(10 * D, -10 * D, -1'600'000'000, 1'700'000'000).Centre(), CGeoPos(0, -1'750'000'000));
    EXPECT_EQ(Rect(11, 0, 30 * D, 10 * D).Centre(), CGeoPos(6, 20 * D));
    // One degree square on the equator: sqrt(60^2 + 60^2) minutes x 0.51 NM.
    const CGeoRect sq = Rect(D - 1, 0, D - 1, 0);
    EXPECT_NEAR(sq.HalfDiagonal().GetMetres(), std::sqrt(2.0) * 60.0 * 0.51 * 1852.0, 1e-6);
    // At 60 degrees north the width counts half.
    const CGeoRect north = Rect(61 * D - 1, 60 * D, D - 1, 0);
    EXPECT_NEAR(north.HalfDiagonal().GetMetres(), std::sqrt(3600.0 + 900.0) * 0.51 * 1852.0, 1e-6);
}

TEST(GeoRect, ContainsRectIncludingTheDateLine)
{
    const CGeoRect crossing = Rect(10 * D, -10 * D, -1'700'000'000, 1'700'000'000);
    EXPECT_TRUE(crossing.ContainsRect(Rect(5 * D, -5 * D, 1'750'000'000, 1'720'000'000)));
    EXPECT_TRUE(crossing.ContainsRect(Rect(5 * D, -5 * D, -1'750'000'000, -1'780'000'000)));
    EXPECT_TRUE(crossing.ContainsRect(Rect(5 * D, -5 * D, -1'750'000'000, 1'750'000'000)));
    EXPECT_FALSE(crossing.ContainsRect(Rect(5 * D, -5 * D, 0, -10)));
    EXPECT_FALSE(Rect(10 * D, -10 * D, 170 * D, 0).ContainsRect(crossing));
    // The whole world holds every rectangle, those across 180 degrees too.
    EXPECT_TRUE(CGeoRect::WholeWorld().ContainsRect(crossing));
    EXPECT_TRUE(Rect(20 * D, -20 * D, 1'800'000'000, -1'800'000'000).ContainsRect(crossing));
    EXPECT_FALSE(Rect(5 * D, -20 * D, 1'800'000'000, -1'800'000'000).ContainsRect(crossing));
}

TEST(GeoRect, InflatedGrowsShrinksAndCollapses)
{
    const CGeoRect r = Rect(10 * D, 0, 20 * D, 10 * D);
    EXPECT_EQ(r.Inflated(D, 2 * D), Rect(11 * D, -D, 22 * D, 8 * D));
    // Degrees given with scale 1.
    EXPECT_EQ(r.Inflated(1, 2, 1), Rect(11 * D, -D, 22 * D, 8 * D));
    // Latitude stops at the poles.
    EXPECT_EQ(Rect(89 * D, -89 * D, 0, 0).Inflated(2 * D, 0), Rect(90 * D, -90 * D, 0, 0));
    // Growth past 360 degrees: whole range; growth across 180: crossing form.
    EXPECT_EQ(r.Inflated(0, 180 * D).lonE, 180 * D);
    EXPECT_EQ(Rect(0, 0, 179 * D, 170 * D).Inflated(0, 2 * D), Rect(0, 0, -179 * D, 168 * D));
    // Shrinking latitude past nothing meets in the middle.
    const CGeoRect thin = Rect(10 * D, 0, 20 * D, 10 * D).Inflated(-6 * D, 0);
    EXPECT_EQ(thin.latN, thin.latS);
    // Shrinking longitude past nothing: one unit in the middle, never a
    // range that reads as wider (odd and even widths).
    const CGeoRect odd = Rect(0, 0, 10, 0).Inflated(0, -100);   // width 11
    EXPECT_EQ(odd.lonW, 5);
    EXPECT_EQ(odd.lonE, 5);
    const CGeoRect even = Rect(0, 0, 9, 0).Inflated(0, -5);     // width 10, total 0
    EXPECT_EQ(even.WidthUnits(), 1u);
    EXPECT_EQ(even.lonW, 4);
    // Shrinking a crossing rectangle can move the west edge past 180.
    const CGeoRect shrunk = Rect(0, 0, -150 * D, 170 * D).Inflated(0, -15 * D);
    EXPECT_EQ(shrunk, Rect(0, 0, -165 * D, -175 * D));
    EXPECT_TRUE(CGeoRect().Inflated(D, D).IsEmpty());
}

TEST(GeoRect, FromPosAndRadius)
{
    const CGeoPos here(50 * D, 0);
    EXPECT_EQ(CGeoRect::FromPosAndRadius(here, CDistance::Metres(0.005)), CGeoRect::FromPos(here));
    EXPECT_EQ(CGeoRect::FromPosAndRadius(here, CDistance::Metres(10'000'001)), CGeoRect::WholeWorld());
    // 60 NM at 50 N: one degree plus one per cent north and south; east-west
    // 60 x the 51-degree table entry.
    const CGeoRect r = CGeoRect::FromPosAndRadius(here, CDistance(60, DistanceUnits::NauticalMiles));
    EXPECT_EQ(r.latN, 50 * D + 10'100'000);
    EXPECT_EQ(r.latS, 50 * D - 10'100'000);
    EXPECT_EQ(r.lonE, 60 * LonUnitsPerNauticalMile(50));
    EXPECT_EQ(r.lonW, -60 * LonUnitsPerNauticalMile(50));
    // Reaching the pole: whole longitude range.
    const CGeoRect pole = CGeoRect::FromPosAndRadius(CGeoPos(895'000'000, 0), CDistance(100, DistanceUnits::NauticalMiles));
    EXPECT_EQ(pole.latN, 90 * D);
    EXPECT_EQ(pole.lonW, -180 * D);
    EXPECT_EQ(pole.lonE, 180 * D);
    // Across the date line.
    const CGeoRect dl = CGeoRect::FromPosAndRadius(CGeoPos(0, 1'799'000'000), CDistance(60, DistanceUnits::NauticalMiles));
    EXPECT_TRUE(dl.CrossesDateLine());
    EXPECT_TRUE(CGeoRect::FromPosAndRadius(CGeoPos(), CDistance::Metres(100)).IsEmpty());
}

TEST(GeoRect, FromPosAndRadiusHoldsTheCircleNearThePole)
{
    // A circle of 20 NM round 85 N reaches about 3.8 degrees of longitude
    // either side (asin(sin r / cos lat) on the sphere); the rectangle must
    // hold it, which the 81-degree band value alone would not.
    const CGeoPos centre(85 * D, 0);
    const CGeoRect r = CGeoRect::FromPosAndRadius(centre, CDistance(20, DistanceUnits::NauticalMiles));
    const double rRad = 20.0 / 60.0 * DegreesToRadians;
    const double reach = std::asin(std::sin(rRad) / std::cos(85.0 * DegreesToRadians)) / DegreesToRadians;
    EXPECT_GT(r.LonE(), reach);
    EXPECT_LT(r.LonW(), -reach);
    EXPECT_FALSE(r.SpansAllLongitudes());
}

TEST(GeoRect, LonUnitsTable)
{
    EXPECT_EQ(LonUnitsPerNauticalMile(0), 166'692);
    EXPECT_EQ(LonUnitsPerNauticalMile(59), 333'333);
    EXPECT_EQ(LonUnitsPerNauticalMile(80), 1'065'408);
}

TEST(GeoRect, TextForm)
{
    EXPECT_EQ(Rect(10 * D, -5 * D, -170 * D, 170 * D).ToText(),
              L"10.0000000N.. 5.0000000S  170.0000000W..170.0000000E");
}

TEST(GeoRect, PointForms)
{
    const CGeoRect r = Rect(10 * D, 0, 20 * D, 10 * D);
    EXPECT_TRUE(r.ContainsPoint(CGeoPoint(5, 15)));
    EXPECT_FALSE(r.ContainsPoint(CGeoPoint(5, 25)));
    EXPECT_FALSE(r.ContainsPoint(CGeoPoint()));
    EXPECT_TRUE(CGeoRect::FromPoint(CGeoPoint()).IsEmpty());
    EXPECT_TRUE(CGeoRect::FromPointAndRadius(CGeoPoint(), CDistance::Metres(1000)).IsEmpty());
    EXPECT_EQ(CGeoRect::FromPointAndRadius(CGeoPoint(50, 0), CDistance(60, DistanceUnits::NauticalMiles)),
              CGeoRect::FromPosAndRadius(CGeoPos(50 * D, 0), CDistance(60, DistanceUnits::NauticalMiles)));
    EXPECT_EQ(r.UnionPoint(CGeoPoint(-5, 25)), Rect(10 * D, -5 * D, 25 * D, 10 * D));
    EXPECT_EQ(r.UnionPoint(CGeoPoint()), r);
    const CGeoPoint c = r.CentrePoint();
    EXPECT_DOUBLE_EQ(c.Lat(), 5.0);  // (north + 1 + south) / 2, truncated
    EXPECT_DOUBLE_EQ(c.Lon(), 15.0);
}
