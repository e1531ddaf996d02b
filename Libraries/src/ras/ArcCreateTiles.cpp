// The tile writer of the chart writer: run-length-coded 128 x 128 tiles with
// their index, full resolution and overview.
#include <ras/ArcCreate.h>

#include <ras/ArcMultiFile.h>

#include <env/Exception.h>
#include <qvx/Crc32.h>

#include <algorithm>
#include <cstring>

namespace ras {

namespace {

constexpr const wchar_t* kArcCreateTilesSource = L"ArcCreate";
constexpr int kArcTileSide = 128;
constexpr size_t kArcTileBytes = kArcTileSide * kArcTileSide;
// The index stores a tile's column and row in one byte each, so neither may go past 255.
constexpr int32_t kMaxTilesPerSide = CArcCreate::kMaxImageSide / kArcTileSide;
constexpr int kArcCreateTilesLineGeometry = 412;
constexpr int kArcCreateTilesLinePixel = 455;
constexpr uint32_t kTileWriteFlags = CMultiFile::modeCreate | CMultiFile::shareExclusive | CMultiFile::modeReadWrite;

// Division rounded up, for positive arguments: 1000 pixels in tiles of 128 give 1127 / 128 = 8.
// The sum is made in 64 bits so that a large side cannot overflow it.
int32_t TileCeilDiv(int64_t a, int64_t b)
{
    return static_cast<int32_t>((a + b - 1) / b);
}

void PutTileUint32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

CArcCreate::CArcCreate(const std::wstring& chartName) : m_chartName(chartName) {}

CArcCreate::~CArcCreate() = default;

// Takes the size and reduction from the chart and derives the tile counts. It has to run before
// WriteTiles, which works from the members set here.
void CArcCreate::SetImageGeometry()
{
    GetImageSize(m_width, m_height);
    m_reduction = GetOverviewReduction();
    // Tested before the divisions below, where a reduction of zero would be a division by zero.
    if (m_width <= 0 || m_height <= 0 || m_reduction <= 0)
        throw env::CExceptionUser(L"The chart image has no pixels",
                                  L"width(" + std::to_wstring(m_width) + L") height(" + std::to_wstring(m_height) +
                                      L") reduction(" + std::to_wstring(m_reduction) + L")",
                                  kArcCreateTilesSource, kArcCreateTilesLineGeometry);
    m_tilesAcross = TileCeilDiv(m_width, kArcTileSide);
    m_tilesDown = TileCeilDiv(m_height, kArcTileSide);
    // One overview tile covers 128 * reduction image pixels. A width of 10000 with reduction 10
    // gives 8 overview tiles against 79 at full resolution.
    m_overviewAcross = TileCeilDiv(m_width, int64_t(kArcTileSide) * m_reduction);
    m_overviewDown = TileCeilDiv(m_height, int64_t(kArcTileSide) * m_reduction);
    // Testing the full counts is enough: with a reduction of at least 1 the overview counts cannot
    // be larger.
    if (m_tilesAcross > kMaxTilesPerSide || m_tilesDown > kMaxTilesPerSide)
        throw env::CExceptionUser(L"The chart image is too large for the tile index (at most 256 tiles across and down)",
                                  L"tiles(" + std::to_wstring(m_tilesAcross) + L" x " + std::to_wstring(m_tilesDown) +
                                      L")",
                                  kArcCreateTilesSource, kArcCreateTilesLineGeometry);
}

// Codes one run of equal pixels. One or two pixels are written as plain indexes, since a run code
// would save nothing; longer runs become index + colours and a count byte. That sum must fit in a
// byte, or it would be cut to another code.
size_t CArcCreate::EncodeRun(uint8_t* buffer, uint8_t index, int length, int32_t colours)
{
    size_t n = 0;
    while (length > 0) {
        if (length <= 2) {
            buffer[n++] = index;
            length -= 1;
        } else {
            // A run code covers at most 127 pixels and stores 1 - m as a signed byte. A run of 130
            // becomes 127 (count byte 0x82) and 3 (count byte 0xFE), four bytes in all.
            const int m = std::min(length, 127);
            buffer[n++] = static_cast<uint8_t>(index + colours);
            buffer[n++] = static_cast<uint8_t>(static_cast<int8_t>(1 - m));
            length -= m;
        }
    }
    return n;
}

// Runs stop at the end of each row, so rows are coded independently. A tile of one colour takes
// 128 * 3 = 384 bytes. No run codes to more bytes than it has pixels, so the worst case is 16384.
size_t CArcCreate::EncodeTile(const uint8_t* pixels, uint8_t* buffer, int32_t colours)
{
    size_t n = 0;
    for (int y = 0; y < kArcTileSide; ++y) {
        const uint8_t* row = pixels + y * kArcTileSide;
        int x = 0;
        while (x < kArcTileSide) {
            int run = 1;
            while (x + run < kArcTileSide && row[x + run] == row[x])
                ++run;
            n += EncodeRun(buffer + n, row[x], run, colours);
            x += run;
        }
    }
    return n;
}

// Opens the data entry at once, while the index gathers in memory. Call Add for each tile and then
// either Finish or Abandon.
CTileEntryWriter::CTileEntryWriter(const std::wstring& dataEntry)
    : m_data(std::make_unique<CArcMultiFile>(dataEntry, kTileWriteFlags, true))
{
}

CTileEntryWriter::~CTileEntryWriter() = default;

// Pads the coded tile to a multiple of eight inside the caller's buffer, which therefore needs up
// to seven writable bytes beyond length. A length of 385 becomes 392. The CRC, the stored length
// and the offset all include the padding.
void CTileEntryWriter::Add(int32_t column, int32_t row, uint8_t* tile, size_t length)
{
    const size_t padded = (length + 7) / 8 * 8;
    std::fill(tile + length, tile + padded, 0);
    m_data->Write(tile, padded);
    m_crc = qvx::UpdateCrc32(m_crc, tile, padded);
    // Eight bytes for each tile: column, row, padded length and offset, both numbers low byte
    // first. The last four are zero until the offset is put in below. A padded length of at most
    // 16384 fits its two bytes.
    const uint8_t element[8] = {static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                                static_cast<uint8_t>(padded & 0xFF), static_cast<uint8_t>(padded >> 8), 0, 0, 0, 0};
    m_index.insert(m_index.end(), element, element + 8);
    PutTileUint32(m_index.data() + m_index.size() - 4, m_offset);
    // Advanced after the element is stored, so the first tile is at offset 0 and a second one
    // after 384 bytes is at 384.
    m_offset += static_cast<uint32_t>(padded);
}

// Appends the CRC to the data and closes it before the index entry is created. The index CRC is
// worked out before it is appended, so it does not cover itself.
void CTileEntryWriter::Finish(const std::wstring& indexEntry)
{
    uint8_t crcBytes[4];
    PutTileUint32(crcBytes, m_crc);
    m_data->Write(crcBytes, 4);
    m_data->Close();

    PutTileUint32(crcBytes, qvx::UpdateCrc32(0, m_index.data(), m_index.size()));
    m_index.insert(m_index.end(), crcBytes, crcBytes + 4);
    CArcMultiFile entry(indexEntry, kTileWriteFlags, true);
    entry.Write(m_index.data(), m_index.size());
    entry.Close();
}

// Closes the data entry without a CRC and writes no index.
void CTileEntryWriter::Abandon()
{
    m_data->Close();
}

bool CArcCreate::WriteTiles(bool fullResolution, const std::wstring& folder, int32_t& tileCounter)
{
    // Returns false when OnTileWritten stops the work. The caller owns tileCounter, which is
    // carried on rather than reset, so the count can run through several calls.
    const int32_t across = GetTilesAcross(fullResolution);
    const int32_t down = GetTilesDown(fullResolution);
    const int32_t width = fullResolution ? m_width : TileCeilDiv(m_width, m_reduction);
    const int32_t height = fullResolution ? m_height : TileCeilDiv(m_height, m_reduction);
    const std::wstring stem = folder + m_chartName;

    std::vector<uint8_t> pixels(kArcTileBytes);
    std::vector<uint8_t> tile(CTileEntryWriter::kBufferBytes);
    const auto badPixel = [this](int value) {
        // An index of the colour count or more would read back as a run.
        throw env::CExceptionUser(L"A pixel's palette index is outside the palette",
                                  L"index(" + std::to_wstring(value) + L") colours(" + std::to_wstring(m_colours) +
                                      L")",
                                  kArcCreateTilesSource, kArcCreateTilesLinePixel);
    };
    // A writer that gives whole rows fills the band of 128 image rows under
    // a row of tiles at once; each tile is then cut from the band, its
    // pixels checked in the order the pixel-by-pixel walk checks them.
    std::vector<uint8_t> band(size_t(std::max(width, 0)));
    // A trial read of row 0 that shows whether whole rows are on offer. Its pixels are not used;
    // the loop below reads the row again.
    bool rows = width > 0 && GetPixelRow(0, width, fullResolution, band.data());

    CTileEntryWriter entries(stem + (fullResolution ? L".CHR" : L".LOR"));
    for (int32_t i = 0; i < down; ++i) {
        // The last band may be short: with a height of 1000, band 7 has 1000 - 896 = 104 rows.
        const int32_t bandRows = std::clamp(height - kArcTileSide * i, 0, kArcTileSide);
        if (rows) {
            band.resize(size_t(bandRows) * size_t(width));
            // If a row is refused part way, rows turns false and stays so. This band and the later
            // ones are then read pixel by pixel, and tiles already added stand.
            for (int32_t y = 0; y < bandRows && rows; ++y)
                rows = GetPixelRow(kArcTileSide * i + y, width, fullResolution, band.data() + size_t(y) * size_t(width));
        }
        for (int32_t j = 0; j < across; ++j) {
            if (rows) {
                const int32_t left = kArcTileSide * j;
                const int32_t inside = std::clamp(width - left, 0, kArcTileSide);
                // The buffer is reused from tile to tile, so the part of an edge tile outside the
                // image must be cleared to index 0.
                std::fill(pixels.begin(), pixels.end(), uint8_t(0));
                for (int32_t y = 0; y < bandRows; ++y) {
                    const uint8_t* from = band.data() + size_t(y) * size_t(width) + size_t(left);
                    uint8_t* to = pixels.data() + size_t(y) * kArcTileSide;
                    uint8_t largest = 0;
                    for (int32_t x = 0; x < inside; ++x) {
                        to[x] = from[x];
                        largest = std::max(largest, from[x]);
                    }
                    // One comparison settles a good row. A row with a bad index is walked again to
                    // report its first bad pixel.
                    if (largest >= m_colours)
                        for (int32_t x = 0; x < inside; ++x)
                            if (from[x] >= m_colours)
                                badPixel(from[x]);
                }
            } else {
                for (int y = 0; y < kArcTileSide; ++y) {
                    for (int x = 0; x < kArcTileSide; ++x) {
                        const int32_t column = kArcTileSide * j + x;
                        const int32_t row = kArcTileSide * i + y;
                        int value = 0;
                        // Positions outside the image keep the value 0 and are neither requested
                        // nor checked.
                        if (column < width && row < height) {
                            value = GetPixel(column, row, fullResolution);
                            if (value < 0 || value >= m_colours)
                                badPixel(value);
                        }
                        pixels[static_cast<size_t>(y * kArcTileSide + x)] = static_cast<uint8_t>(value);
                    }
                }
            }
            const size_t length = EncodeTile(pixels.data(), tile.data());
            ++tileCounter;
            // Asked before the tile is added, so a refusal drops the tile just coded. OnFinished
            // is called here on this early exit only.
            if (!OnTileWritten(tileCounter)) {
                OnFinished();
                entries.Abandon();
                return false;
            }
            entries.Add(j, i, tile.data(), length);
        }
    }
    entries.Finish(stem + (fullResolution ? L".CHI" : L".LOI"));
    return true;
}

} // namespace ras
