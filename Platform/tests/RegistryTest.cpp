/*
 * Checks the registry store, which keeps each hive in an SQLite file, through its CKey handles.
 * The fixture points both hives at a fresh temporary folder through environment variables before a
 * test opens a key, so tests neither share data nor touch the user's own hives. The tests create
 * keys with MakeKey, write through one handle and read back through it or another one, comparing
 * bytes, sizes, order and error codes with those of the Windows registry. The last two start the
 * helper program, to see a hive through a user without write rights and to kill a writer in the
 * middle of its work. These children inherit the environment, so they work on the same temporary
 * hives.
 */
#include <plat/Process.h>
#include <plat/Registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "HelperProcess.h"

namespace {

using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Hive;
using plat::reg::Type;

// Gives each test two empty hives in a folder of its own. Neither hive file exists until a test
// creates a key in it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qv-reg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("QV_REGISTRY_USER_DIR", (m_dir + "/user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (m_dir + "/machine").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        std::filesystem::remove_all(m_dir);
    }

    // Creates the key with full access, along with parents that are missing, since tests pass deep
    // paths into an empty hive. It uses EXPECT because the ASSERT macros return without a value
    // and cannot stand in a function that returns one. After a failure the caller therefore gets a
    // key that is not open.
    static CKey MakeKey(const std::wstring& path, Hive hive = Hive::CurrentUser)
    {
        CKey key;
        EXPECT_EQ(CKey::Create(hive, path, plat::reg::Access::All, key), Error::Success);
        return key;
    }

    std::string m_dir;
};

