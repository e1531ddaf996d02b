/*
 * Holds one field as raw bytes, groups of subfield values followed by a field terminator, and
 * edits them in place. The definition gives each subfield's width, where 0 means a variable value
 * ended by a unit terminator. Bytes given from outside pass through Validate, which adds a missing
 * terminator or throws, and the other methods rely on that terminator. Getters and setters turn
 * group and subfield numbers into a byte position through Locate or LocateOrAdd, with End() for no
 * such value. Edits that change a size move the bytes behind them, so positions and pointers taken
 * earlier no longer hold.
 */
#include <s57/records/FileField.h>

#include <s57/records/ByteSink.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace s57 {

namespace {
const wchar_t* const kFileFieldUnit = L"FileField";
// In a two-byte field each of these is followed by a zero byte, so a terminator is as wide as a
// character.
constexpr uint8_t kFieldUT = 0x1F;
constexpr uint8_t kFieldFT = 0x1E;

std::wstring FileFieldCountText(size_t n) { return std::to_wstring(n); }
} // namespace

// The spare room lets the owner append a few bytes, such as a missing terminator, without a second
// allocation.
CFileField::CBytes::CBytes(const uint8_t* bytes, size_t count, size_t spare)
{
    Reserve(count + spare);
    if (count != 0)
        std::memcpy(data(), bytes, count);
    m_size = count;
}

void CFileField::CBytes::Reserve(size_t count)
{
    if (count <= m_capacity)
        return;
    // Doubling keeps repeated small inserts cheap: from a capacity of 32, a request for 33 gives
    // 64 and one for 100 gives 100.
    const size_t capacity = std::max(count, 2 * m_capacity);
    auto* grown = new uint8_t[capacity];
    if (m_size != 0)
        std::memcpy(grown, data(), m_size);
    // The old block goes only after its bytes are copied, and OnHeap is asked before m_heap and
    // m_capacity change.
    if (OnHeap())
        delete[] m_heap;
    m_heap = grown;
    m_capacity = capacity;
}

// Puts withCount bytes where count bytes were; a null source writes zeros. The range must lie
// within the held bytes, as it is not checked here. With 10 bytes, replacing 1 at position 4 by 3
// moves the last 5 from position 5 to 7 and leaves 12.
void CFileField::CBytes::Replace(size_t at, size_t count, const uint8_t* with, size_t withCount)
{
    // Bytes given from this field itself are copied before anything moves.
    std::vector<uint8_t> own;
    if (with && with >= data() && with < data() + m_size) {
        own.assign(with, with + withCount);
        with = own.data();
    }
    const size_t size = m_size - count + withCount;
    // Must come before data() is taken, since growing moves the bytes; m_size still has the old
    // count, which Reserve needs for its copy.
    Reserve(size);
    uint8_t* p = data();
    if (withCount != count)
        std::memmove(p + at + withCount, p + at + count, m_size - at - count);
    if (with)
        std::memcpy(p + at, with, withCount);
    else
        std::memset(p + at, 0, withCount);
    m_size = size;
}

CFileField::CFileField(const SFieldDefinition& definition) : m_definition(&definition)
{
    // The terminator goes in first, so that the empty group is inserted in front of it. A
    // repeating field starts with no groups.
    m_data.push_back(kFieldFT);
    if (definition.twoByte)
        m_data.push_back(0);
    if (!definition.repeating)
        InsertEmptyGroup(0);
}

CFileField::CFileField(const SFieldDefinition& definition, const uint8_t* bytes, size_t count)
    : m_definition(&definition), m_data(bytes, count, definition.TerminatorSize())
{
    Validate();
}

// Both fields point to the same definition, which has to outlive them; the bytes are copied.
CFileField::CFileField(const CFileField& other) : m_definition(other.m_definition), m_data(other.m_data) {}

