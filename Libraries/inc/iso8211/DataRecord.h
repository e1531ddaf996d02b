// An ISO/IEC 8211 data record read through its DDR: fields by tag and
// occurrence, their repeating groups, and single subfield values located by
// tag, occurrence, subfield name and group. Answers are access statuses
// (Iso8211.h); values are addresses into the memory image, plus the two shared
// readers that give a subfield as text or as a real number.
#pragma once

#include <iso8211/DataDescriptiveRecord.h>
#include <iso8211/Iso8211.h>

#include <string>
#include <string_view>

namespace iso8211 {

class CDataRecord : public CRecord {
public:
    // One subfield of one field occurrence, its description and field bytes
    // found once, then read group by group with the answers GetSubfieldData
    // gives. Valid while the record is.
    class CSubfieldCursor {
    public:
        CSubfieldCursor() = default;
        CSubfieldCursor(const CDataRecord& record, std::string_view tag, uint32_t occurrence,
                        std::string_view subfield);
        int Get(const uint8_t*& data, uint32_t& length, int& kind, uint32_t group) const;
        // The field occurrence's bytes; none unless it was found.
        const uint8_t* GetFieldBytes() const { return m_status == kStatusValid ? m_bytes : nullptr; }
        uint32_t GetFieldLength() const { return m_status == kStatusValid ? m_fieldLength : 0; }

    private:
        friend class CDataRecord;
        const CDataRecord* m_record = nullptr;
        // kStatusValid once the field's bytes are found, else the answer of every read.
        int m_status = kStatusNoFieldDescription;
        const CDataDescriptiveField* m_field = nullptr;
        int m_kind = kKindUnreadable;
        uint32_t m_index = 0;
        // In a field of fixed widths: the subfield's offset in its group.
        uint32_t m_offsetInGroup = 0;
        const uint8_t* m_bytes = nullptr;
        uint32_t m_fieldLength = 0;
    };

    CDataRecord(const uint8_t* data, size_t available, const CDataDescriptiveRecord& ddr)
        : CRecord(data, available), m_ddr(&ddr) {}
    ~CDataRecord() override = default;

    const CDataDescriptiveRecord& GetDDR() const { return *m_ddr; }

    // The tag of the second directory entry (the field after "0001").
    int GetLevelOneTag(std::string& tag) const;
    int GetFieldCount(uint32_t& count, std::string_view tag) const;
    int GetGroupCount(uint32_t& count, std::string_view tag, uint32_t occurrence) const;
    int GetSubfieldData(const uint8_t*& data, uint32_t& length, int& kind, std::string_view tag, uint32_t occurrence,
                        std::string_view subfield, uint32_t group) const;

    // Character subfields as text; any other kind answers 5 and leaves the text as it was.
    int GetSubfieldText(std::wstring& text, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                        uint32_t group) const;
    static int ConvertToReal(double& value, const uint8_t* data, uint32_t length, int kind);

private:
    // A field occurrence as the readers find it: its description (none when
    // the DDR has none), whether the directory has the occurrence, and its
    // bytes (none when they are not all in the image). The last one of a
    // four-character tag is kept, so the reads of one field's subfields
    // find it once (a record is read by one thread at a time).
    struct SFieldPlace {
        const CDataDescriptiveField* field = nullptr;
        bool found = false;
        uint32_t length = 0;
        const uint8_t* bytes = nullptr;
    };
    SFieldPlace FindFieldPlace(std::string_view tag, uint32_t occurrence) const;

    int Locate(const uint8_t*& data, uint32_t& length, int& kind, const uint8_t*& fieldEnd, std::string_view tag,
               uint32_t occurrence, std::string_view subfield, uint32_t group) const;
    // The value of one group at a cursor's place.
    static int LocateInField(const CSubfieldCursor& place, const uint8_t*& data, uint32_t& length, int& kind,
                             const uint8_t*& fieldEnd, uint32_t group);

    const CDataDescriptiveRecord* m_ddr;
    mutable bool m_placeKept = false;
    mutable uint32_t m_keptTag = 0;
    mutable uint32_t m_keptOccurrence = 0;
    mutable SFieldPlace m_keptPlace;
};

class CGroupIterator {
public:
    CGroupIterator(const CDataRecord& record, std::string_view tag, uint32_t occurrence);
    bool Next();
    int GetSubfieldData(const uint8_t*& data, uint32_t& length, int& kind, std::string_view subfield) const;
    uint32_t GetGroup() const { return static_cast<uint32_t>(m_group); }
    uint32_t GetGroupCount() const { return m_count; }

private:
    const CDataRecord* m_record;
    std::string m_tag;
    uint32_t m_occurrence;
    int64_t m_group = -1;
    uint32_t m_count = 0;
};

} // namespace iso8211
