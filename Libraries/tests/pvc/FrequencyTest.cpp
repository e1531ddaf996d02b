/*
 * Checks that a frequency converts between hertz, kilohertz and megahertz, coded 0, 1 and 2, and
 * how unknown codes are answered.
 */
#include <pvc/Frequency.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Frequency, ConvertsBetweenUnits)
{
    // value, unit in, unit out, expected
    struct { double value; int in; int out; double expected; } cases[] = {
        {2.5, 1, 0, 2500.0},
        {2.5, 1, 2, 0.0025},
        {518.0, 1, 1, 518.0},
        {156.8, 2, 1, 156800.0},
        {490000.0, 0, 1, 490.0},
        {-3.0, 2, 0, -3000000.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(pvc::CFrequency(c.value, c.in).InUnit(c.out), c.expected) << c.value << " " << c.in << " " << c.out;
    EXPECT_EQ(pvc::CFrequency(2.5, 1).GetHertz(), 2500.0);
    EXPECT_EQ(pvc::CFrequency().GetHertz(), 0.0);
}

TEST(Frequency, UnknownUnits)
{
    // An unknown unit going in makes the frequency NaN, while one asked for on the way out gives
    // 0.
    for (int unit : {3, -1, 100}) {
        EXPECT_TRUE(std::isnan(pvc::CFrequency(1.0, unit).GetHertz())) << unit;
        EXPECT_EQ(pvc::CFrequency(2500.0, 0).InUnit(unit), 0.0) << unit;
    }
}

} // namespace
