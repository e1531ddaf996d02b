/*
 * Keeps a picture as rows of packed pixels in one byte vector, in a choice of formats, and moves
 * it between files, encoded bytes, cairo surfaces and locked buffers. RawGet and RawSet know how a
 * pixel is packed; GetPixel and SetPixel put the palette, the channel masks or the alpha scaling
 * on top, and the slower general paths go through them. Formats whose layout already suits the
 * target are copied directly. Colours pass between methods as unpremultiplied ARGB, while cairo
 * surfaces hold premultiplied values, so each crossing converts. A failed construction is told by
 * GetStatus, not by an exception.
 */
#include <plat/gdi/Bitmap.h>

#include "NearestColour.h"
#include "PalettePng.h"

#include <cairo.h>
#include <jpeglib.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace plat::gdi {

namespace {

// Upper bound for the pixel bytes of one bitmap, 1 GiB; the constructor compares against it before
// it allocates.
constexpr size_t MaxPixelBytes = size_t(1) << 30;
// An encoded picture file larger than the largest decoded one is refused
// before it is read.
constexpr uint64_t MaxEncodedFileBytes = uint64_t(1) << 30;

// Counts the zero bits below the lowest set bit, so 0x03E0 gives 5. The zero test comes first
// because the loop would never meet a set bit in an empty mask.
int MaskShift(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int s = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Scales a bit field of any width to 0..255, rounding down. With mask 0x7C00 the shift is 10 and
// the maximum 31, so a field of 16 gives 16 * 255 / 31 = 131. An empty mask reads as 0, which also
// avoids a division by zero.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = MaskShift(mask);
    const uint32_t max = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255u / max);
}

// Inverse of MaskedChannel, but rounded to nearest so that a value read from a narrow field
// returns to the same field: 131 with mask 0x7C00 gives (131 * 31 + 127) / 255 = 16, stored as
// 0x4000.
uint32_t ChannelToMask(uint8_t v, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = MaskShift(mask);
    const uint32_t max = mask >> shift;
    return ((uint32_t(v) * max + 127u) / 255u) << shift;
}

// Rounded c * a / 255: 200 at alpha 128 becomes 100. The way back gives 199, so a round trip
// through premultiplied form may lose a step.
uint8_t Premultiply(uint8_t c, uint8_t a) { return uint8_t((unsigned(c) * a + 127u) / 255u); }
// Alpha 0 yields 0, since the colour cannot be recovered and the division would fail. The clamp
// matters when a channel exceeds its alpha: 200 at alpha 100 would come out as 510.
uint8_t Unpremultiply(uint8_t c, uint8_t a) { return a == 0 ? 0 : uint8_t(std::min(255u, (unsigned(c) * 255u + a / 2u) / a)); }

} // namespace

int BitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed1: return 1;
    case PixelFormat::Indexed4: return 4;
    case PixelFormat::Indexed8: return 8;
    case PixelFormat::Rgb16: return 16;
    case PixelFormat::Rgb24: return 24;
    default: return 32;
    }
}

bool IsIndexed(PixelFormat format)
{
    return format == PixelFormat::Indexed1 || format == PixelFormat::Indexed4 || format == PixelFormat::Indexed8;
}

