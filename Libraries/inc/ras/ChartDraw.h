// The tile drawing of one raster of an open chart (full resolution or
// overview). It finds a tile's stored bytes through the tile index (the
// update index first while updates are shown), keeps a grid of decoded tiles
// covering the view and a margin of "cache depth" tiles around it, moves the
// grid with the view so that decoded tiles are reused rather than decoded
// again, and decodes tiles lazily: when drawn and visible, or one per idle
// call (DecodeNextTile). It is the tile source of its tiles: the decode table
// it builds from the chart's palette has its colour operands turned into
// palette slots, and its fill colour is the slot of the palette's white.
//
// Coordinates are pixels of the scaled chart (0,0 is the chart's top left
// at the current magnification). Single-threaded: the drawing thread also
// runs the idle decoding.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <plat/gdi/Types.h>
#include <ras/ArcIDRec.h>
#include <ras/ArcPal.h>
#include <ras/ArcTile.h>

namespace plat::gdi {
class Graphics;
}

namespace ras {

class CChartData;

class CChartDraw : public CArcTileInfo {
public:
    static constexpr int32_t kTileSize = CArcTile::kSize;
    // The magnifications the drawing accepts (1/256 units: 25 % to 4000 %);
    // others are brought into this range.
    static constexpr int32_t kMinMagnify = 64;
    static constexpr int32_t kMaxMagnify = 10240;

    // Where one tile's bytes lie in a tile data file.
    struct CRasterIndex {
        uint32_t offset = 0;
        uint16_t length = 0;
        // Reads the bytes into the buffer; false when they do not lie wholly
        // inside the file and the buffer, or the read comes up short.
        bool Read(CArcIDRec::CSwitchFile& file, uint8_t* buffer, size_t bufferSize) const;
    };

    // Takes the tile files, tile counts and cache depth of the chart's
    // drawing initialisation of that raster and loads its indexes. The chart
    // data must outlive the drawing.
    CChartDraw(const CChartData& chart, bool fullResolution);
    ~CChartDraw() override;
    CChartDraw(const CChartDraw&) = delete;
    CChartDraw& operator=(const CChartDraw&) = delete;

    // The stored bytes of a tile (the update's while updates are shown);
    // null when they cannot be read or do not fit a tile. Sets the tile's
    // "from update" flag when the chart has an update for it. Throws
    // plat::mfc::CInvalidArgException for a number beyond the base index
    // (the tile's decoding catches it: the tile has no image).
    const uint8_t* TileData(int32_t tileNumber, CArcTile& tile, size_t& length) override;

    // Prepares the decode table for the palette and its settings (the
    // palette may be null: every tile is then drawn white); measures the
    // image at the first call. Throws plat::mfc::CInvalidArgException when
    // the palette's decode table names a colour the palette does not have.
    void Prepare(const SDisplayParams& settings, CArcPal* palette);
    // View changes, in this order on a rebuild.
    void SetMagnify(int32_t magnification);
    void SetViewSize(int32_t width, int32_t height);
    void ScrollTo(int32_t x, int32_t y);
    plat::gdi::Size ScaledImageSize() const { return {m_scaledImageWidth, m_scaledImageHeight}; }

    // Draws every tile of the grid, decoding visible ones as needed. The
    // caller has selected the palette and set the clip.
    void Draw(plat::gdi::Graphics& graphics);
    // Decodes the first undecoded tile of the grid (column by column); false
    // when every tile was decoded already.
    bool DecodeNextTile();
    // Switching decodes again every tile that reported an update.
    void SetDisplayUpdates(bool displayUpdates);
    bool DisplayUpdates() const { return m_displayUpdates; }
    // A tile was cut short in the last Draw.
    bool CutShort() const { return m_cutShort; }

    // The real image size in pixels of this raster: the size the chart
    // records (the charts this system writes), else the last column's and
    // last row's tiles are scanned for the end of the chart picture (a
    // dark-grey margin ends it: ARCS charts). Loads the palette's default
    // display palette.
    plat::gdi::Size ImageSize(CArcPal& palette);

    // The grid, for those that look at it.
    int32_t GridColumns() const { return static_cast<int32_t>(m_grid.size()); }
    int32_t GridRows() const { return m_grid.empty() ? 0 : static_cast<int32_t>(m_grid.front().size()); }
    const CArcTile& GridTile(int32_t column, int32_t row) const { return *m_grid[static_cast<size_t>(column)][static_cast<size_t>(row)]; }
    int32_t OriginColumn() const { return m_originColumn; }
    int32_t OriginRow() const { return m_originRow; }
    int32_t TileColumns() const { return m_tileColumns; }
    int32_t TileRows() const { return m_tileRows; }
    plat::gdi::Size ImageSizeMeasured() const { return {m_imageWidth, m_imageHeight}; }
    int32_t Magnify() const { return m_magnify; }

private:
    void LoadIndexes();
    void BuildCodeTable(const CArcPal& palette);
    void Relayout(int32_t width, int32_t height, bool force);
    void AssignTiles(bool force);
    void RotateColumns(int32_t n);
    void RotateRows(int32_t n);

    using Column = std::vector<std::unique_ptr<CArcTile>>;
    std::vector<Column> m_grid;
    std::vector<CRasterIndex> m_baseIndex;
    std::map<int32_t, CRasterIndex> m_updateIndex;
    std::unique_ptr<std::array<uint8_t, CArcTile::kPixels>> m_tileBuffer;
    int32_t m_tileColumns = 0;
    int32_t m_tileRows = 0;
    int32_t m_originColumn = 0;
    int32_t m_originRow = 0;
    int32_t m_cacheDepth = 0;
    int32_t m_magnify = 256;
    int32_t m_scaledTileWidth = kTileSize;
    int32_t m_scaledTileHeight = kTileSize;
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    int32_t m_scaledImageWidth = 0;
    int32_t m_scaledImageHeight = 0;
    int32_t m_viewWidth = 0;
    int32_t m_viewHeight = 0;
    CArcPal::DecodeTable m_codeTable;
    bool m_displayUpdates = true;
    bool m_fullResolution = true;
    bool m_cutShort = false;
    CArcIDRec::CSwitchFile* m_baseData = nullptr;
    CArcIDRec::CSwitchFile* m_updateData = nullptr;
    const CChartData& m_chart;
};

} // namespace ras
