// One S-57 record as an ordered list of owned fields, written as an ISO 8211
// data record whose leader and directory are computed at every write.
#pragma once

#include <s57/records/FileField.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace s57 {

class CByteSink;

class CFileRecord {
public:
    using FieldList = std::vector<std::unique_ptr<CFileField>>;

    CFileRecord(std::unique_ptr<CFileField> first, int minSizeOfFieldLength, int minSizeOfFieldPosition);
    CFileRecord(const CFileRecord&) = delete;
    CFileRecord& operator=(const CFileRecord&) = delete;
    virtual ~CFileRecord() = default;

    void AddField(std::unique_ptr<CFileField> field);
    CFileField* FindField(std::string_view tag) const;
    // Deletes the first field with the tag and leaves its slot empty.
    void RemoveField(std::string_view tag);
    // Deep copies of the other record's fields replace this record's.
    void CopyFrom(const CFileRecord& other);
    void Write(CByteSink& sink) const;
    // The bytes Write gives: leader, directory and fields.
    size_t GetWrittenSize() const;
    // Puts the bytes Write gives at `out`, which has room for
    // GetWrittenSize() of them; returns their count.
    size_t WriteTo(uint8_t* out) const;

    // The slots in order; an empty slot holds none.
    const FieldList& GetFields() const { return m_fields; }

private:
    struct SFileRecordLayout;
    // Leader, directory and its terminator at `out`; returns their end.
    char* PutHead(char* out, const SFileRecordLayout& layout) const;

    FieldList m_fields;
    // Fewest digits of the directory's field lengths and positions.
    int m_minSizeOfFieldLength;
    int m_minSizeOfFieldPosition;
};

} // namespace s57
