/*
 * Paints a synthetic two-panel chart from a function of pixel coordinates, writes it into a raster
 * store and draws views of it to PNG files; a second entry point draws the charts of an existing
 * store. Both read charts back through a chart data cache and hand them to a draw target, whose
 * rectangle and magnification select what is drawn. The drawing helper takes the image size from
 * that rectangle, so the target has to be fully set up before it is called. The chart's outline,
 * datum and pixel function share the inset's bounds and panel number and have to change together.
 */
#include "RasDemo.h"

#include <dag/HorizontalDatum.h>
#include <file/FileName.h>
#include <geo/GeoPix.h>
#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <pvc/GeoPoint.h>
#include <qvtest/ras/MinimalChart.h>
#include <ras/ArcCreate.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartDirectory.h>
#include <ras/ChartDibDraw.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace qvdemo {

namespace {

// 1600 x 1100 pixels of a bay: sea with depth lines every 40 pixels of
// distance from the coast, land, a red danger area, text-like strokes and a
// harbour inset panel (on WGS84) in the lower right.
class CRasDemoChart : public rastest::CSyntheticChart {
public:
    // The values are indices into dayPalette, so both lists must keep the same order: Land is 4
    // and picks the fifth colour, 0x8CD7F5.
    enum Colour : int { Black, White, Sea, ShallowSea, Land, Red, Grey, Green };
    // Left and top belong to the inset, right and bottom are one past it: 400 x 350 pixels.
    static constexpr int32_t kInsetLeft = 1150, kInsetTop = 700, kInsetRight = 1550, kInsetBottom = 1050;

    CRasDemoChart() : CSyntheticChart(L"QVDEMO2", 1600, 1100, &Pixel)
    {
        // Windows colour values 0x00BBGGRR.
        dayPalette = {0x000000, 0xFFFFFF, 0xF5DCB4, 0xFAEBD2, 0x8CD7F5, 0x1E1ED7, 0x505050, 0x8CC88C};
        title = L"Demonstration bay";
        reference = Position(-41.2, 173.0);
        m_scale = 25000.0;
    }
    void GetNightPalette(std::vector<uint32_t>& c) override
    {
        // Starts at 1 because entry 0 is black already. The shift quarters all three channels at
        // once, and the mask clears the bits that slide in from the neighbouring channel: red
        // 0x1E1ED7 becomes 0x070735.
        for (size_t i = 1; i < c.size(); ++i)
            c[i] = (c[i] >> 2) & 0x3F3F3F;
    }
    void GetDuskPalette(std::vector<uint32_t>& c) override
    {
        // Halves the channels in the same way: sea 0xF5DCB4 becomes 0x7A6E5A.
        for (size_t i = 1; i < c.size(); ++i)
            c[i] = (c[i] >> 1) & 0x7F7F7F;
    }
    // Returns the palette index of one pixel. The tests run from the topmost feature down, and the
    // first match wins, so moving a test changes what covers what.
    static int Pixel(int32_t x, int32_t y)
    {
        if (x < 6 || y < 6 || x >= 1594 || y >= 1094)
            return x < 2 || y < 2 || x >= 1598 || y >= 1098 ? Grey : Black;   // neatline
        // Has to come before the coast test: in these rows the coast lies west of x = 1000, so the
        // panel would otherwise be plain land.
        if (x >= kInsetLeft && x < kInsetRight && y >= kInsetTop && y < kInsetBottom) {
            if (x == kInsetLeft || x == kInsetRight - 1 || y == kInsetTop || y == kInsetBottom - 1)
                return Black;
            // The quay slants one pixel to the right every four rows, from 1350 at the top to 1437
            // in the last row.
            const int quay = 1350 + (y - kInsetTop) / 4;
            // Here x is at most quay, so the difference is zero or negative; black falls on the
            // quay itself and on each 50th pixel to its left.
            return x > quay ? Land : (x - quay) % 50 == 0 ? Black : Sea;
        }
        if (x >= 80 && x < 560 && y >= 40 && y < 64)
            return (x / 3 + y / 4) % 3 == 0 ? Black : White;   // the title
        // The coast swings between x = 820 and x = 1180, so the green block from x = 1300 always
        // stands on land.
        const double coast = 1000.0 + 180.0 * std::sin(y / 170.0);
        if (x >= coast)
            return (x >= 1300 && x < 1330 && y >= 200 && y < 500) ? Green : Land;
        // Truncation gives 0 for the pixel that touches the coast, which draws the coastline one
        // pixel wide.
        const int fromCoast = static_cast<int>(coast - x);
        if (fromCoast == 0)
            return Black;
        // Tested before the depth lines, so none of them crosses the danger area.
        if (x >= 420 && x < 520 && y >= 500 && y < 580)
            return Red;
        // In row 267 the coast is at about 1180: x = 1059 is 120 pixels off and black, x = 1060 is
        // 119 off and still shallow.
        if (fromCoast % 120 == 0)
            return Black;   // depth lines
        return fromCoast < 120 ? ShallowSea : Sea;
    }
    // Two panels with one sub-panel each; panel 1 is the inset in the two overrides below.
    void GetSubPanelCounts(std::vector<int32_t>& counts) override { counts = {1, 1}; }
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& o) override
    {
        if (panel == 0)
            return CArcCreate::GetPanelOutline(panel, subPanel, o);
        o = {{kInsetLeft, kInsetTop}, {kInsetRight, kInsetTop}, {kInsetRight, kInsetBottom}, {kInsetLeft, kInsetBottom}};
    }
    dag::CHorDatumID GetHorizontalDatum(int panel, int subPanel) override
    {
        return panel == 1 ? dag::CHorDatumID::WGS84() : CArcCreate::GetHorizontalDatum(panel, subPanel);
    }
};

