// The byte reader of the cellular vector chart file (the world shoreline):
// a view of one byte range of the mapped file (a header, a table, a record,
// a rectangle) from which little-endian fields are read in order. Every read
// and skip is checked against the range; one that would pass its end throws
// "Overrun end of data" and leaves the reader where it was. Readers made
// from offsets found in the file are checked against their enclosing range
// (the mapped file or a cell block) the same way, since the file comes from
// outside. Owns nothing.
#pragma once

#include <pvc/GeoRect.h>

#include <cstddef>
#include <cstdint>

namespace cvc {

class CReader {
public:
    CReader(const uint8_t* start, uint32_t length) : m_pStart(start), m_pEnd(start + length), m_length(length), m_p(start) {}

    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    int32_t ReadInt32();
    uint64_t ReadUInt64();
    void Skip(uint32_t count);
    // North, south, east, west, unchanged.
    pvc::CGeoRect ReadRect();

    // A reader over [offset, offset + length) of this range; "Overrun end of
    // data" when that is not wholly inside it.
    CReader Sub(uint64_t offset, uint64_t length) const;

    uint32_t Length() const { return m_length; }
    uint32_t Position() const { return static_cast<uint32_t>(m_p - m_pStart); }

    const uint8_t* m_pStart;
    const uint8_t* m_pEnd;
    uint32_t m_length;
    const uint8_t* m_p;

private:
    const uint8_t* Take(uint32_t size, bool typed);
};

} // namespace cvc
