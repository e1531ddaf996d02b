#include <file/SpecialFolder.h>

#include <plat/Registry.h>
#include <plat/AppIdentity.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using file::CFolderName;
using file::CNamedFolders;

namespace {

// Every test gets its own registry and its own application identity.
class NamedFoldersTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::path(testing::TempDir()) / ("qv_named_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        fs::create_directories(root / "machine");
        setenv("QV_REGISTRY_USER_DIR", (root / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (root / "machine").c_str(), 1);
        plat::app::SetRegistryKey(L"Quarvane", L"ImportBsb");
        CNamedFolders::Instance().Reset();
    }
    void TearDown() override
    {
        CNamedFolders::Instance().Reset();
        fs::remove_all(root);
    }
    void Store(const std::wstring& name, const std::wstring& value)
    {
        plat::reg::CKey key;
        ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, plat::app::ApplicationKeyPath() + L"\\Directories",
                                          plat::reg::Access::All, key),
                  plat::reg::Error::Success);
        ASSERT_EQ(key.SetString(name, value), plat::reg::Error::Success);
    }
    std::wstring Stored(const std::wstring& name)
    {
        plat::reg::CKey key;
        std::wstring text;
        if (plat::reg::CKey::Open(plat::reg::Hive::CurrentUser, plat::app::ApplicationKeyPath() + L"\\Directories",
                                  plat::reg::Access::Read, key) == plat::reg::Error::Success)
            key.GetString(name, text);
        return text;
    }
    fs::path root;
};

} // namespace

TEST(SpecialFolder, KindsMapToThisMachine)
{
    EXPECT_EQ(file::GetSpecialFolder(0).AsString(), fs::current_path().wstring() + L"/");
    EXPECT_TRUE(file::GetSpecialFolder(4).Exists());
    EXPECT_TRUE(file::GetSpecialFolder(3).Exists());
    EXPECT_EQ(file::GetSpecialFolder(16).AsString(), L"");
    EXPECT_EQ(file::GetSpecialFolder(-1).AsString(), L"");

    setenv("TMPDIR", "/tmp/qv tmp", 1);
    EXPECT_EQ(file::GetSpecialFolder(12).AsString(), L"/tmp/qv tmp/");
    unsetenv("TMPDIR");

    plat::app::SetRegistryKey(L"Quarvane", L"ImportBsb");
    setenv("QV_COMMON_APPDATA", "/srv/common", 1);
    EXPECT_EQ(file::GetSpecialFolder(7).AsString(), L"/srv/common/Quarvane/ImportBsb/");
    EXPECT_EQ(file::GetSpecialFolder(8).AsString(), L"/srv/common/Quarvane/Common/");
    EXPECT_EQ(file::GetSpecialFolder(15).AsString(), L"/srv/common/");
    unsetenv("QV_COMMON_APPDATA");
    setenv("XDG_DATA_HOME", "/home/u/.data", 1);
    EXPECT_EQ(file::GetSpecialFolder(6).AsString(), L"/home/u/.data/Quarvane/ImportBsb/");
    unsetenv("XDG_DATA_HOME");
}