std::string RasDemoU8(const std::wstring& w) { return plat::text::ToUtf8(w); }

// Draws the target's rectangle to a PNG of its size.
void RasDemoDrawPng(ras::CChartDibDraw& target, const std::filesystem::path& file)
{
    const plat::gdi::RectL r = target.GetRect();
    auto dc = plat::gdi::DeviceContext::CreatePng(file.string(), r.right - r.left, r.bottom - r.top);
    {
        // The inner scope destroys the graphics object before the device context it draws on is
        // closed.
        plat::gdi::Graphics g(*dc);
        // Moves the rectangle's corner to the image's origin: with a rectangle starting at (200,
        // 150), that chart pixel lands on (0, 0).
        g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
        target.Draw(g);
        g.Flush();
    }
    dc->Close();
    std::printf("drew %d x %d pixels of the chart at %d %% to %s\n", r.right - r.left, r.bottom - r.top,
                target.Magnify() * 100 / 256, file.filename().string().c_str());
}

} // namespace

void RasterDrawDemo(const std::filesystem::path& out)
{
    std::printf("\n== Raster chart drawn through the raster draw target\n");
    const std::filesystem::path storePath = out / "raster.renc";
    // Charts left by an earlier run would otherwise stay in the store and be listed in its
    // directory.
    std::filesystem::remove_all(storePath);
    const std::wstring store = plat::text::FromUtf8(storePath.string()) + L"/";
    ras::CRencFolderName(file::CFolderName(store)).Create();
    CRasDemoChart chart;
    chart.m_folder = store;
    if (!chart.Create()) {
        std::printf("chart not written\n");
        return;
    }
    std::printf("wrote %s\n", RasDemoU8(chart.GetContainerPath()).c_str());
    // The store's directory, saved as an importer ends its run, so that the
    // SDK's RasManager finds the chart.
    {
        qvx::CProgressMonitor monitor;
        ras::CChartDirectory directory(ras::CRencFolderName(file::CFolderName(store)), monitor);
        directory.Save();
        std::printf("saved the store's chart directory: %zu chart(s)\n", directory.Charts().size());
    }

    ras::CChartDataCache cache(store);
    ras::CChartDibDraw target;
    target.SetRect({200, 150, 1200, 850});
    target.OpenChart(cache.Load(L"QVDEMO2"));
    const plat::gdi::Size size = target.ChartSize();
    std::printf("chart %s: %d x %d pixels, pixel size %.1f mm\n", RasDemoU8(target.ChartIdentifier()).c_str(),
                size.Width, size.Height, target.PixelSizeMetres().GetMetres() * 1000.0);
    RasDemoDrawPng(target, out / "raster_chart_100.png");

    // The first pixel lies in the main panel, the second inside the inset, so the two lines show
    // different datums.
    for (const plat::gdi::Point pixel : {plat::gdi::Point {400, 400}, plat::gdi::Point {1180, 800}}) {
        int32_t panel = 0;
        if (!target.PanelAtPoint(pixel, panel))
            continue;
        pvc::CGeoPoint position;
        target.GeoPix(pixel)->GeoPointFromPixelPoint(position, {static_cast<float>(pixel.X), static_cast<float>(pixel.Y)});
        const auto datum = target.HorizontalDatum(pixel);
        std::printf("pixel (%d, %d): panel %d at %.5f %.5f, datum %s\n", pixel.X, pixel.Y, panel, position.Lat(),
                    position.Lon(),
                    dynamic_cast<const dag::CHorDatumWGS84*>(datum.get()) ? "WGS84" : "the chart's own");
    }

    // Magnification is in 256ths, so 128 is 50 %. The rectangle is in magnified pixels, hence half
    // of the size read at 256.
    target.SetMagnify(128);
    target.SetRect({0, 0, size.Width / 2, size.Height / 2});
    ras::SDisplayParams night;
    night.ePal = 4;
    night.saturation = night.luminance = 1.0;
    target.SetPaletteSettings(night);
    RasDemoDrawPng(target, out / "raster_chart_50_night.png");

    target.SetPaletteSettings(ras::SDisplayParams {0, -1, 1.0, 1.0});
    target.SetMagnify(256);
    target.SetDisplayFullSize(false);
    // The size is asked for again because the one read earlier belongs to the full-size display.
    target.SetRect({0, 0, target.ChartSize().Width, target.ChartSize().Height});
    RasDemoDrawPng(target, out / "raster_chart_overview.png");
}

