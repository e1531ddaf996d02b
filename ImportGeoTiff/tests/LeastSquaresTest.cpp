// The dense least-squares solver of the georeferencing fit.
#include "geotiff/LeastSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace least_squares_test {

using geotiff::SolveLeastSquares;

// A diagonally dominant 12 x 12 matrix with random entries (condition
// number about 3), a known solution and its right-hand side.
struct SSystem {
    std::vector<double> a, b, s;
};

SSystem WellConditioned(size_t n)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    SSystem system;
    system.a.resize(n * n);
    system.s.resize(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j)
            system.a[i * n + j] = entry(random) * 0.3 + (i == j ? 4.0 : 0.0);
        system.s[i] = entry(random) * 2.0;
    }
    system.b.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            system.b[i] += system.a[i * n + j] * system.s[j];
    return system;
}

TEST(LeastSquares, SolvesAWellConditionedSystem)
{
    const SSystem system = WellConditioned(12);
    std::vector<double> s;
    double norm = -1.0;
    ASSERT_TRUE(SolveLeastSquares(system.a, 12, 12, system.b, s, norm));
    ASSERT_EQ(s.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(s[i], system.s[i], 1e-12) << i;
    EXPECT_LT(norm, 1e-10);
}

// An overdetermined system: the line through (0, 0), (1, 1), (2, 0) is
// z = 1/3, and the residual (-1/3, 2/3, -1/3) has length sqrt(6) / 3.
TEST(LeastSquares, GivesTheResidualOfAnOverdeterminedSystem)
{
    const std::vector<double> a{1, 0, 1, 1, 1, 2};
    std::vector<double> s;
    double norm = 0.0;
    ASSERT_TRUE(SolveLeastSquares(a, 3, 2, {0, 1, 0}, s, norm));
    EXPECT_NEAR(s[0], 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(s[1], 0.0, 1e-15);
    EXPECT_NEAR(norm, std::sqrt(6.0) / 3.0, 1e-15);

    // Columns of very different size are scaled before the rank test.
    const std::vector<double> scaled{1, 0, 1, 1e-9, 1, 2e-9};
    ASSERT_TRUE(SolveLeastSquares(scaled, 3, 2, {0, 1, 0}, s, norm));
    EXPECT_NEAR(s[1], 0.0, 1e-6);
    EXPECT_NEAR(norm, std::sqrt(6.0) / 3.0, 1e-12);
}

TEST(LeastSquares, RefusesWhatHasNoUniqueSolution)
{
    SSystem system = WellConditioned(12);
    std::vector<double> s{42.0};
    double norm = 42.0;
    struct SCase {
        const char* name;
        std::vector<double> a, b;
        size_t rows, columns;
    };
    std::vector<double> twin = system.a, zero = system.a, combined = system.a, nan = system.a;
    for (size_t i = 0; i < 12; ++i) {
        twin[i * 12 + 7] = twin[i * 12 + 3];
        zero[i * 12 + 5] = 0.0;
        combined[i * 12 + 11] = 2.0 * combined[i * 12 + 0] - 0.5 * combined[i * 12 + 9];
    }
    nan[40] = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> infiniteB = system.b;
    infiniteB[3] = std::numeric_limits<double>::infinity();
    const std::vector<SCase> cases{
        {"two equal columns", twin, system.b, 12, 12},
        {"a zero column", zero, system.b, 12, 12},
        {"a column combined of two others", combined, system.b, 12, 12},
        {"a value that is not a number", nan, system.b, 12, 12},
        {"an infinite right-hand side", system.a, infiniteB, 12, 12},
        {"fewer rows than columns", std::vector<double>(system.a.begin(), system.a.begin() + 132),
         std::vector<double>(system.b.begin(), system.b.begin() + 11), 11, 12},
        {"sizes that do not fit", system.a, system.b, 12, 11},
        {"no columns", {}, {}, 0, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_FALSE(SolveLeastSquares(c.a, c.rows, c.columns, c.b, s, norm)) << c.name;
        EXPECT_EQ(s, std::vector<double>{42.0}) << c.name;
        EXPECT_EQ(norm, 42.0) << c.name;
    }
}

// The normal equations of a 12-term fit over the 25 x 25 sample lattice,
// normalised as the fit does (each variable's range 1, its centre one range
// below its mean, so the values lie between about 0.5 and 1.5), for a known
// polynomial with a Mercator-like north-south stretch.
TEST(LeastSquares, SolvesTheNormalEquationsOfTheSampleLattice)
{
    const int pu[12]{0, 1, 0, 2, 1, 0, 3, 2, 1, 0, 0, 0};
    const int pv[12]{0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 4, 5};
    const double kKnown[12]{0.5, 0.3, 0.7, -0.02, 0.01, 0.05, 0.003, -0.002, 0.001, 0.02, 0.004, 0.001};
    std::vector<double> a(144, 0.0), b(12, 0.0);
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j) {
            const double u = 0.5 + (i + (j + 0.5) / 25.0) / 25.0;
            const double v = 0.5 + (j + (i + 0.5) / 25.0) / 25.0;
            double t[12], z = 0.0;
            for (int k = 0; k < 12; ++k) {
                t[k] = std::pow(u, pu[k]) * std::pow(v, pv[k]);
                z += kKnown[k] * t[k];
            }
            for (int r = 0; r < 12; ++r) {
                for (int c = 0; c < 12; ++c)
                    a[r * 12 + c] += t[r] * t[c];
                b[r] += t[r] * z;
            }
        }
    std::vector<double> s;
    double norm = 1.0;
    ASSERT_TRUE(SolveLeastSquares(a, 12, 12, b, s, norm));
    EXPECT_LT(norm, 1e-10);
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(s[k], kKnown[k], 1e-6) << k;
}

} // namespace least_squares_test
