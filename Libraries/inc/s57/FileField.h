// One S-57 field held as exactly its ISO 8211 bytes (subfield values, unit
// terminators, field terminator) under a static field definition, with the
// operations to read, set, insert and delete subfield values and whole
// groups. Records that the program changes and writes back (the base file,
// the exchange-set catalogue) are made of these.
#pragma once

#include <s57/FieldDefinition.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s57 {

class CByteSink;

class CFileField {
public:
    // An empty field: a field terminator, plus the one empty group of a
    // field that does not repeat.
    explicit CFileField(const SFieldDefinition& definition);
    // A field from raw bytes, checked against the definition; throws
    // env::CExceptionUser "Bad field length" or "Bad field terminator".
    CFileField(const SFieldDefinition& definition, const uint8_t* bytes, size_t count);
    CFileField(const CFileField& other);
    CFileField& operator=(const CFileField&) = delete;
    virtual ~CFileField() = default;

    // Position meaning "no such value": one past the last byte.
    size_t End() const { return m_data.size(); }

    uint32_t GetGroupCount() const;
    // First byte and size of a group; none and 0 when it does not exist.
    const uint8_t* GetGroup(uint32_t group, size_t& size) const;
    uint8_t GetByte(uint32_t group, uint32_t subfield) const;
    uint16_t GetWord(uint32_t group, uint32_t subfield) const;
    uint32_t GetDword(uint32_t group, uint32_t subfield) const;
    std::string GetString(uint32_t group, uint32_t subfield) const;
    std::u16string GetWideString(uint32_t group, uint32_t subfield) const;

    void SetByte(uint32_t group, uint32_t subfield, uint8_t value);
    void SetWord(uint32_t group, uint32_t subfield, uint16_t value);
    void SetDword(uint32_t group, uint32_t subfield, uint32_t value);
    void SetString(uint32_t group, uint32_t subfield, const std::string& text);
    void SetWideString(uint32_t group, uint32_t subfield, const std::u16string& text);
    bool InsertGroup(uint32_t group, const uint8_t* bytes, size_t count);
    bool DeleteGroup(uint32_t group);

    size_t Locate(uint32_t group, uint32_t subfield) const;
    // Mode 0 locate, 1 append one group when `group` equals the count, 2 insert one at `group`.
    size_t LocateOrAdd(uint32_t group, uint32_t subfield, int mode);
    size_t GroupSize(size_t position) const;
    size_t SubfieldSize(size_t position, uint32_t subfield) const;

    size_t GetSize() const { return m_data.size(); }
    const uint8_t* GetData() const { return m_data.data(); }
    const std::string& GetTag() const { return m_definition->tag; }
    bool IsTwoByte() const { return m_definition->twoByte; }
    const SFieldDefinition& GetDefinition() const { return *m_definition; }
    void Write(CByteSink& sink) const;

private:
    size_t T() const { return m_definition->TerminatorSize(); }
    size_t TerminatorPosition() const { return m_data.size() >= T() ? m_data.size() - T() : 0; }
    bool IsUnitTerminatorAt(size_t position) const;
    // Bytes of a variable value without its unit terminator.
    size_t ValueLength(size_t position, uint32_t subfield) const;
    std::vector<uint8_t> EmptyGroup() const;
    void Validate();

    const SFieldDefinition* m_definition;
    std::vector<uint8_t> m_data;
};

} // namespace s57
