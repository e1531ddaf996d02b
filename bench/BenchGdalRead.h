// Reading every feature of every layer of a data set through the GDAL C
// API, for the benchmarks that run a GDAL driver beside our own readers.
#pragma once

#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <string>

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
