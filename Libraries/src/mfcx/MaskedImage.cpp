/*
 * Keeps an icon or cursor image as raw bytes, prepares its transparent pixels, draws it as a
 * bitmap and stores it in an archive. Load and the reading half of Serialize both run ReadHeader
 * and then ReserveTransparentColour, which gives masked pixels a colour index that no opaque pixel
 * uses. The colour table exists twice, in m_colours and inside m_data, and changes must reach
 * both. CreateIcon works only after ReadHeader has succeeded.
 */
#include <mfcx/MaskedImage.h>

#include "IconImage.h"

#include <plat/gdi/Graphics.h>

#include <cstring>

namespace mfcx {

namespace {

constexpr int32_t kIconForm = 2;

} // namespace

bool CMaskedImage::Load(bool isIcon, const uint8_t* bytes, size_t size)
{
    m_data.assign(bytes, bytes + size);
    // Cursor data begins with two 16-bit hot spot values, so its bitmap header starts 4 bytes in.
    m_headerOffset = isIcon ? 0 : 4;
    m_transparentIndex = -1;
    m_reserved = false;
    if (!ReadHeader())
        return false;
    if (isIcon) {
        m_hotX = m_bitmapWidth / 2;
        // The stored height counts colour and mask rows, so a quarter of it is the middle of the
        // picture: 64 / 4 = 16 for an icon 32 high.
        m_hotY = m_bitmapHeight / 4;
    } else {
        m_hotX = iconimage::ReadU16(m_data.data());
        m_hotY = iconimage::ReadU16(m_data.data() + 2);
    }
    ReserveTransparentColour();
    return true;
}

bool CMaskedImage::ReadHeader()
{
    m_colours.clear();
    // Cleared first, so that after a failed read CreateIcon returns null instead of using old
    // state.
    m_preparedForm = 0;
    if (m_data.size() < m_headerOffset)
        return false;
    iconimage::SDibLayout l;
    if (!iconimage::ReadDibLayout(m_data.data() + m_headerOffset, m_data.size() - m_headerOffset, l))
        return false;
    m_bitmapWidth = l.width;
    m_bitmapHeight = l.bitmapHeight;
    m_imageSize = l.imageSize;
    m_bitCount = l.bitCount;
    const uint8_t* table = m_data.data() + m_headerOffset + l.tableOffset;
    for (uint32_t i = 0; i < l.colourCount; ++i)
        m_colours.push_back(iconimage::ReadU32(table + size_t(i) * 4));
    m_preparedForm = kIconForm;
    return true;
}

void CMaskedImage::ReserveTransparentColour()
{
    // Index 0 with m_reserved false is the state for images where no index was set aside.
    m_transparentIndex = 0;
    m_reserved = false;
    if (m_bitCount != 4 && m_bitCount != 8)
        return;
    iconimage::SDibLayout l;
    const uint8_t* base = m_data.data() + m_headerOffset;
    if (!iconimage::ReadDibLayout(base, m_data.size() - m_headerOffset, l) || !l.hasMask)
        return;
    const uint32_t candidates = 1u << m_bitCount;
    std::vector<bool> used(candidates, false);
    for (int32_t r = 0; r < l.imageHeight; ++r) {
        const uint8_t* row = base + l.bitsOffset + size_t(r) * l.bitsStride;
        const uint8_t* mask = base + l.maskOffset + size_t(r) * l.maskStride;
        for (int32_t x = 0; x < l.width; ++x) {
            // Only opaque pixels count as users of an index; the masked ones are about to be
            // rewritten.
            if ((mask[x / 8] >> (7 - x % 8)) & 1)
                continue;
            const size_t bit = size_t(x) * m_bitCount;
            const unsigned shift = 8 - m_bitCount - unsigned(bit % 8);
            used[(row[bit / 8] >> shift) & (candidates - 1)] = true;
        }
    }
    uint32_t free = 0;
    while (free < candidates && used[free])
        ++free;
    // With all 16 or 256 indices taken, the pixels stay as they are.
    if (free == candidates)
        return;
    m_transparentIndex = static_cast<int16_t>(free);
    m_reserved = true;
    SetTransparentPixels(free);
    // The free index may lie beyond a short colour table, and then there is no entry to blank. If
    // opaque pixels use 0, 1 and 3, entry 2 is set to 0 in both copies of the table.
    if (free < m_colours.size()) {
        m_colours[free] = 0;
        std::memset(m_data.data() + m_headerOffset + l.tableOffset + size_t(free) * 4, 0, 4);
    }
}

void CMaskedImage::SetTransparentPixels(uint32_t index)
{
    iconimage::SDibLayout l;
    uint8_t* base = m_data.data() + m_headerOffset;
    if (!iconimage::ReadDibLayout(base, m_data.size() - m_headerOffset, l) || !l.hasMask || l.bitCount > 8)
        return;
    for (int32_t r = 0; r < l.imageHeight; ++r) {
        uint8_t* row = base + l.bitsOffset + size_t(r) * l.bitsStride;
        const uint8_t* mask = base + l.maskOffset + size_t(r) * l.maskStride;
        for (int32_t x = 0; x < l.width; ++x) {
            if (!((mask[x / 8] >> (7 - x % 8)) & 1))
                continue;
            const size_t bit = size_t(x) * l.bitCount;
            const unsigned shift = 8 - l.bitCount - unsigned(bit % 8);
            // Selects just this pixel's bits so that its neighbours in the byte survive. At 4
            // bits, x = 2 has shift 4 and bits 0xF0; writing index 2 turns 0x7A into 0x2A.
            const uint8_t bits = static_cast<uint8_t>(((1u << l.bitCount) - 1) << shift);
            row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~bits) | ((index << shift) & bits));
        }
    }
}

