// Reading the images of icon and cursor files: the device-independent
// bitmap with its transparency mask (1, 4, 8, 24 and 32 bits) and PNG
// images. Every field is checked against the bytes before it is used.
#pragma once

#include <plat/gdi/Bitmap.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mfcx::iconimage {

// Images wider or higher than this are refused.
constexpr int32_t kMaxSide = 4096;

struct SDibLayout {
    int32_t width = 0;
    int32_t bitmapHeight = 0;  // colour and mask rows
    int32_t imageHeight = 0;
    uint16_t bitCount = 0;
    uint32_t imageSize = 0;
    uint32_t colourCount = 0;  // entries of the colour table
    size_t tableOffset = 0;
    size_t bitsOffset = 0;
    size_t bitsStride = 0;
    size_t maskOffset = 0;
    size_t maskStride = 0;
    bool hasMask = false;      // the data holds the whole mask
};

// The layout of a bitmap header at the start of the bytes; false when the
// header cannot be used (too short, unknown bit count or compression, more
// than 256 colours, the table or colour rows beyond the data).
bool ReadDibLayout(const uint8_t* data, size_t size, SDibLayout& layout);

// The image as not premultiplied ARGB; null when it cannot be read.
std::unique_ptr<plat::gdi::Bitmap> DecodeDib(const uint8_t* data, size_t size);
// PNG (or another encoded image) decoded and made 32-bit ARGB.
std::unique_ptr<plat::gdi::Bitmap> DecodeEncoded(const uint8_t* data, size_t size);
// Either form, by its signature.
std::unique_ptr<plat::gdi::Bitmap> DecodeIconImage(const uint8_t* data, size_t size);
bool IsPng(const uint8_t* data, size_t size);
// The bit count the image's own header gives (32 for PNG); 0 when unknown.
uint16_t ImageBitCount(const uint8_t* data, size_t size);

// Little-endian fields.
uint16_t ReadU16(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);

} // namespace mfcx::iconimage
