// The surface all S-52 drawing goes to: the graphics object of the pass, the
// colour table of the display palette in use, the palette's type and the
// opacity of the pass. It is the pass's CGdiplusDrawContext under the name
// the drawing code uses; its colours follow the one rule of that class.
#pragma once

#include <gdix/Colour.h>

#include <cstdint>

class CDrawSurface : public CGdiplusDrawContext {
public:
    // colourTable: 256 colours 0x00RRGGBB (the RGB-quad table read as 32-bit
    // words), held, not owned; paletteType passes through; opacity 255 is
    // fully opaque.
    CDrawSurface(plat::gdi::Graphics* graphics, const uint32_t* colourTable, int32_t paletteType, uint8_t opacity)
        : CGdiplusDrawContext(graphics, colourTable, paletteType, opacity)
    {
    }

    // A colour reference with an alpha to ARGB: entry (ref & 0xFF) of the
    // table for a reference 0x1000000..0x1FFFFFF, otherwise the reference as
    // a COLORREF; the alpha scaled by the opacity.
    uint32_t GetColour(uint32_t colourReference, uint8_t alpha) const { return ResolveColour(alpha, colourReference); }
    uint32_t Colour(uint8_t alpha, uint32_t colourReference) const { return ResolveColour(alpha, colourReference); }

    plat::gdi::Graphics* GetGraphics() const { return m_graphics; }
    int32_t GetPaletteType() const { return m_value; }
};
