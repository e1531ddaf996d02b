// The palettes of an HCRF chart (".PAL"): day, dusk and night colour tables
// (chart colour index -> RGB) and the two decode tables that say how the
// bytes of a stored tile expand into colour indexes (full resolution and
// overview). Selecting a display palette binds the chart's colours into a
// 256-entry logical palette built on the halftone template, gives the map
// from chart colour index to palette slot, the device-independent colour
// table (blue, green, red, 0) and the chart colour nearest to white.
//
// Sub-records after the identifier record: an 8-byte header (kind: 0 colour
// table, 255 decode table; index; length including the header; entry count),
// then the content; a length of 0 ends the list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <plat/gdi/Palette.h>
#include <ras/ArcIDRec.h>

namespace ras {

// The display settings that choose a palette.
struct SDisplayParams {
    int32_t ePal = 0;          // 0 Day Bright, 1 Day, 2 Day Black, 3 Dusk, 4 Night, 5 Night Unfiltered
    int32_t value = -1;        // used by the chart drawing
    double saturation = 0.0;   // factors; 0 or below, or within 0.001 of 1, leave colours as stored
    double luminance = 0.0;
};

class CArcPal : public CArcIDRec {
public:
    using SPaletteEntry = plat::gdi::PaletteEntry;
    using DecodeTable = std::vector<std::vector<uint8_t>>; // 256 entries, each starting with its kind

    // Reads the palette file at the file's position. Throws the identifier
    // record's failures and env::CExceptionUser "Unexpected record size in
    // file" for a sub-record shorter than its header, a colour table whose
    // entries run past its sub-record or a decode table cut short.
    explicit CArcPal(CSwitchFile& file);

    // Builds the logical palette, map, colour table and white index for the
    // display palette; the file is the one the object was read from. Throws
    // env::CExceptionUser "Unknown palette type".
    void SelectPalette(CSwitchFile& file, const SDisplayParams& params);
    static std::wstring PaletteName(const SDisplayParams& params);
    // The bytes a decode table entry takes: its kind and operands.
    static size_t DecodeEntrySize(uint8_t kind);
    // The logical palette to select into the drawing's context.
    plat::gdi::LogicalPalette MakeLogicalPalette() const { return {m_palette.data(), m_palette.size()}; }

    std::array<SPaletteEntry, 256> m_palette {}; // the logical palette
    std::vector<uint8_t> m_map;                  // chart colour index -> palette slot
    std::array<uint8_t, 1024> m_colourTable {};  // blue, green, red, 0 per slot
    int32_t m_whiteIndex = 0;
    DecodeTable m_decode[2];                     // full resolution, overview
    uint32_t m_tablePosition[4] = {};            // colour tables 1 to 3
    int32_t m_tableCount[4] = {};
};

} // namespace ras
