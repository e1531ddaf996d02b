/*
 * Keeps a grid of raster tiles around the visible part of a chart and decides which tile number
 * each grid slot shows. The constructor loads the base and update indexes; Prepare then settles
 * the image size and translates the palette's decode table. SetMagnify, SetViewSize and ScrollTo
 * resize or shift the grid and leave it to AssignTiles to give the slots their tiles. Tiles hold a
 * pointer back to this object, and TileData supplies their encoded bytes through one shared
 * buffer. Draw paints the grid, while DecodeNextTile lets a caller decode ahead one tile at a
 * time.
 */
#include <ras/ChartDraw.h>

#include <algorithm>
#include <cmath>

#include <plat/MfcException.h>
#include <plat/gdi/Graphics.h>
#include <ras/ArcDrawInit.h>
#include <ras/ChartData.h>

namespace ras {

namespace {

// Division rounded towards minus infinity, where C++ rounds towards zero. For -1 / 128 the
// quotient is 0 with remainder -1 and the signs differ, so the result becomes -1; ScrollTo needs
// this to put a point just left of the chart in column -1 and not in column 0. b must not be 0.
int32_t ChartDrawFloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// A magnification of 256 leaves a value as it is; 300 pixels at 128 give 128 * 300 / 256 = 150.
// The product is formed in 64 bits and clamped, so a large result saturates instead of wrapping.
int32_t ChartDrawScale(int64_t magnification, int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(magnification * value / 256, INT32_MIN, INT32_MAX));
}

} // namespace

bool CChartDraw::CRasterIndex::Read(CArcIDRec::CSwitchFile& file, uint8_t* buffer, size_t bufferSize) const
{
    // The sum is taken in 64 bits because it could wrap in 32 and pass the test: offset 0xFFFFFFFF
    // with length 2 would become 1.
    if (length > bufferSize || uint64_t {offset} + length > file.GetLength())
        return false;
    file.Seek(offset);
    return file.Read(buffer, length) == length;
}

CChartDraw::CChartDraw(const CChartData& chart, bool fullResolution)
    : m_tileBuffer(std::make_unique<std::array<uint8_t, CArcTile::kPixels>>()),
      m_fullResolution(fullResolution),
      m_chart(chart)
{
    const CArcDrawInit& init = chart.DrawInit(fullResolution);
    m_tileColumns = std::max(init.TileColumns(), 0);
    m_tileRows = std::max(init.TileRows(), 0);
    m_cacheDepth = std::max(init.CacheDepth(), 0);
    m_baseData = init.File(CArcDrawInit::kBaseData);
    m_updateData = init.File(CArcDrawInit::kUpdateData);
    // Comes last because the update records are filtered by the tile counts and skipped without an
    // update file, and both are set above.
    LoadIndexes();
}

CChartDraw::~CChartDraw() = default;

// The index bytes are the ones the drawing initialisation read whole: 8-byte
// records (column, row, 16-bit length, 32-bit offset); a shorter tail (the
// writer's CRC) is not a record.
void CChartDraw::LoadIndexes()
{
    const CArcDrawInit& init = m_chart.DrawInit(m_fullResolution);
    const auto record = [](const std::vector<uint8_t>& bytes, size_t at) {
        CRasterIndex index;
        index.length = static_cast<uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
        index.offset = static_cast<uint32_t>(bytes[at + 4]) | static_cast<uint32_t>(bytes[at + 5]) << 8 |
                       static_cast<uint32_t>(bytes[at + 6]) << 16 | static_cast<uint32_t>(bytes[at + 7]) << 24;
        return index;
    };
    const std::vector<uint8_t>& base = init.IndexBytes(false);
    const size_t records = base.size() / CArcDrawInit::kIndexRecordSize;
    m_baseIndex.reserve(records);
    // Base records count by position alone: record i belongs to tile i, and its column and row
    // bytes are not looked at.
    for (size_t i = 0; i < records; ++i)
        m_baseIndex.push_back(record(base, i * CArcDrawInit::kIndexRecordSize));
    if (!m_updateData)
        return;
    // A record outside the raster names no tile: a column beyond the last
    // would otherwise replace a tile of the next row.
    const std::vector<uint8_t>& update = init.IndexBytes(true);
    // The offset advances only while a whole record remains, so the unsigned subtraction cannot go
    // below zero. Of two records for one position the later one stays in the map.
    for (size_t at = 0; update.size() - at >= CArcDrawInit::kIndexRecordSize; at += CArcDrawInit::kIndexRecordSize)
        if (update[at] < m_tileColumns && update[at + 1] < m_tileRows)
            m_updateIndex[update[at + 1] * m_tileColumns + update[at]] = record(update, at);
}

