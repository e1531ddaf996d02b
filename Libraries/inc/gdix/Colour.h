// Colour arithmetic of the dusk and night palettes and of the chart overlays:
// conversion between Windows RGB values (0x00BBGGRR) and packed HLS values
// (saturation in bits 0-7, luminance 8-15, hue 16-23, each 0..252; hue 168
// for every grey), luminance and saturation adjustment by a factor, the same
// applied to drawing-surface ARGB colours (0xAARRGGBB), and the colour
// lookup of one symbol drawing pass (colour-table references and opacity).
// Integer arithmetic throughout except the two factors.
#pragma once

#include <cstdint>

namespace plat::gdi { class Graphics; }

uint32_t RGBToHLS(uint32_t rgb);
uint32_t HLSToRGB(uint32_t hls);
uint16_t HueToRGB(uint16_t m1, uint16_t m2, uint16_t hue);
// A factor of 0 or below leaves the byte; up to 1 scales it; above 1 shrinks
// its distance to 252. The top byte of the result is always 0.
uint32_t AdjustHLSLuminance(uint32_t hls, double factor);
uint32_t AdjustHLSSaturation(uint32_t hls, double factor);
// Saturation, then luminance, through HLS; alpha kept. Both factors within
// 0.001 of 1 return the colour bit for bit.
uint32_t AdjustArgbColour(uint32_t argb, double saturation, double luminance);

// The colour setting of the shoreline and grid drawing.
struct CColourAdjustment {
    int32_t m_mode = 0;            // 0..5 meaningful
    double m_saturation = 1.0;
    double m_luminance = 1.0;

    uint32_t Apply(uint32_t argb) const;
};

// What one draw pass of the symbol drawing receives.
class CGdiplusDrawContext {
public:
    // colourTable: 256 colours 0x00RRGGBB (held, not owned); opacity 0..255,
    // where 255 means fully opaque.
    CGdiplusDrawContext(plat::gdi::Graphics* graphics, const uint32_t* colourTable, int32_t value, uint8_t opacity);

    // An alpha byte and a colour reference (a COLORREF, or 0x01 in the top
    // byte for an entry of the colour table) to ARGB with the opacity
    // applied to the alpha.
    uint32_t ResolveColour(uint8_t alpha, uint32_t colourReference) const;

    plat::gdi::Graphics* m_graphics;
    const uint32_t* m_colourTable;
    int32_t m_value;
    int32_t m_opacity;  // 1..256
};