TEST_F(NamedFoldersTest, StoredValuesFallbacksAndDefaults)
{
    auto& folders = CNamedFolders::Instance();
    struct Row { std::wstring stored, expected; };
    const Row rows[] = {
        {L"/Charts/file.kap", L"/Charts/"},
        {L"/Charts", L"/Charts/"},
        {L"/Charts.old", L"/"},
    };
    for (const auto& r : rows) {
        Store(L"Import Folder", r.stored);
        folders.Register(0, L"", L"BSB Import Folder", L"Import Folder", L"", L"", 1);
        EXPECT_EQ(folders.GetFolder(0).AsString(), r.expected) << r.stored;
    }

    // No value name: the fallback answers and nothing is written.
    Store(L"A", L"/Old/");
    folders.Register(1, L"", L"Old", L"", L"A||B|", L"", 1);
    EXPECT_EQ(folders.GetFolder(1).AsString(), L"/Old/");
    EXPECT_EQ(Stored(L""), L"");

    // Registration writes the effective value back under the value name.
    folders.Register(2, L"", L"New", L"NewName", L"A", L"", 1);
    EXPECT_EQ(Stored(L"NewName"), L"/Old/");

    // A named file stored as a folder takes the default's file name.
    Store(L"Update", L"/Data/");
    folders.Register(3, L"FILE", L"Update", L"Update", L"", L"/x/update.zip", 1);
    EXPECT_EQ(folders.GetFile(3), L"/Data/update.zip");

    // Never registered: the current directory, and storing does nothing.
    EXPECT_EQ(folders.GetFolder(40).AsString(), file::GetSpecialFolder(0).AsString());
    folders.SetFolder(40, CFolderName(L"/nowhere/"));
}

TEST(SpecialFolder, FolderNameFromAKindAndASubFolder)
{
    const std::wstring module = file::GetSpecialFolder(3).AsString();
    ASSERT_FALSE(module.empty());
    setenv("TMPDIR", "/tmp/qv tmp", 1);
    struct Row { int kind; std::wstring subFolder; std::wstring expected; };
    const Row rows[] = {
        {3, L"gdal_data", module + L"gdal_data/"},
        {3, L"", module},                                   // the folder itself
        {3, L"gdal_data/", module + L"gdal_data/"},         // no second separator
        {12, L"a/b", L"/tmp/qv tmp/a/b/"},
        {-1, L"x", L"x/"},                                  // no such kind: the name alone
    };
    for (const Row& r : rows)
        EXPECT_EQ(file::CFolderName(r.kind, r.subFolder).AsString(), r.expected) << r.kind << " " << r.subFolder.c_str();
    unsetenv("TMPDIR");
}

TEST(SpecialFolder, ShortPathsAreThePathsThemselves)
{
    const std::wstring existing = file::GetSpecialFolder(3).AsString();
    for (const std::wstring& path : {existing, std::wstring(L"/no/such/file.tif"), L"/" + std::wstring(300, L'n'),
                                     std::wstring(L"/tmp/K\u00f8benhavn/chart 1.tif")})
        EXPECT_EQ(file::CFileName(path).GetShortPath(), path);
}

