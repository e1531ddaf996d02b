/*
 * Turns the smallest and largest samples gathered into a lookup table, then maps 16-bit samples
 * through it to palette indices. Add must have seen the whole image before Finalise, and Finalise
 * must have run before Map.
 */
#include "geotiff/GreyscaleReducer.h"

#include <env/Exception.h>

#include <algorithm>

namespace geotiff {

namespace {

const wchar_t* const kGreyscaleReducerSource = L"GreyscaleReducer.cpp";
constexpr int NoNonZeroSampleLine = 24;

} // namespace

void CGreyscaleReducer::Finalise()
{
    // Until a non-zero sample comes, the minimum is still 65535 and the maximum 0, so a crossed
    // range means only zeros or no samples at all.
    if (m_maximum < m_minimum)
        throw env::CExceptionUser(L"Invalid image for palette processing", L"No non-zero sample",
                                  kGreyscaleReducerSource, NoNonZeroSampleLine);
    const unsigned d = unsigned(m_maximum) - m_minimum;
    // All non-zero samples equal: one entry, and no division by 0.
    if (d == 0) {
        m_table.assign(1, 1);
        return;
    }
    const double scale = 255.0 / d;
    m_table.resize(size_t(d) + 1);
    for (unsigned i = 0; i <= d; ++i) {
        // Rounds to 0 to 255, then moves up by one to keep index 0 free; 254 and 255 share index
        // 255. For samples from 1000 to 1510 the scale is 0.5, so 1255 gives 127.5, rounded to
        // 128, and index 129.
        const uint8_t a = uint8_t(unsigned(scale * i + 0.5));
        m_table[i] = a < 254 ? uint8_t(a + 1) : uint8_t(255);
    }
}

void CGreyscaleReducer::Map(const uint16_t* source, uint8_t* destination, size_t count) const
{
    const uint8_t* table = m_table.data();
    const unsigned last = unsigned(m_table.size()) - 1;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t v = source[i];
        if (v == 0 || v < m_minimum)
            destination[i] = v == 0 ? 1 : table[0];
        else
            destination[i] = table[std::min<unsigned>(unsigned(v) - m_minimum, last)];
    }
}

std::shared_ptr<const CColourPalette> CGreyscaleReducer::GetPalette()
{
    if (!m_palette) {
        CColourPalette palette = DefaultIndexedPalette();
        palette.entries[0] = 0x00000000u;
        for (uint32_t k = 1; k < palette.entries.size(); ++k)
            palette.entries[k] = 0xFF000000u + (k - 1) * 0x010101u;
        m_palette = std::make_shared<const CColourPalette>(std::move(palette));
    }
    return m_palette;
}

} // namespace geotiff
