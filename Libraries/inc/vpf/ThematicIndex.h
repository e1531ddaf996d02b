// A VPF thematic index (an inverted list, MIL-STD-2407): for a key value of
// one column, the row ids of the table rows that hold it. The system
// searches indexes keyed by 32-bit or 16-bit integers (the primitive-id
// columns of feature and join tables); text- and float-keyed indexes open but
// find nothing. The directory and the id lists are addressed by the file's
// own numbers, so each is checked against the image: a directory that does
// not fit, or a text key size that is not positive, leaves the index without
// entries (its owner then discards it), and an id list that reaches past the
// end yields no ids.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vpf/Cache.h>

namespace vpf {

class CThematicIndex {
public:
    enum class KeyKind { Integer32, Text, Integer16, Float32, Float64 };

    // The index in the file at path, through the cache when one is given.
    static std::unique_ptr<CThematicIndex> Open(const std::wstring& path, CCache* cache);
    explicit CThematicIndex(CCache::ImagePtr image);

    // The 0-based directory entry whose key equals key, or -1 (also for an
    // unsorted index and for keys other than 32-bit and 16-bit integers;
    // 16-bit keys are unsigned).
    int32_t FindEntry(int32_t key) const;
    // The row ids of one entry: the stored count of ids at the entry's
    // offset, or, for a count of 0, the offset field itself as the one id.
    std::vector<int32_t> EntryIds(int32_t entry) const;
    std::vector<int32_t> FindIds(int32_t key) const;

    int32_t EntryCount() const { return m_entries; }
    // The count field of an entry (0 = a single id in the offset field).
    int32_t StoredIdCount(int32_t entry) const;
    KeyKind GetKeyKind() const { return m_keyKind; }
    int32_t KeySize() const { return m_keySize; }
    int IdWidth() const { return m_idWidth; }
    bool IsSorted() const { return m_sorted; }

private:
    const uint8_t* EntryAt(int32_t entry) const;

    CCache::ImagePtr m_image;
    const uint8_t* m_base = nullptr;
    KeyKind m_keyKind = KeyKind::Integer32;
    int m_idWidth = 0;
    int32_t m_keySize = 0;
    int32_t m_entries = 0;
    bool m_sorted = false;
};

} // namespace vpf
