#include <gdix/ChartPalette.h>

#include <algorithm>

namespace gdix {

namespace {

constexpr uint32_t kRememberedSlot = 0x1000000u;

} // namespace

CChartPalette::CChartPalette() = default;

void CChartPalette::Create(const CQuantizingPaletteCreator& creator)
{
    creator.CreatePalette(m_palette);
    m_whiteIndex = int32_t(m_palette->NearestIndex(255, 255, 255));
    m_memoryKeys.assign(kMemorySlots, 0);
    m_memoryIndices.assign(kMemorySlots, 0);
}

void CChartPalette::GetColours(std::vector<uint32_t>& out) const
{
    const size_t count = m_palette ? std::min<size_t>(m_palette->Count(), 256) : 0;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const plat::gdi::PaletteEntry e = m_palette->Entry(i);
        out[i] = uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
    }
}

uint8_t CChartPalette::NearestIndex(uint32_t colorref)
{
    if (!m_palette)
        return 0;
    colorref &= 0xFFFFFFu;
    const size_t slot = (colorref * 2654435761u) >> 16 & (kMemorySlots - 1);
    if (m_memoryKeys[slot] == (colorref | kRememberedSlot))
        return m_memoryIndices[slot];
    const uint8_t index = uint8_t(m_palette->NearestIndex(uint8_t(colorref), uint8_t(colorref >> 8), uint8_t(colorref >> 16)));
    m_memoryKeys[slot] = colorref | kRememberedSlot;
    m_memoryIndices[slot] = index;
    return index;
}

} // namespace gdix
