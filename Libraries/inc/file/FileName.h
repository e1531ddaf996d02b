// Paths as the stores, importers and SDK pass them around: a file name and a
// folder name that always ends in the separator. The classes keep the text
// exactly as given (no case folding, no normalisation, no resolution); they
// only split it, join it and ask the file system simple questions.
//
// Paths use '/'. A folder name is empty or ends in '/'. There are no drive
// letters: the drive part of a path is always empty, and the root of an
// absolute path is "/" (or "//server/share" for a network-style path).
#pragma once

#include <string>
#include <utility>

#include <plat/Path.h>

namespace file {

constexpr wchar_t kSeparator = plat::path::kSeparator;

// The text with the separator appended unless it is empty or ends in one.
std::wstring AddTrailingBackslash(const std::wstring& text);

// (drive, folder) of a path: the drive is always empty here; the folder runs
// from the start to the last separator, both included.
std::pair<std::wstring, std::wstring> SplitDriveAndFolder(const std::wstring& path);

// (title, extension) of the last component; the extension starts at its last
// dot, dot included.
std::pair<std::wstring, std::wstring> SplitNameAndExtension(const std::wstring& path);

class CFolderName {
public:
    CFolderName() = default;
    CFolderName(const std::wstring& text) : m_text(AddTrailingBackslash(text)) {}
    CFolderName(const wchar_t* text) : CFolderName(std::wstring(text ? text : L"")) {}
    // A well-known folder (a kind of GetSpecialFolder, SpecialFolder.h) with
    // the sub-folder name after it; an empty name gives the folder itself.
    CFolderName(int specialFolderKind, const std::wstring& subFolder);
    // From a narrow text in the system's 8-bit code page.
    static CFolderName FromAnsi(const std::string& text);

    const std::wstring& AsString() const { return m_text; }
    bool IsEmpty() const { return m_text.empty(); }

    // folder + name, nothing inserted between.
    std::wstring Combine(const std::wstring& name) const { return m_text + name; }
    CFolderName CombineFolder(const std::wstring& name) const;
    CFolderName CombineText(const wchar_t* name) const { return CombineFolder(name ? name : L""); }

    CFolderName GetParent() const;
    std::wstring GetDrive() const;
    std::wstring GetRoot() const;
    std::wstring GetWithoutBackslash() const;
    // The last component with its leading separator ("/vpf/dnc13/" -> "/dnc13").
    std::wstring GetLastComponent() const;

    // The folder as an absolute path: a relative one is taken from the
    // current folder, as a user typing it expects ("./" in front left out);
    // an empty or absolute name is returned as it is.
    CFolderName Absolute() const;

    bool Exists() const;
    bool IsCurrentDirectory() const;
    bool MakeCurrentDirectory() const;

    // Creates the folder and every missing parent; throws env::CExceptionUser.
    void Create() const;
    // Deletes the folder and everything in it; throws on the first failure.
    void Delete() const;

    // True when the folder exists and its "*.*" listing holds nothing (no
    // file, no sub-folder, hidden ones included).
    bool IsEmptyFolder() const;

    // Copies the folder's files (and, with subFolders, its sub-folders, the
    // same way) into the target, creating it; a file of the same name there
    // is replaced, also when it is read-only; other files of the target stay.
    // "Source folder not found" when this is no folder; "Unable to copy
    // file" with the system's reason when a file cannot be copied.
    void CopyTo(const CFolderName& target, bool subFolders) const;

    bool operator==(const CFolderName& other) const { return m_text == other.m_text; }

private:
    std::wstring m_text;
};

class CFileName {
public:
    CFileName() = default;
    CFileName(const std::wstring& text) : m_text(text) {}
    CFileName(const wchar_t* text) : m_text(text ? text : L"") {}

    const std::wstring& AsString() const { return m_text; }
    bool IsEmpty() const { return m_text.empty(); }

    std::wstring GetDrive() const;
    std::wstring GetFolder() const;
    std::wstring GetTitle() const;
    std::wstring GetExtension() const;
    std::wstring GetNameAndExtension() const;
    CFolderName GetFolderName() const;

    // The last component with its leading separator, a trailing separator
    // of the path ignored ("a/b/" and "a/b" give "/b"); empty when there is
    // no separator or it is the first character (CFolderName's
    // GetLastComponent rule). GetLastNameOnly drops the separator.
    std::wstring GetLastName() const;
    std::wstring GetLastNameOnly() const;

    // The file's size in bytes (sparse files by their length); -1 when it
    // cannot be read.
    int64_t GetSize() const;

    // True when the extensions of this path and of the given text (a bare
    // extension or any path) are equal, ignoring case.
    bool HasExtension(const std::wstring& text) const;

    // The path's short form for narrow-character file calls. Our file
    // systems keep no short names: always the path unchanged.
    std::wstring GetShortPath() const;

    bool Exists() const;
    bool IsReadOnly() const;
    // Clears the read-only state (gives the owner write permission).
    bool MakeWritable() const;
    // Sets the last-write time to now; the store change signal.
    bool Touch() const;
    // Clears the read-only state, then deletes the file; throws env::CExceptionUser "Unable to delete <path>".
    void Delete() const;

    bool operator==(const CFileName& other) const { return m_text == other.m_text; }

private:
    std::wstring m_text;
};

// The process's current directory as a folder name.
CFolderName GetCurrentDirectoryFolder();

} // namespace file
