#include "preslib/PaletteDB.h"

#include "preslib/PresLibFile_Palettes.h"
#include "senc/ColourTokenTable.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <gdix/Colour.h>
#include <gdix/HalftonePalette.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace s57 {

namespace {

constexpr const wchar_t* kPaletteDBUnit = L"PaletteDB";
constexpr int kFirstLibraryColour = 101;

plat::gdi::PaletteEntry PaletteEntryOf(uint32_t colour)
{
    return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
            static_cast<uint8_t>((colour >> 16) & 0xFF), 0};
}

constexpr uint32_t PaletteRgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | (green << 8) | (blue << 16);
}

// The extension colours' day-bright form: the day colour half again as
// light.
uint32_t PaletteLight(uint32_t colour)
{
    return HLSToRGB(AdjustHLSLuminance(AdjustHLSSaturation(RGBToHLS(colour), 1.0), 1.5157));
}

bool PaletteIsFree(const plat::gdi::PaletteEntry& e)
{
    return (e.flags & plat::gdi::PC_NOCOLLAPSE) != 0;
}

// Pure white and pure black live only at entries 255 and 0.
void PaletteNormaliseGrey(plat::gdi::PaletteEntry& e, int index)
{
    if (e.red == 255 && e.green == 255 && e.blue == 255 && index != 255)
        e.red = e.green = e.blue = 254;
    else if (e.red == 0 && e.green == 0 && e.blue == 0 && index != 0)
        e.red = e.green = e.blue = 1;
}

SPalette PaletteInitial(const SScreenPalette& screen)
{
    SPalette p;
    for (int k = 0; k < 256; ++k) {
        const uint32_t rgb = gdix::kHalftonePalette[k];
        p.entries[k] = {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                        static_cast<uint8_t>(rgb & 0xFF), gdix::HalftonePaletteFlags(k)};
    }
    int reserved = 0;
    if (screen.paletteDevice) {
        if (screen.use == SScreenPalette::SystemPaletteUse::Static)
            reserved = std::clamp(screen.reservedCount, 0, 256);
        else if (screen.use == SScreenPalette::SystemPaletteUse::NoStatic)
            reserved = 2;
    }
    const int half = reserved / 2;
    p.firstUsable = half;
    p.end = 256 - half;
    for (int k = 0; k < half; ++k) {
        p.entries[k] = screen.systemEntries[k];
        p.entries[255 - k] = screen.systemEntries[255 - k];
    }
    p.entries[0].red = p.entries[0].green = p.entries[0].blue = 0;
    p.entries[255].red = p.entries[255].green = p.entries[255].blue = 255;
    if (p.firstUsable == 0)
        p.firstUsable = 1;
    if (p.end == 256)
        p.end = 255;
    return p;
}

} // namespace

uint32_t SPalette::Colour(size_t k) const
{
    if (k >= entries.size())
        return 0;
    return PaletteRgb(entries[k].red, entries[k].green, entries[k].blue);
}

CPaletteDB::CPaletteDB(const SScreenPalette& screen)
{
    const SPalette initial = PaletteInitial(screen);
    m_palettes.fill(initial);
}

const SPalette& CPaletteDB::GetPalette(int palette) const
{
    if (palette < 0 || palette >= kPaletteCount)
        throw env::CExceptionUser(L"There is no S-57 palette " + std::to_wstring(palette), L"", kPaletteDBUnit, 106);
    return m_palettes[palette];
}

