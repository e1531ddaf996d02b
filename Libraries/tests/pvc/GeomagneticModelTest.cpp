/*
 * Checks the geomagnetic field model from its coefficient tables through to declination. Most
 * field tests follow one path: a decimal year gives a coefficient vector, FieldAt turns that and a
 * position into x, y and z, and Declination reduces these to an angle. The model is a shared
 * singleton, reached here only through a helper that locks it; the other calls are static or read
 * the constant release tables. Further tests cover table order, extrapolation beyond the last
 * release, the poles, and which release serves a year.
 */
#include <pvc/GeomagneticModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

constexpr double Pi = 3.14159265358979323846;

// The mutex is held across both Load and the calculation, and the vector is returned by value, so
// callers use it after the lock is gone. A failed Load is recorded but does not stop the helper.
std::vector<double> CoefficientsAt(double t)
{
    pvc::CGeomagneticModel& model = pvc::CGeomagneticModel::Instance();
    std::lock_guard<std::mutex> lock(model.Mutex());
    EXPECT_TRUE(model.Load());
    return model.CoefficientsAt(t);
}

// The published test values of each release at height 0 (the WMM2015 and
// WMM2020 reports' test value tables): components rounded to 0.1 nT,
// declination to 0.01 degree. WMM2025 at 2025.0 80N 0E comes from
// GeographicLib's MagneticField with the release converted from its
// published coefficient file (scripts/gen_wmm_reference_values
// ../shared/data/wmm <models folder>), to 0.01 nT:
//   echo "2025 80 0 0" | MagneticField -d <models folder> -n wmm2025 -p 5
//   -> D 1.281482, X 6521.59944, Y 145.88696, Z 54791.50766
struct SFieldCase {
    // Position in degrees; longitude may run past 180 east, as in the rows at 240.
    double year, lat, lon;
    // Components in nT: x north, y east, z positive downwards, hence negative in the southern
    // rows. Declination is in degrees, east positive.
    double x, y, z, declination;
};

const SFieldCase PublishedCases[] = {
    {2015.0, 80, 0, 6627.1, -445.9, 54432.3, -3.85},
    {2015.0, 0, 120, 39518.2, 392.9, -11252.4, 0.57},
    {2015.0, -80, 240, 5797.3, 15761.1, -52919.1, 69.81},
    {2017.5, 80, 0, 6599.4, -317.1, 54459.2, -2.75},
    {2017.5, 0, 120, 39571.4, 222.5, -11030.1, 0.32},
    {2017.5, -80, 240, 5873.8, 15781.4, -52687.9, 69.58},
    {2020.0, 80, 0, 6570.4, -146.3, 54606.0, -1.28},
    {2025.0, 80, 0, 6521.60, 145.89, 54791.51, 1.28},
};

TEST(GeomagneticModel, MatchesPublishedTestValues)
{
    for (const SFieldCase& c : PublishedCases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.lat << " " << c.lon);
        const pvc::SMagneticField f = pvc::CGeomagneticModel::FieldAt(c.lat, c.lon, CoefficientsAt(c.year));
        // Half of the last published digit: 6627.1 accepts 6627.05 to 6627.15. The extra 1e-9
        // absorbs floating-point error at the very edge.
        EXPECT_NEAR(f.x, c.x, 0.05 + 1e-9);
        EXPECT_NEAR(f.y, c.y, 0.05 + 1e-9);
        EXPECT_NEAR(f.z, c.z, 0.05 + 1e-9);
        EXPECT_NEAR(pvc::CGeomagneticModel::Declination(f) * 180.0 / Pi, c.declination, 0.005 + 1e-9);
    }
}

TEST(GeomagneticModel, TableHoldsTheCoefficientFileInOrder)
{
    // First and last lines of the published coefficient file, and the count.
    const pvc::SGeomagneticModelData& d = pvc::GeomagneticModels[0];
    EXPECT_EQ(d.epoch, 2015.0);
    EXPECT_EQ(d.validUntil, 2020.0);
    EXPECT_EQ(d.terms[0].n, 1);
    EXPECT_EQ(d.terms[0].m, 0);
    EXPECT_EQ(d.terms[0].g, -29438.5);
    EXPECT_EQ(d.terms[0].gDot, 10.7);
    EXPECT_EQ(d.terms[1].h, 4796.2);
    EXPECT_EQ(d.terms[1].hDot, -26.8);
    EXPECT_EQ(d.terms[pvc::GeomagneticTerms - 1].n, 12);
    EXPECT_EQ(d.terms[pvc::GeomagneticTerms - 1].m, 12);
    EXPECT_EQ(d.terms[pvc::GeomagneticTerms - 1].h, 0.7);
    // Walks the expected order alongside the table: m runs from 0 to n, then n steps up, giving
    // (1,0), (1,1), (2,0), (2,1), (2,2) and so on.
    for (int k = 0, n = 1, m = 0; k < pvc::GeomagneticTerms; ++k, ++m) {
        if (m > n) { ++n; m = 0; }
        EXPECT_EQ(d.terms[k].n, n);
        EXPECT_EQ(d.terms[k].m, m);
        // Order zero has no sine part, so h carries nothing there and the coefficient vector
        // leaves it out.
        if (m == 0) {
            EXPECT_EQ(d.terms[k].h, 0.0);
            EXPECT_EQ(d.terms[k].hDot, 0.0);
        }
    }
}

