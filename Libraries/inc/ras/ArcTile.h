// One 128 x 128 tile of a raster chart being drawn: the stored run-length
// code expanded, through the chart's decode table, into 16384 palette slots
// (top row first), with the part beyond the tile's valid size painted in the
// background slot. A tile whose code is damaged, cut short or longer than a
// tile can hold has no image and is drawn white.
//
// Stored code: each byte selects a decode table entry (ArcPal.h); kinds 2, 5
// and 7 take a count from the code: one byte c with its high bit set is
// 257 - c, else two bytes, high byte first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <ras/ArcPal.h>

namespace plat::gdi {
class Bitmap;
class Graphics;
}

namespace ras {

class CArcTile;

// The header of a tile's pixels: 128 wide, 128 rows with the top row first
// (a negative height), 8 bits per pixel, 16 important colours, and a colour
// table of palette slots 0 to 255 in order: a pixel is a slot of the current
// palette of the context it is drawn on.
struct SArcTileBitmapInfo {
    SArcTileBitmapInfo();
    static const SArcTileBitmapInfo& Default();
    int32_t width = 128;
    int32_t height = -128;
    uint16_t bitCount = 8;
    uint32_t coloursImportant = 16;
    std::array<uint16_t, 256> slots {};
};

// Where tiles get their stored bytes and decode table from.
class CArcTileInfo {
public:
    virtual ~CArcTileInfo() = default;
    // The stored bytes of a tile and their length, or null; sets the tile's
    // "from update" flag.
    virtual const uint8_t* TileData(int32_t tileNumber, CArcTile& tile, size_t& length) = 0;
    // The header the tiles are drawn with (the one above unless a source
    // says otherwise).
    virtual const SArcTileBitmapInfo& BitmapInfo() const;

    const CArcPal::DecodeTable* m_decodeTable = nullptr; // operands already palette slots
    uint8_t m_background = 0;                            // the palette slot of white
};

class CArcTile {
public:
    static constexpr int kSize = 128;
    static constexpr int kPixels = kSize * kSize;

    // Sets what to draw where; clears the decoded, has-image and truncated
    // flags (not "from update").
    void Init(int32_t tileNumber, int32_t left, int32_t top, int32_t width, int32_t height, int32_t validColumns,
              int32_t validRows, CArcTileInfo* source);

    // Decodes unless decoded already and not forced; true when it decoded.
    bool Decode(bool force);

    // Draws the tile into its rectangle with the colours of the context's
    // current palette: nothing when the rectangle is not visible; white
    // without an image; 1:1 when the target is a screen surface without
    // scaling and the rectangle is 128 x 128; otherwise by the "ARCS Printing
    // Method" setting (section "Printing", read once, default 1), every method
    // stretching black on white (Palette.h). Methods 2 (a bitmap of the
    // tile), 3 (an RGB bitmap of the rectangle's size, then copied) and 4 (a
    // DIB section) go through bitmaps of their own; on our surfaces every
    // method gives the pixels of method 1.
    void Draw(plat::gdi::Graphics& graphics);
    // The setting as kept (0 until read).
    static int PrintingMethod();
    // The setting is read again at the next scaled draw (a changed setting
    // otherwise takes effect when the process starts again).
    static void ForgetPrintingMethod();

    // Columns (or rows), from the left (top), that hold chart picture; -1
    // without an image. palette: the logical palette the slots refer to.
    int ContentExtent(bool columns, const std::array<CArcPal::SPaletteEntry, 256>& palette);

    bool m_fromUpdate = false;
    bool m_decoded = false;
    bool m_hasImage = false;
    bool m_truncated = false;
    int32_t m_tileNumber = -1;
    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int32_t m_validColumns = 0;
    int32_t m_validRows = 0;
    CArcTileInfo* m_source = nullptr;
    std::unique_ptr<std::array<uint8_t, kPixels>> m_pixels;

private:
    bool Expand(const uint8_t* code, size_t length, const CArcPal::DecodeTable& table);
};

} // namespace ras
