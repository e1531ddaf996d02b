// Field tags and subfield names of up to seven bytes packed into one number
// (the bytes, then the length in the top byte), so that the descriptions
// find them by comparing numbers. Two names give the same number only when
// they are equal.
#pragma once

#include <cstdint>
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

} // namespace iso8211
