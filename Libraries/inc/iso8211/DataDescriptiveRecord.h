// The data descriptive record (DDR) of an ISO/IEC 8211 file, parsed once into
// its field control field and one field description per tag. Data records
// (DataRecord.h) are read through it. Not for two threads at once: lookups
// keep a one-entry cache.
#pragma once

#include <iso8211/DataDescriptiveField.h>
#include <iso8211/FieldControlField.h>
#include <iso8211/Record.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
    std::unique_ptr<CFieldControlField> m_fieldControlField;
    std::unordered_map<std::string, std::unique_ptr<CDataDescriptiveField>> m_fields;
    mutable std::string m_lastTag;
    mutable const CDataDescriptiveField* m_lastField = nullptr;
};

} // namespace iso8211