// On a bad size or too many bytes only the status is set and m_pixels stays empty, so callers must
// look at GetStatus before they touch a row.
Bitmap::Bitmap(int width, int height, PixelFormat format) : m_format(format)
{
    if (width <= 0 || height <= 0) {
        m_status = Status::InvalidParameter;
        return;
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes. The limit is then tested by dividing, so that stride * height cannot
    // overflow before it is checked.
    const size_t stride = ((size_t(width) * size_t(BitsPerPixel(format)) + 31) / 32) * 4;
    if (stride > MaxPixelBytes / size_t(height)) {
        m_status = Status::OutOfMemory;
        return;
    }
    m_width = width;
    m_height = height;
    m_stride = int(stride);
    m_pixels.assign(stride * size_t(height), 0);
    // Every index the format can hold gets an entry, 16 for Indexed4, all opaque black until a
    // palette is set.
    if (IsIndexed(format))
        m_palette.assign(size_t(1) << BitsPerPixel(format), MakeARGB(255, 0, 0, 0));
}

namespace {

// Maps a bit count to its format and leaves f alone when it returns false. 32 bits become Rgb32,
// not Argb32, so the fourth byte of a pixel is not taken as alpha.
bool DibSectionFormat(int bitCount, PixelFormat& f)
{
    switch (bitCount) {
    case 1: f = PixelFormat::Indexed1; return true;
    case 4: f = PixelFormat::Indexed4; return true;
    case 8: f = PixelFormat::Indexed8; return true;
    case 16: f = PixelFormat::Rgb16; return true;
    case 24: f = PixelFormat::Rgb24; return true;
    case 32: f = PixelFormat::Rgb32; return true;
    default: return false;
    }
}

} // namespace

// Turns this bitmap into a blank one of another size and depth without a new allocation. All
// refusals come before the first change, so after false the bitmap is as it was.
bool Bitmap::ReuseAsDibSection(int width, int height, int bitCount)
{
    PixelFormat f;
    if (!DibSectionFormat(bitCount, f) || width <= 0 || height <= 0)
        return false;
    const size_t stride = ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
    // Compares with the capacity, not the current size, so a bitmap that was made smaller can grow
    // again. With 4096 bytes and a height of 32, a stride of up to 128 fits.
    if (stride > m_pixels.capacity() / size_t(height))
        return false;
    // Within the capacity the vector keeps its memory.
    m_pixels.assign(stride * size_t(height), 0);
    m_width = width;
    m_height = height;
    m_stride = int(stride);
    m_format = f;
    m_status = Status::Ok;
    m_dibSection = true;
    m_bitFields = false;
    // Back to five bits a channel, because an earlier SetMasks may have left other masks, and
    // GetPixel and SetPixel use these for Rgb16.
    m_masks[0] = 0x7C00;
    m_masks[1] = 0x03E0;
    m_masks[2] = 0x001F;
    m_palette.clear();
    if (IsIndexed(f))
        m_palette.assign(size_t(1) << bitCount, MakeARGB(255, 0, 0, 0));
    return true;
}

std::unique_ptr<Bitmap> Bitmap::CreateDibSection(int width, int height, int bitCount)
{
    PixelFormat f;
    if (!DibSectionFormat(bitCount, f))
        return nullptr;
    auto bmp = std::make_unique<Bitmap>(width, height, f);
    if (bmp->GetStatus() != Status::Ok)
        return nullptr;
    bmp->m_dibSection = true;
    return bmp;
}

// Decodes a picture from memory. Null is returned on failure, with the reason in status. PNGs that
// keep a palette go to their own reader, and the rest pass through gdk-pixbuf, which hands out RGB
// or RGBA samples.
std::unique_ptr<Bitmap> Bitmap::FromEncoded(const void* data, size_t size, Status& status)
{
    if (data == nullptr || size == 0) {
        status = Status::InvalidParameter;
        return nullptr;
    }
    // A PNG's claimed size is checked from its header before any decoder
    // allocates for it or decodes a row.
    if (detail::IsPng(data, size) && !detail::PngHeaderAcceptable(data, size, status))
        return nullptr;
    if (detail::IsPalettePng(data, size))
        return detail::ReadPalettePng(data, size, status);
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // Other formats: the claimed size arrives with the header, before the
    // loader allocates for it. An oversized picture is asked for at 0 x 0,
    // which tells the format's module to allocate nothing (a size of 1 x 1
    // would be a scale, and modules that cannot scale, such as TGA's and
    // BMP's, allocate the claimed size before they scale); the bytes are fed
    // in slices so that nothing past the header is decoded once it is known
    // to be too large.
    bool tooLarge = false;
    // The unary plus turns the lambda into a plain function pointer, which the C callback needs;
    // it cannot capture, so tooLarge travels as the user data pointer. The product is taken in 64
    // bits to keep it from overflowing.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, gint w, gint h, gpointer flag) {
                         if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || int64_t(w) * h > detail::MaxDecodedPixels) {
                             *static_cast<bool*>(flag) = true;
                             gdk_pixbuf_loader_set_size(l, 0, 0);
                         }
                     }),
                     &tooLarge);
    GError* error = nullptr;
    bool ok = true;
    constexpr size_t slice = size_t(64) << 10;
    for (size_t at = 0; ok && !tooLarge && at < size; at += slice) {
        ok = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(data) + at, std::min(slice, size - at), &error);
        // The pointer must be null again before it is passed to the close call below, as GLib
        // requires of an error location.
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
    }
    // Close even after a failed write: the loader insists on it.
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error)
        g_error_free(error);
    // The loader owns this pixbuf and no reference is taken, so the loader may be released only
    // after the pixels have been copied.
    GdkPixbuf* pixbuf = ok && !tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::unique_ptr<Bitmap> result;
    if (pixbuf && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
        if ((channels == 3 && !alpha) || (channels == 4 && alpha)) {
            result = std::make_unique<Bitmap>(w, h, alpha ? PixelFormat::Argb32 : PixelFormat::Rgb24);
            if (result->GetStatus() != Status::Ok) {
                status = result->GetStatus();
                g_object_unref(loader);
                return nullptr;
            }
            for (int y = 0; y < h; ++y) {
                // Source rows are found by the pixbuf's own row stride, which can include padding.
                // The samples come as red, green, blue and are stored as blue, green, red, the
                // byte order RawGet expects.
                const guchar* s = src + size_t(y) * size_t(rowstride);
                uint8_t* d = result->Row(y);
                for (int x = 0; x < w; ++x, s += channels) {
                    if (alpha) {
                        d[4 * x] = s[2];
                        d[4 * x + 1] = s[1];
                        d[4 * x + 2] = s[0];
                        d[4 * x + 3] = s[3];
                    } else {
                        d[3 * x] = s[2];
                        d[3 * x + 1] = s[1];
                        d[3 * x + 2] = s[0];
                    }
                }
            }
        }
    }
    g_object_unref(loader);
    // Reports every case without a bitmap alike: a failed decode, a refused size and a sample
    // layout other than the two handled above.
    status = result ? Status::Ok : Status::UnknownImageFormat;
    return result;
}

