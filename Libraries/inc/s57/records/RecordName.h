// The name of an S-57 vector or feature record: RCNM and RCID, the layout of
// a pointer's NAME (five bytes, RCID least significant byte first).
#pragma once

#include <array>
#include <cstdint>

namespace s57 {

struct SRecordName {
    uint8_t rcnm = 0;
    uint32_t rcid = 0;

    std::array<uint8_t, 5> ToBytes() const
    {
        return {rcnm, uint8_t(rcid), uint8_t(rcid >> 8), uint8_t(rcid >> 16), uint8_t(rcid >> 24)};
    }
    friend bool operator==(const SRecordName& a, const SRecordName& b) { return a.rcnm == b.rcnm && a.rcid == b.rcid; }
    friend bool operator<(const SRecordName& a, const SRecordName& b)
    {
        return a.rcnm != b.rcnm ? a.rcnm < b.rcnm : a.rcid < b.rcid;
    }
};

// RCNM values of S-57.
constexpr uint8_t kRcnmFeature = 100;
constexpr uint8_t kRcnmIsolatedNode = 110;
constexpr uint8_t kRcnmConnectedNode = 120;
constexpr uint8_t kRcnmEdge = 130;
constexpr uint8_t kRcnmFace = 140;

} // namespace s57
