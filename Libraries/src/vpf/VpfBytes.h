// Little-endian reads of the VPF reader's units (every binary number of a
// table, index file and thematic index is little-endian). Callers check the
// bytes lie inside their image first.
#pragma once

#include <cstdint>

namespace vpf::bytes {

inline int32_t ReadInt32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

inline uint16_t ReadUInt16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace vpf::bytes
