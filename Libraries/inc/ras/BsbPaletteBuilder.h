// The palette of a BSB chart from the "RGB" records of its KAP header: each
// colour once, black and white first, and the map from KAP colour index
// (1 to 127) to palette index that the image decoder reads every pixel
// through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace ras {

// KAP colour index to palette index.
using KapPaletteMap = std::map<uint8_t, uint8_t>;

class CBsbPaletteBuilder {
public:
    // Fills the caller's palette (COLORREF colours) and map.
    CBsbPaletteBuilder(std::vector<uint32_t>& palette, KapPaletteMap& map);

    // From the header text (the bytes before its 0x1A byte): palette black,
    // white, then each new colour of the "RGB" records in file order; KAP
    // index 1 preset to black and 2 to white. A malformed record throws
    // env::CExceptionUser "Unable to read RGB records correctly", with what
    // was built before it kept.
    void Build(const void* header, size_t length);

    // Another lighting's palette after a build, from its records ("DSK" dusk,
    // "NGT" night: KAP index and colour, as "RGB"): the built palette with
    // the colour of each entry replaced by the record of a KAP index mapped
    // to it (the later record where several are), so that it lines up with
    // the day palette entry for entry; an entry no record gives takes the
    // lighting's colour of the given entry nearest to it by day (squared
    // red, green, blue distance), never its day colour. False, with `colours` left as it
    // was, when the header has no such record or one cannot be read: a
    // palette half of day and half of night would mislead.
    bool BuildLighting(const void* header, size_t length, const wchar_t* keyword, std::vector<uint32_t>& colours) const;

    // The largest KAP index met (at least 2 after a build): the decoder reads
    // a colour above it as index 2.
    uint8_t GetLargestKapIndex() const { return m_largest; }

private:
    std::vector<uint32_t>& m_palette;
    KapPaletteMap& m_map;
    uint8_t m_largest = 0;
};

} // namespace ras