TEST(GeomagneticModel, CoefficientVectorIsGThenHPerOrderAndExtrapolatesLinearly)
{
    const std::vector<double> c2015 = CoefficientsAt(2015.0);
    const std::vector<double> c2030 = CoefficientsAt(2030.0);
    // Degree n supplies 2n + 1 values, and 3 + 5 + ... + 25 = 168. This must be an ASSERT because
    // the fixed indexes below would otherwise read past a short vector.
    ASSERT_EQ(c2015.size(), 168u);
    // n = 1: g10, g11, h11; n = 2 starts with g20.
    EXPECT_EQ(c2015[0], -29438.5);
    EXPECT_EQ(c2015[1], -1501.1);
    EXPECT_EQ(c2015[2], 4796.2);
    EXPECT_EQ(c2015[3], -2445.3);
    EXPECT_EQ(c2015[167], 0.7);
    // 2030 is past the last release's span: its five years of secular
    // variation, with no limit at the end of the span.
    EXPECT_NEAR(c2030[0], -29351.8 + 5 * 12.0, 1e-9);
    EXPECT_NEAR(c2030[2], 4545.4 + 5 * -21.5, 1e-9);
}

TEST(GeomagneticModel, ShortCoefficientVectorGivesNoField)
{
    // Twelve values instead of 168: the result must be NaN in all three components, not a partial
    // sum.
    const pvc::SMagneticField f = pvc::CGeomagneticModel::FieldAt(10, 10, std::vector<double>(12, 1.0));
    EXPECT_TRUE(std::isnan(f.x) && std::isnan(f.y) && std::isnan(f.z));
}

TEST(GeomagneticModel, PolesStayFinite)
{
    // The usual formula for the east component divides by the cosine of latitude, which vanishes
    // at a pole, so both the poles and points just beside them are tried.
    for (double lat : {90.0, -90.0, 89.9995, -89.9995}) {
        const pvc::SMagneticField f = pvc::CGeomagneticModel::FieldAt(lat, 0.0, CoefficientsAt(2016.0));
        EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z)) << lat;
        // The vertical field there is most of the total (~52,000 to 57,000 nT).
        EXPECT_GT(std::fabs(f.z), 50000.0) << lat;
    }
}

TEST(GeomagneticModel, DeclinationSpecialCases)
{
    const double deg = 180.0 / Pi;
    // With H the horizontal strength, the half-angle form is 2 atan(Y / (H + X)). For the first
    // row, 1000 / (1414.2 + 1000) = 0.4142, whose arctangent of 22.5 doubles to 45. Pointing
    // nearly south, H + X almost cancels: the second row leaves only about 0.05.
    struct { pvc::SMagneticField f; double expected; const char* why; } cases[] = {
        {{1000.0, 1000.0, 0.0}, 45.0, "half-angle form"},
        {{-1000.0, 10.0, 0.0}, std::atan2(10.0, -1000.0) * deg, "H + X below 200 nT: nearly south, east side"},
        {{-1000.0, -10.0, 0.0}, std::atan2(-10.0, -1000.0) * deg, "nearly south from the west side"},
        {{-100.0, 50.0, 0.0}, std::atan2(50.0, -100.0) * deg, "weak field pointing south-east"},
        {{-100.0, 1000.0, 0.0}, std::atan2(1000.0, -100.0) * deg, "H + X above 200 nT"},
        {{0.0, 0.0, 50000.0}, 0.0, "dip pole: no horizontal field"},
        {{0.00005, -0.00005, 50000.0}, -45.0, "dip pole: direction of what is left"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(pvc::CGeomagneticModel::Declination(c.f) * deg, c.expected, 1e-9) << c.why;
}

TEST(GeomagneticModel, ReleaseInForceAndItsSpan)
{
    // A release serves from its epoch up to, but not including, the next one, so 2020.0 already
    // selects release 1. Years outside the tables keep the nearest release, and the span reports
    // Before or After; NaN counts as Before.
    struct { double year; int release; pvc::GeomagneticModelSpan span; } cases[] = {
        {2014.999, 0, pvc::GeomagneticModelSpan::Before},
        {std::nan(""), 0, pvc::GeomagneticModelSpan::Before},
        {2015.0, 0, pvc::GeomagneticModelSpan::Within},
        {2019.999, 0, pvc::GeomagneticModelSpan::Within},
        {2020.0, 1, pvc::GeomagneticModelSpan::Within},
        {2024.999, 1, pvc::GeomagneticModelSpan::Within},
        {2025.0, 2, pvc::GeomagneticModelSpan::Within},
        {2029.999, 2, pvc::GeomagneticModelSpan::Within},
        {2030.0, 2, pvc::GeomagneticModelSpan::After},
        {2041.0, 2, pvc::GeomagneticModelSpan::After},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pvc::CGeomagneticModel::ModelFor(c.year), c.release) << c.year;
        EXPECT_EQ(pvc::CGeomagneticModel::SpanOf(c.year), c.span) << c.year;
    }
    // Ties the release indexes used above to their epochs.
    EXPECT_EQ(pvc::GeomagneticModels[1].epoch, 2020.0);
    EXPECT_EQ(pvc::GeomagneticModels[1].terms[0].g, -29404.5);
    EXPECT_EQ(pvc::GeomagneticModels[2].epoch, 2025.0);
    EXPECT_EQ(pvc::GeomagneticModels[2].validUntil, 2030.0);
    EXPECT_EQ(pvc::GeomagneticModels[2].terms[0].g, -29351.8);
}

} // namespace
