/*
 * Checks that the plain and the three-decimal distance formats put the unit straight after the
 * number, and that the plain one gives "Invalid" for NaN.
 */
#include <pvc/DistanceFormat.h>

#include <gtest/gtest.h>

namespace {

TEST(DistanceFormat, StreamFormatsWriteTheUnitDirectlyAfterTheNumber)
{
    const pvc::CDistance::CFmtPretty pretty;
    const pvc::CDistance::CFmtHighPrecision precise;
    const pvc::CDistance::CFmt& format = pretty;
    std::wstring text;
    EXPECT_EQ(format.Format(text, pvc::CDistance::Metres(1234.4), pvc::DistanceUnits::Metres), L"1234m");
    EXPECT_EQ(pretty.Format(text, pvc::CDistance::NaN(), pvc::DistanceUnits::Metres), L"Invalid");
    // The double nearest to 1.2345 lies just below it, so three decimals give 1.234 and not 1.235.
    EXPECT_EQ(precise.Format(text, pvc::CDistance(1.2345, pvc::DistanceUnits::NauticalMiles),
                             pvc::DistanceUnits::NauticalMiles),
              L"1.234nM");
    EXPECT_EQ(precise.Format(text, pvc::CDistance::Metres(2.5), pvc::DistanceUnits::Metres), L"2.500m");
    // The largest double still fits the text.
    EXPECT_EQ(pretty.Format(text, pvc::CDistance::Metres(1.7e308), pvc::DistanceUnits::Metres).size(), 310u);
}

} // namespace
