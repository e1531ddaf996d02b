// Reads a zip archive held in a block of memory: single entries into byte
// vectors, or every entry into a folder on disk (the SDK unpacks the symbol
// sets it carries this way). The caller's block is read in place and must
// stay unchanged while the reader lives. Local headers with the variant
// signature 00 00 03 04 are accepted as well as standard ones.
//
// Entry names come from the archive and are not trusted: extracting to disk
// refuses any name that would leave the target folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;
struct zip_source;

class CUnzipper {
public:
    // A position in the reader's list of entries; the position just past
    // the last entry has an empty name. Positions compare by entry number.
    class CEntry {
    public:
        CEntry(const CUnzipper& reader, uint64_t index);
        uint64_t GetIndex() const { return m_index; }
        const std::wstring& GetName() const { return m_name; }
        CEntry& operator++(); // the next entry, with its name fetched
        friend bool operator==(const CEntry& a, const CEntry& b) { return a.m_index == b.m_index; }

    private:
        const CUnzipper* m_reader;
        uint64_t m_index;
        std::wstring m_name;
    };

    // Opens the archive for reading; a block that is not a readable archive
    // throws env::CExceptionUser.
    CUnzipper(const void* data, uint32_t size, const std::optional<std::wstring>& password = std::nullopt);
    // The same over a zip file, mapped for the reader's life. Archives of
    // 4 GiB or more, or of more than 65,536 entries, are refused (the reader
    // takes 32-bit sizes and 16-bit entry numbers). A failure to open names
    // the file: shownName when given (a zip unpacked from another is named
    // as the user knows it), else its path; a shownName also leads the
    // detail of every extraction failure as "zip(<shownName>)".
    explicit CUnzipper(const std::wstring& zipPath, const std::optional<std::wstring>& password = std::nullopt,
                       const std::wstring& shownName = std::wstring());
    ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    uint64_t GetEntryCount() const { return m_entries; }

    // What extraction to disk accepts from an archive: at most so many
    // entries, and so many bytes unpacked in all by this reader. Beyond them
    // ExtractFile, ExtractAll and InstallAll fail "Failed to extract file".
    static constexpr uint64_t kDefaultMaxEntries = 100000;
    static constexpr uint64_t kDefaultMaxUnpackedBytes = 16ull << 30;
    void SetLimits(uint64_t maxEntries, uint64_t maxUnpackedBytes)
    {
        m_maxEntries = maxEntries;
        m_maxUnpacked = maxUnpackedBytes;
    }
    uint64_t GetMaxEntries() const { return m_maxEntries; }
    uint64_t GetMaxUnpackedBytes() const { return m_maxUnpacked; }

    // The entry's uncompressed bytes into out. False, with out empty, when
    // there is no entry of that number. Data that fails its CRC, a wrong
    // password or a damaged stream throw env::CExceptionUser, and so does an
    // entry that unpacks to more than maxSize bytes (read no further).
    bool ExtractToMemory(uint16_t index, std::vector<uint8_t>& out, uint32_t bufferSize = 65535,
                         uint64_t maxSize = UINT64_MAX);

    // The entry's unpacked size as the archive declares it; 0 when there is
    // no entry of that number or no size.
    uint64_t GetUnpackedSize(uint64_t index) const;
    // Unpacks the entry without keeping its bytes: the same checks as
    // ExtractToMemory (its data no longer than declared, its CRC right),
    // the same failure, and no memory held for the entry.
    void VerifyEntry(uint64_t index);

    // True when the entry was stored as a symbolic link (Unix attributes).
    bool IsSymbolicLink(uint64_t index) const;
    // True when ExtractFile's name rule lets the entry out: a stored name
    // that stays below the folder, not a link.
    bool IsExtractable(uint64_t index) const;

    // The entry's name as stored, path included; empty beyond the last entry.
    std::wstring GetFileName(uint64_t index) const;

    // Extracts every entry, in central-directory order, under the folder,
    // creating the sub-folders the stored paths name. The first entry that
    // fails throws env::CExceptionUser "Failed to extract file" (its detail
    // names the entry's number, the folder, the stored name and the reason);
    // the entries before it stay on disk.
    void ExtractAll(std::wstring folder);

    // Installs the whole archive as the folder target, which must not exist
    // yet: every entry is extracted into a hidden working folder beside it,
    // which is renamed to target only when all are out. On any failure the
    // working folder is removed and target does not appear, so a refused
    // archive leaves nothing half-made; the error is ExtractAll's (a target
    // that exists, or a rename refused, fails the same way). Stores whose
    // marker says that they are complete write it after this returns.
    void InstallAll(const std::wstring& target);

    // One entry under the folder (the step ExtractAll repeats). A name that
    // is absolute or climbs out of the folder (".."), an entry stored as a
    // symbolic link, and entries beyond the limits above are refused as a
    // failure.
    void ExtractFile(uint64_t nFileNumber, const std::wstring& folder);

private:
    void Open(const void* data, uint32_t size, const std::optional<std::wstring>& password);

    std::shared_ptr<const void> m_mapping; // the mapped zip file of the file form
    std::wstring m_shownName;
    uint64_t m_maxEntries = kDefaultMaxEntries;
    uint64_t m_maxUnpacked = kDefaultMaxUnpackedBytes;
    uint64_t m_unpacked = 0;
    zip_source* m_memoryFile = nullptr;
    zip* m_archive = nullptr;
    uint64_t m_entries = 0;
    // A copy of the caller's block, made only when some local header carries
    // the variant signature, which the library cannot read; the copy has
    // the standard signatures restored.
    std::vector<uint8_t> m_restored;
};
