/*
 * Checks the conversion between RGB and a packed hue, luminance and saturation word, the colour
 * adjustments built on it, and how drawing code turns a colour reference into ARGB. Two byte
 * orders meet here: a colour reference has red in its low byte, while ARGB values and table
 * entries have blue there. Expected values depend on integer truncation, so a change of rounding
 * shows up as an off-by-one.
 */
#include <gdix/Colour.h>
#include <gdix/DrawSurface.h>

#include <gtest/gtest.h>

// Expected values worked by hand with the integer HLS arithmetic (range 0..252).
TEST(Colour, RgbToHls)
{
    // hls packs hue << 16 | luminance << 8 | saturation. A sixth of the hue circle is 252 / 6 =
    // 42, so green sits at 84 (0x54) and blue at 168 (0xA8). Greys have no hue of their own and
    // get 168.
    struct Row { uint32_t rgb; uint32_t hls; const char* what; };
    const Row rows[] = {
        {0x000000, 0xA80000, "black: hue 168, luminance 0"},
        {0xFFFFFF, 0xA8FC00, "white"},
        {0x808080, 0xA87E00, "grey: (256 x 252 + 255) / 510 = 126, hue 168, saturation 0"},
        {0x0000FF, 0x007EFC, "pure red: hue 0, luminance 126, saturation 252"},
        {0x00FF00, 0x547EFC, "pure green: hue 84"},
        {0xFF0000, 0xA87EFC, "pure blue: hue 168"},
        {0x00FFFF, 0x2A7EFC, "yellow: red and green tie, the red formula gives 42"},
        {0xFF00FF, 0xD27EFC, "magenta: 252 - 42"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RGBToHLS(r.rgb), r.hls) << r.what;
}

TEST(Colour, HlsToRgb)
{
    // The two paths round differently: grey truncates 128.5 to 128, while dark red, with a top
    // level of 126, gives 126 x 255 / 252 = 127.5 and is expected as 128.
    struct Row { uint32_t hls; uint32_t rgb; const char* what; };
    const Row rows[] = {
        {0xA87F00, 0x808080, "grey: (127 x 255) / 252 = 128 in every channel"},
        {0xA8FC00, 0xFFFFFF, "white"},
        {0x007EFC, 0x0000FF, "red"},
        {0x547EFC, 0x00FF00, "green"},
        {0xA87EFC, 0xFF0000, "blue: its blue hue wraps past 252"},
        {0x003FFC, 0x000080, "dark red"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(HLSToRGB(r.hls), r.rgb) << r.what;
    EXPECT_EQ(HueToRGB(0, 252, 21), 126);   // half way up the first sixth
    // The wrapped hue 48 is past the first sixth and below 126, where the result is simply the
    // second argument.
    EXPECT_EQ(HueToRGB(10, 200, 300), 200); // above 252 wraps to 48
}

TEST(Colour, AdjustmentTable)
{
    // For half saturation the channel levels are 189 and 63 of 252, which scale to 191 (0xBF) and
    // 64 (0x40).
    struct Row { uint32_t argb; double saturation; double luminance; uint32_t out; const char* what; };
    const Row rows[] = {
        {0xFFFF0000, 1.0, 0.5, 0xFF800000, "red, luminance halved: L 63"},
        {0x80FF0000, 1.0, 0.5, 0x80800000, "alpha kept"},
        {0xFFFF0000, 1.0, 2.0, 0xFFFF8080, "red, luminance towards white: L 189"},
        {0xFFFF0000, 0.5, 1.0, 0xFFBF4040, "red, saturation halved: S 126"},
        {0xFFFF0000, 0.0, 0.0, 0xFFFF0000, "factors of 0 leave the bytes"},
        {0x12345678, 1.0005, 0.9995, 0x12345678, "within 0.001 of 1: bit for bit"},
        {0xFF808080, 0.2, 0.5, 0xFF3F3F3F, "grey darkened: L 126 -> 63, (63 x 255) / 252 = 63"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AdjustArgbColour(r.argb, r.saturation, r.luminance), r.out) << r.what;

    // The HLS helpers clear the top byte even when a factor of zero or below leaves the rest
    // alone.
    EXPECT_EQ(AdjustHLSSaturation(0x12345678, 0), 0x00345678u);
    EXPECT_EQ(AdjustHLSLuminance(0x12345678, -1), 0x00345678u);
    EXPECT_EQ(AdjustHLSLuminance(0x00A87F00, 1.0), 0x00A87F00u);
    // Saturation is capped at 252, so tripling it changes nothing.
    EXPECT_EQ(AdjustHLSSaturation(0x000000FC, 3.0), 0x000000FCu);
    EXPECT_EQ(AdjustHLSLuminance(0x00000000, 4.0), 0x0000BD00u);  // 252 - 252 / 4 + 0.5 = 189.5 -> 189
}

TEST(Colour, AdjustmentModes)
{
    // Modes 3 and 4 scale the luminance factor but not the saturation: a saturation of 1.0 scaled
    // by 0.2 would have greyed the red. Modes 6 and -1 apply no adjustment, even with factors of
    // 0.5.
    struct Row { int mode; double saturation; double luminance; uint32_t out; };
    const Row rows[] = {
        {0, 1.0, 0.5, 0xFF800000}, {2, 1.0, 0.5, 0xFF800000},
        {3, 1.0, 5.0, 0xFFFF0000},   // 5 x 0.2 = 1: unchanged
        {4, 1.0, 20.0, 0xFFFF0000},  // 20 x 0.05 = 1
        {3, 1.0, 2.5, 0xFF800000},   // 0.5
        {6, 0.0, 0.0, 0xFFFF0000}, {-1, 0.5, 0.5, 0xFFFF0000},
    };
    for (const auto& r : rows) {
        const CColourAdjustment a{r.mode, r.saturation, r.luminance};
        EXPECT_EQ(a.Apply(0xFFFF0000), r.out) << "mode " << r.mode;
    }
}

TEST(Colour, DrawContextResolvesReferences)
{
    uint32_t table[256] = {};
    table[7] = 0x00123456;
    // The alpha is alpha x opacity / 256, truncated: 255 x 128 / 256 = 127 (0x7F), 100 x 128 / 256
    // = 50 (0x32).
    struct Row { uint8_t opacity; uint8_t alpha; uint32_t ref; uint32_t out; };
    const Row rows[] = {
        {255, 255, 0x01000007, 0xFF123456},  // table entry, full opacity keeps 255
        {255, 255, 0x01FFFF07, 0xFF123456},  // bits 8-23 of a reference ignored
        {255, 255, 0x000000FF, 0xFFFF0000},  // COLORREF red
        {255, 255, 0x020000FF, 0xFFFF0000},  // only 0x01 selects the table
        {255, 255, 0xFF0000FF, 0xFFFF0000},
        {128, 255, 0x00FF0000, 0x7F0000FF},  // opacity 128 halves the alpha
        {128, 100, 0x01000007, 0x32123456},
        {0, 255, 0x01000007, 0x00123456},
    };
    for (const auto& r : rows) {
        const CGdiplusDrawContext dc(nullptr, table, 0, r.opacity);
        EXPECT_EQ(dc.ResolveColour(r.alpha, r.ref), r.out) << std::hex << r.ref;
    }
    // Full opacity is stored as 256 so that the division by 256 gives the alpha back. With 255, an
    // alpha of 255 would come out as 254.
    EXPECT_EQ(CGdiplusDrawContext(nullptr, table, 0, 255).m_opacity, 256);
    EXPECT_EQ(CGdiplusDrawContext(nullptr, table, 0, 254).m_opacity, 254);
}

TEST(Colour, DrawSurfaceTakesPaletteEntriesOnlyForTheTableRange)
{
    uint32_t table[256] = {};
    table[28] = 0xFF0000;  // CHRED, 0x00RRGGBB
    table[255] = 0x123456;
    const CDrawSurface surface(nullptr, table, 1, 255);
    EXPECT_EQ(surface.GetColour(0x01000000u + 28, 255), 0xFFFF0000u);
    EXPECT_EQ(surface.GetColour(0x000000FFu, 255), 0xFFFF0000u) << "a COLORREF has red in its low byte";
    EXPECT_EQ(surface.GetColour(0x0100FFFFu, 255), 0xFF123456u) << "an unknown letter's reference is entry 255";
    EXPECT_EQ(surface.GetColour(0x02000000u + 28, 255), 0xFF1C0000u) << "any other top byte reads as a COLORREF";
    // Colour takes the alpha first and the reference second, the reverse of GetColour.
    EXPECT_EQ(surface.Colour(128, 0x01000000u + 28), surface.GetColour(0x01000000u + 28, 128));
    EXPECT_EQ(CDrawSurface(nullptr, table, 1, 128).GetColour(0x000000FFu, 255) >> 24, 127u);
    EXPECT_EQ(surface.GetPaletteType(), 1);
}
