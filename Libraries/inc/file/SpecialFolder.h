// Which folder to use: the well-known folders of the machine, the user and
// the running program by kind number, and the process-wide table of folders
// (and a few files) a program remembers between runs in its settings.
//
// Kinds: 0 current directory, 1 system configuration (/etc), 2 system
// libraries (/usr/lib), 3 folder of the module holding the calling code,
// 4 folder of the executable, 5 documents, 6 user data + maker/application,
// 7 common data + maker/application, 8 common data + maker/Common,
// 9 shared program files + maker, 10 first optical disc, 11 first removable
// medium, 12 temporary folder, 13 user menu entries, 14 common menu entries,
// 15 common data. Nothing is created on disk.
#pragma once

#include <string>
#include <vector>

#include <file/FileName.h>

namespace file {

// Shell folder ids the special folders are built on (their Windows numbers).
enum : int {
    CSIDL_PROGRAMS = 0x02,
    CSIDL_PERSONAL = 0x05,
    CSIDL_COMMON_PROGRAMS = 0x17,
    CSIDL_APPDATA = 0x1a,
    CSIDL_COMMON_APPDATA = 0x23,
    CSIDL_PROGRAM_FILES = 0x26,
    CSIDL_PROGRAM_FILES_COMMON = 0x2b,
};

CFolderName GetSpecialFolder(int kind);
// Whether this process may make the folder: it exists and may be written,
// or the nearest folder above it that exists may be written.
bool CanMakeFolderAt(const CFolderName& folder);
// The path of a shell folder; empty when unknown. The common data folder is
// $QV_COMMON_APPDATA when set (tests), else /var/lib.
std::wstring GetShellFolderPath(int csidl);

// Named folders of the machine scope are kept in the machine settings; a
// user without the right to write them keeps his own choice in a per-user
// overlay of the same key (under HKEY_CURRENT_USER, the machine key's path
// after "Software\Classes\VirtualStore\MACHINE"), which is read before
// the machine settings. A store that reaches the machine settings removes
// the overlay's value, so that the machine's value shows again.
class CNamedFolders {
public:
    // What a store did: where the value went, or why it could not be kept
    // (a plain text naming the settings file and the system's reason).
    struct SStoreResult {
        bool stored = false;
        bool forThisUserOnly = false;
        std::wstring failure;
    };

    struct CEntry {
        std::wstring displayText;
        std::wstring valueName;
        std::wstring defaultValue;
        std::vector<std::wstring> fallbackNames;
        int scope = 1; // 1 per user, 0 machine
        int kind = 1;  // 1 folder, 2 file

        std::wstring GetKeyPath() const;
        // The machine scope's per-user overlay of GetKeyPath.
        std::wstring GetOverlayKeyPath() const;
        std::wstring ReadValue(const std::wstring& name) const;
    };

    static CNamedFolders& Instance();

    void Register(int index, const std::wstring& kindText, const std::wstring& displayText,
                  const std::wstring& valueName, const std::wstring& fallbackNames, const std::wstring& defaultValue,
                  int scope);
    CFolderName GetFolder(int index) const;
    SStoreResult SetFolder(int index, const CFolderName& folder);
    std::wstring GetFile(int index) const;
    std::wstring GetValue(int index, int kind) const;
    // An index never registered, or an entry without a value name, stores
    // nothing and reports success.
    SStoreResult StoreValue(int index, const std::wstring& text);

    // Forgets every entry (tests).
    void Reset() { m_entries.clear(); }

private:
    const CEntry* Find(int index) const;
    std::vector<CEntry> m_entries;
};

} // namespace file
