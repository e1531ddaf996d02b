// The record of one opened GeoTIFF image: what its layout tags give so far
// (size, bits per pixel, resolution).
#pragma once

#include <cstdint>

namespace geotiff {

class CTiffHandle;

class CGeoTiffFile {
public:
    // Reads the layout tags of the open image into the size, bits per pixel
    // and resolution, or throws: CExceptionTiff for a missing tag,
    // env::CExceptionUser "Invalid TIFF file - pixel format not supported"
    // for bits per sample other than 1, 2, 4, 8, 16 or samples per pixel
    // other than 1, 3, 4. A resolution that is not a positive number counts
    // as absent.
    void CheckTiffLayout(const CTiffHandle& tiff);

    uint32_t m_nSizeX = 0;
    uint32_t m_nSizeY = 0;
    int32_t m_nBitsPerPixel = 0;
    int32_t m_nDPI = 96;
};

} // namespace geotiff
