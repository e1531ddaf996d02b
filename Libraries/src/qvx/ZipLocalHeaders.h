// Where the local file headers of a zip archive held in memory start, read
// from its central directory. The zipper and unzipper use it for the one
// variant of the format the system knows: local headers whose signature is
// 00 00 03 04 instead of 50 4B 03 04 (central directory and end record keep
// theirs). Everything read is checked against the block's size first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qvx::zipformat {

constexpr uint8_t kLocalSignature[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr uint8_t kVariantLocalSignature[4] = {0x00, 0x00, 0x03, 0x04};

// The offsets of the local headers that the central directory names, or
// nothing when the end record or the central directory cannot be read
// (zip64 forms included).
std::optional<std::vector<uint64_t>> LocalHeaderOffsets(const uint8_t* data, size_t size);

// Rewrites, in place, the signature of every local header named by the
// central directory that carries `from` into `to`; returns how many were
// rewritten. A header lying outside the block is left alone.
size_t ReplaceLocalSignatures(uint8_t* data, size_t size, const uint8_t (&from)[4], const uint8_t (&to)[4]);

// True when some local header carries the variant signature.
bool HasVariantLocalSignature(const uint8_t* data, size_t size);

} // namespace qvx::zipformat
