#include <file/SpecialFolder.h>

#include <plat/Registry.h>
#include <plat/AppIdentity.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