std::unique_ptr<Bitmap> Bitmap::FromFile(const std::string& utf8Path, Status& status)
{
    std::ifstream in(utf8Path, std::ios::binary);
    if (!in) {
        status = Status::FileNotFound;
        return nullptr;
    }
    // The file is read whole: its size is bounded before the bytes are.
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, so the sign is tested before the cast to unsigned, which would
    // turn it into a huge size.
    const std::streamoff length = in.tellg();
    if (length < 0 || uint64_t(length) > MaxEncodedFileBytes) {
        status = length < 0 ? Status::Win32Error : Status::OutOfMemory;
        return nullptr;
    }
    in.seekg(0, std::ios::beg);
    std::vector<char> bytes(static_cast<size_t>(length));
    // An empty file skips the read and reaches FromEncoded with size 0, which answers
    // InvalidParameter.
    if (length > 0 && !in.read(bytes.data(), length)) {
        status = Status::Win32Error;
        return nullptr;
    }
    return FromEncoded(bytes.data(), bytes.size(), status);
}

// Changes only how Rgb16 pixels are read and written from now on; stored pixels are not converted.
// For a 5-6-5 layout the masks are 0xF800, 0x07E0 and 0x001F.
void Bitmap::SetMasks(uint32_t red, uint32_t green, uint32_t blue)
{
    m_masks[0] = red;
    m_masks[1] = green;
    m_masks[2] = blue;
    m_bitFields = true;
}

