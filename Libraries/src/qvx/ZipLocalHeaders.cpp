#include "ZipLocalHeaders.h"

#include <algorithm>
#include <cstring>

namespace qvx::zipformat {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
uint64_t Le64(const uint8_t* p) { return uint64_t{Le32(p)} | (uint64_t{Le32(p + 4)} << 32); }

bool Has(size_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

bool SignatureAt(const uint8_t* data, size_t size, uint64_t offset, uint32_t signature)
{
    return Has(size, offset, 4) && Le32(data + offset) == signature;
}

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kEnd64Signature = 0x06064B50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;

} // namespace

std::optional<std::vector<uint64_t>> LocalHeaderOffsets(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < kEndSize)
        return std::nullopt;

    // The end record sits in the last 22 bytes plus at most a 65535-byte
    // comment; the last signature found whose comment fits is the one.
    std::optional<size_t> end;
    const size_t lowest = size - kEndSize > 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    for (size_t p = size - kEndSize + 1; p-- > lowest;) {
        if (Le32(data + p) == kEndSignature && p + kEndSize + Le16(data + p + 20) <= size) {
            end = p;
            break;
        }
    }
    if (!end)
        return std::nullopt;

    uint64_t count = Le16(data + *end + 10);
    uint64_t cdSize = Le32(data + *end + 12);
    uint64_t cdOffset = Le32(data + *end + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        if (*end < 20 || !SignatureAt(data, size, *end - 20, kEnd64LocatorSignature))
            return std::nullopt;
        const uint64_t end64 = Le64(data + *end - 20 + 8);
        if (!SignatureAt(data, size, end64, kEnd64Signature) || !Has(size, end64, 56))
            return std::nullopt;
        count = Le64(data + end64 + 32);
        cdSize = Le64(data + end64 + 40);
        cdOffset = Le64(data + end64 + 48);
    }
    if (!Has(size, cdOffset, cdSize))
        return std::nullopt;
    // Every entry takes at least 46 bytes: a count that could not fit is a
    // lie, refused before anything is reserved for it.
    if (count > cdSize / kCentralSize)
        return std::nullopt;

    std::vector<uint64_t> offsets;
    offsets.reserve(static_cast<size_t>(count));
    uint64_t p = cdOffset;
    const uint64_t cdEnd = cdOffset + cdSize;
    for (uint64_t i = 0; i < count; ++i) {
        if (p > cdEnd || cdEnd - p < kCentralSize || Le32(data + p) != kCentralSignature)
            return std::nullopt;
        const uint8_t* h = data + p;
        const uint64_t nameLength = Le16(h + 28), extraLength = Le16(h + 30), commentLength = Le16(h + 32);
        const uint64_t recordSize = kCentralSize + nameLength + extraLength + commentLength;
        if (cdEnd - p < recordSize)
            return std::nullopt;
        uint64_t local = Le32(h + 42);
        if (local == 0xFFFFFFFF) {
            // The zip64 extra field holds, in this order, only the values
            // the fixed header marks as too large.
            const uint8_t* x = h + kCentralSize + nameLength;
            const uint8_t* xEnd = x + extraLength;
            bool found = false;
            while (xEnd - x >= 4) {
                const uint16_t id = Le16(x), length = Le16(x + 2);
                if (static_cast<size_t>(xEnd - x - 4) < length)
                    break;
                if (id == 0x0001) {
                    size_t at = 0;
                    if (Le32(h + 24) == 0xFFFFFFFF)
                        at += 8;
                    if (Le32(h + 20) == 0xFFFFFFFF)
                        at += 8;
                    if (at + 8 <= length) {
                        local = Le64(x + 4 + at);
                        found = true;
                    }
                    break;
                }
                x += 4 + length;
            }
            if (!found)
                return std::nullopt;
        }
        offsets.push_back(local);
        p += recordSize;
    }
    return offsets;
}

size_t ReplaceLocalSignatures(uint8_t* data, size_t size, const uint8_t (&from)[4], const uint8_t (&to)[4])
{
    const auto offsets = LocalHeaderOffsets(data, size);
    if (!offsets)
        return 0;
    size_t replaced = 0;
    for (uint64_t offset : *offsets) {
        if (Has(size, offset, 4) && std::memcmp(data + offset, from, 4) == 0) {
            std::memcpy(data + offset, to, 4);
            ++replaced;
        }
    }
    return replaced;
}

bool HasVariantLocalSignature(const uint8_t* data, size_t size)
{
    const auto offsets = LocalHeaderOffsets(data, size);
    if (!offsets)
        return false;
    return std::any_of(offsets->begin(), offsets->end(), [&](uint64_t offset) {
        return Has(size, offset, 4) && std::memcmp(data + offset, kVariantLocalSignature, 4) == 0;
    });
}

} // namespace qvx::zipformat
