// GeoTIFF fixtures made at test time from the sample data with GDAL's
// translate (the library call behind gdal_translate), so no image is kept in
// the repository.
#pragma once

#include <gdal.h>
#include <gdal_utils.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace geotiff_test {

// gdal_translate <args> <source> <out>; false when GDAL refuses.
inline bool TranslateWithGdal(const std::filesystem::path& source, const std::filesystem::path& out,
                              std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    GDALTranslateOptions* options = GDALTranslateOptionsNew(argv.data(), nullptr);
    GDALDatasetH input = GDALOpen(source.string().c_str(), GA_ReadOnly);
    GDALDatasetH output =
        input != nullptr ? GDALTranslate(out.string().c_str(), input, options, nullptr) : nullptr;
    const bool made = output != nullptr;
    if (output != nullptr)
        GDALClose(output);
    if (input != nullptr)
        GDALClose(input);
    GDALTranslateOptionsFree(options);
    return made;
}

// The sample BSB chart 19351_2 (2521 x 2624, Mercator on WGS84, 0.34 m
// pixels) as a 400 dpi GeoTIFF:
//   gdal_translate -of GTiff -mo TIFFTAG_XRESOLUTION=400 -mo TIFFTAG_YRESOLUTION=400
//     -mo TIFFTAG_RESOLUTIONUNIT=2 bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP <out>
inline bool MakeChart19351Tiff(const std::filesystem::path& out)
{
    const std::filesystem::path kap =
        std::filesystem::path(QV_SHARED_DATA) / "bsb" / "noaa_19351_Molokai-Lanai-Channel" / "19351_2.KAP";
    return TranslateWithGdal(kap, out,
                             {"-of", "GTiff", "-mo", "TIFFTAG_XRESOLUTION=400", "-mo", "TIFFTAG_YRESOLUTION=400",
                              "-mo", "TIFFTAG_RESOLUTIONUNIT=2"});
}

// The first three bands of the image as GDAL reads them, interleaved red,
// green, blue, rows top-down; empty when it does not open or read.
struct SGdalRgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

inline SGdalRgb ReadRgbWithGdal(const std::filesystem::path& path)
{
    SGdalRgb image;
    GDALDatasetH ds = GDALOpen(path.string().c_str(), GA_ReadOnly);
    if (ds == nullptr)
        return image;
    image.width = GDALGetRasterXSize(ds);
    image.height = GDALGetRasterYSize(ds);
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    int bands[3] = {1, 2, 3};
    if (GDALGetRasterCount(ds) < 3 ||
        GDALDatasetRasterIO(ds, GF_Read, 0, 0, image.width, image.height, image.rgb.data(), image.width, image.height,
                            GDT_Byte, 3, bands, 3, image.width * 3, 1) != CE_None)
        image = {};
    GDALClose(ds);
    return image;
}

} // namespace geotiff_test
