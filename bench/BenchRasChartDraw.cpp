// Drawing a 1920 x 1080 view of a raster chart at 100 % through the raster
// draw target: from a cold tile grid (every visible tile decoded and drawn)
// and after a scroll of one tile (one column decoded, the rest reused).
// The cold draw reports GDAL's read of a window of the same size with its
// palette expanded beside it (gdal_ms, gdal_over_ours: GDAL's time over ours).
// The chart, 4000 x 3000 pixels of colour fields, lines and text-like runs,
// is written into a temporary folder once.
#include <qvtest/ras/MinimalChart.h>
#include <ras/ArcCreate.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartDibDraw.h>

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <pvc/GeoPoint.h>

#include "BenchRasGdalPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class CBenchDrawChart : public rastest::CSyntheticChart {
public:
    explicit CBenchDrawChart(std::wstring folder)
        : CSyntheticChart(L"BENCH1", 4000, 3000, &Pixel, std::move(folder))
    {
        dayPalette = {0x000000, 0xFFFFFF, 0xF0D2AA, 0x8CDCFA, 0x1E1EDC, 0x96DC96, 0x808080};
        reference = Position(-41.2, 173.0);
        m_scale = 50000.0;
    }
    static int Pixel(int32_t x, int32_t y)
    {
        if (x % 97 == 0 || y % 61 == 0)
            return 0;
        if ((y / 9) % 29 == 0)
            return (x / 3 + y) % 2;
        return 2 + (x / 211 + y / 157) % 5;
    }
};

// The chart, written once for the program's run.
struct SBenchDrawStore {
    SBenchDrawStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-draw-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        path = pattern;
        std::filesystem::create_directories(path + "/charts");
        CBenchDrawChart chart(plat::text::FromUtf8(path + "/charts/"));
        if (chart.Create())
            cache = std::make_unique<ras::CChartDataCache>(plat::text::FromUtf8(path + "/"));
    }
    ~SBenchDrawStore()
    {
        cache.reset();
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
    std::unique_ptr<ras::CChartDataCache> cache;
};

SBenchDrawStore& BenchDrawStore()
{
    static SBenchDrawStore store;
    return store;
}

void BenchDrawView(ras::CChartDibDraw& target, plat::gdi::DeviceContext& dc)
{
    const plat::gdi::RectL r = target.GetRect();
    plat::gdi::Graphics g(dc);
    g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
    target.Draw(g);
    g.Flush();
}

void BM_ChartDrawColdGrid(benchmark::State& state)
{
    SBenchDrawStore& store = BenchDrawStore();
    if (!store.cache) {
        state.SkipWithError("chart not written");
        return;
    }
    auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
    // Beside each draw, untimed: GDAL's read of a window of the sample KAP.
    double ours = 0, gdal = 0;
    std::vector<uint32_t> gdalPixels;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<ras::CChartDibDraw>();
        target->SetRect({640, 512, 640 + 1920, 512 + 1080});
        target->OpenChart(store.cache->Load(L"BENCH1"));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        BenchDrawView(*target, *dc);
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        target.reset();
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += BenchGdalKapWindowSeconds(gdalPixels);
        state.ResumeTiming();
    }
    state.counters["pixels"] = benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdal / double(state.iterations()));
    state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdal / ours : 0);
}
BENCHMARK(BM_ChartDrawColdGrid)->Unit(benchmark::kMillisecond);

void BM_ChartDrawAfterOneTileScroll(benchmark::State& state)
{
    SBenchDrawStore& store = BenchDrawStore();
    if (!store.cache) {
        state.SkipWithError("chart not written");
        return;
    }
    auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
    ras::CChartDibDraw target;
    target.SetRect({0, 512, 1920, 512 + 1080});
    target.OpenChart(store.cache->Load(L"BENCH1"));
    BenchDrawView(target, *dc);
    for (auto _ : state) {
        // Scrolled right by one tile: the column that enters the view was
        // in the grid's undecoded margin and is decoded; the rest is reused.
        // At the chart's right edge the view goes back, untimed.
        if (target.GetRect().right + 128 > 4000) {
            state.PauseTiming();
            target.SetRect({0, 512, 1920, 512 + 1080});
            BenchDrawView(target, *dc);
            state.ResumeTiming();
        }
        const plat::gdi::RectL r = target.GetRect();
        target.SetRect({r.left + 128, r.top, r.right + 128, r.bottom});
        BenchDrawView(target, *dc);
    }
    state.counters["pixels"] = benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ChartDrawAfterOneTileScroll)->Unit(benchmark::kMillisecond);

} // namespace
