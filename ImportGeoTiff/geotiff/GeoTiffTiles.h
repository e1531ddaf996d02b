// One panel image of a chart being made, as tiles at the resolution the chart
// is made in. An image far above the maximum resolution the user chose, or
// too large for a chart, is reduced by an integer factor; from then on the
// chart works in pixels of the reduced image, and every size and tile this
// class answers is reduced. The image's own tiles stay behind the private
// base (geotiff::CTiles), so no caller mixes the two measures.
#pragma once

#include "geotiff/Tiles.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace plat::gdi { class Bitmap; }

namespace ras {

class CGeoTiffTiles : private geotiff::CTiles {
public:
    // The largest side, in pixels, a reduced image may keep.
    static constexpr int32_t kMaximumSide = 32768;

    // Opens the image (geotiff::CTiles's exceptions pass through) and fixes
    // the reduction for the maximum resolution in pixels per inch: none
    // below twice the maximum, otherwise the largest power of two that
    // keeps the resolution at or above the maximum, raised by half (2 to 3,
    // 4 to 6, ...) where that still keeps it; doubled further while a side
    // exceeds kMaximumSide. The factor never grows so far that a reduced
    // tile or side would lose its last pixel, whatever resolution the file
    // claims.
    CGeoTiffTiles(const std::wstring& path, int32_t maximumDpi);
    ~CGeoTiffTiles() override;

    // The reduced tile (column, row), standing for the reduced pixels from
    // (column x tile width, row x tile height): the image's own tile when
    // the factor d is 1, else a new 32-bit ARGB bitmap of the reduced tile
    // size into which the image pixels it stands for, d x d per reduced
    // pixel, are drawn with the surface's best filter. So reduced pixel
    // (x, y) is image pixel (d x, d y) on even where d does not divide the
    // tile size (a reduced tile then takes its pixels from up to four
    // image tiles). Empty outside the grid or when an image tile could not
    // be read; throws "GDI+ Error" when the drawing fails.
    std::shared_ptr<plat::gdi::Bitmap> GetTile(int32_t column, int32_t row);

    using geotiff::CTiles::GetReadError;
    // GetTile for a tile of the grid that must be there: an unreadable one
    // throws env::CExceptionUser "Unable to read the TIFF image" with
    // GetReadError's cause (the file, where, and why).
    std::shared_ptr<plat::gdi::Bitmap> ReadTile(int32_t column, int32_t row);

    // 1 for the image as it is.
    int32_t GetReduction() const { return m_reduction; }
    // The bytes of reduced tiles kept in memory (kReducedTileBytes unless
    // set; at least one tile): the rest are kept in the scratch file.
    void SetKeptTileBytes(size_t bytes);
    // Reduced tiles made so far: each once while the scratch file takes
    // what memory does not.
    size_t GetReducedTilesMade() const { return m_reducedTilesMade; }

    // The reduced image and its tile grid.
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetTileWidth() const { return m_tileWidth; }
    int32_t GetTileHeight() const { return m_tileHeight; }
    int32_t GetTilesAcross() const { return m_tilesAcross; }
    int32_t GetTilesDown() const { return m_tilesDown; }

    // The image's own resolution (pixels per inch) and size.
    using geotiff::CTiles::GetDpi;
    geotiff::SImageExtent GetSourceSize() const { return geotiff::CTiles::GetImageSize(); }

    // The reduction for an image of the size, tile size and resolution
    // (pixels per inch) under the maximum, as the constructor fixes it.
    static int32_t ComputeReduction(geotiff::SImageExtent size, geotiff::SImageExtent tile, int32_t dpi,
                                    int32_t maximumDpi);

private:
    struct SSourceTile {
        int32_t column;
        int32_t row;
        std::shared_ptr<plat::gdi::Bitmap> bitmap;
    };
    // A reduced tile made: in memory, in the scratch file (offset), or both.
    struct SKeptTile {
        std::shared_ptr<plat::gdi::Bitmap> bitmap;
        int64_t offset = -1;
    };
    // The image pixels a reduced tile stands for (or null when an image tile
    // could not be read) and their size.
    struct SReductionSource {
        std::shared_ptr<plat::gdi::Bitmap> bitmap;
        int64_t width = 0;
        int64_t height = 0;
    };
    // The image's tile, from the kept ones when there are.
    std::shared_ptr<plat::gdi::Bitmap> SourceTile(int32_t column, int32_t row);
    // The reduced tile drawn from the image's tiles (GetTile's answer).
    std::shared_ptr<plat::gdi::Bitmap> MakeReducedTile(int32_t column, int32_t row);
    // MakeReducedTile's two steps: the image's pixels, read on this thread,
    // and their drawing into the reduced tile, which may run on any.
    SReductionSource ReductionSource(int32_t column, int32_t row);
    std::shared_ptr<plat::gdi::Bitmap> DrawReducedTile(const SReductionSource& source) const;
    // Makes the tiles of the row from the column on that are not kept yet,
    // their images read here (up to the first that cannot be read) and
    // drawn on the workers, and keeps them; one a worker could not draw is
    // left for GetTile to make again.
    void MakeReducedRow(int32_t column, int32_t row);
    void KeepReducedTile(size_t index, std::shared_ptr<plat::gdi::Bitmap> bitmap);
    // The kept tile from the scratch file; null when it cannot be read back.
    std::shared_ptr<plat::gdi::Bitmap> ReadScratchTile(int64_t offset) const;
    void CloseScratch();

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    int32_t m_tilesAcross = 0;
    int32_t m_tilesDown = 0;
    int32_t m_reduction = 1;
    // Image tiles kept for reduced tiles that straddle them, oldest first;
    // none kept when the factor divides the tile size.
    std::deque<SSourceTile> m_sourceTiles;
    size_t m_sourceTileLimit = 0;
    // Every reduced tile made, kept: the chart creation walks the image
    // several times (its content, its palette, the chart's tiles and its
    // overview), and a reduced tile costs far more to make than to copy.
    // The last kReducedTileBytes of them made or read back stay in memory
    // (oldest first in m_inMemory); older ones go to a scratch file in the
    // system's temporary folder (removed when closed) and are read back from
    // there. Without the file (it could not be made or written) a dropped
    // tile is made again. Callers get copies, which they may lock while the
    // kept one is copied again.
    static constexpr size_t kReducedTileBytes = size_t(128) << 20;
    std::vector<SKeptTile> m_keptTiles;
    std::deque<size_t> m_inMemory;
    size_t m_reducedTileLimit = 0;
    int m_scratch = -1;
    bool m_scratchTried = false;
    int64_t m_scratchEnd = 0;
    size_t m_reducedTilesMade = 0;
};

} // namespace ras
