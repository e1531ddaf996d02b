// One sub-field of a record in the text header of a BSB image, such as "GD"
// of the "KNP" record (the chart's datum) or "NE" of "NTM" (the edition of
// the notices to mariners). The chart creator fills stub data fields from it.
#pragma once

#include <cstddef>
#include <string>

namespace ras {

class CBsbHeaderField {
public:
    // Looks in the header text (the bytes of the image before its 0x1A
    // byte) for the first record of the three-character keyword and the
    // sub-field's value in it.
    CBsbHeaderField(const void* header, size_t length, const std::wstring& keyword, const std::wstring& field);

    bool IsFound() const { return m_found; }
    // The value; empty when not found.
    const std::wstring& GetText() const { return m_text; }

private:
    bool m_found = false;
    std::wstring m_text;
};

} // namespace ras
