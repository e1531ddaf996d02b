/*
 * Expands a run-length coded chart tile into 8-bit palette slots and paints it. Init places the
 * tile and resets its state; Draw and ContentExtent call Decode when they first need the pixels,
 * which are then kept. The tile's source supplies the code bytes, the decode table, the background
 * slot and the colour table. Draw copies the tile unscaled when the target allows it and otherwise
 * stretches it by a method chosen in the profile, whose number is cached in one variable for all
 * tiles.
 */
#include <ras/ArcTile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <plat/MfcException.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Matrix.h>
#include <plat/gdi/Palette.h>
#include <qvx/ProfilePrivate.h>

namespace ras {

namespace {

int g_arcTilePrintingMethod = 0; // 0: not read yet

int ArcTileReadPrintingMethod()
{
    // A positive value is served from the cache; zero or a negative one leads to another read of
    // the profile.
    if (g_arcTilePrintingMethod <= 0) {
        const int value = qvx::CProfilePrivate(L"Printing").GetInt(L"ARCS Printing Method", 1, true);
        // Zero is reserved for "not read yet", so a setting of 0 is kept as method 1.
        g_arcTilePrintingMethod = value == 0 ? 1 : value;
    }
    // The sign is dropped for the choice of method: -3 selects method 3.
    return std::abs(g_arcTilePrintingMethod);
}

// The target's current palette as an RGB colour table (0x00RRGGBB by slot).
std::array<uint32_t, 256> ArcTileRgbTable(const plat::gdi::DeviceContext& dc)
{
    // Without a palette the table stays zero, which is black for each slot.
    std::array<uint32_t, 256> rgb {};
    if (const plat::gdi::LogicalPalette* palette = plat::gdi::GetCurrentPalette(dc))
        for (size_t i = 0; i < rgb.size(); ++i) {
            const plat::gdi::PaletteEntry e = palette->Entry(i);
            rgb[i] = static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue;
        }
    return rgb;
}

} // namespace

SArcTileBitmapInfo::SArcTileBitmapInfo()
{
    // Maps each slot to itself, which Draw recognises and then skips its remapping pass.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = static_cast<uint16_t>(i);
}

const SArcTileBitmapInfo& SArcTileBitmapInfo::Default()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SArcTileBitmapInfo info;
    return info;
}

const SArcTileBitmapInfo& CArcTileInfo::BitmapInfo() const
{
    return SArcTileBitmapInfo::Default();
}

int CArcTile::PrintingMethod()
{
    // Gives the cached number without reading the profile, so it is 0 until a stretched drawing
    // has needed it.
    return g_arcTilePrintingMethod;
}

void CArcTile::ForgetPrintingMethod()
{
    g_arcTilePrintingMethod = 0;
}

