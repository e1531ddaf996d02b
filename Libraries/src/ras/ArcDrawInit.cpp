/*
 * Opens the tile data and tile index of a raster chart for drawing, at full or overview
 * resolution, with a second pair for updates when there is one. The constructor picks the names
 * from the chart header and hands each pair to OpenTilePair, which reads the index whole and opens
 * the data or loads it too. Pair p keeps its index in slot 2 * p of m_files and its data in slot 2
 * * p + 1. The index bytes also stay in m_indexBuffers, from which the updated areas are listed.
 */
#include <ras/ArcDrawInit.h>

#include <algorithm>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/ArcMultiFile.h>
#include <ras/ChartHeader.h>

#include "SwitchFileReading.h"

namespace ras {

namespace {

constexpr const wchar_t* kArcDrawInitSource = L"ArcDrawInit";

} // namespace

CArcDrawInit::CArcDrawInit(const CChartHeader& header, bool fullResolution, bool withUpdates, bool loadIntoMemory)
    : m_inContainer(header.m_inContainer), m_fullResolution(fullResolution ? 1 : 0)
{
    env::CContextScope scope(L"Opening raster data files and tile indexes", L"CArcDrawInit", kArcDrawInitSource, 151);
    if (fullResolution)
        OpenTilePair(header.InternalFileName(CChartHeader::kFullTiles, -1),
                     header.InternalFileName(CChartHeader::kFullIndex, -1), loadIntoMemory, 0);
    else
        OpenTilePair(header.InternalFileName(CChartHeader::kOverviewTiles, -1),
                     header.InternalFileName(CChartHeader::kOverviewIndex, -1), loadIntoMemory, 0);

    const std::wstring updateData = header.InternalFileName(CChartHeader::kUpdateTiles, -1);
    const std::wstring updateIndex = header.InternalFileName(CChartHeader::kUpdateIndex, -1);
    // Updates apply to full resolution only and need both entries. If either is absent the chart
    // opens without them and no error is raised.
    if (fullResolution && withUpdates && EntryExists(updateData) && EntryExists(updateIndex))
        OpenTilePair(updateData, updateIndex, loadIntoMemory, 1);

    m_tileColumns = fullResolution ? header.m_tilesAcross : header.m_overviewTilesAcross;
    m_tileRows = fullResolution ? header.m_tilesDown : header.m_overviewTilesDown;
    m_cacheDepth = TileCacheDepth(fullResolution);
}

CArcDrawInit::~CArcDrawInit() = default;

// The name is looked up inside the container or as a file on disk, matching how the chart itself
// was opened.
bool CArcDrawInit::EntryExists(const std::wstring& name) const
{
    plat::fs::CFileStatus status;
    return m_inContainer ? CArcMultiFile::EntryExists(name, status)
                         : plat::fs::GetFileStatus(plat::text::ToUtf8(name), status);
}

void CArcDrawInit::OpenTilePair(const std::wstring& dataName, const std::wstring& indexName, bool loadIntoMemory,
                                int pair)
{
    {
        // The inner block lets go of the index file as soon as its bytes are in memory.
        CArcIDRec::CSwitchFile index(indexName, m_inContainer);
        bool complete = false;
        m_indexBuffers[static_cast<size_t>(pair)] = ReadWholeSwitchFile(index, complete);
        // A short index would silently lose tiles.
        if (!complete)
            throw env::CExceptionUser(L"An internal file could not be read correctly", indexName,
                                      kArcDrawInitSource, 70);
    }
    // Built from the buffer filled above, so the order matters. Pair 1 goes to slots 2 and 3.
    m_files[static_cast<size_t>(2 * pair)] =
        std::make_shared<CArcIDRec::CSwitchFile>(m_indexBuffers[static_cast<size_t>(pair)]);
    if (loadIntoMemory)
        m_files[static_cast<size_t>(2 * pair + 1)] = LoadWholeEntry(dataName);
    else
        m_files[static_cast<size_t>(2 * pair + 1)] = std::make_shared<CArcIDRec::CSwitchFile>(dataName, m_inContainer);
}

// Reads an entry completely or throws; the file it came from is closed on return.
std::unique_ptr<CArcIDRec::CSwitchFile> CArcDrawInit::LoadWholeEntry(const std::wstring& name) const
{
    CArcIDRec::CSwitchFile entry(name, m_inContainer);
    bool complete = false;
    std::vector<uint8_t> bytes = ReadWholeSwitchFile(entry, complete);
    if (!complete)
        throw env::CExceptionUser(L"An internal file could not be read correctly", name, kArcDrawInitSource, 70);
    return std::make_unique<CArcIDRec::CSwitchFile>(std::move(bytes));
}

// Appends one rectangle for each update index record and keeps what rects already holds. Without
// an update pair it adds nothing.
void CArcDrawInit::ListUpdatedTileRects(std::vector<plat::gdi::RectL>& rects) const
{
    if (!m_files[kUpdateData])
        return;
    const std::vector<uint8_t>& index = m_indexBuffers[1];
    // Comparing the remaining bytes leaves out a tail shorter than a record, such as a closing
    // CRC, and at never passes the size, so the subtraction cannot wrap.
    for (size_t at = 0; index.size() - at >= kIndexRecordSize; at += kIndexRecordSize) {
        const int32_t column = index[at];
        const int32_t row = index[at + 1];
        rects.push_back({kTileSize * column, kTileSize * row, kTileSize * column + kTileSize,
                         kTileSize * row + kTileSize});
    }
}

// Gives null for a slot out of range and for one that was not opened. The object keeps ownership,
// so the pointer must not be deleted.
CArcIDRec::CSwitchFile* CArcDrawInit::File(int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(m_files.size()))
        return nullptr;
    return m_files[static_cast<size_t>(slot)].get();
}

int32_t CArcDrawInit::TileCacheDepth(bool fullResolution)
{
    const int value = qvx::CProfilePrivateDebug().GetInt(L"Tile cache depth", -1, true);
    // A negative setting means automatic: 3 for full resolution, 1 for the overview. Other values,
    // zero included, are used up to kMaxTileCacheDepth.
    return value < 0 ? 2 * (fullResolution ? 1 : 0) + 1 : std::min(value, kMaxTileCacheDepth);
}

} // namespace ras
