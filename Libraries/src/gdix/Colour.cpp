/*
 * Converts colours between red-green-blue and an HLS form packed as hue, lightness, saturation
 * from the high byte down, each on a 0 to 252 scale, and scales lightness or saturation in that
 * form. The HLS functions expect red in the low byte, while ARGB values hold blue there, so
 * AdjustArgbColour swaps the two on the way in and out and puts the original alpha back.
 * CColourAdjustment picks the factors by mode, and CGdiplusDrawContext turns a colour reference
 * and an alpha into ARGB.
 */
#include <gdix/Colour.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HLSMAX = 252;
constexpr int RGBMAX = 255;
constexpr int UNDEFINED_HUE = HLSMAX * 2 / 3;

uint32_t SwapRedBlue(uint32_t c)
{
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// Factors up to 1 scale the value towards 0, and larger ones shrink its distance to 252, so a
// value in range cannot overshoot. For v = 100, a factor of 0.5 gives 50 and a factor of 2 gives
// 252 - 152 / 2 = 176. A factor of zero or below leaves the value as it is.
uint8_t AdjustByte(uint8_t v, double f)
{
    if (f <= 0)
        return v;
    const double r = f <= 1 ? v * f + 0.5 : HLSMAX - (HLSMAX - v) / f + 0.5;
    return uint8_t(int64_t(r) & 0xFF);
}

} // namespace

uint32_t RGBToHLS(uint32_t rgb)
{
    const int R = rgb & 0xFF, G = (rgb >> 8) & 0xFF, B = (rgb >> 16) & 0xFF;
    const int cMax = std::max({R, G, B}), cMin = std::min({R, G, B});
    const int sum = cMax + cMin;
    const int L = (sum * HLSMAX + RGBMAX) / (2 * RGBMAX);
    int H, S;
    if (cMax == cMin) {
        S = 0;
        H = UNDEFINED_HUE;
    } else {
        const int diff = cMax - cMin;
        if (L <= HLSMAX / 2)
            S = (diff * HLSMAX + sum / 2) / sum;
        else
            S = (diff * HLSMAX + (2 * RGBMAX - sum) / 2) / (2 * RGBMAX - sum);
        const int half = diff / 2;
        const int Rd = ((cMax - R) * (HLSMAX / 6) + half) / diff;
        const int Gd = ((cMax - G) * (HLSMAX / 6) + half) / diff;
        const int Bd = ((cMax - B) * (HLSMAX / 6) + half) / diff;
        if (R == cMax)
            H = Bd - Gd;
        else if (G == cMax)
            H = HLSMAX / 3 + Rd - Bd;
        else
            H = 2 * HLSMAX / 3 + Gd - Rd;
        // The difference of two ramps can be negative when red is the largest channel: magenta
        // (255, 0, 255) gives 0 - 42, which becomes 210.
        if (H < 0)
            H += HLSMAX;
        if (H > HLSMAX)
            H -= HLSMAX;
    }
    return uint32_t(H) << 16 | uint32_t(L) << 8 | uint32_t(S);
}

uint16_t HueToRGB(uint16_t m1, uint16_t m2, uint16_t hue)
{
    // HLSToRGB passes hue - 84, which may be negative and arrives here as a large unsigned number.
    // It then falls into the last branch and gives m1, the same result as the hue one turn higher.
    if (hue > HLSMAX)
        hue = uint16_t(hue - HLSMAX);
    const int a = m1, b = m2, h = hue;
    int r;
    if (h < HLSMAX / 6)
        r = a + ((b - a) * h + HLSMAX / 12) / (HLSMAX / 6);
    else if (h < HLSMAX / 2)
        r = b;
    else if (h < HLSMAX * 2 / 3)
        r = a + ((b - a) * (HLSMAX * 2 / 3 - h) + HLSMAX / 12) / (HLSMAX / 6);
    else
        r = a;
    return uint16_t(r);
}

