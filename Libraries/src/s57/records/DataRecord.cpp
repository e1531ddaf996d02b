/*
 * Reads typed values from the subfields of an ISO 8211 data record, checks the record's basic
 * structure and formats record and object names for display. Each integer getter fetches raw bytes
 * by name or through a cursor, then goes through one shared conversion that takes either binary or
 * text. Results come back as status codes, and an integer output is written only on success.
 * CFieldIterator walks the groups of a repeating field across all its occurrences, and its readers
 * use the position that Next has set.
 */
#include <s57/records/DataRecord.h>

#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <env/Exception.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace s57 {

namespace {

const wchar_t* const kDataRecordUnit = L"DataRecord";

// The integer text rules: leading zeros skipped (after a sign), a length limit
// in digits, "0x" within `hexLength` characters (prefix included), then a C
// conversion with automatic base that must use the whole text.
int DataRecordParseInteger(long long& value, std::string_view text, size_t maxDigits, size_t hexLength,
                           bool isSigned)
{
    // Empty text has a status of its own, so a caller can tell a blank subfield from a malformed
    // one.
    if (text.empty())
        return iso8211::kStatusEmpty;
    // Only an unsigned prefix is recognised; "-0x10" goes on to the decimal rules and fails there.
    // A bare "0x" does too.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // The limit counts the prefix: with hexLength 4, "0xFF" passes and "0x100" is refused.
        if (text.size() > hexLength)
            return iso8211::kStatusIncompatibleStorage;
        const std::string s(text);
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(s.c_str(), &end, 16);
        if (end != s.c_str() + s.size() || errno == ERANGE)
            return iso8211::kStatusBadNumber;
        value = static_cast<long long>(v);
        return iso8211::kStatusValid;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    while (i < text.size() && text[i] == '0')
        ++i;
    const std::string_view core = text.substr(i);
    if (core.empty()) {
        // Zeros only (or a sign and zeros).
        if (i == (text[0] == '+' || text[0] == '-' ? 1u : 0u))
            return iso8211::kStatusBadNumber;
        value = 0;
        return iso8211::kStatusValid;
    }
    // The limit applies after the zeros are gone: with three digits "0000255" passes, while "1000"
    // gets the storage status.
    if (core.size() > maxDigits)
        return iso8211::kStatusIncompatibleStorage;
    const std::string s(core);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The conversion stops at the first character it cannot use, so "12A" ends early and is
    // refused.
    if (end != s.c_str() + s.size() || errno == ERANGE)
        return iso8211::kStatusBadNumber;
    // The sign was taken off before the zeros, so it is put back here: "-0012" is converted as 12
    // and becomes -12.
    value = negative ? -v : v;
    (void)isSigned;
    return iso8211::kStatusValid;
}

// Drops leading blanks only. Text of blanks alone becomes empty and later gives kStatusEmpty,
// while a trailing blank stays and makes the integer parse fail. The view points into the caller's
// bytes and lives no longer than they do.
std::string_view SkipBlanks(const uint8_t* data, uint32_t length)
{
    uint32_t i = 0;
    while (i < length && data[i] == ' ')
        ++i;
    return std::string_view(reinterpret_cast<const char*>(data + i), length - i);
}

// Joins up to eight bytes into a number. For the bytes 12 34 (hex) the result is 0x3412 without
// swap and 0x1234 with it. Building by shifts keeps it independent of the machine's byte order and
// of alignment.
uint64_t LittleEndian(const uint8_t* p, uint32_t n, bool swap)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i)
        v |= uint64_t(p[swap ? n - 1 - i : i]) << (8 * i);
    return v;
}

} // namespace

int CDataRecord::ParseByteText(uint8_t& value, std::string_view text)
{
    long long v = 0;
    const int st = DataRecordParseInteger(v, text, 3, 2, false);
    if (st != iso8211::kStatusValid)
        return st;
    // Three digits can still exceed a byte: "300" passes the length limit and is refused here, as
    // is "-1".
    if (v < 0 || v > 255)
        return iso8211::kStatusBadNumber;
    value = static_cast<uint8_t>(v);
    return st;
}

