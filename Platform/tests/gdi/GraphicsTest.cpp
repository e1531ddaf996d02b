/*
 * Draws small scenes through Graphics, mostly onto in-memory surfaces, and reads pixels back to
 * check fills, strokes, transforms, clips, images, text and the files a context writes. A typical
 * test creates a DeviceContext, puts a Graphics on it, draws, and then looks at single pixels with
 * PixelAt or at a whole Snapshot. New surfaces are expected to be white, so White in a check
 * usually means that nothing was drawn there. Tests share no surfaces, but two of them write files
 * into the common picture folder. Coordinates are chosen so that edges fall on whole pixels
 * wherever a colour is compared exactly.
 */
#include <plat/gdi/Graphics.h>

#include "GdiTestMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace plat::gdi;
using gdi_test::PixelAt;

namespace {

// Opaque colours with alpha in the top byte. Tests compare them for equality with what GetPixel
// returns, so a blended pixel matches none of them.
constexpr ARGB White = 0xFFFFFFFF;
constexpr ARGB Black = 0xFF000000;
constexpr ARGB Red = 0xFFFF0000;
constexpr ARGB Blue = 0xFF0000FF;

// Counts exact matches only; a pixel blended at an edge is left out of the count.
int CountColour(const DeviceContext& dc, ARGB colour)
{
    // One snapshot serves the whole scan, whereas PixelAt takes a new one at every call.
    auto snap = dc.Snapshot();
    int n = 0;
    for (int y = 0; y < snap->Height(); ++y)
        for (int x = 0; x < snap->Width(); ++x) {
            ARGB c = 0;
            snap->GetPixel(x, y, c);
            n += c == colour;
        }
    return n;
}

} // namespace

TEST(GdiGraphics, IntegerRectangleFillsExactlyItsPixels)
{
    auto dc = DeviceContext::CreateImage(20, 20);
    Graphics g(*dc);
    SolidBrush red(Red);
    EXPECT_EQ(g.FillRectangle(red, RectF{2, 3, 5, 4}), Status::Ok);
    // 5 columns by 4 rows make 20 pixels. The rectangle covers columns 2 to 6 and rows 3 to 6, so
    // (6, 6) is its last pixel and (7, 6) and (6, 7) are the first ones outside.
    EXPECT_EQ(CountColour(*dc, Red), 20);
    EXPECT_EQ(PixelAt(*dc, 2, 3), Red);
    EXPECT_EQ(PixelAt(*dc, 6, 6), Red);
    EXPECT_EQ(PixelAt(*dc, 7, 6), White);
    EXPECT_EQ(PixelAt(*dc, 6, 7), White);
}

TEST(GdiGraphics, AlternateRuleLeavesOverlapEmptyWindingFillsIt)
{
    // One figure going twice round the same square: even-odd leaves the
    // inner square empty, winding fills it.
    const PointF ring[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        auto dc = DeviceContext::CreateImage(20, 20);
        Graphics g(*dc);
        SolidBrush blue(Blue);
        g.FillPolygon(blue, ring, 10, mode);
        EXPECT_EQ(PixelAt(*dc, 2, 2), Blue);
        // The path goes round (10, 10) twice, which is even and therefore empty under Alternate,
        // but not zero and therefore filled under Winding. At (2, 2) it goes round once, so both
        // rules fill it.
        EXPECT_EQ(PixelAt(*dc, 10, 10), mode == FillMode::Alternate ? White : Blue);
    }
}