// Finds the record for a tile, taking the update when there is one and updates are shown, and
// reads its bytes. The pointer returned leads into m_tileBuffer, so its contents last only until
// the next call. If the base is needed and has no such record, this throws; a missing file or a
// failed read gives nullptr with length 0.
const uint8_t* CChartDraw::TileData(int32_t tileNumber, CArcTile& tile, size_t& length)
{
    tile.m_fromUpdate = false;
    length = 0;
    const CRasterIndex* index = nullptr;
    CArcIDRec::CSwitchFile* file = nullptr;
    if (m_updateData) {
        const auto it = m_updateIndex.find(tileNumber);
        if (it != m_updateIndex.end()) {
            // Set even while updates are hidden, so that SetDisplayUpdates can later find the
            // tiles whose picture depends on that switch.
            tile.m_fromUpdate = true;
            if (m_displayUpdates) {
                index = &it->second;
                file = m_updateData;
            }
        }
    }
    if (!index) {
        if (tileNumber < 0 || static_cast<size_t>(tileNumber) >= m_baseIndex.size())
            throw plat::mfc::CInvalidArgException();
        index = &m_baseIndex[static_cast<size_t>(tileNumber)];
        file = m_baseData;
    }
    if (!file)
        return nullptr;
    try {
        if (!index->Read(*file, m_tileBuffer->data(), m_tileBuffer->size()))
            return nullptr;
    } catch (const plat::mfc::CException&) {
        return nullptr;
    }
    length = index->length;
    return m_tileBuffer->data();
}

void CChartDraw::BuildCodeTable(const CArcPal& palette)
{
    const CArcPal::DecodeTable& stored = palette.m_decode[m_fullResolution ? 0 : 1];
    // The old table goes first, so that an early return or a throw below leaves no table rather
    // than one made for another palette.
    m_codeTable.clear();
    m_decodeTable = nullptr;
    if (stored.size() != 256)
        return; // no decode table: every tile is drawn white
    const auto slot = [&palette](uint8_t colour) -> uint8_t {
        if (colour >= palette.m_map.size())
            throw plat::mfc::CInvalidArgException();
        return palette.m_map[colour];
    };
    // Works on a copy: the palette's own table keeps its colour numbers and can be translated
    // again when m_map has changed.
    CArcPal::DecodeTable table = stored;
    for (std::vector<uint8_t>& e : table) {
        // Must precede the switch, which writes to fixed positions as far as e[4].
        if (e.empty() || e.size() < CArcPal::DecodeEntrySize(e[0]))
            throw plat::mfc::CInvalidArgException();
        switch (e[0]) {
        case 1:
        case 2: e[1] = slot(e[1]); break;
        case 3:
        case 5:
            e[1] = slot(e[1]);
            e[2] = slot(e[2]);
            break;
        case 4:
            e[1] = slot(e[1]);
            e[4] = slot(e[4]);
            break;
        case 6:
            e[1] = slot(e[1]);
            e[2] = slot(e[2]);
            e[3] = slot(e[3]);
            break;
        default: break;
        }
    }
    if (palette.m_whiteIndex < 0)
        throw plat::mfc::CInvalidArgException();
    // Capped at 255 before the narrowing, since 256 would otherwise turn into colour 0.
    m_background = slot(static_cast<uint8_t>(std::min(palette.m_whiteIndex, 255)));
    m_codeTable = std::move(table);
    m_decodeTable = &m_codeTable;
}

