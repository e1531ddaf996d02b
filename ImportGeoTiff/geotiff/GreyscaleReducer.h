// Maps the samples of a 16-bit grey image to 8-bit palette indices: the
// range from the smallest non-zero sample to the largest is spread over
// indices 1 (black) to 255 (grey 254); zero samples map to 1 and index 0,
// transparent black, is never produced. Samples are gathered in one pass
// over the image (Add), then the table is built (Finalise).
#pragma once

#include "geotiff/ColourPalette.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace geotiff {

class CGreyscaleReducer {
public:
    CGreyscaleReducer() = default;

    void Add(uint16_t sample)
    {
        if (sample > m_maximum)
            m_maximum = sample;
        if (sample != 0 && sample < m_minimum)
            m_minimum = sample;
    }
    // Builds the table. Throws "Invalid image for palette processing" when no
    // non-zero sample was seen.
    void Finalise();
    bool IsReady() const { return !m_table.empty(); }
    // Needs IsReady. A sample outside the range seen (which the gathering
    // pass rules out) takes the nearer end.
    void Map(const uint16_t* source, uint8_t* destination, size_t count) const;
    // Entry 0 transparent black, entry k opaque grey k - 1; made once.
    std::shared_ptr<const CColourPalette> GetPalette();

    uint16_t Minimum() const { return m_minimum; }
    uint16_t Maximum() const { return m_maximum; }
    const std::vector<uint8_t>& Table() const { return m_table; }

private:
    uint16_t m_minimum = 65535;
    uint16_t m_maximum = 0;
    std::vector<uint8_t> m_table;
    std::shared_ptr<const CColourPalette> m_palette;
};

} // namespace geotiff
