/*
 * Decodes fixed-width character fields into strings, numbers, dates and positions. The readers
 * that take a width never look beyond it, so a field needs no terminating zero. The integer,
 * hexadecimal and real readers share one scanner for leading blanks and sign, and the date, notice
 * and position readers call the integer reader at fixed offsets. A malformed number raises no
 * error: it gives the digits read before the fault, or zero.
 */
#include <ras/HcrfFields.h>

#include <charconv>
#include <cmath>
#include <cctype>
#include <limits>

#include <plat/Text.h>

namespace hcrf {

namespace {

size_t HcrfSkipSpace(const char* field, size_t width, size_t i)
{
    while (i < width && std::isspace(static_cast<unsigned char>(field[i])))
        ++i;
    return i;
}

// Skips leading white space and an optional sign; true for a minus.
bool HcrfSign(const char* field, size_t width, size_t& i)
{
    i = HcrfSkipSpace(field, width, 0);
    // Blanks after the sign are not skipped, so the integer reader finds no digit in "- 5" and
    // returns 0.
    if (i < width && (field[i] == '-' || field[i] == '+'))
        return field[i++] == '-';
    return false;
}

} // namespace

std::wstring ReadTextField(const char* field, size_t width)
{
    if (!field || width == 0)
        return {};
    size_t end = width;
    // Only trailing spaces go; leading blanks and other white space stay part of the text.
    while (end > 0 && field[end - 1] == ' ')
        --end;
    return plat::text::FromAnsi(std::string_view(field, end));
}

int32_t ReadIntField(const char* field, size_t width)
{
    if (!field)
        return 0;
    size_t i = 0;
    const bool negative = HcrfSign(field, width, i);
    int64_t value = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Held at 2147483648, one above the largest int32_t, so that the smallest one stays
        // reachable after negation: "-9999999999" gives -2147483648 and "9999999999" gives
        // 2147483647. Clamping at each digit also keeps the 64-bit sum from overflowing in a wide
        // field.
        if (value > int64_t {std::numeric_limits<int32_t>::max()} + 1)
            value = int64_t {std::numeric_limits<int32_t>::max()} + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

uint32_t ReadHexField(const char* field, size_t width)
{
    if (!field)
        return 0;
    size_t i = 0;
    const bool negative = HcrfSign(field, width, i);
    uint32_t value = 0;
    for (; i < width; ++i) {
        const char c = field[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        // Nothing is clamped here: beyond eight digits the leading ones are shifted out, so
        // "123456789" gives 0x23456789.
        value = (value << 4) | digit;
    }
    // Negation wraps in unsigned arithmetic: "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

double ReadRealField(const char* field, size_t width)
{
    if (!field)
        return 0.0;
    size_t i = 0;
    const bool negative = HcrfSign(field, width, i);
    // The sign is already consumed, but from_chars takes a minus of its own; without this test
    // "--5" would read as 5.
    if (i >= width || field[i] == '-' || field[i] == '+')
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(field + i, field + width, value, std::chars_format::general);
    // A number out of range also ends here as 0. Text after a valid number is ignored: "12.5N"
    // gives 12.5.
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

pvc::CDateTime ReadDateField(const char* field)
{
    return pvc::CDateTime::FromUtcFields(ReadIntField(field, 4), ReadIntField(field + 4, 2),
                                         ReadIntField(field + 6, 2), 12);
}

pvc::CNoticesToMarinersNumber ReadNoticeNumberField(const char* field)
{
    return pvc::CNoticesToMarinersNumber(ReadIntField(field, 4), ReadIntField(field + 4, 5));
}

double ReadLatitudeField(const char* field)
{
    if (!field)
        return 0.0;
    // One sign column, two digits of degrees, two of minutes, three of thousandths of a minute:
    // "+4530500" is 45 + 30.5 / 60, about 45.5083.
    const double value = ReadIntField(field + 1, 2) + (ReadIntField(field + 3, 2) + ReadIntField(field + 5, 3) / 1000.0) / 60.0;
    return field[0] == '-' ? -value : value;
}

double ReadLongitudeField(const char* field)
{
    if (!field)
        return 0.0;
    // As for latitude but with three digits of degrees: "-12015250" gives about -120.2542.
    const double value = ReadIntField(field + 1, 3) + (ReadIntField(field + 4, 2) + ReadIntField(field + 6, 3) / 1000.0) / 60.0;
    return field[0] == '-' ? -value : value;
}

pvc::CGeoPoint ReadLatLonFields(const char* latitude, const char* longitude)
{
    pvc::CGeoPoint point;
    point.Set(ReadLatitudeField(latitude), ReadLongitudeField(longitude));
    // Three digits can spell up to 999 degrees; such a position becomes undefined instead of being
    // wrapped.
    if (point.IsDefined() && std::fabs(point.Lon()) > 180.0)
        point.SetUndefined();
    return point;
}

std::wstring GetName(int index)
{
    // The position in the table is the index callers pass (L"CHART.PTR" is 13), so inserting or
    // removing an entry renumbers those after it.
    static const wchar_t* const kNames[] = {
        L".CHR", L".P", L".N", L".PAL", L".HDR", L".CHI", L".LOR", L".LOI", L".UPR", L".UPI", L".TXT",
        L"", L"", L"CHART.PTR", L"CHART.CAT", L"PLAN.CAT", L"README.CDV", L"HCRF_A", L"HCRF_B", L"HCRF_Z",
        L"TEMP_NM/", L"CHARTCAT/", L"GENERAL/", L"RASCHTS/"};
    if (index < 0 || static_cast<size_t>(index) >= sizeof kNames / sizeof kNames[0])
        return {};
    return kNames[index];
}

bool IsEOR(const char* position, size_t available)
{
    return position && available >= kEorSize && position[0] == 0x0B && position[1] == 0x0D && position[2] == 0x0A;
}

} // namespace hcrf
