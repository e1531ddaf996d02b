// Shared pieces of the ISO/IEC 8211 reader: the access status every data
// record query answers with, and the two small readers of leader and
// directory items (decimal numbers of a fixed width, terminated texts).
// The reader reports bad input through results, never through exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace iso8211 {

// Unit and field terminators of one-byte fields; a two-byte field ends its
// values and itself with these bytes followed by 0x00.
constexpr uint8_t kUnitTerminator = 0x1F;
constexpr uint8_t kFieldTerminator = 0x1E;

// Access status of a subfield query (9 success, 8 empty, ...).
enum EStatus : int {
    kStatusNoFieldDescription = 0,
    kStatusNoSubfieldDescription = 1,
    kStatusNoField = 2,
    kStatusBadFieldData = 3,
    kStatusNotRepeating = 4,
    kStatusIncompatibleStorage = 5,
    kStatusBadNumber = 6,
    kStatusSubfieldNotFound = 7,
    kStatusEmpty = 8,
    kStatusValid = 9,
};

// The message of a status 0 to 9; an empty text for any other value.
std::wstring GetStatusText(int status);

// The first `width` characters (at most 11) as a base-10 unsigned number the
// way strtoul reads it (leading white space and a sign accepted); true only
// when at least one character was used and every one was.
bool ParseNumber(uint32_t& value, const uint8_t* text, size_t width);

// The bytes before the first unit or field terminator, at most `maximum`, as
// text of the system's 8-bit code page; returns that count + 1.
size_t ReadText(std::wstring& text, const uint8_t* bytes, size_t maximum);

} // namespace iso8211
