// The tile files of one raster of a chart, opened for drawing: the tile index
// (always held in memory) and the tile data (in memory or read from the open
// container entry), and for the full-resolution raster of an updated chart
// the update pair. Tiles are 128 x 128 pixels; an index is a run of 8-byte
// records (column, row, 16-bit length, 32-bit offset, little-endian) read
// until fewer than 8 bytes remain.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <plat/gdi/Types.h>
#include <ras/ArcIDRec.h>

namespace ras {

class CChartHeader;

class CArcDrawInit {
public:
    static constexpr int32_t kTileSize = 128;
    static constexpr size_t kIndexRecordSize = 8;

    enum FileSlot : int { kBaseIndex = 0, kBaseData = 1, kUpdateIndex = 2, kUpdateData = 3 };

    // Opens ".CHR"/".CHI" (full resolution) or ".LOR"/".LOI" (overview); with
    // full resolution and updates, ".UPR"/".UPI" when both exist. A missing
    // base entry throws the container's file exception; a short read into
    // memory throws env::CExceptionUser "An internal file could not be read
    // correctly" with the entry's name.
    CArcDrawInit(const CChartHeader& header, bool fullResolution, bool withUpdates, bool loadIntoMemory);
    ~CArcDrawInit();
    CArcDrawInit(const CArcDrawInit&) = delete;
    CArcDrawInit& operator=(const CArcDrawInit&) = delete;

    // One rectangle (128c, 128r, 128c + 128, 128r + 128) per update index
    // record, appended; nothing without an update pair.
    void ListUpdatedTileRects(std::vector<plat::gdi::RectL>& rects) const;

    // The file at a slot; null for the update slots of a raster without them.
    CArcIDRec::CSwitchFile* File(int slot) const;
    // The raw bytes of the base (false) or update (true) index.
    const std::vector<uint8_t>& IndexBytes(bool update) const { return m_indexBuffers[update ? 1 : 0]; }
    int32_t TileColumns() const { return m_tileColumns; }
    int32_t TileRows() const { return m_tileRows; }
    int32_t CacheDepth() const { return m_cacheDepth; }
    bool IsFullResolution() const { return m_fullResolution != 0; }

    // The deepest margin of tiles kept around a view: each tile of margin
    // adds a ring of 16 KB tiles, so a setting cannot make the grid huge.
    static constexpr int32_t kMaxTileCacheDepth = 16;

    // "Tile cache depth" of the private section "Debug", written back as -1
    // when absent; a negative value gives 3 (full resolution) or 1 (overview),
    // a value above kMaxTileCacheDepth gives kMaxTileCacheDepth.
    static int32_t TileCacheDepth(bool fullResolution);

private:
    void OpenTilePair(const std::wstring& dataName, const std::wstring& indexName, bool loadIntoMemory, int pair);
    std::unique_ptr<CArcIDRec::CSwitchFile> LoadWholeEntry(const std::wstring& name) const;
    bool EntryExists(const std::wstring& name) const;

    bool m_inContainer = true;
    std::array<std::vector<uint8_t>, 2> m_indexBuffers;
    std::array<std::shared_ptr<CArcIDRec::CSwitchFile>, 4> m_files;
    int32_t m_tileColumns = 0;
    int32_t m_tileRows = 0;
    int32_t m_cacheDepth = 0;
    uint8_t m_fullResolution = 0;
};

} // namespace ras
