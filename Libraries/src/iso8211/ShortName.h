// Field tags and subfield names of up to seven bytes packed into one number
// (the bytes, then the length in the top byte), so that the descriptions
// find them by comparing numbers. Two names give the same number only when
// they are equal.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace iso8211 {

constexpr size_t kShortNameMaximum = 7;

inline std::optional<uint64_t> PackShortName(std::string_view name)
{
    if (name.size() > kShortNameMaximum)
        return std::nullopt;
    uint64_t key = uint64_t(name.size()) << 56;
    for (size_t i = 0; i < name.size(); ++i)
        key |= uint64_t(static_cast<uint8_t>(name[i])) << (8 * i);
    return key;
}

// PackShortName of a four-byte name (every S-57 tag and subfield name) in one
// load: byte i lands in bits 8i as there.
inline uint64_t PackFourByteName(std::string_view name)
{
    static_assert(std::endian::native == std::endian::little);
    uint32_t word = 0;
    std::memcpy(&word, name.data(), 4);
    return uint64_t(4) << 56 | word;
}

// The number of a name of up to seven bytes, four-byte names the quick way.
inline std::optional<uint64_t> ShortNameKey(std::string_view name)
{
    if (name.size() == 4)
        return PackFourByteName(name);
    return PackShortName(name);
}

} // namespace iso8211
