// Reader of the text records that BSB documentation files, KAP image headers
// and patch files begin with: a keyword, "/" and the record text (VER/3.0,
// KNP/SC=80000,GD=NAD83,...), continued on following lines that begin with
// four blanks. The reader finds the records of one keyword, one after the
// other, and gives the value of a named sub-field ("GD" of "KNP") as text or
// as numbers, colours and dates. It knows nothing of what the keywords
// mean, and never throws for bad text: a missing record or value reads as
// false.
#pragma once

#include <pvc/DateTime.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::fs {
class CFile;
}

namespace ras {

class CBsbRecordReader {
public:
    // The clock of ReadDate's two-digit years.
    using Clock = std::function<pvc::CDateTime()>;

    // Over a copy of the bytes (a KAP header in memory: the caller passes
    // the text before its 0x1A byte). The keyword is compared over its own
    // characters; keywordLength is where the line's "/" stands, so "K" with
    // length 3 matches K01/..., K02/...
    CBsbRecordReader(const void* bytes, size_t count, const std::wstring& keyword, size_t keywordLength);
    // Over an open file (a documentation file; the caller keeps it open
    // while the reader lives), rewound to its start. The file is read as a
    // text-mode file: CR LF ends a line as LF does, and a 0x1A byte ends the
    // file.
    CBsbRecordReader(plat::fs::CFile& file, const std::wstring& keyword, size_t keywordLength);

    // Moves to the next record of the keyword: true when one was found.
    bool FindNext();
    // With a name: the value of the sub-field "<name>=" of the current
    // record, which runs up to the next "=" less the four characters before
    // it (the separator and the next name), so a value may hold commas;
    // false when the record has no such sub-field. With an empty name: the
    // whole record text. Every CR is removed from the result.
    bool FindField(std::wstring& value, const std::wstring& name) const;
    // The next line of the source; false only at the end with nothing read.
    // From bytes: up to LF or a 0x1A byte, both stepped over (a CR stays part
    // of the line). From a file: up to LF, a CR before it dropped. Lines are
    // converted from the Windows-1252 code page.
    bool ReadLine(std::wstring& line);

    const std::wstring& GetRecord() const { return m_record; }

    // Typed reads of a sub-field's value (the whole record with an empty
    // name). The value is split into numbers at "," and LF (empty pieces
    // skipped); each must be a plain decimal number in the C locale that
    // fills its piece (a CR may end it) and fits the type, or the read
    // fails. The single-number reads use the first piece.
    bool ReadInt(int32_t& value, const std::wstring& name) const;
    bool ReadUnsigned(uint32_t& value, const std::wstring& name) const;
    bool ReadDouble(double& value, const std::wstring& name) const;
    bool ReadIntPair(int32_t& first, int32_t& second, const std::wstring& name) const;
    // Every number in order; the numbers before a bad piece stay in the
    // list. False for a bad piece or no number at all.
    bool ReadNumberList(std::vector<double>& values, const std::wstring& name) const;
    // The record as "index,red,green,blue" (index at most 127, each colour
    // at most 255): the colour as red + green * 256 + blue * 65536.
    bool ReadColour(uint8_t& index, uint32_t& colour) const;
    // A month/day/year value as midnight UTC of that day. A year below 100
    // is 2000 + year unless that lies after the clock's current UTC year,
    // then 1900 + year. False for a day that does not exist.
    bool ReadDate(pvc::CDateTime& date, const std::wstring& name) const;

    // The clock ReadDate reads the current year from (the system's by
    // default).
    void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
    bool ReadBufferLine(std::wstring& line);
    bool ReadFileLine(std::wstring& line);
    // Next byte of the file's text, or -1 at its end.
    int NextFileByte();
    uint64_t Tell() const;
    void SeekTo(uint64_t position);
    bool Pieces(std::vector<std::wstring>& pieces, const std::wstring& name, const wchar_t* separators) const;

    std::string m_bytes;
    size_t m_position = 0;   // in m_bytes, or in m_fileBuffer
    plat::fs::CFile* m_file = nullptr;
    std::string m_fileBuffer;
    uint64_t m_fileBufferStart = 0;   // file offset of m_fileBuffer[0]
    uint64_t m_textEnd = 0;           // where the file's text ends, once known
    std::wstring m_keyword;
    size_t m_keywordLength;
    std::wstring m_record;
    Clock m_clock;
};

} // namespace ras
