/*
 * Checks a line that treats latitude and longitude as flat x and y, with every degree worth 60
 * nautical miles whatever the latitude. Length and bearing are tested from tables of point pairs,
 * then the direct problem (start, bearing and distance to an end), midpoints, the bounding
 * rectangle, validity and copying. Most cases sit on the 180th meridian or near a pole, where
 * plain subtraction of coordinates would give the wrong answer. The tests share no state, so their
 * order doesn't matter.
 */
#include <geo/GeoLine_Cylindrical.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geo::CGeoLine_Cylindrical;
using pvc::CGeoPoint;

struct SLengthCase {
    double lat1, lon1, lat2, lon2;
    // Expected length: 60 times the straight-line distance in degrees, so steps of 3 and 4 degrees
    // give 5 degrees, or 300.
    double nauticalMiles;
    const char* why;
};

TEST(GeoLine_Cylindrical, LengthsHaveNoCosineFactor)
{
    const SLengthCase cases[] = {
        {0, 0, 0, 1, 60.0, "one degree of longitude on the equator"},
        {60, 0, 60, 1, 60.0, "one degree of longitude at 60 N: still 60 NM, no cos(lat)"},
        {10, 20, 13, 24, 300.0, "3-4-5 triangle in degrees"},
        {0, 179, 0, -179, 120.0, "across the 180th meridian the short way"},
        {-89, -170, -89, 170, 1200.0, "short way near the south pole"},
    };
    for (const SLengthCase& c : cases) {
        const CGeoPoint a(c.lat1, c.lon1), b(c.lat2, c.lon2);
        const CGeoLine_Cylindrical line(a, b);
        EXPECT_NEAR(line.Length(a, b).InUnit(pvc::DistanceUnits::NauticalMiles), c.nauticalMiles, 1e-9) << c.why;
    }
}

struct SBearingCase {
    double lat1, lon1, lat2, lon2;
    // Clockwise from north, in the range 0 to below 360.
    double degrees;
    const char* why;
};

TEST(GeoLine_Cylindrical, BearingsTakeTheShortWayInLongitude)
{
    const SBearingCase cases[] = {
        {0, 179, 0, -179, 90.0, "eastward through 180"},
        {0, -179, 0, 179, 270.0, "westward through 180"},
        {0, 0, 1, 0, 0.0, "north"},
        {0, 0, -1, 0, 180.0, "south"},
        {0, 0, 1, 1, 45.0, "north-east in degrees, not on the ground"},
        {50, 10, 49, 9, 225.0, "south-west"},
    };
    for (const SBearingCase& c : cases) {
        const CGeoPoint a(c.lat1, c.lon1), b(c.lat2, c.lon2);
        const CGeoLine_Cylindrical line(a, b);
        // A plain difference with no wrap at 360, so a result just under 360 would fail the north
        // case.
        EXPECT_NEAR(line.Bearing(a, b).Degrees(), c.degrees, 1e-9) << c.why;
    }
}

TEST(GeoLine_Cylindrical, TravelEndsAreLimitedAndWrapped)
{
    // Its own ends play no part in the travel below, which starts from the point passed in.
    const CGeoLine_Cylindrical line(CGeoPoint(0, 0), CGeoPoint(1, 1));
    // 120 NM north of 89 N would be 91 N: held at the pole.
    CGeoPoint end = line.InitandCalculateEnd(CGeoPoint(89, 0), pvc::CBrg(0.0),
                                             pvc::CDistance(120.0, pvc::DistanceUnits::NauticalMiles));
    EXPECT_DOUBLE_EQ(end.Lat(), 90.0);
    // 120 NM east of 179 E: 179 W.
    end = line.InitandCalculateEnd(CGeoPoint(10, 179), pvc::CBrg(90.0),
                                   pvc::CDistance(120.0, pvc::DistanceUnits::NauticalMiles));
    // 120 NM is 2 degrees even at 10 N, so 179 + 2 = 181 wraps to -179.
    EXPECT_NEAR(end.Lon(), -179.0, 1e-12);
    EXPECT_NEAR(end.Lat(), 10.0, 1e-12);
    // The line itself is untouched by travelling.
    EXPECT_DOUBLE_EQ(line.Point2().Lat(), 1.0);

    // A line made from a start, a bearing and a length ends where the
    // direct problem does.
    const CGeoLine_Cylindrical made(CGeoPoint(10, 179), pvc::CBrg(90.0),
                                    pvc::CDistance(120.0, pvc::DistanceUnits::NauticalMiles));
    EXPECT_DOUBLE_EQ(made.Point1().Lon(), 179.0);
    EXPECT_NEAR(made.Point2().Lon(), -179.0, 1e-12);
    EXPECT_NEAR(made.Point2().Lat(), 10.0, 1e-12);
}

TEST(GeoLine_Cylindrical, MidpointsStayOnTheShortSide)
{
    const CGeoLine_Cylindrical line(CGeoPoint(0, 170), CGeoPoint(10, -170));
    const CGeoPoint mid = line.Midpoint(CGeoPoint(0, 170), CGeoPoint(10, -170));
    // Averaging 170 and -170 directly would give 0. The absolute value accepts either sign of 180.
    EXPECT_NEAR(std::fabs(mid.Lon()), 180.0, 1e-12);  // not the Greenwich meridian
    EXPECT_NEAR(mid.Lat(), 5.0, 1e-12);
    const CGeoPoint plain = line.Midpoint(CGeoPoint(0, 10), CGeoPoint(10, 30));
    EXPECT_NEAR(plain.Lon(), 20.0, 1e-12);
}

TEST(GeoLine_Cylindrical, BoundingRectValidityKindAndCopies)
{
    const CGeoLine_Cylindrical line(CGeoPoint(5, 175), CGeoPoint(-5, -175));
    const pvc::CGeoRect r = line.BoundingRect();
    // The west edge, 175, is numerically greater than the east edge, -175, so code comparing the
    // two must allow for the crossing.
    EXPECT_TRUE(r.CrossesDateLine());
    EXPECT_NEAR(r.LonW(), 175.0, 1e-7);
    EXPECT_NEAR(r.LonE(), -175.0, 1e-7);
    EXPECT_FALSE(line.IsCurved());
    EXPECT_TRUE(line.IsValid());

    const CGeoLine_Cylindrical undefinedEnd(CGeoPoint(), CGeoPoint(1, 1));
    EXPECT_FALSE(undefinedEnd.IsValid());
    const auto clone = undefinedEnd.Clone();
    EXPECT_TRUE(clone->Point1().IsUndefined());
    EXPECT_FALSE(clone->IsValid());
    const auto between = line.CreateBetween(CGeoPoint(1, 2), CGeoPoint(3, 4));
    // The result is held through a base pointer, so the cast proves the kind was kept.
    EXPECT_NE(dynamic_cast<CGeoLine_Cylindrical*>(between.get()), nullptr);
    EXPECT_DOUBLE_EQ(between->Point2().Lon(), 4.0);
}

} // namespace