TEST(GdiGraphics, AntiAliasingGivesIntermediateShadesOnlyWhenOn)
{
    for (SmoothingMode mode : {SmoothingMode::None, SmoothingMode::AntiAlias}) {
        auto dc = DeviceContext::CreateImage(30, 30);
        Graphics g(*dc);
        g.SetSmoothingMode(mode);
        Pen pen(Black, 2);
        // The line is slanted so that its edges cut through pixels, which is where anti-aliasing
        // has to produce shades.
        g.DrawLine(pen, {1, 1}, {28, 20});
        auto snap = dc->Snapshot();
        int grey = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                ARGB c = 0;
                snap->GetPixel(x, y, c);
                // With a black pen on a white surface, any third colour can only be a partly
                // covered pixel.
                grey += c != White && c != Black;
            }
        if (mode == SmoothingMode::None)
            EXPECT_EQ(grey, 0);
        else
            EXPECT_GT(grey, 10);
    }
}

TEST(GdiGraphics, DashedPenLeavesGapsScaledByItsWidth)
{
    auto dc = DeviceContext::CreateImage(40, 5);
    Graphics g(*dc);
    Pen pen(Black, 1);
    // Dash lengths are multiples of the pen width. At width 1 the pattern is 4 pixels drawn and 2
    // left out, so the 12 columns read below hold two full periods.
    ASSERT_EQ(pen.SetDashPattern({4, 2}), Status::Ok);
    // A pen of width 1 centred on y = 2.5 covers y from 2 to 3, exactly pixel row 2. At y = 2 it
    // would straddle two rows.
    g.DrawLine(pen, {0, 2.5f}, {40, 2.5f});
    std::string row;
    for (int x = 0; x < 12; ++x)
        row += PixelAt(*dc, x, 2) == Black ? '#' : '.';
    EXPECT_EQ(row, "####..####..");
    // An empty pattern and one with a zero length are both refused.
    EXPECT_EQ(pen.SetDashPattern({}), Status::InvalidParameter);
    EXPECT_EQ(pen.SetDashPattern({1, 0}), Status::InvalidParameter);
}

TEST(GdiGraphics, WorldTransformMovesAndRotatesDrawing)
{
    auto dc = DeviceContext::CreateImage(40, 40);
    Graphics g(*dc);
    g.TranslateTransform(20, 20);
    // The rotation acts on the shape before the earlier translation does: local (5, 0) turns to
    // (0, 5) and then moves to (20, 25). The rectangle therefore covers device columns 19 and 20
    // from row 20 to 29, and (25, 20), which it would reach unrotated, stays white.
    g.RotateTransform(90);  // x axis now points down the screen
    SolidBrush red(Red);
    g.FillRectangle(red, RectF{0, -1, 10, 2});
    EXPECT_EQ(PixelAt(*dc, 20, 25), Red);
    EXPECT_EQ(PixelAt(*dc, 25, 20), White);
    // A zero scale would flatten the plane and leave a matrix without an inverse, so the call is
    // refused.
    EXPECT_EQ(g.ScaleTransform(0, 1), Status::InvalidParameter);
    EXPECT_EQ(g.GetLastStatus(), Status::InvalidParameter);
    // Reading the last status also resets it: the first read returns the error, the second returns
    // Ok.
    EXPECT_EQ(g.GetLastStatus(), Status::Ok);
}

TEST(GdiGraphics, ClipRectanglesAndPolygonsLimitDrawingAndVisibility)
{
    auto dc = DeviceContext::CreateImage(40, 40);
    Graphics g(*dc);
    g.SetClip(RectF{10, 10, 20, 20});
    GraphicsPath hole;
    const PointF tri[] = {{15, 15}, {25, 15}, {20, 25}};
    hole.AddPolygon(tri, 3);
    // Exclude takes the triangle out of the clip already set instead of replacing it, so what
    // remains is the square with a hole.
    g.SetClip(hole, CombineMode::Exclude);
    SolidBrush red(Red);
    g.FillRectangle(red, RectF{0, 0, 40, 40});
    EXPECT_EQ(PixelAt(*dc, 5, 5), White);      // outside the clip rectangle
    EXPECT_EQ(PixelAt(*dc, 11, 11), Red);
    EXPECT_EQ(PixelAt(*dc, 20, 18), White);    // in the excluded triangle
    EXPECT_TRUE(g.IsVisible(PointF{11, 28}));
    EXPECT_FALSE(g.IsVisible(PointF{20, 18}));
    EXPECT_FALSE(g.IsVisible(PointF{35, 35}));
    // A rectangle counts as visible when any part of it is. This one shares only the unit square
    // from (10, 10) to (11, 11) with the clip.
    EXPECT_TRUE(g.IsVisible(RectF{0, 0, 11, 11}));
    // This rectangle lies wholly inside the excluded triangle, which at y = 19 still spans x from
    // 17 to 23. It is invisible although it is within the outer clip rectangle.
    EXPECT_FALSE(g.IsVisible(RectF{18, 16, 4, 3}));
    g.ResetClip();
    EXPECT_TRUE(g.IsVisible(PointF{35, 35}));
    EXPECT_FALSE(g.IsVisible(PointF{45, 5}));  // off the surface
}

