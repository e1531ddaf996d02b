// The pixels of one reduced panel image as the chart writer asks for them:
// the colour and the chart palette's index of any pixel, and the image's
// content rectangle (the area inside its white border). Tiles are fetched on
// demand and kept locked, the most recent last, so the writer's walk over a
// 128 x 128 chart tile finds its image tile at once; the oldest is dropped
// once more than kCacheLimit are held. Single-threaded.
#pragma once

#include "geotiff/GeoTiffTiles.h"

#include <gdix/BitmapLockbits.h>

#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace gdix { class CChartPalette; }

namespace ras {

class CCreateBufferGeoTiff {
public:
    // More than this many locked tiles are never kept when a new one comes:
    // at most kCacheLimit + 1 are held.
    static constexpr size_t kCacheLimit = 1536;

    // The palette is the chart's, not owned; it must outlive the buffer and
    // be created (gdix::CChartPalette::Create) before GetIndex is asked.
    CCreateBufferGeoTiff(std::shared_ptr<CGeoTiffTiles> tiles, gdix::CChartPalette& palette);

    // The colour (COLORREF, red in the low byte, alpha dropped) of the
    // reduced pixel, which must lie inside the reduced image. A tile that
    // cannot be read or locked throws (gdix::CBitmapLockbits).
    COLORREF GetColour(int32_t x, int32_t y);

    // The palette index of the reduced pixel (x + dx, y + dy): the palette
    // slot nearest to its colour inside the image, the palette's white
    // index anywhere outside it.
    uint8_t GetIndex(int32_t x, int32_t y, int32_t dx, int32_t dy);

    // The smallest rectangle (reduced pixels; right and bottom exclusive)
    // that holds every pixel that is not pure white, grown by 2 pixels on
    // each side within the image; the whole image when every pixel is white
    // or when the "Debug" setting "Trim whitespace from geotiff" (default
    // true, written back) is false.
    plat::gdi::RectL GetContentRect();

    const std::shared_ptr<CGeoTiffTiles>& GetTiles() const { return m_tiles; }
    // Tiles held locked now.
    size_t GetCachedTileCount() const { return m_cache.size(); }

private:
    struct SCachedTile {
        plat::gdi::RectL rect;  // in reduced pixels
        gdix::CBitmapLockbits lock;
    };
    const SCachedTile& FetchTile(int32_t x, int32_t y);
    bool IsContent(int32_t x, int32_t y) { return GetColour(x, y) != 0xFFFFFFu; }

    gdix::CChartPalette* m_palette;
    std::shared_ptr<CGeoTiffTiles> m_tiles;
    std::vector<SCachedTile> m_cache;  // oldest first
    int32_t m_width;
    int32_t m_height;
};

} // namespace ras