void CArcTile::Draw(plat::gdi::Graphics& graphics)
{
    using namespace plat::gdi;
    const int width = m_right - m_left;
    const int height = m_bottom - m_top;
    const RectF rect {static_cast<float>(m_left), static_cast<float>(m_top), static_cast<float>(width),
                      static_cast<float>(height)};
    // Tested before decoding, so that a tile outside the visible area costs no expansion.
    if (width <= 0 || height <= 0 || !graphics.IsVisible(rect))
        return;
    if (!m_decoded)
        Decode(false);
    if (!m_hasImage) {
        graphics.FillRectangle(SolidBrush(0xFFFFFFFF), rect);
        return;
    }
    // The pixels as the source's header describes them: slots through its
    // colour table, rows top first.
    const SArcTileBitmapInfo& info = m_source ? m_source->BitmapInfo() : SArcTileBitmapInfo::Default();
    // Filled only when the colour table is not the identity; otherwise the decoded buffer is drawn
    // directly.
    std::array<uint8_t, kPixels> slotted;
    const uint8_t* pixels = m_pixels->data();
    // A DIB header marks rows stored top first by a negative height, hence -kSize.
    if (info.width != kSize || info.height != -kSize) {
        graphics.FillRectangle(SolidBrush(0xFFFFFFFF), rect); // no other layout is written
        return;
    }
    // The first slot that differs triggers one pass over the whole tile. That pass applies the
    // full table, so the loop then ends.
    for (size_t i = 0; i < info.slots.size(); ++i)
        if (info.slots[i] != i) {
            for (size_t p = 0; p < slotted.size(); ++p)
                slotted[p] = static_cast<uint8_t>(info.slots[pixels[p]]);
            pixels = slotted.data();
            break;
        }
    const Matrix world = graphics.GetTransform();
    const double* m = world.Elements();
    // Only the scaling and rotation part has to be the identity; the offsets in the remaining
    // elements may have any value.
    const bool translationOnly = m[0] == 1.0 && m[1] == 0.0 && m[2] == 0.0 && m[3] == 1.0;
    DeviceContext& target = graphics.GetDeviceContext();
    // The unscaled copy is right only if one tile pixel is one device pixel, hence the tests of
    // page unit, transform and size.
    if (!target.IsPrinting() && translationOnly && graphics.GetPageUnit() == Unit::Pixel && width == kSize &&
        height == kSize) {
        SetDIBitsToDevice(graphics, m_left, m_top, kSize, kSize, pixels, kSize, nullptr, DibColours::PaletteColours);
        return;
    }
    switch (ArcTileReadPrintingMethod()) {
    case 2: {
        // A bitmap of the tile's size holding the slots, stretched from there.
        Bitmap tile(kSize, kSize, PixelFormat::Indexed8);
        // Copied row by row because the bitmap's stride need not equal kSize.
        for (int row = 0; row < kSize; ++row)
            std::memcpy(tile.Row(row), pixels + row * kSize, kSize);
        StretchDIBits(graphics, m_left, m_top, width, height, kSize, kSize, tile.Scan0(), tile.Stride(), nullptr,
                      DibColours::PaletteColours, StretchMode::BlackOnWhite);
        break;
    }
    case 3: {
        // Stretched into an RGB bitmap of the rectangle's size with the
        // target's palette, then copied onto the rectangle.
        const std::array<uint32_t, 256> rgb = ArcTileRgbTable(target);
        Bitmap copy(width, height, PixelFormat::Rgb32);
        if (copy.GetStatus() != Status::Ok)
            break;
        {
            // The memory context lives in its own block, so it is gone before the bitmap is drawn
            // as an image.
            auto memory = DeviceContext::ForBitmap(copy);
            if (!memory)
                break;
            SelectPalette(*memory, GetCurrentPalette(target), false);
            Graphics inMemory(*memory);
            StretchDIBits(inMemory, 0, 0, width, height, kSize, kSize, pixels, kSize, rgb.data(),
                          DibColours::RgbColours, StretchMode::BlackOnWhite);
            // Both flushes finish pending drawing into the bitmap before DrawImage reads it.
            inMemory.Flush();
            memory->Flush();
        }
        // The mode belongs to the caller's graphics, so it is put back after the copy. Nearest
        // neighbour keeps neighbouring chart colours from blending.
        const InterpolationMode before = graphics.GetInterpolationMode();
        graphics.SetInterpolationMode(InterpolationMode::NearestNeighbor);
        graphics.DrawImage(copy, m_left, m_top, width, height);
        graphics.SetInterpolationMode(before);
        break;
    }
    case 4: {
        // An 8-bit DIB section with the target's palette as its colours,
        // rows padded to 4 bytes, stretched from there.
        const std::array<uint32_t, 256> rgb = ArcTileRgbTable(target);
        const auto section = Bitmap::CreateDibSection(kSize, kSize, 8);
        if (!section || section->GetStatus() != Status::Ok)
            break;
        // The section's own palette needs opaque alpha, while the table passed to StretchDIBits
        // keeps a zero high byte. That is why the alpha is set on this copy.
        section->Palette().assign(rgb.begin(), rgb.end());
        for (ARGB& c : section->Palette())
            c |= 0xFF000000u;
        for (int row = 0; row < kSize; ++row)
            std::memcpy(section->Row(row), pixels + row * kSize, kSize);
        StretchDIBits(graphics, m_left, m_top, width, height, kSize, kSize, section->Scan0(), section->Stride(),
                      rgb.data(), DibColours::RgbColours, StretchMode::BlackOnWhite);
        break;
    }
    default:
        // 1, and any value without a method of its own.
        StretchDIBits(graphics, m_left, m_top, width, height, kSize, kSize, pixels, kSize, nullptr,
                      DibColours::PaletteColours, StretchMode::BlackOnWhite);
        break;
    }
}

