// Folder listings read once when they are made: the entries of a folder (and
// optionally its sub-folders) that match a wildcard and attribute masks,
// walked with a cursor; a tree of file names found for a pattern, addressed
// by flat index; and a small snapshot of a folder's state for noticing that
// it changed. Symbolic links are listed as entries of their own and never
// entered, so a walk cannot leave the tree or loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <file/FileName.h>

namespace file {

// Attribute bits of the listing masks.
enum : uint32_t {
    kAttrDirectory = 0x0001,
    kAttrReadOnly = 0x0004,
    kAttrArchive = 0x0008,
    kAttrCompressed = 0x0010,
    kAttrDevice = 0x0020,    // devices, pipes and sockets
    kAttrHidden = 0x0040,    // names that begin with a dot
    kAttrTemporary = 0x0080,
    kAttrOffline = 0x0100,
    kAttrEncrypted = 0x0200,
    kAttrNotIndexed = 0x0400,
    kAttrReparsePoint = 0x0800, // symbolic links
    kAttrSparse = 0x1000,
};

// True when the name matches the wildcard list ("*.kap", "*.*", "a?c;*.txt"),
// ignoring case; "*.*" matches every name, with or without a dot.
bool PathMatchSpec(const std::wstring& name, const std::wstring& spec);

class CFileFinder {
public:
    using Flags = std::pair<uint32_t, uint32_t>; // (required, excluded)

    CFileFinder(const std::wstring& pattern, Flags flags, bool recurse);

    bool Next();
    std::wstring GetPath() const;
    std::wstring GetName() const;
    // Last-write time as 100-ns ticks since 1601 (the stored file-time form).
    uint64_t GetLastWriteTime() const;

    static Flags FilesOnlyFlags() { return {0, 0x63}; }
    static Flags DefaultFlags() { return {0x1, 0x62}; }

    static bool MatchWildcard(const std::wstring& pattern, const std::wstring& text);
    static bool MatchName(const std::wstring& name, const std::wstring& wildcard);
    static uint32_t AttributesOf(const std::wstring& path, const std::wstring& name);
    bool MatchesAttributes(uint32_t attributes) const;

private:
    struct Entry {
        std::wstring name;
        int folder = 0;
        uint64_t lastWrite = 0;
    };
    void Scan(const CFolderName& folder, const std::wstring& wildcard, bool recurse);

    std::vector<Entry> m_entries;
    std::vector<std::wstring> m_folders;
    size_t m_cursor = 0;
    bool m_started = false;
    uint32_t m_required;
    uint32_t m_excluded;
};

class CFileList {
public:
    // A place in the list: the list, a file's index and that file's path
    // (empty past the last file).
    struct CIterator {
        const CFileList* list = nullptr;
        uint32_t index = 0;
        std::wstring path;
        bool AtEnd() const { return !list || index >= list->GetCount(); }
        CIterator& operator++();
    };

    // What a node keeps of its folder's entries that match the pattern
    // ("." and ".." never; hidden entries, devices and links never).
    enum class Kind { Files, Folders, FilesAndFolders };

    CFileList(const std::wstring& pathWithPattern, bool recurse, const bool* cancel, Kind kind = Kind::Files);
    // The files of the folder matching the wildcard.
    CFileList(const CFolderName& folder, const std::wstring& wildcard, bool recurse);

    // The first file: index 0 and its path (empty for an empty list).
    CIterator Begin() const;

    uint32_t GetCount() const;
    std::wstring GetPath(uint32_t n) const;
    std::pair<const CFileList*, uint32_t> Locate(uint32_t n) const;

    const std::vector<std::wstring>& Names() const { return m_names; }

private:
    std::vector<std::wstring> m_names;
    mutable uint32_t m_count = 0;
    std::vector<std::unique_ptr<CFileList>> m_children;
    std::wstring m_path;
};

// The folder list of the pattern (folders kind).
inline CFileList FolderList(const std::wstring& pathWithPattern, bool recurse, const bool* cancel)
{
    return CFileList(pathWithPattern, recurse, cancel, CFileList::Kind::Folders);
}
// The files and folders of the pattern.
inline CFileList CollectFolderTree(const std::wstring& pathWithPattern, bool recurse, const bool* cancel)
{
    return CFileList(pathWithPattern, recurse, cancel, CFileList::Kind::FilesAndFolders);
}

class CFolderSnapshot {
public:
    void Take(const CFolderName& folder);
    void Clear();
    bool Differs(const CFolderSnapshot& other) const;
    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
    uint32_t m_attributes = 0;
    uint64_t m_created = 0;
    uint64_t m_newestEntry = 0;
    uint32_t m_count = 0;
    uint64_t m_volumeSerial = 0;
};

// The identity of a folder and its medium, to notice a changed disc behind
// the same path.
using CFolderStamp = CFolderSnapshot;

} // namespace file