void RasterStoreDrawDemo(const std::filesystem::path& store, const std::filesystem::path& out)
{
    std::filesystem::create_directories(out);
    const std::wstring folder = plat::text::FromUtf8(store.string()) + L"/";
    const ras::CChartDirectory directory{ras::CRencFolderName(file::CFolderName(folder))};
    ras::CChartDataCache cache(folder);
    for (const auto& [key, stub] : directory) {
        // A catalogue entry has no raster to draw.
        if (!stub->m_complete) {
            std::printf("chart %s: a catalogue entry, not drawn\n", RasDemoU8(key).c_str());
            continue;
        }
        ras::CChartDibDraw target;
        target.SetDisplayUpdates(true);
        // A placeholder: the real rectangle depends on the chart's size, which is known only once
        // the chart is open.
        target.SetRect({0, 0, 1, 1});
        target.OpenChart(cache.Load(key));
        const plat::gdi::Size size = target.ChartSize();
        std::printf("chart %s: %d x %d pixels\n", RasDemoU8(key).c_str(), size.Width, size.Height);
        // Centres the view: a 1600 x 1100 chart gives (400, 250) to (1200, 850). For a chart
        // smaller than the view, max and min clamp the rectangle to the whole chart.
        const int32_t left = std::max(0, size.Width / 2 - 400);
        const int32_t top = std::max(0, size.Height / 2 - 300);
        target.SetRect({left, top, std::min(size.Width, left + 800), std::min(size.Height, top + 600)});
        RasDemoDrawPng(target, out / (RasDemoU8(key) + "_100.png"));
        target.SetDisplayFullSize(false);
        target.SetRect({0, 0, target.ChartSize().Width, target.ChartSize().Height});
        RasDemoDrawPng(target, out / (RasDemoU8(key) + "_overview.png"));
    }
}

} // namespace qvdemo