namespace {

// Returns the stored value without interpreting it: an index, a 16-bit word or the colour bytes.
// Coordinates are not checked here, so callers must stay inside the bitmap. The leftmost pixel
// sits in the highest bits: at one bit a pixel, x = 10 is bit 5 of byte 1.
uint32_t RawGet(const Bitmap& b, int x, int y)
{
    const uint8_t* r = b.Row(y);
    switch (b.Format()) {
    case PixelFormat::Indexed1: return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    case PixelFormat::Indexed4: return (x & 1) ? (r[x >> 1] & 0x0Fu) : (r[x >> 1] >> 4);
    case PixelFormat::Indexed8: return r[x];
    case PixelFormat::Rgb16: return uint32_t(r[2 * x]) | (uint32_t(r[2 * x + 1]) << 8);
    case PixelFormat::Rgb24: return uint32_t(r[3 * x]) | (uint32_t(r[3 * x + 1]) << 8) | (uint32_t(r[3 * x + 2]) << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, r + 4 * x, 4);
        return v;
    }
    }
}

// Counterpart of RawGet with the same packing and the same need for valid coordinates. Below 8
// bits a pixel shares its byte with others, so the byte is read, only the pixel's bits are
// replaced, and the rest is put back.
void RawSet(Bitmap& b, int x, int y, uint32_t v)
{
    uint8_t* r = b.Row(y);
    switch (b.Format()) {
    case PixelFormat::Indexed1: {
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        r[x >> 3] = uint8_t((r[x >> 3] & ~bit) | ((v & 1u) ? bit : 0));
        break;
    }
    case PixelFormat::Indexed4:
        if (x & 1)
            r[x >> 1] = uint8_t((r[x >> 1] & 0xF0u) | (v & 0x0Fu));
        else
            r[x >> 1] = uint8_t((r[x >> 1] & 0x0Fu) | ((v & 0x0Fu) << 4));
        break;
    case PixelFormat::Indexed8: r[x] = uint8_t(v); break;
    case PixelFormat::Rgb16:
        r[2 * x] = uint8_t(v);
        r[2 * x + 1] = uint8_t(v >> 8);
        break;
    case PixelFormat::Rgb24:
        r[3 * x] = uint8_t(v);
        r[3 * x + 1] = uint8_t(v >> 8);
        r[3 * x + 2] = uint8_t(v >> 16);
        break;
    default: std::memcpy(r + 4 * x, &v, 4); break;
    }
}

} // namespace

int NearestPaletteIndex(const std::vector<ARGB>& palette, ARGB colour)
{
    return detail::NearestColourIndex(palette.size(), colour, [&](size_t i) { return palette[i]; });
}

// Gives access to a rectangle either in place or through a converted copy. In place needs the
// bitmap's own format and a left edge on a byte boundary: at 4 bits a pixel X = 2 starts at byte
// 1, while X = 3 falls inside a byte. Otherwise only Argb32 can be asked for. One lock may be held
// at a time.
Status Bitmap::LockBits(const Rect& rect, ImageLockMode mode, PixelFormat format, BitmapData& data)
{
    if (m_locked.on)
        return Status::WrongState;
    // The edges are compared by subtracting, because X + Width could overflow an int.
    if (m_pixels.empty() || rect.Width <= 0 || rect.Height <= 0 || rect.X < 0 || rect.Y < 0 ||
        rect.X > m_width - rect.Width || rect.Y > m_height - rect.Height)
        return Status::InvalidParameter;
    const int bits = BitsPerPixel(m_format);
    if (format == m_format && (size_t(rect.X) * size_t(bits)) % 8 == 0) {
        data.Converted.clear();
        data.Stride = m_stride;
        data.Scan0 = Row(rect.Y) + size_t(rect.X) * size_t(bits) / 8;
    } else if (format == PixelFormat::Argb32) {
        data.Stride = rect.Width * 4;
        // For a write-only lock the buffer stays zero rather than showing the old pixels.
        // UnlockBits stores the whole rectangle, so pixels the caller leaves untouched are written
        // back as transparent black.
        data.Converted.assign(size_t(data.Stride) * size_t(rect.Height), 0);
        data.Scan0 = data.Converted.data();
        if (mode != ImageLockMode::Write && m_format == PixelFormat::Indexed8) {
            // One table look-up a pixel, with GetPixel's colours (an index
            // past the table is opaque black).
            ARGB table[256];
            for (size_t i = 0; i < 256; ++i)
                table[i] = i < m_palette.size() ? m_palette[i] : MakeARGB(255, 0, 0, 0);
            for (int y = 0; y < rect.Height; ++y) {
                const uint8_t* in = Row(rect.Y + y) + rect.X;
                uint8_t* out = data.Scan0 + size_t(y) * size_t(data.Stride);
                for (int x = 0; x < rect.Width; ++x)
                    std::memcpy(out + 4 * size_t(x), &table[in[x]], 4);
            }
        } else if (mode != ImageLockMode::Write)
            for (int y = 0; y < rect.Height; ++y)
                for (int x = 0; x < rect.Width; ++x) {
                    ARGB c = 0;
                    GetPixel(rect.X + x, rect.Y + y, c);
                    std::memcpy(data.Scan0 + size_t(y) * size_t(data.Stride) + 4 * size_t(x), &c, 4);
                }
    } else
        return Status::NotImplemented;
    data.Width = rect.Width;
    data.Height = rect.Height;
    data.Format = format;
    data.Area = rect;
    data.Mode = mode;
    m_locked.on = true;
    return Status::Ok;
}

