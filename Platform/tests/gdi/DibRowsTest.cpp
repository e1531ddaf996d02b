// 8-bit blits drawn row by row, straight into the surface where the drawing
// allows it, against the blit drawn as it was first written: every
// destination pixel worked out on its own into an RGB bitmap of the
// destination's size, which is then drawn as an image. The two must leave
// the same words in the surface, whatever the scale, the colours, the
// clip, the transform and the place.
#include <plat/gdi/Palette.h>

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace plat::gdi;

namespace {

// The blit as first written: per destination pixel, the AND of the source
// pixels it covers (black on white) or the one at its corner.
Status ReferenceStretch(Graphics& graphics, int x, int y, int destWidth, int destHeight, int width, int height,
                        const uint8_t* pixels, int stride, const uint32_t* rgbTable, DibColours colours,
                        StretchMode mode)
{
    const LogicalPalette* palette = GetCurrentPalette(graphics.GetDeviceContext());
    const auto colour = [&](uint8_t pixel) -> uint32_t {
        if (colours == DibColours::RgbColours)
            return rgbTable ? rgbTable[pixel] & 0xFFFFFFu : 0u;
        if (!palette)
            return 0u;
        const PaletteEntry e = palette->Entry(pixel);
        return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    };
    Bitmap image(destWidth, destHeight, PixelFormat::Rgb32);
    for (int dy = 0; dy < destHeight; ++dy) {
        const int y0 = int(int64_t {dy} * height / destHeight);
        const int y1 = mode == StretchMode::BlackOnWhite ? std::max(y0 + 1, int(int64_t {dy + 1} * height / destHeight))
                                                         : y0 + 1;
        uint32_t* row = reinterpret_cast<uint32_t*>(image.Row(dy));
        for (int dx = 0; dx < destWidth; ++dx) {
            const int x0 = int(int64_t {dx} * width / destWidth);
            const int x1 = mode == StretchMode::BlackOnWhite ? std::max(x0 + 1, int(int64_t {dx + 1} * width / destWidth))
                                                             : x0 + 1;
            uint32_t c = 0xFFFFFFu;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    c &= colour(pixels[sy * stride + sx]);
            row[dx] = c;
        }
    }
    const InterpolationMode before = graphics.GetInterpolationMode();
    graphics.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    const Status status = graphics.DrawImage(image, x, y, destWidth, destHeight);
    graphics.SetInterpolationMode(before);
    return status;
}

// The surface's words, the unused byte of a 24-bit surface included.
std::vector<uint32_t> Words(const DeviceContext& dc)
{
    cairo_surface_t* s = dc.Surface();
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    std::vector<uint32_t> words(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(words.data() + size_t(y) * size_t(w), data + size_t(y) * size_t(stride), size_t(w) * 4);
    return words;
}

// 37 x 29 source pixels (stride 40) of 12 slots with thin lines, so that
// shrinking black on white has dark pixels to keep.
std::vector<uint8_t> SourcePixels()
{
    std::vector<uint8_t> p(size_t(40) * 29, 0);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 40; ++x)
            p[size_t(y) * 40 + size_t(x)] = x % 9 == 4 || y % 7 == 3 ? 1 : uint8_t(2 + (x / 5 + y / 4 * 3) % 10);
    return p;
}

LogicalPalette TwelveSlots()
{
    std::vector<PaletteEntry> e;
    e.push_back({250, 250, 245, 0});
    e.push_back({10, 10, 10, 0});
    for (int i = 0; i < 10; ++i)
        e.push_back({uint8_t(30 + 21 * i), uint8_t(200 - 17 * i), uint8_t((90 + 53 * i) % 256), 0});
    return LogicalPalette(e.data(), e.size() - 2); // slots 10 and 11 beyond the palette: black
}

std::vector<uint32_t> RgbTable()
{
    std::vector<uint32_t> t(256);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = 0xAB000000u | uint32_t(i * 0x0A1B2Cu & 0xFFFFFFu); // the top byte is not a colour
    t[0] = 0xFFF0F0E0u;
    t[1] = 0x00202020u;
    return t;
}

enum class ClipKind { None, Rectangle, FractionalRectangle, Ellipse, Excluded };

struct SBlitCase {
    int destWidth, destHeight;
    StretchMode mode;
};

// Draws the blit both ways on two surfaces prepared alike and compares them.
void ExpectSameAsReference(bool bitmapSurface, ClipKind clip, float tx, float ty, int x, int y,
                           const SBlitCase& blit, DibColours colours, const std::string& label)
{
    const std::vector<uint8_t> pixels = SourcePixels();
    const LogicalPalette palette = TwelveSlots();
    const std::vector<uint32_t> rgb = RgbTable();
    Bitmap backing[2] = {Bitmap(90, 70, PixelFormat::Argb32), Bitmap(90, 70, PixelFormat::Argb32)};
    std::vector<uint32_t> words[2];
    for (int way = 0; way < 2; ++way) {
        auto dc = bitmapSurface ? DeviceContext::ForBitmap(backing[way]) : DeviceContext::CreateImage(90, 70);
        ASSERT_TRUE(dc);
        SelectPalette(*dc, &palette, false);
        {
            Graphics g(*dc);
            g.Clear(0x80336699u); // a background the blit must cover exactly where it lands
            g.TranslateTransform(tx, ty);
            switch (clip) {
            case ClipKind::None: break;
            case ClipKind::Rectangle: g.SetClip(Rect {3, -2, 51, 40}); break;
            case ClipKind::FractionalRectangle: g.SetClip(RectF {3.5f, 2.25f, 40.0f, 31.5f}); break;
            case ClipKind::Ellipse: {
                GraphicsPath path;
                path.AddEllipse(RectF {0, 0, 60, 44});
                g.SetClip(path);
                break;
            }
            case ClipKind::Excluded:
                g.SetClip(Rect {0, 0, 70, 60});
                g.ExcludeClip(RectF {10, 8, 12, 9});
                break;
            }
            const uint32_t* table = colours == DibColours::RgbColours ? rgb.data() : nullptr;
            const Status s = way == 0 ? StretchDIBits(g, x, y, blit.destWidth, blit.destHeight, 37, 29, pixels.data(),
                                                      40, table, colours, blit.mode)
                                      : ReferenceStretch(g, x, y, blit.destWidth, blit.destHeight, 37, 29,
                                                         pixels.data(), 40, table, colours, blit.mode);
            ASSERT_EQ(s, Status::Ok) << label;
            g.Flush();
        }
        words[way] = Words(*dc);
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < words[0].size(); ++i)
        if (words[0][i] != words[1][i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << label << ": first at (" << first % 90 << ", " << first / 90 << "): "
                             << std::hex << words[0][first] << " drawn, " << words[1][first] << " expected";
}

} // namespace

TEST(GdiDibRows, EveryScaleClipAndTransformLeavesThePixelsOfThePerPixelBlit)
{
    const SBlitCase blits[] = {
        {37, 29, StretchMode::ColourOnColour}, // 1:1
        {37, 29, StretchMode::BlackOnWhite},
        {74, 58, StretchMode::BlackOnWhite},   // 2 x
        {111, 87, StretchMode::ColourOnColour}, // 3 x, beyond the surface
        {37, 58, StretchMode::BlackOnWhite},   // 1 x 2
        {18, 14, StretchMode::BlackOnWhite},   // about 1/2: blocks of 2 and 3
        {9, 7, StretchMode::BlackOnWhite},     // about 1/4
        {12, 9, StretchMode::ColourOnColour},  // shrunk, one pixel each
        {50, 23, StretchMode::BlackOnWhite},   // larger across, smaller down
        {1, 1, StretchMode::BlackOnWhite},
    };
    struct SPlace {
        float tx, ty;
        int x, y;
    };
    const SPlace places[] = {{0, 0, 0, 0}, {-3, 5, 7, -4}, {0, 0, -11, 13}, {0.5f, 0, 2, 2}};
    const ClipKind clips[] = {ClipKind::None, ClipKind::Rectangle, ClipKind::FractionalRectangle, ClipKind::Ellipse,
                              ClipKind::Excluded};
    for (const bool bitmapSurface : {false, true})
        for (const SBlitCase& blit : blits)
            for (const SPlace& place : places)
                for (const ClipKind clip : clips)
                    for (const DibColours colours : {DibColours::PaletteColours, DibColours::RgbColours})
                        ExpectSameAsReference(bitmapSurface, clip, place.tx, place.ty, place.x, place.y, blit,
                                              colours,
                                              std::string(bitmapSurface ? "bitmap " : "image ") +
                                                  std::to_string(blit.destWidth) + "x" +
                                                  std::to_string(blit.destHeight) + " mode " +
                                                  std::to_string(int(blit.mode)) + " at " + std::to_string(place.x) +
                                                  "," + std::to_string(place.y) + " moved " +
                                                  std::to_string(place.tx) + " clip " + std::to_string(int(clip)) +
                                                  (colours == DibColours::RgbColours ? " rgb" : " palette"));
}

// The direct write is taken only where it leaves what the image would: a
// whole-pixel translation on an image surface, clipped by nothing or by
// whole-pixel rectangles.
TEST(GdiDibRows, StraightIntoTheSurfaceOnlyForWholePixelTranslationsAndRectangleClips)
{
    auto dc = DeviceContext::CreateImage(20, 10);
    const auto write = [](Graphics& g, int& rows) {
        rows = 0;
        return g.WriteOpaqueRows(-2, 1, 8, 4, [&](int, int, int count, uint32_t* out) {
            ++rows;
            for (int i = 0; i < count; ++i)
                out[i] = 0xFF00FF00u;
        });
    };
    int rows = 0;
    {
        Graphics g(*dc);
        EXPECT_EQ(write(g, rows), Status::Ok);
        EXPECT_EQ(rows, 4);
        g.TranslateTransform(3, 2);
        g.SetClip(Rect {0, 0, 4, 3}); // device rows 2 to 4; the image lands on rows 3 to 6
        EXPECT_EQ(write(g, rows), Status::Ok);
        EXPECT_EQ(rows, 2);
        g.SetClip(Rect {30, 0, 4, 2}); // beside the surface: nothing to write
        EXPECT_EQ(write(g, rows), Status::Ok);
        EXPECT_EQ(rows, 0);
        g.ResetClip();
        g.TranslateTransform(0.5f, 0);
        EXPECT_EQ(write(g, rows), Status::NotImplemented);
        g.ResetTransform();
        g.ScaleTransform(2, 2);
        EXPECT_EQ(write(g, rows), Status::NotImplemented);
        g.ResetTransform();
        g.SetClip(RectF {0.5f, 0, 4, 4});
        EXPECT_EQ(write(g, rows), Status::NotImplemented);
        g.SetClip(Rect {0, 0, 10, 10});
        g.ExcludeClip(RectF {1, 1, 2, 2});
        EXPECT_EQ(write(g, rows), Status::NotImplemented);
        EXPECT_EQ(rows, 0) << "nothing written where the image is drawn";
    }
    const std::string pdf = (std::filesystem::temp_directory_path() / "qv_dibrows_test.pdf").string();
    {
        auto printer = DeviceContext::CreatePdf(pdf, 100, 100);
        ASSERT_TRUE(printer);
        Graphics g(*printer);
        EXPECT_EQ(write(g, rows), Status::NotImplemented);
    }
    std::filesystem::remove(pdf);
}
