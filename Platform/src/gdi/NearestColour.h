// The nearest-colour rule shared by colour tables and logical palettes: the
// entry with the smallest sum of squared red, green and blue differences,
// the lowest index on ties; 0 when there are no entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gdi::detail {

// rgbOf(i) gives entry i as 0x..RRGGBB.
template <class RgbOf>
int NearestColourIndex(size_t count, uint32_t rgb, RgbOf rgbOf)
{
    const long r = long(rgb >> 16 & 0xFFu), g = long(rgb >> 8 & 0xFFu), b = long(rgb & 0xFFu);
    int best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t e = rgbOf(i);
        const long dr = long(e >> 16 & 0xFFu) - r;
        const long dg = long(e >> 8 & 0xFFu) - g;
        const long db = long(e & 0xFFu) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace plat::gdi::detail
