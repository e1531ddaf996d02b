// Logical palettes and 8-bit pixel blits, the part of the palette devices'
// interface the raster chart drawing is written against. A context holds a
// current logical palette (selected as foreground or background); 8-bit
// pixels are drawn either as slots of that palette ("palette colours") or
// through an RGB colour table, one to one or stretched. Our surfaces have no
// hardware palette: a slot's colour is taken from the logical palette when
// the pixels are drawn, and no system colours are reserved.
//
// "Black on white" stretching: when shrinking, a destination pixel is the
// bitwise AND of the source pixels it covers, so one-pixel dark lines
// survive; when enlarging, nearest neighbour.
#pragma once

#include <plat/gdi/Types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gdi {

class DeviceContext;
class Graphics;

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

class LogicalPalette {
public:
    LogicalPalette(const PaletteEntry* entries, size_t count) : m_entries(entries, entries + count) {}
    size_t Count() const { return m_entries.size(); }
    // The entry, or black for a slot beyond the palette.
    PaletteEntry Entry(size_t slot) const { return slot < m_entries.size() ? m_entries[slot] : PaletteEntry {}; }
    void SetEntries(size_t start, const PaletteEntry* entries, size_t count);
    // The slot nearest to the colour by the rule of NearestPaletteIndex
    // (Bitmap.h): smallest squared red, green, blue distance, the lowest slot
    // on ties; 0 for an empty palette.
    size_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue) const;

private:
    std::vector<PaletteEntry> m_entries;
};

enum class DibColours { RgbColours = 0, PaletteColours = 1 };
enum class StretchMode { BlackOnWhite = 1, ColourOnColour = 3 };

// Selects a palette (not owned) into the context; returns the one selected
// before (null at first).
const LogicalPalette* SelectPalette(DeviceContext& dc, const LogicalPalette* palette, bool background);
const LogicalPalette* GetCurrentPalette(const DeviceContext& dc);

// 8-bit pixels (rows top first, `stride` bytes apart) of width x height.
// With palette colours each pixel is a slot of the context's current palette
// (black without one); with RGB colours an index into rgbTable (256 values
// 0x00RRGGBB). The pixels land 1:1 at (x, y) of the drawing's coordinates.
Status SetDIBitsToDevice(Graphics& graphics, int x, int y, int width, int height, const uint8_t* pixels, int stride,
                         const uint32_t* rgbTable, DibColours colours);
// The same stretched onto the destination rectangle.
Status StretchDIBits(Graphics& graphics, int x, int y, int destWidth, int destHeight, int width, int height,
                     const uint8_t* pixels, int stride, const uint32_t* rgbTable, DibColours colours,
                     StretchMode mode);

} // namespace plat::gdi
