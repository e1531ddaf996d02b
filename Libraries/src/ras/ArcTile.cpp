#include <ras/ArcTile.h>

#include <algorithm>
#include <cstring>

namespace ras {

void CArcTile::Init(int32_t tileNumber, int32_t left, int32_t top, int32_t width, int32_t height,
                    int32_t validColumns, int32_t validRows, CArcTileInfo* source)
{
    m_tileNumber = tileNumber;
    m_left = left;
    m_top = top;
    m_right = left + width;
    m_bottom = top + height;
    m_validColumns = validColumns;
    m_validRows = validRows;
    m_source = source;
    m_decoded = false;
    m_hasImage = false;
    m_truncated = false;
}

bool CArcTile::Decode(bool force)
{
    if (m_decoded && !force)
        return false;
    m_decoded = true;
    m_truncated = false;
    if (!m_pixels)
        m_pixels = std::make_unique<std::array<uint8_t, kPixels>>();
    if (m_tileNumber < 0) {
        m_hasImage = true;
    } else {
        size_t length = 0;
        const uint8_t* code = m_source ? m_source->GetTile(m_tileNumber, *this, length) : nullptr;
        const CArcPal::DecodeTable* table = m_source ? m_source->m_decodeTable : nullptr;
        m_hasImage = code && table && table->size() == 256 && Expand(code, length, *table);
    }
    if (m_hasImage) {
        const uint8_t background = m_source ? m_source->m_background : 0;
        const int columns = std::clamp(m_validColumns, 0, kSize);
        const int rows = std::clamp(m_validRows, 0, kSize);
        uint8_t* pixels = m_pixels->data();
        if (columns < kSize)
            for (int row = 0; row < rows; ++row)
                std::memset(pixels + row * kSize + columns, background, static_cast<size_t>(kSize - columns));
        if (rows < kSize)
            std::memset(pixels + rows * kSize, background, static_cast<size_t>((kSize - rows) * kSize));
    }
    return true;
}

// The stored length is known: a code that ends before the tile is full, or
// is longer than a tile could ever need, gives no image.
bool CArcTile::Expand(const uint8_t* code, size_t length, const CArcPal::DecodeTable& table)
{
    if (length > static_cast<size_t>(kPixels))
        return false;
    uint8_t* pixels = m_pixels->data();
    size_t at = 0;
    int j = 0;
    const auto run = [&](uint8_t value, int count) {
        const int n = std::min(count, kPixels - j);
        if (n < count)
            m_truncated = true;
        if (n > 0)
            std::memset(pixels + j, value, static_cast<size_t>(n));
        j += std::max(n, 0);
    };
    const auto pixel = [&](uint8_t value) {
        if (j < kPixels)
            pixels[j++] = value;
        else
            m_truncated = true;
    };
    const auto count = [&](int& value) {
        if (at >= length)
            return false;
        const uint8_t c = code[at++];
        if (c & 0x80) {
            value = 257 - c;
            return true;
        }
        if (at >= length)
            return false;
        value = c << 8 | code[at++];
        return true;
    };
    while (j < kPixels) {
        if (at >= length)
            return false;
        const std::vector<uint8_t>& e = table[code[at++]];
        if (e.empty() || e.size() < CArcPal::DecodeEntrySize(e[0])) {
            m_truncated = true;
            return false;
        }
        int n = 0;
        switch (e[0]) {
        case 1: run(e[1], e[2] | e[3] << 8); break;
        case 2:
            if (!count(n))
                return false;
            run(e[1], n);
            break;
        case 3:
            pixel(e[1]);
            pixel(e[2]);
            break;
        case 4:
            run(e[1], e[2] | e[3] << 8);
            pixel(e[4]);
            break;
        case 5:
            if (!count(n))
                return false;
            run(e[1], n);
            pixel(e[2]);
            break;
        case 6:
            pixel(e[1]);
            pixel(e[2]);
            pixel(e[3]);
            break;
        case 7:
            if (j >= kSize && j <= kPixels - kSize) {
                if (at >= length)
                    return false;
                int rows = code[at++];
                const int left = (kPixels - j) / kSize;
                if (rows > left) {
                    m_truncated = true;
                    rows = left;
                }
                for (int r = 0; r < rows; ++r) {
                    std::memcpy(pixels + j, pixels + j - kSize, kSize);
                    j += kSize;
                }
            }
            break;
        default: m_truncated = true; return false;
        }
    }
    return true;
}

int CArcTile::ContentExtent(bool columns, const std::array<CArcPal::SPaletteEntry, 256>& palette)
{
    if (!m_decoded)
        Decode(false);
    if (!m_hasImage)
        return -1;
    const uint8_t* pixels = m_pixels->data();
    int previous = static_cast<uint8_t>(~pixels[kPixels - 1]);
    int greyLine = -1;
    for (int i = kSize - 1; i >= 0; --i) {
        for (int k = 0; k < kSize; ++k) {
            const uint8_t p = columns ? pixels[k * kSize + i] : pixels[i * kSize + k];
            if (p == previous)
                continue;
            previous = p;
            const CArcPal::SPaletteEntry& e = palette[p];
            if (e.red > 64 || e.green != e.red || e.blue != e.red)
                return i + 1;
            if (e.red > 1 && greyLine < 0)
                greyLine = i;
        }
        if (greyLine >= 0 && i < greyLine - 2)
            return i + 1;
    }
    return 0;
}

} // namespace ras
