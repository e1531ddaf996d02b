// The header of an HCRF chart (".HDR"): after the identifier record, the
// general information record (notices number, title, country codes, the
// overview divisor and raster dividend, the tile grids of the full-resolution
// and overview rasters), the explanatory text and a 20-byte trailer. Also the
// names of the chart's internal files and the CRC-32 check of its raster
// tiles against their indexes, which refuses a damaged chart before it is
// drawn.
//
// The files are entries of the chart's container, or plain files of a chart
// CD ("in container" false).
#pragma once

#include <cstdint>
#include <string>

#include <pvc/NoticesToMarinersNumber.h>
#include <ras/ArcIDRec.h>

namespace ras {

class CChartHeader : public CArcIDRec {
public:
    static constexpr size_t kGeneralRecordSize = 153;
    static constexpr size_t kTrailerSize = 20;
    static constexpr size_t kMaxTileBytes = 16384;

    enum FileKind : int {
        kHeader = 1,
        kPalette = 2,
        kPanelHeader = 3,
        kPanelNotes = 4,
        kFullTiles = 5,
        kFullIndex = 6,
        kOverviewTiles = 7,
        kOverviewIndex = 8,
        kUpdateTiles = 9,
        kUpdateIndex = 10,
    };

    // The base path is basePathPrefix + chartName; reads base path + ".HDR".
    // Throws env::CExceptionUser "Unexpected record size in file" (or the
    // identifier record's failures) and the container's file exceptions.
    CChartHeader(const std::wstring& basePathPrefix, const std::wstring& chartName, bool inContainer);

    // Base path + ".HDR", ".PAL", ".P<nn>", ".N<nn>", ".CHR", ".CHI", ".LOR",
    // ".LOI", ".UPR", ".UPI" by kind; the panel is used by kinds 3 and 4.
    std::wstring InternalFileName(int kind, int panel) const;

    // Checks the full-resolution, overview and (when withUpdates and the
    // chart has them) update tiles against their indexes; returns the
    // full-resolution pair's index and data checksums, or with combined the
    // checksums the full-resolution files would have with the update tiles
    // in place. Throws env::CExceptionUser "An internal file is missing",
    // "An internal file could not be read correctly" or "An internal file has
    // a CRC inconsistency" with the file's name as detail.
    void VerifyInternalFiles(uint32_t& indexCrc, uint32_t& dataCrc, bool withUpdates, bool combined) const;

    // Full-resolution raster pixels per overview pixel.
    int32_t GetOverviewFactor() const { return m_overviewDivisor ? m_rasterDividend / m_overviewDivisor : 0; }

    std::wstring m_chartName;
    std::wstring m_basePath;
    bool m_inContainer = true;
    pvc::CNoticesToMarinersNumber m_noticeNumber;
    std::wstring m_title;
    std::wstring m_shortText;     // the five-character text
    std::wstring m_firstCountry;  // empty when its code was blank
    std::wstring m_secondCountry;
    int32_t m_overviewDivisor = 0;
    int32_t m_rasterDividend = 0;
    int32_t m_tilesAcross = 0;
    int32_t m_tilesDown = 0;
    int32_t m_overviewTilesAcross = 0;
    int32_t m_overviewTilesDown = 0;
    int32_t m_firstCount = 0;
    int32_t m_secondCount = 0;
    double m_realValue = 0.0;
    std::string m_explanatoryText; // 8-bit text as stored

private:
    void CheckPair(int dataKind, int indexKind, uint32_t& indexCrc, uint32_t& dataCrc) const;
    void CombinedChecksums(uint32_t& indexCrc, uint32_t& dataCrc) const;
};

} // namespace ras
