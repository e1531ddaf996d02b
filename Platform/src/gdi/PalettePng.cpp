/*
 * Reads and writes palette PNG images through libpng, keeping the colour indices instead of
 * expanding them to full colour. Cheap checks on the leading bytes and a header probe let a caller
 * sort out the data before a full decode. libpng reports errors by longjmp, so its calls sit in
 * helpers that work on plain C data, while the outer functions own the bitmaps and vectors and
 * turn results into Status values.
 */
#include "PalettePng.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace plat::gdi::detail {

namespace {

// A borrowed view of the input with a read position. at never passes size, and it is not rewound,
// so each probe or decode starts with a new reader.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Subtracting at from size cannot wrap, whereas adding count to at could. png_error does not
    // return, so the copy below runs only when enough bytes remain.
    if (count > r->size - r->at)
        png_error(png, "truncated");
    std::memcpy(out, r->data + r->at, count);
    r->at += count;
}

// Raw results of the C library, filled inside the jump scope; nothing with a
// destructor lives there.
struct RawImage {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int entries = 0;
    png_color palette[256];
    png_byte alpha[256];
    int alphaCount = 0;
    uint8_t* pixels = nullptr;  // width x height bytes, malloc'd
};

// On success the caller owns img.pixels and must free it. On failure the pointer is null, so a
// further free does nothing.
bool DecodeRaw(MemoryReader& reader, RawImage& img)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Assigned after setjmp and read after a jump: must be volatile.
    png_bytep* volatile rows = nullptr;
    // setjmp returns 0 at first and nonzero when a later libpng error jumps back here, so this
    // block cleans up for every failure below. A null info skips setjmp and goes straight to the
    // cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(img.pixels);
        img.pixels = nullptr;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, 32767, 32767);
    png_read_info(png, info);
    img.width = png_get_image_width(png, info);
    img.height = png_get_image_height(png, info);
    // Widened to 64 bits before multiplying, so the product cannot overflow. The test comes before
    // the pixel buffer is allocated.
    if (int64_t(img.width) * int64_t(img.height) > MaxDecodedPixels)
        png_error(png, "too large");
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
        png_error(png, "not a palette image");
    // Spreads 1, 2 and 4 bit indices to one byte each, so a row takes exactly width bytes, as the
    // buffer below assumes.
    if (png_get_bit_depth(png, info) < 8)
        png_set_packing(png);
    png_colorp pal = nullptr;
    int n = 0;
    if (!png_get_PLTE(png, info, &pal, &n) || n < 1 || n > 256)
        png_error(png, "bad palette");
    img.entries = n;
    // Copied because pal points into memory that libpng releases with the info struct.
    std::memcpy(img.palette, pal, sizeof(png_color) * size_t(n));
    png_bytep trans = nullptr;
    int nt = 0;
    if (png_get_tRNS(png, info, &trans, &nt, nullptr) && trans && nt > 0) {
        img.alphaCount = nt > 256 ? 256 : nt;
        std::memcpy(img.alpha, trans, size_t(img.alphaCount));
    }
    // Must come before png_read_update_info; png_read_image then runs all passes of an interlaced
    // image.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    img.pixels = static_cast<uint8_t*>(std::malloc(size_t(img.width) * img.height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * img.height));
    if (!img.pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < img.height; ++y)
        rows[y] = img.pixels + size_t(y) * img.width;
    png_read_image(png, rows);
    // Reads on to the end of the file, so an error after the pixel data still fails the decode.
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Leaves f open on success and failure alike; the caller closes it. The palette, alpha and row
// arrays also stay the caller's, so a jump out of libpng skips none of their destructors.
bool EncodeRaw(std::FILE* f, png_uint_32 width, png_uint_32 height, int depth, const png_color* palette, int entries,
               const png_byte* alpha, int alphaCount, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, entries);
    if (alphaCount > 0)
        png_set_tRNS(png, info, alpha, alphaCount, nullptr);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// 0 for a damaged header, else the claimed pixel count; reads no image data.
int64_t PngHeaderPixelCount(MemoryReader& reader)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return 0;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    // Wider limits than the decoder's, so an oversized but well-formed header yields its count and
    // can be told apart from a damaged one. Two 31-bit sizes still multiply within int64_t.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    const int64_t pixels = int64_t(png_get_image_width(png, info)) * int64_t(png_get_image_height(png, info));
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

} // namespace

