// Text files of separated values read record by record. The file is read
// as a wide stream in the encoding found at its start (UTF-16 or UTF-8 with
// a byte-order mark, plausible UTF-8, else the 8-bit code page;
// file::OpenTextFile in file/Utf.h). A field may be quoted with '"' ("" inside
// quotes is one quote) and then holds separators and line breaks; empty
// lines between records are skipped; nothing is trimmed.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace file {

class CCsvFile;

// Reads the next record's text (quoted line breaks kept as "\n"); false at
// the end (an unfinished quoted record at the end is dropped).
bool ReadCsvRecord(CCsvFile& file, std::wstring& record, wchar_t separator);
// The fields of a record text.
void SplitCsvRecord(const std::wstring& record, wchar_t separator, std::vector<std::wstring>& fields);

class CCsvFile {
public:
    class CRecordIterator {
    public:
        CRecordIterator() = default;
        CRecordIterator& operator++();
        // Records compare by their index: every iterator at the end is equal.
        friend bool operator==(const CRecordIterator& a, const CRecordIterator& b) { return a.m_index == b.m_index; }
        const std::vector<std::wstring>& operator*() const;
        const std::vector<std::wstring>* operator->() const { return &**this; }
        // Field i; callers check FieldCount first.
        const std::wstring& Field(size_t i) const { return (**this)[i]; }
        size_t FieldCount() const { return (**this).size(); }
        const std::wstring& GetRecord() const { return m_record; }
        int32_t GetIndex() const { return m_index; }

    private:
        friend class CCsvFile;
        CCsvFile* m_file = nullptr;
        std::wstring m_record;
        int32_t m_index = -1;
        mutable std::vector<std::wstring> m_fields;
        mutable int32_t m_splitIndex = -1;
    };

    // Throws env::CExceptionUser "File not opened correctly" for a file that
    // cannot be opened; read errors later raise the stream's failure
    // (std::ios_base::failure).
    CCsvFile(const std::wstring& path, wchar_t separator);
    CRecordIterator begin();
    CRecordIterator end() { return CRecordIterator(); }
    wchar_t GetSeparator() const { return m_separator; }

    // The next line without its LF and CR; false at the end.
    bool ReadLine(std::wstring& line);

private:
    std::wifstream m_stream;
    wchar_t m_separator;
};

} // namespace file
