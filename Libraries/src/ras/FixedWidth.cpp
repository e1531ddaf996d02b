/*
 * Formats numbers, dates, positions and text into character fields of fixed width, and writes
 * record ends and fill bytes to a stream. The formatters put no terminating null in the caller's
 * buffer, which must have room for the full field. Text that is too long is cut on the right.
 */
#include <ras/FixedWidth.h>

#include <plat/Archive.h>
#include <plat/Text.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ras {

namespace {

// Copies the first `width` characters of a formatted text, blank-padding a
// shorter one (only texts such as "nan" are shorter than asked).
void PutFixedText(char* buffer, const char* text, int length, int width)
{
    for (int i = 0; i < width; ++i)
        buffer[i] = i < length ? text[i] : ' ';
}

} // namespace

void FormatFixedInt(char* buffer, int64_t value, int width)
{
    if (width <= 0)
        return;
    char text[64];
    // Zeros fill the field after a sign, so -5 in width 4 gives -005, while 12345 in width 4 is
    // cut to 1234.
    const int n = std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    PutFixedText(buffer, text, n, width);
}

void FormatFixedReal(char* buffer, double value, int width)
{
    if (width <= 0)
        return;
    // In the f form the largest double has 309 digits before the point, hence the spare room
    // beyond the width.
    std::vector<char> text(static_cast<size_t>(width) + 400);
    int n = 0;
    if (width < 16) {
        n = std::snprintf(text.data(), text.size(), "%#0*f", width, value);
    } else {
        // Sign, first digit, point and a two-digit exponent take seven places, which leaves width
        // - 7 decimals.
        n = std::snprintf(text.data(), text.size(), "%#+0.*e", width - 7, value);
        // A three-digit exponent makes the text one too long; dropping a decimal keeps the
        // exponent from being cut.
        if (n == width + 1)
            n = std::snprintf(text.data(), text.size(), "%#+0.*e", width - 8, value);
    }
    PutFixedText(buffer, text.data(), std::min<int>(n, static_cast<int>(text.size()) - 1), width);
}

void FormatFixedDate(char* buffer, const pvc::CDateTime& date)
{
    int year = 0, month = 0, day = 0;
    // A null date leaves the zeros in place and comes out as 00000000.
    if (!date.IsNull())
        date.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04i%02i%02i", year, month, day);
    PutFixedText(buffer, text, n, 8);
}

void FormatFixedIntPair(char* buffer, int64_t first, int64_t second)
{
    FormatFixedInt(buffer, first, 4);
    FormatFixedInt(buffer + 4, second, 5);
}

void FormatFixedLatLon(char* buffer, const pvc::CGeoPoint& point, bool latitude)
{
    const double value = latitude ? point.Lat() : point.Lon();
    const double magnitude = std::fabs(value);
    const double degrees = std::trunc(magnitude);
    // The rest is cut, not rounded: 12.5 degrees of latitude gives +1230000, and 59.9996 minutes
    // stay 59999.
    const int64_t thousandths = static_cast<int64_t>((magnitude - degrees) * 60.0 * 1000.0);
    buffer[0] = value >= 0.0 ? '+' : '-';
    const int degreeDigits = latitude ? 2 : 3;
    FormatFixedInt(buffer + 1, static_cast<int64_t>(degrees), degreeDigits);
    FormatFixedInt(buffer + 1 + degreeDigits, thousandths, 5);
}

void FormatNearestLatLon(char* buffer, const pvc::CGeoPoint& point, bool latitude)
{
    const double value = latitude ? point.Lat() : point.Lon();
    // Rounding the whole angle before it is split lets minutes carry: 12 degrees 59.9996 minutes
    // becomes 13 degrees 00000.
    auto thousandths = static_cast<int64_t>(std::llround(std::fabs(value) * 60.0 * 1000.0));
    // A position short of a pole or of the antimeridian stays short of it.
    const int64_t limit = (latitude ? 90 : 180) * int64_t{60000};
    if (thousandths >= limit && std::fabs(value) < limit / 60000.0)
        thousandths = limit - 1;
    // A small negative value that rounds to zero gets a plus, so no negative zero is written.
    buffer[0] = value >= 0.0 || thousandths == 0 ? '+' : '-';
    const int degreeDigits = latitude ? 2 : 3;
    FormatFixedInt(buffer + 1, thousandths / 60000, degreeDigits);
    FormatFixedInt(buffer + 1 + degreeDigits, thousandths % 60000, 5);
}

void CopyFixedText(const std::wstring& text, size_t width, char* buffer)
{
    // The width limits characters here and bytes in the loop below, since one character may
    // convert to several bytes.
    const std::string ansi = plat::text::ToAnsi(std::wstring_view(text).substr(0, width));
    for (size_t i = 0; i < width; ++i)
        buffer[i] = i < ansi.size() ? ansi[i] : ' ';
}

void PutRecordEnd(char* buffer)
{
    buffer[0] = 0x0B;
    buffer[1] = 0x0D;
    buffer[2] = 0x0A;
}

void WriteRecordEnd(plat::mfc::CArchiveStream& file)
{
    char end[kRecordEndSize];
    PutRecordEnd(end);
    file.Write(end, sizeof end);
}

void WriteRepeatedByte(plat::mfc::CArchiveStream& file, uint8_t value, int64_t count)
{
    if (count <= 0)
        return;
    // One block of at most 65536 bytes is reused: a count of 150000 goes out as 65536, 65536 and
    // 18928.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(count, 65536)), value);
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(bytes.size())));
        file.Write(bytes.data(), n);
        count -= static_cast<int64_t>(n);
    }
}

} // namespace ras