int CDataRecord::ParseUInt16Text(uint16_t& value, std::string_view text)
{
    long long v = 0;
    const int st = DataRecordParseInteger(v, text, 5, 4, false);
    if (st != iso8211::kStatusValid)
        return st;
    // The five-digit limit lets "70000" through, so the range needs its own test.
    if (v < 0 || v > 65535)
        return iso8211::kStatusBadNumber;
    value = static_cast<uint16_t>(v);
    return st;
}

int CDataRecord::ParseUInt32Text(uint32_t& value, std::string_view text)
{
    long long v = 0;
    const int st = DataRecordParseInteger(v, text, 10, 8, false);
    if (st != iso8211::kStatusValid)
        return st;
    // A negative text wraps as the 32-bit unsigned conversion does.
    if (v > 0xFFFFFFFFll || v < -0xFFFFFFFFll)
        return iso8211::kStatusBadNumber;
    value = static_cast<uint32_t>(v);
    return st;
}

int CDataRecord::ParseInt32Text(int32_t& value, std::string_view text)
{
    long long v = 0;
    const int st = DataRecordParseInteger(v, text, 10, 8, true);
    if (st != iso8211::kStatusValid)
        return st;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (v > 0xFFFFFFFFll)
            return iso8211::kStatusBadNumber;
        value = static_cast<int32_t>(static_cast<uint32_t>(v));
        return st;
    }
    // Decimal text must fit the signed range: "2147483647" passes and "2147483648" is a bad
    // number.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return iso8211::kStatusBadNumber;
    value = static_cast<int32_t>(v);
    return st;
}

namespace {
// A binary value of exactly sizeof(T) bytes (kind 2 byte-swapped), or a
// character value through the text parse of T.
template <class T>
int DataRecordUnsignedValue(int st, const uint8_t* p, uint32_t n, int kind, T& value,
                            int (*parse)(T&, std::string_view))
{
    // A failed lookup passes its status on before the pointer is used, as p may still be null.
    if (st != iso8211::kStatusValid)
        return st;
    if (kind == iso8211::kKindBinaryLsbFirst || kind == iso8211::kKindBinaryMsbFirst) {
        // Widths must match exactly: a one-byte value is not widened for a 16-bit read, nor a
        // four-byte one cut down.
        if (n != sizeof(T))
            return iso8211::kStatusIncompatibleStorage;
        value = static_cast<T>(LittleEndian(p, n, kind == iso8211::kKindBinaryMsbFirst));
        return st;
    }
    if (kind != iso8211::kKindText)
        return iso8211::kStatusIncompatibleStorage;
    // Blanks are skipped for text only; in a binary value 0x20 is data.
    return parse(value, SkipBlanks(p, n));
}

// Finds the subfield by tag, occurrence, name and group, then shares the conversion with the
// cursor variant, so both give the same result for the same bytes.
template <class T>
int DataRecordReadUnsigned(const CDataRecord& r, T& value, std::string_view tag, uint32_t occurrence,
                           std::string_view subfield, uint32_t group, int (*parse)(T&, std::string_view))
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = r.GetSubfieldData(p, n, kind, tag, occurrence, subfield, group);
    return DataRecordUnsignedValue(st, p, n, kind, value, parse);
}

// The cursor already stands for a record, tag, occurrence and subfield, which leaves only the
// group to choose. This suits loops over many groups of one field.
template <class T>
int DataRecordCursorUnsigned(const CDataRecord::CSubfieldCursor& cursor, uint32_t group, T& value,
                             int (*parse)(T&, std::string_view))
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = cursor.Get(p, n, kind, group);
    return DataRecordUnsignedValue<T>(st, p, n, kind, value, parse);
}
} // namespace

int CDataRecord::GetByte(uint8_t& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                         uint32_t group) const
{
    return DataRecordReadUnsigned<uint8_t>(*this, value, tag, occurrence, subfield, group, &ParseByteText);
}

// The value comes from the record the cursor was made for; this object is not consulted.
int CDataRecord::GetByte(uint8_t& value, const CSubfieldCursor& cursor, uint32_t group) const
{
    return DataRecordCursorUnsigned<uint8_t>(cursor, group, value, &ParseByteText);
}

