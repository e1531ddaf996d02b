/*
 * Turns the bytes of an icon or cursor image into a 32-bit ARGB bitmap. DecodeIconImage looks at
 * the signature and sends PNG data to DecodeEncoded and everything else to DecodeDib. For the
 * bitmap form, ReadDibLayout works out the offsets and strides of colour table, colour rows and
 * mask and checks them against the size; DecodeDib relies on them for its row reads. A layout may
 * be used only after a true result, because a failed call can leave it partly filled.
 */
#include "IconImage.h"

#include <cstring>

namespace mfcx::iconimage {

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool IsPng(const uint8_t* data, size_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The size is tested first, so memcmp never reads past a shorter input.
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool ReadDibLayout(const uint8_t* data, size_t size, SDibLayout& layout)
{
    layout = {};
    if (!data || size < 40)
        return false;
    const uint32_t headerSize = ReadU32(data);
    if (headerSize < 40 || headerSize > size)
        return false;
    const int32_t width = static_cast<int32_t>(ReadU32(data + 4));
    const int32_t height = static_cast<int32_t>(ReadU32(data + 8));
    const uint16_t bitCount = ReadU16(data + 14);
    const uint32_t compression = ReadU32(data + 16);
    // The height counts colour and mask rows together, so it may reach twice kMaxSide and must be
    // at least 2 to leave one image row. A negative height, which marks rows stored top-down, is
    // refused here too.
    if (width <= 0 || width > kMaxSide || height < 2 || height > 2 * kMaxSide || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    layout.width = width;
    layout.bitmapHeight = height;
    layout.imageHeight = height / 2;
    layout.bitCount = bitCount;
    layout.imageSize = ReadU32(data + 20);
    if (bitCount <= 8) {
        const uint32_t used = ReadU32(data + 32);
        // A stored count of 0 stands for the full table, for example 16 entries at 4 bits.
        layout.colourCount = used ? used : (1u << bitCount);
        if (layout.colourCount > 256)
            return false;
    }
    layout.tableOffset = headerSize;
    layout.bitsOffset = layout.tableOffset + size_t(layout.colourCount) * 4;
    // Rows are padded to whole groups of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 gives 4 groups, so the stride is 16.
    layout.bitsStride = ((size_t(width) * bitCount + 31) / 32) * 4;
    const size_t bitsEnd = layout.bitsOffset + layout.bitsStride * size_t(layout.imageHeight);
    if (layout.bitsOffset > size || bitsEnd > size)
        return false;
    layout.maskOffset = bitsEnd;
    layout.maskStride = ((size_t(width) + 31) / 32) * 4;
    // A cut-off mask does not fail the layout. Callers must test hasMask before they read mask
    // rows.
    layout.hasMask = layout.maskOffset + layout.maskStride * size_t(layout.imageHeight) <= size;
    return true;
}

namespace {

void PutArgb(plat::gdi::Bitmap& bitmap, int x, int y, uint32_t argb)
{
    std::memcpy(bitmap.Row(y) + size_t(x) * 4, &argb, 4);
}

} // namespace

std::unique_ptr<plat::gdi::Bitmap> DecodeDib(const uint8_t* data, size_t size)
{
    SDibLayout l;
    if (!ReadDibLayout(data, size, l))
        return nullptr;
    auto bitmap = std::make_unique<plat::gdi::Bitmap>(l.width, l.imageHeight, plat::gdi::PixelFormat::Argb32);
    if (bitmap->GetStatus() != plat::gdi::Status::Ok)
        return nullptr;
    // A 32-bit image whose alpha bytes are all 0 is drawn through its mask.
    bool realAlpha = false;
    // One nonzero alpha byte anywhere switches the whole image to its own alpha, so the scan has
    // to finish before the first pixel is written.
    if (l.bitCount == 32)
        for (int32_t r = 0; r < l.imageHeight && !realAlpha; ++r) {
            const uint8_t* row = data + l.bitsOffset + size_t(r) * l.bitsStride;
            for (int32_t x = 0; x < l.width; ++x)
                if (row[size_t(x) * 4 + 3]) {
                    realAlpha = true;
                    break;
                }
        }
    for (int32_t r = 0; r < l.imageHeight; ++r) {
        // Rows are stored bottom-up.
        const int y = l.imageHeight - 1 - r;
        const uint8_t* row = data + l.bitsOffset + size_t(r) * l.bitsStride;
        const uint8_t* mask = l.hasMask ? data + l.maskOffset + size_t(r) * l.maskStride : nullptr;
        for (int32_t x = 0; x < l.width; ++x) {
            uint32_t rgb = 0;
            uint32_t alpha = 0xFF;
            if (l.bitCount <= 8) {
                const size_t bit = size_t(x) * l.bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half of that byte.
                const unsigned shift = 8 - l.bitCount - unsigned(bit % 8);
                const uint32_t index = (row[bit / 8] >> shift) & ((1u << l.bitCount) - 1);
                // The table may be shorter than the bit count allows; an index beyond it stays
                // black.
                if (index < l.colourCount)
                    rgb = ReadU32(data + l.tableOffset + size_t(index) * 4) & 0x00FFFFFFu;
            } else if (l.bitCount == 24) {
                const uint8_t* p = row + size_t(x) * 3;
                rgb = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            } else {
                const uint32_t v = ReadU32(row + size_t(x) * 4);
                rgb = v & 0x00FFFFFFu;
                if (realAlpha)
                    alpha = v >> 24;
            }
            // A set mask bit means transparent, again with the highest bit first: x = 10 is tested
            // in byte 1 at shift 5.
            if (!realAlpha && mask && ((mask[x / 8] >> (7 - x % 8)) & 1))
                alpha = 0;
            PutArgb(*bitmap, x, y, alpha ? (alpha << 24) | rgb : 0);
        }
    }
    return bitmap;
}

std::unique_ptr<plat::gdi::Bitmap> DecodeEncoded(const uint8_t* data, size_t size)
{
    plat::gdi::Status status = plat::gdi::Status::Ok;
    auto decoded = plat::gdi::Bitmap::FromEncoded(data, size, status);
    if (!decoded || status != plat::gdi::Status::Ok || decoded->Width() <= 0 || decoded->Height() <= 0)
        return nullptr;
    // A bitmap that is already ARGB is handed on as it is; other formats are copied pixel by pixel
    // below.
    if (decoded->Format() == plat::gdi::PixelFormat::Argb32)
        return decoded;
    auto argb = std::make_unique<plat::gdi::Bitmap>(decoded->Width(), decoded->Height(),
                                                    plat::gdi::PixelFormat::Argb32);
    if (argb->GetStatus() != plat::gdi::Status::Ok)
        return nullptr;
    for (int y = 0; y < decoded->Height(); ++y)
        for (int x = 0; x < decoded->Width(); ++x) {
            plat::gdi::ARGB c = 0;
            decoded->GetPixel(x, y, c);
            PutArgb(*argb, x, y, c);
        }
    return argb;
}

std::unique_ptr<plat::gdi::Bitmap> DecodeIconImage(const uint8_t* data, size_t size)
{
    return IsPng(data, size) ? DecodeEncoded(data, size) : DecodeDib(data, size);
}

uint16_t ImageBitCount(const uint8_t* data, size_t size)
{
    if (IsPng(data, size))
        return 32;
    if (size < 40 || ReadU32(data) < 40)
        return 0;
    // The value is returned as stored, without the checks of ReadDibLayout, so a nonzero result
    // does not promise that DecodeDib accepts the image.
    return ReadU16(data + 14);
}

} // namespace mfcx::iconimage
