// A number read from a field of a text (a date's digits, a folder name),
// with the reason when the field holds none.
#pragma once

#include <cstdint>

namespace qvx {

enum class ParseLongStatus : int {
    Number = 0,   // the whole text is the number
    NotANumber = 1, // characters that are not part of the number
    Empty = 2,    // an empty text
    NoText = 3,   // no text at all
};

// Leading zeros are skipped (not the one of a "0x" prefix, so base 0 reads
// "0x1A" as hexadecimal and never octal); the rest must be the number in the
// given base (0: decimal, or hexadecimal after "0x"), clamped to 32 bits.
// The value is 0 unless the status is Number.
int32_t TryParseLong(const wchar_t* text, int base, ParseLongStatus& status);

} // namespace qvx
