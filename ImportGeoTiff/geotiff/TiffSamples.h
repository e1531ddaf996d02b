// Raw sample reading of one-sample TIFF images through libtiff's RGBA image
// machinery: the machinery decodes strips and tiles, honours the orientation
// and clips at the image's edges, while our put routines store each pixel's
// first sample itself (1 or 2 bytes) instead of an RGBA value. Also the row
// and byte-order helpers every strip and tile read goes through, and the
// pixel memory they fill.
//
// Nothing here throws through libtiff: failures are reported through
// TIFFError and a result of 0, as libtiff's own RGBA reads do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct tiff;
struct _TIFFRGBAImage;

namespace plat::gdi { class Bitmap; }

namespace geotiff {

class CLeastChangeColourRemover;

// The most one tile or one band of strips may take: tags are outside input,
// and no buffer is sized from them beyond this.
constexpr uint64_t kMaxTiffBufferBytes = uint64_t(1) << 30;

// Zero-filled pixel memory from the C heap.
struct SFreePixels {
    void operator()(uint8_t* p) const { std::free(p); }
};
using CPixelMemory = std::unique_ptr<uint8_t[], SFreePixels>;
// Throws std::bad_alloc when the memory is not there.
CPixelMemory AllocatePixels(size_t bytes);

// Reads the strip starting at row (a multiple of RowsPerStrip) of a strip
// image: image width x min(RowsPerStrip, height - row) samples of 1 or 2
// bytes, the image's lowest row first. Non-zero on success.
int ReadSampleStrip(bool sixteenBit, tiff* image, uint32_t row, uint8_t* buffer);
// Reads the tile whose top-left corner is (x, y) of a tiled image: a whole
// tile of samples, the lowest row first; a tile clipped by the image's edge
// is laid out as a whole one, bottom-aligned, zero outside the image.
int ReadSampleTile(bool sixteenBit, tiff* image, uint32_t x, uint32_t y, uint8_t* buffer);

// libtiff's contiguous put routines for the raw reads (their image argument
// is the start of the read's own record).
void PutSamples8(_TIFFRGBAImage* image, uint32_t* destination, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                 int32_t fromSkew, int32_t toSkew, unsigned char* source);
void PutSamples16(_TIFFRGBAImage* image, uint32_t* destination, uint32_t x, uint32_t y, uint32_t width,
                  uint32_t height, int32_t fromSkew, int32_t toSkew, unsigned char* source);

// Swaps row i with row rows - 1 - i.
void FlipRows(uint8_t* buffer, uint32_t width, uint32_t rows, uint32_t bytesPerPixel);
// libtiff's red, green, blue, alpha into blue, green, red, alpha; nothing
// unless bytesPerPixel is 4.
void SwapRedBlue(uint8_t* buffer, uint32_t width, uint32_t rows, uint32_t bytesPerPixel);

// A tile bitmap of width x height pixels (32-bit ARGB for 4 bytes per pixel,
// else 8-bit indexed) whose row y is bytesPerRow bytes from
// firstRow + y x sourceStride, mapped through the remover when there is one;
// the rest of each row stays 0. Failing statuses are kept on the bitmap.
std::shared_ptr<plat::gdi::Bitmap> MakeTileBitmap(uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                                  const uint8_t* firstRow, size_t sourceStride, size_t bytesPerRow,
                                                  const CLeastChangeColourRemover* remover);

} // namespace geotiff
