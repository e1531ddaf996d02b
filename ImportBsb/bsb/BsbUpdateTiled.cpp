/*
 * Pastes a patch's pixel blocks into the image stored with an installed chart and encodes the
 * affected tiles again. The constructor does the whole job on a copy of the container, in a fixed
 * order: load, check, paste, encode, update the stub data, compact and move. LoadChart fills the
 * members that the later steps read, and CheckGeometry adds the colour count and the grid sizes
 * that the tile loops and the run encoding depend on. Both kinds of patch end in WriteTiles and
 * EncodeTile with different tile lists and entries, and only a new edition writes the changed
 * image back.
 */
#include "bsb/BsbUpdateTiled.h"

#include "bsb/BsbRencUtils.h"
#include "bsb/ChartCreate_BSB.h"

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/ArcPal.h>
#include <ras/ChartHeader.h>
#include <ras/MoveFileToLiveFolder.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Archive.h>

#include <algorithm>

namespace ras {

namespace {

const wchar_t* const kBsbUpdateTiledUnit = L"BsbUpdateTiled";
constexpr int kTiledLineScope = 60;
constexpr int kTiledLineCopy = 70;
constexpr int kTiledLinePalette = 90;
constexpr int kTiledLineGeometry = 100;
constexpr int kTiledLineApply = 150;
constexpr int kTiledLineNewEdition = 170;
constexpr int kTiledLineStub = 210;

constexpr uint32_t kTiledReadFlags = CMultiFile::modeRead | CMultiFile::shareDenyWrite;
constexpr uint32_t kTiledWriteFlags = CMultiFile::modeCreate | CMultiFile::modeReadWrite | CMultiFile::shareExclusive;

// The most colours a run-length tile can tell from its run markers: index +
// colours must stay a byte above every index.
constexpr int32_t kMaxTileColours = 128;

// Returns the complete entry or throws, so a caller may take the vector's size as the entry's
// length.
std::vector<uint8_t> ReadWholeEntry(const std::wstring& name)
{
    CArcMultiFile entry(name, kTiledReadFlags, true);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    if (entry.Read(bytes.data(), bytes.size()) < bytes.size())
        throw env::CExceptionUser(L"Unable to read the file correctly", name, kBsbUpdateTiledUnit, kTiledLinePalette);
    entry.Close();
    return bytes;
}

// Division rounded up, for a value that is not negative and a positive divisor: 1000 by 768 gives
// 1767 / 768 = 2. The sum is formed in 64 bits so that it cannot overflow.
int32_t CeilDiv(int32_t value, int32_t divisor)
{
    return static_cast<int32_t>((int64_t{value} + divisor - 1) / divisor);
}

// The text is translated with its placeholder and the title put in afterwards, so the lookup does
// not depend on the title. A translation without "%1" comes back unchanged.
std::wstring WithTitle(const wchar_t* text, int line, const std::wstring& title)
{
    std::wstring result = env::TranslateText(text, kBsbUpdateTiledUnit, line);
    const size_t at = result.find(L"%1");
    if (at != std::wstring::npos)
        result.replace(at, 2, title);
    return result;
}

} // namespace

// The parameter is moved from in the initialiser list, so the chart key is read through m_patch.
// This relies on the members' declaration order: patch before key, key and working folder before
// the working base. The patch must not be null.
CBsbUpdateTiled::CBsbUpdateTiled(qvx::CProgressMonitor& monitor, std::shared_ptr<CBsbPatch> patch,
                                 const CRencFolderName& store)
    : m_monitor(monitor), m_patch(std::move(patch)), m_store(store), m_chartKey(m_patch->GetChartKey()),
      m_workingFolder(store.GetWorkingFolder()), m_workingBase(m_workingFolder.Combine(m_chartKey))
{
    env::CContextScope scope(L"Updating " + m_chartKey, L"", kBsbUpdateTiledUnit, kTiledLineScope);
    const std::wstring title = m_patch->GetTitle();

    // 1, 2. The working copy.
    bool created = false;
    // Remembered so that the end of the constructor deletes the folder only if it was made here.
    if (!m_workingFolder.Exists()) {
        m_workingFolder.Create();
        created = true;
    }
    const std::wstring live = GetChartArchivePath(m_chartKey, store);
    {
        env::CContextScope step(L"Creating temporary file to work on", live + L"->" + m_workingBase + L".ras",
                                kBsbUpdateTiledUnit, kTiledLineCopy);
        CopyBsbFile(live, m_workingBase + L".ras", kBsbUpdateTiledUnit, kTiledLineCopy);
    }

    // 3 to 5. Palette, image and stub data; the geometry and the palette
    // are checked against the chart before anything is written.
    LoadChart();

    // 6 to 9.
    m_patch->DecodeTiles(m_image->GetSize());
    // A patch without blocks is no failure: no tile is encoded, but the stub data still moves on
    // to the new edition and the copy still replaces the chart. The single step completes the
    // progress display.
    if (m_patch->GetBlocks().empty()) {
        m_monitor.Log(0, title + L" did not contain any update tiles.");
        m_monitor.Start(1, L"");
        m_monitor.Step(false);
    } else {
        // Every block is pasted before the first tile is encoded, since one tile can take pixels
        // from several blocks.
        for (const CBsbPatch::CTileBlock& block : m_patch->GetBlocks())
            m_image->PasteBlock(block.m_x, block.m_y, block.m_width, block.m_height, block.m_pixels.data());
        if (m_patch->GetType() == BsbPatchType::Ntm)
            ApplyPatch();
        else
            CreateNewEdition();
    }

    // 10, 11. The stub data moves on to the patch's edition.
    const CEditionNumber& edition = m_patch->GetEditionNumber();
    m_stub.m_sourceEdition = static_cast<int16_t>(edition.GetMajor());
    m_stub.m_noticesEdition = edition;
    m_stub.m_lastChanged = pvc::CDateTime::Now();
    // The SDK shows update tiles only of a chart with a correction date: a
    // patch that wrote them without a notice date ("ND") dates them by the
    // update, so that they are not applied and then hidden.
    // A new edition carries none of the old edition's corrections: no
    // update tiles and no correction date, also without blocks of its own.
    const bool newEdition = m_patch->GetType() != BsbPatchType::Ntm;
    // With blocks, CreateNewEdition has already dropped these entries.
    if (newEdition && m_patch->GetBlocks().empty())
        DropContainerEntries(m_workingBase + L".ras", {L"upr", L"upi"});
    m_stub.m_latestCorrectionDate = newEdition ? pvc::CDateTime() : m_patch->GetHeader().GetNoticeDate();
    // Only ApplyPatch fills the list of updated tiles, so a new edition keeps its empty date.
    // Using the time stored above makes both dates the same instant.
    if (m_stub.m_latestCorrectionDate.IsNull() && !m_updatedTiles.empty())
        m_stub.m_latestCorrectionDate = m_stub.m_lastChanged;
    {
        env::CContextScope step(L"Updating chart stub information", L"", kBsbUpdateTiledUnit, kTiledLineStub);
        m_stub.StoreToContainer(m_workingBase + L".ras");
    }

    // 12 to 14.
    CArcMultiFile::Compact(m_workingBase + L".ras");
    // The installed container is only read up to here; this is the one step that replaces it, so
    // it has to follow all writing to the copy.
    MoveFileToLiveFolder(m_workingBase + L".ras", live);
    m_monitor.Log(0, title + L" applied");
    if (created)
        m_workingFolder.Delete();
}

CBsbUpdateTiled::~CBsbUpdateTiled() = default;

// The order matters: the header bytes give the palette and the index map, the image needs that map
// and the largest index, the reduction needs the header and the stub data, and the sampler needs
// image, palette and overview factor together.
void CBsbUpdateTiled::LoadChart()
{
    // The palette and map of the chart's KAP header ("kap": the header, SUB
    // and NUL).
    m_kapHeader = ReadWholeEntry(m_workingBase + L".KAP");
    // The entry can be longer than its header text, so the parsers below get this length and not
    // the size of the entry.
    const size_t headerLength = CImageBSB::HeaderLength(m_kapHeader.data(), m_kapHeader.size());
    CBsbPaletteBuilder builder(m_palette, m_map);
    builder.Build(m_kapHeader.data(), headerLength);
    m_largestKapIndex = builder.GetLargestKapIndex();

    {
        CArcMultiFile entry(m_workingBase + L".IMG", kTiledReadFlags, true);
        m_image = std::make_shared<CImageBSB>(entry, m_largestKapIndex, m_map);
        entry.Close();
    }

    // Read from the installed chart through the store; the working copy was made from it and has
    // not been changed yet.
    m_stub = ReadChartStubData(m_chartKey, m_store);
    m_reduction =
        CChartCreate_BSB::ReductionFor(CChartCreate_BSB::ReadPixelSize(m_kapHeader.data(), headerLength),
                                       m_stub.m_scaledTo200Microns);
    // A stub without a positive factor leaves the member's default of 6.
    if (m_stub.m_overviewFactor > 0)
        m_overviewFactor = m_stub.m_overviewFactor;
    // The creator's sampler adds its blend colours to the palette; the
    // chart's stored palette has them too.
    if (m_stub.m_antiAliased)
        m_antiAlias =
            std::make_unique<CChartAntiAlias<CImageBSB>>(*m_image, m_palette, m_overviewFactor, m_stub.m_scaledTo200Microns);
    // Has to come last, because the sampler may have added colours to the palette that is counted
    // there.
    CheckGeometry();
}

// Throws unless the tiles to be written would fit the chart. With 128 colours the indexes 0 to 127
// get the run markers 128 to 255. With 129, index 127 would get 256, which wraps to 0 and reads as
// a plain index.
void CBsbUpdateTiled::CheckGeometry()
{
    // A run marker is index + colours modulo 256: beyond 128 colours it
    // would read back as an index. And the tiles must decode through the
    // chart's own palette.
    m_colours = static_cast<int32_t>(m_palette.size());
    CArcIDRec::CSwitchFile palFile(m_workingBase + L".PAL", true);
    const CArcPal stored(palFile);
    // Only the number of colours is compared, not the colours themselves.
    const int32_t storedColours = stored.m_tableCount[1];
    if (m_colours > kMaxTileColours || m_colours != storedColours)
        throw env::CExceptionUser(L"The chart's palette cannot take the patch",
                                  L"colours(" + std::to_wstring(m_colours) + L") stored(" +
                                      std::to_wstring(storedColours) + L") most(" + std::to_wstring(kMaxTileColours) +
                                      L")",
                                  kBsbUpdateTiledUnit, kTiledLinePalette);

    // The creator's tile grid, which the chart's header records.
    m_outputSize = CChartCreate_BSB::OutputSize(m_image->GetSize(), m_reduction);
    // Rounded up so that a partly filled tile counts: an output width of 1000 gives 1127 / 128 = 8
    // columns. With the overview factor 6 an overview tile spans 768 output pixels, which gives 2
    // overview columns.
    m_columns = (m_outputSize.Width + kTileSide - 1) / kTileSide;
    m_rows = (m_outputSize.Height + kTileSide - 1) / kTileSide;
    m_overviewColumns = CeilDiv(m_outputSize.Width, kTileSide * m_overviewFactor);
    m_overviewRows = CeilDiv(m_outputSize.Height, kTileSide * m_overviewFactor);
    // A tile is found by its column and row, so a grid that differs from the header's would put
    // the new tiles in the wrong places. The limit per side keeps both numbers within one byte.
    const CChartHeader header(m_workingFolder.AsString(), m_chartKey, true);
    if (m_outputSize.Width <= 0 || m_outputSize.Height <= 0 || m_columns > kMaxTilesPerSide ||
        m_rows > kMaxTilesPerSide || header.m_tilesAcross != m_columns || header.m_tilesDown != m_rows ||
        header.m_overviewTilesAcross != m_overviewColumns || header.m_overviewTilesDown != m_overviewRows)
        throw env::CExceptionUser(L"The chart's tile grid does not match its image",
                                  L"tiles(" + std::to_wstring(m_columns) + L" x " + std::to_wstring(m_rows) +
                                      L") header(" + std::to_wstring(header.m_tilesAcross) + L" x " +
                                      std::to_wstring(header.m_tilesDown) + L")",
                                  kBsbUpdateTiledUnit, kTiledLineGeometry);
}

// Each tile is tested once, so overlapping blocks give no duplicates. Edges are half open: with
// reduction 2 a tile is 256 source pixels wide, and a block from 256 to 300 touches column 1 only.
// With a margin of 1 it starts at 255 and touches column 0 too.
std::vector<uint16_t> CBsbUpdateTiled::SelectTiles(const std::vector<plat::gdi::RectL>& blocks, int32_t margin,
                                                   int32_t reduction, int32_t columns, int32_t rows)
{
    // A reduction below 1 counts as 1. The 64-bit side carries over to the edges, so growing a
    // block by the margin cannot overflow.
    const int64_t side = int64_t{kTileSide} * std::max(reduction, 1);
    std::vector<uint16_t> tiles;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const int64_t left = j * side, top = i * side, right = left + side, bottom = top + side;
            const bool touched = std::any_of(blocks.begin(), blocks.end(), [&](const plat::gdi::RectL& b) {
                return std::max<int64_t>(left, int64_t{b.left} - margin) <
                           std::min<int64_t>(right, int64_t{b.right} + margin) &&
                       std::max<int64_t>(top, int64_t{b.top} - margin) <
                           std::min<int64_t>(bottom, int64_t{b.bottom} + margin);
            });
            // Column 3 in row 2 becomes 3 + 512 = 515. The number is unique only while the grid
            // has at most 256 columns and rows, which CheckGeometry ensures for the charts handled
            // here.
            if (touched)
                tiles.push_back(static_cast<uint16_t>(j + 256 * i));
        }
    }
    return tiles;
}

