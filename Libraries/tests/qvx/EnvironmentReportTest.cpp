/*
 * The environment report and its registry dump are checked as plain text against a registry built
 * in a scratch folder. Each test writes values through plat::reg::CKey, asks for the report and
 * searches the returned string. What matters is the order of the sections, the exact form of each
 * value type, and that values with secret-looking names never appear in clear. The fixture sets
 * the folders and the application key first, because the key paths derive from them.
 */
#include <qvx/EnvironmentReport.h>

#include <plat/Registry.h>
#include <qvx/AppRegistry.h>
#include <file/FileVersionInfo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
class EnvironmentReportTest : public testing::Test {
protected:
    // The user and machine registries get separate folders, and the data, configuration and common
    // folders also point below root. The report's folder checks thus work in scratch space that
    // TearDown can delete.
    void SetUp() override
    {
        root = fs::path(testing::TempDir()) / ("qv_env_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        fs::create_directories(root / "machine");
        fs::create_directories(root / "docs");
        setenv("QV_REGISTRY_USER_DIR", (root / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (root / "machine").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("QV_COMMON_APPDATA", (root / "common").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    }
    // The folder variables are cleared so that later tests in this process do not use paths below
    // the deleted root.
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("QV_COMMON_APPDATA");
        fs::remove_all(root);
    }
    fs::path root;
};
} // namespace

TEST_F(EnvironmentReportTest, SectionsInOrderWithSecretsMasked)
{
    plat::reg::CKey key;
    ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, qvx::GetUserKeyPath() + L"\\Update Service",
                                      plat::reg::Access::All, key),
              plat::reg::Error::Success);
    // User and Retries are ordinary values that must stay readable. The three between them have
    // names that call for masking.
    key.SetString(L"User", L"captain");
    key.SetString(L"Password", L"hunter2");
    key.SetString(L"Access Token", L"abc123");
    key.SetString(L"Licence Key", L"K-1");
    key.SetDword(L"Retries", 3);

    const std::wstring report = GetEnvironmentReport(file::CFileVersionInfo(nullptr), {}, {});
    const size_t header = report.find(L"Tests of qvx\n");
    const size_t time = report.find(L"System time ");
    const size_t deps = report.find(L"Dependency list for test_qvx\n");
    const size_t folders = report.find(L"Folder \"");
    const size_t registry = report.find(L"Registry HKEY_CURRENT_USER\\SOFTWARE\\Quarvane\\ImportEnc\n");
    const size_t hardware = report.find(L"Hardware description\n");
    ASSERT_NE(header, std::wstring::npos);
    ASSERT_NE(deps, std::wstring::npos) << std::string(report.begin(), report.end()).substr(0, 2000);
    ASSERT_NE(registry, std::wstring::npos);
    // npos is the largest size_t, so a time or folder section that was not found would fail
    // against the positions already known to exist.
    EXPECT_LT(header, time);
    EXPECT_LT(time, deps);
    EXPECT_LT(deps, folders);
    EXPECT_LT(folders, registry);
    EXPECT_LT(registry, hardware);
    EXPECT_NE(report.find(L"Elapsed     Private"), std::wstring::npos);
    EXPECT_NE(report.find(L"is writable\n"), std::wstring::npos);
    EXPECT_NE(report.find(L"User[REG_SZ] = captain"), std::wstring::npos);
    EXPECT_NE(report.find(L"Retries[REG_DWORD] = 0x00000003(3)"), std::wstring::npos);
    // The search covers the whole report, so a secret would be noticed in any section, not just in
    // the registry dump.
    EXPECT_EQ(report.find(L"hunter2"), std::wstring::npos);
    EXPECT_EQ(report.find(L"abc123"), std::wstring::npos);
    EXPECT_EQ(report.find(L"K-1"), std::wstring::npos);
    // The name and type stay visible. The mask has eight stars for the seven characters of
    // hunter2, so it does not give away the length.
    EXPECT_NE(report.find(L"Password[REG_SZ] = ********"), std::wstring::npos);
    // The writability probe leaves nothing behind.
    for (const auto& e : fs::recursive_directory_iterator(root))
        EXPECT_EQ(e.path().filename().string().rfind("Testing_for_writable_file", 0), std::string::npos);
}

TEST_F(EnvironmentReportTest, RegistryDumpForms)
{
    plat::reg::CKey key;
    // The values go into a subkey while the dump starts at its parent, which shows that the dump
    // descends and indents nested values.
    ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, L"Software\\Dump\\Sub", plat::reg::Access::All, key),
              plat::reg::Error::Success);
    // Forty bytes are the longest binary value printed in full; the forty-first brings the
    // trailing dots.
    key.SetBinary(L"B40", std::vector<uint8_t>(40, 0xAB));
    key.SetBinary(L"B41", std::vector<uint8_t>(41, 0x01));
    key.SetMultiString(L"M", {L"a", L"b"});
    const std::wstring dump = GetRegistryKeyReport(RegistryRoot::CurrentUser, L"Software\\Dump");
    EXPECT_EQ(dump.rfind(L"Registry HKEY_CURRENT_USER\\Software\\Dump\nSub[KEY]\n", 0), 0u) << dump;
    // Builds the expected text of 40 bytes: 20 groups of two bytes, each ABAB, with a blank
    // between groups but none after the last.
    std::wstring forty;
    for (int i = 0; i < 20; ++i)
        forty += std::wstring(L"ABAB") + (i < 19 ? L" " : L"");
    EXPECT_NE(dump.find(L"    B40[REG_BINARY] = " + forty + L"\n"), std::wstring::npos) << dump;
    EXPECT_NE(dump.find(L"B41[REG_BINARY] = 0101"), std::wstring::npos);
    EXPECT_NE(dump.find(L"...\n"), std::wstring::npos);
    EXPECT_NE(dump.find(L"M[REG_MULTI_SZ] = a\r\nb\r\n"), std::wstring::npos);

    // A key that can't be opened still yields a report: the heading, a line naming the key, and a
    // blank line at the end. The text after the key name is not compared.
    const std::wstring missing = GetRegistryKeyReport(RegistryRoot::LocalMachine, L"HARDWARE\\NONE");
    EXPECT_EQ(missing.rfind(L"Registry HKEY_LOCAL_MACHINE\\HARDWARE\\NONE\n<< Unable to open key >> HARDWARE\\NONE  ", 0), 0u);
    EXPECT_EQ(missing.substr(missing.size() - 2), L"\n\n");

    EXPECT_EQ(GetRegistryTypeName(4), L"REG_DWORD");
    EXPECT_EQ(GetRegistryTypeName(0), L"Unknown");
    struct Row { const wchar_t* name; bool secret; };
    // A name ending in Key with a capital K is secret, as in ApiKey, but Monkey and Keyboard are
    // not. HW_ID is matched in either case.
    const Row names[] = {{L"Password", true}, {L"ProxyPasswd", true}, {L"Access Token", true}, {L"Key", true},
                         {L"Licence Key", true}, {L"ApiKey", true}, {L"Monkey", false}, {L"Keyboard", false},
                         {L"Check Display Mode", false}, {L"HW_ID", true}, {L"hw_id", true}};
    for (const auto& r : names)
        EXPECT_EQ(IsSecretValueName(r.name), r.secret) << r.name;
}
