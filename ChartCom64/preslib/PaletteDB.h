// The colours of the S-57 drawing of one presentation library: six palettes
// of 256 entries, one per S-52 colour table (0 "DAY_BRIGHT", 1 "DAY",
// 2 "DAY_BLACKBACK", 3 "DUSK", 4 "NIGHT", 5 "NIGHT_UNFILTERED"), in which the
// entry number is the colour number of a colour token (ColourTokenTable.h).
//
// A palette starts as the 256-colour halftone palette (gdix::kHalftonePalette)
// with the display's reserved colours at both ends; binding a colour number
// exchanges its entry with the free halftone entry nearest to the colour, so
// the palette stays a usable logical palette. Entries 0 (black) and 255
// (white) are never bound: a white bound elsewhere is stored as 254,254,254
// and a black as 1,1,1. The library's colours come from its DAI text
// (Build); the SDK adds shades between the depth colours and its own
// extension colours, and a client's colours given before the build win over
// both. Colours are COLORREF values (0x00BBGGRR).
#pragma once

#include <plat/gdi/Palette.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {

// A palette laid out as a logical palette, with the bounds of the entries
// that may be bound or searched.
struct SPalette {
    uint16_t version = 0x300;
    uint16_t count = 256;
    std::array<plat::gdi::PaletteEntry, 256> entries{};
    int32_t firstUsable = 1;
    int32_t end = 255;

    // The palette for a device context.
    plat::gdi::LogicalPalette MakeLogicalPalette() const { return {entries.data(), entries.size()}; }
    // Entry k as 0x00BBGGRR.
    uint32_t Colour(size_t k) const;
};

// What the display says of palettes. Our drawing surfaces are true colour
// (no palette device, no reserved colours); a palette display reserves
// system colours at both ends of every palette.
struct SScreenPalette {
    enum class SystemPaletteUse { Static, NoStatic, Other };
    bool paletteDevice = false;
    SystemPaletteUse use = SystemPaletteUse::Static;
    int32_t reservedCount = 20; // reserved entries of a static system palette
    std::array<plat::gdi::PaletteEntry, 256> systemEntries{};
};

class CPaletteDB {
public:
    static constexpr int kPaletteCount = 6;

    explicit CPaletteDB(const SScreenPalette& screen = SScreenPalette{});

    // Palettes 0 to 5; any other number throws env::CExceptionUser.
    const SPalette& GetPalette(int palette) const;
    bool IsBuilt() const { return m_built; }

    // Binds one colour number of one palette to a colour. An entry already
    // bound is given up only with force. False when the entry is bound and
    // force is not given, when no free entry is left, and for a palette or
    // number out of range.
    bool SetEntry(int palette, int index, uint32_t colour, bool force);
    // One colour number in all six palettes (colour45 for palettes 4 and 5),
    // forced; before the build only queued, applied after the library's and
    // the SDK's colours. False for a number outside 0 to 255 and, after the
    // build, at the first palette where the binding fails.
    bool SetColour(int index, uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                   uint32_t colour45);
    // Sets a number in every palette to entry a times t plus entry b times
    // 1 - t, without force; false at the first palette where that fails.
    bool Blend(int index, int a, int b, double t);
    // A copy of a palette whose usable colours are adjusted in saturation and
    // luminance (factors within 0.001 of 1 change nothing).
    SPalette AdjustedCopy(int palette, double saturation, double luminance) const;

    // Loads the colours of a DAI text, once: later calls do nothing.
    void Build(const char* text, size_t length, qvx::CProgressMonitor& monitor);
    // The colour tokens of the text the colour token table did not know.
    int GetNewColourCount() const { return m_newColours; }

private:
    struct SOverride {
        int index;
        uint32_t colours[5];
    };

    bool m_built = false;
    std::array<SPalette, kPaletteCount> m_palettes;
    std::vector<SOverride> m_pending;
    int m_newColours = 0;
};

} // namespace s57
