/*
 * Reads a thematic index image, which maps key values to lists of row ids. The constructor checks
 * the header and sets the entry count last, and the lookups go through EntryAt, which bounds them
 * by that count. FindIds joins the two halves of a lookup: a binary search for the key, then
 * decoding of the entry's id list. Pointers handed around inside the class point into the image
 * that m_image holds.
 */
#include <vpf/ThematicIndex.h>

#include "VpfBytes.h"

namespace vpf {

namespace {

constexpr uint64_t kIndexDirectoryAt = 60;

} // namespace

std::unique_ptr<CThematicIndex> CThematicIndex::Open(const std::wstring& path, CCache* cache)
{
    return std::make_unique<CThematicIndex>(cache ? cache->GetFileImage(path) : CCache::CFileImage::Read(path));
}

CThematicIndex::CThematicIndex(CCache::ImagePtr image) : m_image(std::move(image))
{
    if (!m_image || m_image->Size() < kIndexDirectoryAt)
        return;
    const uint8_t* p = m_image->Data();
    m_base = p;
    if (p[12] != 'I')
        return;
    switch (p[13]) {
    case 'I': m_keyKind = KeyKind::Integer32; m_keySize = 4; break;
    case 'S': m_keyKind = KeyKind::Integer16; m_keySize = 2; break;
    case 'F': m_keyKind = KeyKind::Float32; m_keySize = 4; break;
    case 'R': m_keyKind = KeyKind::Float64; m_keySize = 8; break;
    case 'T': m_keyKind = KeyKind::Text; m_keySize = bytes::ReadInt32(p + 14); break;
    default: return;
    }
    if (p[18] == 'I')
        m_idWidth = 4;
    else if (p[18] == 'S')
        m_idWidth = 2;
    else
        return;
    m_sorted = p[56] == 'S';
    const int32_t entries = bytes::ReadInt32(p + 4);
    // An entry is the key plus two 4-byte numbers, so 4-byte keys make 12-byte entries and entry 3
    // starts at 60 + 36 = 96. The sum is done in 64 bits so that large header values cannot wrap
    // past the size check.
    if (m_keySize <= 0 || entries < 0 ||
        kIndexDirectoryAt + uint64_t(entries) * (uint64_t(m_keySize) + 8) > m_image->Size())
        return;
    m_entries = entries;
}

const uint8_t* CThematicIndex::EntryAt(int32_t entry) const
{
    if (entry < 0 || entry >= m_entries)
        return nullptr;
    return m_base + kIndexDirectoryAt + uint64_t(entry) * (uint64_t(m_keySize) + 8);
}

int32_t CThematicIndex::FindEntry(int32_t key) const
{
    // Halving the range works only on ascending keys, so an index not marked as sorted reports no
    // match rather than being scanned.
    if (!m_sorted || m_entries == 0)
        return -1;
    if (m_keyKind != KeyKind::Integer32 && m_keyKind != KeyKind::Integer16)
        return -1;
    int32_t low = 0, high = m_entries;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const uint8_t* e = EntryAt(middle);
        const int64_t entryKey = m_keyKind == KeyKind::Integer32 ? bytes::ReadInt32(e) : bytes::ReadUInt16(e);
        if (entryKey < key)
            low = middle + 1;
        else if (entryKey == key)
            return middle;
        else
            high = middle;
    }
    return -1;
}

// Returns the count as stored, which is 0 for an entry holding a single id inline, although
// EntryIds returns one id for it. An entry out of range also gives 0.
int32_t CThematicIndex::StoredIdCount(int32_t entry) const
{
    const uint8_t* e = EntryAt(entry);
    return e ? bytes::ReadInt32(e + m_keySize + 4) : 0;
}

std::vector<int32_t> CThematicIndex::EntryIds(int32_t entry) const
{
    std::vector<int32_t> ids;
    const uint8_t* e = EntryAt(entry);
    if (!e)
        return ids;
    const int32_t offset = bytes::ReadInt32(e + m_keySize);
    const int32_t count = bytes::ReadInt32(e + m_keySize + 4);
    // With a count of 0 the offset field is itself the one id, so it must not be checked or
    // followed as a position.
    if (count == 0) {
        ids.push_back(offset);
        return ids;
    }
    // The whole list must lie inside the image before it is read. Otherwise the result is empty,
    // just as for an entry out of range.
    if (count < 0 || offset < 0 || uint64_t(offset) + uint64_t(count) * uint64_t(m_idWidth) > m_image->Size())
        return ids;
    ids.reserve(static_cast<size_t>(count));
    const uint8_t* p = m_base + offset;
    for (int32_t i = 0; i < count; ++i, p += m_idWidth)
        ids.push_back(m_idWidth == 4 ? bytes::ReadInt32(p) : bytes::ReadUInt16(p));
    return ids;
}

std::vector<int32_t> CThematicIndex::FindIds(int32_t key) const
{
    const int32_t entry = FindEntry(key);
    return entry < 0 ? std::vector<int32_t>() : EntryIds(entry);
}

} // namespace vpf
