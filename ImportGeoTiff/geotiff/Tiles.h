// The pixels of a TIFF image as a grid of tile bitmaps, read with libtiff.
// Tiled images are read tile by tile; strip images band by band (the strips
// under one row of tiles) and served as 256 x 256 tiles. 8-bit one-sample
// images (palette or grey) become 8-bit indexed tiles whose colours pass the
// least-change colour remover (index 0 freed); 16-bit one-sample images are
// read once at opening for their sample range and become grey indexed tiles
// through the greyscale reducer; three- and four-sample 8-bit images become
// 32-bit ARGB tiles. Every layout of one image gives the same tiles.
//
// One tile or one band is cached: fetching the tiles row by row (every
// column of a row before the next row) reads each band once. Single-threaded.
#pragma once

#include "geotiff/GreyscaleReducer.h"
#include "geotiff/LeastChangeColourRemover.h"

#include <cstdint>
#include <memory>
#include <string>

struct tiff;

namespace plat::gdi { class Bitmap; }

namespace geotiff {

class CTiffTile;
class CTiffStrip;

struct SImageExtent {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct STileCount {
    int32_t across = 0;
    int32_t down = 0;
};

class CTiles {
public:
    // Opens the image; throws env::CExceptionUser (the image's problems) or
    // CExceptionTiff (libtiff's), with the file closed again.
    explicit CTiles(const std::wstring& path);
    virtual ~CTiles();
    CTiles(const CTiles&) = delete;
    CTiles& operator=(const CTiles&) = delete;

    SImageExtent GetImageSize() const { return {m_imageWidth, m_imageHeight}; }
    SImageExtent GetTileSize() const { return {m_tileWidth, m_tileHeight}; }
    STileCount GetTileCount() const { return {m_tilesAcross, m_tilesDown}; }
    // Pixels per inch; 96 unless the file states a usable resolution.
    int32_t GetDpi() const { return m_resolution; }
    bool IsTiled() const { return m_tiled; }
    int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }

    // The tile with its palette, or an empty pointer outside the grid or
    // when reading it failed (the thread's context trail is then cleared).
    std::shared_ptr<plat::gdi::Bitmap> GetTile(int32_t column, int32_t row);
    // Why the last tile that failed could not be read: the file, the tile
    // or strip, and libtiff's message (or the problem met); empty while
    // none failed.
    const std::wstring& GetReadError() const { return m_readError; }

    // Bands and strips read since opening (strip images), for callers
    // checking their fetching order.
    uint32_t GetBandReads() const { return m_bandReads; }
    uint32_t GetStripReads() const { return m_stripReads; }

private:
    void Open(const std::wstring& path);
    void OpenChecked(const std::wstring& path);
    void ReadResolution();
    void PreparePalette();
    std::shared_ptr<plat::gdi::Bitmap> ReadTile(int32_t column, int32_t row);
    void Close();

    tiff* m_tiff = nullptr;
    uint32_t m_tileWidth = 0;
    uint32_t m_tileHeight = 0;
    uint32_t m_imageWidth = 0;
    uint32_t m_imageHeight = 0;
    int32_t m_resolution = 96;
    bool m_tiled = false;
    int32_t m_bytesPerPixel = 0;
    int32_t m_tilesAcross = 0;
    int32_t m_tilesDown = 0;
    uint32_t m_rowsPerStrip = 0;
    std::shared_ptr<CTiffTile> m_cachedTile;
    std::shared_ptr<CTiffStrip> m_cachedBand;
    std::shared_ptr<CGreyscaleReducer> m_reducer;
    std::shared_ptr<CLeastChangeColourRemover> m_remover;
    uint32_t m_bandReads = 0;
    uint32_t m_stripReads = 0;
    std::wstring m_path;
    std::wstring m_readError;
};

} // namespace geotiff