void CFileField::Validate()
{
    const SFieldDefinition& d = *m_definition;
    const size_t count = m_data.size();
    const size_t t = T();
    const auto badTerminator = [&](size_t rest, int line) {
        throw env::CExceptionUser(L"Bad field terminator",
                                  env::FormatNamedValue(L"nSpare", FileFieldCountText(rest)) + L" " +
                                      env::FormatNamedValue(L"nNumSubFields", FileFieldCountText(d.subfieldCount)),
                                  kFileFieldUnit, line);
    };
    // A nonzero group size means fixed widths throughout, so the remainder alone shows what
    // follows the last group. With 8-byte groups and a one-byte terminator, 24 bytes get a
    // terminator added, 25 must end in 0x1E, and 20 leave 4 over and throw.
    if (d.groupSize != 0) {
        const size_t rest = count % d.groupSize;
        if (rest == 0) {
            m_data.push_back(kFieldFT);
            if (d.twoByte)
                m_data.push_back(0);
            return;
        }
        // Whole groups and their terminator; anything else would leave the
        // field without a terminator and every later size wrong.
        const bool terminated = rest == t && m_data[count - t] == kFieldFT && (t == 1 || m_data[count - 1] == 0);
        if (!terminated)
            badTerminator(rest, d.twoByte ? 123 : 138);
        return;
    }
    // Without subfields there is nothing to walk, and the modulo below would divide by zero.
    if (d.subfieldCount == 0)
        badTerminator(count, 138);
    // Where the terminator begins if there is one. Fewer bytes than a terminator give 0, so the
    // walk is skipped and the checks after it decide; an empty field simply gets its terminator.
    const size_t termPos = count >= t ? count - t : 0;
    size_t pos = 0;
    uint32_t s = 0;
    while (pos < termPos) {
        const uint32_t w = d.widths[s];
        size_t size = 0;
        if (w != 0) {
            size = w;
        } else {
            // Up to and including a unit terminator, or up to a field
            // terminator; neither before the end: the value runs past it.
            size_t q = pos;
            bool found = false;
            if (!d.twoByte) {
                for (; q < count; ++q) {
                    if (m_data[q] == kFieldUT) {
                        size = q - pos + 1;
                        found = true;
                        break;
                    }
                    if (m_data[q] == kFieldFT) {
                        size = q - pos;
                        found = true;
                        break;
                    }
                }
            } else {
                for (; q + 1 < count; q += 2) {
                    if (m_data[q] == kFieldUT && m_data[q + 1] == 0) {
                        size = q - pos + 2;
                        found = true;
                        break;
                    }
                    if (m_data[q] == kFieldFT && m_data[q + 1] == 0) {
                        size = q - pos;
                        found = true;
                        break;
                    }
                }
            }
            // One more than what is left, so that the length check below throws.
            if (!found)
                size = count - pos + 1;
            // A field terminator met before the field's end leaves a value
            // that can never advance.
            if (found && size == 0)
                badTerminator(count - pos, d.twoByte ? 123 : 138);
        }
        if (size > count - pos)
            throw env::CExceptionUser(
                L"Bad field length",
                env::FormatNamedValue(L"m_vData.size()", FileFieldCountText(count)) + L" " +
                    env::FormatNamedValue(L"nNumSubFields", FileFieldCountText(d.subfieldCount)),
                kFileFieldUnit, 111);
        pos += size;
        // After the last subfield the walk goes on with the first one of the next group.
        s = (s + 1) % d.subfieldCount;
    }
    // At most a terminator's length, because the walk stops only at termPos or beyond. Nothing
    // left means that the values filled the field and the terminator has to be added.
    const size_t rest = count - pos;
    if (!d.twoByte) {
        if (rest == 0)
            m_data.push_back(kFieldFT);
        else if (m_data[count - 1] != kFieldFT)
            badTerminator(rest, 138);
    } else {
        if (rest == 0) {
            m_data.push_back(kFieldFT);
            m_data.push_back(0);
        } else if (rest == 1) {
            // The single byte is the terminator's first; its second is added.
            if (m_data[count - 1] != kFieldFT)
                badTerminator(rest, 121);
            m_data.push_back(0);
        } else if (m_data[count - 2] != kFieldFT || m_data[count - 1] != 0) {
            badTerminator(rest, 123);
        }
    }
}

bool CFileField::IsUnitTerminatorAt(size_t p) const
{
    if (p >= m_data.size() || m_data[p] != kFieldUT)
        return false;
    return !IsTwoByte() || (p + 1 < m_data.size() && m_data[p + 1] == 0);
}

// The bytes a value takes up, its unit terminator included but a field terminator not: 'A', 'B',
// 0x1F gives 3, while 'A', 'B', 0x1E gives 2. A variable value that starts on the field terminator
// has size 0, which callers use to stop.
size_t CFileField::SubfieldSize(size_t pos, uint32_t subfield) const
{
    const uint32_t w = m_definition->GetWidth(subfield);
    if (w != 0)
        return w;
    const size_t n = m_data.size();
    if (!IsTwoByte()) {
        for (size_t q = pos; q < n; ++q) {
            if (m_data[q] == kFieldUT)
                return q - pos + 1;
            if (m_data[q] == kFieldFT)
                return q - pos;
        }
    } else {
        // Steps by whole characters: U+1F00 followed by U+0100 is stored as 00 1F 00 01, where a
        // search byte by byte would find a terminator in the middle.
        for (size_t q = pos; q + 1 < n; q += 2) {
            if (m_data[q] == kFieldUT && m_data[q + 1] == 0)
                return q - pos + 2;
            if (m_data[q] == kFieldFT && m_data[q + 1] == 0)
                return q - pos;
        }
    }
    return pos < n ? n - pos : 0;
}

