#include <plat/gdi/Palette.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include "NearestColour.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::gdi {

namespace {

// One blit's pixels, row by row: the colour table is expanded once into 32-bit
// colours and the source columns of every destination column are found once,
// so a row costs a look-up per pixel (1:1 and enlarging), or the AND of the
// pixels each destination pixel covers (shrinking black on white).
class CDibRows {
public:
    CDibRows(int destWidth, int destHeight, int width, int height, const uint8_t* pixels, int stride,
             const LogicalPalette* palette, const uint32_t* rgbTable, DibColours colours, StretchMode mode)
        : m_destHeight(destHeight), m_height(height), m_pixels(pixels), m_stride(stride),
          m_blackOnWhite(mode == StretchMode::BlackOnWhite), m_oneToOne(destWidth == width)
    {
        for (int i = 0; i < 256; ++i) {
            if (colours == DibColours::RgbColours)
                m_colours[i] = rgbTable ? rgbTable[i] & 0xFFFFFFu : 0u;
            else if (palette) {
                const PaletteEntry e = palette->Entry(static_cast<size_t>(i));
                m_colours[i] = static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue;
            } else
                m_colours[i] = 0u;
        }
        if (m_oneToOne)
            return;
        m_columns.resize(static_cast<size_t>(destWidth) + 1);
        for (int dx = 0; dx <= destWidth; ++dx)
            m_columns[dx] = static_cast<int>(int64_t {dx} * width / destWidth);
        // Each destination column covers one source column unless shrinking
        // black on white.
        m_singleColumns = !m_blackOnWhite || destWidth >= width;
    }

    // Sets alpha on every colour given from now on (0xFF000000 for the
    // surface's opaque pixels, 0 for an RGB bitmap's).
    void SetAlpha(uint32_t alpha)
    {
        for (uint32_t& c : m_colours)
            c = (c & 0xFFFFFFu) | alpha;
        m_white = 0xFFFFFFu | alpha;
    }

    // The source rows [y0, y1) destination row dy covers.
    void SourceRows(int dy, int& y0, int& y1) const
    {
        y0 = static_cast<int>(int64_t {dy} * m_height / m_destHeight);
        y1 = m_blackOnWhite ? std::max(y0 + 1, static_cast<int>(int64_t {dy + 1} * m_height / m_destHeight)) : y0 + 1;
    }

    // Whether destination row dy covers the source rows of the row above,
    // so that it is that row again.
    bool SameAsRowAbove(int dy) const
    {
        if (dy <= 0)
            return false;
        int y0 = 0, y1 = 0, above0 = 0, above1 = 0;
        SourceRows(dy, y0, y1);
        SourceRows(dy - 1, above0, above1);
        return y0 == above0 && y1 == above1;
    }

    // count pixels of destination row dy from column first.
    void Row(int dy, int first, int count, uint32_t* out) const
    {
        int y0 = 0, y1 = 0;
        SourceRows(dy, y0, y1);
        const uint8_t* source = m_pixels + size_t(y0) * size_t(m_stride);
        if (m_oneToOne && y1 == y0 + 1) {
            source += first;
            for (int i = 0; i < count; ++i)
                out[i] = m_colours[source[i]];
            return;
        }
        if (m_oneToOne) {
            for (int i = 0; i < count; ++i) {
                uint32_t c = m_white;
                for (int sy = y0; sy < y1; ++sy)
                    c &= m_colours[m_pixels[size_t(sy) * size_t(m_stride) + size_t(first + i)]];
                out[i] = c;
            }
            return;
        }
        const int* columns = m_columns.data() + first;
        if (m_singleColumns && y1 == y0 + 1) {
            for (int i = 0; i < count; ++i)
                out[i] = m_colours[source[columns[i]]];
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int x0 = columns[i];
            const int x1 = m_singleColumns ? x0 + 1 : std::max(x0 + 1, columns[i + 1]);
            uint32_t c = m_white;
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* s = m_pixels + size_t(sy) * size_t(m_stride);
                for (int sx = x0; sx < x1; ++sx)
                    c &= m_colours[s[sx]];
            }
            out[i] = c;
        }
    }

private:
    int m_destHeight;
    int m_height;
    const uint8_t* m_pixels;
    int m_stride;
    bool m_blackOnWhite;
    bool m_oneToOne;
    bool m_singleColumns = true;
    uint32_t m_white = 0xFFFFFFu;
    uint32_t m_colours[256];
    std::vector<int> m_columns; // the first source column of each destination column, and the end
};

