/*
 * Checks logical palettes alone, then selected into a device context, then as the colour source
 * for 8-bit pixels. Two helpers supply a fixed four-colour palette and a fixed 8 x 8 index
 * pattern, so the expected colours can be worked out by hand. The drawing test sends the pattern
 * through a Graphics, flushes, and reads single pixels back from the context. The last test draws
 * nothing: it holds two nearest-colour searches to the same answers.
 */
#include <plat/gdi/Palette.h>

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include "GdiTestMain.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::gdi;

namespace {

// Slot 0 white, 1 black, 2 red, 3 a dark blue.
LogicalPalette FourColours()
{
    const PaletteEntry entries[4] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {200, 20, 20, PC_NOCOLLAPSE}, {0, 0, 90, 0}};
    return LogicalPalette(entries, 4);
}

// 8 x 8 pixels of slot 0 with slot 1 in column 3 and slot 2 in the bottom-right 4 x 4.
std::vector<uint8_t> Pixels()
{
    // The line in column 3 and the block from column 4 on don't overlap, so neither overwrites the
    // other. Row 0 reads 0 0 0 1 0 0 0 0 and row 5 reads 0 0 0 1 2 2 2 2.
    std::vector<uint8_t> p(64, 0);
    for (int y = 0; y < 8; ++y) {
        p[static_cast<size_t>(y * 8 + 3)] = 1;
        for (int x = 4; x < 8; ++x)
            if (y >= 4)
                p[static_cast<size_t>(y * 8 + x)] = 2;
    }
    return p;
}

// The mask drops the top byte, so expected values are plain 0xRRGGBB: slot 2 (200, 20, 20)
// compares as 0xC81414.
uint32_t Rgb(const DeviceContext& dc, int x, int y)
{
    return gdi_test::PixelAt(dc, x, y) & 0xFFFFFFu;
}

} // namespace

TEST(GdiPalette, EntriesReadBackAndSelectionHandsThePreviousBack)
{
    LogicalPalette palette = FourColours();
    EXPECT_EQ(palette.Count(), 4u);
    EXPECT_EQ(palette.Entry(2), (PaletteEntry {200, 20, 20, PC_NOCOLLAPSE}));
    EXPECT_EQ(palette.Entry(9), PaletteEntry {}) << "beyond the palette: black";
    const PaletteEntry replaced {1, 2, 3, 0};
    palette.SetEntries(3, &replaced, 1);
    EXPECT_EQ(palette.Entry(3), replaced);

    auto dc = DeviceContext::CreateImage(4, 4);
    const LogicalPalette other = FourColours();
    // Selections are compared by address, not content: null at first, then the very pointer
    // selected before.
    EXPECT_EQ(SelectPalette(*dc, &palette, false), nullptr);
    EXPECT_EQ(SelectPalette(*dc, &other, true), &palette);
    EXPECT_EQ(GetCurrentPalette(*dc), &other);
}

