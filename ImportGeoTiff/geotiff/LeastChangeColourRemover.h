// Frees palette index 0 of an 8-bit image for transparent black with the
// least visible change: the closest pair of colours (squared red, green and
// blue distance; the first pair met among equals) is merged into its higher
// index, and the colours below the pair's lower index move up by one. An
// image with fewer than 256 colours moves every colour up by one; one whose
// colour 0 is transparent black already moves nothing.
#pragma once

#include "geotiff/ColourPalette.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace geotiff {

class CLeastChangeColourRemover {
public:
    // colours: 0xAARRGGBB by sample value; only the first 256 can be indexed
    // by a byte and count.
    explicit CLeastChangeColourRemover(const std::vector<uint32_t>& colours);

    void Map(const uint8_t* source, uint8_t* destination, size_t count) const
    {
        for (size_t i = 0; i < count; ++i)
            destination[i] = m_mapping[source[i]];
    }
    // Flags PaletteFlagsHasAlpha; entry mapping[k] is colour k, the rest
    // (entry 0 among them unless something maps to it) transparent black.
    std::shared_ptr<const CColourPalette> GetPalette();

    // New index of each old one: always 256 entries, indices beyond the
    // colours mapping to 0.
    const std::vector<uint8_t>& Mapping() const { return m_mapping; }

private:
    std::vector<uint32_t> m_colours;
    std::vector<uint8_t> m_mapping;
    std::shared_ptr<const CColourPalette> m_palette;
};

} // namespace geotiff
