// Reading every feature of every layer of a data set, or every block of a
// raster, through the GDAL C API, for the benchmarks that run a GDAL driver
// beside our own readers.
#pragma once

#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <cstdint>
#include <string>

// The checksum of band 1 of the raster (GDALChecksumImage, what
// "gdalinfo -checksum" runs): GDAL reading every block of it once; -1 when
// the file does not open.
inline int BenchGdalChecksum(const std::string& name)
{
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(name.c_str(), GA_ReadOnly);
    if (!ds)
        return -1;
    const int sum = GDALChecksumImage(GDALGetRasterBand(ds, 1), 0, 0, GDALGetRasterXSize(ds), GDALGetRasterYSize(ds));
    GDALClose(ds);
    return sum;
}

// Calls perFeature(feature) for every feature of the data set opened with
// the driver and open options (null-terminated lists) and sums what it
// answers; 0 when the data set does not open.
template <class PerFeature>
uint64_t BenchGdalReadFeatures(const std::string& name, const char* const* drivers, const char* const* options,
                               PerFeature perFeature)
{
    GDALAllRegister();
    GDALDatasetH ds = GDALOpenEx(name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
    if (!ds)
        return 0;
    uint64_t n = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            n += perFeature(f);
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return n;
}