namespace {

// Runs the check in a child process that cannot write the machine settings
// folder: as the superuser (who may write any folder) it first becomes the
// unprivileged "nobody". The child's exit code is 0 when every expectation
// held; what failed goes to the error stream.
void AsUserWithoutMachineRights(const fs::path& machine, const fs::path& user,
                                const std::function<std::string()>& check)
{
    fs::permissions(machine, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    for (const auto& item : fs::directory_iterator(machine))
        fs::permissions(item.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(user, fs::perms::all);
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                std::_Exit(3);
            const std::string failed = check();
            std::fputs(failed.c_str(), stderr);
            std::_Exit(failed.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    fs::permissions(machine, fs::perms::owner_all);
}

std::string Differs(const char* what, const std::wstring& seen, const std::wstring& expected)
{
    if (seen == expected)
        return {};
    return std::string(what) + ": " + plat::text::ToUtf8(seen) + " where " + plat::text::ToUtf8(expected) +
           " was expected\n";
}

} // namespace

// A machine folder chosen by a user who may not write the machine settings
// is kept in that user's overlay and read back before the machine's value
// at the next start; a store that can write the machine settings brings
// the machine's value back for everybody.
TEST_F(NamedFoldersTest, AMachineFolderIsKeptForTheUserWhereTheMachineSettingsAreReadOnly)
{
    auto& folders = CNamedFolders::Instance();
    // The machine settings exist, written by the installation, then turn
    // read-only.
    folders.Register(0, L"", L"SENC", L"SENC", L"", L"/opt/program/SENC/", 0);
    ASSERT_TRUE(folders.SetFolder(0, CFolderName(L"/srv/machine-senc/")).stored);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    AsUserWithoutMachineRights(root / "machine", root / "user", [this] {
        std::string failed;
        // What the program proposes must be a folder this user can make.
        if (file::CanMakeFolderAt(CFolderName((root / "machine" / "SENC" / "deeper").wstring())))
            failed += "a folder under the read-only folder was taken as one that can be made\n";
        if (!file::CanMakeFolderAt(CFolderName((root / "user" / "SENC" / "deeper").wstring())))
            failed += "a folder under the user's own folder was taken as one that cannot be made\n";
        auto& named = CNamedFolders::Instance();
        named.Reset();
        named.Register(0, L"", L"SENC", L"SENC", L"", L"/opt/program/SENC/", 0);
        failed += Differs("before a choice", named.GetFolder(0).AsString(), L"/srv/machine-senc/");
        const CNamedFolders::SStoreResult kept = named.SetFolder(0, CFolderName(L"/home/u/charts/"));
        if (!kept.stored || !kept.forThisUserOnly || !kept.failure.empty())
            failed += "the choice was not kept for the user: " + plat::text::ToUtf8(kept.failure) + "\n";
        // The next start.
        named.Reset();
        named.Register(0, L"", L"SENC", L"SENC", L"", L"/opt/program/SENC/", 0);
        failed += Differs("next start", named.GetFolder(0).AsString(), L"/home/u/charts/");
        return failed;
    });
    // The machine's value itself is untouched; the user's own lies in his
    // hive, and an administrator's store makes the machine value show again.
    plat::reg::CKey machine;
    ASSERT_EQ(plat::reg::CKey::Open(plat::reg::Hive::LocalMachine, plat::app::ApplicationKeyPath() + L"\\Directories",
                                    plat::reg::Access::Read, machine),
              plat::reg::Error::Success);
    std::wstring text;
    EXPECT_EQ(machine.GetString(L"SENC", text), plat::reg::Error::Success);
    EXPECT_EQ(text, L"/srv/machine-senc/");
    machine.Close();
    folders.Reset();
    folders.Register(0, L"", L"SENC", L"SENC", L"", L"/opt/program/SENC/", 0);
    EXPECT_EQ(folders.GetFolder(0).AsString(), L"/home/u/charts/");
    EXPECT_TRUE(folders.SetFolder(0, CFolderName(L"/srv/new-senc/")).stored);
    EXPECT_EQ(folders.GetFolder(0).AsString(), L"/srv/new-senc/");
}

// Where neither the machine settings nor the user's can be written, the
// store says so with both settings files and the reason.
TEST_F(NamedFoldersTest, AStoreNeitherHiveTakesSaysWhyInPlainWords)
{
    auto& folders = CNamedFolders::Instance();
    folders.Register(0, L"", L"SENC", L"SENC", L"", L"/opt/program/SENC/", 0);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // The user's settings folder is one more read-only folder.
    fs::create_directories(root / "user-ro");
    setenv("QV_REGISTRY_USER_DIR", (root / "user-ro" / "quarvane").c_str(), 1);
    fs::permissions(root / "user-ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    AsUserWithoutMachineRights(root / "machine", root / "user", [this] {
        auto& named = CNamedFolders::Instance();
        const CNamedFolders::SStoreResult lost = named.SetFolder(0, CFolderName(L"/home/u/charts/"));
        std::string failed;
        if (lost.stored)
            failed += "a store reported as kept\n";
        const std::wstring expected = L"Neither the machine settings " + (root / "machine" / "hklm.db").wstring() +
                                      L" (no right to write it) nor this user's settings " +
                                      (root / "user-ro" / "quarvane" / "hkcu.db").wstring() +
                                      L" (no right to write it) could be written.";
        return failed + Differs("failure", lost.failure, expected);
    });
    fs::permissions(root / "user-ro", fs::perms::owner_all);
}