TEST(GdiGraphics, ClipFollowsTheTransformAtTheTimeItIsSet)
{
    auto dc = DeviceContext::CreateImage(40, 40);
    Graphics g(*dc);
    g.TranslateTransform(10, 0);
    // Under the translation by 10 this clip covers device columns 10 to 14. Resetting the
    // transform afterwards must not move it back to column 0.
    g.SetClip(RectF{0, 0, 5, 40});
    g.ResetTransform();
    SolidBrush red(Red);
    g.FillRectangle(red, RectF{0, 0, 40, 40});
    EXPECT_EQ(PixelAt(*dc, 12, 5), Red);
    EXPECT_EQ(PixelAt(*dc, 2, 5), White);
    // The transform is the identity here, so the bounds in world coordinates are the device
    // numbers 10 and 5.
    const RectF b = g.GetClipBounds();
    EXPECT_EQ(b.X, 10);
    EXPECT_EQ(b.Width, 5);
    Region r;
    g.GetClip(r);
    EXPECT_TRUE(r.IsVisible(PointF{12, 1}));
    // Visibility questions are asked in world coordinates too.
    g.TranslateTransform(10, 0);
    EXPECT_TRUE(g.IsVisible(PointF{2, 5}));      // device 12
    EXPECT_FALSE(g.IsVisible(PointF{12, 5}));    // device 22
    // World x from -5 to 1 is device 5 to 11, which overlaps the clip starting at 10. The next
    // rectangle ends at device 9 and misses it.
    EXPECT_TRUE(g.IsVisible(RectF{-5, 0, 6, 1}));
    EXPECT_FALSE(g.IsVisible(RectF{-10, 0, 9, 1}));
}

TEST(GdiGraphics, SaveAndRestoreBringBackTransformAndClip)
{
    auto dc = DeviceContext::CreateImage(20, 20);
    Graphics g(*dc);
    const GraphicsState s = g.Save();
    g.TranslateTransform(5, 5);
    g.SetClip(RectF{0, 0, 1, 1});
    g.SetInterpolationMode(InterpolationMode::HighQuality);
    EXPECT_EQ(g.Restore(s), Status::Ok);
    EXPECT_TRUE(g.GetTransform().IsIdentity());
    EXPECT_TRUE(g.IsVisible(PointF{15, 15}));
    // Bilinear is the mode a new Graphics starts with, so Restore brings back drawing settings as
    // well as transform and clip.
    EXPECT_EQ(g.GetInterpolationMode(), InterpolationMode::Bilinear);
    // A saved state can be restored once; using it again is an error.
    EXPECT_EQ(g.Restore(s), Status::InvalidParameter);
}