int CDataRecord::GetUInt16(uint16_t& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                           uint32_t group) const
{
    return DataRecordReadUnsigned<uint16_t>(*this, value, tag, occurrence, subfield, group, &ParseUInt16Text);
}

int CDataRecord::GetUInt16(uint16_t& value, const CSubfieldCursor& cursor, uint32_t group) const
{
    return DataRecordCursorUnsigned<uint16_t>(cursor, group, value, &ParseUInt16Text);
}

int CDataRecord::GetUInt32(uint32_t& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                           uint32_t group) const
{
    return DataRecordReadUnsigned<uint32_t>(*this, value, tag, occurrence, subfield, group, &ParseUInt32Text);
}

int CDataRecord::GetReal(double& value, std::string_view tag, uint32_t occurrence, std::string_view subfield,
                         uint32_t group) const
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = GetSubfieldData(p, n, kind, tag, occurrence, subfield, group);
    if (st != iso8211::kStatusValid)
        return st;
    // Text and binary both go to ConvertToReal, so no blank skipping or width test happens here.
    return ConvertToReal(value, p, n, kind);
}

// Gives a pointer to the five-byte name inside the record's own bytes, not a copy, so it must not
// be used after those bytes are gone. It is set only on success.
int CDataRecord::GetRecordNamePointer(const uint8_t*& name) const
{
    std::string tag;
    int st = GetLevelOneTag(tag);
    if (st != iso8211::kStatusValid)
        return st;
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const CSubfieldCursor rcnm(*this, tag, 0, "RCNM");
    st = rcnm.Get(p, n, kind, 0);
    if (st != iso8211::kStatusValid)
        return st;
    // RecordNameToString puts the number together with the low byte first, so the other byte order
    // and text are turned away.
    if (kind != iso8211::kKindBinaryLsbFirst)
        return iso8211::kStatusIncompatibleStorage;
    // The name is five bytes: RCNM and the four of RCID after it, within the field.
    const uint8_t* field = rcnm.GetFieldBytes();
    // RCNM is one byte and RCID four: a field with only four bytes left from RCNM would let a
    // reader run past its end.
    if (!field || p + 5 > field + rcnm.GetFieldLength())
        return iso8211::kStatusBadFieldData;
    name = p;
    return iso8211::kStatusValid;
}

// Checks run from the record length to the name, the level one tag and its count, and the first
// failure throws. The settings and logger are not consulted, so these structural errors cannot be
// switched off by a check's action.
void CDataRecord::CheckValidity(uint16_t, uint8_t, qvx::CLogger&, const CCellUpdateLogAndCheckSettings&) const
{
    uint32_t length = 0;
    if (!GetRecordLength(length))
        throw env::CExceptionUser(L"Unable to correctly read the record length.", L"", kDataRecordUnit, 105);
    const uint8_t* name = nullptr;
    int st = GetRecordNamePointer(name);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Unable to correctly retreive the foreign pointer. " + iso8211::GetStatusText(st),
                                  L"", kDataRecordUnit, 116);
    std::string tag;
    st = GetLevelOneTag(tag);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Unable to read the level one Field Tag. " + iso8211::GetStatusText(st), L"",
                                  kDataRecordUnit, 126);
    uint32_t count = 0;
    st = GetFieldCount(count, tag);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Unable to read the field tag repeat count. " + iso8211::GetStatusText(st), L"",
                                  kDataRecordUnit, 134);
    // A record is identified by its level one field, so a second occurrence would make the name
    // ambiguous.
    if (count > 1)
        throw env::CExceptionUser(L"Illegal repeating field tags found.", L"", kDataRecordUnit, 138);
}

void CDataRecord::Dump(std::wostream&, uint32_t) const {}

std::wstring RecordNameToString(const uint8_t* name)
{
    const wchar_t* kind = L"??";
    switch (name[0]) {
    case 10: kind = L"DS"; break;
    case 20: kind = L"DP"; break;
    case 100: kind = L"FE"; break;
    case 110: kind = L"VI"; break;
    case 120: kind = L"VC"; break;
    case 130: kind = L"VE"; break;
    case 140: kind = L"VF"; break;
    default: break;
    }
    const uint32_t rcid = uint32_t(name[1]) | uint32_t(name[2]) << 8 | uint32_t(name[3]) << 16 | uint32_t(name[4]) << 24;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%ls %010lu", kind, static_cast<unsigned long>(rcid));
    return buf;
}