void CArcTile::Init(int32_t tileNumber, int32_t left, int32_t top, int32_t width, int32_t height,
                    int32_t validColumns, int32_t validRows, CArcTileInfo* source)
{
    m_tileNumber = tileNumber;
    m_left = left;
    m_top = top;
    // Right and bottom are exclusive: left 100 and width 50 give right 150, and Draw gets the
    // width back by subtraction.
    m_right = left + width;
    m_bottom = top + height;
    m_validColumns = validColumns;
    m_validRows = validRows;
    m_source = source;
    // The pixel buffer is kept for reuse; these flags stop its old contents from being shown
    // before the next Decode.
    m_decoded = false;
    m_hasImage = false;
    m_truncated = false;
}

bool CArcTile::Decode(bool force)
{
    // The result says whether decoding ran, not whether it worked; m_hasImage tells that.
    if (m_decoded && !force)
        return false;
    // Set before the work starts, so a tile that fails is not tried again at each drawing unless
    // forced.
    m_decoded = true;
    m_truncated = false;
    if (!m_pixels)
        m_pixels = std::make_unique<std::array<uint8_t, kPixels>>();
    // A negative number counts as having an image without asking the source for code.
    if (m_tileNumber < 0) {
        m_hasImage = true;
    } else {
        // A source that cannot give the bytes (a number beyond its index)
        // raises a framework exception: the tile has no image.
        try {
            size_t length = 0;
            const uint8_t* code = m_source ? m_source->TileData(m_tileNumber, *this, length) : nullptr;
            const CArcPal::DecodeTable* table = m_source ? m_source->m_decodeTable : nullptr;
            // Expand indexes the table with any byte value, so it must have exactly 256 entries.
            m_hasImage = code && table && table->size() == 256 && Expand(code, length, *table);
        } catch (const plat::mfc::CException&) {
            m_hasImage = false;
        }
    }
    if (m_hasImage) {
        const uint8_t background = m_source ? m_source->m_background : 0;
        // Clamping keeps the fills below inside the buffer and their lengths from going negative.
        const int columns = std::clamp(m_validColumns, 0, kSize);
        const int rows = std::clamp(m_validRows, 0, kSize);
        uint8_t* pixels = m_pixels->data();
        // With 200 valid columns, each valid row gets the background from column 200 to its end.
        // The rows below are then filled whole.
        if (columns < kSize)
            for (int row = 0; row < rows; ++row)
                std::memset(pixels + row * kSize + columns, background, static_cast<size_t>(kSize - columns));
        if (rows < kSize)
            std::memset(pixels + rows * kSize, background, static_cast<size_t>((kSize - rows) * kSize));
    }
    return true;
}