TEST(GdiGraphics, TextureBrushRepeatsItsBitmap)
{
    Bitmap tile(2, 2, PixelFormat::Rgb24);
    tile.SetPixel(0, 0, Red);
    tile.SetPixel(1, 0, White);
    tile.SetPixel(0, 1, White);
    tile.SetPixel(1, 1, Red);
    TextureBrush brush(tile);
    auto dc = DeviceContext::CreateImage(8, 8);
    Graphics g(*dc);
    g.FillRectangle(brush, RectF{0, 0, 8, 8});
    // The tile repeats from the origin every 2 pixels: (4, 6) falls on tile pixel (0, 0), which is
    // red, and (5, 6) on (1, 0), which is white. Half of the 64 pixels are red, hence 32.
    EXPECT_EQ(PixelAt(*dc, 4, 6), Red);
    EXPECT_EQ(PixelAt(*dc, 5, 6), White);
    EXPECT_EQ(CountColour(*dc, Red), 32);
}

TEST(GdiGraphics, ImagesAreScaledAndFadedByTheColourMatrix)
{
    Bitmap img(2, 2, PixelFormat::Rgb24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            img.SetPixel(x, y, Black);
    auto dc = DeviceContext::CreateImage(20, 20);
    Graphics g(*dc);
    // Nearest neighbour keeps the enlarged picture's border sharp, so that (9, 9) is pure black
    // and (10, 10) untouched.
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    g.DrawImage(img, 0, 0, 10, 10);
    EXPECT_EQ(PixelAt(*dc, 9, 9), Black);
    EXPECT_EQ(PixelAt(*dc, 10, 10), White);
    ImageAttributes faded;
    ColorMatrix m;
    // Entry [3][3] scales alpha. Black at a tenth of its opacity over white leaves 255 * 0.9,
    // about 229, in each colour channel.
    m.m[3][3] = 0.1f;
    faded.SetColorMatrix(m);
    g.DrawImage(img, RectF{10, 10, 10, 10}, RectF{0, 0, 2, 2}, &faded);
    const ARGB c = PixelAt(*dc, 15, 15);
    EXPECT_NEAR(RedOf(c), 255 * 0.9, 2);
    // A source rectangle without width is refused, since no scale can be derived from it.
    EXPECT_EQ(g.DrawImage(img, RectF{0, 0, 1, 1}, RectF{0, 0, 0, 2}), Status::InvalidParameter);
}

// The key range makes matching source pixels transparent before the matrix
// darkens what is left, so a keyed white stays the background even when the
// picture is darkened.
TEST(GdiGraphics, TheColourKeyIsTestedOnTheSourceColoursBeforeTheMatrix)
{
    Bitmap img(3, 1, PixelFormat::Argb32);
    img.SetPixel(0, 0, 0xFFFFFFFF);  // the key colour
    img.SetPixel(1, 0, 0xFFFEFEFE);  // just outside the key
    img.SetPixel(2, 0, 0xFF204080);
    const ARGB grey = 0xFF808080;
    struct SCase {
        ARGB low, high;
        float translation;
        // The three pixels after drawing, from left to right. The grey background marks a pixel
        // the key removed; the last case shows that the bounds are inclusive, as 0x20, 0x40 and
        // 0x80 lie within 0x10-0x30, 0x20-0x40 and 0x40-0x80.
        ARGB expected[3];
    } cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 0.0f, {grey, 0xFFFEFEFE, 0xFF204080}},
        {0xFFFFFFFF, 0xFFFFFFFF, -0.5f, {grey, 0xFF7F7F7F, 0xFF000000}},
        // A range: each of red, green and blue within its own bounds; the
        // alpha of the bounds is not looked at.
        {0x00F0F0F0, 0x00FFFFFF, 0.0f, {grey, grey, 0xFF204080}},
        {0xFF102040, 0xFF304080, 0.0f, {0xFFFFFFFF, 0xFFFEFEFE, grey}},
    };
    for (const SCase& c : cases) {
        auto dc = DeviceContext::CreateImage(3, 1);
        Graphics g(*dc);
        SolidBrush background(grey);
        g.FillRectangle(background, RectF{0, 0, 3, 1});
        ImageAttributes attributes;
        attributes.SetColorKey(c.low, c.high);
        if (c.translation != 0) {
            ColorMatrix m;
            // Row 4 of the matrix is added to the colour. -0.5 takes about 127.5 off each channel,
            // so 0xFE becomes about 0x7F, while 0x20, 0x40 and 0x80 all end at 0 or within one
            // level of it.
            m.m[4][0] = m.m[4][1] = m.m[4][2] = c.translation;
            attributes.SetColorMatrix(m);
        }
        ASSERT_EQ(g.DrawImage(img, RectF{0, 0, 3, 1}, RectF{0, 0, 3, 1}, &attributes), Status::Ok);
        for (int x = 0; x < 3; ++x) {
            const ARGB got = PixelAt(*dc, x, 0);
            // Blue, green and red are compared one by one with a tolerance of one level for
            // rounding; alpha is not compared.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected[x] >> shift) & 0xFF), 1)
                    << "pixel " << x << " key " << std::hex << c.low << "-" << c.high;
        }
    }
    ImageAttributes cleared;
    cleared.SetColorKey(0, 0xFFFFFFFF);
    cleared.ClearColorKey();
    EXPECT_FALSE(cleared.HasColorKey());
}