bool IsPng(const void* data, size_t size)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(data, sig, 8) == 0;
}

// Sets status only on refusal. A separate probe is useful because ReadPalettePng reports an
// oversized image as UnknownImageFormat, while this gives OutOfMemory.
bool PngHeaderAcceptable(const void* data, size_t size, Status& status)
{
    MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
    const int64_t pixels = PngHeaderPixelCount(reader);
    if (pixels <= 0) {
        status = Status::UnknownImageFormat;
        return false;
    }
    if (pixels > MaxDecodedPixels) {
        status = Status::OutOfMemory;
        return false;
    }
    return true;
}

bool IsPalettePng(const void* data, size_t size)
{
    // Signature, IHDR length and tag, then the colour type at byte 25.
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* b = static_cast<const uint8_t*>(data);
    // The size test comes first, as the later ones read up to byte 25. The signature takes 8
    // bytes, length and tag 8 more, width and height 8, and the bit depth is byte 24; colour type
    // 3 means palette.
    return size > 25 && std::memcmp(b, sig, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0 && b[25] == 3;
}

std::unique_ptr<Bitmap> ReadPalettePng(const void* data, size_t size, Status& status)
{
    MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
    RawImage raw;
    if (!DecodeRaw(reader, raw) || raw.width == 0 || raw.height == 0) {
        std::free(raw.pixels);
        status = Status::UnknownImageFormat;
        return nullptr;
    }
    auto bmp = std::make_unique<Bitmap>(int(raw.width), int(raw.height), PixelFormat::Indexed8);
    if (bmp->GetStatus() != Status::Ok) {
        std::free(raw.pixels);
        status = bmp->GetStatus();
        return nullptr;
    }
    for (int i = 0; i < raw.entries; ++i) {
        // The file may list alpha for only the first entries; the rest are opaque.
        const uint8_t a = i < raw.alphaCount ? raw.alpha[i] : 255;
        bmp->Palette()[size_t(i)] = MakeARGB(a, raw.palette[i].red, raw.palette[i].green, raw.palette[i].blue);
    }
    bmp->Palette().resize(size_t(raw.entries));
    // Copied row by row because the decoded rows are packed at width bytes, while the bitmap lays
    // out its own.
    for (png_uint_32 y = 0; y < raw.height; ++y)
        std::memcpy(bmp->Row(int(y)), raw.pixels + size_t(y) * raw.width, raw.width);
    std::free(raw.pixels);
    status = Status::Ok;
    return bmp;
}

Status WritePalettePng(const Bitmap& bitmap, const std::string& utf8Path)
{
    if (!IsIndexed(bitmap.Format()) || bitmap.Width() <= 0)
        return Status::InvalidParameter;
    const auto& pal = bitmap.Palette();
    const int entries = int(std::min<size_t>(pal.size(), 256));
    if (entries == 0)
        return Status::InvalidParameter;
    std::vector<png_color> colours(static_cast<size_t>(entries));
    std::vector<png_byte> alpha(static_cast<size_t>(entries));
    int alphaCount = 0;
    for (int i = 0; i < entries; ++i) {
        colours[size_t(i)] = png_color{RedOf(pal[size_t(i)]), GreenOf(pal[size_t(i)]), BlueOf(pal[size_t(i)])};
        alpha[size_t(i)] = AlphaOf(pal[size_t(i)]);
        // Ends as one past the last entry that is not opaque, so trailing opaque entries are left
        // out. Alphas 255, 0, 255, 255 give 2, and a fully opaque palette gives 0 and no tRNS
        // chunk.
        if (alpha[size_t(i)] != 255)
            alphaCount = i + 1;
    }
    // Rows of the bitmap are already packed the PNG way (high bits first).
    std::vector<png_bytep> rows(static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(bitmap.Row(y));
    std::FILE* f = std::fopen(utf8Path.c_str(), "wb");
    if (!f)
        return Status::Win32Error;
    const bool ok = EncodeRaw(f, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), bitmap.BitCount(),
                              colours.data(), entries, alpha.data(), alphaCount, rows.data());
    // Closed even when encoding failed. The result counts because buffered data may reach the disk
    // only now, and a full disk can first show up here.
    const bool closed = std::fclose(f) == 0;
    return ok && closed ? Status::Ok : Status::Win32Error;
}

} // namespace plat::gdi::detail
