/*
 * Finds the bytes of one subfield value in a data record and converts them to text or a number.
 * FindFieldPlace joins the description of a tag with its place in this record, a cursor adds the
 * named subfield, and LocateInField goes to the wanted group. Fields of fixed width are reached by
 * arithmetic, others by stepping from terminator to terminator. Results come back as status codes,
 * and the data pointers lead into the record's own bytes, so they are good only while the record
 * keeps them.
 */
#include <iso8211/DataRecord.h>

#include <plat/Text.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace iso8211 {

namespace {

// One variable value from `p` in a field ending at `end`: its byte count up
// to the next terminator and whether that terminator is a unit terminator.
// Two-byte fields look at byte pairs.
struct SVariableValue {
    size_t bytes;
    bool unitTerminated;
};

SVariableValue ScanVariable(const uint8_t* p, const uint8_t* end, bool twoByte)
{
    if (!twoByte) {
        const uint8_t* q = p;
        while (q < end && *q != kUnitTerminator && *q != kFieldTerminator)
            ++q;
        return {size_t(q - p), q < end && *q == kUnitTerminator};
    }
    const uint8_t* q = p;
    // A two-byte terminator has its code in the first byte and 0 in the second. Moving in pairs
    // keeps the scan from matching the second half of one character with the first half of the
    // next.
    while (end - q >= 2 && !((q[0] == kUnitTerminator || q[0] == kFieldTerminator) && q[1] == 0))
        q += 2;
    if (end - q >= 2)
        return {size_t(q - p), q[0] == kUnitTerminator};
    // No terminator pair before the end: the value takes the rest.
    return {size_t(end - p), false};
}

// Steps over one value; false when it would pass the field's end. `length`
// is the value's width, or its characters for a variable value.
bool StepValue(const uint8_t*& p, const uint8_t* end, uint32_t width, bool twoByte, uint32_t& length)
{
    if (width != 0) {
        // Compares with the bytes left before moving, so p never passes the end.
        if (size_t(end - p) < width)
            return false;
        p += width;
        length = width;
        return true;
    }
    if (p >= end)
        return false;
    const SVariableValue v = ScanVariable(p, end, twoByte);
    // Reported in characters but advanced in bytes: four bytes of two-byte text give length 2.
    length = static_cast<uint32_t>(twoByte ? v.bytes / 2 : v.bytes);
    p += v.bytes;
    // Only a unit terminator is stepped over. At a field terminator p stays put, so the next
    // variable value is empty and p does not move; the loops in GetGroupCount and LocateInField
    // have to allow for that.
    if (v.unitTerminated)
        p += twoByte ? 2 : 1;
    return true;
}

// Made on the first call, then shared and kept for the life of the process. It gives number
// parsing a decimal point whatever the current locale is.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

int CDataRecord::GetLevelOneTag(std::string& tag) const
{
    uint32_t position = 0, length = 0;
    // A local string, so the caller's tag changes only on success.
    std::string t;
    if (!GetDirectoryEntry(t, position, length, 1))
        return kStatusNoFieldDescription;
    tag = t;
    return kStatusValid;
}

int CDataRecord::GetFieldCount(uint32_t& count, std::string_view tag) const
{
    uint32_t n = 0;
    if (!CountDirectoryEntries(n, tag))
        return kStatusNoField;
    count = n;
    return kStatusValid;
}

// Keeps the last place found, so reading several subfields of one field searches the directory
// once. The kept place holds a raw pointer: m_placeKept must be cleared before the record gets
// other bytes or another m_ddr. Though const, the method writes these members, so concurrent calls
// on one record need a lock.
CDataRecord::SFieldPlace CDataRecord::FindFieldPlace(std::string_view tag, uint32_t occurrence) const
{
    uint32_t word = 0;
    // Four-byte tags compare as a single word; other lengths are looked up each time.
    const bool keep = tag.size() == 4;
    if (keep) {
        std::memcpy(&word, tag.data(), 4);
        if (m_placeKept && m_keptTag == word && m_keptOccurrence == occurrence)
            return m_keptPlace;
    }
    SFieldPlace place;
    place.field = m_ddr->FindField(tag);
    uint32_t position = 0;
    // The directory is searched only for a described tag, so `found` is also false when the
    // description is missing.
    if (place.field && FindDirectoryEntry(position, place.length, tag, occurrence)) {
        place.found = true;
        place.bytes = GetFieldPointer(position, place.length);
    }
    if (keep) {
        // Failed lookups are kept too, so asking again for a missing field costs no new search.
        m_placeKept = true;
        m_keptTag = word;
        m_keptOccurrence = occurrence;
        m_keptPlace = place;
    }
    return place;
}

int CDataRecord::GetGroupCount(uint32_t& count, std::string_view tag, uint32_t occurrence) const
{
    const SFieldPlace place = FindFieldPlace(tag, occurrence);
    const CDataDescriptiveField* field = place.field;
    if (!field)
        return kStatusNoFieldDescription;
    // Comes before the test for the field itself, so a field that does not repeat reports one
    // group even when this record lacks it.
    if (!field->IsRepeating()) {
        count = 1;
        return kStatusValid;
    }
    if (!place.found)
        return kStatusNoField;
    const uint8_t* bytes = place.bytes;
    const uint32_t length = place.length;
    if (!bytes)
        return kStatusBadFieldData;
    if (field->GetFixedGroupSize() != 0) {
        // Whole groups only: the division drops a closing terminator or a cut-off group. Length 29
        // with 14-byte groups gives 2.
        count = length / field->GetFixedGroupSize();
        return kStatusValid;
    }
    const std::vector<uint32_t>& widths = field->GetWidths();
    if (widths.empty()) {
        count = 0;
        return kStatusValid;
    }
    const bool twoByte = field->IsTwoByte();
    // Size of a terminator in bytes.
    const size_t t = twoByte ? 2 : 1;
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + length;
    uint32_t n = 0;
    for (;;) {
        // A field terminator that is the field's last unit ends the walk.
        if (size_t(end - p) <= t && (p == end || p[0] == kFieldTerminator))
            break;
        const uint8_t* groupStart = p;
        bool complete = true;
        // A group counts only when all of its values could be stepped over.
        for (uint32_t w : widths) {
            uint32_t len = 0;
            // A value that would start at the closing field terminator is missing.
            const bool atClosingTerminator = size_t(end - p) <= t && p < end && p[0] == kFieldTerminator;
            if (atClosingTerminator || !StepValue(p, end, w, twoByte, len)) {
                complete = false;
                break;
            }
        }
        if (!complete)
            break;
        ++n;
        // A group that advanced nothing (a stray field terminator inside the
        // field) would repeat for ever.
        if (p == groupStart)
            break;
    }
    count = n;
    return kStatusValid;
}

// Does the lookups that are the same for each group, so that Get can be called for many groups
// cheaply. It keeps pointers into the record and its field description, and must not be used after
// either changes. m_status is set ahead of each test, so an early return leaves the matching
// reason behind.
CDataRecord::CSubfieldCursor::CSubfieldCursor(const CDataRecord& record, std::string_view tag, uint32_t occurrence,
                                              std::string_view subfield)
    : m_record(&record)
{
    const SFieldPlace place = record.FindFieldPlace(tag, occurrence);
    m_field = place.field;
    if (!m_field)
        return;
    const CDataDescriptiveSubfield* description = m_field->FindSubfield(subfield);
    m_kind = description ? description->GetKind() : kKindUnreadable;
    m_status = kStatusNoSubfieldDescription;
    if (m_kind == kKindUnreadable || !description)
        return;
    m_index = description->GetIndex();
    if (m_field->GetFixedGroupSize() != 0) {
        const std::vector<uint32_t>& widths = m_field->GetWidths();
        // Sums the widths before the subfield: with widths 1, 4 and 2, index 2 starts at 5.
        for (uint32_t i = 0; i < m_index; ++i)
            m_offsetInGroup += widths[i];
    }
    m_status = kStatusNoField;
    if (!place.found)
        return;
    m_fieldLength = place.length;
    m_bytes = place.bytes;
    m_status = m_bytes ? kStatusValid : kStatusBadFieldData;
}

int CDataRecord::CSubfieldCursor::Get(const uint8_t*& data, uint32_t& length, int& kind, uint32_t group) const
{
    const uint8_t* end = nullptr;
    return LocateInField(*this, data, length, kind, end, group);
}

int CDataRecord::Locate(const uint8_t*& data, uint32_t& length, int& kind, const uint8_t*& fieldEnd,
                        std::string_view tag, uint32_t occurrence, std::string_view subfield, uint32_t group) const
{
    return LocateInField(CSubfieldCursor(*this, tag, occurrence, subfield), data, length, kind, fieldEnd, group);
}

// Shared by the cursor and by lookups through names. `kind` is filled in as soon as the field has
// a description, also when the status then reports a failure.
int CDataRecord::LocateInField(const CSubfieldCursor& place, const uint8_t*& data, uint32_t& length, int& kind,
                               const uint8_t*& fieldEnd, uint32_t group)
{
    if (!place.m_field)
        return kStatusNoFieldDescription;
    kind = place.m_kind;
    if (place.m_status != kStatusValid)
        return place.m_status;
    const CDataDescriptiveField* field = place.m_field;
    const uint32_t index = place.m_index;
    const uint32_t fieldLength = place.m_fieldLength;
    const uint8_t* bytes = place.m_bytes;
    const uint8_t* end = bytes + fieldLength;
    fieldEnd = end;
    // Only group 0 exists in a field that does not repeat. The start of the field is still handed
    // back along with the status.
    if (group != 0 && !field->IsRepeating()) {
        data = bytes;
        return kStatusNotRepeating;
    }
    // Not empty here: a valid status means that a subfield was found, so the index is in range and
    // the remainder below never divides by zero.
    const std::vector<uint32_t>& widths = field->GetWidths();
    const bool twoByte = field->IsTwoByte();
    const uint8_t* p = bytes;
    uint32_t len = 0;
    if (field->GetFixedGroupSize() != 0) {
        // Fixed widths: straight to the value.
        const uint64_t offset = uint64_t(group) * field->GetFixedGroupSize() + place.m_offsetInGroup;
        // Worked out in 64 bits, so a large group number cannot wrap. Group 2 of 7-byte groups
        // with offset 5 and width 2 starts at 19 and needs a field of at least 21 bytes.
        if (offset + widths[index] > fieldLength)
            return kStatusBadFieldData;
        data = bytes + offset;
        length = widths[index];
        return kStatusValid;
    }
    // Step over group × count + index + 1 values, the last being the answer.
    const uint64_t steps = uint64_t(group) * widths.size() + index + 1;
    const uint8_t* valueStart = p;
    // With three subfields, group 1 and index 1 take 3 + 1 + 1 = 5 steps; valueStart then marks
    // the start of the fifth value.
    for (uint64_t s = 0; s < steps; ++s) {
        valueStart = p;
        const uint8_t* before = p;
        if (!StepValue(p, end, widths[s % widths.size()], twoByte, len))
            return kStatusBadFieldData;
        // Stuck at a field terminator: every later value is empty there too,
        // so the walk can end at once with the same answer.
        if (p == before && s + 1 < steps && widths[(s + 1) % widths.size()] == 0) {
            // A fixed width in the group would still take bytes from here and move on, so the walk
            // may end early only when all widths are variable. Without this exit a huge group
            // number would keep the loop busy for nothing.
            bool allVariable = true;
            for (uint32_t w : widths)
                allVariable = allVariable && w == 0;
            if (allVariable)
                break;
        }
    }
    data = valueStart;
    length = len;
    // An empty variable value has its own status, with `data` set to where it would start.
    return length != 0 ? kStatusValid : kStatusEmpty;
}

int CDataRecord::GetSubfieldData(const uint8_t*& data, uint32_t& length, int& kind, std::string_view tag,
                                 uint32_t occurrence, std::string_view subfield, uint32_t group) const
{
    const uint8_t* end = nullptr;
    return Locate(data, length, kind, end, tag, occurrence, subfield, group);
}

// Text changes only when the status is valid; an empty value leaves it as it was. Binary and bit
// field kinds are not converted.
int CDataRecord::GetSubfieldText(std::wstring& text, std::string_view tag, uint32_t occurrence,
                                 std::string_view subfield, uint32_t group) const
{
    const uint8_t* data = nullptr;
    const uint8_t* end = nullptr;
    uint32_t length = 0;
    int kind = kKindUnreadable;
    const int status = Locate(data, length, kind, end, tag, occurrence, subfield, group);
    if (status != kStatusValid)
        return status;
    if (kind == kKindText) {
        text = plat::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(data), length));
        return kStatusValid;
    }
    if (kind == kKindTwoByteText) {
        // Never past the field, whatever a fixed two-byte width claims.
        const size_t chars = std::min<size_t>(length, size_t(end - data) / 2);
        text = plat::text::FromUtf16LE(data, chars * 2);
        return kStatusValid;
    }
    return kStatusIncompatibleStorage;
}

