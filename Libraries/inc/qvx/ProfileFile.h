// A text file read or written line by line, each line one value of
// comma-separated items: tables that ship as text files (a datum table, one
// record per line). A file that cannot be opened, ends, or fails leaves the
// profile unusable: reads give empty text, writes are dropped and NextLine
// answers false. Lines are read as UTF-8 where they are valid UTF-8, else
// in the system's 8-bit code page; a carriage return before the line feed
// is dropped. Lines are written in UTF-8 with line feeds.
#pragma once

#include <qvx/ProfileString.h>

#include <plat/File.h>

#include <cstdint>
#include <string>

namespace qvx {

class CProfileFile : public CProfileString {
public:
    enum { modeWrite = 0, modeRead = 1 };

    // Mode 1 opens an existing file for reading, shared with everyone; any
    // other mode creates (or empties) the file for writing, denying other
    // writers.
    CProfileFile(const std::wstring& fileName, int mode);
    // Writing: a last line that was not ended is written, without line end.
    ~CProfileFile() override;

    // The next line of the file without its line end; empty at the end.
    std::wstring ReadValue() override;
    // Writes the text without a line end.
    void WriteValue(const std::wstring& text) override;

    // Ends the current line. Reading: drops what was not read of it and
    // answers whether another line follows. Writing: writes a pending value
    // and a line end, and answers whether the file is still usable.
    bool NextLine();

    bool IsUsable() const { return m_usable; }

private:
    bool ReadLine(std::string& line);

    plat::fs::CFile m_file;
    int m_mode;
    bool m_usable;
    // Reading: bytes fetched from the file but not yet taken as lines, and
    // the file position just after the last line taken.
    std::string m_buffer;
    uint64_t m_position;
    bool m_endOfFile;
};

} // namespace qvx
