// The image blocks of a BSB patch file: after the text header, the depth
// byte and each block's run data, then the big-endian table of the blocks'
// offsets and a 12-byte tail that begins with the table's position. A patch
// is outside input: every position and run is checked against the file.
#include "bsb/BsbPatch.h"

#include <ras/ImageBSB.h>

#include <env/Exception.h>
#include <file/FileMapping.h>
#include <file/FileName.h>

#include <algorithm>

namespace ras {

namespace {

const wchar_t* const kBsbPatchTilesUnit = L"BsbPatch";
constexpr int kPatchTilesLineTail = 40;
constexpr int kPatchTilesLineTable = 45;
constexpr int kPatchTilesLineSize = 55;
constexpr int kPatchTilesLineRuns = 60;

// Only the first four of these bytes are read here, as the table's position.
constexpr size_t kPatchTailBytes = 12;

[[noreturn]] void PatchBadlyFormed(const std::wstring& detail, int line)
{
    throw env::CExceptionUser(L"Badly formed patch file", detail, kBsbPatchTilesUnit, line);
}

// Each byte is widened before the shift; otherwise it would be promoted to a signed int, and a
// high first byte would be shifted into the sign bit. Bytes 00 00 01 2C give 300.
uint32_t PatchBig32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

std::wstring PatchBlockName(size_t i)
{
    return L"block " + std::to_wstring(i + 1) + L": ";
}

} // namespace

// Both factors are widened before multiplying, so the product is not formed in 32 bits. A negative
// size would turn into a huge count, so callers must check sizes first. All pixels start at 0, the
// index that leaves the chart as it is.
CBsbPatch::CTileBlock::CTileBlock(int32_t x, int32_t y, int32_t width, int32_t height)
    : m_x(x), m_y(y), m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0)
{
}

std::wstring CBsbPatch::GetTitle() const
{
    return file::CFileName(GetPath()).GetTitle();
}

void CBsbPatch::DecodeTiles(const plat::gdi::Size& imageSize)
{
    // Cleared first, so a failure below leaves no blocks rather than those of an earlier call.
    // Without records the file is not even opened.
    m_blocks.clear();
    const std::vector<CTileRecord>& records = m_header.GetTileRecords();
    if (records.empty())
        return;
    // The view is needed only during the call: the blocks own their pixels and keep no pointer
    // into the mapping.
    const file::CFileMapping mapping(GetPath(), false, 0, false);
    m_blocks = DecodeBlocks(static_cast<const uint8_t*>(mapping.GetView()), static_cast<size_t>(mapping.GetSize()),
                            records, imageSize);
}

std::vector<CBsbPatch::CTileBlock> CBsbPatch::DecodeBlocks(const uint8_t* data, size_t length,
                                                           const std::vector<CTileRecord>& records,
                                                           const plat::gdi::Size& imageSize)
{
    std::vector<CTileBlock> blocks;
    if (records.empty())
        return blocks;
    if (length < kPatchTailBytes)
        PatchBadlyFormed(L"The file is too short for its tile table", kPatchTilesLineTail);
    const uint64_t tableEnd = length - kPatchTailBytes;
    const uint64_t table = PatchBig32(data + tableEnd);
    // The first test must come first, as the unsigned subtraction would wrap for a table beyond
    // the tail. Dividing the room avoids multiplying the record count. With 1000 bytes the table
    // must end by 988; a table at 980 has room for two offsets, so a third record is refused.
    if (table > tableEnd || (tableEnd - table) / 4 < records.size())
        PatchBadlyFormed(L"The tile table lies outside the file", kPatchTilesLineTable);

    std::vector<uint32_t> offsets(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        offsets[i] = PatchBig32(data + table + 4 * i);
        // Offset 0 is refused because the depth byte is read one position before the first block's
        // runs.
        if (offsets[i] == 0 || offsets[i] >= length)
            PatchBadlyFormed(PatchBlockName(i) + L"its run data lie outside the file", kPatchTilesLineTable);
    }
    // A pass of its own, so that one bad size rejects the patch before pixels are allocated for
    // any block.
    for (size_t i = 0; i < records.size(); ++i) {
        const CTileRecord& r = records[i];
        if (r.Width() <= 0 || r.Height() <= 0 || r.Width() > imageSize.Width || r.Height() > imageSize.Height)
            PatchBadlyFormed(PatchBlockName(i) + L"its size " + std::to_wstring(r.Width()) + L" x " +
                                 std::to_wstring(r.Height()) + L" does not fit the image of " +
                                 std::to_wstring(imageSize.Width) + L" x " + std::to_wstring(imageSize.Height),
                             kPatchTilesLineSize);
    }

    // The depth byte before the first block's runs (an offset is 1 or more,
    // so it lies inside the file); a depth outside 1 to 7 reads every byte
    // as one pixel of colour 0.
    uint8_t colourMask = 0;
    int shift = 0;
    uint8_t runMask = 0;
    // Read once, before the first block; the masks and the shift then serve every block.
    CImageBSB::DepthMasks(data[offsets[0] - 1], colourMask, shift, runMask);

    blocks.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const CTileRecord& r = records[i];
        CTileBlock block(r.X(), r.Y(), r.Width(), r.Height());
        const uint64_t total = block.m_pixels.size();
        const uint8_t* at = data + offsets[i];
        const uint8_t* const end = data + length;
        uint64_t done = 0;
        // Each turn decodes one run and fills at least one pixel, so the loop ends. The block is
        // filled as one flat array, so a run may continue from one row into the next.
        while (done < total) {
            if (at >= end)
                PatchBadlyFormed(PatchBlockName(i) + L"its run data end before the block is full",
                                 kPatchTilesLineRuns);
            uint8_t byte = *at++;
            // Taken now, because only the first byte of a run carries the colour and the loop
            // below overwrites it.
            const uint8_t colour = static_cast<uint8_t>((byte & colourMask) >> shift);
            uint64_t run = byte & runMask;
            // A set top bit means another byte follows, adding seven lower bits to the length. Run
            // bits of 1 followed by 0x05 give 1 * 128 + 5 = 133, which is 134 pixels. Capping at
            // the block's total also keeps a long chain of such bytes from overflowing.
            while ((byte & 0x80) != 0) {
                if (at >= end)
                    PatchBadlyFormed(PatchBlockName(i) + L"its run data end before the block is full",
                                     kPatchTilesLineRuns);
                byte = *at++;
                // Past the block's end the exact length no longer matters.
                run = std::min<uint64_t>(run * 128 + (byte & 0x7F), total);
            }
            // The stored length is one less than the pixel count, so 0 still means one pixel. A
            // run longer than the rest of the block is cut at its end.
            const uint64_t pixels = std::min<uint64_t>(run + 1, total - done);
            std::fill_n(block.m_pixels.begin() + static_cast<std::ptrdiff_t>(done), pixels, colour);
            done += pixels;
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace ras
