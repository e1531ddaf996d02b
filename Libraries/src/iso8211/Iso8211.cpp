#include <iso8211/Iso8211.h>

#include <plat/Text.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace iso8211 {

std::wstring GetStatusText(int status)
{
    switch (status) {
    case 0: return L"The field tag could not be resolved in the DDR.";
    case 1: return L"The subfield tag could not be resolved in the DDR.";
    case 2: return L"No data field corresponding to the field tag.";
    case 3: return L"Problem accessing field data - malformed file?.";
    case 4: return L"An array index > 1 was used for a non-repeating field.";
    case 5: return L"The storage specifier and the size of the data field are incompatible.";
    case 6: return L"A numeric value was badly formed (string) or out of bounds for the data type.";
    case 7: return L"Subfield was not found.";
    case 8: return L"Subfield was found but was empty.";
    case 9: return L"Data is valid.";
    default: return L"";
    }
}

bool ParseNumber(uint32_t& value, const uint8_t* text, size_t width)
{
    if (width == 0 || width > 11)
        return false;
    char buffer[12];
    for (size_t i = 0; i < width; ++i) {
        // An embedded zero byte would end the conversion early: it can only
        // fail the "every character used" rule, so a blank-free stand-in does.
        buffer[i] = text[i] == 0 ? 'x' : static_cast<char>(text[i]);
    }
    buffer[width] = 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(buffer, &end, 10);
    if (end == buffer || static_cast<size_t>(end - buffer) != width)
        return false;
    // Windows' 32-bit strtoul saturates on overflow; a negative text wraps
    // the same way in 32 and 64 bits.
    const bool negative = std::string_view(buffer, width).find('-') != std::string_view::npos;
    value = (!negative && v > 0xFFFFFFFFul) ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    return true;
}

size_t ReadText(std::wstring& text, const uint8_t* bytes, size_t maximum)
{
    size_t n = 0;
    while (n < maximum && bytes[n] != kUnitTerminator && bytes[n] != kFieldTerminator)
        ++n;
    text = plat::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes), n));
    return n + 1;
}

} // namespace iso8211
