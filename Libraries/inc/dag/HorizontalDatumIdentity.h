// Datum identities: which horizontal datum a chart, a record or a user
// refers to, named the way charts name datums (a three-letter code and an
// optional sub-area letter, e.g. NAS with C for NAD27 CONUS). An identity is
// a position in the process-wide description list, which maps codes and
// alternative names to identities and holds each identity's texts. It names
// a datum; it converts nothing. Positions are not stable between processes,
// so the archive form carries codes (or whole entries), never positions.
#pragma once

#include <plat/Archive.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dag {

class CHorDatumID {
public:
    // Position of a built-in row: 0 unknown, 1 undetermined, then the rows.
    static constexpr int32_t Unknown = 0;
    static constexpr int32_t Undetermined = 1;
    static constexpr int32_t BuiltInCount = 242;

    struct CEntry {
        std::wstring code;              // three characters
        wchar_t subAreaLetter = L' ';   // a blank: none
        std::vector<std::wstring> alternativeNames;
        std::wstring longDescription;
        std::wstring shortDescription;
        std::wstring region;
        std::wstring variant;
    };

    // The process-wide list. Built once; grows by registrations and by
    // entries read from archives; nothing is ever removed. Its operations
    // take the list's own lock, so identities may be looked up and read on
    // any thread.
    class CDescriptionList {
    public:
        CDescriptionList();
        CDescriptionList(const CDescriptionList&) = delete;
        CDescriptionList& operator=(const CDescriptionList&) = delete;

        // code (four characters: code and letter), comma-separated
        // alternative names, long, short, region, variant; null reads as empty.
        CHorDatumID AddRow(const wchar_t* code, const wchar_t* alternativeNames, const wchar_t* longDescription,
                           const wchar_t* shortDescription, const wchar_t* region, const wchar_t* variant);
        // Adds the entry, or merges its alternative names into the entry
        // already held under its code and letter. A code that is not three
        // characters gives the unknown identity; "UNK" with a blank letter
        // is appended afresh every time.
        CHorDatumID Add(const CEntry& entry);
        // Appends a new identity without entering its code in the code map.
        CHorDatumID Append(const CEntry& entry);
        // A name already held by any identity stays with that identity.
        void MergeAlternativeNames(CHorDatumID id, const std::vector<std::wstring>& names);
        // As Add, but an entry that would be appended afresh ("UNK" with a
        // blank letter) reuses an identity read before with the same texts,
        // so reading the same records again never grows the list.
        CHorDatumID AddFromArchive(const CEntry& entry);

        // The code, then the letter unless blank; then alternative names
        // (letter ignored); else the unknown identity.
        CHorDatumID Find(const std::wstring& name, wchar_t letter) const;
        // A copy of the entry; the unknown entry for a position not held.
        CEntry GetEntry(CHorDatumID id) const;
        size_t GetSize() const;
        int32_t GetBuiltInCount() const;

    private:
        CHorDatumID AddLocked(const CEntry& entry);
        CHorDatumID AppendLocked(const CEntry& entry);
        void MergeLocked(int32_t id, const std::vector<std::wstring>& names);

        mutable std::mutex m_mutex;
        std::vector<CEntry> m_entries;
        std::map<std::wstring, int32_t> m_codeMap;
        std::map<std::wstring, int32_t> m_aliasMap;
        // Entries without a code of their own read from archives, by texts.
        std::map<std::wstring, int32_t> m_archivedUnnamed;
        int32_t m_builtInCount = 0;
    };

    CHorDatumID() = default;
    explicit CHorDatumID(int32_t index) : m_index(index) {}

    static CDescriptionList& DescriptionList();
    // Adds or merges a caller's entry (an empty code registers an entry
    // under "UNK"); true when the identity is not the unknown one.
    static bool RegisterEntry(const CEntry& entry);
    // The identity of "WGE", looked up once.
    static CHorDatumID WGS84();

    int32_t GetIndex() const { return m_index; }
    bool IsUnknown() const { return m_index == Unknown; }

    std::wstring Code() const;
    wchar_t SubAreaLetter() const;
    std::wstring LongDescription() const;
    std::wstring ShortDescription() const;
    std::wstring Region() const;
    std::wstring Variant() const;

    // Schema byte 4 unknown, 3 built-in (code and letter), 2 registered
    // (the whole entry), 1 an older form of 3 that is still read.
    void Serialize(plat::mfc::CArchive& ar);

    friend bool operator==(const CHorDatumID& a, const CHorDatumID& b) { return a.m_index == b.m_index; }

private:
    int32_t m_index = Unknown;
};

// The identity of a datum code or alternative name (letter: blank for none).
CHorDatumID FindHorDatumIdentity(const std::wstring& name, wchar_t subAreaLetter = L' ');

} // namespace dag
