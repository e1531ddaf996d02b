// One update run of the chart update service whose catalogue did not change
// (the service answers 304), with a NOAA catalogue of 10,000 or 100,000
// cells that the SENC already holds at their latest versions: nothing is
// fetched. The
// service is the tests' mock on 127.0.0.1. The counter peak_rss_mb is the
// process's peak resident memory during the run (the peak is reset before
// it), so run this benchmark alone for a clean figure.
#include "MockService.h"
#include "UpdateServiceRoutes.h"

#include "senc/ChartUpdateRun.h"

#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>
#include <s57/store/SencFolderName.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class CUpdateBenchMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet, const std::wstring& text) override
    {
        if (text == L"No downloads required")
            nothingToFetch = true;
    }
    bool nothingToFetch = false;
};

// The SENC's own directory listing every catalogue cell at its latest
// version, as after the installs that brought them: the run's end rebuilds
// the directory from the cells on disk, so it is written before each run.
void UpdateBenchHoldEveryCell(const file::CFolderName& senc, const std::vector<updatetest::SRunCell>& cells)
{
    s57::CCellDirectory::Map entries;
    for (const updatetest::SRunCell& cell : cells) {
        auto entry = std::make_shared<s57::CCellDirectoryEntry>();
        entry->identifier = s57::SCellIdentifier::FromName(plat::text::FromUtf8(cell.name), 1);
        entry->edition = cell.versions.back().first;
        entry->updateNumber = cell.versions.back().second;
        entries[entry->identifier] = entry;
    }
    s57::CCellDirectory(s57::GetSencDirectoryFileName(senc), std::move(entries)).Save();
}

void BM_UpdateRunUnchangedCatalogue(benchmark::State& state)
{
    CRegistryFolder registry;
    nydractest::CMockService mock;
    if (mock.Port() <= 0) {
        state.SkipWithError("the update service's mock did not start");
        return;
    }
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    nydractest::TrustMockService(mock);
    updatetest::ServeProviders(mock);
    const std::vector<updatetest::SRunCell> cells = updatetest::ManyRunCells(static_cast<size_t>(state.range(0)));
    updatetest::ServeCatalogue(mock, cells, "2025-09-23T14:30:05", true);

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qv_bench_update_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const file::CFolderName senc((root / "senc").wstring());
    s57::CSencFolderName(senc).Create();
    s57::SChartUpdateOptions options;
    options.sencFolder = senc;
    options.baseUrl = mock.Base();
    {
        // The first run fetches the catalogue; the measured ones are told it is unchanged.
        UpdateBenchHoldEveryCell(senc, cells);
        CUpdateBenchMonitor first;
        if (s57::RunChartUpdate(options, first) != s57::kOutcomeSucceeded || !first.nothingToFetch) {
            state.SkipWithError("the first run did not end with nothing to fetch");
            return;
        }
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UpdateBenchHoldEveryCell(senc, cells);
        CUpdateBenchMonitor monitor;
        nydractest::ResetPeakMemory();
        state.ResumeTiming();
        const int outcome = s57::RunChartUpdate(options, monitor);
        state.PauseTiming();
        peak = std::max(peak, nydractest::PeakMemoryMb());
        if (outcome != s57::kOutcomeSucceeded || !monitor.nothingToFetch)
            state.SkipWithError("the unchanged run fetched or failed");
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["cells"] = static_cast<double>(cells.size());
    if (mock.Requests().find("304") == std::string::npos && mock.Requests().find("If-Modified-Since") == std::string::npos)
        state.SkipWithError("the catalogue was never asked for with a date");
    qvx::SetApplicationRegistryKey(L"");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_UpdateRunUnchangedCatalogue)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
