// Internal: PNG files with a colour table, read and written through libpng so
// the table and the pixel indices survive (the general loader turns them into
// colours).
#pragma once

#include <plat/gdi/Bitmap.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::gdi::detail {

// The most pixels a decoded picture may hold (1 GiB of 32-bit pixels).
constexpr int64_t MaxDecodedPixels = int64_t(1) << 28;

// True when the bytes start with the PNG signature.
bool IsPng(const void* data, size_t size);

// Reads only the header of a PNG and checks its claimed size against
// MaxDecodedPixels, before anything is allocated for the pixels. On false the
// status says why: UnknownImageFormat for a damaged header, OutOfMemory for a
// picture that is too large.
bool PngHeaderAcceptable(const void* data, size_t size, Status& status);

// True when the bytes are a PNG whose pixels are colour-table indices.
bool IsPalettePng(const void* data, size_t size);

// An 8-bit indexed bitmap with the file's table (alpha from its
// transparency chunk); null with UnknownImageFormat for a damaged file.
std::unique_ptr<Bitmap> ReadPalettePng(const void* data, size_t size, Status& status);

// Writes an indexed bitmap as a palette PNG of its own bit depth.
Status WritePalettePng(const Bitmap& bitmap, const std::string& utf8Path);

} // namespace plat::gdi::detail
