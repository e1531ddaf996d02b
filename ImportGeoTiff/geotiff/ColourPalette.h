// The 256-entry colour palette an image's tile bitmaps carry, with the flags
// the drawing surface's bitmaps keep no field for. Made once per image by its
// colour reducer and shared by all its tiles.
#pragma once

#include <plat/gdi/Bitmap.h>

#include <cstdint>
#include <vector>

namespace geotiff {

constexpr uint32_t PaletteFlagsHasAlpha = 0x1;
constexpr uint32_t PaletteFlagsGrayScale = 0x2;
constexpr uint32_t PaletteFlagsHalftone = 0x4;

struct CColourPalette {
    uint32_t flags = 0;
    std::vector<plat::gdi::ARGB> entries;  // 0xAARRGGBB
};

// The default palette of an 8-bit indexed bitmap: the 256 halftone colours,
// opaque, flagged halftone. The reducers overwrite every entry.
CColourPalette DefaultIndexedPalette();

// Puts the palette's entries into the bitmap's colour table.
void ApplyPalette(const CColourPalette& palette, plat::gdi::Bitmap& bitmap);

} // namespace geotiff
