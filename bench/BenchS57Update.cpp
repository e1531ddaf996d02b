// Bringing a large S-57 cell up to date: US4MD81M's three update files
// applied to its base in memory, beside GDAL opening the cell with its
// updates applied and reading every feature, in the same process. The counter
// gdal_over_ours is GDAL's time divided by ours.
#include <s57/BaseFile.h>
#include <s57/BaseFileUpdater.h>

#include <qvx/Logger.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kUpdateBenchCell = std::string(QV_SHARED_DATA) + "/s57/noaa_US4MD81M/US4MD81M/US4MD81M";

std::vector<uint8_t> UpdateBenchRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class CSilentLogger : public qvx::CLogger {};

uint64_t GdalReadUpdatedCell()
{
    const char* options[] = {"UPDATES=APPLY", nullptr};
    const char* drivers[] = {"S57", nullptr};
    GDALDatasetH ds =
        GDALOpenEx((kUpdateBenchCell + ".000").c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
    if (!ds)
        return 0;
    uint64_t n = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            n += OGR_F_GetFieldCount(f);
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return n;
}

void BM_S57ApplyThreeUpdatesBesideGdal(benchmark::State& state)
{
    GDALAllRegister();
    const std::vector<uint8_t> base = UpdateBenchRead(kUpdateBenchCell + ".000");
    std::vector<std::vector<uint8_t>> updates;
    for (int u = 1; u <= 3; ++u)
        updates.push_back(UpdateBenchRead(kUpdateBenchCell + ".00" + std::to_string(u)));
    using Clock = std::chrono::steady_clock;
    double ours = 0, gdal = 0;
    CSilentLogger log;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s57::CBaseFile file(base.data(), base.size(), true);
        for (const auto& u : updates) {
            s57::CBaseFileUpdater updater(file, log, true, false);
            updater.Apply(u.data(), uint32_t(u.size()));
        }
        benchmark::DoNotOptimize(file.GetFeatures().size());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(GdalReadUpdatedCell());
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / double(state.iterations()));
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdal / double(state.iterations()));
    state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdal / ours : 0);
}
BENCHMARK(BM_S57ApplyThreeUpdatesBesideGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