TEST(GdiGraphics, DrawingIntoAnIndexedBitmapUsesItsTable)
{
    Bitmap b(8, 8, PixelFormat::Indexed8);
    b.Palette()[0] = 0xFFFFFFFF;
    // The brush's 0xFF0000FF differs from this entry, so the fill has to choose a close table
    // colour and store its index, 7.
    b.Palette()[7] = 0xFF0000C0;
    {
        Graphics g(b);
        SolidBrush blue(Blue);
        g.FillRectangle(blue, RectF{0, 0, 4, 8});
    }
    // The indexes are read after the block has destroyed the Graphics, so the test does not depend
    // on them being current while it is alive.
    EXPECT_EQ(b.Row(3)[1], 7);
    EXPECT_EQ(b.Row(3)[6], 0);
}

TEST(GdiText, ArialResolvesToItsMetricTwin)
{
    // Liberation Sans and Liberation Serif have the same character widths as the fonts asked for,
    // so the substitution leaves line lengths unchanged.
    EXPECT_EQ(Font(L"Arial", 10).ResolvedFamily(), L"Liberation Sans");
    EXPECT_EQ(Font(L"Times New Roman", 10).ResolvedFamily(), L"Liberation Serif");
}

TEST(GdiText, TextIsDrawnWhereItsAlignmentPutsIt)
{
    auto dc = DeviceContext::CreateImage(200, 60);
    Graphics g(*dc);
    // Without grey edges the glyph pixels are pure black, and the exact comparison below finds all
    // of them.
    g.SetTextRenderingHint(TextRenderingHint::SingleBitPerPixel);
    Font font(L"Arial", 20, FontStyleBold, Unit::Pixel);
    StringFormat centred;
    centred.SetAlignment(StringAlignment::Center);
    centred.SetLineAlignment(StringAlignment::Center);
    RectF box;
    ASSERT_EQ(g.MeasureString(L"Overlap", font, RectF{0, 0, 200, 60}, &centred, box), Status::Ok);
    EXPECT_NEAR(box.X + box.Width / 2, 100, 1);
    EXPECT_NEAR(box.Y + box.Height / 2, 30, 1);
    EXPECT_GT(box.Width, 60);
    EXPECT_LT(box.Width, 120);
    SolidBrush black(Black);
    ASSERT_EQ(g.DrawString(L"Overlap", font, RectF{0, 0, 200, 60}, &centred, black), Status::Ok);
    auto snap = dc->Snapshot();
    int inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            ARGB c = 0;
            snap->GetPixel(x, y, c);
            if (c == Black) {
                // The box has fractional edges while x and y are whole, so the comparison includes
                // both ends.
                const bool in = x >= box.X && x <= box.X + box.Width && y >= box.Y && y <= box.Y + box.Height;
                (in ? inside : outside)++;
            }
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Right-aligned at a point: the text ends at the point.
    StringFormat far;
    far.SetAlignment(StringAlignment::Far);
    // A layout rectangle of zero size acts as a point, and Far alignment makes the text end at its
    // x.
    g.MeasureString(L"Overlap", font, RectF{150, 0, 0, 0}, &far, box);
    EXPECT_NEAR(box.X + box.Width, 150, 1);
    dc->Close();
    const auto path = gdi_test::PictureFolder() / "text.png";
    // The snapshot is an image of its own: it can still be saved after the context it came from is
    // closed.
    ASSERT_EQ(snap->SavePng(path.string()), Status::Ok);
}

