// The palette of one chart being written: a logical palette made by the
// quantising palette creator, and the slot nearest to white, which the chart
// takes outside its image. Mapping a pixel to its nearest slot remembers
// recent answers, as a chart's pixels repeat few colours.
#pragma once

#include <gdix/QuantizingPaletteCreator.h>

#include <plat/gdi/Palette.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gdix {

class CChartPalette {
public:
    CChartPalette();

    // Fills the palette from the creator and finds white's slot.
    void Create(const CQuantizingPaletteCreator& creator);
    // Entries 0 to 255 as COLORREFs; out is sized to the entries there are
    // (none before Create).
    void GetColours(std::vector<uint32_t>& out) const;

    // Null before Create.
    const plat::gdi::LogicalPalette* GetPalette() const { return m_palette.get(); }
    int32_t GetWhiteIndex() const { return m_whiteIndex; }
    // The slot nearest to the COLORREF by the palette's rule; 0 before Create.
    uint8_t NearestIndex(uint32_t colorref);

private:
    std::unique_ptr<plat::gdi::LogicalPalette> m_palette;
    int32_t m_whiteIndex = 0;
    // Direct-mapped memory of answers: key bit 24 marks a filled slot.
    static constexpr size_t kMemorySlots = size_t(1) << 16;
    std::vector<uint32_t> m_memoryKeys;
    std::vector<uint8_t> m_memoryIndices;
};

} // namespace gdix