uint32_t HLSToRGB(uint32_t hls)
{
    const int S = hls & 0xFF, L = (hls >> 8) & 0xFF, H = (hls >> 16) & 0xFF;
    if (S == 0) {
        const uint32_t v = uint32_t(L * RGBMAX / HLSMAX);
        return v | v << 8 | v << 16;
    }
    // m2 is the highest channel level and m1 the lowest, both on the 252 scale. Pure red has H =
    // 0, L = 126, S = 252, which gives m2 = 252 and m1 = 0, and so channels 255, 0, 0.
    const int m2 = L <= HLSMAX / 2 ? (L * (HLSMAX + S) + HLSMAX / 2) / HLSMAX : L + S - (L * S + HLSMAX / 2) / HLSMAX;
    const int m1 = 2 * L - m2;
    auto channel = [&](int hue) {
        const int v = HueToRGB(uint16_t(m1), uint16_t(m2), uint16_t(hue));
        return uint32_t((v * RGBMAX + HLSMAX / 2) / HLSMAX);
    };
    const uint32_t R = channel(H + HLSMAX / 3), G = channel(H), B = channel(H - HLSMAX / 3);
    return R | G << 8 | B << 16;
}

uint32_t AdjustHLSLuminance(uint32_t hls, double factor)
{
    const uint8_t L = AdjustByte(uint8_t(hls >> 8), factor);
    return (hls & 0x00FF00FFu) | uint32_t(L) << 8;
}

uint32_t AdjustHLSSaturation(uint32_t hls, double factor)
{
    const uint8_t S = AdjustByte(uint8_t(hls), factor);
    return (hls & 0x00FFFF00u) | S;
}

uint32_t AdjustArgbColour(uint32_t argb, double saturation, double luminance)
{
    // The trip through HLS rounds to 252 steps, so factors this close to 1 return the colour bit
    // for bit instead.
    if (std::fabs(saturation - 1) <= 0.001 && std::fabs(luminance - 1) <= 0.001)
        return argb;
    uint32_t hls = RGBToHLS(SwapRedBlue(argb) & 0xFFFFFFu);
    hls = AdjustHLSSaturation(hls, saturation);
    hls = AdjustHLSLuminance(hls, luminance);
    return (argb & 0xFF000000u) | (SwapRedBlue(HLSToRGB(hls)) & 0xFFFFFFu);
}

uint32_t CColourAdjustment::Apply(uint32_t c) const
{
    switch (m_mode) {
    case 0:
    case 1:
    case 2: return AdjustArgbColour(c, m_saturation, m_luminance);
    case 3: return AdjustArgbColour(c, m_saturation, m_luminance * 0.2);
    case 4:
    case 5: return AdjustArgbColour(c, m_saturation, m_luminance * 0.05);
    default: return c;
    }
}

CGdiplusDrawContext::CGdiplusDrawContext(plat::gdi::Graphics* graphics, const uint32_t* colourTable, int32_t value,
                                         uint8_t opacity)
    : m_graphics(graphics), m_colourTable(colourTable), m_value(value), m_opacity(opacity == 255 ? 256 : opacity)
{
}

uint32_t CGdiplusDrawContext::ResolveColour(uint8_t alpha, uint32_t ref) const
{
    // Full opacity is stored as 256, so that the shift by 8 returns alpha unchanged; an opacity of
    // 128 with alpha 255 gives 127.
    const uint32_t A = (uint32_t(m_opacity) * alpha >> 8) & 0xFFu;
    uint32_t rgb;
    // A top byte of 1 marks the low byte as an index into the colour table, whose entries are
    // already in ARGB channel order and need no swap. Without a table the colour is black.
    if ((ref >> 24) == 0x01)
        rgb = m_colourTable ? m_colourTable[ref & 0xFFu] & 0xFFFFFFu : 0;
    else
        rgb = SwapRedBlue(ref) & 0xFFFFFFu;
    return A << 24 | rgb;
}
