// GDAL's OGDI driver as the peer of the VPF benchmarks, in the same process:
// every feature of every layer of a VPF library (gltp:/vrf/...), and the
// timing of our work beside it. The counters: ours_ms, gdal_ms and
// gdal_over_ours (GDAL's time divided by ours).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "BenchGdalRead.h"

// Calls perFeature(feature) for every feature of the library folder and
// sums what it answers; 0 when the driver cannot open the library.
template <class PerFeature>
uint64_t BenchVpfOgdiRead(const std::string& libraryFolder, PerFeature perFeature)
{
    const char* drivers[] = {"OGR_OGDI", nullptr};
    return BenchGdalReadFeatures("gltp:/vrf" + libraryFolder, drivers, nullptr, perFeature);
}

// Each iteration runs ours(), then gdal(); the benchmark's time is ours
// alone (manual time). Both answer a count; GDAL's last is returned.
template <class Ours, class Gdal>
uint64_t BenchVpfBesideOgdi(benchmark::State& state, Ours ours, Gdal gdal)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, gdalSeconds = 0;
    uint64_t gdalCount = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ours());
        const auto t1 = Clock::now();
        gdalCount = gdal();
        const auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        gdalSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (gdalCount == 0)
        state.SkipWithError("GDAL's OGDI driver could not open the library");
    state.counters["ours_ms"] = benchmark::Counter(1000 * oursSeconds / double(state.iterations()));
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdalSeconds / double(state.iterations()));
    state.counters["gdal_over_ours"] = benchmark::Counter(oursSeconds > 0 ? gdalSeconds / oursSeconds : 0);
    return gdalCount;
}
