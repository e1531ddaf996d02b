#include <ras/BsbPaletteBuilder.h>

#include <ras/BsbRecordReader.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <algorithm>
#include <cstdint>

namespace ras {

namespace {

constexpr const wchar_t* kBsbPaletteBuilderSource = L"BsbPaletteBuilder";
constexpr int kBsbPaletteBuilderLineScope = 30;
constexpr int kBsbPaletteBuilderLineRecord = 41;
constexpr int kBsbPaletteBuilderLineColours = 49;
constexpr size_t kBsbMaxPaletteColours = 256;

} // namespace

CBsbPaletteBuilder::CBsbPaletteBuilder(std::vector<uint32_t>& palette, KapPaletteMap& map)
    : m_palette(palette), m_map(map)
{
}

void CBsbPaletteBuilder::Build(const void* header, size_t length)
{
    env::CContextScope scope(L"Building palette", L"", kBsbPaletteBuilderSource, kBsbPaletteBuilderLineScope);
    m_palette.assign({0x000000u, 0xFFFFFFu});
    m_map.clear();
    m_map[1] = 0;
    m_map[2] = 1;
    m_largest = 2;
    CBsbRecordReader reader(header, length, L"RGB", 3);
    while (reader.FindNext()) {
        uint8_t index = 0;
        uint32_t colour = 0;
        if (!reader.ReadColour(index, colour))
            throw env::CExceptionUser(L"Unable to read RGB records correctly", L"", kBsbPaletteBuilderSource,
                                      kBsbPaletteBuilderLineRecord);
        const auto found = std::find(m_palette.begin(), m_palette.end(), colour);
        const size_t position = static_cast<size_t>(found - m_palette.begin());
        if (found == m_palette.end()) {
            // A KAP index given again with a new colour keeps the old colour
            // too; past 256 colours no 8-bit index could name the new one.
            if (m_palette.size() == kBsbMaxPaletteColours)
                throw env::CExceptionUser(L"Unable to read RGB records correctly", L"More than 256 colours",
                                          kBsbPaletteBuilderSource, kBsbPaletteBuilderLineColours);
            m_palette.push_back(colour);
        }
        m_map[index] = static_cast<uint8_t>(position);
        m_largest = std::max(m_largest, index);
    }
}

bool CBsbPaletteBuilder::BuildLighting(const void* header, size_t length, const wchar_t* keyword,
                                       std::vector<uint32_t>& colours) const
{
    std::vector<uint32_t> lit = m_palette;
    std::vector<bool> given(lit.size(), false);
    bool found = false;
    CBsbRecordReader reader(header, length, keyword, 3);
    while (reader.FindNext()) {
        uint8_t index = 0;
        uint32_t colour = 0;
        if (!reader.ReadColour(index, colour))
            return false;
        found = true;
        // An index the "RGB" records do not give has no pixels.
        const auto entry = m_map.find(index);
        if (entry != m_map.end() && entry->second < lit.size()) {
            lit[entry->second] = colour;
            given[entry->second] = true;
        }
    }
    if (!found)
        return false;
    // An entry the lighting's records leave out would keep its day colour,
    // bright on a night display: it takes the lighting's colour of the
    // entry nearest to it by day (black when the records give none).
    const auto channel = [](uint32_t colour, int c) { return int64_t((colour >> (8 * c)) & 0xFF); };
    const auto distance = [&](uint32_t a, uint32_t b) {
        int64_t sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += (channel(a, c) - channel(b, c)) * (channel(a, c) - channel(b, c));
        return sum;
    };
    for (size_t i = 0; i < lit.size(); ++i) {
        if (given[i])
            continue;
        uint32_t nearest = 0x000000u;
        int64_t best = INT64_MAX;
        for (size_t j = 0; j < lit.size(); ++j)
            if (given[j] && distance(m_palette[i], m_palette[j]) < best) {
                best = distance(m_palette[i], m_palette[j]);
                nearest = lit[j];
            }
        lit[i] = nearest;
    }
    colours = std::move(lit);
    return true;
}

} // namespace ras
