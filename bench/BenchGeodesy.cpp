// Costs of the geodesic lines and the magnetic variation: the inverse and
// direct problems on the ellipsoid (ordinary and nearly antipodal), the
// rhumb line, the parametric arc, and an uncached variation.
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_ParametricGC.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/MagneticVariation.h>

#include <benchmark/benchmark.h>

namespace {

void BM_GreatCircleInverse(benchmark::State& state)
{
    // The points are built before the loop so that only the solution is timed. The rhumb and
    // parametric benchmarks take the same pair, which lets their times be compared with this one.
    const pvc::CGeoPoint a(51.5, -0.1), b(40.7, -74.0);
    // DoNotOptimize makes the result count as used; without it the compiler could drop the call
    // and time an empty loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(geo::CGeoLine_GreatCircle::CalculateLengthAndBearings(a, b));
}
BENCHMARK(BM_GreatCircleInverse);

void BM_GreatCircleInverseNearlyAntipodal(benchmark::State& state)
{
    // The exact antipode of (0, 0) is (0, 180), so b lies 0.5 degrees of latitude and 0.3 of
    // longitude from it, a region where iterative inverse solutions are known to converge slowly.
    const pvc::CGeoPoint a(0, 0), b(0.5, 179.7);
    for (auto _ : state)
        benchmark::DoNotOptimize(geo::CGeoLine_GreatCircle::CalculateLengthAndBearings(a, b));
}
BENCHMARK(BM_GreatCircleInverseNearlyAntipodal);

void BM_GreatCircleDirect(benchmark::State& state)
{
    // Bearing 288.4 and 5,587,819.5 m lead from here to roughly (40.7, -74.0), the inverse
    // benchmark's second point, so both problems are timed on about the same line.
    const pvc::CGeoPoint a(51.5, -0.1);
    for (auto _ : state)
        benchmark::DoNotOptimize(geo::CGeoLine_GreatCircle::DirectEnd(a, pvc::CBrg(288.4), pvc::CDistance::Metres(5587819.5)));
}
BENCHMARK(BM_GreatCircleDirect);

void BM_RhumbInverse(benchmark::State& state)
{
    const pvc::CGeoPoint a(51.5, -0.1), b(40.7, -74.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(geo::CGeoLine_Rhumb::RhumbLength(a, b));
}
BENCHMARK(BM_RhumbInverse);

void BM_ParametricArc(benchmark::State& state)
{
    const pvc::CGeoPoint a(51.5, -0.1), b(40.7, -74.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(geo::CGeoLine_ParametricGC::ArcLength(a, b));
}
BENCHMARK(BM_ParametricArc);

void BM_MagneticVariationComputed(benchmark::State& state)
{
    // A fixed date and place, not the current time, keep the input equal from run to run.
    const pvc::CMagneticVariation query(pvc::CDateTime::FromUtcFields(2018, 5, 1), pvc::CGeoPoint(50.5, -4.25));
    for (auto _ : state)
        benchmark::DoNotOptimize(query.ComputeVariation());
}
BENCHMARK(BM_MagneticVariationComputed);

} // namespace