plat::gdi::Size CChartDraw::ImageSize(CArcPal& palette)
{
    m_chart.ApplyPaletteSettings(palette, SDisplayParams {0, -1, 1.0, 1.0});
    // The probe tiles below need this table, so it is built first; Prepare builds it again with
    // the caller's settings.
    BuildCodeTable(palette);
    // A chart that records its size is drawn whole: its dark edges are
    // picture, not margin. The size must agree with the tile grid.
    int32_t width = 0, height = 0;
    if (m_chart.m_chart.GetRecordedImageSize(width, height)) {
        const int32_t factor = m_fullResolution ? 1 : m_chart.m_overviewFactor;
        if (factor > 0) {
            // Rounded up: 1001 pixels at factor 4 give 1004 / 4 = 251.
            width = (width + factor - 1) / factor;
            height = (height + factor - 1) / factor;
            if ((width + kTileSize - 1) / kTileSize == m_tileColumns && (height + kTileSize - 1) / kTileSize == m_tileRows)
                return {width, height};
        }
    }
    CArcTile probe;
    // The widest (tallest) picture found in the last tiles of every step-th
    // row (column); a tile of nothing but margin rescans every line.
    const auto scan = [&](int32_t lines, bool columns) {
        int32_t step = std::max((lines - 1) / 3, 1);
        int32_t widest = -1;
        for (int32_t line = 0; line < lines; line += step) {
            // Tiles are numbered row by row, so with 10 columns the last tile of row 2 is 10 * 3 -
            // 1 = 29.
            const int32_t tile = columns ? m_tileColumns * (line + 1) - 1 : m_tileColumns * (m_tileRows - 1) + line;
            probe.Init(tile, 0, 0, kTileSize, kTileSize, kTileSize, kTileSize, this);
            const int extent = probe.ContentExtent(columns, palette.m_palette);
            widest = std::max(widest, extent);
            // Testing the step lets this restart happen once only; otherwise an empty tile would
            // send the loop back for ever.
            if (extent == 0 && step > 1) {
                step = 1;
                line = 0; // continues at line 1
            }
        }
        // No readable tile at all: the raster is taken as whole tiles.
        return widest < 0 ? kTileSize : widest;
    };
    plat::gdi::Size size;
    if (m_tileColumns > 0 && m_tileRows > 0) {
        size.Width = scan(m_tileRows, true) + (m_tileColumns - 1) * kTileSize;
        size.Height = scan(m_tileColumns, false) + (m_tileRows - 1) * kTileSize;
    }
    return size;
}

void CChartDraw::Prepare(const SDisplayParams& settings, CArcPal* palette)
{
    // The size is worked out while none is known, and later calls keep it. Without a palette there
    // is nothing to measure with, so the whole tile grid counts as image.
    if (m_scaledImageWidth == 0) {
        plat::gdi::Size size {m_tileColumns * kTileSize, m_tileRows * kTileSize};
        if (palette)
            size = ImageSize(*palette);
        m_imageWidth = size.Width;
        m_imageHeight = size.Height;
        m_scaledImageWidth = ChartDrawScale(m_magnify, m_imageWidth);
        m_scaledImageHeight = ChartDrawScale(m_magnify, m_imageHeight);
    }
    if (palette) {
        m_chart.ApplyPaletteSettings(*palette, settings);
        BuildCodeTable(*palette);
    } else {
        m_codeTable.clear();
        m_decodeTable = nullptr;
        m_background = 0;
    }
    // Forced, because the tile numbers stay the same while the code table has changed, and
    // AssignTiles would otherwise leave those tiles alone.
    Relayout(m_viewWidth, m_viewHeight, true);
}

