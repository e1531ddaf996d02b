// GDAL's BSB driver as the reference of the sample KAPs' colours and pixels
// (the GDAL library read in-process; the same as gdalinfo's colour table
// and gdal_translate -of ENVI's bytes). GDAL numbers a KAP's colours from
// 0: its byte is the file's colour index less 1.
#pragma once

#include <gdal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rastest {

struct SGdalKap {
    bool opened = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;   // the colour table as COLORREF
    std::vector<uint8_t> pixels;     // width x height, row after row
};

inline SGdalKap ReadKapWithGdal(const std::string& path, bool withPixels)
{
    GDALAllRegister();
    SGdalKap kap;
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (dataset == nullptr)
        return kap;
    kap.width = GDALGetRasterXSize(dataset);
    kap.height = GDALGetRasterYSize(dataset);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    if (GDALColorTableH table = GDALGetRasterColorTable(band)) {
        for (int i = 0; i < GDALGetColorEntryCount(table); ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, i);
            kap.colours.push_back(static_cast<uint32_t>(e->c1) | static_cast<uint32_t>(e->c2) << 8 |
                                  static_cast<uint32_t>(e->c3) << 16);
        }
    }
    kap.opened = true;
    if (withPixels) {
        kap.pixels.resize(static_cast<size_t>(kap.width) * static_cast<size_t>(kap.height));
        if (GDALRasterIO(band, GF_Read, 0, 0, kap.width, kap.height, kap.pixels.data(), kap.width, kap.height,
                         GDT_Byte, 0, 0) != CE_None)
            kap.opened = false;
    }
    GDALClose(dataset);
    return kap;
}

} // namespace rastest
