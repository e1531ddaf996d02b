// One band of a strip TIFF image, a band being the rows of one row of
// 256 x 256 tiles: the whole strips that cover it are read into one
// zero-filled buffer (rows top-down), and tile bitmaps are cut from it.
// With a greyscale reducer that is still gathering, the band only feeds its
// samples to it.
#pragma once

#include "geotiff/GreyscaleReducer.h"
#include "geotiff/LeastChangeColourRemover.h"
#include "geotiff/TiffSamples.h"

#include <cstdint>
#include <memory>

struct tiff;

namespace plat::gdi { class Bitmap; }

namespace geotiff {

class CTiffStrip {
public:
    // bytesPerPixel is the image's (1, 2, 3 or 4); rowsPerStrip at least 1.
    // Throws "Unable to read strip of data" when a read fails.
    CTiffStrip(tiff* image, int32_t bandIndex, int32_t bandHeight, uint32_t rowsPerStrip, uint32_t imageWidth,
               uint32_t imageHeight, int32_t bytesPerPixel, const std::shared_ptr<CGreyscaleReducer>& reducer,
               const std::shared_ptr<CLeastChangeColourRemover>& remover);
    CTiffStrip(const CTiffStrip&) = delete;
    CTiffStrip& operator=(const CTiffStrip&) = delete;

    int32_t GetBandIndex() const { return m_bandIndex; }
    // Strips read for the band.
    uint32_t GetStripsRead() const { return m_stripsRead; }
    // The tile of the column, tileWidth x band height pixels; at the image's
    // right edge only the pixels left are written.
    std::shared_ptr<plat::gdi::Bitmap> GetTileBitmap(int32_t column, int32_t tileWidth) const;

    // Rows of the buffer a band needs: from the band's first strip until its
    // last row, or the image's end, is covered (at least offset + band height).
    static uint64_t BufferRows(uint32_t offset, uint32_t bandHeight, uint32_t rowsPerStrip, uint32_t rowsLeft);

private:
    int32_t m_bandIndex;
    int32_t m_bandHeight;
    uint32_t m_imageWidth;
    uint32_t m_imageHeight;
    int32_t m_bytesPerPixel;
    uint32_t m_rowsInBand = 0;
    uint32_t m_stripsRead = 0;
    CPixelMemory m_pixels;
    const uint8_t* m_firstRow = nullptr;
    std::shared_ptr<CLeastChangeColourRemover> m_remover;
};

} // namespace geotiff