// Needs the same BitmapData that LockBits filled in, since the area, the mode and the converted
// copy live there. A lock in place has an empty Converted and nothing to store, as the caller
// wrote straight into the bitmap. A converted copy goes back through SetPixel, so indexed formats
// take the nearest palette entry.
Status Bitmap::UnlockBits(BitmapData& data)
{
    if (!m_locked.on)
        return Status::WrongState;
    m_locked.on = false;
    if (!data.Converted.empty() && data.Mode != ImageLockMode::Read)
        for (int y = 0; y < data.Area.Height; ++y)
            for (int x = 0; x < data.Area.Width; ++x) {
                ARGB c;
                std::memcpy(&c, data.Converted.data() + size_t(y) * size_t(data.Stride) + 4 * size_t(x), 4);
                SetPixel(data.Area.X + x, data.Area.Y + y, c);
            }
    data.Converted.clear();
    data.Scan0 = nullptr;
    return Status::Ok;
}

// Gives the pixel as unpremultiplied ARGB whatever the format. Formats without alpha report 255,
// and the unused top byte of Rgb32 is overwritten for that reason. An index beyond the palette
// reads as opaque black.
Status Bitmap::GetPixel(int x, int y, ARGB& colour) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Status::InvalidParameter;
    const uint32_t v = RawGet(*this, x, y);
    switch (m_format) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8:
        colour = v < m_palette.size() ? m_palette[v] : MakeARGB(255, 0, 0, 0);
        break;
    case PixelFormat::Rgb16:
        colour = MakeARGB(255, MaskedChannel(v, m_masks[0]), MaskedChannel(v, m_masks[1]), MaskedChannel(v, m_masks[2]));
        break;
    case PixelFormat::Rgb24:
    case PixelFormat::Rgb32: colour = 0xFF000000u | (v & 0xFFFFFFu); break;
    case PixelFormat::Argb32: colour = v; break;
    case PixelFormat::PArgb32: {
        const uint8_t a = AlphaOf(v);
        colour = MakeARGB(a, Unpremultiply(RedOf(v), a), Unpremultiply(GreenOf(v), a), Unpremultiply(BlueOf(v), a));
        break;
    }
    }
    return Status::Ok;
}