std::unique_ptr<plat::gdi::Bitmap> CMaskedImage::CreateIcon(int32_t width, int32_t height) const
{
    // The comparison with m_headerOffset keeps the unsigned subtraction below from wrapping to a
    // huge size.
    if (m_preparedForm != kIconForm || width <= 0 || height <= 0 || width > iconimage::kMaxSide ||
        height > iconimage::kMaxSide || m_data.size() < m_headerOffset)
        return nullptr;
    auto image = iconimage::DecodeDib(m_data.data() + m_headerOffset, m_data.size() - m_headerOffset);
    if (!image || (image->Width() == width && image->Height() == height))
        return image;
    auto scaled = std::make_unique<plat::gdi::Bitmap>(width, height, plat::gdi::PixelFormat::Argb32);
    if (scaled->GetStatus() != plat::gdi::Status::Ok)
        return nullptr;
    plat::gdi::Graphics g(*scaled);
    // Source copy writes colour and alpha straight into the new bitmap instead of blending them
    // with what it holds.
    g.SetCompositingMode(plat::gdi::CompositingMode::SourceCopy);
    g.SetInterpolationMode(plat::gdi::InterpolationMode::HighQuality);
    g.DrawImage(*image, plat::gdi::RectF{0, 0, float(width), float(height)},
                plat::gdi::RectF{0, 0, float(image->Width()), float(image->Height())});
    return scaled;
}

void CMaskedImage::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        // Transparent pixels are stored as index 0, as the older programs
        // wrote them.
        if (m_reserved)
            SetTransparentPixels(0);
        ar.WriteCount(m_data.size());
        ar.Write(m_data.data(), m_data.size());
        ar << static_cast<uint16_t>(0) << m_headerOffset << m_hotX << m_hotY;
        // Puts the reserved index back, since storing must leave the image in memory as it was.
        if (m_reserved)
            SetTransparentPixels(uint32_t(m_transparentIndex));
        return;
    }
    // Reading follows the order of writing: bytes, version, header offset, hot spot. The version
    // has to be checked before the fields that depend on it.
    m_data = ReadArchiveByteArray(ar);
    uint16_t version = 0;
    ar >> version;
    if (version != 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badSchema);
    ar >> m_headerOffset >> m_hotX >> m_hotY;
    // Only the two offsets that Load sets are accepted, and this is tested before ReadHeader uses
    // the value.
    if ((m_headerOffset != 0 && m_headerOffset != 4) || !ReadHeader())
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::genericException);
    // The reserved index is not stored, so it is worked out again from the loaded pixels and mask.
    ReserveTransparentColour();
}

// ---------------------------------------------------------------------------

PLAT_IMPLEMENT_SERIAL(CSymbol, CIcon2, plat::mfc::VERSIONABLE_SCHEMA | 2)

void CSymbol::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeIcon(ar, 2);
        ar.WriteString(m_name);
        return;
    }
    // Loading passes on the schema recorded in the archive, while saving always uses 2. The name
    // follows the icon in both directions.
    SerializeIcon(ar, ar.GetObjectSchema());
    m_name = ar.ReadStringW();
}

} // namespace mfcx