Status DrawRgbRows(Graphics& graphics, int x, int y, const Bitmap& image)
{
    const InterpolationMode before = graphics.GetInterpolationMode();
    graphics.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    const Status status = graphics.DrawImage(image, x, y, image.Width(), image.Height());
    graphics.SetInterpolationMode(before);
    return status;
}

} // namespace

void LogicalPalette::SetEntries(size_t start, const PaletteEntry* entries, size_t count)
{
    for (size_t i = 0; i < count && start + i < m_entries.size(); ++i)
        m_entries[start + i] = entries[i];
}

size_t LogicalPalette::NearestIndex(uint8_t red, uint8_t green, uint8_t blue) const
{
    const uint32_t rgb = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    return size_t(detail::NearestColourIndex(m_entries.size(), rgb, [&](size_t i) {
        const PaletteEntry& e = m_entries[i];
        return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }));
}

const LogicalPalette* SelectPalette(DeviceContext& dc, const LogicalPalette* palette, bool background)
{
    const LogicalPalette* previous = dc.m_palette;
    dc.m_palette = palette;
    dc.m_backgroundPalette = background;
    return previous;
}

const LogicalPalette* GetCurrentPalette(const DeviceContext& dc)
{
    return dc.m_palette;
}

Status SetDIBitsToDevice(Graphics& graphics, int x, int y, int width, int height, const uint8_t* pixels, int stride,
                         const uint32_t* rgbTable, DibColours colours)
{
    return StretchDIBits(graphics, x, y, width, height, width, height, pixels, stride, rgbTable, colours,
                         StretchMode::ColourOnColour);
}

Status StretchDIBits(Graphics& graphics, int x, int y, int destWidth, int destHeight, int width, int height,
                     const uint8_t* pixels, int stride, const uint32_t* rgbTable, DibColours colours,
                     StretchMode mode)
{
    if (!pixels || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0 || stride < width)
        return Status::InvalidParameter;
    const LogicalPalette* palette = GetCurrentPalette(graphics.GetDeviceContext());
    CDibRows rows(destWidth, destHeight, width, height, pixels, stride, palette, rgbTable, colours, mode);
    // Straight into the surface where the drawing allows it.
    rows.SetAlpha(0xFF000000u);
    const uint32_t* above = nullptr;
    int aboveRow = -1;
    const Status direct =
        graphics.WriteOpaqueRows(x, y, destWidth, destHeight, [&](int dy, int first, int count, uint32_t* out) {
            if (above && aboveRow == dy - 1 && rows.SameAsRowAbove(dy))
                std::memcpy(out, above, size_t(count) * 4);
            else
                rows.Row(dy, first, count, out);
            above = out;
            aboveRow = dy;
        });
    if (direct != Status::NotImplemented)
        return direct;
    // Otherwise through an RGB bitmap of the destination's size.
    rows.SetAlpha(0u);
    Bitmap image(destWidth, destHeight, PixelFormat::Rgb32);
    if (image.GetStatus() != Status::Ok)
        return image.GetStatus();
    for (int dy = 0; dy < destHeight; ++dy) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.Row(dy));
        if (rows.SameAsRowAbove(dy))
            std::memcpy(row, image.Row(dy - 1), size_t(destWidth) * 4);
        else
            rows.Row(dy, 0, destWidth, row);
    }
    return DrawRgbRows(graphics, x, y, image);
}

} // namespace plat::gdi
