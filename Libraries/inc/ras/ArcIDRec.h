// The 48-byte identifier record that opens every internal file of an HCRF
// chart (header, palettes, panel headers, panel notes), and the file those
// readers work on: an entry of the chart's container, a plain file (a chart
// CD, whose file names may differ from the records' in letter case) or bytes
// in memory.
//
//   0 type (3)  3 country code (2)  5 chart number (8)  13 first date (8)
//   21 second date (8)  29 panel number (2; the header's last panel)
//   31 version (5, "2.000" -> 200)  36 record count (2)  38 producer (7)
//   45 end-of-record mark
// An extended record is accepted when its mark follows later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <plat/File.h>
#include <pvc/DateTime.h>

namespace ras {

class CArcMultiFile;

class CArcIDRec {
public:
    static constexpr size_t kSize = 48;

    // One file of a chart, read-only, writers denied.
    class CSwitchFile {
    public:
        // An entry of the container (retrying open) or a plain file; throws
        // the file exception.
        CSwitchFile(const std::wstring& path, bool inContainer);
        // Bytes in memory (copied).
        explicit CSwitchFile(std::vector<uint8_t> bytes);
        ~CSwitchFile();
        CSwitchFile(const CSwitchFile&) = delete;
        CSwitchFile& operator=(const CSwitchFile&) = delete;

        // One attempt; null when the file cannot be opened.
        static std::unique_ptr<CSwitchFile> TryOpen(const std::wstring& path, bool inContainer);

        size_t Read(void* buffer, size_t count);
        void Seek(uint64_t position);
        uint64_t GetPosition() const;
        uint64_t GetLength() const;
        const std::wstring& GetPath() const { return m_path; }

    private:
        CSwitchFile() = default;

        std::wstring m_path;
        std::unique_ptr<CArcMultiFile> m_entry;
        plat::fs::CFile m_file;
        std::vector<uint8_t> m_bytes;
        bool m_inMemory = false;
        uint64_t m_position = 0;
    };

    // Opens the file, reads the record from its start and closes it.
    CArcIDRec(const std::wstring& path, bool inContainer);
    // Reads the record at the file's position; leaves the file behind it.
    explicit CArcIDRec(CSwitchFile& file);
    virtual ~CArcIDRec() = default;

    uint32_t m_endPosition = 0; // just behind the identifier record
    std::wstring m_recordType;
    std::wstring m_country;     // the country's name
    std::wstring m_chartNumber;
    pvc::CDateTime m_firstDate;
    pvc::CDateTime m_secondDate;
    int32_t m_panelNumber = 0;
    int32_t m_version = 0;      // times 100
    int32_t m_recordCount = 0;

private:
    void ReadRecord(CSwitchFile& file);
};

} // namespace ras

namespace hcrf {
// Finds the next end-of-record mark, starting two bytes before the position
// (at 0 when the position is below 2), one byte at a time; true with the file
// just behind the mark, false when fewer than three bytes remain.
bool ScanPastEOR(ras::CArcIDRec::CSwitchFile& file);
} // namespace hcrf
