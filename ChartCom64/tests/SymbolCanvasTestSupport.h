// A white image to draw symbols on, with a surface over a colour table, and
// the draft library's DAY colours as such a table.
#pragma once

#include "PresLibSymbolsTestSupport.h"

#include "preslib/PaletteDB.h"

#include <gdix/DrawSurface.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace s57test {

constexpr plat::gdi::ARGB kCanvasWhite = 0xFFFFFFFFu;

// The draft's DAY palette as 0x00RRGGBB entries.
inline const std::array<uint32_t, 256>& DraftDayColours()
{
    static const std::array<uint32_t, 256> day = [] {
        const std::string dai = ReadDraftText();
        s57::CPaletteDB palettes;
        qvx::CProgressMonitor monitor;
        palettes.Build(dai.data(), dai.size(), monitor);
        std::array<uint32_t, 256> table{};
        for (size_t k = 0; k < 256; ++k) {
            const uint32_t bgr = palettes.GetPalette(1).Colour(k);
            table[k] = (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
        }
        return table;
    }();
    return day;
}

// A white image with a surface whose table maps entry 5 to red and 9 to
// blue, unless a table is given.
struct SCanvas {
    std::unique_ptr<plat::gdi::DeviceContext> dc;
    std::unique_ptr<plat::gdi::Graphics> graphics;
    std::array<uint32_t, 256> table{};
    std::unique_ptr<CDrawSurface> surface;

    SCanvas(int width, int height, const std::array<uint32_t, 256>* colours = nullptr)
        : dc(plat::gdi::DeviceContext::CreateImage(width, height)),
          graphics(std::make_unique<plat::gdi::Graphics>(*dc))
    {
        if (colours) {
            table = *colours;
        } else {
            table[5] = 0xFF0000;
            table[9] = 0x0000FF;
        }
        graphics->Clear(kCanvasWhite);
        surface = std::make_unique<CDrawSurface>(graphics.get(), table.data(), 1, 255);
    }

    std::unique_ptr<plat::gdi::Bitmap> Snapshot()
    {
        graphics->Flush();
        return dc->Snapshot();
    }

    plat::gdi::ARGB At(int x, int y)
    {
        plat::gdi::ARGB c = 0;
        Snapshot()->GetPixel(x, y, c);
        return c;
    }

    // The pixels that are not white, for which the test holds.
    int Count(const std::function<bool(int x, int y)>& where)
    {
        auto snap = Snapshot();
        int n = 0;
        for (int y = 0; y < snap->Height(); ++y)
            for (int x = 0; x < snap->Width(); ++x) {
                plat::gdi::ARGB c = 0;
                snap->GetPixel(x, y, c);
                n += c != kCanvasWhite && where(x, y);
            }
        return n;
    }
};

} // namespace s57test