// Stores the closest value the format can hold, so GetPixel may return a different colour
// afterwards. Formats without alpha drop it without blending, and Rgb32 gets a zero top byte.
Status Bitmap::SetPixel(int x, int y, ARGB c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Status::InvalidParameter;
    uint32_t v = 0;
    switch (m_format) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8: v = uint32_t(NearestPaletteIndex(m_palette, c)); break;
    case PixelFormat::Rgb16:
        v = ChannelToMask(RedOf(c), m_masks[0]) | ChannelToMask(GreenOf(c), m_masks[1]) | ChannelToMask(BlueOf(c), m_masks[2]);
        break;
    case PixelFormat::Rgb24: v = c & 0xFFFFFFu; break;
    case PixelFormat::Rgb32: v = c & 0xFFFFFFu; break;
    case PixelFormat::Argb32: v = c; break;
    case PixelFormat::PArgb32: {
        const uint8_t a = AlphaOf(c);
        v = MakeARGB(a, Premultiply(RedOf(c), a), Premultiply(GreenOf(c), a), Premultiply(BlueOf(c), a));
        break;
    }
    }
    RawSet(*this, x, y, v);
    return Status::Ok;
}

// The low two bits of the type count clockwise quarter turns and values from 4 add a left-right
// mirror after the turn. In a bitmap 3 wide and 2 high, type 1 moves pixel (0, 0) to (1, 0) of the
// 2 by 3 result; type 5 then mirrors it to (0, 0).
Status Bitmap::RotateFlip(RotateFlipType type)
{
    const int t = int(type);
    if (t < 0 || t > 7)
        return Status::InvalidParameter;
    if (t == 0 || m_width == 0)
        return Status::Ok;
    const int quarter = t & 3;
    const bool flip = t >= 4;
    const int w2 = (quarter & 1) ? m_height : m_width;
    const int h2 = (quarter & 1) ? m_width : m_height;
    Bitmap out(w2, h2, m_format);
    // Pixels are moved as raw values with no colour conversion, so the palette and the masks that
    // give them meaning must go along.
    out.m_palette = m_palette;
    std::copy(std::begin(m_masks), std::end(m_masks), out.m_masks);
    out.m_bitFields = m_bitFields;
    out.m_dibSection = m_dibSection;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int dx = x, dy = y;
            switch (quarter) {
            case 1: dx = m_height - 1 - y; dy = x; break;
            case 2: dx = m_width - 1 - x; dy = m_height - 1 - y; break;
            case 3: dx = y; dy = m_width - 1 - x; break;
            default: break;
            }
            if (flip)
                dx = w2 - 1 - dx;
            RawSet(out, dx, dy, RawGet(*this, x, y));
        }
    }
    *this = std::move(out);
    return Status::Ok;
}

// Returns a new premultiplied ARGB surface that the caller must destroy. It is a copy, so drawing
// on it reaches the bitmap only through FromCairoSurface. An empty bitmap gives a 1 x 1 surface,
// and a failure shows in the surface's status.
cairo_surface_t* Bitmap::ToCairoSurface() const
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(m_width, 1), std::max(m_height, 1));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || m_width == 0)
        return s;
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < m_height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        // This format already has cairo's pixel layout, so whole rows can be copied.
        if (m_format == PixelFormat::PArgb32) {
            std::memcpy(d, Row(y), size_t(m_width) * 4);
            continue;
        }
        if (m_format == PixelFormat::Rgb32) { // opaque: the colour with full alpha
            const uint32_t* s = reinterpret_cast<const uint32_t*>(Row(y));
            for (int x = 0; x < m_width; ++x)
                d[x] = 0xFF000000u | (s[x] & 0xFFFFFFu);
            continue;
        }
        for (int x = 0; x < m_width; ++x) {
            ARGB c = 0;
            GetPixel(x, y, c);
            const uint8_t a = AlphaOf(c);
            d[x] = a == 255 ? c : MakeARGB(a, Premultiply(RedOf(c), a), Premultiply(GreenOf(c), a), Premultiply(BlueOf(c), a));
        }
    }
    // Cairo must be told that the pixels were changed behind its back, as it must be flushed
    // before direct access.
    cairo_surface_mark_dirty(s);
    return s;
}

