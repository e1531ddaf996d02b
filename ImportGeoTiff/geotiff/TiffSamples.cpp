/*
 * Reads strips and tiles as raw 1- or 2-byte samples by swapping the put routine inside libtiff's
 * RGBA reader, and prepares pixel buffers for bitmaps. ReadSampleStrip and ReadSampleTile check
 * the position and work out the area, RawSampleRead runs libtiff over it, and libtiff calls back
 * PutSamples8 or PutSamples16, which find the buffer through the SRawSampleImage around their
 * image argument. The remaining functions work on plain buffers and share no state with the reads.
 */
#include "geotiff/TiffSamples.h"

#include "geotiff/LeastChangeColourRemover.h"

#include <plat/gdi/Bitmap.h>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace geotiff {

namespace {

// One raw read: the put routines find the buffer from their image argument,
// which is the start of this record.
struct SRawSampleImage {
    // Must stay the first member: the put routines cast its address back to the whole record.
    TIFFRGBAImage image;
    uint8_t* start = nullptr;
    // Pixels the buffer holds; a position outside is never written.
    uint64_t pixels = 0;
};
// Only a standard-layout type guarantees that its address and that of its first member are the
// same.
static_assert(std::is_standard_layout_v<SRawSampleImage>);

void ReportRawReadError(tiff* image, const char* message)
{
    // Passed as an argument, so a percent sign in the message is not taken as a format.
    TIFFError(TIFFFileName(image), "%s", message);
}

// Copies the first sample of each source pixel (bytes wide) to the raster
// position libtiff addresses as if it held 4-byte pixels.
template <int Bytes>
void PutSamples(TIFFRGBAImage* img, uint32_t* cp, uint32_t w, uint32_t h, int32_t fromskew, int32_t toskew,
                const unsigned char* pp)
{
    auto* raw = reinterpret_cast<SRawSampleImage*>(img);
    const size_t step = size_t(img->samplesperpixel) * Bytes;
    // libtiff steps through the buffer as uint32_t, so the byte distance divided by 4 is the pixel
    // index. A destination 400 bytes from the start is pixel 100, stored at byte 200 for 2-byte
    // samples. The index is signed because a bottom-up walk steps before the start after its last
    // row.
    int64_t pixel = (int64_t(reinterpret_cast<uintptr_t>(cp)) - int64_t(reinterpret_cast<uintptr_t>(raw->start))) / 4;
    for (uint32_t row = 0; row < h; ++row) {
        // A row that does not fit completely is skipped, not cut; source and position still move
        // on, so later rows stay in place.
        if (pixel >= 0 && uint64_t(pixel) + w <= raw->pixels) {
            uint8_t* d = raw->start + size_t(pixel) * Bytes;
            const unsigned char* s = pp;
            for (uint32_t i = 0; i < w; ++i, d += Bytes, s += step)
                std::memcpy(d, s, Bytes);
        }
        // The skew counts source pixels to skip: a 256-pixel tile read 200 wide has a skew of 56,
        // and so moves on by 256 pixels.
        pp += (size_t(w) + size_t(int64_t(fromskew))) * step;
        // For a bottom-up raster the skew is negative: with w = 100 and toskew = -200 the position
        // goes back 100 pixels, one row.
        pixel += int64_t(w) + toskew;
    }
}

// The raw read of w x h pixels at (column, row) into buffer, which holds
// capacity pixels.
int RawSampleRead(bool sixteenBit, tiff* image, uint32_t column, uint32_t row, uint32_t w, uint32_t h, uint8_t* buffer,
            uint64_t capacity)
{
    SRawSampleImage raw;
    char message[1024] = {};
    // The 0 tells libtiff not to stop at a read error, so damaged data is reported through the
    // error handler and need not make the result 0.
    if (!TIFFRGBAImageBegin(&raw.image, image, 0, message)) {
        ReportRawReadError(image, message);
        return 0;
    }
    if (!raw.image.isContig || !raw.image.put.contig) {
        // Once Begin has succeeded, each way out must call End to release what it allocated.
        TIFFRGBAImageEnd(&raw.image);
        ReportRawReadError(image, "Raw samples need one sample per pixel.");
        return 0;
    }
    raw.image.row_offset = int(row);
    raw.image.col_offset = int(column);
    // Set after Begin, which chooses libtiff's own put routine for the image.
    raw.image.put.contig = sixteenBit ? &PutSamples16 : &PutSamples8;
    raw.start = buffer;
    raw.pixels = capacity;
    // The buffer is smaller than the uint32_t raster the cast suggests; the put routines turn
    // libtiff's positions into real ones.
    const int ok = TIFFRGBAImageGet(&raw.image, reinterpret_cast<uint32_t*>(buffer), w, h);
    TIFFRGBAImageEnd(&raw.image);
    return ok;
}

} // namespace

