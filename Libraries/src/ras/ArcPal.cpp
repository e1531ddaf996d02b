/*
 * Indexes the palette sub-records behind the identifier record and builds a 256-slot display
 * palette from one of the colour tables. Construction notes where the colour tables lie and loads
 * the decode tables; selecting a palette later reads the chosen table through those noted
 * positions, so it must be given the same source. Chart colours are fitted into a fixed template,
 * and a map from chart index to palette slot links the two. Selecting again rebuilds the palette,
 * the map and the colour table from scratch.
 */
#include <ras/ArcPal.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <gdix/Colour.h>
#include <gdix/HalftonePalette.h>

namespace ras {

namespace {

constexpr const wchar_t* kArcPalSource = L"ArcPal";
constexpr size_t kPalHeaderSize = 8;

uint16_t PalGet16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

[[noreturn]] void PalShort(const wchar_t* detail, int line)
{
    throw env::CExceptionUser(L"Unexpected record size in file", detail, kArcPalSource, line);
}

// A factor of zero or below means no adjustment, as does one within 0.001 of 1. This avoids the
// HLS round trip, whose integer rounding could shift colours.
bool PalFactorChanges(double factor)
{
    return factor > 0.0 && std::fabs(factor - 1.0) > 0.001;
}

} // namespace

// The first byte of a decode entry gives its whole size, that byte included. Unlisted kinds take
// one byte, so the walk through the table can't stall.
size_t CArcPal::DecodeEntrySize(uint8_t kind)
{
    switch (kind) {
    case 1: return 4;
    case 2: return 2;
    case 3: return 3;
    case 4: return 5;
    case 5: return 3;
    case 6: return 4;
    default: return 1; // kind 7 and empty entries
    }
}

CArcPal::CArcPal(CSwitchFile& file) : CArcIDRec(file)
{
    env::CContextScope scope(L"Creating ARCS palette", L"", kArcPalSource, 52);
    uint64_t at = m_endPosition;
    // Each sub-record has an 8-byte header: type, index, 16-bit length and 16-bit count. The list
    // ends at a length of 0 or where no full header is left.
    for (;;) {
        uint8_t header[kPalHeaderSize];
        file.Seek(at);
        if (file.Read(header, sizeof header) < sizeof header)
            break;
        const uint16_t length = PalGet16(header + 2);
        if (length == 0)
            break;
        // The length counts the header too. A smaller value would make the unsigned subtraction
        // below wrap.
        if (length < kPalHeaderSize)
            PalShort(L"Palette sub-record", 66);
        const uint64_t content = at + kPalHeaderSize;
        const size_t contentLength = length - kPalHeaderSize;
        if (header[0] == 0) {
            const uint8_t index = header[1];
            const uint16_t count = PalGet16(header + 4);
            if (index >= 1 && index <= 3) {
                // Colours take 4 bytes each, so a count of 16 needs 64 content bytes, a length of
                // at least 72. Checking the extent here catches a cut-off file before anything is
                // read from the table.
                if (size_t {count} * 4 > contentLength || content + contentLength > file.GetLength())
                    PalShort(L"Colour table", 75);
                // Just the position and count are kept; SelectPalette reads the colours when it
                // needs them.
                m_tablePosition[index] = static_cast<uint32_t>(content);
                m_tableCount[index] = count;
            }
        } else if (header[0] == 255) {
            std::vector<uint8_t> bytes(contentLength);
            // No seek is needed: reading the header left the file at the content.
            if (file.Read(bytes.data(), bytes.size()) < bytes.size())
                PalShort(L"Decode table", 83);
            DecodeTable& table = m_decode[header[1] == 2 || header[1] == 4 ? 1 : 0];
            // The table must end up with exactly 256 entries, one for each byte value. Running out
            // of bytes before that is an error, while bytes left over are ignored.
            table.assign(256, {});
            size_t p = 0;
            for (auto& entry : table) {
                if (p >= bytes.size())
                    PalShort(L"Decode table", 89);
                const size_t size = DecodeEntrySize(bytes[p]);
                if (p + size > bytes.size())
                    PalShort(L"Decode table", 92);
                // The entry keeps its kind byte in front of its operands.
                entry.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p),
                             bytes.begin() + static_cast<std::ptrdiff_t>(p + size));
                p += size;
            }
        }
        // Moves on by the stated length, so sub-records of other types and colour tables with
        // other indexes are passed over.
        at = content + contentLength;
    }
}

std::wstring CArcPal::PaletteName(const SDisplayParams& params)
{
    static const wchar_t* const names[] = {L"Day Bright", L"Day", L"Day Black", L"Dusk", L"Night", L"Night Unfiltered"};
    return params.ePal >= 0 && params.ePal <= 5 ? names[params.ePal] : L"Unknown";
}