void CBsbUpdateTiled::ApplyPatch()
{
    // The anti-aliasing sampler reads a window of pixels around its target, so a block just
    // outside a tile can still change the tile's edge. A window of 5 gives a margin of 5 / 2 + 1 =
    // 3; without the sampler no margin is needed.
    const int32_t margin = m_antiAlias ? m_antiAlias->GetWindowSize(true) / 2 + 1 : 0;
    std::vector<plat::gdi::RectL> blocks;
    // Right and bottom are exclusive, as SelectTiles expects: x 100 with width 128 ends at 228.
    for (const CBsbPatch::CTileBlock& block : m_patch->GetBlocks())
        blocks.push_back({block.m_x, block.m_y, static_cast<int32_t>(int64_t{block.m_x} + block.m_width),
                          static_cast<int32_t>(int64_t{block.m_y} + block.m_height)});
    m_updatedTiles = SelectTiles(blocks, margin, m_reduction, m_columns, m_rows);
    // EncodeTile makes one step for each tile, so the number of tiles is the length of the
    // progress.
    m_monitor.Start(static_cast<int>(m_updatedTiles.size()),
                    WithTitle(L"Applying patch %1", kTiledLineApply, m_patch->GetTitle()));
    WriteUpdateTiles();
}

void CBsbUpdateTiled::CreateNewEdition()
{
    // The total covers both passes of WriteAllTiles, the full resolution and the overview.
    m_monitor.Start(m_columns * m_rows + m_overviewColumns * m_overviewRows,
                    WithTitle(L"Creating new edition %1", kTiledLineNewEdition, m_patch->GetTitle()));
    WriteAllTiles();
    {
        // The image with the pasted blocks becomes the stored one, so that a later patch is
        // applied to this edition.
        CArcMultiFile entry(m_workingBase + L".IMG", kTiledWriteFlags, true);
        plat::mfc::CArchive ar(entry, plat::mfc::CArchive::store, 4096);
        m_image->Serialize(ar);
        // The archive is buffered and must be closed first, while the entry can still take the
        // rest of the data.
        ar.Close();
        entry.Close();
    }
    // The old edition's update tiles would be drawn over the new edition.
    DropContainerEntries(m_workingBase + L".ras", {L"upr", L"upi"});
}