size_t CFileField::GroupSize(size_t pos) const
{
    if (m_definition->groupSize != 0)
        return m_definition->groupSize;
    size_t p = pos;
    for (uint32_t s = 0; s < m_definition->subfieldCount; ++s)
        p += SubfieldSize(p, s);
    return p - pos;
}

size_t CFileField::ValueLength(size_t pos, uint32_t subfield) const
{
    const size_t size = SubfieldSize(pos, subfield);
    if (m_definition->GetWidth(subfield) != 0)
        return size;
    // Without its unit terminator (a value ended by the field terminator has none).
    if (size >= T() && IsUnitTerminatorAt(pos + size - T()))
        return size - T();
    return size;
}

// Fixed groups are found by multiplication, variable ones by walking from the start of the field,
// so the cost grows with the group number.
size_t CFileField::Locate(uint32_t group, uint32_t subfield) const
{
    const SFieldDefinition& d = *m_definition;
    if (subfield >= d.subfieldCount)
        return End();
    // The product is taken in 64 bits, as a large group number times the group size can exceed 32;
    // LocateInGroup then rejects a start past the data.
    if (d.groupSize != 0)
        return LocateInGroup(static_cast<size_t>(uint64_t(group) * d.groupSize), subfield);
    const size_t termPos = TerminatorPosition();
    size_t pos = 0;
    for (uint32_t g = 0; g < group; ++g) {
        if (pos >= termPos)
            return End();
        const size_t gs = GroupSize(pos);
        if (gs == 0)
            return End();
        pos += gs;
    }
    return LocateInGroup(pos, subfield);
}

size_t CFileField::LocateInGroup(size_t groupStart, uint32_t subfield) const
{
    const SFieldDefinition& d = *m_definition;
    const size_t termPos = TerminatorPosition();
    if (subfield >= d.subfieldCount)
        return End();
    if (d.groupSize != 0) {
        uint64_t pos = groupStart;
        for (uint32_t i = 0; i < subfield; ++i)
            pos += d.widths[i];
        // A fixed value has to fit completely before the terminator, not just start there.
        if (groupStart < termPos && pos + d.widths[subfield] <= termPos)
            return static_cast<size_t>(pos);
        return End();
    }
    size_t pos = groupStart;
    if (pos >= termPos)
        return End();
    for (uint32_t s = 0; s < subfield; ++s) {
        pos += SubfieldSize(pos, s);
        // A value that would start on the terminator counts as missing.
        if (pos >= termPos)
            return End();
    }
    return pos;
}

// Variable groups are measured in a single pass, where calling Locate for each would walk from the
// start every time.
void CFileField::GetGroupStarts(std::vector<size_t>& starts) const
{
    starts.clear();
    const uint32_t count = GetGroupCount();
    if (m_definition->groupSize != 0) {
        for (uint32_t g = 0; g < count; ++g)
            starts.push_back(Locate(g, 0));
        return;
    }
    size_t pos = 0;
    for (uint32_t g = 0; g < count; ++g) {
        starts.push_back(pos);
        pos += GroupSize(pos);
    }
}

// The position must be a group's start or the terminator's. Widths 1, 0 and 4 with a one-byte
// terminator give six bytes: 00 1F 00 00 00 00. In a two-byte field the zero fill also supplies
// the second byte of each unit terminator.
void CFileField::InsertEmptyGroup(size_t at)
{
    const size_t t = T();
    size_t size = 0;
    for (uint32_t s = 0; s < m_definition->subfieldCount; ++s)
        size += m_definition->widths[s] != 0 ? m_definition->widths[s] : t;
    m_data.Replace(at, 0, nullptr, size);
    // Zeros stand for the fixed values; each variable one is just its unit terminator.
    size_t pos = at;
    for (uint32_t s = 0; s < m_definition->subfieldCount; ++s) {
        const uint32_t w = m_definition->widths[s];
        if (w == 0)
            m_data[pos] = kFieldUT;
        pos += w != 0 ? w : t;
    }
}

