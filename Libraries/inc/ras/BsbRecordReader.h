// Reader of the text records that BSB documentation files, KAP image headers
// and patch files begin with: a keyword, "/" and the record text (VER/3.0,
// KNP/SC=80000,GD=NAD83,...), continued on following lines that begin with
// four blanks. The reader finds the records of one keyword, one after the
// other, and gives the value of a named sub-field ("GD" of "KNP"). It knows
// nothing of what the keywords mean, and never throws for bad text: a
// missing record or value reads as false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ras {

class CBsbRecordReader {
public:
    // Over a copy of the bytes (a KAP header in memory: the caller passes
    // the text before its 0x1A byte). The keyword is compared over its own
    // characters; keywordLength is where the line's "/" stands, so "K" with
    // length 3 matches K01/..., K02/...
    CBsbRecordReader(const void* bytes, size_t count, const std::wstring& keyword, size_t keywordLength);

    // Moves to the next record of the keyword: true when one was found.
    bool FindNext();
    // With a name: the value of the sub-field "<name>=" of the current
    // record, which runs up to the next "=" less the four characters before
    // it (the separator and the next name), so a value may hold commas;
    // false when the record has no such sub-field. With an empty name: the
    // whole record text. Every CR is removed from the result.
    bool FindField(std::wstring& value, const std::wstring& name) const;
    // The next line of the source (up to LF or a 0x1A byte, converted from
    // the system's code page; a CR stays part of the line); false only at
    // the end with nothing read.
    bool ReadLine(std::wstring& line);

    const std::wstring& GetRecord() const { return m_record; }

private:
    std::string m_bytes;
    size_t m_position = 0;
    std::wstring m_keyword;
    size_t m_keywordLength;
    std::wstring m_record;
};

} // namespace ras
