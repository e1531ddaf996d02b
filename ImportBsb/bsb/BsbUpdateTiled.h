// A notice-to-mariners ("NTM") or new-edition ("NCE") patch applied to an
// installed BSB chart without its KAP file: the chart's decoded image (its
// "img" entry) takes the patch's blocks, the tiles they touch are encoded
// again as the chart creator would write them, and the chart's stub data
// moves on to the patch's edition. An "NTM" patch writes the update tiles
// ("upr", "upi") alone; an "NCE" patch rewrites every tile ("chr", "chi",
// the overview's "lor", "loi") and the stored image, and drops the old
// edition's update tiles and correction date.
//
// The work is done on a copy of the container in the store's working folder,
// which replaces the installed chart only at the end: a failed update leaves
// the chart as it was (and the copy in the working folder).
#pragma once

#include "bsb/BsbPatch.h"

#include <ras/BsbPaletteBuilder.h>
#include <ras/ImageBSB.h>
#include <ras/ReductionFilter.h>
#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>

#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace ras {

class CTileEntryWriter;

class CBsbUpdateTiled {
public:
    // The tiles of a chart: 128 x 128 output pixels each, at most 256
    // across and down (the index holds column and row in a byte each).
    static constexpr int32_t kTileSide = 128;
    static constexpr int32_t kMaxTilesPerSide = 256;

    // Applies the patch; throws on failure (env::CExceptionUser, the
    // container's file and archive exceptions).
    CBsbUpdateTiled(qvx::CProgressMonitor& monitor, std::shared_ptr<CBsbPatch> patch, const CRencFolderName& store);
    ~CBsbUpdateTiled();
    CBsbUpdateTiled(const CBsbUpdateTiled&) = delete;
    CBsbUpdateTiled& operator=(const CBsbUpdateTiled&) = delete;

    int32_t GetReductionFactor() const { return m_reduction; }
    // The tiles an "NTM" patch re-encoded, as column + 256 x row.
    const std::vector<uint16_t>& GetUpdatedTiles() const { return m_updatedTiles; }

    // The tiles (column + 256 x row, by rows from the top, then columns)
    // of a grid of columns x rows that a block rectangle, in source pixels
    // and grown by the margin on every side, overlaps; a tile covers
    // 128 x reduction source pixels a side.
    static std::vector<uint16_t> SelectTiles(const std::vector<plat::gdi::RectL>& blocks, int32_t margin,
                                             int32_t reduction, int32_t columns, int32_t rows);
    // The run code of the chart writer for this chart's colour count.
    size_t EncodeRun(uint8_t* buffer, uint8_t value, int count) const;

private:
    void LoadChart();
    void CheckGeometry();
    void ApplyPatch();
    void CreateNewEdition();
    void WriteAllTiles();
    void WriteUpdateTiles();
    void WriteTiles(const std::vector<uint16_t>& tiles, const wchar_t* dataEntry, const wchar_t* indexEntry,
                    bool fullResolution);
    // Encodes one tile (column = low byte, row = high byte) of the full
    // resolution or the overview and appends it.
    void EncodeTile(uint16_t tile, CTileEntryWriter& entries, bool fullResolution);

    qvx::CProgressMonitor& m_monitor;
    std::shared_ptr<CBsbPatch> m_patch;
    CRencFolderName m_store;
    std::wstring m_chartKey;
    file::CFolderName m_workingFolder;
    std::wstring m_workingBase;
    std::vector<uint32_t> m_palette;
    KapPaletteMap m_map;
    uint8_t m_largestKapIndex = 0;
    std::vector<uint8_t> m_kapHeader;
    std::shared_ptr<CImageBSB> m_image;
    std::unique_ptr<CChartAntiAlias<CImageBSB>> m_antiAlias;
    CStubFileChartData m_stub;
    int32_t m_reduction = 1;
    int32_t m_overviewFactor = 6;
    int32_t m_colours = 0;
    plat::gdi::Size m_outputSize;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_overviewColumns = 0;
    int32_t m_overviewRows = 0;
    std::vector<uint16_t> m_updatedTiles;
    std::vector<uint8_t> m_tilePixels;
    std::vector<uint8_t> m_tileBuffer;
};

} // namespace ras
