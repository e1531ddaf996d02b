// The registry the programs keep their settings in: two hives of keys and
// typed values, offering what the Windows registry calls (create, open,
// query, set, enumerate, delete) offer, with the same error codes, so the
// settings code can be written as it was designed.
//
// Keys are named by paths with backslashes ("Software\Quarvane\ImportBsb"),
// compared without regard to case; a key keeps the spelling it was created
// with. Value data is held as the bytes Windows holds: REG_SZ and friends as
// UTF-16LE with their terminating zeros, REG_DWORD as 4 little-endian bytes.
// Sub-keys enumerate in case-blind alphabetical order, values in the order
// they were first set.
//
// Storage: one SQLite database per hive, WAL mode, one transaction per
// change (an interrupted process loses at most the change it was making),
// safe between processes. Locations:
//   HKEY_CURRENT_USER   $QV_REGISTRY_USER_DIR/hkcu.db, else
//                       $XDG_CONFIG_HOME/quarvane/hkcu.db, else
//                       ~/.config/quarvane/hkcu.db
//   HKEY_LOCAL_MACHINE  $QV_REGISTRY_MACHINE_DIR/hklm.db, else
//                       /var/lib/quarvane/hklm.db
// The user folder is created on the first write; the machine folder belongs
// to the installation. Where a hive cannot be written (no rights), opening
// for reading still works and creating or writing gives AccessDenied.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::reg {

// The Windows error codes, with their Windows numbers.
enum class Error : int32_t {
    Success = 0,            // ERROR_SUCCESS
    FileNotFound = 2,       // ERROR_FILE_NOT_FOUND: no such key or value
    AccessDenied = 5,       // ERROR_ACCESS_DENIED: read-only handle or hive, key has sub-keys on delete
    InvalidHandle = 6,      // ERROR_INVALID_HANDLE: the key is not open
    InvalidParameter = 87,  // ERROR_INVALID_PARAMETER
    BadPathname = 161,      // ERROR_BAD_PATHNAME: empty part inside a key path
    MoreData = 234,         // ERROR_MORE_DATA: buffer too small, needed size returned
    NoMoreItems = 259,      // ERROR_NO_MORE_ITEMS: enumeration index past the end
    BadDb = 1009,           // ERROR_BADDB: the hive's database is damaged
    RegistryIoFailed = 1016,// ERROR_REGISTRY_IO_FAILED: storage failed or stayed busy
    KeyDeleted = 1018,      // ERROR_KEY_DELETED: the open key was deleted meanwhile
    UnsupportedType = 1630, // ERROR_UNSUPPORTED_TYPE: typed read of another type
};

enum class Type : uint32_t {
    None = 0,     // REG_NONE
    Sz = 1,       // REG_SZ
    ExpandSz = 2, // REG_EXPAND_SZ
    Binary = 3,   // REG_BINARY
    Dword = 4,    // REG_DWORD (little-endian)
    MultiSz = 7,  // REG_MULTI_SZ
    Qword = 11,   // REG_QWORD (little-endian)
};

enum class Hive { CurrentUser, LocalMachine };

// KEY_READ or KEY_ALL_ACCESS; writes through a Read handle give AccessDenied.
enum class Access { Read, All };

struct KeyInfo {
    uint32_t subKeyCount = 0;
    uint32_t valueCount = 0;
    uint32_t maxSubKeyNameLength = 0; // characters
    uint32_t maxValueNameLength = 0;  // characters
    uint32_t maxValueDataSize = 0;    // bytes
};

// Database file of a hive as chosen by the environment (see above).
std::string HivePath(Hive hive);

class CHiveStore;

// An open key. Copying gives a second handle to the same key.
class CKey {
public:
    CKey() = default;

    // RegCreateKeyEx: opens the key, creating it and its missing parents.
    // created tells whether the key itself was new.
    static Error Create(Hive hive, std::wstring_view path, Access access, CKey& key, bool* created = nullptr);
    // RegOpenKeyEx.
    static Error Open(Hive hive, std::wstring_view path, Access access, CKey& key);
    // The same relative to this key; an empty path gives another handle to it.
    Error CreateSubKey(std::wstring_view path, Access access, CKey& key, bool* created = nullptr) const;
    Error OpenSubKey(std::wstring_view path, Access access, CKey& key) const;

    void Close() noexcept;
    bool IsOpen() const noexcept { return m_store != nullptr; }
    // The key's path as stored, from its hive's root.
    const std::wstring& Path() const noexcept { return m_path; }

    // RegQueryValueEx: with data null, only type and size are returned; with
    // a buffer too small for the data, MoreData and the needed size.
    Error QueryValue(std::wstring_view name, Type* type, void* data, uint32_t* size) const;
    // The whole value in one call.
    Error QueryValue(std::wstring_view name, Type& type, std::vector<uint8_t>& data) const;
    // RegSetValueEx: replaces type and data; the value keeps its place in
    // the enumeration order.
    Error SetValue(std::wstring_view name, Type type, const void* data, uint32_t size);
    Error DeleteValue(std::wstring_view name);

    // Typed helpers. GetString reads REG_SZ and REG_EXPAND_SZ (unexpanded)
    // up to the first zero character; other types give UnsupportedType.
    Error GetString(std::wstring_view name, std::wstring& text) const;
    Error GetDword(std::wstring_view name, uint32_t& number) const;
    Error GetQword(std::wstring_view name, uint64_t& number) const;
    Error GetMultiString(std::wstring_view name, std::vector<std::wstring>& texts) const;
    Error SetString(std::wstring_view name, std::wstring_view text, Type type = Type::Sz);
    Error SetDword(std::wstring_view name, uint32_t number);
    Error SetQword(std::wstring_view name, uint64_t number);
    Error SetBinary(std::wstring_view name, const std::vector<uint8_t>& data);
    Error SetMultiString(std::wstring_view name, const std::vector<std::wstring>& texts);

    // RegEnumKeyEx and RegEnumValue by index from 0; NoMoreItems past the end.
    Error EnumKey(uint32_t index, std::wstring& name) const;
    Error EnumValue(uint32_t index, std::wstring& name, Type* type = nullptr, uint32_t* size = nullptr) const;
    Error QueryInfo(KeyInfo& info) const;

    // RegDeleteKey: the sub-key must have no sub-keys of its own
    // (AccessDenied otherwise); its values go with it.
    Error DeleteKey(std::wstring_view subKey);
    // RegDeleteTree: the sub-key with everything below it; an empty name
    // deletes this key's sub-keys and values but keeps the key.
    Error DeleteTree(std::wstring_view subKey);

private:
    // The frame of DeleteKey and DeleteTree: checks, then fn(id of the
    // sub-key found, whether a sub-key was named) as one write.
    Error DeleteBelow(std::wstring_view subKey, const std::function<Error(int64_t id, bool named)>& fn);

    std::shared_ptr<CHiveStore> m_store;
    int64_t m_id = 0;
    Access m_access = Access::Read;
    std::wstring m_path;
};

} // namespace plat::reg