// The stored length is known: a code that ends before the tile is full, or
// is longer than a tile could ever need, gives no image.
bool CArcTile::Expand(const uint8_t* code, size_t length, const CArcPal::DecodeTable& table)
{
    if (length > static_cast<size_t>(kPixels))
        return false;
    uint8_t* pixels = m_pixels->data();
    // The read position in the code is "at" and the write position in the tile is "j"; neither
    // moves back.
    size_t at = 0;
    int j = 0;
    const auto run = [&](uint8_t value, int count) {
        // A run is cut to the space left: with 10 pixels to go, a run of 25 writes 10 and sets
        // m_truncated, but the image still counts.
        const int n = std::min(count, kPixels - j);
        if (n < count)
            m_truncated = true;
        if (n > 0)
            std::memset(pixels + j, value, static_cast<size_t>(n));
        j += std::max(n, 0);
    };
    const auto pixel = [&](uint8_t value) {
        if (j < kPixels)
            pixels[j++] = value;
        else
            m_truncated = true;
    };
    const auto count = [&](int& value) {
        if (at >= length)
            return false;
        const uint8_t c = code[at++];
        // With the high bit set, one byte holds a short count: 0xFF is 2 and 0x80 is 129.
        // Otherwise two bytes hold it, high byte first: 0x01 0x2C is 300.
        if (c & 0x80) {
            value = 257 - c;
            return true;
        }
        if (at >= length)
            return false;
        value = c << 8 | code[at++];
        return true;
    };
    while (j < kPixels) {
        if (at >= length)
            return false;
        // Each turn takes at least one code byte, so the loop ends even when an entry writes
        // nothing.
        const std::vector<uint8_t>& e = table[code[at++]];
        // The entry must be as long as its kind requires before the cases below read its operands.
        if (e.empty() || e.size() < CArcPal::DecodeEntrySize(e[0])) {
            m_truncated = true;
            return false;
        }
        int n = 0;
        switch (e[0]) {
        // Counts stored in the table have their low byte first, unlike those in the code: 0x2C
        // 0x01 is 300.
        case 1: run(e[1], e[2] | e[3] << 8); break;
        case 2:
            if (!count(n))
                return false;
            run(e[1], n);
            break;
        case 3:
            pixel(e[1]);
            pixel(e[2]);
            break;
        case 4:
            run(e[1], e[2] | e[3] << 8);
            pixel(e[4]);
            break;
        case 5:
            if (!count(n))
                return false;
            run(e[1], n);
            pixel(e[2]);
            break;
        case 6:
            pixel(e[1]);
            pixel(e[2]);
            pixel(e[3]);
            break;
        case 7:
            // Repeats the kSize pixels just before the write position, so one full row must exist
            // behind it and one must fit ahead. Source and destination lie exactly one row apart
            // and do not overlap, as memcpy requires.
            if (j >= kSize && j <= kPixels - kSize) {
                if (at >= length)
                    return false;
                int rows = code[at++];
                const int left = (kPixels - j) / kSize;
                if (rows > left) {
                    m_truncated = true;
                    rows = left;
                }
                for (int r = 0; r < rows; ++r) {
                    std::memcpy(pixels + j, pixels + j - kSize, kSize);
                    j += kSize;
                }
            }
            break;
        default: m_truncated = true; return false;
        }
    }
    return true;
}

// Scans lines from the far edge inward and returns the number of lines up to the last one with
// content, 0 for none and -1 without an image. The lines are columns or rows as the flag says.
int CArcTile::ContentExtent(bool columns, const std::array<CArcPal::SPaletteEntry, 256>& palette)
{
    if (!m_decoded)
        Decode(false);
    if (!m_hasImage)
        return -1;
    const uint8_t* pixels = m_pixels->data();
    int previous = static_cast<uint8_t>(~pixels[kPixels - 1]);
    int greyLine = -1;
    for (int i = kSize - 1; i >= 0; --i) {
        for (int k = 0; k < kSize; ++k) {
            const uint8_t p = columns ? pixels[k * kSize + i] : pixels[i * kSize + k];
            // A pixel equal to the one before it would give the same answer, so the palette is
            // looked up only at changes.
            if (p == previous)
                continue;
            previous = p;
            const CArcPal::SPaletteEntry& e = palette[p];
            // Greys up to 64 do not count as content: (64,64,64) goes on, while (65,65,65) or
            // (10,10,12) ends the scan here.
            if (e.red > 64 || e.green != e.red || e.blue != e.red)
                return i + 1;
            if (e.red > 1 && greyLine < 0)
                greyLine = i;
        }
        if (greyLine >= 0 && i < greyLine - 2)
            return i + 1;
    }
    return 0;
}

} // namespace ras
