/*
 * Turns the raw subfields of a catalogue record's CATD field into file names, a checksum, an
 * extent and a cell name. Failure is not reported in detail: an absent or malformed subfield gives
 * an empty string, zero, a default rectangle or false. GetCellName and IsAsciiCellFile both rest
 * on NumberedFile, which compares the implementation code and demands a three-digit extension.
 */
#include <s57/records/CatalogueRecord.h>

#include <file/FileName.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwchar>

namespace s57 {

// Status is 0 for a number, 1 for text that is malformed or above 32 bits, 2 for empty text and 3
// for null. The result is 0 in each failing case, so only status tells a failure from a real zero.
uint32_t ParseUnsigned(int& status, const wchar_t* text, int base)
{
    if (!text) {
        status = 3;
        return 0;
    }
    std::wstring t(text);
    if (t.empty()) {
        status = 2;
        return 0;
    }
    size_t i = 0;
    // The skip stops at a zero that starts "0x", which keeps the prefix. Dropping the other zeros
    // means base 0 never sees octal: "010" becomes "10" and gives ten.
    while (i < t.size() && t[i] == L'0' && !(i + 1 < t.size() && (t[i + 1] == L'x' || t[i + 1] == L'X')))
        ++i;
    const std::wstring rest = t.substr(i);
    if (rest.empty()) {
        status = 0;
        return 0;
    }
    // Only digits (and a base prefix) count: wcstoul would take blanks and signs.
    const bool hexPrefix = rest.size() > 1 && rest[0] == L'0' && (rest[1] == L'x' || rest[1] == L'X');
    if (!std::iswalnum(rest[0]) || (hexPrefix && base != 0 && base != 16)) {
        status = 1;
        return 0;
    }
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long v = std::wcstoull(rest.c_str(), &end, base);
    // The end test refuses trailing characters, such as the "a" of "12a" in base 10.
    if (end != rest.c_str() + rest.size() || errno == ERANGE || v > 0xFFFFFFFFull) {
        status = 1;
        return 0;
    }
    status = 0;
    return static_cast<uint32_t>(v);
}

std::wstring CCatalogueRecord::Text(const char* subfield) const
{
    std::wstring text;
    if (GetSubfieldText(text, "CATD", 0, subfield, 0) != iso8211::kStatusValid)
        return std::wstring();
    return text;
}

std::wstring CCatalogueRecord::GetFileName() const
{
    std::wstring name = Text("FILE");
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

std::wstring CCatalogueRecord::GetLongFileName() const { return Text("LFIL"); }
std::wstring CCatalogueRecord::GetVolume() const { return Text("VOLM"); }
std::wstring CCatalogueRecord::GetComment() const { return Text("COMT"); }

uint32_t CCatalogueRecord::GetCrc() const
{
    std::wstring crc;
    if (GetSubfieldText(crc, "CATD", 0, "CRCS", 0) != iso8211::kStatusValid || crc.empty())
        return 0;
    // Base 16 would also take a "0x" prefix; this test refuses it, as x is no hex digit.
    for (wchar_t c : crc)
        if (!std::iswxdigit(c))
            return 0;
    int status = 0;
    const uint32_t v = ParseUnsigned(status, crc.c_str(), 16);
    return status == 0 ? v : 0;
}

pvc::CGeoRect CCatalogueRecord::GetExtent() const
{
    double values[4] = {};
    const char* names[4] = {"NLAT", "SLAT", "ELON", "WLON"};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int kind = 0;
        if (GetSubfieldData(p, n, kind, "CATD", 0, names[i], 0) != iso8211::kStatusValid ||
            ConvertToReal(values[i], p, n, kind) != iso8211::kStatusValid)
            return pvc::CGeoRect();
    }
    const double north = values[0], south = values[1], east = values[2], west = values[3];
    // One value out of range drops the whole extent, not just its own side.
    if (std::fabs(north) > 90 || std::fabs(south) > 90 || std::fabs(east) > 180 || std::fabs(west) > 180)
        return pvc::CGeoRect();
    if (south > north)
        return pvc::CGeoRect();
    // West above east is a cell across the 180th meridian, kept as such.
    return pvc::CGeoRect::FromAngles(north, south, east, west);
}

namespace {
bool CatalogueNumericExtension(const file::CFileName& name)
{
    const std::wstring ext = name.GetExtension();
    if (ext.size() != 4)
        return false;
    // The extension includes its dot, so the digits sit at 1 to 3: ".000" passes, ".00A" does not.
    for (size_t i = 1; i < 4; ++i)
        if (ext[i] < L'0' || ext[i] > L'9')
            return false;
    int status = 1;
    ParseUnsigned(status, ext.substr(1).c_str(), 10);
    return status == 0;
}
} // namespace

// The title is set only when the result is true.
bool CCatalogueRecord::NumberedFile(const wchar_t* implementation, std::wstring& title) const
{
    std::wstring file, impl;
    if (GetSubfieldText(file, "CATD", 0, "FILE", 0) != iso8211::kStatusValid ||
        GetSubfieldText(impl, "CATD", 0, "IMPL", 0) != iso8211::kStatusValid || impl != implementation)
        return false;
    std::replace(file.begin(), file.end(), L'\\', L'/');
    const file::CFileName fn(file);
    if (!CatalogueNumericExtension(fn))
        return false;
    title = fn.GetTitle();
    return true;
}

bool CCatalogueRecord::GetCellName(std::wstring& name) const
{
    std::wstring title;
    if (!NumberedFile(L"BIN", title) || title.empty())
        return false;
    name = title;
    return true;
}

bool CCatalogueRecord::IsAsciiCellFile() const
{
    std::wstring title;
    // The third character tells the names apart: "ABC12345" passes, "AB123456" does not.
    return NumberedFile(L"ASC", title) && title.size() == 8 && title[2] >= L'A' && title[2] <= L'Z';
}

} // namespace s57
