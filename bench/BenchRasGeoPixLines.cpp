// Lines and areas projected onto a raster chart view of 1920 x 1080 pixels:
// a chart panel of 1920 x 1080 pixels of 281.25" (100 W to 50 E, 70 N to
// 14.4 S, one linear cell), drawn at 100 %, with the 20-pixel clip margin of
// the raster draw target. A 5,000-nautical-mile great-circle line is
// subdivided until it stays within the pixel limit; a vector chart area of
// 1,000 vertices, partly beyond the view's east edge, is clipped with its
// edges.
#include <qvtest/ras/GeoPixImageSupport.h>
#include <qvtest/vc/VectorChartTestGeometry.h>

#include <geo/GeoLine_GreatCircle.h>
#include <geo/PixelPolyLines.h>
#include <ras/GeoPix_Image.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

std::unique_ptr<ras::CGeoPix_Image> BenchRasView(const ras::CChartPanelGeometry& panel)
{
    auto map = std::make_unique<ras::CGeoPix_Image>(panel, 6);
    map->SetFullSize(true);
    map->SetClipMargin(20);
    map->SetMagnify(256);
    map->SetViewRect(plat::gdi::RectL {0, 0, 1920, 1080});
    return map;
}

ras::CChartPanelGeometry BenchRasPanel()
{
    return rastest::LinearPanel(70.0, -100.0, 281.25, 1920, 1080, 20000000);
}

void BM_RasterGreatCircleLine5000Nm(benchmark::State& state)
{
    const ras::CChartPanelGeometry panel = BenchRasPanel();
    const auto map = BenchRasView(panel);
    const geo::CGeoLine_GreatCircle line(pvc::CGeoPoint(10.0, -80.0), pvc::CBrg(50.0),
                                         pvc::CDistance(5000.0, pvc::DistanceUnits::NauticalMiles));
    geo::CPixelPolyLines lines;
    for (auto _ : state) {
        if (!map->Line(lines, line))
            state.SkipWithError("the line missed the view");
        benchmark::DoNotOptimize(lines.m_points.data());
    }
    state.counters["pixel_points"] = static_cast<double>(lines.m_points.size());
    state.counters["poly_lines"] = static_cast<double>(lines.m_counts.size());
}
BENCHMARK(BM_RasterGreatCircleLine5000Nm)->Unit(benchmark::kMicrosecond);

void BM_RasterVectorChartArea1000Vertices(benchmark::State& state)
{
    const ras::CChartPanelGeometry panel = BenchRasPanel();
    const auto map = BenchRasView(panel);
    // A wavy ring around 30 N 35 E, reaching past 50 E.
    std::vector<pvc::CGeoPos> ring;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 1000.0;
        const double r = 14.0 + 4.0 * std::sin(7.0 * a);
        ring.emplace_back(pvc::LatToUnits(30.0 + r * std::sin(a)), pvc::LonToUnits(35.0 + 1.2 * r * std::cos(a)));
    }
    vctest::CPositionsArea area(ring);
    CPixelPolygons polygons;
    geo::CPixelPolyLines edges;
    for (auto _ : state) {
        if (!map->ProjectVectorChartAreaWithEdges(polygons, edges, area))
            state.SkipWithError("the area missed the view");
        benchmark::DoNotOptimize(polygons.m_points.data());
    }
    state.counters["polygon_points"] = static_cast<double>(polygons.m_points.size());
    state.counters["edge_points"] = static_cast<double>(edges.m_points.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_RasterVectorChartArea1000Vertices)->Unit(benchmark::kMicrosecond);

} // namespace
