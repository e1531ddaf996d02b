// Building a large S-57 cell the way the cell updater does: US4MD81M's base
// read, its three update files applied, the merged base written and the cell
// built from it (catalyst collected, edge tolerance 0.03 mm, retried smaller
// while the tolerance spoils an area), then the cell released and the base
// freed beside it; beside GDAL's S-57 driver opening the same cell with
// UPDATES=APPLY and reading every feature, in the same process. The counter
// gdal_over_ours is GDAL's time divided by ours (the goal is at least 2), and
// the build's phases are reported beside it. A second benchmark builds the
// same on one thread; a third reads the written cell file back and reports
// the heap it takes over the file's size (goal: at most 3).
#include <s57/records/BaseFile.h>
#include <s57/records/BaseFileUpdater.h>
#include <s57/records/ByteSink.h>
#include <s57/model/Cell.h>
#include <s57/build/CellBuildPhases.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/model/CellLoadRequest.h>
#include <s57/build/EdgeToleranceRetry.h>

#include <qvx/ProgressMonitor.h>

#include "BenchS57Peer.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kCellBenchCell = std::string(QV_SHARED_DATA) + "/s57/noaa_US4MD81M/US4MD81M/US4MD81M";

std::vector<uint8_t> CellBenchRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class CCellBenchMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet, const std::wstring&) override {}
};

// A built cell and the merged base it was built from. As in the cell
// updater, the base is released on a thread of its own beside the cell's
// release, and both are gone when this is.
class CCellBenchBuilt {
public:
    CCellBenchBuilt(std::unique_ptr<s57::CBaseFile> base, std::unique_ptr<s57::CCell> cell)
        : m_base(std::move(base)), m_cell(std::move(cell))
    {
    }
    CCellBenchBuilt(const CCellBenchBuilt&) = delete;
    CCellBenchBuilt& operator=(const CCellBenchBuilt&) = delete;
    ~CCellBenchBuilt()
    {
        std::thread baseRelease([this] { m_base.reset(); });
        m_cell.reset();
        baseRelease.join();
    }
    s57::CCell& Cell() const { return *m_cell; }
    std::unique_ptr<s57::CCell> TakeCell()
    {
        m_base.reset();
        return std::move(m_cell);
    }

private:
    std::unique_ptr<s57::CBaseFile> m_base;
    std::unique_ptr<s57::CCell> m_cell;
};

// Read, update, write the merged base and build, as the cell updater does.
std::unique_ptr<CCellBenchBuilt> CellBenchBuild(const std::vector<uint8_t>& base,
                                                const std::vector<std::vector<uint8_t>>& updates,
                                                qvx::CProgressMonitor& monitor)
{
    auto file = std::make_unique<s57::CBaseFile>(base.data(), base.size(), true);
    for (const auto& u : updates) {
        s57::CBaseFileUpdater updater(*file, monitor, true, false);
        updater.Apply(u.data(), uint32_t(u.size()));
    }
    s57::CMemorySink sink;
    file->Write(sink, 1, monitor);
    const std::vector<uint8_t>& image = sink.GetBytes();
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    auto cell = s57::BuildWithEdgeToleranceLadder(s57::kDefaultEdgeTolerance, [&](double t) {
        auto built = std::make_unique<s57::CCell>();
        built->LoadFromMemoryImage(image.data(), uint32_t(image.size()), true, monitor, nullptr, settings,
                                   L"US4MD81M", t);
        return built;
    });
    return std::make_unique<CCellBenchBuilt>(std::move(file), std::move(cell));
}

struct SCellBenchInput {
    std::vector<uint8_t> base;
    std::vector<std::vector<uint8_t>> updates;
    SCellBenchInput() : base(CellBenchRead(kCellBenchCell + ".000"))
    {
        for (int u = 1; u <= 3; ++u)
            updates.push_back(CellBenchRead(kCellBenchCell + ".00" + std::to_string(u)));
    }
};

