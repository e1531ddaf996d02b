// One S-57 record as an ordered list of owned fields, written as an ISO 8211
// data record whose leader and directory are computed at every write.
#pragma once

#include <s57/FileField.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace s57 {

class CByteSink;

class CFileRecord {
public:
    // The leader and directory of the last write.
    class CLayout {
    public:
        struct SEntry {
            std::string tag;
            size_t fieldSize;
            size_t position;
        };
        CLayout(int minSizeOfFieldLength, int minSizeOfFieldPosition)
            : m_minSizeOfFieldLength(minSizeOfFieldLength), m_minSizeOfFieldPosition(minSizeOfFieldPosition)
        {
        }
        // Computes sizes, leader and directory for the fields given.
        void Prepare(const std::vector<const CFileField*>& fields);
        const std::string& GetLeader() const { return m_leader; }
        const std::vector<SEntry>& GetEntries() const { return m_entries; }
        int GetSizeOfFieldLength() const { return m_sizeOfFieldLength; }
        int GetSizeOfFieldPosition() const { return m_sizeOfFieldPosition; }
        int GetSizeOfFieldTag() const { return 4; }
        std::string DirectoryBytes() const;
        // The directory's bytes added to the end of the text.
        void AppendDirectoryBytes(std::string& out) const;

    private:
        int m_minSizeOfFieldLength;
        int m_minSizeOfFieldPosition;
        int m_sizeOfFieldLength = 0;
        int m_sizeOfFieldPosition = 0;
        std::string m_leader;
        std::vector<SEntry> m_entries;
    };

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
    void Write(CByteSink& sink);

    // The slots in order; an empty slot holds none.
    const std::vector<std::unique_ptr<CFileField>>& GetFields() const { return m_fields; }
    const CLayout& GetLayout() const { return m_layout; }

private:
    std::vector<std::unique_ptr<CFileField>> m_fields;
    CLayout m_layout;
};

} // namespace s57