// Mode 0 only looks. Mode 1 finds the value, or appends an empty group if the number is exactly
// one past the last. The remaining mode inserts an empty group before the given one, or at the
// end. A field that does not repeat gets a group only while it has none.
size_t CFileField::LocateOrAdd(uint32_t group, uint32_t subfield, int mode)
{
    if (mode == 0)
        return Locate(group, subfield);
    const uint32_t count = GetGroupCount();
    const bool mayAdd = m_definition->repeating || count == 0;
    if (mode == 1) {
        const size_t pos = Locate(group, subfield);
        if (pos != End() || group != count || !mayAdd)
            return pos;
        InsertEmptyGroup(TerminatorPosition());
        return Locate(group, subfield);
    }
    // A field that does not repeat and has its group gives the position in that group; this is how
    // InsertGroup fills the empty one made by the constructor.
    if (!mayAdd || group > count)
        return mayAdd ? End() : Locate(group, subfield);
    const size_t at = group < count ? Locate(group, 0) : TerminatorPosition();
    if (at == End())
        return End();
    InsertEmptyGroup(at);
    return Locate(group, subfield);
}

uint32_t CFileField::GetGroupCount() const
{
    // The division drops the terminator: 25 bytes in groups of 8 give 3.
    if (m_definition->groupSize != 0)
        return static_cast<uint32_t>(m_data.size() / m_definition->groupSize);
    const size_t termPos = TerminatorPosition();
    uint32_t n = 0;
    for (size_t pos = 0; pos < termPos;) {
        const size_t gs = GroupSize(pos);
        // A group without size would never advance the walk.
        if (gs == 0)
            break;
        pos += gs;
        ++n;
    }
    return n;
}

// The pointer leads into the field's own bytes and holds only until the next edit; a missing group
// gives null and size 0.
const uint8_t* CFileField::GetGroup(uint32_t group, size_t& size) const
{
    const size_t pos = Locate(group, 0);
    if (pos == End()) {
        size = 0;
        return nullptr;
    }
    size = std::min(GroupSize(pos), m_data.size() - pos);
    return m_data.data() + pos;
}

// A missing value reads as 0, the same as a stored 0.
uint8_t CFileField::GetByte(uint32_t group, uint32_t subfield) const
{
    const size_t pos = Locate(group, subfield);
    return pos + 1 <= m_data.size() && pos != End() ? m_data[pos] : 0;
}

uint16_t CFileField::GetWord(uint32_t group, uint32_t subfield) const { return GetWordAt(Locate(group, subfield)); }

uint16_t CFileField::GetWordAt(size_t pos) const
{
    if (pos == End() || pos + 2 > m_data.size())
        return 0;
    // Low byte first: 34 12 reads as 0x1234.
    return static_cast<uint16_t>(m_data[pos] | m_data[pos + 1] << 8);
}

uint32_t CFileField::GetDword(uint32_t group, uint32_t subfield) const
{
    const size_t pos = Locate(group, subfield);
    if (pos == End() || pos + 4 > m_data.size())
        return 0;
    // Each byte is widened before its shift, since a plain byte becomes a signed int and the top
    // one could reach the sign bit.
    return uint32_t(m_data[pos]) | uint32_t(m_data[pos + 1]) << 8 | uint32_t(m_data[pos + 2]) << 16 |
           uint32_t(m_data[pos + 3]) << 24;
}

std::string CFileField::GetString(uint32_t group, uint32_t subfield) const
{
    return GetStringAt(Locate(group, subfield), subfield);
}

std::string CFileField::GetStringAt(size_t pos, uint32_t subfield) const
{
    if (pos == End())
        return {};
    // Fixed values come back at full width, padding included.
    const size_t len = std::min(ValueLength(pos, subfield), m_data.size() - pos);
    return std::string(reinterpret_cast<const char*>(m_data.data() + pos), len);
}

std::u16string CFileField::GetWideString(uint32_t group, uint32_t subfield) const
{
    return GetWideStringAt(Locate(group, subfield), subfield);
}

std::u16string CFileField::GetWideStringAt(size_t pos, uint32_t subfield) const
{
    if (pos == End())
        return {};
    const size_t len = std::min(ValueLength(pos, subfield), m_data.size() - pos);
    std::u16string s;
    // An odd last byte is left out: 5 bytes give 2 characters.
    for (size_t i = 0; 2 * i + 1 < len; ++i)
        s.push_back(static_cast<char16_t>(m_data[pos + 2 * i] | m_data[pos + 2 * i + 1] << 8));
    return s;
}

// Like the other setters, appends a group when the number is one past the last, and does nothing
// when the value has no place.
void CFileField::SetByte(uint32_t group, uint32_t subfield, uint8_t value)
{
    const size_t pos = LocateOrAdd(group, subfield, 1);
    if (pos != End())
        m_data[pos] = value;
}

