/*
 * Turns a display colour index into a packed colour through a fixed table of 32 entries.
 * GetDisplayColour packs blue high and red low; the ARGB forms build on it, swapping red and blue
 * and adding an alpha byte.
 */
#include <vc/DisplayColour.h>

namespace {

struct SDisplayRgb {
    uint8_t r, g, b;
};

constexpr SDisplayRgb kDisplayColours[32] = {
    {0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
    {0, 255, 255},   {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {64, 0, 0},      {0, 64, 0},
    {0, 0, 64},      {128, 128, 0},   {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {128, 128, 128},
    {255, 255, 255}, {255, 146, 0},   {96, 189, 130},  {255, 128, 128}, {128, 255, 128}, {128, 128, 255},
    {87, 87, 87},    {230, 230, 230}, {150, 75, 0},    {164, 164, 164}, {252, 208, 80},  {194, 212, 235},
    {80, 30, 23},    {173, 220, 255},
};

} // namespace

uint32_t GetDisplayColour(int32_t index, bool)
{
    if (index < 0 || index >= 32)
        return 0x02000000u;
    const SDisplayRgb& c = kDisplayColours[index];
    return uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | uint32_t(c.r);
}

uint32_t GetDisplayColourArgb(int32_t index, int32_t alpha, bool day)
{
    const uint32_t rgb = GetDisplayColour(index, day);
    // Entry 19, {255, 146, 0}, arrives as 0x000092FF and with alpha 255 leaves as 0xFFFF9200. For
    // an index outside 0..31 the marker byte is dropped, which leaves black with the given alpha.
    return (uint32_t(alpha) & 0xFFu) << 24 | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

uint32_t GetDisplayColourArgb(int32_t index, bool day)
{
    return GetDisplayColourArgb(index, 255, day);
}
