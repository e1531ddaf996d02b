// A block of bytes of unknown encoding as text, for the readers that get a
// document as bytes (downloads, archive entries) rather than as a file.
#pragma once

#include <file/Utf.h>

#include <cstddef>
#include <string>

namespace qvx {

// A byte-order mark selects UTF-16 little-endian, big-endian or UTF-8;
// without one, bytes that look like UTF-8 are read so and others in the
// system's 8-bit code page; no bytes give an empty text (StringFromBytes).
inline std::wstring TextFromBytes(const void* data, size_t size) { return StringFromBytes(data, size); }

} // namespace qvx
