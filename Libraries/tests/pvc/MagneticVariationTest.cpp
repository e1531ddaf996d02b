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
    // Reference values (east positive, west read as 360 - w) from
    // GeographicLib's MagneticField with the release in force at each date,
    // converted by scripts/gen_wmm_reference_values ../shared/data/wmm
    // <models folder>; the annual change over the year from the date with
    // the same release. 64.5S 137E lies near the south magnetic pole, where
    // the weak field points far from north:
    //   echo "2015 -64.5 137 0" | MagneticField -d <models folder> -n wmm2015 -p 5  -> D 152.984173
    //   echo "2016 -64.5 137 0" | MagneticField -d <models folder> -n wmm2015 -p 5  -> D 144.650462
    //   echo "2020 80 0 0" | MagneticField -d <models folder> -n wmm2020 -p 5       -> D -1.275824
    //   echo "2025 80 0 0" | MagneticField -d <models folder> -n wmm2025 -p 5       -> D 1.281482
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

TEST(MagneticVariation, AgreesWithGeographicLibFromTheReleaseInForce)
{
    // Declination and its change over the following year (degrees, east
    // positive) from GeographicLib's MagneticField with the three releases
    // converted from their published coefficient files, the release in force
    // at each date: scripts/gen_wmm_reference_values ../shared/data/wmm.
    // The first seventeen rows lie near the north and south magnetic poles,
    // where the weak horizontal field points in any direction (in four of
    // them nearly south, H + X below 200 nT); the 24th row is after the last
    // release's span (extrapolated); the last 24 lie within a year before a
    // change of release (2019.90, 2024.95), where the change over the year
    // comes from the release in force at the date alone: the next release
    // in force a year on would mix the two models' difference into it (10
    // degrees and more near the north magnetic pole).
    struct { int y, m, d; double lat, lon, declination, change; } rows[] = {
        {2015, 1, 1, 84, -120, -53.825, 2.218}, // wmm2015, H 570 nT
        {2017, 7, 1, 88, 100, 88.406, 1.535}, // wmm2015, H 1774 nT
        {2020, 1, 1, 84, 170, -8.977, -2.561}, // wmm2020, H 1492 nT
        {2022, 7, 1, 82, 150, -18.699, -1.610}, // wmm2020, H 2280 nT
        {2025, 1, 1, 88, -60, -43.318, 1.660}, // wmm2025, H 2310 nT
        {2027, 7, 1, 82, 120, -4.612, -2.351}, // wmm2025, H 953 nT
        {2029, 7, 1, 87, 0, 11.357, 1.117}, // wmm2025, H 3265 nT
        {2022, 7, 1, 88, 150, 159.878, 4.576}, // wmm2020, H 855 nT
        {2022, 7, 1, 88, -180, -156.029, 5.404}, // wmm2020, H 750 nT
        {2015, 1, 1, -66, 140, 147.701, -1.181}, // wmm2015, H 1374 nT
        {2018, 7, 1, -62, 130, -48.522, 0.552}, // wmm2015, H 2051 nT
        {2021, 1, 1, -65, 130, -119.770, -1.140}, // wmm2020, H 2321 nT
        {2024, 7, 1, -63, 140, 54.786, 1.260}, // wmm2020, H 1980 nT
        {2026, 1, 1, -66, 134, -159.882, -1.419}, // wmm2025, H 1985 nT
        {2029, 7, 1, -62, 136, 27.025, 1.502}, // wmm2025, H 1730 nT
        {2022, 7, 1, -66, 138, 164.284, -1.163}, // wmm2020, H 1557 nT
        {2027, 7, 1, -68, 138, 174.803, -0.750}, // wmm2025, H 3266 nT
        {2016, 7, 1, 51.5, -0.13, -0.661, 0.147}, // wmm2015, H 19465 nT
        {2023, 1, 1, 51.5, -0.13, 0.623, 0.195}, // wmm2020, H 19542 nT
        {2028, 7, 1, 51.5, -0.13, 1.503, 0.170}, // wmm2025, H 19569 nT
        {2019, 7, 1, -33.9, 18.4, -25.372, -0.111}, // wmm2015, H 10406 nT
        {2026, 7, 1, 35.7, 139.7, -7.931, -0.038}, // wmm2025, H 30411 nT
        {2022, 1, 1, 0, -30, -16.958, 0.170}, // wmm2020, H 26143 nT
        {2031, 1, 1, 80, 0, 4.441, 0.529}, // wmm2025, H 6491 nT
        {2019, 11, 25, 85.9, -160, -38.631, -5.184}, // wmm2015, H 340 nT
        {2019, 11, 25, 86.5, 150, 114.652, 7.603}, // wmm2015, H 345 nT
        {2019, 11, 25, 80, 0, -1.687, 0.446}, // wmm2015, H 6576 nT
        {2019, 11, 25, 70, -100, -2.144, -0.024}, // wmm2015, H 4386 nT
        {2019, 11, 25, 51.5, -0.13, -0.163, 0.146}, // wmm2015, H 19510 nT
        {2019, 11, 25, 38.6, -76.4, -11.151, -0.006}, // wmm2015, H 21372 nT
        {2019, 11, 25, 20.9, -156.7, 9.447, -0.034}, // wmm2015, H 27479 nT
        {2019, 11, 25, 0, -30, -17.542, 0.094}, // wmm2015, H 26257 nT
        {2019, 11, 25, -33.9, 18.4, -25.417, -0.111}, // wmm2015, H 10403 nT
        {2019, 11, 25, -45, 170, 24.788, 0.070}, // wmm2015, H 19943 nT
        {2019, 11, 25, -64.5, 137, 127.952, -2.265}, // wmm2015, H 366 nT
        {2019, 11, 25, -70, 0, -20.416, -0.088}, // wmm2015, H 18533 nT
        {2024, 12, 13, 85.9, -160, -38.796, -0.729}, // wmm2020, H 825 nT
        {2024, 12, 13, 86.5, 150, -137.808, 10.140}, // wmm2020, H 195 nT
        {2024, 12, 13, 80, 0, 1.285, 0.525}, // wmm2020, H 6492 nT
        {2024, 12, 13, 70, -100, 0.454, 0.255}, // wmm2020, H 4765 nT
        {2024, 12, 13, 51.5, -0.13, 1.003, 0.194}, // wmm2020, H 19564 nT
        {2024, 12, 13, 38.6, -76.4, -11.028, 0.006}, // wmm2020, H 21626 nT
        {2024, 12, 13, 20.9, -156.7, 9.515, 0.001}, // wmm2020, H 27248 nT
        {2024, 12, 13, 0, -30, -16.455, 0.172}, // wmm2020, H 26026 nT
        {2024, 12, 13, -33.9, 18.4, -25.907, -0.116}, // wmm2020, H 10608 nT
        {2024, 12, 13, -45, 170, 25.408, 0.115}, // wmm2020, H 19857 nT
        {2024, 12, 13, -64.5, 137, 130.319, -0.438}, // wmm2020, H 622 nT
        {2024, 12, 13, -70, 0, -20.742, -0.078}, // wmm2020, H 18515 nT
    };
    for (const auto& r : rows) {
        ClearCaches();
        const CMagneticVariation query(Utc(r.y, r.m, r.d), CGeoPoint(r.lat, r.lon));
        const pvc::CBrg expected = pvc::CBrg::Normalise(r.declination, pvc::AngleUnits::Degrees);
        const pvc::CBrg expectedChange = pvc::CBrg::Normalise(r.change, pvc::AngleUnits::Degrees);
        EXPECT_LT(Separation(query.GetVariation(), expected), 0.01) << r.y << "-" << r.m << "-" << r.d << " " << r.lat << " " << r.lon;
        EXPECT_LT(Separation(query.GetAnnualChange(), expectedChange), 0.01) << r.y << "-" << r.m << "-" << r.d << " " << r.lat << " " << r.lon;
        EXPECT_EQ(query.IsWithinModelSpan(), r.y < 2030) << r.y;
    }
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
