// Angles, bearings, distances, speeds and areas: unit tables and the
// normalisation of bearings into [0, 360).
#include <pvc/Angle.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

using namespace pvc;

TEST(Angle, ConversionsAndUnknownUnits)
{
    EXPECT_DOUBLE_EQ(AngleToDegrees(90, AngleUnits::Minutes), 1.5);
    EXPECT_DOUBLE_EQ(AngleToDegrees(5400, AngleUnits::Seconds), 1.5);
    EXPECT_DOUBLE_EQ(AngleToDegrees(M_PI, AngleUnits::Radians), 180.0);
    EXPECT_DOUBLE_EQ(AngleToDegrees(3200, AngleUnits::Mils), 180.0);
    EXPECT_EQ(std::bit_cast<uint64_t>(AngleToDegrees(1, 5)), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(std::bit_cast<uint64_t>(AngleToDegrees(1, -1)), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(AngleUnitSymbol(AngleUnits::Degrees), L"\u00B0");
    EXPECT_EQ(AngleUnitSymbol(AngleUnits::Mils), L"\u00B5");
    EXPECT_NEAR(DegCos(60), 0.5, 1e-15);
    EXPECT_NEAR(DegSin(30), 0.5, 1e-15);
}

TEST(Angle, Magnitude)
{
    EXPECT_EQ(AngleMagnitude(270), 90);
    EXPECT_EQ(AngleMagnitude(180), 180);
    EXPECT_EQ(AngleMagnitude(-30), 330);
    EXPECT_TRUE(AngleMagnitudeLess(350, 20));
    EXPECT_FALSE(AngleMagnitudeLess(20, 350));
}

TEST(Brg, Normalisation)
{
    struct Row {
        double value;
        AngleUnit unit;
        double expected;
    } rows[] = {
        {-90, AngleUnits::Degrees, 270}, {720, AngleUnits::Degrees, 0}, {-1e-14, AngleUnits::Degrees, 0},
        {3200, AngleUnits::Mils, 180},   {-360, AngleUnits::Degrees, 0}, {359.5, AngleUnits::Degrees, 359.5},
    };
    for (const Row& r : rows) {
        const double v = CBrg::Normalise(r.value, r.unit).Degrees();
        EXPECT_DOUBLE_EQ(v, r.expected) << r.value;
        EXPECT_LT(v, 360.0);
    }
    EXPECT_TRUE(std::isnan(CBrg::Normalise(1, 9).Degrees()));
    EXPECT_EQ(CBrg(0).Reverse().Degrees(), 0);
    EXPECT_EQ(CBrg(90).Reverse().Degrees(), 270);
    CBrg a(10);
    a -= CBrg(350);
    EXPECT_DOUBLE_EQ(a.Degrees(), 20);
    CBrg b(350);
    b -= CBrg(10);
    EXPECT_DOUBLE_EQ(b.Degrees(), 340);
    CBrg c(350);
    c += 20;
    EXPECT_DOUBLE_EQ(c.Degrees(), 10);
    EXPECT_DOUBLE_EQ(CBrg(90).InUnit(AngleUnits::Radians), M_PI / 2);
    EXPECT_EQ(BearingReferenceLetter(BearingReference::Magnetic), L"M");
    EXPECT_EQ(BearingReferenceLetter(BearingReference::None), L"");
}

TEST(Distance, UnitsRoundTrip)
{
    for (DistanceUnit u = 0; u < DistanceUnits::Count; ++u) {
        const CDistance d(123.456, u);
        EXPECT_NEAR(d.InUnit(u), 123.456, 123.456 * 2e-16) << u;
        EXPECT_FALSE(CDistance::UnitName(u).empty());
        EXPECT_FALSE(CDistance::UnitAbbreviation(u).empty());
    }
    EXPECT_EQ(CDistance(1, DistanceUnits::Cables).GetMetres(), 185.20000000000002);
    EXPECT_EQ(CDistance(1, DistanceUnits::Cables).InUnit(DistanceUnits::Cables), 1.0);
    EXPECT_EQ(CDistance(1, DistanceUnits::Feet).GetMetres(), 0.30479999999999996);
    EXPECT_TRUE(CDistance(1, 12).IsNaN());
    EXPECT_EQ(CDistance::Metres(5).InUnit(12), 0.0);
    EXPECT_EQ(CDistance::UnitName(DistanceUnits::NauticalMiles), L"Nautical miles");
    EXPECT_EQ(CDistance::UnitAbbreviation(DistanceUnits::Inches), L"\"");
    EXPECT_TRUE(CDistance().IsZero());
    EXPECT_FALSE(CDistance::NaN().IsZero());
    CDistance d = CDistance::Metres(10);
    d *= 3;
    d -= CDistance::Metres(5);
    d += CDistance::Metres(1);
    EXPECT_EQ(d.GetMetres(), 26);
}

TEST(Distance, Compare)
{
    const CDistance m1 = CDistance::Metres(1);
    EXPECT_EQ(CDistance::Compare(CDistance::Metres(1000), CDistance::Metres(999.5), m1), 0);
    EXPECT_EQ(CDistance::Compare(CDistance::Metres(1000), CDistance::Metres(998), m1), 2);
    EXPECT_EQ(CDistance::Compare(CDistance::Metres(998), CDistance::Metres(1000), m1), -2);
    EXPECT_EQ(CDistance::Compare(CDistance::NaN(), CDistance::NaN(), m1), 0);
    EXPECT_EQ(CDistance::Compare(CDistance::NaN(), CDistance::Metres(5), m1), -1);
    EXPECT_EQ(CDistance::Compare(CDistance::Metres(5), CDistance::NaN(), m1), 1);
    EXPECT_EQ(CDistance::Compare(CDistance::Metres(1e300), CDistance::Metres(0), m1), 2147483647);
    EXPECT_EQ(CDistance::Compare(CDistance::Metres(-1e300), CDistance::Metres(0), m1), -2147483647);
}

TEST(SpeedAndArea, Units)
{
    EXPECT_DOUBLE_EQ(CSpeed::MetresPerSecond(0.5144444444444445).InUnit(1), 1.0);
    EXPECT_DOUBLE_EQ(CSpeed(36, 0).InUnit(3), 10.0);
    EXPECT_TRUE(std::isnan(CSpeed::MetresPerSecond(1).InUnit(6)));
    EXPECT_DOUBLE_EQ(CSurfaceArea(1, 1).GetSquareMetres(), 3429904.0);
    EXPECT_DOUBLE_EQ(CSurfaceArea(2, 0).InUnit(4), 2e6);
    EXPECT_TRUE(std::isnan(CSurfaceArea(1, 8).GetSquareMetres()));
}