void CFileField::SetWord(uint32_t group, uint32_t subfield, uint16_t value)
{
    const size_t pos = LocateOrAdd(group, subfield, 1);
    if (pos == End() || pos + 2 > m_data.size())
        return;
    m_data[pos] = static_cast<uint8_t>(value);
    m_data[pos + 1] = static_cast<uint8_t>(value >> 8);
}

void CFileField::SetDword(uint32_t group, uint32_t subfield, uint32_t value)
{
    const size_t pos = LocateOrAdd(group, subfield, 1);
    if (pos == End() || pos + 4 > m_data.size())
        return;
    for (int i = 0; i < 4; ++i)
        m_data[pos + i] = static_cast<uint8_t>(value >> (8 * i));
}

void CFileField::SetString(uint32_t group, uint32_t subfield, const std::string& text)
{
    const size_t pos = LocateOrAdd(group, subfield, 1);
    if (pos == End())
        return;
    const uint32_t w = m_definition->GetWidth(subfield);
    if (w != 0) {
        if (pos + w > m_data.size())
            return;
        // Longer text is cut and shorter text padded with blanks: "AB" in a width of 5 becomes
        // "AB" and three blanks.
        const size_t n = std::min<size_t>(text.size(), w);
        std::copy_n(text.data(), n, m_data.data() + pos);
        std::fill(m_data.data() + pos + n, m_data.data() + pos + w, ' ');
        return;
    }
    // The old length leaves out the unit terminator, so the one in place stays behind the new
    // text.
    const size_t old = ValueLength(pos, subfield);
    m_data.Replace(pos, old, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void CFileField::SetWideString(uint32_t group, uint32_t subfield, const std::u16string& text)
{
    const size_t pos = LocateOrAdd(group, subfield, 1);
    if (pos == End())
        return;
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    const uint32_t w = m_definition->GetWidth(subfield);
    if (w != 0) {
        if (pos + w > m_data.size())
            return;
        for (size_t i = 0; i < w; ++i) {
            // Blanks (U+0020) after the text, up to w / 2 characters.
            const uint8_t blank = (i % 2 == 0) ? ' ' : 0;
            m_data[pos + i] = i < bytes.size() ? bytes[i] : blank;
        }
        return;
    }
    const size_t old = ValueLength(pos, subfield);
    m_data.Replace(pos, old, bytes.data(), bytes.size());
}

bool CFileField::DeleteGroup(uint32_t group)
{
    const size_t pos = Locate(group, 0);
    if (pos == End())
        return false;
    // The limit keeps the terminator in place when the last group is cut short and its fixed
    // widths would reach beyond it.
    const size_t size = std::min(GroupSize(pos), TerminatorPosition() - pos);
    m_data.Erase(pos, size);
    return true;
}

// Values that the given bytes do not reach stay empty, as the new group was made: zeros, or a lone
// unit terminator.
bool CFileField::InsertGroup(uint32_t group, const uint8_t* bytes, size_t count)
{
    size_t pos = LocateOrAdd(group, 0, 2);
    if (pos == End())
        return false;
    // Walk the given bytes value by value into the new empty group.
    size_t in = 0;
    for (uint32_t s = 0; s < m_definition->subfieldCount && in < count; ++s) {
        const uint32_t w = m_definition->widths[s];
        if (w != 0) {
            const size_t n = std::min<size_t>(w, count - in);
            // data() is asked anew for each value, because Replace may have moved the bytes.
            std::copy_n(bytes + in, n, m_data.data() + pos);
            in += w;
            pos += w;
            continue;
        }
        // The variable value, its unit terminator included, replaces the empty value's terminator.
        size_t q = in;
        size_t len = count - in;
        if (!IsTwoByte()) {
            for (; q < count; ++q)
                if (bytes[q] == kFieldUT) {
                    len = q - in + 1;
                    break;
                }
        } else {
            for (; q + 1 < count; q += 2)
                if (bytes[q] == kFieldUT && bytes[q + 1] == 0) {
                    len = q - in + 2;
                    break;
                }
        }
        const bool terminated =
            len >= T() && bytes[in + len - T()] == kFieldUT && (T() == 1 || bytes[in + len - 1] == 0);
        // A value given without its unit terminator keeps the empty value's one.
        m_data.Replace(pos, terminated ? T() : 0, bytes + in, len);
        in += len;
        // 'A', 'B', 0x1F replaces the one-byte terminator and moves on by 3. 'A', 'B' alone goes
        // in before it, and the step is 2 + 1 to pass the kept terminator as well.
        pos += len + (terminated ? 0 : T());
    }
    return true;
}

void CFileField::Write(CByteSink& sink) const { sink.Write(m_data.data(), m_data.size()); }

} // namespace s57
