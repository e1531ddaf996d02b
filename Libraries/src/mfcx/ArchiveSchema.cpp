/*
 * Writes a schema number to an archive, or reads one back and refuses it outside the supported
 * range. Storing always writes the current number; loading throws an exception whose problem and
 * detail texts form the message.
 */
#include <mfcx/ArchiveSchema.h>

#include <plat/LocaleNumberFormat.h>

#include <algorithm>

namespace mfcx {

namespace {

constexpr unsigned kHelpContext = 61879;

// Both guards compare as wide signed numbers, so a byte schema of 200 is
// "more recent" than 7, never negative.
void Check(int64_t stored, int64_t minimum, int64_t current)
{
    // With minimum 3 and current 7, a stored 2 fails with "2 < 3" and 8 with "8 > 7", while 3 to 7
    // pass.
    if (stored < minimum)
        throw CArchiveSchemaException(
            L"The archive is corrupted or uses an unknown earlier schema",
            plat::locale::FormatIntegerForLocale(static_cast<double>(stored)) + L" < " +
                plat::locale::FormatIntegerForLocale(static_cast<double>(minimum)));
    if (stored > current)
        throw CArchiveSchemaException(
            L"The archive is corrupted or uses a schema from a more recent version of this software.",
            plat::locale::FormatIntegerForLocale(static_cast<double>(stored)) + L" > " +
                plat::locale::FormatIntegerForLocale(static_cast<double>(current)));
}

} // namespace

CArchiveSchemaException::CArchiveSchemaException(std::wstring problem, std::wstring detail)
    : plat::mfc::CArchiveException(none), m_problem(std::move(problem)), m_detail(std::move(detail))
{
}

bool CArchiveSchemaException::GetErrorMessage(std::wstring& text) const
{
    text = m_problem + L"\t" + m_detail;
    return true;
}

// Text that does not fit is cut and still ends in a null: a buffer of 5 receives at most 4
// characters. The call returns true even then.
bool CArchiveSchemaException::GetErrorMessage(wchar_t* buffer, size_t bufferSize, unsigned* helpContext) const
{
    if (buffer == nullptr || bufferSize == 0)
        return false;
    std::wstring text;
    GetErrorMessage(text);
    const size_t n = std::min(text.size(), bufferSize - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = L'\0';
    if (helpContext != nullptr)
        *helpContext = kHelpContext;
    return true;
}

CArchiveSchema::CArchiveSchema(plat::mfc::CArchive& ar, int32_t minimum, int32_t current)
{
    SerializeSchema(ar, m_schema, minimum, current);
}

CArchiveSchemaByte::CArchiveSchemaByte(plat::mfc::CArchive& ar, uint8_t minimum, uint8_t current)
{
    SerializeSchemaByte(ar, m_schema, minimum, current);
}

// When loading, schema already holds the number read if the check throws. When storing, its old
// value is ignored and replaced.
void SerializeSchema(plat::mfc::CArchive& ar, int32_t& schema, int32_t minimum, int32_t current)
{
    if (ar.IsStoring()) {
        ar << current;
        schema = current;
        return;
    }
    ar >> schema;
    Check(schema, minimum, current);
}

// The number takes a single byte in the archive, so data written here must not be read with
// SerializeSchema, which consumes four.
void SerializeSchemaByte(plat::mfc::CArchive& ar, uint8_t& schema, uint8_t minimum, uint8_t current)
{
    if (ar.IsStoring()) {
        ar << current;
        schema = current;
        return;
    }
    ar >> schema;
    Check(schema, minimum, current);
}

} // namespace mfcx
