/*
 * Builds the default halftone palette and copies palettes into bitmap colour tables.
 */
#include "geotiff/ColourPalette.h"

#include <gdix/HalftonePalette.h>

namespace geotiff {

CColourPalette DefaultIndexedPalette()
{
    CColourPalette palette;
    palette.flags = PaletteFlagsHalftone;
    palette.entries.reserve(256);
    for (uint32_t rgb : gdix::kHalftonePalette)
        palette.entries.push_back(0xFF000000u | rgb);
    return palette;
}

void ApplyPalette(const CColourPalette& palette, plat::gdi::Bitmap& bitmap)
{
    std::vector<plat::gdi::ARGB>& table = bitmap.Palette();
    // The table keeps its size: surplus entries are dropped, and slots without one become 0,
    // transparent black.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = i < palette.entries.size() ? palette.entries[i] : 0u;
}

} // namespace geotiff