TEST(GdiPalette, EightBitPixelsOneToOneAndStretched)
{
    const LogicalPalette palette = FourColours();
    const std::vector<uint8_t> pixels = Pixels();
    // Slot 0 is green here but white in the palette, so mixing up the two colour sources would
    // show.
    const uint32_t rgbTable[256] = {0x00FF00, 0x0000FF, 0x808080};

    struct Row {
        const char* why;
        DibColours colours;
        int size;
        StretchMode mode;
        int x, y;
        uint32_t expected;
    };
    // Halving to 4 makes target column 1 from source columns 2 (white) and 3 (black): BlackOnWhite
    // must keep the black, ColourOnColour the white. Doubling to 16 takes target (7, 15) from
    // source (3, 7), the line, and (8, 15) from (4, 7), the block.
    const Row rows[] = {
        {"palette colours 1:1, the line", DibColours::PaletteColours, 8, StretchMode::ColourOnColour, 3, 0, 0x000000},
        {"palette colours 1:1, the block", DibColours::PaletteColours, 8, StretchMode::ColourOnColour, 6, 6, 0xC81414},
        {"RGB colours 1:1", DibColours::RgbColours, 8, StretchMode::ColourOnColour, 0, 0, 0x00FF00},
        {"shrunk black on white: the line survives", DibColours::PaletteColours, 4, StretchMode::BlackOnWhite, 1, 0,
         0x000000},
        {"shrunk colour on colour: the line is lost", DibColours::PaletteColours, 4, StretchMode::ColourOnColour, 1, 0,
         0xFFFFFF},
        {"enlarged: nearest neighbour", DibColours::PaletteColours, 16, StretchMode::BlackOnWhite, 7, 15, 0x000000},
        {"enlarged beside the line", DibColours::PaletteColours, 16, StretchMode::BlackOnWhite, 8, 15, 0xC81414},
    };
    for (const Row& row : rows) {
        auto dc = DeviceContext::CreateImage(20, 20);
        SelectPalette(*dc, &palette, false);
        Graphics g(*dc);
        const Status status = row.size == 8
                                  ? SetDIBitsToDevice(g, 0, 0, 8, 8, pixels.data(), 8, rgbTable, row.colours)
                                  : StretchDIBits(g, 0, 0, row.size, row.size, 8, 8, pixels.data(), 8, rgbTable,
                                                  row.colours, row.mode);
        ASSERT_EQ(status, Status::Ok) << row.why;
        g.Flush();
        EXPECT_EQ(Rgb(*dc, row.x, row.y), row.expected) << row.why;
        EXPECT_EQ(Rgb(*dc, 19, 19), 0xFFFFFFu) << row.why << ": nothing beyond the destination";
    }

    // This context has had no palette selected, so even slot 0, white in FourColours, must come
    // out black. The null colour table is accepted because PaletteColours doesn't need one.
    auto dc = DeviceContext::CreateImage(8, 8);
    Graphics g(*dc);
    EXPECT_EQ(SetDIBitsToDevice(g, 0, 0, 8, 8, pixels.data(), 8, nullptr, DibColours::PaletteColours), Status::Ok);
    g.Flush();
    EXPECT_EQ(Rgb(*dc, 0, 0), 0u) << "no palette selected: black";
    EXPECT_EQ(StretchDIBits(g, 0, 0, 0, 4, 8, 8, pixels.data(), 8, nullptr, DibColours::PaletteColours,
                            StretchMode::BlackOnWhite),
              Status::InvalidParameter);
}

TEST(GdiPalette, NearestIndexIsTheColourTablesRule)
{
    // Slot 4 repeats white: ties go to the lowest slot.
    const PaletteEntry entries[5] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {200, 20, 20, 0}, {0, 0, 90, 0}, {255, 255, 255, 0}};
    const LogicalPalette palette(entries, 5);
    std::vector<ARGB> table;
    for (const PaletteEntry& e : entries)
        table.push_back(MakeARGB(255, e.red, e.green, e.blue));
    // The last two rows straddle the midpoint between black and the dark blue of 90: 44 is 44 from
    // black and 46 from blue, so slot 1; 46 is the reverse, so slot 3.
    struct Row { uint8_t r, g, b; size_t slot; };
    const Row rows[] = {
        {255, 255, 255, 0}, {250, 240, 250, 0}, {0, 0, 0, 1}, {180, 0, 0, 2}, {0, 0, 60, 3}, {0, 0, 44, 1}, {0, 0, 46, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(palette.NearestIndex(r.r, r.g, r.b), r.slot) << int(r.r) << "," << int(r.g) << "," << int(r.b);
        EXPECT_EQ(size_t(NearestPaletteIndex(table, MakeARGB(255, r.r, r.g, r.b))), r.slot);
    }
    EXPECT_EQ(LogicalPalette(entries, 0).NearestIndex(1, 2, 3), 0u);
}
