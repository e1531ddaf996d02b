// Bringing a large S-57 cell up to date: US4MD81M's three update files
// applied to its base in memory, beside GDAL opening the cell with its
// updates applied and reading every feature, in the same process. The counter
// gdal_over_ours is GDAL's time divided by ours.
#include <s57/records/BaseFile.h>
#include <s57/records/BaseFileUpdater.h>

#include <qvx/Logger.h>

#include "BenchS57Peer.h"

#include <benchmark/benchmark.h>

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

void BM_S57ApplyThreeUpdatesBesideGdal(benchmark::State& state)
{
    const std::vector<uint8_t> base = UpdateBenchRead(kUpdateBenchCell + ".000");
    std::vector<std::vector<uint8_t>> updates;
    for (int u = 1; u <= 3; ++u)
        updates.push_back(UpdateBenchRead(kUpdateBenchCell + ".00" + std::to_string(u)));
    CSilentLogger log;
    BenchS57BesideGdal(state, kUpdateBenchCell + ".000", true, [&] {
        s57::CBaseFile file(base.data(), base.size(), true);
        for (const auto& u : updates) {
            s57::CBaseFileUpdater updater(file, log, true, false);
            updater.Apply(u.data(), uint32_t(u.size()));
        }
        benchmark::DoNotOptimize(file.GetFeatures().size());
    });
}
BENCHMARK(BM_S57ApplyThreeUpdatesBesideGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
