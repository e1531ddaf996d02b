// The 256-entry halftone palette the chart drawing starts its logical
// palettes from: the 20 reserved system colours at both ends (entries 0-9 and
// 246-255, flags 0) and greys and steps of red, green and blue between them
// (entries 10-245, flagged no-collapse so that the drawing may bind chart
// colours to them). Colours as 0xRRGGBB.
#pragma once

#include <cstdint>

namespace gdix {

constexpr uint8_t kPaletteNoCollapse = 0x04;

extern const uint32_t kHalftonePalette[256];

// The flags byte of a template entry.
constexpr uint8_t HalftonePaletteFlags(int entry)
{
    return entry >= 10 && entry <= 245 ? kPaletteNoCollapse : 0;
}

} // namespace gdix
