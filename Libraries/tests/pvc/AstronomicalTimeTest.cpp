// Delta T from its polynomials and table, Julian ephemeris centuries and
// Greenwich mean sidereal time. Table values and the J2000.0 sidereal angle
// are the published ones the model is built from.
#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <pvc/ChartPanelIdentifier.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace pvc;

namespace {
// Midnight UTC on 1 July; the rows below expect the formulas to see the whole year, 2010 and not
// 2010.5.
CDateTime Year(int y) { return CDateTime::FromUtcFields(y, 7, 1); }
} // namespace

TEST(AstronomicalTime, DeltaT)
{
    // In the polynomial rows t is centuries from 2000: year 500 gives t = -15 and 2177 - 7455 +
    // 9922.5 = 4644.5 s. Table entries are tenths of a second, and an odd year takes the mean of
    // its neighbours, so 1631 is 795 tenths.
    struct Row {
        int year;
        double seconds;
        double tolerance;
        const char* from;
    } rows[] = {
        {1630, 82.0, 1e-12, "table, first entry"},
        {1631, 79.5, 1e-12, "table, (820 + 770) / 2"},
        {1900, -0.1 * 28 + 0.0, 1e-9, "table entry -28 for 1900"},
        {1999, 64.0, 1e-12, "table, (630 + 650) / 2"},
        {2000, 65.0, 1e-9, "102 + 0.37 (2000 - 2100)"},
        {2010, 102 + 10.2 + 0.253 - 33.3, 1e-9, "polynomial with the 0.37 term"},
        {2011, 102 + 11.22 + 25.3 * 0.0121, 1e-9, "polynomial without it"},
        {500, 2177 - 497 * 15.0 + 44.1 * 225, 1e-9, "before 948"},
        {1200, 102 - 102 * 8.0 + 25.3 * 64, 1e-9, "948 to 1630"},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(Year(r.year).DeltaT(), r.seconds, r.tolerance) << r.from;
}

TEST(AstronomicalTime, SiderealTimeAndCenturies)
{
    const CDateTime j2000 = CDateTime::FromUtcFields(2000, 1, 1, 12);
    // Noon is half a day into day 730486, which makes JulianDayOffset 1721058.5.
    EXPECT_DOUBLE_EQ(j2000.Value() + JulianDayOffset, 2451545.0);
    EXPECT_NEAR(j2000.SiderealTimeGreenwich(), 280.46061837, 1e-9);
    // A day later the sidereal angle has run 360.98564736629 degrees.
    EXPECT_NEAR((j2000 + 1.0).SiderealTimeGreenwich(), std::fmod(280.46061837 + 360.98564736629, 360.0), 1e-8);
    // Ephemeris time runs Delta T ahead of UTC, 65 s in 2000, and 3.15576e9 is the number of
    // seconds in 36525 days.
    EXPECT_NEAR(j2000.JulianEphemerisCenturies(), 65.0 / 3.15576e9, 1e-15);
    EXPECT_NEAR((j2000 + 36525.0).JulianEphemerisCenturies(), 1.0, 1e-6);

    // The way back subtracts Delta T, so ephemeris noon falls at 11:58:55 UTC. A day count of this
    // size resolves about 0.01 ms, well inside the tolerance.
    const CDateTime t = CDateTime::FromJulianEphemerisDay(2451545.0);
    EXPECT_NEAR((t.Value() - j2000.Value()) * 86400.0, -65.0, 1e-4);
    EXPECT_TRUE(CDateTime::FromJulianEphemerisDay(std::nan("")).IsNull());
}

TEST(NoticesToMarinersNumber, TextAndOrder)
{
    EXPECT_EQ(CNoticesToMarinersNumber(2005, 7).ToText(), L"00007 of 2005");
    EXPECT_EQ(CNoticesToMarinersNumber(99, 123456).ToText(), L"123456 of 0099");
    EXPECT_LT(CNoticesToMarinersNumber::Compare({2020, 500}, {2021, 1}), 0);
    EXPECT_GT(CNoticesToMarinersNumber::Compare({2021, 3}, {2021, 2}), 0);
    EXPECT_EQ(CNoticesToMarinersNumber::Compare({2021, 3}, {2021, 3}), 0);
    // Subtracting these two years would overflow 32 bits and could turn the sign, so the order
    // must come from comparing them.
    EXPECT_LT(CNoticesToMarinersNumber::Compare({INT32_MIN, 0}, {INT32_MAX, 0}), 0);
}

TEST(ChartPanelIdentifier, CopyAndSet)
{
    const CChartPanelIdentifier empty;
    const CChartPanelIdentifier copy(empty);
    EXPECT_EQ(copy.Panel(), -1);
    EXPECT_TRUE(copy.Chart().empty());
    CChartPanelIdentifier id;
    id.Set(L"GB123", 4);
    CChartPanelIdentifier other;
    other = id;
    EXPECT_EQ(other, id);
    EXPECT_EQ(other.Chart(), L"GB123");
    EXPECT_EQ(other.Panel(), 4);
}
