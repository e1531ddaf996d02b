// Bitmaps of the drawing surface: pixel memory laid out as device-independent
// bitmaps are (rows top-down, each padded to a multiple of 4 bytes; 24-bit
// pixels blue, green, red; 32-bit pixels one little-endian 0xAARRGGBB word;
// 16-bit pixels with red, green and blue masks), with a colour table for the
// indexed formats. One class stands for both the GDI+ bitmap and the GDI
// bitmap: a bitmap created as a DIB section says so, one made compatible
// with a device does not. Images are decoded through gdk-pixbuf and saved as
// PNG through cairo.
#pragma once

#include <plat/gdi/Types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace plat::gdi {

enum class PixelFormat {
    Indexed1,
    Indexed4,
    Indexed8,
    Rgb16,    // 16 bits: 5-5-5 unless masks are given (bit fields)
    Rgb24,    // blue, green, red
    Rgb32,    // 0x..RRGGBB, the top byte unused
    Argb32,   // 0xAARRGGBB, not premultiplied
    PArgb32,  // 0xAARRGGBB, premultiplied (the drawing surface's own form)
};

int BitsPerPixel(PixelFormat format);
bool IsIndexed(PixelFormat format);

// GDI+ rotate-and-flip kinds (values as the system passes them).
enum class RotateFlipType : int {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7,
};

// Access modes of a pixel lock (values as the system passes them).
enum class ImageLockMode : int { Read = 1, Write = 2, ReadWrite = 3 };

// A locked rectangle of a bitmap: Scan0 points at its first row, rows
// Stride bytes apart. A lock in the bitmap's own format points into the
// bitmap's memory; a lock as 32-bit ARGB of a bitmap in another format
// holds converted pixels of its own (written back on unlocking when the
// mode writes).
struct BitmapData {
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    PixelFormat Format = PixelFormat::Argb32;
    uint8_t* Scan0 = nullptr;
    // Where the lock sits and how; kept for unlocking.
    Rect Area;
    ImageLockMode Mode = ImageLockMode::Read;
    std::vector<uint8_t> Converted;
};

class Bitmap {
public:
    // Zero-filled pixels. Indexed formats get a colour table of 2^bits black
    // entries. Throws std::bad_alloc when memory runs out; a size of 0 or
    // below, or one whose memory would exceed 1 GiB, gives an empty bitmap
    // whose status is InvalidParameter or OutOfMemory.
    Bitmap(int width, int height, PixelFormat format);

    // A DIB section of the bit count (1, 4, 8, 16, 24 or 32): 32 bits have
    // no alpha, 16 bits are 5-5-5.
    static std::unique_ptr<Bitmap> CreateDibSection(int width, int height, int bitCount);
    // Makes this bitmap a zero-filled DIB section of the size and bit count
    // (as CreateDibSection) inside the pixel memory it already holds. False,
    // and the bitmap unchanged, when that memory is smaller than the new
    // rows need or the size or bit count is not one CreateDibSection takes.
    bool ReuseAsDibSection(int width, int height, int bitCount);

    // Decodes PNG, JPEG, BMP, GIF, ICO and the other formats gdk-pixbuf
    // reads; a PNG with a colour table becomes an 8-bit indexed bitmap with
    // that table. status receives UnknownImageFormat for bytes it cannot decode
    // and InvalidParameter for no bytes; the result is then null.
    static std::unique_ptr<Bitmap> FromEncoded(const void* data, size_t size, Status& status);
    static std::unique_ptr<Bitmap> FromFile(const std::string& utf8Path, Status& status);