bool CPaletteDB::SetEntry(int palette, int index, uint32_t colour, bool force)
{
    if (palette < 0 || palette >= kPaletteCount || index < 0 || index > 255)
        return false;
    SPalette& p = m_palettes[palette];
    plat::gdi::PaletteEntry& at = p.entries[index];
    if (!PaletteIsFree(at)) {
        if (!force)
            return false;
        at.flags = plat::gdi::PC_NOCOLLAPSE;
    }
    plat::gdi::PaletteEntry wanted = PaletteEntryOf(colour);
    PaletteNormaliseGrey(wanted, index);
    int nearest = -1;
    int64_t best = INT64_MAX;
    for (int k = p.firstUsable; k < p.end; ++k) {
        const plat::gdi::PaletteEntry& e = p.entries[k];
        if (!PaletteIsFree(e))
            continue;
        const int64_t dr = e.red - wanted.red, dg = e.green - wanted.green, db = e.blue - wanted.blue;
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    if (nearest < 0)
        return false;
    if (nearest != index)
        std::swap(p.entries[nearest], p.entries[index]);
    p.entries[index] = wanted;
    p.entries[index].flags = 0;
    return true;
}

bool CPaletteDB::SetColour(int index, uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                           uint32_t colour45)
{
    if (index < 0 || index > 255)
        return false;
    if (!m_built) {
        m_pending.push_back({index, {colour0, colour1, colour2, colour3, colour45}});
        return true;
    }
    const uint32_t colours[kPaletteCount] = {colour0, colour1, colour2, colour3, colour45, colour45};
    for (int palette = 0; palette < kPaletteCount; ++palette)
        if (!SetEntry(palette, index, colours[palette], true))
            return false;
    return true;
}

bool CPaletteDB::Blend(int index, int a, int b, double t)
{
    if (index < 0 || index > 255 || a < 0 || a > 255 || b < 0 || b > 255 || !std::isfinite(t))
        return false;
    for (int palette = 0; palette < kPaletteCount; ++palette) {
        const plat::gdi::PaletteEntry& ea = m_palettes[palette].entries[a];
        const plat::gdi::PaletteEntry& eb = m_palettes[palette].entries[b];
        auto mix = [t](uint8_t ca, uint8_t cb) {
            return static_cast<uint32_t>(std::clamp(ca * t + cb * (1.0 - t), 0.0, 255.0));
        };
        const uint32_t colour = PaletteRgb(mix(ea.red, eb.red), mix(ea.green, eb.green), mix(ea.blue, eb.blue));
        if (!SetEntry(palette, index, colour, false))
            return false;
    }
    return true;
}

SPalette CPaletteDB::AdjustedCopy(int palette, double saturation, double luminance) const
{
    SPalette copy = GetPalette(palette);
    const bool adjust = std::fabs(saturation - 1.0) > 0.001 || std::fabs(luminance - 1.0) > 0.001;
    for (int k = copy.firstUsable; k < copy.end; ++k) {
        plat::gdi::PaletteEntry& e = copy.entries[k];
        if (adjust) {
            const uint8_t flags = e.flags;
            const uint32_t colour = HLSToRGB(AdjustHLSLuminance(
                AdjustHLSSaturation(RGBToHLS(PaletteRgb(e.red, e.green, e.blue)), saturation), luminance));
            e = PaletteEntryOf(colour);
            e.flags = flags;
        }
        PaletteNormaliseGrey(e, k);
    }
    return copy;
}

void CPaletteDB::Build(const char* text, size_t length, qvx::CProgressMonitor& monitor)
{
    if (m_built)
        return;
    env::CContextScope scope(L"Building S-57 palettes", L"", kPaletteDBUnit, 200);
    const std::vector<SPresLibPaletteEntry> colours = ImportPalettes(text, length, monitor);

    bool loaded[kPaletteCount] = {};
    int nextIndex = kFirstLibraryColour;
    for (const SPresLibPaletteEntry& colour : colours) {
        if (colour.table < 0 || colour.table >= kPaletteCount)
            continue;
        int index = ColourTokenFromName(colour.token);
        if (index < 0) {
            // The next number no other token holds.
            while (nextIndex <= 255 && !SetColourTokenName(nextIndex, colour.token))
                ++nextIndex;
            if (nextIndex > 255)
                continue;
            index = nextIndex++;
            ++m_newColours;
        }
        if (index > 255)
            continue;
        SetEntry(colour.table, index, colour.colour, false);
        loaded[colour.table] = true;
    }
    if (!loaded[5])
        m_palettes[5] = AdjustedCopy(4, 1.0, 1.0);
    if (!loaded[0])
        m_palettes[0] = AdjustedCopy(1, 1.0, 1.0);
    if (!loaded[2])
        m_palettes[2] = AdjustedCopy(1, 1.0, 1.0);
    m_built = true;

    // Shades between the depth colours for the extra zones of the eight-zone
    // depth shading; a library's own colour for them stays.
    Blend(90, 52, 51, 0.33);
    Blend(91, 52, 51, 0.67);
    Blend(92, 53, 52, 0.5);
    Blend(93, 54, 53, 0.5);

    struct SExtension {
        int index;
        const wchar_t* token;
        uint32_t day, dusk, night;
    };
    static const SExtension kExtensions[] = {
        {94, L"trblk", PaletteRgb(0, 0, 0), PaletteRgb(0, 0, 0), PaletteRgb(0, 0, 0)},
        {95, L"trwht", PaletteRgb(255, 255, 255), PaletteRgb(255, 255, 255), PaletteRgb(255, 255, 255)},
        {96, L"esyld", PaletteRgb(0, 153, 51), PaletteRgb(0, 153, 51), PaletteRgb(0, 153, 51)},
        {97, L"catld", PaletteRgb(89, 167, 5), PaletteRgb(89, 167, 5), PaletteRgb(89, 167, 5)},
        {98, L"nunld", PaletteRgb(216, 239, 177), PaletteRgb(89, 122, 24), PaletteRgb(41, 57, 11)},
        {99, L"bryel", PaletteRgb(255, 255, 0), PaletteRgb(140, 140, 0), PaletteRgb(64, 64, 0)},
        {100, L"tidia", PaletteRgb(200, 0, 255), PaletteRgb(200, 0, 255), PaletteRgb(200, 0, 255)},
    };
    for (const SExtension& e : kExtensions) {
        SetColourTokenName(e.index, e.token);
        // Black and white stay themselves in the day-bright form.
        const bool grey = e.index == 94 || e.index == 95;
        const uint32_t bright = grey ? e.day : PaletteLight(e.day);
        SetColour(e.index, bright, e.day, bright, e.dusk, e.night);
    }

    for (const SOverride& o : m_pending)
        SetColour(o.index, o.colours[0], o.colours[1], o.colours[2], o.colours[3], o.colours[4]);
    m_pending.clear();

    if (m_newColours > 0)
        monitor.Log(2, L"Imported " + qvx::FormatIntegerForLocale(m_newColours) + L" new colours");
}

} // namespace s57
