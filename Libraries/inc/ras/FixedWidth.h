// Fixed-width fields of the chart records: numbers, dates, positions and
// texts written into a caller's buffer at exactly the stated width (no
// terminator), and the record end 0x0B 0x0D 0x0A that closes every record.
// Numbers are formatted in the C locale whatever the user's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::mfc { class CArchiveStream; }
namespace pvc {
class CDateTime;
class CGeoPoint;
}

namespace ras {

constexpr size_t kRecordEndSize = 3;

// "%0*i": zero padded, a minus sign first; the first `width` characters are
// kept when the text is longer.
void FormatFixedInt(char* buffer, int64_t value, int width);
// Below width 16 "%#0*f" (cut to the width); from 16 the exponent form
// "%#+0.*e" with as many digits as make exactly `width` characters.
void FormatFixedReal(char* buffer, double value, int width);
// YYYYMMDD in UTC; "00000000" for the null date-time.
void FormatFixedDate(char* buffer, const pvc::CDateTime& date);
// 4 then 5 digits.
void FormatFixedIntPair(char* buffer, int64_t first, int64_t second);
// Latitude: sign, 2 degree digits, 5 digits of thousandths of a minute
// (8 characters); longitude the same with 3 degree digits (9). Cut toward
// zero, not rounded.
void FormatFixedLatLon(char* buffer, const pvc::CGeoPoint& point, bool latitude);
// The same form rounded to the nearest thousandth of a minute (59.9996'
// carries into the next degree, but a position short of a pole or of the
// antimeridian stays short of it): for positions made from pixels, which
// are turned back into pixels when read, so that the error is at most half
// a thousandth and falls on both sides.
void FormatNearestLatLon(char* buffer, const pvc::CGeoPoint& point, bool latitude);
// At most `width` characters in the system's code page, blank-padded.
void CopyFixedText(const std::wstring& text, size_t width, char* buffer);
void PutRecordEnd(char* buffer);
void WriteRecordEnd(plat::mfc::CArchiveStream& file);
// Nothing for a count of 0 or less.
void WriteRepeatedByte(plat::mfc::CArchiveStream& file, uint8_t value, int64_t count);

} // namespace ras
