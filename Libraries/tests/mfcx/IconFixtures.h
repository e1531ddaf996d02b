// Icon and cursor files made by the tests: DIB images with their masks and
// the file directory around them.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace mfcx_test {

// The low byte goes first whatever the machine's own order: 0x1234 becomes 34 12.
inline void PutU16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

inline void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A DIB icon image: pixel(x, y) gives the colour index (indexed) or ARGB
// value (32 bits) of the top-down position; transparent(x, y) its mask bit.
inline std::vector<uint8_t> MakeDib(int w, int h, int bits, const std::function<uint32_t(int, int)>& pixel,
                                    const std::function<bool(int, int)>& transparent,
                                    const std::vector<uint32_t>& table = {})
{
    std::vector<uint8_t> d;
    // Up to 8 bits a colour table is needed: 16 entries at 4 bits unless a table is given. Deeper
    // images have none.
    const uint32_t colours = bits <= 8 ? (table.empty() ? (1u << bits) : uint32_t(table.size())) : 0;
    PutU32(d, 40);
    PutU32(d, uint32_t(w));
    // The header counts the colour rows and the mask rows together, hence twice the height.
    PutU32(d, uint32_t(2 * h));
    PutU16(d, 1);
    PutU16(d, uint16_t(bits));
    PutU32(d, 0);
    // Rows are padded to whole 4-byte units: 16 pixels at 4 bits take 8 bytes, their mask row 4.
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    const size_t maskStride = ((size_t(w) + 31) / 32) * 4;
    PutU32(d, uint32_t((stride + maskStride) * h));
    PutU32(d, 0);
    PutU32(d, 0);
    // Zero stands for the full table of the bit depth, so only a given table states its size.
    PutU32(d, table.empty() ? 0 : colours);
    PutU32(d, 0);
    // Without a table the first sixteen colours are a grey ramp, 5 being 0x555555 and 15 white.
    for (uint32_t i = 0; i < colours; ++i)
        PutU32(d, i < table.size() ? table[i] : (i * 0x111111u) & 0xFFFFFFu);
    for (int r = 0; r < h; ++r) {
        // Rows are stored from the bottom up, so the first one written is y = h - 1.
        const int y = h - 1 - r;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            if (bits == 32)
                std::memcpy(&row[size_t(x) * 4], &p, 4);
            else if (bits == 24) {
                row[size_t(x) * 3] = uint8_t(p);
                row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(p >> 16);
            } else {
                const size_t bit = size_t(x) * bits;
                // The leftmost pixel takes the highest bits. At 4 bits, x = 3 starts at bit 12 and
                // lands in the low half of byte 1.
                row[bit / 8] |= uint8_t((p & ((1u << bits) - 1)) << (8 - bits - bit % 8));
            }
        }
        d.insert(d.end(), row.begin(), row.end());
    }
    for (int r = 0; r < h; ++r) {
        const int y = h - 1 - r;
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (transparent(x, y))
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

// A side of 256 does not fit in a byte and is written as 0.
struct SEntry {
    uint8_t width, height;
    uint16_t planesOrHotX, bitsOrHotY;
    std::vector<uint8_t> image;
    uint8_t colours = 0;
};

// An ICO (type 1) or CUR (type 2) file of the entries in order.
inline std::vector<uint8_t> MakeIconFile(uint16_t type, const std::vector<SEntry>& entries)
{
    std::vector<uint8_t> f;
    PutU16(f, 0);
    PutU16(f, type);
    PutU16(f, uint16_t(entries.size()));
    // The first image follows the directory: with four entries at 6 + 64 = 70.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const auto& e : entries) {
        f.push_back(e.width);
        f.push_back(e.height);
        f.push_back(e.colours);
        f.push_back(0);
        PutU16(f, e.planesOrHotX);
        PutU16(f, e.bitsOrHotY);
        PutU32(f, uint32_t(e.image.size()));
        PutU32(f, offset);
        offset += uint32_t(e.image.size());
    }
    for (const auto& e : entries)
        f.insert(f.end(), e.image.begin(), e.image.end());
    return f;
}

// A 32-bit image: a disc of colour c on transparent ground, with a frame.
inline std::vector<uint8_t> MakeDiscImage(int size, uint32_t c)
{
    return MakeDib(
        size, size, 32,
        [=](int x, int y) {
            // Doubled coordinates keep the disc symmetric about the middle: at size 16, x = 7
            // gives -1 and x = 8 gives 1. Edge pixels lie at size - 1, beyond the radius, so the
            // frame stays whole.
            const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            if (dx * dx + dy * dy <= (size - 2) * (size - 2))
                return c;
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1)
                return 0xFF000080u;
            return 0u;
        },
        [](int, int) { return false; });
}

} // namespace mfcx_test
