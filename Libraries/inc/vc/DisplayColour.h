// The 32 fixed display colours that overlays, feature pages and raster
// drawing ask for by index when they need a colour that is not an S-52
// colour token. One daytime table: it does not follow the display palette,
// so callers that must dim with the chart adjust the colour themselves.
// Constant data; safe from any thread.
#pragma once

#include <cstdint>

// The entry as a Windows RGB value 0x00BBGGRR; 0x02000000 outside 0..31.
// The day flag changes nothing: the table is the daytime palette.
uint32_t GetDisplayColour(int32_t index, bool day = true);
// The entry as opaque ARGB 0xFFRRGGBB (black outside the table).
uint32_t GetDisplayColourArgb(int32_t index, bool day = true);
// The entry with the low byte of alpha as its alpha byte.
uint32_t GetDisplayColourArgb(int32_t index, int32_t alpha, bool day);
