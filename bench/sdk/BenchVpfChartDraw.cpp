// The VPF chart draw of the sample VENC (a private copy of the sample DNC
// database) with the built-in symbol set: the 1,024 x 768 Mercator view
// centred on 38 58 N 76 29 W at 1:100,000, scale class 3, built and painted
// onto an image context each round (the VENC's cache warm after the first).
// Counter: items of the drawing list.
#include <benchmark/benchmark.h>

#include "../BenchSampleVenc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <SymbolSet/ScopedSymbologyFolder.h>
#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/ChartDraw.h>

namespace {

void BM_VpfChartDraw(benchmark::State& state)
{
    const vpf::CScopedSymbologyFolder symbols;
    vpf::CChartDraw draw(std::make_unique<vpf::CDrawingList>());
    draw.SetPresentationLibrary(symbols.PresentationLibrary());
    draw.SetVenc(std::make_shared<vpf::CVenc>(plat::text::FromUtf8(BenchSampleVenc().string()) + L"/"));
    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize(plat::gdi::Size{1024, 768});
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(100000, plat::gdi::Point{-1, -1});
    view.SetPosition(pvc::CGeoPoint(38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0)), plat::gdi::Point{-1, -1});
    auto dc = plat::gdi::DeviceContext::CreateImage(1024, 768);
    for (auto _ : state) {
        draw.Draw(*dc, view, 3);
        benchmark::ClobberMemory();
    }
    const vpf::CDrawingList& list = *draw.DrawingList();
    state.counters["items"] = static_cast<double>(list.AreaCount() + list.LineCount() + list.PointCount() +
                                                  list.TextCount() + list.SoundingCount());
}
BENCHMARK(BM_VpfChartDraw)->Unit(benchmark::kMillisecond);

} // namespace