// Numbers the tiles by rows, then columns, in the order SelectTiles uses. The overview has its own
// smaller grid, counted from 0 again.
void CBsbUpdateTiled::WriteAllTiles()
{
    std::vector<uint16_t> tiles;
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j)
            tiles.push_back(static_cast<uint16_t>(j + 256 * i));
    WriteTiles(tiles, L".CHR", L".CHI", true);
    tiles.clear();
    for (int32_t i = 0; i < m_overviewRows; ++i)
        for (int32_t j = 0; j < m_overviewColumns; ++j)
            tiles.push_back(static_cast<uint16_t>(j + 256 * i));
    WriteTiles(tiles, L".LOR", L".LOI", false);
}

// The chart's regular tiles and its overview stay as they are; the touched tiles go into separate
// entries at full resolution.
void CBsbUpdateTiled::WriteUpdateTiles()
{
    WriteTiles(m_updatedTiles, L".UPR", L".UPI", true);
}

// The two buffers are set up once for a pass and reused by each EncodeTile call. The index entry
// is written by Finish, after the last tile has been added.
void CBsbUpdateTiled::WriteTiles(const std::vector<uint16_t>& tiles, const wchar_t* dataEntry,
                                 const wchar_t* indexEntry, bool fullResolution)
{
    m_tilePixels.assign(static_cast<size_t>(kTileSide) * kTileSide, 0);
    m_tileBuffer.assign(CTileEntryWriter::kBufferBytes, 0);
    CTileEntryWriter entries(m_workingBase + dataEntry);
    for (const uint16_t tile : tiles)
        EncodeTile(tile, entries, fullResolution);
    entries.Finish(m_workingBase + indexEntry);
}

