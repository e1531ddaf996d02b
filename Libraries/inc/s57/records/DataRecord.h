// The view of one S-57 data record over a file's memory image, read through
// the file's DDR, with typed readers of S-57 subfields (binary or character
// data), the common record check and the text helpers for record names and
// feature identifiers. The data set, vector and feature record kinds derive
// from it. Readers answer ISO 8211 access statuses and never throw.
#pragma once

#include <iso8211/DataRecord.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qvx {
class CLogger;
}

namespace s57 {

class CCellUpdateLogAndCheckSettings;

class CDataRecord : public iso8211::CDataRecord {
public:
    CDataRecord(const uint8_t* data, size_t available, const iso8211::CDataDescriptiveRecord& ddr)
        : iso8211::CDataRecord(data, available, ddr)
    {
    }
    ~CDataRecord() override = default;

    // The common check: record length, level-one field with a binary record
    // name, which occurs once. Throws env::CExceptionUser.
    virtual void CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                               const CCellUpdateLogAndCheckSettings& settings) const;
    // Writes nothing for a plain record.
    virtual void Dump(std::wostream& out, uint32_t flags) const;

    int GetByte(uint8_t& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                uint32_t group) const;
    // The same, at a group of the field occurrence and subfield the cursor
    // (of this record) names.
    int GetByte(uint8_t& value, const CSubfieldCursor& cursor, uint32_t group) const;
    int GetUInt16(uint16_t& value, const CSubfieldCursor& cursor, uint32_t group) const;
    int GetUInt16(uint16_t& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                  uint32_t group) const;
    int GetUInt32(uint32_t& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                  uint32_t group) const;
    // Reads a real number (binary doubles or decimal text).
    int GetReal(double& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                uint32_t group) const;

    // The text parses of character subfields; the text has its leading blanks skipped.
    static int ParseByteText(uint8_t& value, std::string_view text);
    static int ParseUInt16Text(uint16_t& value, std::string_view text);
    static int ParseUInt32Text(uint32_t& value, std::string_view text);
    static int ParseInt32Text(int32_t& value, std::string_view text);

    // The five record-name bytes (RCNM, RCID) of the level-one field.
    int GetRecordNamePointer(const uint8_t*& name) const;
};

// "%s %010lu": the RCNM's two-letter name and the RCID, from five name bytes.
std::wstring RecordNameToString(const uint8_t* name);
// "%u %010lu %05u": AGEN, FIDN, FIDS from eight bytes.
std::wstring FoidToString(const uint8_t* foid);
std::wstring FoidToString(uint16_t agen, uint32_t fidn, uint16_t fids);

// Walks the groups of every occurrence of one field of a record.
class CFieldIterator {
public:
    CFieldIterator(const CDataRecord& record, std::string_view tag);
    bool Next();
    // The sum of the group counts of every occurrence; 0 when the field is absent.
    uint32_t GetTotalGroupCount() const;
    // ATTL of the current group (16-bit rules), then ATVL as text; the status of the text read.
    int GetAttribute(uint16_t& code, std::wstring& value) const;
    int GetSubfieldData(const uint8_t*& data, uint32_t& length, int& kind, std::string_view subfield) const;
    uint32_t GetOccurrence() const { return m_occurrence; }
    uint32_t GetGroup() const { return m_group; }

private:
    const CDataRecord* m_record;
    std::string m_tag;
    uint32_t m_occurrences = 0;
    uint32_t m_occurrence = 0;
    uint32_t m_group = 0;
    uint32_t m_groupsInOccurrence = 0;
    bool m_started = false;
};

} // namespace s57
