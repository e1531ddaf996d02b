/*
 * Reads the leader and directory of one ISO 8211 record in place and turns directory entries into
 * field positions and lengths. The constructor parses the entry map and base address first,
 * because the length calculation and the directory listing need them, and sets m_data only once
 * the leader checks pass. A directory of four-byte tags that fits the list is scanned once, and
 * lookups then use that list, parsing a place on its first use; otherwise they walk the directory
 * itself. Returned field pointers point into the caller's buffer, which must outlive them.
 */
#include <iso8211/Record.h>

#include <iso8211/Iso8211.h>

#include <cstring>

namespace iso8211 {

namespace {
constexpr size_t kLeaderSize = 24;

// Whether the directory entry's tag bytes are the tag's (of the entry's tag size).
bool SameTag(std::string_view tag, const uint8_t* entry)
{
    for (size_t i = 0; i < tag.size(); ++i)
        if (static_cast<uint8_t>(tag[i]) != entry[i])
            return false;
    return true;
}
} // namespace

// Reads through m_start, not m_data, so that it already works while the constructor is still
// deciding whether to accept the record. Nine digits give at most 999999999, so the quick loop
// cannot overflow. Other text goes to ParseNumber, which takes what strtoul takes: " 42" with its
// leading blank gives 42. The value is left untouched on failure.
inline bool CRecord::ParseItem(uint32_t& value, size_t offset, size_t width) const
{
    if (!m_start || !Readable(offset, width))
        return false;
    // One to nine plain digits, the common case, without the general conversion.
    const uint8_t* text = m_start + offset;
    if (width >= 1 && width <= 9) {
        uint32_t v = 0;
        for (size_t i = 0; i < width; ++i) {
            // The subtraction is unsigned, so a character below '0' wraps to a huge number and the
            // single test against 9 rejects both sides.
            const uint32_t digit = uint32_t(text[i]) - '0';
            if (digit > 9)
                return ParseNumber(value, text, width);
            v = v * 10 + digit;
        }
        value = v;
        return true;
    }
    return ParseNumber(value, text, width);
}

CRecord::CRecord(const uint8_t* data, size_t available) : m_start(data), m_available(data ? available : 0)
{
    m_entryMapValid = ParseEntryMap(m_sizeLength, m_sizePosition, m_sizeTag);
    m_baseValid = ParseItem(m_base, 12, 5);
    if (!data || available < kLeaderSize)
        return;
    const uint8_t last = data[4];
    if (last == '^' || last == 'B' || last == 'b')
        return;
    uint32_t length = 0;
    if (!ParseItem(length, 0, 5))
        return;
    // A length of zero in the leader is replaced by one worked out from the last directory entry.
    if (length == 0 && !CalculateRecordLength(length))
        return;
    if (length < kLeaderSize || !Readable(0, length))
        return;
    if (data[6] != 'L' && data[6] != 'D')
        return;
    // ListDirectory reads through m_data, so this must be set first.
    m_data = data;
    ListDirectory();
}

// If the tags cannot be listed, m_listed is not set here and lookups walk the directory. The count
// is narrowed to one byte, so kListedRoom must not exceed 255.
void CRecord::ListDirectory()
{
    size_t count = 0;
    if (!ListDirectoryTags(m_listedTags, kListedRoom, count))
        return;
    m_listed = true;
    m_listedCount = static_cast<uint8_t>(count);
    std::memset(m_placeState, kPlaceUnread, count);
    // Three entries with sizes 3, 4 and 4 take 33 bytes, so the terminator is expected at offset
    // 24 + 33 = 57. It is missing when the listing ended at a cut-off entry or at the end of the
    // readable bytes.
    const size_t end = kLeaderSize + count * (m_sizeLength + m_sizePosition + m_sizeTag);
    m_listTerminated = Readable(end, 1) && m_data[end] == kFieldTerminator;
}

bool CRecord::IsDDR(const uint8_t* data, size_t available)
{
    return data && available >= kLeaderSize && data[6] == 'L';
}

// Works even for a record the constructor rejected, since neither path needs m_data.
bool CRecord::GetRecordLength(uint32_t& length) const
{
    uint32_t v = 0;
    if (!ParseItem(v, 0, 5))
        return false;
    if (v != 0) {
        length = v;
        return true;
    }
    return CalculateRecordLength(length);
}

bool CRecord::EntryMap(uint32_t& sizeLength, uint32_t& sizePosition, uint32_t& sizeTag) const
{
    if (!m_entryMapValid)
        return false;
    sizeLength = m_sizeLength;
    sizePosition = m_sizePosition;
    sizeTag = m_sizeTag;
    return true;
}

// Each size must be at least 1, which also guarantees that a directory walk moves forward with
// every entry. The outputs may be partly written on failure, so m_entryMapValid decides whether
// they may be used.
bool CRecord::ParseEntryMap(uint32_t& sizeLength, uint32_t& sizePosition, uint32_t& sizeTag) const
{
    if (!ParseItem(sizeLength, 20, 1) || !ParseItem(sizePosition, 21, 1) || !ParseItem(sizeTag, 23, 1))
        return false;
    return sizeLength >= 1 && sizeLength <= 9 && sizePosition >= 1 && sizePosition <= 9 && sizeTag >= 1 &&
           sizeTag <= 7;
}

// Takes the last directory entry as describing the field that ends the record: base 100, position
// 40 and length 20 give 160. The constructor calls this before m_data is set, hence m_start.
bool CRecord::CalculateRecordLength(uint32_t& length) const
{
    uint32_t sl = 0, sp = 0, st = 0;
    if (!EntryMap(sl, sp, st) || !m_baseValid)
        return false;
    const uint32_t base = m_base;
    const size_t entry = sl + sp + st;
    size_t offset = kLeaderSize;
    size_t last = 0;
    bool any = false;
    while (Readable(offset, 1) && m_start[offset] != kFieldTerminator) {
        last = offset;
        any = true;
        offset += entry;
    }
    // An empty directory, or one that runs out before its terminator, gives no length.
    if (!any || !Readable(offset, 1))
        return false;
    uint32_t len = 0, pos = 0;
    if (!ParseItem(len, last + st, sl) || !ParseItem(pos, last + st + sl, sp))
        return false;
    // Summed in 64 bits so that a total beyond 32 bits is detected instead of wrapping.
    const uint64_t total = uint64_t(base) + pos + len;
    if (total > 0xFFFFFFFFu)
        return false;
    length = static_cast<uint32_t>(total);
    return true;
}

bool CRecord::GetDirectoryEntryCount(uint32_t& count) const
{
    uint32_t sl = 0, sp = 0, st = 0;
    if (!m_data || !EntryMap(sl, sp, st))
        return false;
    const size_t entry = sl + sp + st;
    uint32_t n = 0;
    for (size_t offset = kLeaderSize;; offset += entry, ++n) {
        if (!Readable(offset, 1))
            return false;
        if (m_data[offset] == kFieldTerminator)
            break;
    }
    count = n;
    return true;
}

// The index counts from zero. Outputs are written only when both numbers of the entry parse, so a
// failed call leaves them as they were.
bool CRecord::GetDirectoryEntry(std::string& tag, uint32_t& position, uint32_t& length, uint32_t index) const
{
    uint32_t sl = 0, sp = 0, st = 0;
    if (!m_data || !EntryMap(sl, sp, st))
        return false;
    if (m_listed && index < m_listedCount) {
        if (!ListedPlace(index, position, length))
            return false;
        tag.assign(reinterpret_cast<const char*>(m_data + m_listedTags[index].offset), st);
        return true;
    }
    const size_t entry = sl + sp + st;
    // The entry must lie before the directory's terminator.
    size_t offset = kLeaderSize;
    for (uint32_t i = 0;; ++i, offset += entry) {
        // Tested before the index is compared, so an index equal to the number of entries fails
        // instead of reading the terminator as a tag.
        if (!Readable(offset, 1) || m_data[offset] == kFieldTerminator)
            return false;
        if (i == index)
            break;
    }
    if (!Readable(offset, entry))
        return false;
    uint32_t len = 0, pos = 0;
    if (!ParseItem(len, offset + st, sl) || !ParseItem(pos, offset + st + sl, sp))
        return false;
    tag.assign(reinterpret_cast<const char*>(m_data + offset), st);
    length = len;
    position = pos;
    return true;
}

// The occurrence counts from zero among entries with this tag. A tag whose length differs from the
// entry map's tag size cannot match and fails at once.
bool CRecord::FindDirectoryEntry(uint32_t& position, uint32_t& length, std::string_view tag, uint32_t occurrence) const
{
    uint32_t sl = 0, sp = 0, st = 0;
    if (!m_data || !EntryMap(sl, sp, st) || tag.size() != st)
        return false;
    // Four-character tags (every S-57 one) compare as one word.
    uint32_t tag4 = 0;
    if (st == 4)
        std::memcpy(&tag4, tag.data(), 4);
    if (m_listed) {
        // The listing stopped where the walk below would give up.
        uint32_t seen = 0;
        // seen advances only on a matching tag, because && stops early: for tags A, B, A,
        // occurrence 1 of A is the entry at index 2.
        for (size_t i = 0; i < m_listedCount; ++i)
            if (m_listedTags[i].tag == tag4 && seen++ == occurrence)
                return ListedPlace(i, position, length);
        return false;
    }
    const size_t entry = sl + sp + st;
    uint32_t seen = 0;
    for (size_t offset = kLeaderSize; Readable(offset, 1) && m_data[offset] != kFieldTerminator; offset += entry) {
        if (!Readable(offset, entry))
            return false;
        if (st == 4) {
            uint32_t entryTag = 0;
            std::memcpy(&entryTag, m_data + offset, 4);
            if (entryTag != tag4)
                continue;
        } else if (!SameTag(tag, m_data + offset)) {
            continue;
        }
        if (seen++ != occurrence)
            continue;
        // The chosen occurrence decides the result; if its numbers do not parse, no later entry is
        // tried.
        return ParseItem(length, offset + st, sl) && ParseItem(position, offset + st + sl, sp);
    }
    return false;
}

// Parses an entry's numbers on first request and keeps the outcome. A failure is kept too, as
// kPlaceUnreadable, so it is not parsed again.
bool CRecord::ListedPlace(size_t index, uint32_t& position, uint32_t& length) const
{
    if (m_placeState[index] == kPlaceUnread) {
        const uint32_t offset = m_listedTags[index].offset;
        SListedPlace& place = m_places[index];
        const bool read = ParseItem(place.length, offset + m_sizeTag, m_sizeLength) &&
                          ParseItem(place.position, offset + m_sizeTag + m_sizeLength, m_sizePosition);
        m_placeState[index] = read ? kPlaceRead : kPlaceUnreadable;
    }
    if (m_placeState[index] != kPlaceRead)
        return false;
    position = m_places[index].position;
    length = m_places[index].length;
    return true;
}

// Handles four-byte tags only. More entries than room is a failure with count 0, but a cut-off
// last entry merely ends the list and the call still succeeds.
bool CRecord::ListDirectoryTags(SDirectoryTag* out, size_t room, size_t& count) const
{
    count = 0;
    uint32_t sl = 0, sp = 0, st = 0;
    if (!m_data || !EntryMap(sl, sp, st) || st != 4)
        return false;
    const size_t entry = sl + sp + st;
    size_t n = 0;
    for (size_t offset = kLeaderSize; Readable(offset, 1) && m_data[offset] != kFieldTerminator; offset += entry) {
        if (!Readable(offset, entry))
            break;
        if (n == room || offset > UINT32_MAX)
            return false;
        std::memcpy(&out[n].tag, m_data + offset, 4);
        out[n].offset = static_cast<uint32_t>(offset);
        ++n;
    }
    count = n;
    return true;
}

// The entry must come from ListDirectoryTags on this same record, since its offset is used as it
// stands. Nothing is cached here.
bool CRecord::ListedDirectoryEntry(const SDirectoryTag& entry, uint32_t& position, uint32_t& length) const
{
    uint32_t sl = 0, sp = 0, st = 0;
    if (!m_data || !EntryMap(sl, sp, st))
        return false;
    return ParseItem(length, entry.offset + st, sl) && ParseItem(position, entry.offset + st + sl, sp);
}

// A directory without its terminator fails rather than giving a partial count. A tag of the wrong
// length succeeds with zero, unlike in FindDirectoryEntry.
bool CRecord::CountDirectoryEntries(uint32_t& count, std::string_view tag) const
{
    uint32_t sl = 0, sp = 0, st = 0;
    if (!m_data || !EntryMap(sl, sp, st))
        return false;
    if (m_listed) {
        if (!m_listTerminated)
            return false;
        uint32_t n = 0;
        if (tag.size() == 4) {
            uint32_t tag4 = 0;
            std::memcpy(&tag4, tag.data(), 4);
            for (size_t i = 0; i < m_listedCount; ++i)
                n += m_listedTags[i].tag == tag4;
        }
        count = n;
        return true;
    }
    const size_t entry = sl + sp + st;
    uint32_t n = 0;
    size_t offset = kLeaderSize;
    for (; Readable(offset, 1) && m_data[offset] != kFieldTerminator; offset += entry) {
        if (!Readable(offset, entry))
            return false;
        if (tag.size() == st && SameTag(tag, m_data + offset))
            ++n;
    }
    // The loop ends at the terminator or at the end of the readable bytes; only the first gives a
    // complete count.
    if (!Readable(offset, 1))
        return false;
    count = n;
    return true;
}

// Positions count from the base address, so base 100 and position 40 mean byte 140. The result is
// null if any part of the field lies outside the readable bytes.
const uint8_t* CRecord::GetFieldPointer(uint32_t position, uint32_t length) const
{
    if (!m_data || !m_baseValid)
        return nullptr;
    const size_t offset = size_t(m_base) + position;
    if (!Readable(offset, length))
        return nullptr;
    return m_data + offset;
}

bool CRecord::GetInterchangeLevel(uint32_t& level) const { return m_data && ParseItem(level, 5, 1); }
bool CRecord::GetFieldControlLength(uint32_t& length) const { return m_data && ParseItem(length, 10, 2); }
bool CRecord::GetSizeOfFieldLength(uint32_t& size) const { return m_data && ParseItem(size, 20, 1); }
bool CRecord::GetSizeOfFieldPosition(uint32_t& size) const { return m_data && ParseItem(size, 21, 1); }
bool CRecord::GetSizeOfFieldTag(uint32_t& size) const { return m_data && ParseItem(size, 23, 1); }
bool CRecord::GetBaseAddress(uint32_t& base) const
{
    if (!m_data || !m_baseValid)
        return false;
    base = m_base;
    return true;
}
char CRecord::GetInlineCodeExtensionIndicator() const { return m_data ? static_cast<char>(m_data[7]) : 0; }

} // namespace iso8211
