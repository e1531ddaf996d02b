// The SDK's S-52 chart draw of the harbour cell US5HA24M at 1:15,000 on
// 1920 x 1080 pixels at 96 dpi, the day palette, onto an image: one
// iteration is one whole draw (the bands walked, the features portrayed into
// the drawing list, the layers drawn, the list cleared). The SENC is made in
// a temporary folder by the importer's tool as a process of its own, so the
// importer's code stays out of this program; the cell is loaded and the
// draw-object pools filled by one draw before the timed ones. Goal: under
// 50 ms a draw.
#include "BenchDrawSenc.h"
#include "portrayal/SencChartDraw.h"
#include "preslib/PresentationLibrary.h"

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <qvx/ProgressMonitor.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_ChartDrawHarbour(benchmark::State& st)
{
    benchsdk::CBenchDrawSenc made;
    if (!made.Ok()) {
        st.SkipWithError("senctool could not make the SENC");
        return;
    }
    auto senc = std::make_shared<s57::CSenc>();
    senc->Open(file::CFolderName(plat::text::FromUtf8(made.Folder())), false);
    qvx::CProgressMonitor monitor;
    auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");

    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize({1920, 1080});
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(15000, {-1, -1});
    view.SetPosition(pvc::CGeoPoint(20.8802, -156.6813), {-1, -1});

    s57::CSencChartDraw draw;
    draw.SetSenc(senc);
    draw.SetPresentationLibrary(library);
    draw.SetColourScheme({0, 1.0, 1.0});
    auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
    const plat::gdi::RectL all{0, 0, 1920, 1080};
    // Warm: the cell loaded, the pools filled, the fonts made.
    draw.PrepareDraw({0, 0}, 96);
    draw.Draw(*dc, all, all, view, true);
    for (auto _ : st) {
        draw.PrepareDraw({0, 0}, 96);
        draw.Draw(*dc, all, all, view, true);
        draw.AfterDraw(true);
    }
}

} // namespace

BENCHMARK(BM_ChartDrawHarbour)->Unit(benchmark::kMillisecond)->MinTime(2.0);
