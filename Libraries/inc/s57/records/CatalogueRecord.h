// One record of an S-57 exchange-set catalogue (CATALOG.031), read in place:
// whether it names a cell file (and which cell), an ASCII-implemented cell
// file or another file, and its file name, long name, volume, comment, CRC
// and extent. Also the unsigned-number parser the exchange-set readers share.
#pragma once

#include <iso8211/DataRecord.h>

#include <pvc/GeoRect.h>

#include <cstdint>
#include <string>

namespace s57 {

class CCatalogueRecord : public iso8211::CDataRecord {
public:
    CCatalogueRecord(const uint8_t* data, size_t available, const iso8211::CDataDescriptiveRecord& ddr)
        : iso8211::CDataRecord(data, available, ddr)
    {
    }
    ~CCatalogueRecord() override = default;

    // FILE with the catalogue's backslashes as this system's '/'.
    std::wstring GetFileName() const;
    std::wstring GetLongFileName() const;
    std::wstring GetVolume() const;
    std::wstring GetComment() const;
    // CRCS as hexadecimal; 0 when absent or not wholly hexadecimal.
    uint32_t GetCrc() const;
    // CRCS as it stands ("" when absent), for telling a CRC that is not one
    // from none.
    std::wstring GetCrcText() const { return Text("CRCS"); }
    // NLAT, SLAT, ELON, WLON; a cell across the 180th meridian has east below west.
    pvc::CGeoRect GetExtent() const;
    // True for a binary cell or update file (IMPL "BIN", extension of three digits).
    bool GetCellName(std::wstring& name) const;
    bool IsAsciiCellFile() const;

private:
    std::wstring Text(const char* subfield) const;
    // FILE and IMPL readable, IMPL as given, an extension of three digits: the title.
    bool NumberedFile(const wchar_t* implementation, std::wstring& title) const;
};

// Status 0 converted, 1 not a number, 2 empty text, 3 no text. Leading zeros
// are skipped (not the one of "0x"); base 0 detects the base from a prefix.
uint32_t ParseUnsigned(int& status, const wchar_t* text, int base);

} // namespace s57
