// GDAL as the peer of the raster draw benchmarks: a 1920 x 1080 window of the
// sample KAP (NOAA 19347, inset panel, 2248 x 1536 pixels) read through
// GDAL's BSB driver from a fresh open, its palette indexes expanded through
// the colour table into 32-bit pixels. That is the like of our cold draw:
// the chart's pixels decoded and turned into colours for a window.
#pragma once

#include <gdal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The seconds one window read and expansion takes; 0 when the chart does
// not open.
inline double BenchGdalKapWindowSeconds(std::vector<uint32_t>& pixels)
{
    static const std::string path = std::string(QV_SHARED_DATA) + "/bsb/noaa_19347_Auau-Channel/19347_2.KAP";
    constexpr int kWidth = 1920, kHeight = 1080;
    GDALAllRegister();
    const auto t0 = std::chrono::steady_clock::now();
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    if (!ds)
        return 0;
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    const int left = (GDALGetRasterXSize(ds) - kWidth) / 2, top = (GDALGetRasterYSize(ds) - kHeight) / 2;
    std::vector<uint8_t> indexes(size_t(kWidth) * kHeight);
    uint32_t palette[256] = {};
    if (GDALColorTableH table = GDALGetRasterColorTable(band))
        for (int i = 0; i < GDALGetColorEntryCount(table) && i < 256; ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, i);
            palette[i] = 0xFF000000u | uint32_t(e->c1) << 16 | uint32_t(e->c2) << 8 | uint32_t(e->c3);
        }
    const CPLErr read = GDALRasterIO(band, GF_Read, left, top, kWidth, kHeight, indexes.data(), kWidth, kHeight,
                                     GDT_Byte, 0, 0);
    pixels.resize(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        pixels[i] = palette[indexes[i]];
    GDALClose(ds);
    const auto t1 = std::chrono::steady_clock::now();
    return read == CE_None ? std::chrono::duration<double>(t1 - t0).count() : 0;
}
