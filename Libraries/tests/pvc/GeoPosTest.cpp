// Compact positions: unit conversions, rounding, tolerance comparison and text.
#include <pvc/Distance.h>
#include <pvc/GeoPos.h>
#include <pvc/Vector3.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace pvc;

TEST(GeoPos, UnitsRoundHalfAwayFromZeroClampAndWrap)
{
    struct Row {
        double value;
        AngleUnit unit;
        int32_t lat, lon;
    } rows[] = {
        {0.00000006, AngleUnits::Degrees, 1, 1},
        {-0.00000006, AngleUnits::Degrees, -1, -1},
        {95.0, AngleUnits::Degrees, 900'000'000, 950'000'000},
        {190.0, AngleUnits::Degrees, 900'000'000, -1'700'000'000},
        {-190.0, AngleUnits::Degrees, -900'000'000, 1'700'000'000},
        {30.0, AngleUnits::Minutes, 5'000'000, 5'000'000},
        {1600.0, AngleUnits::Mils, 900'000'000, 900'000'000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LatToUnits(r.value, r.unit), r.lat) << r.value;
        EXPECT_EQ(LonToUnits(r.value, r.unit), r.lon) << r.value;
    }
    EXPECT_EQ(RoundToUnits(0.5), 1);
    EXPECT_EQ(RoundToUnits(-0.5), -1);
    EXPECT_EQ(RoundToUnits(2.4999), 2);
    EXPECT_EQ(RoundToUnits(std::nan("")), INT_MIN);
    // Unknown unit or a value beyond the integer range: INT_MIN.
    EXPECT_EQ(LatToUnits(1.0, 9), INT_MIN);
    EXPECT_EQ(LonToUnits(700.0, AngleUnits::Degrees), INT_MIN);
}

TEST(GeoPos, AnglesInUnits)
{
    const CGeoPos p(-12'345'678, 1'800'000'000);
    EXPECT_DOUBLE_EQ(p.Lat(), -1.2345678);
    EXPECT_DOUBLE_EQ(p.Lon(AngleUnits::Minutes), 10800.0);
    EXPECT_DOUBLE_EQ(p.Lon(AngleUnits::Radians), 180.0 * DegreesToRadians);
    EXPECT_TRUE(std::isnan(p.Lat(7)));
    EXPECT_TRUE(std::isnan(CGeoPos().Lat()));
    EXPECT_TRUE(std::isnan(CGeoPos().Lon()));
}

TEST(GeoPos, IsFurtherThan)
{
    const CGeoPos a(0, 0);
    const CDistance oneNm(1, DistanceUnits::NauticalMiles);
    EXPECT_FALSE(a.IsFurtherThan(a, CDistance::Metres(0)));
    EXPECT_FALSE(a.IsFurtherThan(CGeoPos(900'000'000, 0), CDistance::Metres(20'001'601)));
    // Exactly one minute of latitude is within one nautical mile.
    EXPECT_FALSE(a.IsFurtherThan(CGeoPos(166'666, 0), oneNm));
    EXPECT_TRUE(a.IsFurtherThan(CGeoPos(166'668, 0), oneNm));
    // At 60 N a minute of longitude is half a nautical mile.
    const CGeoPos n60(600'000'000, 0);
    EXPECT_FALSE(n60.IsFurtherThan(CGeoPos(600'000'000, 300'000), oneNm));
    EXPECT_TRUE(n60.IsFurtherThan(CGeoPos(600'000'000, 400'000), oneNm));
    // Either side of the 180th meridian the positions are 12 NM apart.
    const CGeoPos east(0, 1'799'000'000), west(0, -1'799'000'000);
    EXPECT_FALSE(east.IsFurtherThan(west, CDistance(20, DistanceUnits::NauticalMiles)));
    EXPECT_TRUE(east.IsFurtherThan(west, CDistance(10, DistanceUnits::NauticalMiles)));
}

TEST(GeoPos, Text)
{
    EXPECT_EQ(CGeoPos(-5'000'000, 1'234'567'890).ToText(), L" 0.5000000 S 123.4567890 E");
    EXPECT_EQ(CGeoPos(0, -1).ToText(), L" 0.0000000 N   0.0000001 W");
}

TEST(GeoPos, Vectors)
{
    // 0 N 90 E is the y axis on the sphere; the north pole the z axis.
    const CVector3 y = CGeoPos(0, 900'000'000).ToVector(1);
    EXPECT_NEAR(y.x, 0, 1e-15);
    EXPECT_NEAR(y.y, 1, 1e-15);
    EXPECT_NEAR(y.z, 0, 1e-15);
    EXPECT_NEAR(CGeoPos(900'000'000, 0).ToVector(1).z, 1, 1e-15);
    // A non-unit vector names the same point as its unit vector.
    EXPECT_EQ(CGeoPos::FromVector(CVector3(0, 5, 0), 1), CGeoPos(0, 900'000'000));
    for (const CGeoPos p : {CGeoPos(123'456'789, -987'654'321), CGeoPos(-899'999'999, 1'800'000'000)})
        for (int kind : {0, 1, 2})
            EXPECT_EQ(CGeoPos::FromVector(p.ToVector(kind), kind), p) << kind;
}
