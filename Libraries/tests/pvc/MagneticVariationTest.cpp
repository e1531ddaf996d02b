#include <pvc/MagneticVariation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "DateTestSupport.h"

namespace {

using pvc::CDateTime;
using pvc::CGeoPoint;
using pvc::CMagneticVariation;

void ClearCaches()
{
    CMagneticVariation::VariationCache().Invalidate();
    CMagneticVariation::AnnualChangeCache().Invalidate();
}

using pvctest::Utc;

// Degrees between two bearings the short way round.
double Separation(const pvc::CBrg& a, const pvc::CBrg& b)
{
    const double d = std::fabs(a.Degrees() - b.Degrees());
    return d > 180.0 ? 360.0 - d : d;
}

TEST(MagneticVariation, PublishedDeclinationsAsBearings)
{
    // WMM2015 test values (declination, 0.01 degree), west read as 360 - w.
    struct { int y, m, d; double lat, lon, bearing; } cases[] = {
        {2015, 1, 1, 80, 0, 356.15},
        {2017, 7, 1, 80, 0, 357.25},
        {2015, 1, 1, 0, 120, 0.57},
        {2015, 1, 1, -80, 240 - 360, 69.81},
        {2017, 7, 1, 0, 120, 0.32},
        {2017, 7, 1, -80, 240 - 360, 69.58},
    };
    for (const auto& c : cases) {
        ClearCaches();
        const CMagneticVariation query(Utc(c.y, c.m, c.d), CGeoPoint(c.lat, c.lon));
        EXPECT_NEAR(query.GetVariation().Degrees(), c.bearing, 0.005 + 1e-9) << c.y << " " << c.lat << " " << c.lon;
    }
}

TEST(MagneticVariation, DecimalYear)
{
    EXPECT_DOUBLE_EQ(CMagneticVariation::DecimalYear(Utc(2015, 1, 1)), 2015.0);
    EXPECT_DOUBLE_EQ(CMagneticVariation::DecimalYear(Utc(2017, 7, 1)), 2017.5);
    EXPECT_DOUBLE_EQ(CMagneticVariation::DecimalYear(Utc(2016, 3, 11)), 2016.0 + 2.0 / 12.0 + 10.0 / 365.0);
    // A null date-time splits into zeros.
    EXPECT_DOUBLE_EQ(CMagneticVariation::DecimalYear(CDateTime()), -1.0 / 12.0 - 1.0 / 365.0);
}

TEST(MagneticVariation, AnnualChangeFollowsThePublishedTrend)
{
    // Between the published 2015.0 and 2017.5 declinations: +1.10 degrees at
    // 80N 0E (0.44 a year) and -0.25 at 0N 120E (a decrease, 360 - 0.10).
    // The model is linear in its coefficients, not in the declination, so
    // the yearly change at 2016 matches the average within 0.01 degree.
    ClearCaches();
    EXPECT_NEAR(CMagneticVariation(Utc(2016, 1, 1), CGeoPoint(80, 0)).GetAnnualChange().Degrees(), 0.44, 0.01);
    ClearCaches();
    EXPECT_NEAR(CMagneticVariation(Utc(2016, 1, 1), CGeoPoint(0, 120)).GetAnnualChange().Degrees(), 359.90, 0.01);
}

TEST(MagneticVariation, MissedQueriesAnswerAFreshComputation)
{
    ClearCaches();
    const CMagneticVariation query(Utc(2018, 5, 20), CGeoPoint(50.5, -4.25));
    const double variation = query.GetVariation().Degrees();
    const double change = query.GetAnnualChange().Degrees();
    EXPECT_EQ(variation, query.ComputeVariation().Degrees());
    EXPECT_EQ(change, query.ComputeAnnualChange().Degrees());
}

TEST(MagneticVariation, CachesReuseNearbyAnswersOnly)
{
    const CGeoPoint here(50.5, -4.25);
    const CGeoPoint nearby(50.5 + 0.25 / 60.0, -4.25);  // 0.25 nautical miles north, about 463 m
    const CGeoPoint away(50.5 + 0.6 / 60.0, -4.25);     // about 1.1 km north
    const CDateTime first = Utc(2018, 5, 1);

    struct SQuantity {
        const char* name;
        pvc::CBrg (CMagneticVariation::*get)() const;
        pvc::CBrg (CMagneticVariation::*compute)() const;
        double displayTolerance;  // the precision the pages print it with
    } quantities[] = {
        {"variation", &CMagneticVariation::GetVariation, &CMagneticVariation::ComputeVariation, 1.0 / 60.0},
        {"annual change", &CMagneticVariation::GetAnnualChange, &CMagneticVariation::ComputeAnnualChange, 1.0 / 3600.0},
    };
    for (const SQuantity& q : quantities) {
        SCOPED_TRACE(q.name);
        ClearCaches();
        const pvc::CBrg cached = (CMagneticVariation(first, here).*q.get)();

        // 29 days later and about 460 m away: the stored answer itself, which
        // agrees with a fresh computation to the printed precision.
        const CMagneticVariation near29(first + 29.0, nearby);
        const pvc::CBrg reused = (near29.*q.get)();
        EXPECT_EQ(reused.Degrees(), cached.Degrees());
        const pvc::CBrg fresh29 = (near29.*q.compute)();
        EXPECT_NE(fresh29.Degrees(), cached.Degrees());
        EXPECT_LT(Separation(reused, fresh29), q.displayTolerance);

        // 30 days after the cached query: computed again.
        ClearCaches();
        (CMagneticVariation(first, here).*q.get)();
        const CMagneticVariation later30(first + 30.0, here);
        EXPECT_EQ((later30.*q.get)().Degrees(), (later30.*q.compute)().Degrees());
        EXPECT_NE((CMagneticVariation(first + 30.0, here).*q.get)().Degrees(), cached.Degrees());

        // More than 1 km away on the same day: computed again.
        ClearCaches();
        (CMagneticVariation(first, here).*q.get)();
        const CMagneticVariation far(first, away);
        const double farAnswer = (far.*q.get)().Degrees();
        EXPECT_NE(farAnswer, cached.Degrees());
        EXPECT_EQ(farAnswer, (far.*q.compute)().Degrees());
    }
}

TEST(MagneticVariation, ModelSpanIsReported)
{
    const CGeoPoint p(80, 0);
    EXPECT_EQ(CMagneticVariation(Utc(2014, 12, 31), p).GetModelSpan(), pvc::GeomagneticModelSpan::Before);
    EXPECT_TRUE(CMagneticVariation(Utc(2015, 1, 1), p).IsWithinModelSpan());
    EXPECT_TRUE(CMagneticVariation(Utc(2019, 12, 31), p).IsWithinModelSpan());
    EXPECT_TRUE(CMagneticVariation(Utc(2020, 1, 1), p).IsWithinModelSpan());
    EXPECT_TRUE(CMagneticVariation(Utc(2029, 12, 31), p).IsWithinModelSpan());
    EXPECT_EQ(CMagneticVariation(Utc(2030, 6, 1), p).GetModelSpan(), pvc::GeomagneticModelSpan::After);
    EXPECT_EQ(CMagneticVariation(CDateTime(), p).GetModelSpan(), pvc::GeomagneticModelSpan::Before);
}

TEST(MagneticVariation, LaterDatesAreExtrapolatedNotRefused)
{
    // 2031 is past the last release's span: still answered, from its
    // coefficients moved on linearly by their secular variation.
    ClearCaches();
    const double t = CMagneticVariation::DecimalYear(Utc(2031, 1, 1));
    pvc::SMagneticField field;
    {
        pvc::CGeomagneticModel& model = pvc::CGeomagneticModel::Instance();
        std::lock_guard<std::mutex> lock(model.Mutex());
        ASSERT_TRUE(model.Load());
        field = pvc::CGeomagneticModel::FieldAt(80, 0, model.CoefficientsAt(t, pvc::GeomagneticModelCount - 1));
    }
    const double expected = pvc::CBrg::Normalise(pvc::CGeomagneticModel::Declination(field), pvc::AngleUnits::Radians).Degrees();
    const CMagneticVariation query(Utc(2031, 1, 1), CGeoPoint(80, 0));
    EXPECT_DOUBLE_EQ(query.GetVariation().Degrees(), expected);
    EXPECT_FALSE(query.IsWithinModelSpan());
}

TEST(MagneticVariation, ReleaseInForceNearTheMagneticPoles)
{
    // Reference values from an independent synthesis of the release in force
    // at each date (east positive, west read as 360 - w; annual change over
    // the year from the date with the same release). 64.5S 137E lies near
    // the south magnetic pole, where the weak field points far from north.
    struct { int y, m, d; double lat, lon, bearing; } cases[] = {
        {2015, 1, 1, -64.5, 137, 152.98},
        {2020, 1, 1, 80, 0, 360 - 1.28},
        {2025, 1, 1, 80, 0, 1.28},
    };
    for (const auto& c : cases) {
        ClearCaches();
        const CMagneticVariation query(Utc(c.y, c.m, c.d), CGeoPoint(c.lat, c.lon));
        EXPECT_NEAR(query.GetVariation().Degrees(), c.bearing, 0.01) << c.y << " " << c.lat << " " << c.lon;
        EXPECT_TRUE(query.IsWithinModelSpan());
    }
    ClearCaches();
    const CMagneticVariation south(Utc(2015, 1, 1), CGeoPoint(-64.5, 137));
    EXPECT_NEAR(south.GetAnnualChange().Degrees(), 360 - 8.33, 0.01);
}

TEST(MagneticVariation, UndefinedPositionGivesAnUndefinedAnswer)
{
    ClearCaches();
    const CMagneticVariation query(Utc(2016, 1, 1), CGeoPoint());
    EXPECT_TRUE(std::isnan(query.GetVariation().Degrees()));
}

TEST(MagneticVariation, QueriesFromSeveralThreads)
{
    // Each thread alternates between places far apart, so the shared caches
    // are overwritten all the time; every answer must still be the one of
    // its own query.
    const CGeoPoint places[] = {CGeoPoint(80, 0), CGeoPoint(0, 120), CGeoPoint(-80, -120), CGeoPoint(45, -60)};
    const CDateTime when = Utc(2016, 6, 1);
    double expected[4];
    for (int i = 0; i < 4; ++i)
        expected[i] = CMagneticVariation(when, places[i]).ComputeVariation().Degrees();
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                const int i = (t + k) % 4;
                if (CMagneticVariation(when, places[i]).GetVariation().Degrees() != expected[i])
                    ++wrong[t];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