// Copies an image surface into the existing pixels, keeping this bitmap's size and format. Only
// the part both share is written. Pixels with alpha 0 come back as 0 in all channels, whatever
// colour they had before.
void Bitmap::FromCairoSurface(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = std::min(m_width, cairo_image_surface_get_width(s));
    const int h = std::min(m_height, cairo_image_surface_get_height(s));
    if (!data)
        return;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        if (m_format == PixelFormat::PArgb32) {
            std::memcpy(Row(y), src, size_t(w) * 4);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const uint8_t a = AlphaOf(p);
            const ARGB c = a == 255 ? p : MakeARGB(a, Unpremultiply(RedOf(p), a), Unpremultiply(GreenOf(p), a), Unpremultiply(BlueOf(p), a));
            SetPixel(x, y, c);
        }
    }
}

Status Bitmap::SavePng(const std::string& utf8Path) const
{
    if (m_width == 0)
        return Status::InvalidParameter;
    // Indexed bitmaps take their own writer, because the cairo route would expand them to full
    // colour.
    if (IsIndexed(m_format))
        return detail::WritePalettePng(*this, utf8Path);
    cairo_surface_t* s = ToCairoSurface();
    const cairo_status_t st = cairo_surface_write_to_png(s, utf8Path.c_str());
    cairo_surface_destroy(s);
    return st == CAIRO_STATUS_SUCCESS ? Status::Ok : Status::Win32Error;
}

namespace {

cairo_status_t AppendPngBytes(void* closure, const unsigned char* data, unsigned int length)
{
    // Cairo delivers the file in pieces, so each one is added to the end of the vector passed as
    // closure.
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Unlike SavePng, this sends indexed bitmaps through cairo too, so they are encoded as full
// colour. The output is emptied first and again on failure, so a caller never sees half a picture.
Status Bitmap::EncodePng(std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (m_width == 0)
        return Status::InvalidParameter;
    cairo_surface_t* s = ToCairoSurface();
    const cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendPngBytes, &bytes);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        bytes.clear();
        return Status::Win32Error;
    }
    return Status::Ok;
}

namespace {

// mgr must stay the first member: libjpeg hands back a pointer to it, and OnJpegError casts that
// to the whole structure to find the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's error_exit must not return, and the default one ends the process. Jumping back to
// WriteJpeg makes it an ordinary failure.
[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Kept apart from any object with a destructor: the error path jumps out.
bool WriteJpeg(std::FILE* f, int width, int height, const uint8_t* rgb, int quality)
{
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    // The jump target is set before the first compressor call, so that an error in any later one
    // lands here and the compressor is released.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, which must be set before; they also overwrite
    // the quality tables, so the quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg advances next_scanline itself, so the row address is worked out anew each time.
        // The cast is needed only because its interface takes non-const rows.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

// The pixels are gathered as tightly packed RGB before the file is opened. Alpha is dropped
// without blending, so a transparent pixel shows its stored colour.
Status Bitmap::SaveJpeg(const std::string& utf8Path, int quality) const
{
    if (m_width == 0 || quality < 0 || quality > 100)
        return Status::InvalidParameter;
    std::vector<uint8_t> rgb(size_t(m_width) * size_t(m_height) * 3);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            ARGB c = 0;
            GetPixel(x, y, c);
            uint8_t* d = rgb.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 3;
            d[0] = RedOf(c);
            d[1] = GreenOf(c);
            d[2] = BlueOf(c);
        }
    std::FILE* f = std::fopen(utf8Path.c_str(), "wb");
    if (!f)
        return Status::Win32Error;
    const bool ok = WriteJpeg(f, m_width, m_height, rgb.data(), quality);
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // save. The file is closed whether or not the compression worked.
    const bool closed = std::fclose(f) == 0;
    return ok && closed ? Status::Ok : Status::Win32Error;
}

// Must name the same types that Save handles; a type added to one needs adding to the other.
bool HasEncoder(const std::wstring& mimeType)
{
    return mimeType == L"image/png" || mimeType == L"image/jpeg";
}

Status Bitmap::Save(const std::string& utf8Path, const std::wstring& mimeType) const
{
    if (mimeType == L"image/png")
        return SavePng(utf8Path);
    if (mimeType == L"image/jpeg")
        return SaveJpeg(utf8Path);
    return Status::UnknownImageFormat;
}

} // namespace plat::gdi