// The phases of the builds, per iteration, as counters: base_release_ms the
// base read, updated and written and the cell and base released after, then
// the build's record pass, edges, areas, index and derivation (s57::SCellBuildPhaseTimes: the building thread's
// time; what area workers do beside it is not counted).
void CellBenchPhaseCounters(benchmark::State& state, const s57::SCellBuildPhaseTimes& times)
{
    using s57::ECellBuildPhase;
    const double n = double(state.iterations());
    const auto ms = [n](double seconds) { return benchmark::Counter(1000 * seconds / n); };
    state.counters["base_release_ms"] =
        benchmark::Counter(double(state.counters["ours_ms"]) - 1000 * times.Seconds(ECellBuildPhase::Whole) / n);
    state.counters["records_ms"] = ms(times.RecordPassSeconds());
    state.counters["edges_ms"] = ms(times.Seconds(ECellBuildPhase::Edges));
    state.counters["areas_ms"] = ms(times.Seconds(ECellBuildPhase::Areas));
    state.counters["index_ms"] = ms(times.Seconds(ECellBuildPhase::Index));
    state.counters["derivation_ms"] = ms(times.Seconds(ECellBuildPhase::Derivation));
}

void BM_S57BuildUpdatedCellBesideGdal(benchmark::State& state)
{
    const SCellBenchInput input;
    CCellBenchMonitor monitor;
    s57::SCellBuildPhaseTimes phases;
    const s57::CCellBuildPhaseRecording recording(phases);
    BenchS57BesideGdal(state, kCellBenchCell + ".000", true, [&] {
        const auto built = CellBenchBuild(input.base, input.updates, monitor);
        benchmark::DoNotOptimize(built->Cell().GetDiscreteFeatures().size());
    });
    CellBenchPhaseCounters(state, phases);
}
BENCHMARK(BM_S57BuildUpdatedCellBesideGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same build with every area built on the builder's own thread: the
// gain of building areas on several threads, measured under the same load.
void BM_S57BuildUpdatedCellOneAreaThread(benchmark::State& state)
{
    const SCellBenchInput input;
    CCellBenchMonitor monitor;
    s57::SetAreaBuildThreads(1);
    s57::SCellBuildPhaseTimes phases;
    const s57::CCellBuildPhaseRecording recording(phases);
    BenchS57BesideGdal(state, kCellBenchCell + ".000", true, [&] {
        const auto built = CellBenchBuild(input.base, input.updates, monitor);
        benchmark::DoNotOptimize(built->Cell().GetDiscreteFeatures().size());
    });
    s57::SetAreaBuildThreads(0);
    CellBenchPhaseCounters(state, phases);
}
BENCHMARK(BM_S57BuildUpdatedCellOneAreaThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Destroying a built cell: every feature, vector and area it owns goes.
void BM_S57DestroyBuiltCell(benchmark::State& state)
{
    const SCellBenchInput input;
    CCellBenchMonitor monitor;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<s57::CCell> cell = CellBenchBuild(input.base, input.updates, monitor)->TakeCell();
        state.ResumeTiming();
        cell.reset();
    }
}
BENCHMARK(BM_S57DestroyBuiltCell)->Unit(benchmark::kMillisecond)->Iterations(10);

// The heap a cell read from its cell file holds, over the file's size.
void BM_S57LoadedCellFileMemory(benchmark::State& state)
{
    const SCellBenchInput input;
    CCellBenchMonitor monitor;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_bench_cell";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "US4MD81M.current";
    std::filesystem::remove(path);
    CellBenchBuild(input.base, input.updates, monitor)->Cell().WriteFile(path.wstring());
    const double fileSize = static_cast<double>(std::filesystem::file_size(path));
    double ratio = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto cell = std::make_unique<s57::CCell>();
        cell->ReadFile(path.wstring());
        const size_t after = mallinfo2().uordblks;
        benchmark::DoNotOptimize(cell->GetDiscreteFeatures().size());
        ratio = static_cast<double>(after - before) / fileSize;
    }
    std::filesystem::remove_all(folder);
    state.counters["file_bytes"] = benchmark::Counter(fileSize);
    state.counters["heap_over_file"] = benchmark::Counter(ratio);
}
BENCHMARK(BM_S57LoadedCellFileMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writing the built cell's cell file (the updater's ".current"), the cell
// built once.
void BM_S57CellWriteFile(benchmark::State& state)
{
    const SCellBenchInput input;
    CCellBenchMonitor monitor;
    const std::unique_ptr<s57::CCell> cell = CellBenchBuild(input.base, input.updates, monitor)->TakeCell();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_bench_cell_write";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "US4MD81M.current";
    for (auto _ : state)
        cell->WriteFile(path.wstring());
    state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(path)));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_S57CellWriteFile)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
