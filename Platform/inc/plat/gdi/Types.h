// Value types of the drawing surface: device points and rectangles in the
// integer and float forms the drawing code exchanges, ARGB colours, and the
// status codes every drawing call reports (the numbering the system's status
// texts are indexed by). Header-only, so geometry code can use the types
// without linking the drawing surface.
#pragma once

#include <cmath>
#include <cstdint>

namespace plat::gdi {

// Status of a drawing call; the values are fixed because stored status
// numbers and the status texts are indexed by them.
enum class Status : int32_t {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// 0xAARRGGBB.
using ARGB = uint32_t;

constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
}
constexpr uint8_t AlphaOf(ARGB c) { return uint8_t(c >> 24); }
constexpr uint8_t RedOf(ARGB c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(ARGB c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(ARGB c) { return uint8_t(c); }

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct Size {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// x, y, width, height; the right edge is X + Width.
struct Rect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct RectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    float GetRight() const { return X + Width; }
    float GetBottom() const { return Y + Height; }
    friend bool operator==(const RectF&, const RectF&) = default;
};

// left, top, right, bottom (the GDI rectangle): right and bottom exclusive.
struct RectL {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const RectL&, const RectL&) = default;
};

// Device-pixel rounding of the whole system: nearest integer, halves away
// from zero (2.5 -> 3, -2.5 -> -3).
inline int32_t RoundHalfAway(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

} // namespace plat::gdi
