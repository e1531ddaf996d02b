// GDAL's S-57 driver as the peer of the S-57 benchmarks, in the same process:
// a cell opened with its updates applied or ignored and every feature read,
// and the timing of our work beside it. The counters: ours_ms, gdal_ms and
// gdal_over_ours (GDAL's time divided by ours).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "BenchGdalRead.h"

inline uint64_t BenchS57GdalRead(const std::string& path, bool applyUpdates)
{
    const char* options[] = {applyUpdates ? "UPDATES=APPLY" : "UPDATES=IGNORE", nullptr};
    const char* drivers[] = {"S57", nullptr};
    return BenchGdalReadFeatures(path, drivers, options,
                                 [](OGRFeatureH f) { return static_cast<uint64_t>(OGR_F_GetFieldCount(f)); });
}

// Each iteration runs prepare() untimed, then ours(), then GDAL on the cell;
// the benchmark's time is ours alone (manual time).
template <class Ours, class Prepare>
void BenchS57BesideGdal(benchmark::State& state, const std::string& path, bool applyUpdates, Ours ours,
                        Prepare prepare)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, gdalSeconds = 0;
    for (auto _ : state) {
        prepare();
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(BenchS57GdalRead(path, applyUpdates));
        const auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        gdalSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ours_ms"] = benchmark::Counter(1000 * oursSeconds / double(state.iterations()));
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdalSeconds / double(state.iterations()));
    state.counters["gdal_over_ours"] = benchmark::Counter(oursSeconds > 0 ? gdalSeconds / oursSeconds : 0);
}

template <class Ours>
void BenchS57BesideGdal(benchmark::State& state, const std::string& path, bool applyUpdates, Ours ours)
{
    BenchS57BesideGdal(state, path, applyUpdates, ours, [] {});
}
