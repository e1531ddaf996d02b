// Piecewise georeferencing per point: FindBlock and Evaluate on the
// pixel-to-geographic and geographic-to-pixel maps of a panel of four
// sub-panels (2 x 2 quarters of a 10,517 x 6,966 chart), points spread over
// the chart and well beyond it.
#include <ras/PolyMap.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Measures a round trip through two piecewise maps of a 2 x 2 chart. The setup fills matching
// pixel and geographic cells, builds both maps from them and draws a fixed set of random points.
// Each iteration sends one point to lon and lat, then feeds that result into the reverse map, so
// the second lookup depends on the first.
ras::SPolyCoefBlock BenchPixelBlock(double x0, double y0, double drift)
{
    ras::SPolyCoefBlock b;
    b.x0 = x0;
    b.y0 = y0;
    b.row[0][1] = 4.7;
    b.row[0][3] = 1e-7 + drift;
    b.row[0][12] = 621000 + x0 * 4.7;
    b.row[1][2] = -3.1;
    b.row[1][5] = 4e-6;
    b.row[1][10] = 2e-13;
    b.row[1][12] = -148000 - y0 * 3.1;
    return b;
}

void BM_PolyMapFindAndEvaluate(benchmark::State& state)
{
    std::vector<ras::SPixelPolyCell> pixelCells;
    std::vector<ras::SGeoPolyCell> geoCells;
    // Bit 0 of q picks the column and bit 1 the row: q = 3 gives left 5258, top 3483, west 173.0
    // and north -41.0.
    for (int q = 0; q < 4; ++q) {
        const int32_t left = q % 2 ? 5258 : 0, top = q / 2 ? 3483 : 0;
        // The drift grows with q, so no two pixel blocks hold the same coefficients.
        pixelCells.push_back({left, top, left + 5259, top + 3483, BenchPixelBlock(left, top, q * 1e-9)});
        const double west = 172.5 + (q % 2) * 0.5, north = -40.5 - (q / 2) * 0.5;
        ras::SPolyCoefBlock g;
        g.x0 = west * 3600;
        g.y0 = north * 3600;
        g.row[0][1] = 0.21;
        g.row[1][2] = -0.32;
        geoCells.push_back({pvc::CGeoRect::FromAngles(north, north - 0.5, west + 0.5, west), g});
    }
    ras::CPixelPolyMap toGeo;
    toGeo.Build(pixelCells);
    ras::CGeoPolyMap toPixel;
    toPixel.Build(geoCells);
    // The fixed seed repeats the same points on each run with the same library, which keeps runs
    // comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> px(-5000, 15517), py(-5000, 11966);
    std::vector<std::pair<double, double>> points(4096);
    for (auto& p : points)
        p = {px(rng), py(rng)};
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division, which works because 4096 is a power of two.
        const auto& [x, y] = points[i++ & 4095];
        double lon, lat, bx, by;
        toGeo.Blocks()[static_cast<size_t>(toGeo.FindBlock(x, y))].Evaluate(x, y, lon, lat);
        toPixel.Blocks()[static_cast<size_t>(toPixel.FindBlock(lon, lat))].Evaluate(lon, lat, bx, by);
        benchmark::DoNotOptimize(bx);
        benchmark::DoNotOptimize(by);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PolyMapFindAndEvaluate);

} // namespace