void CBsbUpdateTiled::EncodeTile(uint16_t tile, CTileEntryWriter& entries, bool fullResolution)
{
    // Undoes the tile number: 515 is column 3, row 2.
    const int32_t column = tile & 0xFF;
    const int32_t row = tile >> 8;
    // The overview is the output image reduced by the overview factor, as
    // the creator writes it.
    const int32_t width = fullResolution ? m_outputSize.Width : CeilDiv(m_outputSize.Width, m_overviewFactor);
    // Overview sizes are rounded up like the overview grid: a side of 1000 with factor 6 gives 167
    // pixels, which need 2 tiles, the same count as CheckGeometry finds.
    const int32_t height = fullResolution ? m_outputSize.Height : CeilDiv(m_outputSize.Height, m_overviewFactor);
    for (int32_t i = 0; i < kTileSide; ++i) {
        for (int32_t j = 0; j < kTileSide; ++j) {
            const int32_t x = column * kTileSide + j;
            const int32_t y = row * kTileSide + i;
            // Past the output image the creator writes 0.
            int value = 0;
            // The last tiles usually reach over the edge: with a width of 1000, column 7 covers
            // 896 to 1023, and 1000 to 1023 stay 0. The coordinates are those of the output image
            // or the overview, not source pixels.
            if (x < width && y < height)
                value = CChartCreate_BSB::SamplePixel(*m_image, m_antiAlias.get(), m_reduction, m_overviewFactor, x,
                                                      y, fullResolution);
            m_tilePixels[static_cast<size_t>(i * kTileSide + j)] = static_cast<uint8_t>(value);
        }
    }
    // Needs the colour count from CheckGeometry, as the run markers are derived from it.
    const size_t length = CArcCreate::EncodeTile(m_tilePixels.data(), m_tileBuffer.data(), m_colours);
    entries.Add(column, row, m_tileBuffer.data(), length);
    m_monitor.Step(true);
}

size_t CBsbUpdateTiled::EncodeRun(uint8_t* buffer, uint8_t value, int count) const
{
    return CArcCreate::EncodeRun(buffer, value, count, m_colours);
}

} // namespace ras
