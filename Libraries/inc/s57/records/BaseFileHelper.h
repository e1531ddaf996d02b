// Raw record readers: one data record of a file's memory image, read through
// the file's DDR, becomes a base-file record whose fields are copies of the
// record's field bytes (repeated occurrences of a field joined into one).
// Also the update control fields and the record name of a held record.
#pragma once

#include <s57/records/BaseFile.h>
#include <s57/records/DataRecord.h>

#include <memory>
#include <string_view>

namespace s57 {

// A raw record of the memory image; lives while one record is copied.
class CFileRawDataRecord : public CDataRecord {
public:
    CFileRawDataRecord(const uint8_t* data, size_t available, const iso8211::CDataDescriptiveRecord& ddr)
        : CDataRecord(data, available, ddr)
    {
    }
    ~CFileRawDataRecord() override = default;

    // 9 with the field's first byte and its length (terminator included);
    // 0 no description, 2 no such occurrence, 3 bytes not readable.
    int GetFieldData(const uint8_t*& bytes, uint32_t& count, std::string_view tag, uint32_t occurrence) const;
};

// Update control fields.
class CFFPC : public CFileField {
public:
    CFFPC() : CFileField(fielddef::kFFPC) {}
    CFFPC(const uint8_t* bytes, size_t count) : CFileField(fielddef::kFFPC, bytes, count) {}
};
class CFSPC : public CFileField {
public:
    CFSPC() : CFileField(fielddef::kFSPC) {}
    CFSPC(const uint8_t* bytes, size_t count) : CFileField(fielddef::kFSPC, bytes, count) {}
};
class CSGCC : public CFileField {
public:
    CSGCC() : CFileField(fielddef::kSGCC) {}
    CSGCC(const uint8_t* bytes, size_t count) : CFileField(fielddef::kSGCC, bytes, count) {}
};
class CVRPC : public CFileField {
public:
    CVRPC() : CFileField(fielddef::kVRPC) {}
    CVRPC(const uint8_t* bytes, size_t count) : CFileField(fielddef::kVRPC, bytes, count) {}
};

// Each raises `highestRecordId` to the record's "0001" value; they throw
// env::CExceptionUser on malformed records. The feature and vector readers
// give none for a record without FRID or VRID.
std::unique_ptr<CBaseFile::CFileRecord_DSGI> ReadRawDsgiRecord(uint16_t& highestRecordId, const uint8_t* data,
                                                               size_t available,
                                                               const iso8211::CDataDescriptiveRecord& ddr);
std::unique_ptr<CBaseFile::CFileRecord_DSGR> ReadRawDsgrRecord(uint16_t& highestRecordId, const uint8_t* data,
                                                               size_t available,
                                                               const iso8211::CDataDescriptiveRecord& ddr);
std::unique_ptr<CBaseFile::CBaseRecord> ReadRawFeatureRecord(uint16_t& highestRecordId, const uint8_t* data,
                                                             size_t available,
                                                             const iso8211::CDataDescriptiveRecord& ddr);
std::unique_ptr<CBaseFile::CBaseRecord> ReadRawVectorRecord(uint16_t& highestRecordId, const uint8_t* data,
                                                            size_t available,
                                                            const iso8211::CDataDescriptiveRecord& ddr);

// The name from the record's VRID field, else its FRID field; false with neither.
bool GetRecordName(const CFileRecord& record, SRecordName& name);

} // namespace s57
