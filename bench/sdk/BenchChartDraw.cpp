// The SDK's S-52 chart draw onto an image at 96 dpi in the day palette: one
// iteration is one whole draw (the bands walked, the features portrayed into
// the drawing list, the layers drawn, the list cleared). The SENC is made in
// a temporary folder by the importer's tool as a process of its own, so the
// importer's code stays out of this program; the cell is loaded and the
// draw-object pools filled by one draw before the timed ones.
//   BM_ChartDrawHarbour            US5HA24M at 1:15,000 on 1920 x 1080, the
//                                  default viewing groups (goal: under 30 ms)
//   BM_ChartDrawHarbourAllGroups   the same with every viewing and text group
//                                  on, the area patterns among them (goal:
//                                  under 100 ms)
//   BM_ChartDrawChart1AllGroups    ECDIS Chart 1's AA5C1QO2 at its
//                                  compilation scale on 1920 x 1080, every
//                                  group on
// With QV_BENCH_PICTURES naming a folder, each benchmark writes its first
// draw and its last timed one there as PNG files (NAME-first.png,
// NAME-last.png), so that two builds' pictures can be compared pixel for
// pixel.
#include "BenchDrawSenc.h"
#include "portrayal/SencChartDraw.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"

#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <qvx/ProgressMonitor.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Draws the cell of the SENC made from the sets, centred on the position
// (none: on the cell's extent), at the scale (0: the cell's compilation
// scale).
// Writes the picture to the pictures folder, when one is named.
void KeepPicture(const plat::gdi::DeviceContext& dc, const std::string& name)
{
    if (const char* folder = std::getenv("QV_BENCH_PICTURES"); folder && *folder)
        if (const auto picture = dc.Snapshot())
            picture->SavePng(std::string(folder) + "/" + name + ".png");
}

void DrawCell(benchmark::State& st, const std::string& name, const std::vector<std::string>& sets, const wchar_t* cell,
              uint32_t scale, bool allGroups, std::optional<pvc::CGeoPoint> centre = std::nullopt)
{
    benchsdk::CBenchDrawSenc made(sets);
    if (!made.Ok()) {
        st.SkipWithError("senctool could not make the SENC");
        return;
    }
    auto senc = std::make_shared<s57::CSenc>();
    senc->Open(file::CFolderName(plat::text::FromUtf8(made.Folder())), false);
    std::shared_ptr<const s57::CCellDirectoryEntry> entry;
    for (const auto& [id, slot] : senc->GetState()->GetSlots())
        if (id.name == cell)
            entry = senc->FindCellEntry(id);
    if (!entry) {
        st.SkipWithError("the cell is not in the SENC");
        return;
    }
    qvx::CProgressMonitor monitor;
    auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");

    const pvc::CGeoRect& r = entry->extent;
    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize({1920, 1080});
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(scale ? scale : entry->compilationScale, {-1, -1});
    view.SetPosition(centre.value_or(pvc::CGeoPoint((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7)),
                     {-1, -1});

    s57::CChartDisplaySettings settings;
    if (allGroups) {
        settings.SetViewingGroupRange(0, s57::CChartDisplaySettings::kViewingGroupCount, true);
        settings.SetTextGroupRange(0, s57::CChartDisplaySettings::kTextGroupCount, true);
    }
    s57::CSencChartDraw draw;
    draw.SetSenc(senc);
    draw.SetPresentationLibrary(library);
    draw.SetDisplaySettings(settings);
    draw.SetColourScheme({0, 1.0, 1.0});
    auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
    const plat::gdi::RectL all{0, 0, 1920, 1080};
    // Warm: the cell loaded, the pools filled, the fonts made.
    draw.PrepareDraw({0, 0}, 96);
    draw.Draw(*dc, all, all, view, true);
    KeepPicture(*dc, name + "-first");
    for (auto _ : st) {
        draw.PrepareDraw({0, 0}, 96);
        draw.Draw(*dc, all, all, view, true);
        draw.AfterDraw(true);
    }
    KeepPicture(*dc, name + "-last");
}

const char* const kHarbourSet = QV_SHARED_DATA "/s57/noaa_US5HA24M";
const char* const kChart1Set = QV_SHARED_DATA "/s57/ecdis_chart1";

// Lahaina harbour.
const pvc::CGeoPoint kHarbourCentre(20.8802, -156.6813);

void BM_ChartDrawHarbour(benchmark::State& st)
{
    DrawCell(st, "BM_ChartDrawHarbour", {kHarbourSet}, L"US5HA24M", 15000, false, kHarbourCentre);
}
void BM_ChartDrawHarbourAllGroups(benchmark::State& st)
{
    DrawCell(st, "BM_ChartDrawHarbourAllGroups", {kHarbourSet}, L"US5HA24M", 15000, true, kHarbourCentre);
}
void BM_ChartDrawChart1AllGroups(benchmark::State& st)
{
    DrawCell(st, "BM_ChartDrawChart1AllGroups", {kChart1Set}, L"AA5C1QO2", 0, true);
}

} // namespace

BENCHMARK(BM_ChartDrawHarbour)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChartDrawHarbourAllGroups)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChartDrawChart1AllGroups)->Unit(benchmark::kMillisecond)->MinTime(2.0);