// The tile size follows from the magnification alone, so that it never
// reaches 0 and does not depend on earlier magnifications.
void CChartDraw::SetMagnify(int32_t magnification)
{
    magnification = std::clamp(magnification, kMinMagnify, kMaxMagnify);
    if (magnification == m_magnify)
        return;
    m_magnify = magnification;
    m_scaledTileWidth = ChartDrawScale(magnification, kTileSize);
    m_scaledTileHeight = m_scaledTileWidth;
    m_scaledImageWidth = ChartDrawScale(magnification, m_imageWidth);
    m_scaledImageHeight = ChartDrawScale(magnification, m_imageHeight);
    // Forced, since a tile whose number is unchanged would otherwise keep its old position and
    // size.
    Relayout(m_viewWidth, m_viewHeight, true);
}

void CChartDraw::SetViewSize(int32_t width, int32_t height)
{
    m_viewWidth = std::max(width, 0);
    m_viewHeight = std::max(height, 0);
    Relayout(m_viewWidth, m_viewHeight, false);
}

// The grid spans the view plus the cache depth on every side; below 100 %
// the count from whole 128-pixel steps of the view can fall short of the
// tiles the view needs, so at least those are kept.
void CChartDraw::Relayout(int32_t width, int32_t height, bool force)
{
    // With kTileSize 128, a view of 250 and tiles of 32, steps is 4 * 1 = 4 but needed is 281 / 32
    // = 8, so 8 wins; a cache depth of 1 then makes 2 + 1 + 8 = 11. The single extra tile covers a
    // view that starts in the middle of a tile.
    const auto count = [this](int32_t view, int32_t tile) {
        const auto steps = static_cast<int32_t>(128.0 / tile * (view / kTileSize));
        const int32_t needed = (view + tile - 1) / tile;
        return 2 * m_cacheDepth + 1 + std::max(steps + 1, needed);
    };
    const auto columns = static_cast<size_t>(count(width, m_scaledTileWidth));
    const auto rows = static_cast<size_t>(count(height, m_scaledTileHeight));
    bool changed = false;
    if (m_grid.size() != columns) {
        m_grid.resize(columns);
        changed = true;
    }
    for (Column& column : m_grid) {
        if (column.size() == rows)
            continue;
        changed = true;
        const size_t had = column.size();
        // Growing a column adds null pointers, which the next loop fills at once; the other
        // methods dereference each slot without a test.
        column.resize(rows);
        for (size_t j = had; j < rows; ++j)
            column[j] = std::make_unique<CArcTile>();
    }
    if (force || changed)
        AssignTiles(true);
}

// Moves the grid origin to the tile under (x, y), less the cache depth. A shift smaller than the
// grid rotates the slots, so tiles still in range keep their contents; going from column 4 to 6
// only reuses the two leftmost columns. A larger jump just sets the origin, and AssignTiles then
// finds new numbers everywhere inside the chart.
void CChartDraw::ScrollTo(int32_t x, int32_t y)
{
    const int32_t column = ChartDrawFloorDiv(x, m_scaledTileWidth) - m_cacheDepth;
    const int32_t row = ChartDrawFloorDiv(y, m_scaledTileHeight) - m_cacheDepth;
    if (column == m_originColumn && row == m_originRow) {
        AssignTiles(false);
        return;
    }
    const int64_t dc = int64_t {column} - m_originColumn;
    const int64_t dr = int64_t {row} - m_originRow;
    if (std::abs(dc) < GridColumns() && std::abs(dr) < GridRows()) {
        if (dr != 0)
            RotateRows(static_cast<int32_t>(dr));
        if (dc != 0)
            RotateColumns(static_cast<int32_t>(dc));
    } else {
        m_originColumn = column;
        m_originRow = row;
    }
    AssignTiles(false);
}

