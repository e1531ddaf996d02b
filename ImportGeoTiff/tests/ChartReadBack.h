// What the GeoTIFF importer's chart tests share: a progress monitor that
// never asks and keeps what is logged, and a written chart read back
// through the raster reader (its pixels through the stored day palette, its
// geo/pixel mapping and a picture of it).
#pragma once

#include <ras/ArcPal.h>
#include <ras/ArcTile.h>
#include <ras/ChartData.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartDibDraw.h>
#include <ras/ChartDraw.h>
#include <ras/GeoPix_Image.h>

#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>
#include <qvtest/qvx/QuietMonitor.h>

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/Text.h>

#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace geotiff_test {

// The tests' quiet monitor that also logs each problem and keeps the
// actions shown, each once.
class CQuietMonitor : public qvxtest::CQuietMonitor {
public:
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        qvxtest::CQuietMonitor::LogProblem(e, trail);
        qvx::CProgressMonitor::LogProblem(e, trail);
    }
    void ShowProgress(int, int, const std::wstring& action) override
    {
        if (actions.empty() || actions.back() != action)
            actions.push_back(action);
    }
    std::vector<std::wstring> actions;
};

// The chart's full-resolution pixels, row by row, as COLORREFs of its
// stored day palette.
inline std::vector<uint32_t> ChartColours(const ras::CChartData& chart, int32_t width, int32_t height)
{
    const std::unique_ptr<ras::CArcPal> palette = chart.CreatePalette();
    std::vector<uint32_t> colours(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
    if (!palette) {
        ADD_FAILURE() << "no palette";
        return colours;
    }
    ras::CChartDraw tiles(chart, true);
    tiles.Prepare(ras::SDisplayParams{1, -1, 1.0, 1.0}, palette.get());
    const int32_t across = (width + 127) / 128, down = (height + 127) / 128;
    for (int32_t t = 0; t < across * down; ++t) {
        const int32_t column = t % across, row = t / across;
        ras::CArcTile tile;
        tile.Init(t, column * 128, row * 128, 128, 128, std::min(128, width - column * 128),
                  std::min(128, height - row * 128), &tiles);
        if (!tile.Decode(false) || !tile.m_hasImage) {
            ADD_FAILURE() << "tile " << t << " does not decode";
            continue;
        }
        for (int32_t y = 0; y < 128 && row * 128 + y < height; ++y)
            for (int32_t x = 0; x < 128 && column * 128 + x < width; ++x) {
                // The drawing's decode table gives palette slots.
                const ras::CArcPal::SPaletteEntry& e = palette->m_palette[(*tile.m_pixels)[size_t(y * 128 + x)]];
                colours[size_t(row * 128 + y) * size_t(width) + size_t(column * 128 + x)] =
                    uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
            }
    }
    return colours;
}

// An image's pixels as COLORREFs, read by GDAL (palette images through
// their colour table, others from their first three bands).
inline bool GdalColours(const std::string& path, int& width, int& height, std::vector<uint32_t>& colours)
{
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!dataset)
        return false;
    width = GDALGetRasterXSize(dataset);
    height = GDALGetRasterYSize(dataset);
    const size_t count = size_t(width) * size_t(height);
    colours.assign(count, 0);
    bool read = true;
    GDALRasterBandH first = GDALGetRasterBand(dataset, 1);
    GDALColorTableH table = GDALGetRasterColorTable(first);
    std::vector<uint8_t> band(count);
    if (table) {
        read = GDALRasterIO(first, GF_Read, 0, 0, width, height, band.data(), width, height, GDT_Byte, 0, 0) ==
               CE_None;
        for (size_t i = 0; read && i < count; ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, band[i]);
            colours[i] = e ? uint32_t(e->c1) | uint32_t(e->c2) << 8 | uint32_t(e->c3) << 16 : 0xFFFFFFFFu;
        }
    } else {
        for (int b = 0; read && b < 3 && b < GDALGetRasterCount(dataset); ++b) {
            read = GDALRasterIO(GDALGetRasterBand(dataset, b + 1), GF_Read, 0, 0, width, height, band.data(), width,
                                height, GDT_Byte, 0, 0) == CE_None;
            for (size_t i = 0; read && i < count; ++i)
                colours[i] |= uint32_t(band[i]) << (8 * b);
        }
    }
    GDALClose(dataset);
    return read;
}

// The mapping of a chart's panel as the draw target sets it up, over the
// whole chart at full size: its pixels are chart pixels.
inline std::unique_ptr<ras::CGeoPix_Image> ChartMapping(const ras::CChartData& chart, int panel, int32_t width,
                                                       int32_t height)
{
    auto map = std::make_unique<ras::CGeoPix_Image>(chart.m_panels[size_t(panel)], chart.m_overviewFactor);
    map->SetFullSize(true);
    map->SetClipMargin(20);
    map->SetMagnify(256);
    map->SetViewRect({0, 0, width, height});
    return map;
}

// Draws the chart of the store (or folder) at full size to a PNG: the
// rectangle given, the whole chart for an empty one.
inline void DrawChartPng(const std::wstring& store, const std::wstring& key, plat::gdi::RectL r,
                         const std::string& file)
{
    ras::CChartDataCache cache(store);
    ras::CChartDibDraw target;
    target.OpenChart(cache.Load(key));
    if (r.IsEmpty())
        r = {0, 0, target.ChartSize().Width, target.ChartSize().Height};
    target.SetRect(r);
    target.SetPaletteSettings(ras::SDisplayParams{1, -1, 1.0, 1.0});
    auto dc = plat::gdi::DeviceContext::CreatePng(file, r.right - r.left, r.bottom - r.top);
    {
        plat::gdi::Graphics g(*dc);
        g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
        target.Draw(g);
        g.Flush();
    }
    dc->Close();
}

} // namespace geotiff_test
