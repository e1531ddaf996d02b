// The VPF symbol set in memory: read once from a folder holding the symbol
// set's text tables and CGM symbol files, it hands the drawing the
// symbology of a VPF product in its full or simplified form. Copies share
// one set of data, which goes with the last copy; the folder may go as soon
// as construction has ended, since every symbol and line style is in memory.
//
// The tables are asked for in upper case ("COLOR.TXT") and found without
// regard to case (the built-in set stores them in lower case).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <vpf/AttributeTestParser.h>
#include <vpf/CgmLine.h>
#include <vpf/CgmSymbol.h>
#include <vpf/Symbology.h>
#include <vpf/TextLabelStyle.h>

namespace vpf {

class CPresentationLibrary {
public:
    // The highest product id the symbologies are kept for.
    static constexpr int kMaxProductId = 1000;

    struct SPimpl {
        std::vector<std::shared_ptr<CSymbology>> full;
        std::vector<std::shared_ptr<CSymbology>> simplified;
        CSymbology defaultFull;
        CSymbology defaultSimplified;
        AttributeTestMap tests;
        CgmSymbolMap symbols;
        CgmLineMap lines;
        TextLabelStyleMap labelStyles;
    };

    // Reads the folder (its path ending in a separator). Throws an env
    // exception on the first problem, with the step's context ("Reading
    // COLOR.TXT", "Reading row", ...) on its trail.
    explicit CPresentationLibrary(const std::wstring& folder);

    // The product's symbology of the form asked for; the default symbology
    // of that form for a product without rows or an id out of range.
    const CSymbology& Symbology(int productId, bool simplified) const;

    const SPimpl& Data() const { return *m_pimpl; }

private:
    std::shared_ptr<SPimpl> m_pimpl;
};

// The colour table of a COLOR.TXT (index, token, red, green, blue): ARGB by
// index, gaps opaque black. An index below 0 or above 65,535 is refused
// ("Invalid Colour Index ").
std::vector<uint32_t> ReadColourTable(const std::wstring& path);

} // namespace vpf