TEST(GdiDeviceContext, HandlesAreTableIndexesThatGoStale)
{
    auto a = DeviceContext::CreateImage(4, 4);
    const uint32_t ha = a->GetHandle();
    EXPECT_NE(ha, 0u);
    // Asking again returns the same handle and does not use up another one.
    EXPECT_EQ(a->GetHandle(), ha);
    EXPECT_EQ(DeviceContext::FromHandle(ha), a.get());
    a.reset();
    // A handle kept beyond its context's life looks up as null, not as a dangling pointer.
    EXPECT_EQ(DeviceContext::FromHandle(ha), nullptr);
    auto b = DeviceContext::CreateImage(4, 4);
    const uint32_t hb = b->GetHandle();
    EXPECT_NE(hb, ha);  // same slot, new generation
    EXPECT_EQ(DeviceContext::FromHandle(ha), nullptr);
    EXPECT_EQ(DeviceContext::FromHandle(hb), b.get());
    EXPECT_EQ(DeviceContext::FromHandle(0), nullptr);
    EXPECT_EQ(DeviceContext::FromHandle(0xFFFF1234u), nullptr);
}

TEST(GdiDeviceContext, PngAndPdfFilesAreWrittenOnClose)
{
    const auto png = gdi_test::PictureFolder() / "dc.png";
    const auto pdf = gdi_test::PictureFolder() / "dc.pdf";
    // Files left by an earlier run would let the checks below pass even if nothing were written
    // now.
    std::filesystem::remove(png);
    std::filesystem::remove(pdf);
    {
        auto dc = DeviceContext::CreatePng(png.string(), 16, 8);
        Graphics g(*dc);
        SolidBrush red(Red);
        g.FillRectangle(red, RectF{0, 0, 8, 8});
        EXPECT_EQ(dc->Close(), Status::Ok);
        // The Graphics outlives the closed context here; drawing through it must report
        // WrongState.
        EXPECT_EQ(g.FillRectangle(red, RectF{0, 0, 8, 8}), Status::WrongState);
    }
    Status st;
    auto back = Bitmap::FromFile(png.string(), st);
    ASSERT_TRUE(back);
    ARGB c = 0;
    back->GetPixel(3, 3, c);
    EXPECT_EQ(c, Red);
    back->GetPixel(12, 3, c);
    EXPECT_EQ(c, White);
    {
        auto dc = DeviceContext::CreatePdf(pdf.string(), 200, 100);
        ASSERT_TRUE(dc);
        EXPECT_TRUE(dc->IsPrinting());
        Graphics g(*dc);
        Pen pen(Black, 1);
        g.DrawRectangle(pen, RectF{10, 10, 50, 50});
        // Ends the first page, so the text that follows goes onto a second one without a new
        // Graphics.
        dc->EndPage();
        g.DrawString(L"page 2", Font(L"Arial", 12), PointF{10, 10}, nullptr, SolidBrush(Black));
        EXPECT_EQ(dc->Close(), Status::Ok);
    }
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    // Every PDF file begins with these five characters, so this shows that a document was written
    // but not what is on its pages.
    EXPECT_EQ(head, "%PDF-");
    // A file that cannot be created, like a surface without width, gives a null pointer and no
    // half-usable context.
    EXPECT_EQ(DeviceContext::CreatePdf("/nonexistent/folder/x.pdf", 100, 100), nullptr);
    EXPECT_EQ(DeviceContext::CreateImage(0, 10), nullptr);
}

