// Grid splitting of the largest land area of the NOAA cell US4MD81M (30882
// vertices) into hole-free pieces, with spacings of a few kilometres as the
// S-57 area building uses them.
#include <qvtest/vc/AreaFixture.h>

#include <vc/Polygon.h>

#include <qvx/Logger.h>

#include <benchmark/benchmark.h>

static void BM_PolygonSplitLargestLand(benchmark::State& state)
{
    const vctest::SArea* largest = nullptr;
    for (const vctest::SArea& area : vctest::Us4md81mAreas())
        if (area.objectClass == "LNDARE" && (!largest || area.rings[0].size() > largest->rings[0].size()))
            largest = &area;
    if (!largest) {
        state.SkipWithError("no LNDARE in the fixture");
        return;
    }
    qvx::CLogger logger;
    const vc::CPolygon::CancelFlag cancel{0};
    size_t pieces = 0;
    for (auto _ : state) {
        vc::CPolygon polygon;
        for (const pvc::CGeoPos& p : largest->rings[0])
            polygon.AddVertex(p, 1);
        polygon.CloseRing();
        std::vector<vc::CPolygon::CPiece> result;
        polygon.Split(result, 400000, 300000, logger, cancel);
        pieces = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["vertices"] = static_cast<double>(largest->rings[0].size());
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_PolygonSplitLargestLand)->Unit(benchmark::kMillisecond);
