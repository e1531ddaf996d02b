// The datum and grid page's tests share one set of files: copies of the
// sample images (with the world file that alone georeferences toronto.tif)
// in a scratch folder, each with the datum and grid the file itself gives,
// as the wizard's selection page hands them over.
#pragma once

#include "geotiff/DatumPageModel.h"
#include "geotiff/GeoTiffFile.h"

#include <plat/Text.h>

#include <filesystem>
#include <string>

namespace geotiff_test {

inline geotiffui::DatumAndGridMap CopyDatumPageSamples(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(QV_SHARED_DATA) / "geotiff";
    for (const char* name : {"rasterio/RGB.byte.tif", "rasterio/RGB.byte.tif.aux.xml", "rasterio/rotated.tif",
                             "rasterio/world.byte.tif", "large_image/rgba_geotiff.tiff", "mapserver/toronto.tif",
                             "mapserver/toronto.tfw"})
        fs::copy_file(data / name, folder / fs::path(name).filename());
    geotiffui::DatumAndGridMap files;
    for (const char* name : {"RGB.byte.tif", "rotated.tif", "world.byte.tif", "rgba_geotiff.tiff", "toronto.tif"}) {
        const std::wstring path = plat::text::FromUtf8((folder / name).string());
        const geotiff::CGeoTiffFile file(path, false, false, geotiff::CGeoTiffFile::ModelAny);
        files[path] = geotiffui::SDatumAndGrid{file.CreateDatum(), file.CreateGrid()};
    }
    return files;
}

} // namespace geotiff_test