TEST_F(RegistryTest, HiveLocationsFollowTheEnvironment)
{
    EXPECT_EQ(plat::reg::HivePath(Hive::CurrentUser), m_dir + "/user/hkcu.db");
    EXPECT_EQ(plat::reg::HivePath(Hive::LocalMachine), m_dir + "/machine/hklm.db");
    const char* home = std::getenv("HOME");
    // The text is copied because the pointer from getenv may no longer be valid after the setenv
    // and unsetenv calls below. Later the pointer only tells whether the variable was set.
    const std::string savedHome = home ? home : "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    unsetenv("QV_REGISTRY_USER_DIR");
    unsetenv("QV_REGISTRY_MACHINE_DIR");
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    // The user hive is looked for in three steps: the folder variable of its own, then
    // XDG_CONFIG_HOME, then .config under HOME. Each step is tested by taking away the one before
    // it.
    EXPECT_EQ(plat::reg::HivePath(Hive::CurrentUser), "/xdg/config/quarvane/hkcu.db");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(plat::reg::HivePath(Hive::CurrentUser), "/home/someone/.config/quarvane/hkcu.db");
    // The machine hive has a fixed place when its variable is unset and does not depend on HOME or
    // XDG_CONFIG_HOME.
    EXPECT_EQ(plat::reg::HivePath(Hive::LocalMachine), "/var/lib/quarvane/hklm.db");
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    if (xdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

TEST_F(RegistryTest, UserHiveFilesAndFolderAreTheOwnersOnly)
{
    namespace fs = std::filesystem;
    // Keeps the nine permission bits for owner, group and others and drops set-id and sticky bits.
    auto mode = [](const std::string& path) { return static_cast<unsigned>(fs::status(path).permissions()) & 0777u; };
    // Under a mask of 022 a plainly created file would typically get 0644 and a folder 0755.
    // Finding 0600 and 0700 shows that the store sets the modes itself and does not lean on the
    // user's mask.
    const mode_t savedMask = ::umask(022);
    const std::string db = m_dir + "/user/hkcu.db";
    {
        CKey key = MakeKey(L"Software\\Quarvane\\Test\\S-63");
        ASSERT_EQ(key.SetString(L"HW_ID", L"12348"), Error::Success);
        EXPECT_EQ(mode(db), 0600u);
        // SQLite may keep recent changes in these side files, so they need the same protection as
        // the hive. They exist only at times, hence the test for existence.
        for (const char* suffix : {"-wal", "-shm"})
            if (fs::exists(db + suffix)) {
                EXPECT_EQ(mode(db + suffix), 0600u) << suffix;
            }
        EXPECT_EQ(mode(m_dir + "/user"), 0700u);
    }
    // A hive left readable by others (an older program, a copy) is made
    // private again when it is next opened, also for reading.
    fs::permissions(db, fs::perms(0644));
    // The key above went out of scope first, so the loosened modes are met by a new open and not
    // by a handle still in use.
    fs::permissions(m_dir + "/user", fs::perms(0755));
    {
        CKey key;
        ASSERT_EQ(CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\Test\\S-63", plat::reg::Access::Read, key), Error::Success);
        EXPECT_EQ(mode(db), 0600u);
        EXPECT_EQ(mode(m_dir + "/user"), 0700u);
    }
    ::umask(savedMask);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes)
{
    CKey key = MakeKey(L"Software\\Quarvane\\ImportBsb\\Settings");
    ASSERT_EQ(key.SetString(L"Folder", L"C:\\Charts\\BSB,\"quoted\"?"), Error::Success);
    ASSERT_EQ(key.SetString(L"Help", L"%ProgramFiles%\\help.chm", Type::ExpandSz), Error::Success);
    // Four different bytes with the top bit set: a mistake in byte order or a signed conversion
    // would change the number.
    ASSERT_EQ(key.SetDword(L"Count", 0xA1B2C3D4u), Error::Success);
    ASSERT_EQ(key.SetQword(L"Big", 0x0102030405060708ULL), Error::Success);
    ASSERT_EQ(key.SetBinary(L"Blob", {0, 1, 0, 255}), Error::Success);
    ASSERT_EQ(key.SetMultiString(L"List", {L"one", L"two words", L"\u00e9t\u00e9"}), Error::Success);
    ASSERT_EQ(key.SetMultiString(L"Empty list", {}), Error::Success);
    // The empty name is the key's default value, stored and read like a named one.
    ASSERT_EQ(key.SetString(L"", L"default value"), Error::Success);

    struct Row {
        const wchar_t* name;
        Type type;
        std::vector<uint8_t> bytes; // as Windows stores them
    };
    // Numbers are stored with the low byte first, so 0xA1B2C3D4 becomes D4 C3 B2 A1. Texts are
    // UTF-16 with a terminating zero: "default value" has 13 characters, so 14 units or 28 bytes.
    const Row rows[] = {
        {L"Count", Type::Dword, {0xD4, 0xC3, 0xB2, 0xA1}},
        {L"Big", Type::Qword, {8, 7, 6, 5, 4, 3, 2, 1}},
        {L"Blob", Type::Binary, {0, 1, 0, 255}},
        {L"Empty list", Type::MultiSz, {0, 0}}, // only the empty text that ends a list
        {L"", Type::Sz, {'d', 0, 'e', 0, 'f', 0, 'a', 0, 'u', 0, 'l', 0, 't', 0, ' ', 0, 'v', 0, 'a', 0, 'l', 0, 'u', 0, 'e', 0, 0, 0}},
    };
    for (const Row& row : rows) {
        Type type = Type::None;
        std::vector<uint8_t> data;
        ASSERT_EQ(key.QueryValue(row.name, type, data), Error::Success) << row.name;
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(data, row.bytes) << row.name;
    }

    std::wstring text;
    EXPECT_EQ(key.GetString(L"Folder", text), Error::Success);
    EXPECT_EQ(text, L"C:\\Charts\\BSB,\"quoted\"?");
    EXPECT_EQ(key.GetString(L"Help", text), Error::Success);
    EXPECT_EQ(text, L"%ProgramFiles%\\help.chm"); // not expanded
    EXPECT_EQ(key.GetString(L"", text), Error::Success);
    EXPECT_EQ(text, L"default value");
    uint32_t number = 0;
    EXPECT_EQ(key.GetDword(L"Count", number), Error::Success);
    EXPECT_EQ(number, 0xA1B2C3D4u);
    uint64_t big = 0;
    EXPECT_EQ(key.GetQword(L"Big", big), Error::Success);
    EXPECT_EQ(big, 0x0102030405060708ULL);
    std::vector<std::wstring> list;
    EXPECT_EQ(key.GetMultiString(L"List", list), Error::Success);
    EXPECT_EQ(list, (std::vector<std::wstring> {L"one", L"two words", L"\u00e9t\u00e9"}));
    // The list still holds the three texts of the previous call, so finding it empty also shows
    // that the call replaces the old content.
    EXPECT_EQ(key.GetMultiString(L"Empty list", list), Error::Success);
    EXPECT_TRUE(list.empty());

    // A DWORD named like a setting does not read as text, and back.
    EXPECT_EQ(key.GetString(L"Count", text), Error::UnsupportedType);
    // The typed getters do not convert. A wrong type gives an error of its own, distinct from the
    // FileNotFound of a missing value.
    EXPECT_EQ(key.GetDword(L"Folder", number), Error::UnsupportedType);
    EXPECT_EQ(key.GetString(L"Missing", text), Error::FileNotFound);
    // An empty text marks the end of a stored list, so one inside the list would cut off whatever
    // follows it. It is refused and not written.
    EXPECT_EQ(key.SetMultiString(L"Bad", {L"a", L""}), Error::InvalidParameter);
    // SetString takes text types only: Sz by default or ExpandSz as above. A number type would
    // label UTF-16 text as a DWORD.
    EXPECT_EQ(key.SetString(L"Bad", L"x", Type::Dword), Error::InvalidParameter);
}

TEST_F(RegistryTest, QueryValueReportsSizesAsWindowsDoes)
{
    CKey key = MakeKey(L"Software\\Quarvane\\Sizes");
    ASSERT_EQ(key.SetString(L"Title", L"abc"), Error::Success);
    Type type = Type::None;
    uint32_t size = 0;
    // Size query only: three characters and the terminating zero, in UTF-16.
    EXPECT_EQ(key.QueryValue(L"Title", &type, nullptr, &size), Error::Success);
    EXPECT_EQ(type, Type::Sz);
    // Three characters and the zero make four units of two bytes, so 8. The size counts bytes, not
    // characters.
    EXPECT_EQ(size, 8u);
    uint8_t small[4] = {};
    // The size goes both ways: on entry the room in the buffer, on return the size of the data.
    // With room for 4 the call fails with MoreData but still reports 8, so a caller can enlarge
    // its buffer and ask again. It must be set anew before each call.
    size = sizeof small;
    EXPECT_EQ(key.QueryValue(L"Title", nullptr, small, &size), Error::MoreData);
    EXPECT_EQ(size, 8u);
    uint8_t buffer[16] = {};
    size = sizeof buffer;
    EXPECT_EQ(key.QueryValue(L"Title", nullptr, buffer, &size), Error::Success);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), (std::vector<uint8_t> {'a', 0, 'b', 0, 'c', 0, 0, 0}));
    // A buffer without a size is refused, because the call could not know how much fits.
    EXPECT_EQ(key.QueryValue(L"Title", nullptr, buffer, nullptr), Error::InvalidParameter);
    EXPECT_EQ(key.QueryValue(L"Absent", &type, nullptr, &size), Error::FileNotFound);

    // Data holding a zero in the middle reads only up to it as text.
    const uint8_t raw[] = {'a', 0, 0, 0, 'b', 0, 0, 0};
    // As UTF-16 these eight bytes are the units a, 0, b, 0. SetValue stores them as given; the cut
    // at the first zero happens when they are read as text.
    ASSERT_EQ(key.SetValue(L"Cut", Type::Sz, raw, sizeof raw), Error::Success);
    std::wstring text;
    EXPECT_EQ(key.GetString(L"Cut", text), Error::Success);
    EXPECT_EQ(text, L"a");
    // Unterminated data still reads.
    ASSERT_EQ(key.SetValue(L"Open", Type::Sz, raw, 2), Error::Success);
    // Only the first two bytes were stored, the letter a without a terminating zero.
    EXPECT_EQ(key.GetString(L"Open", text), Error::Success);
    EXPECT_EQ(text, L"a");
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    bool created = false;
    CKey key;
    ASSERT_EQ(CKey::Create(Hive::CurrentUser, L"Software\\Quarvane\\ImportBsb", plat::reg::Access::All, key, &created), Error::Success);
    EXPECT_TRUE(created);
    ASSERT_EQ(key.SetString(L"Title", L"first"), Error::Success);

    CKey same;
    // Differs from the first path in case and by a backslash at the end, and still finds the
    // existing key. The call succeeds either way; only the created flag tells a new key from an
    // old one.
    ASSERT_EQ(CKey::Create(Hive::CurrentUser, L"SOFTWARE\\quarvane\\IMPORTBSB\\", plat::reg::Access::All, same, &created), Error::Success);
    EXPECT_FALSE(created);
    EXPECT_EQ(same.Path(), L"Software\\Quarvane\\ImportBsb");
    // Finds the value stored as "Title" and replaces its data. The enumeration below must show a
    // single value under its first spelling.
    ASSERT_EQ(same.SetString(L"TITLE", L"second"), Error::Success);

    CKey opened;
    ASSERT_EQ(CKey::Open(Hive::CurrentUser, L"software\\QUARVANE\\importbsb", plat::reg::Access::Read, opened), Error::Success);
    std::wstring text;
    EXPECT_EQ(opened.GetString(L"title", text), Error::Success);
    EXPECT_EQ(text, L"second");
    std::wstring name;
    EXPECT_EQ(opened.EnumValue(0, name), Error::Success);
    EXPECT_EQ(name, L"Title");
    EXPECT_EQ(opened.EnumValue(1, name), Error::NoMoreItems);

    // Non-ASCII letters fold too.
    MakeKey(L"Software\\\u00c9t\u00e9");
    EXPECT_EQ(CKey::Open(Hive::CurrentUser, L"software\\\u00e9T\u00c9", plat::reg::Access::Read, opened), Error::Success);
    // Path returns the spelling the key was created with, not the one it was opened with.
    EXPECT_EQ(opened.Path(), L"Software\\\u00c9t\u00e9");
}

TEST_F(RegistryTest, EnumerationOrderAndKeyInformation)
{
    // Four sub-keys and three values are created out of alphabetical order, so that the order of
    // enumeration can be told from the order of creation.
    CKey key = MakeKey(L"Software\\Quarvane\\Common\\S57 Colours");
    for (const wchar_t* sub : {L"night", L"Day", L"dusk", L"Bright"})
        MakeKey(key.Path() + L"\\" + sub);
    for (const wchar_t* value : {L"Zeta", L"alpha", L"Mid"})
        ASSERT_EQ(key.SetString(value, L"x"), Error::Success);
    ASSERT_EQ(key.SetString(L"ALPHA", L"longer value"), Error::Success); // keeps its place

    std::vector<std::wstring> keys, values;
    std::wstring name;
    // The index counts up until the call reports something other than Success; after the last item
    // that is NoMoreItems.
    for (uint32_t i = 0; key.EnumKey(i, name) == Error::Success; ++i)
        keys.push_back(name);
    Type type = Type::None;
    uint32_t size = 0;
    for (uint32_t i = 0; key.EnumValue(i, name, &type, &size) == Error::Success; ++i) {
        values.push_back(name);
        EXPECT_EQ(type, Type::Sz);
    }
    // Sub-keys come sorted by name: "night" was created first and is listed last. Values come in
    // the order they were first written, so "Zeta" stays in front.
    EXPECT_EQ(keys, (std::vector<std::wstring> {L"Bright", L"Day", L"dusk", L"night"}));
    EXPECT_EQ(values, (std::vector<std::wstring> {L"Zeta", L"alpha", L"Mid"}));
    EXPECT_EQ(key.EnumKey(4, name), Error::NoMoreItems);

    plat::reg::KeyInfo info;
    ASSERT_EQ(key.QueryInfo(info), Error::Success);
    EXPECT_EQ(info.subKeyCount, 4u);
    EXPECT_EQ(info.valueCount, 3u);
    // Name lengths count characters without a terminating zero: "Bright" has 6 and "alpha" 5. The
    // data size counts bytes with the zero: "longer value" has 12 characters, so 13 units or 26
    // bytes.
    EXPECT_EQ(info.maxSubKeyNameLength, 6u);
    EXPECT_EQ(info.maxValueNameLength, 5u);
    EXPECT_EQ(info.maxValueDataSize, 26u);
}

TEST_F(RegistryTest, DeletingKeysValuesAndTrees)
{
    CKey app = MakeKey(L"Software\\Quarvane\\ImportEnc");
    CKey dirs = MakeKey(L"Software\\Quarvane\\ImportEnc\\Directories");
    // Creates Deep on the way to Deeper, which gives a tree of three levels below ImportEnc.
    MakeKey(L"Software\\Quarvane\\ImportEnc\\Directories\\Deep\\Deeper");
    ASSERT_EQ(dirs.SetString(L"Last", L"/charts"), Error::Success);
    ASSERT_EQ(app.SetDword(L"Runs", 3), Error::Success);

    // Deleting ignores case as well: "runs" removes "Runs", so the second call finds nothing.
    EXPECT_EQ(app.DeleteValue(L"runs"), Error::Success);
    EXPECT_EQ(app.DeleteValue(L"Runs"), Error::FileNotFound);
    // A key with sub-keys is not deleted by DeleteKey.
    EXPECT_EQ(app.DeleteKey(L"Directories"), Error::AccessDenied);
    // The path may lead through several levels, but only its last key goes. Deep stays, and
    // Directories can still be opened.
    EXPECT_EQ(app.DeleteKey(L"Directories\\Deep\\Deeper"), Error::Success);
    EXPECT_EQ(app.DeleteKey(L"Directories\\Deep\\Deeper"), Error::FileNotFound);

    MakeKey(L"Software\\Quarvane\\ImportEnc\\Directories\\Deep\\Again\\More");
    // Unlike DeleteKey this takes the sub-keys along, and the named key itself as well.
    EXPECT_EQ(app.DeleteTree(L"DIRECTORIES"), Error::Success);
    CKey gone;
    EXPECT_EQ(CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\ImportEnc\\Directories\\Deep", plat::reg::Access::Read, gone),
              Error::FileNotFound);
    // Another handle to a deleted key learns that it was deleted.
    std::wstring text;
    // dirs was opened before the tree was deleted. It reports KeyDeleted and not FileNotFound, so
    // a caller can tell a lost key from a missing value.
    EXPECT_EQ(dirs.GetString(L"Last", text), Error::KeyDeleted);
    EXPECT_EQ(dirs.SetString(L"Last", L"x"), Error::KeyDeleted);
    CKey child;
    EXPECT_EQ(dirs.CreateSubKey(L"Child", plat::reg::Access::All, child), Error::KeyDeleted);
    // A new key of the same name is a different key for the old handle.
    MakeKey(L"Software\\Quarvane\\ImportEnc\\Directories");
    // A handle stands for the key it was opened on, not for the path. If it were looked up by path
    // again, the old handle would suddenly read and write the new key.
    EXPECT_EQ(dirs.GetString(L"Last", text), Error::KeyDeleted);

    // An empty name empties the key but keeps it.
    ASSERT_EQ(app.SetString(L"Keep", L"no"), Error::Success);
    // At this point the key holds the new Directories key and the value "Keep". Both must go,
    // while app stays open and usable.
    EXPECT_EQ(app.DeleteTree(L""), Error::Success);
    plat::reg::KeyInfo info;
    ASSERT_EQ(app.QueryInfo(info), Error::Success);
    EXPECT_EQ(info.subKeyCount, 0u);
    EXPECT_EQ(info.valueCount, 0u);
    EXPECT_EQ(CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\ImportEnc", plat::reg::Access::Read, gone), Error::Success);
}

TEST_F(RegistryTest, HandlesHivesAndPathsFailAsWindowsDoes)
{
    CKey key;
    // Nothing written yet: the hive does not exist and nothing is created by reading.
    EXPECT_EQ(CKey::Open(Hive::LocalMachine, L"SOFTWARE\\Quarvane", plat::reg::Access::Read, key), Error::FileNotFound);
    // Not even the folder may appear, so a program that only looks for a setting leaves no trace.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/machine"));

    CKey user = MakeKey(L"Software\\Quarvane\\Shared");
    ASSERT_EQ(user.SetString(L"Where", L"user"), Error::Success);
    CKey machine = MakeKey(L"Software\\Quarvane\\Shared", Hive::LocalMachine);
    std::wstring text;
    // The same path in the other hive is a separate key. The key exists, so FileNotFound refers to
    // the value.
    EXPECT_EQ(machine.GetString(L"Where", text), Error::FileNotFound);

    CKey reader;
    ASSERT_EQ(CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\Shared", plat::reg::Access::Read, reader), Error::Success);
    // The rights asked for at opening bind the handle, though the user could write to the hive
    // through another one.
    EXPECT_EQ(reader.SetString(L"Where", L"x"), Error::AccessDenied);
    EXPECT_EQ(reader.DeleteValue(L"Where"), Error::AccessDenied);
    EXPECT_EQ(reader.DeleteTree(L""), Error::AccessDenied);

    // A backslash in front or two in a row are malformed paths, while a single one at the end is
    // accepted, as tested above. A name of 256 characters is well formed but too long, hence the
    // other error.
    EXPECT_EQ(CKey::Create(Hive::CurrentUser, L"\\Software", plat::reg::Access::All, key), Error::BadPathname);
    EXPECT_EQ(CKey::Create(Hive::CurrentUser, L"Software\\\\Quarvane", plat::reg::Access::All, key), Error::BadPathname);
    EXPECT_EQ(CKey::Create(Hive::CurrentUser, L"Software\\" + std::wstring(256, L'k'), plat::reg::Access::All, key),
              Error::InvalidParameter);
    EXPECT_EQ(CKey::Open(Hive::CurrentUser, L"Software\\Missing", plat::reg::Access::Read, key), Error::FileNotFound);

    // A key object that was not opened refuses reads and writes with InvalidHandle.
    CKey closed;
    EXPECT_EQ(closed.GetString(L"x", text), Error::InvalidHandle);
    EXPECT_EQ(closed.SetDword(L"x", 1), Error::InvalidHandle);

    // A copy is a second handle; closing one leaves the other working.
    CKey copy = user;
    user.Close();
    EXPECT_FALSE(user.IsOpen());
    EXPECT_EQ(copy.GetString(L"Where", text), Error::Success);
    EXPECT_EQ(text, L"user");
    // An empty sub-path gives another handle to the same key.
    CKey again;
    // The new handle gets the access asked for here, so a full handle can give out one that only
    // reads.
    ASSERT_EQ(copy.OpenSubKey(L"", plat::reg::Access::Read, again), Error::Success);
    EXPECT_EQ(again.Path(), copy.Path());
}

// Names and values are outside input; they must reach the database as data.
TEST_F(RegistryTest, NamesThatLookLikeSqlAreJustNames)
{
    // Pasted into a statement, the quote would end the SQL text and the rest would run as
    // commands. The text serves as key name, value name and data, so each place where it enters
    // the database is covered, and so is the lookup that ignores case.
    const std::wstring evil = L"x'); DROP TABLE keys; --";
    CKey key = MakeKey(L"Software\\" + evil);
    ASSERT_EQ(key.SetString(evil, evil), Error::Success);
    CKey opened;
    ASSERT_EQ(CKey::Open(Hive::CurrentUser, L"software\\" + evil, plat::reg::Access::Read, opened), Error::Success);
    std::wstring text;
    EXPECT_EQ(opened.GetString(evil, text), Error::Success);
    EXPECT_EQ(text, evil);
}

using plattest::ReadLine;

// The machine hive as an ordinary user sees it: readable, not writable.
TEST_F(RegistryTest, MachineHiveWithoutRightsReadsButRefusesWrites)
{
    // Permission bits do not hold back the superuser, so the refused write has to be seen by a
    // helper running as another user, and only the superuser can arrange that.
    if (getuid() != 0)
        GTEST_SKIP() << "needs the superuser to make a hive another user cannot write";
    {
        // The key is closed at the end of this block, before the modes of the hive files are
        // changed.
        CKey key = MakeKey(L"SOFTWARE\\Quarvane\\ImportBsb", Hive::LocalMachine);
        ASSERT_EQ(key.SetString(L"Title", L"Import BSB"), Error::Success);
    }
    // Everything readable to others, nothing writable.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir))
        std::filesystem::permissions(entry.path(), entry.is_directory() ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
    // The iterator visits what lies inside the folder, not the folder itself. mkdtemp made that
    // one 0700, and another user could not pass through it to the hive.
    std::filesystem::permissions(m_dir, std::filesystem::perms(0755));

    plat::proc::StartInfo info;
    info.program = QV_PLATFORM_HELPER;
    info.arguments = {"regnobody"};
    info.captureOutput = true;
    plat::proc::CProcess reader = plat::proc::CProcess::Start(info);
    // The numbers are the error codes of the two attempts: 0 for the read that worked, 5 for the
    // refused write, which is access denied on Windows.
    EXPECT_EQ(ReadLine(reader), "read 0 Import BSB write 5");
    EXPECT_EQ(reader.Wait(), 0);

    CKey key;
    ASSERT_EQ(CKey::Open(Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportBsb", plat::reg::Access::Read, key), Error::Success);
    std::wstring text;
    EXPECT_EQ(key.GetString(L"Title", text), Error::Success);
    EXPECT_EQ(text, L"Import BSB");
}

// A process killed while it writes loses nothing it had reported as
// committed, and leaves a database that opens and checks clean.
TEST_F(RegistryTest, KilledWriterLosesNoCommittedValue)
{
    plat::proc::StartInfo info;
    info.program = QV_PLATFORM_HELPER;
    info.arguments = {"regwrite"};
    info.captureOutput = true;
    plat::proc::CProcess writer = plat::proc::CProcess::Start(info);

    // The number of the last write the child reported as committed. It decides how much must be
    // found after the kill.
    long last = -1;
    for (int i = 0; i < 60; ++i) {
        const std::string line = ReadLine(writer);
        ASSERT_EQ(line.rfind("committed ", 0), 0u) << line;
        // The number starts after the 10 characters of "committed ".
        last = std::stol(line.substr(10));
    }
    // Kill returns true only if the child was still running, so this also shows that the writer
    // was stopped and had not finished by itself.
    ASSERT_TRUE(writer.Kill());
    EXPECT_EQ(writer.Wait(), 128 + 9);

    sqlite3* db = nullptr;
    // Opened with SQLite directly, so the file is judged without the registry code. Opening for
    // writing lets SQLite recover what the killed writer left behind.
    ASSERT_EQ(sqlite3_open_v2(plat::reg::HivePath(Hive::CurrentUser).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // The check returns the single row "ok" when it finds no damage, and otherwise rows describing
    // it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    // The statement has to be finalized first; sqlite3_close refuses to close a database that
    // still has one.
    sqlite3_finalize(check);
    sqlite3_close(db);

    CKey key;
    ASSERT_EQ(CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\CrashTest", plat::reg::Access::Read, key), Error::Success);
    // Each number up to the last reported one must have both its DWORD and its text. Higher
    // numbers may exist too, since the writer could commit again before it was killed, so they are
    // not checked.
    for (long i = 0; i <= last; ++i) {
        uint32_t number = 0;
        std::wstring text;
        ASSERT_EQ(key.GetDword(L"n" + std::to_wstring(i), number), Error::Success) << i;
        EXPECT_EQ(number, static_cast<uint32_t>(i));
        ASSERT_EQ(key.GetString(L"s" + std::to_wstring(i), text), Error::Success) << i;
        EXPECT_EQ(text, L"text " + std::to_wstring(i));
    }
    // The store is still writable after the crash.
    CKey writable;
    // Opened with full access, unlike the reading handle above, so a lock left behind by the dead
    // writer would show here.
    ASSERT_EQ(CKey::Create(Hive::CurrentUser, L"Software\\Quarvane\\CrashTest", plat::reg::Access::All, writable), Error::Success);
    EXPECT_EQ(writable.SetDword(L"after", 1), Error::Success);
}

} // namespace