TEST(GdiGraphics, MiterLimitCutsSharpJoinsToBevels)
{
    // A join of 20 degrees: its miter is 1 / sin(10 degrees), about 5.8 half
    // widths long, so a limit of 10 keeps the point and a limit of 3 cuts it.
    const float tip = 30.0f;
    const PointF wedge[3] = {{0.0f, 20.0f}, {tip, 20.0f}, {0.0f, 20.0f - tip * std::tan(20.0f * 3.14159265f / 180.0f)}};
    auto inkBeyondTip = [&](float limit) {
        auto dc = DeviceContext::CreateImage(60, 30);
        Graphics g(*dc);
        g.Clear(White);
        Pen pen(Black, 4);
        pen.SetLineJoin(LineJoin::Miter);
        pen.SetMiterLimit(limit);
        g.DrawLines(pen, wedge, 3);
        g.Flush();
        int n = 0;
        // Counting starts at column 34. The half width is 2, so a bevelled join stays within 2
        // units of the tip, at most x = 32, while the full miter runs about 11.5 units on, to
        // about x = 41.
        for (int y = 0; y < 30; ++y)
            for (int x = int(tip) + 4; x < 60; ++x)
                n += PixelAt(*dc, x, y) != White;
        return n;
    };
    EXPECT_GT(inkBeyondTip(10.0f), 0);
    EXPECT_EQ(inkBeyondTip(3.0f), 0);
    Pen pen(Black);
    EXPECT_EQ(pen.GetMiterLimit(), 10.0f);
    pen.SetMiterLimit(0.5f);
    // A miter is never shorter than the half width it is measured against, so limits below 1 are
    // raised to 1.
    EXPECT_EQ(pen.GetMiterLimit(), 1.0f);
}

TEST(GdiGraphics, ClipToASlantedPathWithAHoleKeepsEveryStrokeOutOfTheHole)
{
    // A slanted pentagon with a square hole, as one path under either fill
    // rule (the hole wound the other way, so both rules leave it out).
    for (const FillMode rule : {FillMode::Alternate, FillMode::Winding}) {
        SCOPED_TRACE(rule == FillMode::Alternate ? "alternate" : "winding");
        auto dc = DeviceContext::CreateImage(60, 60);
        Graphics g(*dc);
        GraphicsPath area(rule);
        const PointF outer[] = {{30, 2}, {58, 22}, {48, 57}, {12, 57}, {2, 22}};
        // These corners run against the direction of the outer ones. Inside the hole the windings
        // add up to 1 - 1 = 0 and the crossings to 2, so both fill rules leave it empty.
        const PointF hole[] = {{20, 20}, {20, 40}, {40, 40}, {40, 20}};
        area.AddPolygon(outer, 5);
        area.AddPolygon(hole, 4);
        g.SetClip(area, CombineMode::Intersect);
        Pen red(Red, 1);
        SolidBrush blue(Blue);
        // The half-pixel offset centres each stroke on one pixel column. Column 30 is a multiple
        // of 3 and so gets a line, which the check at (30, 50) relies on.
        for (int x = 0; x < 60; x += 3)
            g.DrawLine(red, PointF{x + 0.5f, 0}, PointF{x + 0.5f, 60});    // vertical
        for (int y = 0; y < 60; y += 3)
            g.DrawLine(red, PointF{0, y + 0.5f}, PointF{60, y + 0.5f});    // horizontal
        g.DrawLine(red, PointF{0, 0}, PointF{60, 60});                      // slanted
        g.FillRectangle(blue, RectF{24, 24, 2, 2});                         // in the hole
        auto snap = dc->Snapshot();
        int inHole = 0, inArea = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                ARGB c = 0;
                snap->GetPixel(x, y, c);
                const bool painted = c != White;
                // The hole spans 20 to 40. The counted square stays one pixel inside it, so pixels
                // on the clip's edge cannot affect the result.
                if (x >= 21 && x < 39 && y >= 21 && y < 39)
                    inHole += painted;
                else if (x == 30 && y == 50)
                    inArea += painted;
            }
        EXPECT_EQ(inHole, 0);
        EXPECT_EQ(PixelAt(*dc, 30, 50), Red) << "a vertical line inside the area is drawn";
    }
}

