// Schema guards of serialised records. Every record stored through an
// archive begins with a schema number, so a newer program still reads what
// an older one wrote and an older program refuses records it does not know:
// storing writes the current schema; loading reads the stored one and
// refuses it, before any field of the record is read, when it lies below
// the reader's minimum or above its current schema. The 32-bit guard stores
// four bytes (signed, little-endian), the byte guard one unsigned byte.
#pragma once

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mfcx {

// A stored schema outside the reader's range. Its message is the problem, a
// tab and the detail; the archive cause stays "none" and no file is named.
// Thrown by value, like the platform's own archive exceptions.
class CArchiveSchemaException : public plat::mfc::CArchiveException {
public:
    CArchiveSchemaException(std::wstring problem, std::wstring detail);

    bool GetErrorMessage(std::wstring& text) const override;
    // Copies the message cut to bufferSize - 1 characters and terminated;
    // the help context, when asked for, is 61879. A null buffer or a zero
    // size gives false.
    bool GetErrorMessage(wchar_t* buffer, size_t bufferSize, unsigned* helpContext = nullptr) const;

    const std::wstring& GetProblem() const { return m_problem; }
    const std::wstring& GetDetail() const { return m_detail; }

private:
    std::wstring m_problem;
    std::wstring m_detail;
};

// Construct first in a record's Serialize: stores `current`, or loads and
// checks the stored schema; then read the fields that schema had.
class CArchiveSchema {
public:
    CArchiveSchema(plat::mfc::CArchive& ar, int32_t minimum, int32_t current);
    int32_t GetSchema() const { return m_schema; }
    operator int32_t() const { return m_schema; }

private:
    int32_t m_schema;
};

class CArchiveSchemaByte {
public:
    CArchiveSchemaByte(plat::mfc::CArchive& ar, uint8_t minimum, uint8_t current);
    uint8_t GetSchema() const { return m_schema; }
    operator uint8_t() const { return m_schema; }

private:
    uint8_t m_schema;
};

// The same checks as functions, for records that keep the schema in a
// variable of their own: storing writes `current` and sets `schema` to it;
// loading reads into `schema` and checks it.
void SerializeSchema(plat::mfc::CArchive& ar, int32_t& schema, int32_t minimum, int32_t current);
void SerializeSchemaByte(plat::mfc::CArchive& ar, uint8_t& schema, uint8_t minimum, uint8_t current);

} // namespace mfcx
