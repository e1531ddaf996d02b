// One tile of a tiled TIFF image read into memory, rows top-down: palette
// indices or raw 16-bit samples (1 or 2 bytes a pixel) or blue, green, red,
// alpha (4 bytes). With a greyscale reducer that is still gathering, the
// tile only feeds its samples to it.
#pragma once

#include "geotiff/GreyscaleReducer.h"
#include "geotiff/LeastChangeColourRemover.h"
#include "geotiff/TiffSamples.h"

#include <cstdint>
#include <memory>
#include <utility>

struct tiff;

namespace plat::gdi { class Bitmap; }

namespace geotiff {

class CTiffTile {
public:
    // bytesPerPixel is the image's (1, 2, 3 or 4). Throws "Unable to read
    // tile data" when the read fails.
    CTiffTile(tiff* image, int32_t column, int32_t row, int32_t tileWidth, int32_t tileHeight, int32_t bytesPerPixel,
              const std::shared_ptr<CGreyscaleReducer>& reducer,
              const std::shared_ptr<CLeastChangeColourRemover>& remover);
    CTiffTile(const CTiffTile&) = delete;
    CTiffTile& operator=(const CTiffTile&) = delete;

    std::pair<int32_t, int32_t> GetPosition() const { return {m_column, m_row}; }
    // The tile as a bitmap, through the remover when there is one (the
    // palette is the caller's to set).
    std::shared_ptr<plat::gdi::Bitmap> GetBitmap() const;

private:
    int32_t m_column;
    int32_t m_row;
    int32_t m_tileWidth;
    int32_t m_tileHeight;
    int32_t m_bytesPerPixel;
    CPixelMemory m_pixels;
    std::shared_ptr<CLeastChangeColourRemover> m_remover;
};

} // namespace geotiff
