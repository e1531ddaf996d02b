// The importer's cell updater on US4MD81M: its base and three update files
// read, applied, the cell built by the cell model and its files written into
// a fresh SENC (".base", ".current", ".catalyst", ".entry", ".coverage"), as
// one catalogue-driven install does, beside GDAL's S-57 driver opening the
// same cell with UPDATES=APPLY and reading every feature. The counter
// gdal_over_ours is GDAL's time divided by ours (the goal is at least 2).
#include "senc/CellUpdater.h"
#include "senc/ModelCellBuilder.h"

#include <s57/store/CellDirectory.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/store/SencFolderName.h>

#include <qvx/ProgressMonitor.h>

#include "BenchS57Peer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kUpdaterBenchFolder =
    std::filesystem::path(QV_SHARED_DATA) / "s57" / "noaa_US4MD81M" / "US4MD81M";

class CUpdaterBenchMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet, const std::wstring&) override {}
};

// An empty SENC under root, the previous install's removed: made before the
// timing starts, as the importer finds its SENC made before it installs.
void UpdaterBenchEmptySenc(const std::filesystem::path& root)
{
    std::filesystem::remove_all(root);
    s57::CSencFolderName(file::CFolderName((root / "senc").wstring())).Create();
}

// One install of the cell, base and three updates, into the empty SENC.
void UpdaterBenchInstall(const std::filesystem::path& root)
{
    const file::CFolderName senc((root / "senc").wstring());
    CUpdaterBenchMonitor monitor;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    const s57::SCellIdentifier id(L"US4MD81M", 0x0104);
    s57::CCellUpdater updater(senc, nullptr, nullptr, id, monitor, 4, settings, true, 0.0001);
    for (int n = 0; n <= 3; ++n) {
        s57::SUpdateRequest request;
        request.fileUpdate = n;
        request.file = kUpdaterBenchFolder / ("US4MD81M.00" + std::to_string(n));
        request.folder = kUpdaterBenchFolder;
        updater.ApplyUpdates(request);
    }
    uint8_t outcome[4] = {0, 0, 0, 0};
    const std::atomic<uint8_t> cancel{0};
    updater.PersistCell(outcome, cancel);
    if (!outcome[0])
        std::abort();
}

void BM_ImportEncUpdaterInstallsUs4md81mBesideGdal(benchmark::State& state)
{
    s57::UseModelCellBuilder();
    char pattern[] = "/tmp/qv_bench_updater_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    BenchS57BesideGdal(state, (kUpdaterBenchFolder / "US4MD81M.000").string(), true,
                       [&] { UpdaterBenchInstall(root); }, [&] { UpdaterBenchEmptySenc(root); });
    std::filesystem::remove_all(root);
    s57::SetCellBuilder(nullptr);
}
BENCHMARK(BM_ImportEncUpdaterInstallsUs4md81mBesideGdal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