TEST(GdiGraphics, PathMaskPaintsWhatItsPathDrawsMovedByWholePixels)
{
    // A curved, self-touching figure at a fraction of a pixel, stroked with
    // a translucent pen (as a text's halo is) over a background of two
    // colours, then moved by whole pixels: painting its mask gives the
    // stroke's pixels, the rounding of the two compositing paths within one
    // level.
    GraphicsPath path;
    path.AddEllipse(RectF{3.3f, 2.6f, 17.9f, 9.2f});
    const PointF zigzag[] = {{4.1f, 20.7f}, {12.6f, 13.2f}, {13.1f, 24.4f}, {22.9f, 14.8f}};
    path.AddPolygon(zigzag, 4);
    Pen pen(0xC4E0F0FF, 2.0f);
    pen.SetMiterLimit(1.5f);
    const int dx = 37, dy = 11;
    auto drawn = DeviceContext::CreateImage(80, 50), painted = DeviceContext::CreateImage(80, 50);
    // The mask is made from the path at its original place, with its fractions of a pixel, and is
    // moved only when painted.
    const PathMask mask = PathMask::Stroke(path, pen, true);
    ASSERT_FALSE(mask.IsEmpty());
    for (DeviceContext* dc : {drawn.get(), painted.get()}) {
        Graphics g(*dc);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.FillRectangle(SolidBrush(Blue), RectF{0, 0, 55, 50});
        // Moved by (37, 11), the figure spans about x 40 to 60 and y 13 to 36. It therefore
        // crosses both the colour change at x = 55 and the clip's lower edge at y = 32.
        g.SetClip(RectF{0, 0, 70, 32});
        ASSERT_TRUE(g.PaintsDevicePixels());
        if (dc == drawn.get()) {
            GraphicsPath moved = path;
            moved.Transform(Matrix(1, 0, 0, 1, dx, dy));
            g.DrawPath(pen, moved);
        } else {
            EXPECT_EQ(g.PaintMask(SolidBrush(pen.GetColor()), mask, dx, dy), Status::Ok);
        }
    }
    const auto a = drawn->Snapshot(), b = painted->Snapshot();
    int stroked = 0, differing = 0, largest = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x) {
            ARGB p = 0, q = 0;
            a->GetPixel(x, y, p);
            b->GetPixel(x, y, q);
            // A pixel counts as stroked when it differs from its background, blue left of column
            // 55 and white from there on.
            stroked += p != (x < 55 ? Blue : White);
            differing += p != q;
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            if (y >= 32 || x >= 70) {
                EXPECT_EQ(q, x < 55 ? Blue : White) << "outside the clip at " << x << ", " << y;
            }
        }
    EXPECT_GT(stroked, 100);
    EXPECT_LE(largest, 1);
    // Even differences of a single level may occur in at most one stroked pixel in twenty.
    EXPECT_LE(differing, stroked / 20);
    EXPECT_TRUE(PathMask::Stroke(GraphicsPath(), pen, true).IsEmpty());
    Graphics moved(*painted);
    moved.TranslateTransform(0.5f, 0);
    // A mask is moved by whole pixels only, so a world transform with half a pixel in it rules out
    // painting one.
    EXPECT_FALSE(moved.PaintsDevicePixels());
}
