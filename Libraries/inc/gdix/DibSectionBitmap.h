// Off-screen pictures handed to HTML pages as files: a top-down
// device-independent bitmap of a chosen size and colour depth, its writing
// as a Windows bitmap file (BMP, rows bottom-up, 32-bit and bit-field pixels
// converted to 24-bit), and the filling of a rectangle with the background
// a control's parent window gives its static controls.
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>

#include <memory>
#include <optional>
#include <string>

namespace plat::gdi { class DeviceContext; }

class CDibSectionBitmap {
public:
    CDibSectionBitmap() = default;

    // Replaces the bitmap held; when the pixel memory of the one held is
    // large enough for the new rows, the new bitmap is made in that memory
    // (the object and its memory stay the same, the pixels start at 0). Bit counts 1, 4, 8, 16, 24 and 32; indexed
    // bitmaps start with a black colour table, except that a 1-bit table is
    // black then white. Without a bitmap (an unsupported bit count or size),
    // the remembered size and bit count are 0.
    void Create(const plat::gdi::Size& size, int bitCount);

    plat::gdi::Bitmap* GetBitmap() { return m_bitmap.get(); }
    const plat::gdi::Bitmap* GetBitmap() const { return m_bitmap.get(); }
    plat::gdi::Size GetSize() const { return m_size; }
    int GetBitCount() const { return m_bitCount; }

private:
    std::unique_ptr<plat::gdi::Bitmap> m_bitmap;
    plat::gdi::Size m_size;
    int m_bitCount = 0;
};

// Writes the DIB section as a BMP file (path in UTF-8 form). False when the
// bitmap is not a DIB section (no file is made then), its pixel layout has
// no file form, or the file cannot be written completely.
bool SaveBitmapFile(const std::wstring& path, const plat::gdi::Bitmap* bitmap);

// The window side of PaintControlBackground: what a control's parent answers
// when asked for the background of its static controls.
class CControlBackgroundSource {
public:
    virtual ~CControlBackgroundSource() = default;
    // The colour of the brush the parent gives, or none (no parent, or the
    // parent gives no brush).
    virtual std::optional<plat::gdi::ARGB> ParentStaticBackground() const = 0;
};

// The button-face colour of the system's standard scheme.
inline constexpr plat::gdi::ARGB ButtonFaceColour = 0xFFF0F0F0;

// Fills the rectangle: white while printing, else the parent's static
// background when the window gives one, else the button-face colour.
void PaintControlBackground(plat::gdi::DeviceContext& dc, const CControlBackgroundSource* window,
                            const plat::gdi::RectL& rect);
