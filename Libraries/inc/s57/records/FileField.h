// One S-57 field held as exactly its ISO 8211 bytes (subfield values, unit
// terminators, field terminator) under a static field definition, with the
// operations to read, set, insert and delete subfield values and whole
// groups. Records that the program changes and writes back (the base file,
// the exchange-set catalogue) are made of these.
#pragma once

#include <s57/records/FieldDefinition.h>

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
    // The first byte of each group (the groups GetGroupCount counts) in one
    // walk over the field; with LocateInGroup and the ...At readers a loop
    // over the groups reads each value without walking the field again.
    void GetGroupStarts(std::vector<size_t>& starts) const;
    // A subfield of the group that starts at `groupStart`, as Locate finds it.
    size_t LocateInGroup(size_t groupStart, uint32_t subfield) const;
    // Values at a position Locate or LocateInGroup gave (End(): none).
    uint16_t GetWordAt(size_t position) const;
    std::string GetStringAt(size_t position, uint32_t subfield) const;
    std::u16string GetWideStringAt(size_t position, uint32_t subfield) const;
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
    // The field's bytes: the short fields most records are made of (record
    // identifiers, names, a few pointers) held in the field itself, longer
    // ones on the heap.
    class CBytes {
    public:
        CBytes() = default;
        // The bytes and room for `spare` more.
        CBytes(const uint8_t* bytes, size_t count, size_t spare);
        CBytes(const CBytes& other) : CBytes(other.data(), other.size(), 0) {}
        CBytes& operator=(const CBytes&) = delete;
        ~CBytes()
        {
            if (OnHeap())
                delete[] m_heap;
        }
        size_t size() const { return m_size; }
        uint8_t* data() { return OnHeap() ? m_heap : m_inline; }
        const uint8_t* data() const { return OnHeap() ? m_heap : m_inline; }
        uint8_t& operator[](size_t i) { return data()[i]; }
        uint8_t operator[](size_t i) const { return data()[i]; }
        void push_back(uint8_t b)
        {
            Reserve(m_size + 1);
            data()[m_size++] = b;
        }
        // The `count` bytes from `at` become the `with` bytes given (none:
        // that many zeros).
        void Replace(size_t at, size_t count, const uint8_t* with, size_t withCount);
        void Erase(size_t at, size_t count) { Replace(at, count, nullptr, 0); }

    private:
        static constexpr size_t kInline = 24;
        bool OnHeap() const { return m_capacity > kInline; }
        void Reserve(size_t count);

        size_t m_size = 0;
        size_t m_capacity = kInline;
        union {
            uint8_t* m_heap;
            uint8_t m_inline[kInline];
        };
    };

    size_t T() const { return m_definition->TerminatorSize(); }
    size_t TerminatorPosition() const { return m_data.size() >= T() ? m_data.size() - T() : 0; }
    bool IsUnitTerminatorAt(size_t position) const;
    // Bytes of a variable value without its unit terminator.
    size_t ValueLength(size_t position, uint32_t subfield) const;
    // Inserts one group of zero fixed values and empty variable ones.
    void InsertEmptyGroup(size_t at);
    void Validate();

    const SFieldDefinition* m_definition;
    CBytes m_data;
};

} // namespace s57