    Bitmap(const Bitmap&) = default;
    Bitmap& operator=(const Bitmap&) = default;
    Bitmap(Bitmap&&) = default;
    Bitmap& operator=(Bitmap&&) = default;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    PixelFormat Format() const { return m_format; }
    int BitCount() const { return BitsPerPixel(m_format); }
    bool IsDibSection() const { return m_dibSection; }
    void SetDibSection(bool dib) { m_dibSection = dib; }
    // The status left by the bitmap's creation or by work stored on it.
    Status GetStatus() const { return m_status; }
    void SetStatus(Status status) { m_status = status; }
    // The last status, which is reset to Ok.
    Status TakeStatus()
    {
        const Status s = m_status;
        m_status = Status::Ok;
        return s;
    }

    // Locks the rectangle in the bitmap's own format or as Argb32 (any other
    // format gives NotImplemented). One lock at a time: a second gives
    // WrongState; a rectangle outside the bitmap, or a bitmap without
    // pixels, InvalidParameter. Copies of a bitmap are never locked.
    Status LockBits(const Rect& rect, ImageLockMode mode, PixelFormat format, BitmapData& data);
    // Ends the lock described by data; WrongState when the bitmap is not locked.
    Status UnlockBits(BitmapData& data);
    bool IsLocked() const { return m_locked.on; }

    uint8_t* Scan0() { return m_pixels.data(); }
    const uint8_t* Scan0() const { return m_pixels.data(); }
    uint8_t* Row(int y) { return m_pixels.data() + size_t(y) * size_t(m_stride); }
    const uint8_t* Row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_stride); }

    // Colour table of an indexed bitmap, ARGB.
    std::vector<ARGB>& Palette() { return m_palette; }
    const std::vector<ARGB>& Palette() const { return m_palette; }

    // Red, green and blue masks of a 16-bit bitmap; a bitmap given masks
    // describes its pixels by bit fields.
    void SetMasks(uint32_t red, uint32_t green, uint32_t blue);
    const uint32_t* Masks() const { return m_masks; }
    bool HasBitFields() const { return m_bitFields; }

    // Not premultiplied ARGB. Out-of-range coordinates give InvalidParameter.
    Status GetPixel(int x, int y, ARGB& colour) const;
    // Indexed formats take the nearest colour of the table.
    Status SetPixel(int x, int y, ARGB colour);

    Status RotateFlip(RotateFlipType type);

    // A premultiplied ARGB copy for drawing, and the way back: the surface's
    // pixels are written into this bitmap in its own format (indexed formats
    // by nearest colour). Both expect a surface of this bitmap's size.
    cairo_surface_t* ToCairoSurface() const;
    void FromCairoSurface(cairo_surface_t* surface);

    // Indexed bitmaps are written with their colour table.
    Status SavePng(const std::string& utf8Path) const;
    // The PNG file's bytes in memory (indexed bitmaps as 32-bit colour).
    Status EncodePng(std::vector<uint8_t>& bytes) const;
    // JPEG at a quality of 0 to 100 (alpha is dropped).
    Status SaveJpeg(const std::string& utf8Path, int quality = 75) const;
    // By the encoder's MIME type ("image/png", "image/jpeg"); a type
    // without an encoder gives UnknownImageFormat.
    Status Save(const std::string& utf8Path, const std::wstring& mimeType) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    PixelFormat m_format = PixelFormat::Rgb32;
    bool m_dibSection = false;
    Status m_status = Status::Ok;
    uint32_t m_masks[3] = {0x7C00, 0x03E0, 0x001F};
    bool m_bitFields = false;
    std::vector<uint8_t> m_pixels;
    std::vector<ARGB> m_palette;
    // A lock belongs to the bitmap it was taken on: copying gives none.
    struct LockFlag {
        bool on = false;
        LockFlag() = default;
        LockFlag(const LockFlag&) {}
        LockFlag& operator=(const LockFlag&) { return *this; }
    } m_locked;
};

// Whether an image encoder of the MIME type exists.
bool HasEncoder(const std::wstring& mimeType);

// The index of the table entry nearest to the colour (squared distance in
// red, green, blue; the first on ties); 0 for an empty table.
int NearestPaletteIndex(const std::vector<ARGB>& palette, ARGB colour);

} // namespace plat::gdi
