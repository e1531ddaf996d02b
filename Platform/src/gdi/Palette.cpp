#include <plat/gdi/Palette.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include <algorithm>

namespace plat::gdi {

namespace {

uint32_t DibColour(uint8_t pixel, const LogicalPalette* palette, const uint32_t* rgbTable, DibColours colours)
{
    if (colours == DibColours::RgbColours)
        return rgbTable ? rgbTable[pixel] & 0xFFFFFFu : 0u;
    if (!palette)
        return 0u;
    const PaletteEntry e = palette->Entry(pixel);
    return static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue;
}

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
    Bitmap image(destWidth, destHeight, PixelFormat::Rgb32);
    for (int dy = 0; dy < destHeight; ++dy) {
        const int y0 = static_cast<int>(int64_t {dy} * height / destHeight);
        const int y1 = mode == StretchMode::BlackOnWhite
                           ? std::max(y0 + 1, static_cast<int>(int64_t {dy + 1} * height / destHeight))
                           : y0 + 1;
        uint32_t* row = reinterpret_cast<uint32_t*>(image.Row(dy));
        for (int dx = 0; dx < destWidth; ++dx) {
            const int x0 = static_cast<int>(int64_t {dx} * width / destWidth);
            const int x1 = mode == StretchMode::BlackOnWhite
                               ? std::max(x0 + 1, static_cast<int>(int64_t {dx + 1} * width / destWidth))
                               : x0 + 1;
            uint32_t colour = 0xFFFFFFu;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    colour &= DibColour(pixels[sy * stride + sx], palette, rgbTable, colours);
            row[dx] = colour;
        }
    }
    return DrawRgbRows(graphics, x, y, image);
}

} // namespace plat::gdi
