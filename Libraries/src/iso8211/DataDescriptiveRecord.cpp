/*
 * Reads the field descriptions of a file's descriptive record and finds them again by tag.
 * CreateDataDescriptions fills m_fields, which owns the descriptions, and then builds two indexes
 * of plain pointers over it. FindField tries a small hash table for four-byte tags first, then a
 * sorted list of packed tags, then the map itself. The indexes must be rebuilt whenever m_fields
 * changes.
 */
#include <iso8211/DataDescriptiveRecord.h>

#include "ShortName.h"

#include <algorithm>

namespace iso8211 {

namespace {

// Seven bits of the word: a slot of the kWordSlots.
size_t WordSlot(uint32_t word)
{
    // The product wraps at 32 bits and its top seven bits give 0 to 127, so the table needs at
    // least 128 slots.
    return size_t(word * 2654435761u >> 25);
}

} // namespace

bool CDataDescriptiveRecord::CreateDataDescriptions()
{
    const bool read = ReadDescriptions();
    // Also after a failure: the fields read before it stay findable.
    m_byTag.clear();
    for (const auto& [tag, field] : m_fields)
        if (const auto key = PackShortName(tag))
            m_byTag.emplace_back(*key, field.get());
    std::sort(m_byTag.begin(), m_byTag.end());
    m_byWord.clear();
    // At most half full, the table always has an empty slot to end a probe. With more tags it
    // stays empty and the sorted list serves the lookups.
    if (m_byTag.size() <= kWordSlots / 2) {
        m_byWord.assign(kWordSlots, {0u, nullptr});
        for (const auto& [key, field] : m_byTag)
            if (key >> 56 == 4 && uint32_t(key) != 0)
                for (size_t slot = WordSlot(uint32_t(key));; slot = (slot + 1) % kWordSlots)
                    if (m_byWord[slot].first == 0) {
                        m_byWord[slot] = {uint32_t(key), field};
                        break;
                    }
    }
    return read;
}

bool CDataDescriptiveRecord::ReadDescriptions()
{
    uint32_t recordLength = 0, count = 0, level = 0, fcl = 0, tagSize = 0;
    if (!GetRecordLength(recordLength) || !GetDirectoryEntryCount(count) || !GetInterchangeLevel(level) ||
        !GetFieldControlLength(fcl) || !GetSizeOfFieldTag(tagSize))
        return false;
    if (level < 1 || level > 3)
        return false;
    // Level 1 allows a field control length of 0 or 3, levels 2 and 3 need 6 or 9.
    // CDataDescriptiveField::Read chooses its layout by the same value.
    if (level == 1 ? (fcl != 0 && fcl != 3) : (fcl != 6 && fcl != 9))
        return false;
    const char ice = GetInlineCodeExtensionIndicator();
    for (uint32_t i = 0; i < count; ++i) {
        std::string tag;
        uint32_t position = 0, length = 0;
        if (!GetDirectoryEntry(tag, position, length, i) || tag.empty())
            continue;
        const uint8_t* bytes = GetFieldPointer(position, length);
        if (!bytes)
            continue;
        // Looks for zeros up to the last character: "0000" is the field control field, "0002" to
        // "0008" are skipped, and "0001" is read as an ordinary field.
        bool allZeroButLast = true;
        for (size_t k = 0; k + 1 < tag.size(); ++k)
            allZeroButLast = allZeroButLast && tag[k] == '0';
        if (allZeroButLast && tag.size() > 1) {
            const char last = tag.back();
            if (last == '0') {
                auto fcf = std::make_unique<CFieldControlField>();
                // A bad field control field ends the reading, while a bad ordinary description
                // below only leaves its tag without an entry.
                if (!fcf->Read(bytes, length, level, fcl, tagSize)) {
                    m_fieldControlField.reset();
                    return false;
                }
                m_fieldControlField = std::move(fcf);
                continue;
            }
            if (last >= '2' && last <= '8')
                continue;
        }
        auto field = std::make_unique<CDataDescriptiveField>();
        if (field->Read(bytes, length, fcl, ice))
            m_fields[tag] = std::move(field);
    }
    return true;
}

const CDataDescriptiveField* CDataDescriptiveRecord::FindField(std::string_view tag) const
{
    if (tag.size() == 4 && !m_byWord.empty()) {
        const auto word = uint32_t(PackFourByteName(tag));
        if (word != 0)
            for (size_t slot = WordSlot(word);; slot = (slot + 1) % kWordSlots) {
                if (m_byWord[slot].first == word)
                    return m_byWord[slot].second;
                // Insertion fills the first free slot on the same path, so a free slot here proves
                // that the tag is absent.
                if (m_byWord[slot].first == 0)
                    return nullptr;
            }
    }
    const auto key = ShortNameKey(tag);
    if (!key) {
        const auto it = m_fields.find(std::string(tag));
        return it == m_fields.end() ? nullptr : it->second.get();
    }
    const auto it = std::lower_bound(m_byTag.begin(), m_byTag.end(), *key,
                                     [](const auto& entry, uint64_t k) { return entry.first < k; });
    return it != m_byTag.end() && it->first == *key ? it->second : nullptr;
}

} // namespace iso8211
