// One ISO/IEC 8211 record read in place from a memory image of its file:
// the leader, the directory and the address of each field's bytes. Nothing is
// copied; the image must outlive the record. Every offset and length read from
// the record is checked against the end of the image before it is used, so a
// record over damaged bytes answers false or none, never reads outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace iso8211 {

class CRecord {
public:
    // `available` is the number of bytes from `data` to the end of the image.
    CRecord(const uint8_t* data, size_t available);
    virtual ~CRecord() = default;

    bool IsValid() const { return m_data != nullptr; }
    const uint8_t* GetData() const { return m_data; }

    // True when 24 bytes are there and byte 6 is "L".
    static bool IsDDR(const uint8_t* data, size_t available);

    bool GetRecordLength(uint32_t& length) const;
    bool CalculateRecordLength(uint32_t& length) const;

    bool GetDirectoryEntryCount(uint32_t& count) const;
    bool GetDirectoryEntry(std::string& tag, uint32_t& position, uint32_t& length, uint32_t index) const;
    // The entry numbered `occurrence` (from 0) among those bearing the tag.
    bool FindDirectoryEntry(uint32_t& position, uint32_t& length, std::string_view tag, uint32_t occurrence) const;
    bool CountDirectoryEntries(uint32_t& count, std::string_view tag) const;
    // The directory's entries in one walk, for a reader that looks up many
    // tags: each entry's four-character tag as one word and its place, as
    // FindDirectoryEntry meets them (up to the terminator or the first entry
    // not readable whole). False, and none listed, when the record is not
    // accepted, its tags are not four characters or more than `room` entries
    // are there.
    struct SDirectoryTag {
        uint32_t tag;
        uint32_t offset;
    };
    bool ListDirectoryTags(SDirectoryTag* out, size_t room, size_t& count) const;
    // What FindDirectoryEntry gives for a listed entry.
    bool ListedDirectoryEntry(const SDirectoryTag& entry, uint32_t& position, uint32_t& length) const;
    // Address of a field's first byte, or none when its bytes are not all in the image.
    const uint8_t* GetFieldPointer(uint32_t position, uint32_t length) const;

    bool GetInterchangeLevel(uint32_t& level) const;
    bool GetFieldControlLength(uint32_t& length) const;
    bool GetSizeOfFieldLength(uint32_t& size) const;
    bool GetSizeOfFieldPosition(uint32_t& size) const;
    bool GetSizeOfFieldTag(uint32_t& size) const;
    bool GetBaseAddress(uint32_t& base) const;
    // Byte 7, or 0 for a record not accepted.
    char GetInlineCodeExtensionIndicator() const;

protected:
    bool Readable(size_t offset, size_t count) const { return offset <= m_available && count <= m_available - offset; }
    size_t Available() const { return m_available; }

private:
    // Entry-map sizes; false when any is bad.
    bool EntryMap(uint32_t& sizeLength, uint32_t& sizePosition, uint32_t& sizeTag) const;
    bool ParseEntryMap(uint32_t& sizeLength, uint32_t& sizePosition, uint32_t& sizeTag) const;
    // Defined (inline) in Record.cpp, its only user.
    inline bool ParseItem(uint32_t& value, size_t offset, size_t width) const;
    // The directory of four-character tags listed by the constructor, for
    // the lookups by tag that follow.
    void ListDirectory();

    const uint8_t* m_data = nullptr;
    // The image as given, even for a record not accepted (for the acceptance checks).
    const uint8_t* m_start = nullptr;
    size_t m_available = 0;
    // The leader's entry map and base address, parsed once by the constructor.
    bool m_entryMapValid = false;
    bool m_baseValid = false;
    uint32_t m_sizeLength = 0;
    uint32_t m_sizePosition = 0;
    uint32_t m_sizeTag = 0;
    uint32_t m_base = 0;
    // The directory as the constructor listed it (ListDirectoryTags), when
    // the record was accepted, its tags are four characters and its entries
    // fit: the lookups by tag read this list instead of the directory.
    // An entry's length and position are read at its first lookup and kept
    // (so a record is read by one thread at a time).
    static constexpr size_t kListedRoom = 32;
    bool m_listed = false;
    // The walk that listed it ended at a readable field terminator (not at
    // an entry not readable whole or at the end of the image).
    bool m_listTerminated = false;
    uint8_t m_listedCount = 0;
    SDirectoryTag m_listedTags[kListedRoom];
    struct SListedPlace {
        uint32_t position;
        uint32_t length;
    };
    bool ListedPlace(size_t index, uint32_t& position, uint32_t& length) const;
    enum : uint8_t { kPlaceUnread, kPlaceRead, kPlaceUnreadable };
    mutable uint8_t m_placeState[kListedRoom];
    mutable SListedPlace m_places[kListedRoom];
};

} // namespace iso8211
