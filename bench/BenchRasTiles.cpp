// Tile encoding and whole charts of the chart writer for an image the size of the NZ 61401
// sample chart (10,517 x 6,966 pixels, 83 x 55 tiles): every pixel through
// the pixel hook, run-length coding, the data and index entries with their
// checksums written into a container in a temporary folder.
#include <ras/ArcCreate.h>

#include <plat/Text.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Bands and blocks of a few colours, runs as long as a chart's sea areas
// and as short as its text.
class CBenchTileImage : public ras::CArcCreate {
public:
    CBenchTileImage() : CArcCreate(L"NZ61401") {}
    int GetPixel(int32_t x, int32_t y, bool) override
    {
        if ((y / 7) % 23 == 0)
            return (x / 3 + y) % 15;
        return (x / 211 + y / 157) % 15;
    }
    void GetImageSize(int32_t& w, int32_t& h) override
    {
        w = 10517;
        h = 6966;
    }
};

void BM_ChartTileEncoding(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-tiles-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::wstring folder = plat::text::FromUtf8(pattern + "/");
    for (auto _ : state) {
        std::filesystem::remove(pattern + "/NZ61401.ras");
        CBenchTileImage image;
        image.SetImageGeometry();
        image.SetColourCount(15);
        int32_t tiles = 0;
        image.WriteTiles(true, folder, tiles);
        image.WriteTiles(false, folder, tiles);
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["pixels"] = benchmark::Counter(10517.0 * 6966.0, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ChartTileEncoding)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole chart through Create: palette, both tile levels, header, panel
// entries and stub data, with the default linear georeferencing.
class CBenchChart : public CBenchTileImage {
public:
    explicit CBenchChart(std::wstring folder) : m_folder(std::move(folder)) {}
    void GetDayPalette(std::vector<uint32_t>& colours) override { colours.assign(15, 0x808080); }
    void GetLinearReference(int, int, pvc::CGeoPoint& position, double& rotation, double& scale) override
    {
        position.Set(-41.3, 172.7);
        rotation = 0.0;
        scale = 100000.0;
    }
    bool GetOutputFolder(std::wstring& folder, const std::wstring&) override
    {
        folder = m_folder;
        return true;
    }
    std::wstring m_folder;
};

void BM_ChartCreate(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-chart-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("QV_REGISTRY_USER_DIR", (pattern + "/user").c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", (pattern + "/machine").c_str(), 1);
    const std::wstring folder = plat::text::FromUtf8(pattern + "/");
    for (auto _ : state) {
        CBenchChart chart(folder);
        if (!chart.Create())
            state.SkipWithError("Create returned false");
    }
    state.counters["pixels"] = benchmark::Counter(10517.0 * 6966.0, benchmark::Counter::kIsIterationInvariantRate);
    unsetenv("QV_REGISTRY_USER_DIR");
    unsetenv("QV_REGISTRY_MACHINE_DIR");
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ChartCreate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
