// Fast read access to a bitmap's pixels: one pixel lock taken at
// construction and held while any copy lives, so reading a pixel is one
// memory read and a byte swap. The chart creation reads every pixel of every
// tile through it, once for the colour quantiser and once for the chart.
// A failure left on the bitmap (its creation running out of memory, say)
// surfaces when it is locked, as "GDI+ Error" inside "Loading image".
#pragma once

#include <plat/gdi/Bitmap.h>

#include <cstdint>
#include <cstring>
#include <memory>

using COLORREF = uint32_t; // 0x00BBGGRR

namespace gdix {

class CBitmapLockbits {
public:
    // Locks the whole bitmap for reading in the format (GetPixel needs
    // Argb32). Throws "CBitmapLockbits not initialised" without a bitmap and
    // "GDI+ Error" when the bitmap's last status or the lock fails.
    CBitmapLockbits(std::shared_ptr<plat::gdi::Bitmap> bitmap, plat::gdi::PixelFormat format);
    // Copies share the bitmap and the lock; the last one to go unlocks.
    CBitmapLockbits(const CBitmapLockbits&) = default;
    CBitmapLockbits& operator=(const CBitmapLockbits& other);
    ~CBitmapLockbits();

    int32_t GetWidth() const;
    int32_t GetHeight() const;

    // The pixel as blue << 16 | green << 8 | red, alpha dropped. Unchecked:
    // callers stay within the width and height.
    COLORREF GetPixel(int32_t x, int32_t y) const
    {
        uint32_t argb;
        std::memcpy(&argb, m_scan0 + (size_t(x) + size_t(y) * m_wordsPerRow) * 4, 4);
        return (argb & 0xFFu) << 16 | (argb & 0xFF00u) | (argb >> 16 & 0xFFu);
    }

private:
    void Lock(plat::gdi::PixelFormat format);
    void Release();

    std::shared_ptr<plat::gdi::Bitmap> m_bitmap;
    std::shared_ptr<plat::gdi::BitmapData> m_lock;
    const uint8_t* m_scan0 = nullptr;
    size_t m_wordsPerRow = 0;
};

} // namespace gdix