// Positive n sends the first n columns to the right end, negative n brings the last -n to the
// front. The size of n must stay below the column count, which ScrollTo checks, or the iterators
// would leave the grid. The origin moves along so that slot and tile number still agree.
void CChartDraw::RotateColumns(int32_t n)
{
    if (n > 0)
        std::rotate(m_grid.begin(), m_grid.begin() + n, m_grid.end());
    else
        std::rotate(m_grid.begin(), m_grid.end() + n, m_grid.end());
    m_originColumn += n;
}

void CChartDraw::RotateRows(int32_t n)
{
    for (Column& column : m_grid) {
        if (n > 0)
            std::rotate(column.begin(), column.begin() + n, column.end());
        else
            std::rotate(column.begin(), column.end() + n, column.end());
    }
    m_originRow += n;
}

void CChartDraw::AssignTiles(bool force)
{
    for (size_t i = 0; i < m_grid.size(); ++i) {
        // Computed in 64 bits, as origin plus index and the pixel position may both exceed 32
        // bits.
        const int64_t c = m_originColumn + static_cast<int64_t>(i);
        const int32_t left = static_cast<int32_t>(std::clamp<int64_t>(c * m_scaledTileWidth, INT32_MIN, INT32_MAX));
        for (size_t j = 0; j < m_grid[i].size(); ++j) {
            CArcTile& tile = *m_grid[i][j];
            const int64_t r = m_originRow + static_cast<int64_t>(j);
            const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(r * m_scaledTileHeight, INT32_MIN, INT32_MAX));
            if (c < 0 || c >= m_tileColumns || r < 0 || r >= m_tileRows) {
                // Outside the chart: all fill colour. Kept when already so.
                if (!force && tile.m_tileNumber < 0 && tile.m_left == left && tile.m_top == top &&
                    tile.m_source == this)
                    continue;
                tile.Init(-1, left, top, m_scaledTileWidth, m_scaledTileHeight, 0, 0, this);
                continue;
            }
            // Column 3 of row 2 in a chart of 10 columns is tile 23.
            const auto number = static_cast<int32_t>(c + r * m_tileColumns);
            if (!force && tile.m_tileNumber == number)
                continue;
            // The last column holds only what is left of the image: 1000 pixels in 8 columns of
            // 128 leave 1000 - 896 = 104.
            const int32_t usedWidth = c == m_tileColumns - 1 ? m_imageWidth - kTileSize * static_cast<int32_t>(c)
                                                             : kTileSize;
            const int32_t usedHeight = r == m_tileRows - 1 ? m_imageHeight - kTileSize * static_cast<int32_t>(r)
                                                           : kTileSize;
            tile.Init(number, left, top, m_scaledTileWidth, m_scaledTileHeight, std::clamp(usedWidth, 0, kTileSize),
                      std::clamp(usedHeight, 0, kTileSize), this);
        }
    }
}

void CChartDraw::Draw(plat::gdi::Graphics& graphics)
{
    // Worked out afresh on each call, so the flag speaks for the tiles now in the grid.
    m_cutShort = false;
    for (Column& column : m_grid)
        for (std::unique_ptr<CArcTile>& tile : column) {
            tile->Draw(graphics);
            if (tile->m_decoded && tile->m_truncated)
                m_cutShort = true;
        }
}

// Makes one Decode call at most, so the caller regains control between tiles; false means that no
// undecoded tile was found.
bool CChartDraw::DecodeNextTile()
{
    for (Column& column : m_grid)
        for (std::unique_ptr<CArcTile>& tile : column)
            if (!tile->m_decoded) {
                tile->Decode(false);
                return true;
            }
    return false;
}

void CChartDraw::SetDisplayUpdates(bool displayUpdates)
{
    if (displayUpdates == m_displayUpdates)
        return;
    m_displayUpdates = displayUpdates;
    // Tiles not yet decoded can wait, because TileData looks at the switch on each call.
    for (Column& column : m_grid)
        for (std::unique_ptr<CArcTile>& tile : column)
            if (tile->m_decoded && tile->m_fromUpdate)
                tile->Decode(true);
}

} // namespace ras
