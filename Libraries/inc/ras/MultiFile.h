// A container file of named entries: one file on disk that holds many byte
// streams ("entries"), each opened, read, written, sought and closed as if it
// were a file of its own. Every raster chart of a store is one such container
// (see ArcMultiFile.h for the chart form); the record readers and writers of a
// chart never know that their "files" share one container.
//
// Layout on disk (all integers little-endian, offsets and lengths signed
// 32-bit, so a container stays below 2 GiB):
//   0    256-byte header: 0, directory offset, directory allocation, format
//        version, a 92-byte signature block chosen by the version, 20 zero
//        bytes, the 64-byte file-link record, 64 zero bytes. Bytes 0-107 (the
//        bootstrap) are the only ones rewritten after creation.
//   256  the regions of the entries and of the directory, in any order, with
//        dead space where entries or the directory moved away.
// The directory region holds an archive (schema 1, entry count, then per
// entry its name as a wide text and offset, length and allocation) followed
// by zero bytes up to its allocation.
//
// An entry grows in place while it is the last region of the container; an
// entry that outgrows its room elsewhere moves to the end, carrying the bytes
// before the write position. The directory moves only when its archive
// outgrows the allocation, which then at least doubles. Dead space stays
// until compaction (CArcMultiFile::Compact).
//
// A container opened for writing shares nothing (one writer, no readers); a
// reader denies writing. One object serves one entry at a time. The object is
// an archive stream, so archived records are stored and loaded through an
// open entry with plat::mfc::CArchive.
//
// A directory read from disk is checked before use: every entry must lie
// inside the container, after the bootstrap, with its length within its room;
// a container that breaks this is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/MfcException.h>

namespace ras {

class CMultiFile : public plat::mfc::CArchiveStream {
public:
    // Open flags: the platform file flags by number.
    enum OpenFlags : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    static constexpr int32_t kHeaderSize = 256;
    static constexpr int32_t kBootstrapSize = 108;
    static constexpr int32_t kCurrentVersion = 2;

    // Where one entry lives in the container.
    class CDirEntry : public plat::mfc::CObject {
    public:
        CDirEntry() = default;
        CDirEntry(int32_t offset, int32_t length, int32_t allocated)
            : m_offset(offset), m_length(length), m_allocated(allocated) {}
        CDirEntry(const CDirEntry&) = default;
        CDirEntry& operator=(const CDirEntry&) = default;
        // Offset, length and allocation, each a signed 32-bit value.
        void Serialize(plat::mfc::CArchive& ar) override;

        int32_t m_offset = 0;    // absolute position of the first byte
        int32_t m_length = 0;    // bytes of data
        int32_t m_allocated = 0; // bytes reserved at the offset
    };

    // The directory: entries by name, owned, and the entry that is open. The
    // empty name is reserved for the directory's own region.
    class CDir {
    public:
        using Map = std::map<std::wstring, std::unique_ptr<CDirEntry>>;

        CDirEntry* Lookup(const std::wstring& name) const;
        // Adds or replaces; returns the entry now held under the name.
        CDirEntry* SetAt(const std::wstring& name, const CDirEntry& entry);
        void RemoveKey(const std::wstring& name);
        void RemoveAll();
        size_t GetCount() const { return m_map.size(); }
        const Map& Entries() const { return m_map; }

        std::wstring m_currentName; // empty when no entry is open
        CDirEntry* m_current = nullptr;

    private:
        Map m_map;
    };

    // The first bytes of the header that say where the directory is.
    struct CBootstrap {
        int32_t m_dirOffset = 0;
        int32_t m_dirAllocated = 0;
        int32_t m_version = kCurrentVersion;
    };

    // Visits the named entries of an open container in directory order
    // (the directory's own region is skipped). Call Next() before the first
    // entry; the container must stay open while the iterator is used.
    class CDirIterator {
    public:
        explicit CDirIterator(CMultiFile& container);
        bool Next();
        const std::wstring& GetName() const { return m_name; }
        int32_t GetLength() const { return m_entry.m_length; }
        const CDirEntry& GetEntry() const { return m_entry; }
        // The entry's whole data, read from the container.
        std::vector<uint8_t> GetData() const;

    private:
        CMultiFile& m_container;
        std::vector<std::pair<std::wstring, CDirEntry>> m_entries;
        size_t m_next = 0;
        std::wstring m_name;
        CDirEntry m_entry;
    };

    CMultiFile();
    ~CMultiFile() override;
    CMultiFile(const CMultiFile&) = delete;
    CMultiFile& operator=(const CMultiFile&) = delete;

    // Opens the entry the name maps to. False on failure; when error is given
    // it receives the cause, the operating-system error (-1 for the
    // container's own checks) and the file name.
    virtual bool Open(const std::wstring& name, uint32_t openFlags, plat::mfc::CFileException* error = nullptr);

    // The position relative to the entry's first byte.
    uint64_t GetPosition() const;
    // The container's file name, path or title; name and path end in
    // " (<entry>)" while an entry name is set. The title is always empty.
    std::wstring GetFileName() const;
    std::wstring GetFilePath() const override;
    std::wstring GetFileTitle() const { return {}; }
    // Containers cannot be duplicated.
    CMultiFile* Duplicate() const { return nullptr; }

    // Moves within the open entry (never past its end); returns the new
    // position. Throws the file exception badSeek.
    uint64_t Seek(int64_t offset, int origin);
    // The open entry's length.
    uint64_t GetLength() const;
    // Reads at most the bytes left in the entry; 0 at its end.
    size_t Read(void* buffer, size_t count) override;
    // Writes at the position, growing or moving the entry as needed.
    void Write(const void* buffer, size_t count) override;
    bool SeekRelative(int64_t offset) override;
    // Writes the directory back (when opened for writing).
    void Flush() override;
    // Flush, then close the container and empty the directory.
    void Close();
    // As Close, but never throws.
    void Abort();

    bool IsOpen() const { return m_file.IsOpen(); }
    const CBootstrap& GetBootstrap() const { return m_bootstrap; }
    const CDir& GetDir() const { return m_dir; }

    // Splits a name into the container path and the entry name; false when
    // the name has no dot. This base form maps "x.ext" to "x.SnTest", entry
    // "ext".
    virtual bool SplitName(const std::wstring& name, std::wstring& containerPath, std::wstring& entryName) const;

    // Status of an entry without keeping anything open: the container file's
    // times and attributes with the entry's length as the size. False when
    // the name does not split, the container is missing or the entry cannot
    // be opened for reading. Call on an object that has nothing open.
    bool GetStatus(const std::wstring& entryPath, plat::fs::CFileStatus& status);

private:
    [[noreturn]] void ThrowFile(int cause) const;
    void OpenContainer(const std::wstring& name, const std::wstring& containerPath, const std::wstring& entryName,
                       uint32_t openFlags);
    void WriteNewHeader();
    void LoadDirectory(int64_t containerLength);
    void WriteBootstrap();
    void CopyWithin(int64_t from, int64_t to, int64_t count);
    void WriteZeros(int64_t at, int64_t count);
    int64_t FilePosition() const;
    void SetFilePosition(int64_t position);

    plat::fs::CFile m_file;
    std::wstring m_containerPath;
    CDir m_dir;
    bool m_dirClean = true;
    CBootstrap m_bootstrap;
};

} // namespace ras
