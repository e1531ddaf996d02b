// The symbol set's text tables (colours, codes, attribute expressions,
// symbol assignments, text labels): a header of description and column
// lines ended by a line that is ";" once trimmed, then one row per line with
// '|' between the cells. CGeosymFile reads a table of a fixed column count
// row by row; the number readers read the cells that must be numbers.
//
// Lines end at LF; a CR just before it is dropped, so tables written on
// Windows read alike. Bytes are Windows-1252 text. A file name is matched
// without regard to case where the exact name is absent (ResolvePathCase):
// the tables are asked for in mixed case and stored in lower case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <plat/File.h>

namespace vpf {

// One table file read line by line, other readers allowed and writers
// refused while it is open. A file that cannot be opened or read raises
// plat::mfc::CFileException naming the path.
class CGeosymTextFile {
public:
    explicit CGeosymTextFile(const std::wstring& path);
    CGeosymTextFile(const CGeosymTextFile&) = delete;
    CGeosymTextFile& operator=(const CGeosymTextFile&) = delete;

    // The next line without its end of line; false (line emptied) at the end.
    bool ReadLine(std::wstring& line);
    // Reads up to and including the ";" line; the end of the file first
    // raises env::CExceptionUser "Invalid file, expected \";\"" from the
    // given unit and line, detail the (empty) line buffer.
    void SkipHeader(const wchar_t* unit, int sourceLine);

    const std::wstring& Path() const { return m_path; }

private:
    bool Fill();

    std::wstring m_path;
    plat::fs::CFile m_file;
    std::string m_buffer;
    size_t m_next = 0;
    bool m_end = false;
};

// A table whose every row has the same number of cells.
class CGeosymFile {
public:
    // Opens the file and reads past its header (errors from unit "GeosymFile").
    CGeosymFile(const std::wstring& path, int columnCount);

    // Reads the next line into the current row: the line cut at every '|',
    // each cell trimmed of white space, empty cells kept. False at the end
    // of the file. Another number of cells than the column count raises
    // "Invalid number of columns", detail the line.
    bool ReadRow();
    // The cells of the last row read.
    const std::vector<std::wstring>& CurrentRow() const { return m_row; }
    int ColumnCount() const { return m_columnCount; }
    const std::wstring& Path() const { return m_file.Path(); }

private:
    CGeosymTextFile m_file;
    int m_columnCount;
    std::vector<std::wstring> m_row;
};

// Results of ParseNumber.
enum ParseNumberResult : int {
    kParseNumberRead = 0,
    kParseNumberInvalid = 1, // the number is 0
    kParseNumberEmpty = 2,
    kParseNumberNoText = 3,  // a null text
};

struct SParsedNumber {
    int32_t number = 0;
    int result = kParseNumberRead;
};

// A whole number in the base (2 to 36): leading white space, one sign, and
// in base 16 one "0x" or "0X" before the digits; then digits of the base up
// to the end of the text, within 32 bits. Leading zeros are digits like any
// other, so "007" is 7 and, in base 10, "0x7" is no number. Locale-independent.
SParsedNumber ParseNumber(const wchar_t* text, int base);
inline SParsedNumber ParseNumber(const std::wstring& text, int base) { return ParseNumber(text.c_str(), base); }

// A cell that must be a decimal number; anything else (an empty cell too)
// raises env::CExceptionUser "Invalid number " followed by the cell,
// detail "Number expected".
int32_t ParseCellInt(const std::wstring& cell);

} // namespace vpf
