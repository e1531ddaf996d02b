// Projection of every DEPARE ring of the NOAA cell US4MD81M (outer rings and
// holes, as vector chart areas) into a 1920 x 1080 Mercator view fitted to
// the cell: the work one S-57 depth layer costs a redraw.
#include <qvtest/vc/AreaFixture.h>
#include <qvtest/vc/VectorChartTestGeometry.h>

#include <vc/GeoPix_MercatorWGS84.h>

#include <benchmark/benchmark.h>

#include <memory>

static void BM_ProjectDepthAreasIntoMercatorView(benchmark::State& state)
{
    std::vector<std::unique_ptr<vctest::CPositionsArea>> areas;
    pvc::CGeoRect bounds;
    size_t vertices = 0;
    for (const vctest::SArea& area : vctest::Us4md81mAreas()) {
        if (area.objectClass != "DEPARE")
            continue;
        for (const auto& ring : area.rings) {
            areas.push_back(std::make_unique<vctest::CPositionsArea>(ring));
            bounds = bounds.Union(vctest::BoundsOf(ring));
            vertices += ring.size();
        }
    }
    if (areas.empty()) {
        state.SkipWithError("no DEPARE in the fixture");
        return;
    }
    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize(plat::gdi::Size{1920, 1080});
    view.SetPositionAndScaleExact(bounds);
    // Back to the view's own scale near the fitted one, as a client shows it.
    view.SetDisplayScale(view.DisplayScale() + 1, plat::gdi::Point{-1, -1});
    CPixelPolygons polygons;
    geo::CPixelPolyLines outline;
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (auto& area : areas) {
            view.ProjectVectorChartAreaWithEdges(polygons, outline, *area);
            points += polygons.m_points.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["rings"] = static_cast<double>(areas.size());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["pixel_points"] = static_cast<double>(points);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * vertices));
}
BENCHMARK(BM_ProjectDepthAreasIntoMercatorView)->Unit(benchmark::kMillisecond);
