#include <plat/Registry.h>
#include <plat/Text.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::reg {

namespace {

constexpr int64_t kRootId = 1;
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr int kBusyTimeoutMs = 10000;
constexpr int kCloseCheckpointWaitMs = 200;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '');";

std::string EnvOr(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvOr("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return home;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

Error FromSqlite(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return Error::Success;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return Error::AccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Error::BadDb;
    default:
        return Error::RegistryIoFailed;
    }
}

// mkdir -p, private to the user.
bool MakeFolders(const std::string& folder)
{
    std::string partial;
    size_t pos = 0;
    while (pos <= folder.size()) {
        const size_t next = folder.find('/', pos);
        partial = folder.substr(0, next == std::string::npos ? folder.size() : next);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user hive holds secrets (the S-63 hardware identifier among them): its
// database and the database's WAL and shared-memory files are the owner's
// only (SQLite gives those two the database file's mode), and so is its
// folder. A new database file is created 0600 before SQLite opens it.
void MakeUserHivePrivate(const std::string& file, bool create)
{
    if (create) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const uid_t me = ::geteuid();
    auto restrict = [me](const std::string& path, mode_t mode) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && st.st_uid == me && (st.st_mode & 07777) != mode)
            ::chmod(path.c_str(), mode);
    };
    for (const char* suffix : {"", "-wal", "-shm"})
        restrict(file + suffix, 0600);
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        restrict(file.substr(0, slash), 0700);
}

std::string Utf8(std::wstring_view text) { return plat::text::ToUtf8(text); }
std::string Fold(std::wstring_view text) { return plat::text::ToUtf8(plat::text::ToUpper(text)); }

// A prepared statement with bound parameters; every outside text reaches
// SQL only through these bindings.
class CStatement {
public:
    CStatement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    CStatement& Bind(int i, int64_t v)
    {
        if (m_rc == SQLITE_OK)
            m_rc = sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    CStatement& Bind(int i, const std::string& v)
    {
        if (m_rc == SQLITE_OK)
            m_rc = sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    CStatement& BindBlob(int i, const void* data, uint32_t size)
    {
        if (m_rc == SQLITE_OK)
            m_rc = sqlite3_bind_blob64(m_stmt, i, size ? data : "", size, SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step()
    {
        if (m_rc != SQLITE_OK && m_rc != SQLITE_ROW)
            return m_rc;
        m_rc = sqlite3_step(m_stmt);
        return m_rc;
    }
    int64_t Int(int c) const { return sqlite3_column_int64(m_stmt, c); }
    std::wstring Text(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return p ? plat::text::FromUtf8(std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, c))))
                 : std::wstring();
    }
    std::vector<uint8_t> Blob(int c) const
    {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, c));
        const int n = sqlite3_column_bytes(m_stmt, c);
        return p && n > 0 ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

bool ValidValueName(std::wstring_view name) { return name.size() <= kMaxValueNameLength; }

// Splits a key path into its parts. A trailing backslash is allowed; a
// leading one or an empty part inside is not.
Error SplitPath(std::wstring_view path, std::vector<std::wstring>& parts)
{
    parts.clear();
    if (path.empty())
        return Error::Success;
    if (path.front() == L'\\')
        return Error::BadPathname;
    if (path.back() == L'\\')
        path.remove_suffix(1);
    size_t pos = 0;
    while (true) {
        const size_t next = path.find(L'\\', pos);
        const std::wstring_view part = path.substr(pos, next == std::wstring_view::npos ? std::wstring_view::npos : next - pos);
        if (part.empty())
            return Error::BadPathname;
        if (part.size() > kMaxKeyNameLength)
            return Error::InvalidParameter;
        parts.emplace_back(part);
        if (next == std::wstring_view::npos)
            break;
        pos = next + 1;
    }
    return Error::Success;
}

std::vector<uint8_t> EncodeText(std::wstring_view text)
{
    const std::string bytes = plat::text::ToUtf16LE(text);
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::wstring DecodeText(const uint8_t* data, size_t size)
{
    size_t n = 0;
    while (n + 1 < size && (data[n] != 0 || data[n + 1] != 0))
        n += 2;
    return plat::text::FromUtf16LE(data, n);
}

} // namespace

// One open hive database, shared by every key handle of the process on it.
class CHiveStore {
public:
    ~CHiveStore()
    {
        if (!m_db)
            return;
        // The write-ahead log is kept between opens (see Configure): its
        // changes go into the database and the log is emptied, so it does not
        // grow with every run. A reader of another process holding the log
        // only leaves this for the next close.
        if (m_writable) {
            sqlite3_busy_timeout(m_db, kCloseCheckpointWaitMs);
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        sqlite3_close_v2(m_db);
    }

    std::mutex m_lock;
    sqlite3* m_db = nullptr;
    bool m_writable = false;

    // BEGIN IMMEDIATE ... COMMIT around fn; rolled back when fn fails.
    template <class Fn>
    Error Write(Fn&& fn)
    {
        if (!m_writable)
            return Error::AccessDenied;
        int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return FromSqlite(rc);
        Error e = fn();
        if (e == Error::Success) {
            rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                return Error::Success;
            e = FromSqlite(rc);
        }
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return e;
    }

    // fn under the lock, once the key is known to exist still (another
    // handle may have deleted it).
    template <class Fn>
    Error ReadKey(int64_t id, Fn&& fn)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const Error self = KeyExists(id);
        return self != Error::Success ? self : fn();
    }

    // fn as one write under the lock, once the key is known to exist still.
    template <class Fn>
    Error WriteKey(int64_t id, Fn&& fn)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return Write([&] {
            const Error self = KeyExists(id);
            return self != Error::Success ? self : fn();
        });
    }

    Error KeyExists(int64_t id) const
    {
        CStatement s(m_db, "SELECT 1 FROM keys WHERE id = ?1");
        const int rc = s.Bind(1, id).Step();
        if (rc == SQLITE_ROW)
            return Error::Success;
        return rc == SQLITE_DONE ? Error::KeyDeleted : FromSqlite(rc);
    }

    // Child of parent by case-blind name: its id and stored name.
    Error FindChild(int64_t parent, const std::wstring& name, int64_t& id, std::wstring& stored) const
    {
        CStatement s(m_db, "SELECT id, name FROM keys WHERE parent = ?1 AND fold = ?2");
        const int rc = s.Bind(1, parent).Bind(2, Fold(name)).Step();
        if (rc == SQLITE_ROW) {
            id = s.Int(0);
            stored = s.Text(1);
            return Error::Success;
        }
        return rc == SQLITE_DONE ? Error::FileNotFound : FromSqlite(rc);
    }

    Error Walk(int64_t start, const std::wstring& startPath, const std::vector<std::wstring>& parts, int64_t& id,
               std::wstring& path) const
    {
        id = start;
        path = startPath;
        for (const auto& part : parts) {
            std::wstring stored;
            const Error e = FindChild(id, part, id, stored);
            if (e != Error::Success)
                return e;
            path += path.empty() ? stored : L"\\" + stored;
        }
        return Error::Success;
    }

    Error CreatePath(int64_t start, const std::wstring& startPath, const std::vector<std::wstring>& parts, int64_t& id,
                     std::wstring& path, bool& created)
    {
        id = start;
        path = startPath;
        created = false;
        for (const auto& part : parts) {
            std::wstring stored;
            Error e = FindChild(id, part, id, stored);
            if (e == Error::FileNotFound) {
                CStatement s(m_db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
                const int rc = s.Bind(1, id).Bind(2, Utf8(part)).Bind(3, Fold(part)).Step();
                if (rc != SQLITE_DONE)
                    return FromSqlite(rc);
                id = sqlite3_last_insert_rowid(m_db);
                stored = part;
                created = true;
            } else if (e != Error::Success) {
                return e;
            } else {
                created = false;
            }
            path += path.empty() ? stored : L"\\" + stored;
        }
        return Error::Success;
    }

    Error FindValue(int64_t key, std::wstring_view name, Type& type, std::vector<uint8_t>& data) const
    {
        CStatement s(m_db, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
        const int rc = s.Bind(1, key).Bind(2, Fold(name)).Step();
        if (rc == SQLITE_ROW) {
            type = static_cast<Type>(static_cast<uint32_t>(s.Int(0)));
            data = s.Blob(1);
            return Error::Success;
        }
        return rc == SQLITE_DONE ? Error::FileNotFound : FromSqlite(rc);
    }

    Error CountChildren(int64_t key, int64_t& count) const
    {
        CStatement s(m_db, "SELECT count(*) FROM keys WHERE parent = ?1");
        const int rc = s.Bind(1, key).Step();
        if (rc != SQLITE_ROW)
            return FromSqlite(rc);
        count = s.Int(0);
        return Error::Success;
    }

    Error DeleteSubtree(int64_t key)
    {
        CStatement s(m_db,
                     "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                     " DELETE FROM keys WHERE id IN sub");
        const int rc = s.Bind(1, key).Step();
        return rc == SQLITE_DONE ? Error::Success : FromSqlite(rc);
    }
};

namespace {

std::mutex g_storesLock;
std::map<std::string, std::weak_ptr<CHiveStore>> g_stores;

Error Configure(sqlite3* db, bool writable)
{
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    int rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !writable)
        return FromSqlite(rc);
    // Keeping the -wal and -shm files lets readers without write rights to
    // the folder open the hive.
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return FromSqlite(rc);
}

// The hive's store; for reading only an existing database is opened.
Error GetStore(Hive hive, bool forWrite, std::shared_ptr<CHiveStore>& store)
{
    const std::string file = HivePath(hive);
    std::lock_guard<std::mutex> guard(g_storesLock);
    for (auto it = g_stores.begin(); it != g_stores.end();)
        it = it->second.expired() && it->first != file ? g_stores.erase(it) : std::next(it);
    auto& slot = g_stores[file];
    store = slot.lock();
    if (store)
        return Error::Success;

    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (!exists) {
        if (!forWrite)
            return Error::FileNotFound;
        const size_t slash = file.find_last_of('/');
        if (slash != std::string::npos && slash > 0 && !MakeFolders(file.substr(0, slash)))
            return Error::AccessDenied;
    }
    if (hive == Hive::CurrentUser)
        MakeUserHivePrivate(file, !exists);
    auto fresh = std::make_shared<CHiveStore>();
    int rc = sqlite3_open_v2(file.c_str(), &fresh->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    Error e = Error::Success;
    if (rc == SQLITE_OK) {
        // SQLite quietly opens a file it may not write read-only.
        fresh->m_writable = sqlite3_db_readonly(fresh->m_db, "main") == 0;
        e = fresh->m_writable ? Configure(fresh->m_db, true) : Error::AccessDenied;
    }
    if (rc != SQLITE_OK || e == Error::AccessDenied) {
        // No rights to write: the hive can still be read when it exists.
        sqlite3_close_v2(fresh->m_db);
        fresh->m_db = nullptr;
        fresh->m_writable = false;
        if (!exists)
            return rc != SQLITE_OK ? FromSqlite(rc) : e;
        rc = sqlite3_open_v2(file.c_str(), &fresh->m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            return FromSqlite(rc);
        e = Configure(fresh->m_db, false);
    }
    if (e != Error::Success)
        return e;
    slot = fresh;
    store = std::move(fresh);
    return Error::Success;
}

} // namespace

std::string HivePath(Hive hive)
{
    if (hive == Hive::CurrentUser) {
        std::string folder = EnvOr("QV_REGISTRY_USER_DIR");
        if (folder.empty()) {
            folder = EnvOr("XDG_CONFIG_HOME");
            folder = folder.empty() ? WithSlash(HomeFolder()) + ".config/quarvane" : WithSlash(folder) + "quarvane";
        }
        return WithSlash(folder) + "hkcu.db";
    }
    std::string folder = EnvOr("QV_REGISTRY_MACHINE_DIR");
    if (folder.empty())
        folder = "/var/lib/quarvane";
    return WithSlash(folder) + "hklm.db";
}

Error CKey::Create(Hive hive, std::wstring_view path, Access access, CKey& key, bool* created)
{
    CKey root;
    const Error e = GetStore(hive, true, root.m_store);
    if (e != Error::Success)
        return e;
    root.m_id = kRootId;
    root.m_access = Access::All;
    return root.CreateSubKey(path, access, key, created);
}

namespace {

// The value's bytes when its type is one of those given; UnsupportedType
// otherwise.
Error RegistryQueryOfType(const CKey& key, std::wstring_view name, std::initializer_list<Type> types,
                          std::vector<uint8_t>& data)
{
    Type type = Type::None;
    const Error e = key.QueryValue(name, type, data);
    if (e != Error::Success)
        return e;
    return std::find(types.begin(), types.end(), type) != types.end() ? Error::Success : Error::UnsupportedType;
}

// DWORD and QWORD values: little-endian, exactly their width.
template <class T>
Error RegistryGetInteger(const CKey& key, std::wstring_view name, Type expected, T& number)
{
    std::vector<uint8_t> data;
    const Error e = RegistryQueryOfType(key, name, {expected}, data);
    if (e != Error::Success)
        return e;
    if (data.size() != sizeof(T))
        return Error::UnsupportedType;
    number = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        number = static_cast<T>((number << 8) | data[i]);
    return Error::Success;
}

template <class T>
Error RegistrySetInteger(CKey& key, std::wstring_view name, Type type, T number)
{
    uint8_t data[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        data[i] = static_cast<uint8_t>(number >> (8 * i));
    return key.SetValue(name, type, data, sizeof(T));
}

} // namespace

Error CKey::Open(Hive hive, std::wstring_view path, Access access, CKey& key)
{
    CKey root;
    const Error e = GetStore(hive, false, root.m_store);
    if (e != Error::Success)
        return e;
    root.m_id = kRootId;
    root.m_access = Access::All;
    return root.OpenSubKey(path, access, key);
}

Error CKey::CreateSubKey(std::wstring_view path, Access access, CKey& key, bool* created) const
{
    if (!m_store)
        return Error::InvalidHandle;
    std::vector<std::wstring> parts;
    Error e = SplitPath(path, parts);
    if (e != Error::Success)
        return e;
    int64_t id = 0;
    std::wstring fullPath;
    bool made = false;
    e = m_store->WriteKey(m_id, [&] { return m_store->CreatePath(m_id, m_path, parts, id, fullPath, made); });
    if (e != Error::Success)
        return e;
    key.m_store = m_store;
    key.m_id = id;
    key.m_access = access;
    key.m_path = std::move(fullPath);
    if (created)
        *created = made;
    return Error::Success;
}

Error CKey::OpenSubKey(std::wstring_view path, Access access, CKey& key) const
{
    if (!m_store)
        return Error::InvalidHandle;
    std::vector<std::wstring> parts;
    Error e = SplitPath(path, parts);
    if (e != Error::Success)
        return e;
    if (access == Access::All && !m_store->m_writable)
        return Error::AccessDenied;
    int64_t id = 0;
    std::wstring fullPath;
    e = m_store->ReadKey(m_id, [&] { return m_store->Walk(m_id, m_path, parts, id, fullPath); });
    if (e != Error::Success)
        return e;
    key.m_store = m_store;
    key.m_id = id;
    key.m_access = access;
    key.m_path = std::move(fullPath);
    return Error::Success;
}

void CKey::Close() noexcept
{
    m_store.reset();
    m_id = 0;
    m_path.clear();
}

Error CKey::QueryValue(std::wstring_view name, Type& type, std::vector<uint8_t>& data) const
{
    if (!m_store)
        return Error::InvalidHandle;
    if (!ValidValueName(name))
        return Error::InvalidParameter;
    return m_store->ReadKey(m_id, [&] { return m_store->FindValue(m_id, name, type, data); });
}

Error CKey::QueryValue(std::wstring_view name, Type* type, void* data, uint32_t* size) const
{
    if (data && !size)
        return Error::InvalidParameter;
    Type t = Type::None;
    std::vector<uint8_t> bytes;
    const Error e = QueryValue(name, t, bytes);
    if (e != Error::Success)
        return e;
    if (type)
        *type = t;
    const auto needed = static_cast<uint32_t>(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return Error::MoreData;
    }
    if (data && needed)
        std::memcpy(data, bytes.data(), needed);
    if (size)
        *size = needed;
    return Error::Success;
}

Error CKey::SetValue(std::wstring_view name, Type type, const void* data, uint32_t size)
{
    if (!m_store)
        return Error::InvalidHandle;
    if (!ValidValueName(name) || (size > 0 && !data))
        return Error::InvalidParameter;
    if (m_access != Access::All)
        return Error::AccessDenied;
    return m_store->WriteKey(m_id, [&] {
        // A value stored already as it is changes nothing: no write reaches
        // the hive's log.
        Type storedType = Type::None;
        std::vector<uint8_t> stored;
        if (m_store->FindValue(m_id, name, storedType, stored) == Error::Success && storedType == type &&
            stored.size() == size && (size == 0 || std::memcmp(stored.data(), data, size) == 0))
            return Error::Success;
        // An update keeps the row, and so the value's place in the order.
        CStatement s(m_store->m_db,
                     "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                     " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
        const int rc = s.Bind(1, m_id)
                           .Bind(2, Utf8(name))
                           .Bind(3, Fold(name))
                           .Bind(4, static_cast<int64_t>(type))
                           .BindBlob(5, data, size)
                           .Step();
        return rc == SQLITE_DONE ? Error::Success : FromSqlite(rc);
    });
}

Error CKey::DeleteValue(std::wstring_view name)
{
    if (!m_store)
        return Error::InvalidHandle;
    if (!ValidValueName(name))
        return Error::InvalidParameter;
    if (m_access != Access::All)
        return Error::AccessDenied;
    return m_store->WriteKey(m_id, [&] {
        CStatement s(m_store->m_db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        const int rc = s.Bind(1, m_id).Bind(2, Fold(name)).Step();
        if (rc != SQLITE_DONE)
            return FromSqlite(rc);
        return sqlite3_changes(m_store->m_db) > 0 ? Error::Success : Error::FileNotFound;
    });
}

Error CKey::GetString(std::wstring_view name, std::wstring& text) const
{
    std::vector<uint8_t> data;
    const Error e = RegistryQueryOfType(*this, name, {Type::Sz, Type::ExpandSz}, data);
    if (e != Error::Success)
        return e;
    text = DecodeText(data.data(), data.size());
    return Error::Success;
}

Error CKey::GetDword(std::wstring_view name, uint32_t& number) const
{
    return RegistryGetInteger(*this, name, Type::Dword, number);
}

Error CKey::GetQword(std::wstring_view name, uint64_t& number) const
{
    return RegistryGetInteger(*this, name, Type::Qword, number);
}

Error CKey::GetMultiString(std::wstring_view name, std::vector<std::wstring>& texts) const
{
    std::vector<uint8_t> data;
    const Error e = RegistryQueryOfType(*this, name, {Type::MultiSz}, data);
    if (e != Error::Success)
        return e;
    texts.clear();
    size_t pos = 0;
    while (pos + 1 < data.size()) {
        std::wstring text = DecodeText(data.data() + pos, data.size() - pos);
        const size_t units = plat::text::ToUtf16(text).size();
        if (units == 0)
            break; // the empty text that ends the list
        texts.push_back(std::move(text));
        pos += (units + 1) * 2;
    }
    return Error::Success;
}

Error CKey::SetString(std::wstring_view name, std::wstring_view text, Type type)
{
    if (type != Type::Sz && type != Type::ExpandSz)
        return Error::InvalidParameter;
    const std::vector<uint8_t> data = EncodeText(text);
    return SetValue(name, type, data.data(), static_cast<uint32_t>(data.size()));
}

Error CKey::SetDword(std::wstring_view name, uint32_t number)
{
    return RegistrySetInteger(*this, name, Type::Dword, number);
}

Error CKey::SetQword(std::wstring_view name, uint64_t number)
{
    return RegistrySetInteger(*this, name, Type::Qword, number);
}

Error CKey::SetBinary(std::wstring_view name, const std::vector<uint8_t>& data)
{
    return SetValue(name, Type::Binary, data.data(), static_cast<uint32_t>(data.size()));
}

Error CKey::SetMultiString(std::wstring_view name, const std::vector<std::wstring>& texts)
{
    std::vector<uint8_t> data;
    for (const auto& text : texts) {
        if (text.empty() || text.find(L'\0') != std::wstring::npos)
            return Error::InvalidParameter; // would end the list early
        const std::vector<uint8_t> one = EncodeText(text);
        data.insert(data.end(), one.begin(), one.end());
    }
    data.push_back(0);
    data.push_back(0);
    return SetValue(name, Type::MultiSz, data.data(), static_cast<uint32_t>(data.size()));
}

Error CKey::EnumKey(uint32_t index, std::wstring& name) const
{
    if (!m_store)
        return Error::InvalidHandle;
    return m_store->ReadKey(m_id, [&] {
        CStatement s(m_store->m_db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
        const int rc = s.Bind(1, m_id).Bind(2, static_cast<int64_t>(index)).Step();
        if (rc == SQLITE_ROW) {
            name = s.Text(0);
            return Error::Success;
        }
        return rc == SQLITE_DONE ? Error::NoMoreItems : FromSqlite(rc);
    });
}

Error CKey::EnumValue(uint32_t index, std::wstring& name, Type* type, uint32_t* size) const
{
    if (!m_store)
        return Error::InvalidHandle;
    return m_store->ReadKey(m_id, [&] {
        CStatement s(m_store->m_db,
                     "SELECT name, type, length(data) FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        const int rc = s.Bind(1, m_id).Bind(2, static_cast<int64_t>(index)).Step();
        if (rc == SQLITE_ROW) {
            name = s.Text(0);
            if (type)
                *type = static_cast<Type>(static_cast<uint32_t>(s.Int(1)));
            if (size)
                *size = static_cast<uint32_t>(s.Int(2));
            return Error::Success;
        }
        return rc == SQLITE_DONE ? Error::NoMoreItems : FromSqlite(rc);
    });
}

Error CKey::QueryInfo(KeyInfo& info) const
{
    if (!m_store)
        return Error::InvalidHandle;
    return m_store->ReadKey(m_id, [&] {
        info = KeyInfo {};
        {
            CStatement s(m_store->m_db, "SELECT name FROM keys WHERE parent = ?1");
            s.Bind(1, m_id);
            int rc;
            while ((rc = s.Step()) == SQLITE_ROW) {
                ++info.subKeyCount;
                info.maxSubKeyNameLength =
                    std::max(info.maxSubKeyNameLength, static_cast<uint32_t>(plat::text::ToUtf16(s.Text(0)).size()));
            }
            if (rc != SQLITE_DONE)
                return FromSqlite(rc);
        }
        CStatement s(m_store->m_db, "SELECT name, length(data) FROM vals WHERE key = ?1");
        s.Bind(1, m_id);
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            ++info.valueCount;
            info.maxValueNameLength =
                std::max(info.maxValueNameLength, static_cast<uint32_t>(plat::text::ToUtf16(s.Text(0)).size()));
            info.maxValueDataSize = std::max(info.maxValueDataSize, static_cast<uint32_t>(s.Int(1)));
        }
        return rc == SQLITE_DONE ? Error::Success : FromSqlite(rc);
    });
}

Error CKey::DeleteBelow(std::wstring_view subKey, const std::function<Error(int64_t id, bool named)>& fn)
{
    if (!m_store)
        return Error::InvalidHandle;
    if (m_access != Access::All)
        return Error::AccessDenied;
    std::vector<std::wstring> parts;
    const Error e = SplitPath(subKey, parts);
    if (e != Error::Success)
        return e;
    return m_store->WriteKey(m_id, [&] {
        int64_t id = 0;
        std::wstring path;
        const Error found = m_store->Walk(m_id, m_path, parts, id, path);
        return found != Error::Success ? found : fn(id, !parts.empty());
    });
}

Error CKey::DeleteKey(std::wstring_view subKey)
{
    return DeleteBelow(subKey, [&](int64_t id, bool) {
        if (id == kRootId)
            return Error::AccessDenied;
        int64_t children = 0;
        const Error counted = m_store->CountChildren(id, children);
        if (counted != Error::Success)
            return counted;
        if (children > 0)
            return Error::AccessDenied;
        return m_store->DeleteSubtree(id);
    });
}

Error CKey::DeleteTree(std::wstring_view subKey)
{
    return DeleteBelow(subKey, [&](int64_t id, bool named) {
        if (named && id != kRootId)
            return m_store->DeleteSubtree(id);
        // This key itself stays: only what is in it goes.
        CStatement values(m_store->m_db, "DELETE FROM vals WHERE key = ?1");
        int rc = values.Bind(1, id).Step();
        if (rc != SQLITE_DONE)
            return FromSqlite(rc);
        CStatement children(m_store->m_db, "SELECT id FROM keys WHERE parent = ?1");
        children.Bind(1, id);
        std::vector<int64_t> ids;
        while ((rc = children.Step()) == SQLITE_ROW)
            ids.push_back(children.Int(0));
        if (rc != SQLITE_DONE)
            return FromSqlite(rc);
        for (const int64_t child : ids) {
            const Error d = m_store->DeleteSubtree(child);
            if (d != Error::Success)
                return d;
        }
        return Error::Success;
    });
}

} // namespace plat::reg