// Pads the last two parts: 550, 1234 and 7 give "550 0000001234 00007". The longest result has 22
// characters, well within the buffer.
std::wstring FoidToString(uint16_t agen, uint32_t fidn, uint16_t fids)
{
    wchar_t buf[48];
    std::swprintf(buf, 48, L"%u %010lu %05u", unsigned(agen), static_cast<unsigned long>(fidn), unsigned(fids));
    return buf;
}

// Needs eight bytes, low byte first: two for agen, four for fidn and two for fids.
std::wstring FoidToString(const uint8_t* f)
{
    return FoidToString(static_cast<uint16_t>(f[0] | f[1] << 8),
                        uint32_t(f[2]) | uint32_t(f[3]) << 8 | uint32_t(f[4]) << 16 | uint32_t(f[5]) << 24,
                        static_cast<uint16_t>(f[6] | f[7] << 8));
}

// Keeps a pointer to the record without owning it, so the record must outlive the iterator. If the
// tag cannot be counted, no occurrences are taken up. The iterator stands before the first group
// until Next is called.
CFieldIterator::CFieldIterator(const CDataRecord& record, std::string_view tag) : m_record(&record), m_tag(tag)
{
    uint32_t n = 0;
    if (record.GetFieldCount(n, m_tag) == iso8211::kStatusValid)
        m_occurrences = n;
    if (m_occurrences > 0) {
        uint32_t g = 0;
        if (record.GetGroupCount(g, m_tag, 0) == iso8211::kStatusValid)
            m_groupsInOccurrence = g;
    }
}

// Call it before the first read, as in "while (it.Next())". With occurrences of 2, 0 and 3 groups
// it returns true five times, stepping over the empty one, then false, and stays false on later
// calls.
bool CFieldIterator::Next()
{
    // The first call stays on group 0 instead of advancing, or the first group would be lost.
    if (!m_started) {
        m_started = true;
        m_group = 0;
    } else {
        ++m_group;
    }
    while (m_occurrence < m_occurrences) {
        if (m_group < m_groupsInOccurrence)
            return true;
        ++m_occurrence;
        m_group = 0;
        // Reset before the count is read, so an occurrence whose count fails has zero groups and
        // is passed over instead of reusing the previous number.
        m_groupsInOccurrence = 0;
        uint32_t g = 0;
        if (m_occurrence < m_occurrences && m_record->GetGroupCount(g, m_tag, m_occurrence) == iso8211::kStatusValid)
            m_groupsInOccurrence = g;
    }
    return false;
}

// Counts over all occurrences without moving the iterator, so it can be called before or during a
// walk, for instance to size an array. An occurrence whose count fails adds nothing, as in Next.
uint32_t CFieldIterator::GetTotalGroupCount() const
{
    uint32_t total = 0;
    for (uint32_t o = 0; o < m_occurrences; ++o) {
        uint32_t g = 0;
        if (m_record->GetGroupCount(g, m_tag, o) == iso8211::kStatusValid)
            total += g;
    }
    return total;
}

int CFieldIterator::GetAttribute(uint16_t& code, std::wstring& value) const
{
    uint16_t c = 0;
    const int st = m_record->GetUInt16(c, m_tag, m_occurrence, "ATTL", m_group);
    if (st != iso8211::kStatusValid)
        return st;
    // The code is already set when the text is read: if ATVL fails, the caller still learns which
    // attribute it was. If ATTL fails, both outputs stay as they were.
    code = c;
    return m_record->GetSubfieldText(value, m_tag, m_occurrence, "ATVL", m_group);
}

int CFieldIterator::GetSubfieldData(const uint8_t*& data, uint32_t& length, int& kind,
                                    std::string_view subfield) const
{
    // Valid only after Next has returned true, since it reads at the current occurrence and group.
    return m_record->GetSubfieldData(data, length, kind, m_tag, m_occurrence, subfield, m_group);
}

} // namespace s57