// Takes 8-byte binary values and numbers written as text; other binary lengths are reported as
// incompatible. `value` is written only on success.
int CDataRecord::ConvertToReal(double& value, const uint8_t* data, uint32_t length, int kind)
{
    if ((kind == kKindBinaryLsbFirst || kind == kKindBinaryMsbFirst) && length == 8) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = kind == kKindBinaryLsbFirst ? data[i] : data[7 - i];
        std::memcpy(&value, b, 8);
        return kStatusValid;
    }
    if (kind != kKindText)
        return kStatusIncompatibleStorage;
    uint32_t i = 0;
    while (i < length && data[i] == ' ')
        ++i;
    // An empty value and one of spaces alone both count as empty, not as a bad number.
    if (i == length)
        return kStatusEmpty;
    // Digits, signs and points are the same in every 8-bit code page.
    const std::string narrow(reinterpret_cast<const char*>(data + i), length - i);
    // The parser stops at a zero byte and would accept the part before it as the whole number.
    if (narrow.find('\0') != std::string::npos)
        return kStatusBadNumber;
    char* stop = nullptr;
    const double v = strtod_l(narrow.c_str(), &stop, CLocale());
    // Rejects text without a number, anything left after it ("12.5m"), and results out of range
    // such as "1e999". The negated comparison also catches NaN, which compares false.
    if (stop == narrow.c_str() || *stop != 0 || !(std::fabs(v) <= DBL_MAX))
        return kStatusBadNumber;
    value = v;
    return kStatusValid;
}

// Counts the groups once at the start. The record is held by pointer and must outlive the
// iterator. If the count fails, m_count keeps its initial value.
CGroupIterator::CGroupIterator(const CDataRecord& record, std::string_view tag, uint32_t occurrence)
    : m_record(&record), m_tag(tag), m_occurrence(occurrence)
{
    uint32_t n = 0;
    if (record.GetGroupCount(n, m_tag, occurrence) == kStatusValid)
        m_count = n;
}

// Moves on first and tests afterwards, so it is called before each group, as in a while loop. The
// comparison is signed because m_group can be negative.
bool CGroupIterator::Next()
{
    ++m_group;
    return m_group < int64_t(m_count);
}

int CGroupIterator::GetSubfieldData(const uint8_t*& data, uint32_t& length, int& kind, std::string_view subfield) const
{
    // While m_group is negative, before any group has been reached, group 0 is read.
    return m_record->GetSubfieldData(data, length, kind, m_tag, m_occurrence, subfield,
                                     static_cast<uint32_t>(m_group < 0 ? 0 : m_group));
}

} // namespace iso8211
