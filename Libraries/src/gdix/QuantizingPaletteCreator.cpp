/*
 * Builds a palette from a set of fixed colours, completed with black and white, followed by
 * colours the quantizer finds in the pixels it has been given. The constructor divides the room
 * between the two groups, and CreatePalette joins them.
 */
#include <gdix/QuantizingPaletteCreator.h>

#include <env/Exception.h>

#include <algorithm>

namespace gdix {

namespace {

const wchar_t* const kPaletteCreatorSource = L"QuantizingPaletteCreator.cpp";
constexpr int CreatePaletteFailedLine = 84;
constexpr uint32_t kCreatorBlack = 0x000000u;
constexpr uint32_t kCreatorWhite = 0xFFFFFFu;
constexpr size_t kPaletteRoom = 256;

} // namespace

CQuantizingPaletteCreator::CQuantizingPaletteCreator(uint32_t maximumPaletteSize,
                                                     const std::vector<uint32_t>& fixedColours)
    : m_fixed(fixedColours)
{
    const auto has = [&](uint32_t c) { return std::find(m_fixed.begin(), m_fixed.end(), c) != m_fixed.end(); };
    if (!has(kCreatorBlack))
        m_fixed.push_back(kCreatorBlack);
    if (!has(kCreatorWhite))
        m_fixed.push_back(kCreatorWhite);
    const uint32_t fixed = uint32_t(m_fixed.size());
    // The quantizer gets what the fixed colours leave: a limit of 256 with 2 fixed colours leaves
    // 254. It gets 1 if nothing is left.
    m_quantizer = std::make_unique<CQuantizer>(maximumPaletteSize > fixed ? maximumPaletteSize - fixed : 1, 8);
}

// The fixed colours come first, so their indices do not depend on the image. The caller's palette
// is replaced only at the end and survives the exception for more than 256 entries.
void CQuantizingPaletteCreator::CreatePalette(std::unique_ptr<plat::gdi::LogicalPalette>& palette) const
{
    std::vector<uint32_t> colours;
    colours.reserve(128);
    m_quantizer->GetColours(colours);
    if (m_fixed.size() + colours.size() > kPaletteRoom)
        throw env::CExceptionUser(L"Problem occurred with Palettes", L"Create palette failed", kPaletteCreatorSource,
                                  CreatePaletteFailedLine);
    std::vector<plat::gdi::PaletteEntry> entries;
    entries.reserve(m_fixed.size() + colours.size());
    const std::vector<uint32_t>& quantised = colours;
    for (const std::vector<uint32_t>* list : {&m_fixed, &quantised})
        for (uint32_t c : *list)
            entries.push_back({uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), plat::gdi::PC_NOCOLLAPSE});
    palette = std::make_unique<plat::gdi::LogicalPalette>(entries.data(), entries.size());
}

} // namespace gdix
