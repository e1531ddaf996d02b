// Builds one chart's palette: the fixed colours first (black and white
// always among them), then the colours the octree quantiser found in every
// pixel fed to it, each entry flagged no-collapse.
#pragma once

#include <gdix/Quantizer.h>

#include <plat/gdi/Palette.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace gdix {

class CQuantizingPaletteCreator {
public:
    // fixed: COLORREFs, kept in their order; black and white are appended
    // when missing. The quantiser keeps the maximum less the fixed colours
    // (at least 1).
    CQuantizingPaletteCreator(uint32_t maximumPaletteSize, const std::vector<uint32_t>& fixedColours);

    CQuantizer& Quantizer() { return *m_quantizer; }
    const std::vector<uint32_t>& FixedColours() const { return m_fixed; }

    // Replaces palette with the fixed and the quantised colours. Throws
    // "Problem occurred with Palettes" when they do not fit a 256-entry
    // palette.
    void CreatePalette(std::unique_ptr<plat::gdi::LogicalPalette>& palette) const;

private:
    std::vector<uint32_t> m_fixed;
    std::unique_ptr<CQuantizer> m_quantizer;
};

} // namespace gdix