void CArcPal::SelectPalette(CSwitchFile& file, const SDisplayParams& params)
{
    env::CContextScope scope(L"Creating palette", env::FormatNamedValue(L"dp.ePal", PaletteName(params)),
                             kArcPalSource, 110);
    // Neighbouring palette types share a table: 0 and 1 use table 1, 2 and 3 use table 2, 4 and 5
    // use table 3.
    static const int tableOfType[] = {1, 1, 2, 2, 3, 3};
    if (params.ePal < 0 || params.ePal > 5)
        throw env::CExceptionUser(L"Unknown palette type", env::FormatNamedValue(L"dp.ePal", L"Unknown"),
                                  kArcPalSource, 114);
    // A chart without the wanted table falls back to table 1. If that is empty as well, the
    // template palette stays unchanged and the map is empty.
    int table = tableOfType[params.ePal];
    if (m_tableCount[table] == 0)
        table = 1;

    struct SChartColour {
        uint8_t index, red, green, blue;
    };
    std::vector<SChartColour> colours;
    const int32_t count = m_tableCount[table];
    if (count > 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
        file.Seek(m_tablePosition[table]);
        if (file.Read(bytes.data(), bytes.size()) < bytes.size())
            PalShort(L"Colour table", 127);
        const bool adjust = PalFactorChanges(params.saturation) || PalFactorChanges(params.luminance);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            SChartColour c {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
            if (adjust) {
                // Red goes into the lowest byte, the order in which the result is taken apart
                // again below.
                const uint32_t rgb = c.red | c.green << 8 | c.blue << 16;
                const uint32_t hls =
                    AdjustHLSLuminance(AdjustHLSSaturation(RGBToHLS(rgb), params.saturation), params.luminance);
                const uint32_t back = HLSToRGB(hls);
                c.red = static_cast<uint8_t>(back);
                c.green = static_cast<uint8_t>(back >> 8);
                c.blue = static_cast<uint8_t>(back >> 16);
            }
            colours.push_back(c);
        }
    }

    // The logical palette: the template, chart colours bound to the nearest
    // free slots. No hardware palette here, so no slot is reserved (s = 0).
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = gdix::kHalftonePalette[i];
        m_palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                             static_cast<uint8_t>(c), gdix::HalftonePaletteFlags(i)};
    }
    int maxIndex = -1;
    for (const SChartColour& c : colours)
        maxIndex = std::max<int>(maxIndex, c.index);
    // Sized by the highest index in use; indexes the table skips map to slot 0. With no colours
    // maxIndex is -1 and the size is 0.
    m_map.assign(static_cast<size_t>(maxIndex + 1), 0);
    std::array<bool, 256> taken {};
    // Keeping slot 0 out of the nearest search also keeps its template colour from being
    // overwritten. An exact match may still use it.
    taken[0] = true; // unassigned map entries count as slot 0
    // Colours are bound in table order, so earlier ones choose first. The exact search looks at
    // the palette as changed so far, which lets repeated colours share one slot.
    for (const SChartColour& c : colours) {
        int exact = -1;
        for (int slot = 0; slot < 256 && exact < 0; ++slot) {
            const SPaletteEntry& e = m_palette[static_cast<size_t>(slot)];
            if (e.red == c.red && e.green == c.green && e.blue == c.blue)
                exact = slot;
        }
        if (exact >= 0) {
            m_map[c.index] = static_cast<uint8_t>(exact);
            taken[static_cast<size_t>(exact)] = true;
            continue;
        }
        int best = -1;
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        for (int slot = 0; slot < 256; ++slot) {
            if (taken[static_cast<size_t>(slot)])
                continue;
            const SPaletteEntry& e = m_palette[static_cast<size_t>(slot)];
            const int64_t dr = e.red - c.red, dg = e.green - c.green, db = e.blue - c.blue;
            // Squared distance is enough for comparing. Colour (10, 20, 30) against slot (0, 0,
            // 51) gives 100 + 400 + 441 = 941. On a tie the lower slot stays.
            const int64_t distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < bestDistance) {
                best = slot;
                bestDistance = distance;
            }
        }
        if (best < 0)
            continue; // no free slot: the index keeps slot 0
        // The slot takes the chart colour itself, not an approximation, and keeps the template's
        // flags. Marking it taken stops a later colour from replacing it.
        m_palette[static_cast<size_t>(best)] = {c.red, c.green, c.blue, m_palette[static_cast<size_t>(best)].flags};
        m_map[c.index] = static_cast<uint8_t>(best);
        taken[static_cast<size_t>(best)] = true;
    }
    for (size_t slot = 0; slot < 256; ++slot) {
        // Blue, green, red, zero is the byte order of a Windows RGBQUAD colour table.
        m_colourTable[slot * 4] = m_palette[slot].blue;
        m_colourTable[slot * 4 + 1] = m_palette[slot].green;
        m_colourTable[slot * 4 + 2] = m_palette[slot].red;
        m_colourTable[slot * 4 + 3] = 0;
    }

    // Holds a chart index, not a palette slot, so it has to go through m_map. The comparison uses
    // the adjusted colours: (250, 250, 240) scores 275 and beats (255, 255, 200) with 3025.
    m_whiteIndex = 0;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (const SChartColour& c : colours) {
        const int64_t dr = 255 - c.red, dg = 255 - c.green, db = 255 - c.blue;
        const int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < nearest) {
            nearest = distance;
            m_whiteIndex = c.index;
        }
    }
}

} // namespace ras
