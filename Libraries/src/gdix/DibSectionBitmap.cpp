/*
 * Manages a bitmap with directly accessible rows, writes such bitmaps to BMP files and fills
 * control backgrounds. SaveBitmapFile builds the complete file in memory, headers, colour table
 * and then rows from the bottom up, and only then opens the target, so a rejected bitmap never
 * truncates an existing file. PaintControlBackground is independent of both and fills a rectangle
 * with a single colour.
 */
#include <gdix/DibSectionBitmap.h>

#include <plat/Text.h>
#include <plat/gdi/Graphics.h>

#include <fstream>
#include <vector>

using namespace plat::gdi;

void CDibSectionBitmap::Create(const Size& size, int bitCount)
{
    // A bitmap whose memory holds the new rows is made again in place.
    if (m_bitmap && m_bitmap->ReuseAsDibSection(size.Width, size.Height, bitCount)) {
        // Entry 1 of a monochrome palette is set to opaque white on both paths, so a reused bitmap
        // and a new one agree on it.
        if (bitCount == 1)
            m_bitmap->Palette()[1] = 0xFFFFFFFF;
        m_size = size;
        m_bitCount = bitCount;
        return;
    }
    // The old bitmap is released before the new one is requested, so the two are not held
    // together. If creation fails, the object stays empty with zero size and bit count.
    m_bitmap.reset();
    m_size = Size{};
    m_bitCount = 0;
    m_bitmap = Bitmap::CreateDibSection(size.Width, size.Height, bitCount);
    if (!m_bitmap)
        return;
    if (bitCount == 1)
        m_bitmap->Palette()[1] = 0xFFFFFFFF;
    m_size = size;
    m_bitCount = bitCount;
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Returns 0 for an empty mask; without the test on mask the loop would never end.
int LowestBit(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int BitWidth(uint32_t mask)
{
    mask >>= LowestBit(mask);
    int w = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++w;
    }
    return w;
}

// The channel of a bit-field pixel in the top bits of its byte.
uint8_t FieldToByte(uint32_t pixel, uint32_t mask)
{
    // The cap at 8 keeps the shift below from going negative. A mask of 0xF800 has its lowest bit
    // at 11 and a width of 5, so a full field of 31 becomes 31 << 3 = 248. An empty mask gives 0.
    const int width = std::min(BitWidth(mask), 8);
    const uint32_t v = (pixel >> LowestBit(mask)) & ((1u << width) - 1u);
    return uint8_t(v << (8 - width));
}

} // namespace

bool SaveBitmapFile(const std::wstring& path, const Bitmap* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsDibSection() || bitmap->Width() <= 0)
        return false;
    const int width = bitmap->Width(), height = bitmap->Height();
    const int bits = bitmap->BitCount();
    // 32-bit pixels drop their fourth byte; bit fields spread to bytes.
    const bool convert = bits == 32 || (bits == 16 && bitmap->HasBitFields());
    const int fileBits = convert ? 24 : bits;
    // BMP rows are padded to a multiple of four bytes: 5 pixels at 24 bits need 15 bytes and take
    // 16.
    const size_t rowBytes = ((size_t(width) * size_t(fileBits) + 31) / 32) * 4;
    const size_t imageSize = rowBytes * size_t(height);
    const uint32_t entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const uint32_t headerSize = 40;
    const uint64_t offset = 14 + headerSize + 4ull * entries;
    // The size and offset fields of the header hold 32 bits, so a larger file is refused before
    // anything is allocated. The sum is made in 64 bits.
    if (offset + imageSize > 0xFFFFFFFFull)
        return false;

    std::vector<uint8_t> out;
    out.reserve(size_t(offset) + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(offset + imageSize));
    Put32(out, 0);
    Put32(out, uint32_t(offset));
    Put32(out, headerSize);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));  // positive: rows bottom-up in the file
    Put16(out, 1);
    Put16(out, uint32_t(fileBits));
    Put32(out, 0);  // BI_RGB
    Put32(out, uint32_t(imageSize));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);  // colours used: the full table
    Put32(out, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        // The header announces a full table, so a shorter palette is filled up with black to keep
        // the pixel data at the announced offset.
        const ARGB c = i < bitmap->Palette().size() ? bitmap->Palette()[i] : 0;
        out.push_back(BlueOf(c));
        out.push_back(GreenOf(c));
        out.push_back(RedOf(c));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = bitmap->Row(y);
        if (!convert) {
            // Copies the padding along with the pixels, which requires the bitmap's own rows to be
            // at least rowBytes long.
            out.insert(out.end(), row, row + rowBytes);
            continue;
        }
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            if (bits == 32) {
                out.insert(out.end(), row + 4 * x, row + 4 * x + 3);
            } else {
                const uint32_t p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
                const uint32_t* m = bitmap->Masks();
                // The file wants blue, green, red, while the masks are held red first, hence the
                // descending index.
                out.push_back(FieldToByte(p, m[2]));
                out.push_back(FieldToByte(p, m[1]));
                out.push_back(FieldToByte(p, m[0]));
            }
        }
        out.resize(start + rowBytes, 0);
    }

    std::ofstream file(plat::text::ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Closing flushes the last buffered bytes, so the stream state is tested only afterwards; a
    // full disk may show up no earlier.
    file.close();
    return !file.fail();
}

// Printing wins over everything and gives white; otherwise the parent's background is used if the
// window reports one, and the button face colour if not. A null window is allowed.
void PaintControlBackground(DeviceContext& dc, const CControlBackgroundSource* window, const RectL& rect)
{
    ARGB colour = ButtonFaceColour;
    if (dc.IsPrinting()) {
        colour = 0xFFFFFFFF;
    } else if (window) {
        if (const auto parent = window->ParentStaticBackground())
            colour = *parent;
    }
    Graphics g(dc);
    // Replaces the pixels, alpha included, instead of blending with what was there.
    g.SetCompositingMode(CompositingMode::SourceCopy);
    g.FillRectangle(SolidBrush(colour),
                    RectF{float(rect.left), float(rect.top), float(rect.right - rect.left), float(rect.bottom - rect.top)});
}
