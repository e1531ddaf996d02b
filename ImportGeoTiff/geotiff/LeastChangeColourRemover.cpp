/*
 * Builds a table from old to new palette index in the constructor and, on the first request, the
 * palette that goes with it. Pixels and palette are both moved through this one table, so bytes
 * passed through Map must be shown with the palette from GetPalette.
 */
#include "geotiff/LeastChangeColourRemover.h"

#include <algorithm>

namespace geotiff {

namespace {

constexpr size_t kRemoverIndices = 256;

double RemoverColourDistance(uint32_t a, uint32_t b)
{
    const double dr = double(a >> 16 & 0xFFu) - double(b >> 16 & 0xFFu);
    const double dg = double(a >> 8 & 0xFFu) - double(b >> 8 & 0xFFu);
    const double db = double(a & 0xFFu) - double(b & 0xFFu);
    return dr * dr + dg * dg + db * db;
}

} // namespace

CLeastChangeColourRemover::CLeastChangeColourRemover(const std::vector<uint32_t>& colours)
    : m_colours(colours.begin(), colours.begin() + std::ptrdiff_t(std::min(colours.size(), kRemoverIndices)))
{
    const size_t n = m_colours.size();
    size_t lo = n, hi = n;
    if (n > 0 && m_colours[0] == 0x00000000u)
        lo = hi = 0;
    else if (n == kRemoverIndices) {
        // Above the largest possible distance, 3 * 255^2 = 195075, so a pair is always found.
        double best = 1e18;
        for (size_t i = 1; i < n; ++i)
            for (size_t j = 0; j < i; ++j) {
                const double d = RemoverColourDistance(m_colours[i], m_colours[j]);
                if (d < best) {
                    best = d;
                    lo = j;
                    hi = i;
                }
            }
    }
    const size_t m = std::min(lo, hi), top = std::max(lo, hi);
    // Sized for every byte a sample can hold, so Map never reads past it.
    m_mapping.assign(kRemoverIndices, 0);
    // With the pair 2 and 5, the indices 0, 1, 2, 3 go to 1, 2, 5, 3. k + 1 stays within a byte:
    // below 256 colours the last k is at most 254, and with 256 m is the lower index of a pair.
    for (size_t k = 0; k < n; ++k)
        m_mapping[k] = uint8_t(k < m ? k + 1 : k == m ? top : k);
}

std::shared_ptr<const CColourPalette> CLeastChangeColourRemover::GetPalette()
{
    if (!m_palette) {
        CColourPalette palette = DefaultIndexedPalette();
        palette.flags = PaletteFlagsHasAlpha;
        std::fill(palette.entries.begin(), palette.entries.end(), 0u);
        // Ascending order matters: of a merged pair the higher index is written last, so its
        // colour is the one kept.
        for (size_t k = 0; k < std::min(palette.entries.size(), m_colours.size()); ++k)
            palette.entries[m_mapping[k]] = m_colours[k];
        m_palette = std::make_shared<const CColourPalette>(std::move(palette));
    }
    return m_palette;
}

} // namespace geotiff
