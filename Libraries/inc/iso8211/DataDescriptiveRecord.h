// The data descriptive record (DDR) of an ISO/IEC 8211 file, parsed once into
// its field control field and one field description per tag. Data records
// (DataRecord.h) are read through it. Once made it is only read, by any
// number of threads.
#pragma once

#include <iso8211/DataDescriptiveField.h>
#include <iso8211/FieldControlField.h>
#include <iso8211/Record.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace iso8211 {

class CDataDescriptiveRecord : public CRecord {
public:
    CDataDescriptiveRecord(const uint8_t* data, size_t available) : CRecord(data, available) {}
    ~CDataDescriptiveRecord() override = default;
    CDataDescriptiveRecord(const CDataDescriptiveRecord&) = delete;
    CDataDescriptiveRecord& operator=(const CDataDescriptiveRecord&) = delete;

    bool CreateDataDescriptions();
    const CDataDescriptiveField* FindField(std::string_view tag) const;

    const CFieldControlField* GetFieldControlField() const { return m_fieldControlField.get(); }
    size_t GetFieldDescriptionCount() const { return m_fields.size(); }

private:
    bool ReadDescriptions();

    std::unique_ptr<CFieldControlField> m_fieldControlField;
    std::unordered_map<std::string, std::unique_ptr<CDataDescriptiveField>> m_fields;
    // The fields by packed tag (ShortName.h), in key order.
    std::vector<std::pair<uint64_t, const CDataDescriptiveField*>> m_byTag;
    // The fields of four-character tags by the tag's word, open addressing
    // (an empty slot holds word 0); empty when more than kWordSlots / 2.
    static constexpr size_t kWordSlots = 128;
    std::vector<std::pair<uint32_t, const CDataDescriptiveField*>> m_byWord;
};

} // namespace iso8211