CPixelMemory AllocatePixels(size_t bytes)
{
    // At least one byte is asked for, because calloc may return null for zero bytes, which would
    // look like a lack of memory.
    auto* p = static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    if (!p)
        throw std::bad_alloc();
    return CPixelMemory(p);
}

// The unnamed x and y are not needed, since the destination already points at the pixel.
void PutSamples8(_TIFFRGBAImage* image, uint32_t* destination, uint32_t, uint32_t, uint32_t width, uint32_t height,
                 int32_t fromSkew, int32_t toSkew, unsigned char* source)
{
    PutSamples<1>(image, destination, width, height, fromSkew, toSkew, source);
}

void PutSamples16(_TIFFRGBAImage* image, uint32_t* destination, uint32_t, uint32_t, uint32_t width, uint32_t height,
                  int32_t fromSkew, int32_t toSkew, unsigned char* source)
{
    PutSamples<2>(image, destination, width, height, fromSkew, toSkew, source);
}

int ReadSampleStrip(bool sixteenBit, tiff* image, uint32_t row, uint8_t* buffer)
{
    if (TIFFIsTiled(image)) {
        ReportRawReadError(image, "Can't use TIFFReadRGBAStrip() with tiled file.");
        return 0;
    }
    // The zeros stand if a tag is missing; a height of 0 then ends in the row check below.
    uint32_t rowsPerStrip = 0, width = 0, height = 0;
    TIFFGetFieldDefaulted(image, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(image, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(image, TIFFTAG_IMAGELENGTH, &height);
    // The zero test comes first to keep the remainder from dividing by zero.
    if (rowsPerStrip == 0 || row % rowsPerStrip != 0) {
        ReportRawReadError(image, "Row passed to TIFFReadRGBAStrip() must be first in a strip.");
        return 0;
    }
    if (row >= height)
        return 0;
    // The last strip may be short: with height 1000 and 300 rows per strip, row 900 reads 100
    // rows.
    const uint32_t rows = std::min(rowsPerStrip, height - row);
    return RawSampleRead(sixteenBit, image, 0, row, width, rows, buffer, uint64_t(width) * rows);
}

int ReadSampleTile(bool sixteenBit, tiff* image, uint32_t x, uint32_t y, uint8_t* buffer)
{
    if (!TIFFIsTiled(image)) {
        ReportRawReadError(image, "Can't use TIFFReadRGBATile() with stripped file.");
        return 0;
    }
    uint32_t tileWidth = 0, tileHeight = 0, width = 0, height = 0;
    TIFFGetFieldDefaulted(image, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetFieldDefaulted(image, TIFFTAG_TILELENGTH, &tileHeight);
    TIFFGetField(image, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(image, TIFFTAG_IMAGELENGTH, &height);
    if (tileWidth == 0 || tileHeight == 0 || x % tileWidth != 0 || y % tileHeight != 0) {
        ReportRawReadError(image, "Row/col passed to TIFFReadRGBATile() must be topleft corner of a tile.");
        return 0;
    }
    if (x >= width || y >= height)
        return 0;
    const uint32_t readWidth = std::min(tileWidth, width - x), readHeight = std::min(tileHeight, height - y);
    // The capacity is the whole tile, which the buffer must hold even when less is read, because
    // the clipped rows are spread out over it below.
    const int ok = RawSampleRead(sixteenBit, image, x, y, readWidth, readHeight, buffer, uint64_t(tileWidth) * tileHeight);
    if (readWidth == tileWidth && readHeight == tileHeight)
        return ok;
    // Lay the clipped rows out at the full tile width, the area's last row
    // at the tile's last row, from the bottom up so nothing is overwritten
    // before it moves.
    const size_t bytes = sixteenBit ? 2 : 1;
    const size_t fullRow = size_t(tileWidth) * bytes, readRow = size_t(readWidth) * bytes;
    // For a 4 x 4 tile of bytes with 2 x 3 pixels read, the packed rows at 4, 2 and 0 move to 12,
    // 8 and 4.
    for (uint32_t i = 0; i < readHeight; ++i) {
        uint8_t* to = buffer + size_t(tileHeight - i - 1) * fullRow;
        const uint8_t* from = buffer + size_t(readHeight - i - 1) * readRow;
        // Source and target can overlap: with rows of 3 bytes in a tile 4 wide and 4 high, bytes 3
        // to 5 move to 4 to 6.
        std::memmove(to, from, readRow);
        std::memset(to + readRow, 0, fullRow - readRow);
    }
    // Clears the rows above the moved ones, where packed samples may remain; in the 4 x 4 example
    // that is row 0.
    for (uint32_t i = readHeight; i < tileHeight; ++i)
        std::memset(buffer + size_t(tileHeight - i - 1) * fullRow, 0, fullRow);
    return ok;
}

void FlipRows(uint8_t* buffer, uint32_t width, uint32_t rows, uint32_t bytesPerPixel)
{
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    std::vector<uint8_t> scratch(rowBytes);
    // Half the rows are enough, as each step places two; the middle row of an odd count stays.
    for (uint32_t i = 0; i < rows / 2; ++i) {
        uint8_t* a = buffer + size_t(i) * rowBytes;
        uint8_t* b = buffer + size_t(rows - 1 - i) * rowBytes;
        std::memcpy(scratch.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch.data(), rowBytes);
    }
}

void SwapRedBlue(uint8_t* buffer, uint32_t width, uint32_t rows, uint32_t bytesPerPixel)
{
    if (bytesPerPixel != 4)
        return;
    const size_t pixels = size_t(width) * rows;
    // Green and alpha, at offsets 1 and 3, stay. A second call restores the first order.
    for (size_t i = 0; i < pixels; ++i)
        std::swap(buffer[4 * i], buffer[4 * i + 2]);
}

std::shared_ptr<plat::gdi::Bitmap> MakeTileBitmap(uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                                  const uint8_t* firstRow, size_t sourceStride, size_t bytesPerRow,
                                                  const CLeastChangeColourRemover* remover)
{
    using plat::gdi::PixelFormat;
    auto bitmap = std::make_shared<plat::gdi::Bitmap>(int(width), int(height),
                                                      bytesPerPixel == 4 ? PixelFormat::Argb32 : PixelFormat::Indexed8);
    // A failed bitmap is returned, not null, so callers must look at its status.
    if (bitmap->GetStatus() != plat::gdi::Status::Ok)
        return bitmap;
    plat::gdi::BitmapData lock;
    const plat::gdi::Status locked =
        bitmap->LockBits({0, 0, int(width), int(height)}, plat::gdi::ImageLockMode::Write, bitmap->Format(), lock);
    if (locked != plat::gdi::Status::Ok) {
        bitmap->SetStatus(locked);
        return bitmap;
    }
    // Bounded by both sizes: 5 bytes per row with a stride of 8 copies 5, and a source row longer
    // than the stride is cut.
    const size_t rowBytes = std::min(bytesPerRow, size_t(lock.Stride));
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* to = lock.Scan0 + size_t(y) * size_t(lock.Stride);
        const uint8_t* from = firstRow + size_t(y) * sourceStride;
        if (remover)
            remover->Map(from, to, rowBytes);
        else
            std::memcpy(to, from, rowBytes);
    }
    const plat::gdi::Status unlocked = bitmap->UnlockBits(lock);
    // Only a failure is stored, so a successful unlock does not touch the bitmap's status.
    if (unlocked != plat::gdi::Status::Ok)
        bitmap->SetStatus(unlocked);
    return bitmap;
}

} // namespace geotiff
