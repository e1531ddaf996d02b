/*
 * Checks profiles that keep their values under a given registry key, and the one for a subkey of
 * the application's machine-wide key. The tests prepare and inspect the registry through CKey, so
 * stored type and text are seen apart from the profile's own reading. They cover pending and
 * flushed values, values of other types, a key that cannot be made, and a key that can only be
 * read. The application key is set only where the machine profile needs it, and cleared
 * afterwards.
 */
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfileRegistryKey.h>

#include "HelperProcess.h"
#include "RegistryFolder.h"

#include <plat/Registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <string>

namespace {

using plat::reg::Access;
using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Hive;
using plat::reg::Type;
using qvx::CProfileRegistryKey;

const wchar_t KEY[] = L"Software\\Quarvane\\SettingsTest\\Section";

class ProfileRegistry : public testing::Test {
protected:
    CRegistryFolder m_registry;
};

TEST_F(ProfileRegistry, CreatesTheKeyAndStoresWrittenBackValuesAsTextOnDestruction)
{
    {
        CProfileRegistryKey profile(Hive::CurrentUser, KEY);
        ASSERT_TRUE(profile.HasKey());
        // This second handle sees what has reached the registry while the profile still holds a
        // pending value.
        CKey key;
        ASSERT_EQ(CKey::Open(Hive::CurrentUser, KEY, Access::Read, key), Error::Success);

        EXPECT_EQ(profile.GetString(L"Folder", L"/data/My Charts, \"new\"", true), L"/data/My Charts, \"new\"");
        EXPECT_EQ(profile.GetDouble(L"Scale", 0.1, true), 0.1);
        // The text of Scale is pending until another entry is selected or
        // the store goes; Folder was flushed by the selection of Scale.
        std::wstring text;
        EXPECT_EQ(key.GetString(L"Folder", text), Error::Success);
        EXPECT_EQ(text, L"\"/data/My Charts, ?\"new?\"\"");
        EXPECT_EQ(key.GetString(L"Scale", text), Error::FileNotFound);
    }
    CKey key;
    ASSERT_EQ(CKey::Open(Hive::CurrentUser, KEY, Access::Read, key), Error::Success);
    Type type = Type::None;
    std::vector<uint8_t> data;
    ASSERT_EQ(key.QueryValue(L"Scale", type, data), Error::Success);
    // A number is stored as text too, not in a binary form.
    EXPECT_EQ(type, Type::Sz);
    std::wstring text;
    ASSERT_EQ(key.GetString(L"Scale", text), Error::Success);
    EXPECT_EQ(text, L"0.100000000000000006");

    // A second store on the same key reads what the first one wrote.
    CProfileRegistryKey again(Hive::CurrentUser, KEY);
    EXPECT_EQ(again.GetString(L"Folder", L"", false), L"/data/My Charts, \"new\"");
    EXPECT_EQ(again.GetDouble(L"Scale", 0, false), 0.1);
}

TEST_F(ProfileRegistry, ReadsOnlyTextValuesAndStopsAtAZeroCharacter)
{
    {
        CKey key;
        ASSERT_EQ(CKey::Create(Hive::CurrentUser, KEY, Access::All, key), Error::Success);
        ASSERT_EQ(key.SetDword(L"Dword", 7), Error::Success);
        ASSERT_EQ(key.SetString(L"Expand", L"%HOME%/charts", Type::ExpandSz), Error::Success);
        // The array holds six UTF-16 units, a closing zero included, and sizeof passes all 12
        // bytes. Reading ends at the first zero and gives "ab".
        const char16_t withZero[] = u"ab\0cd";
        ASSERT_EQ(key.SetValue(L"Zero", Type::Sz, withZero, sizeof withZero), Error::Success);
        // One byte is only half a UTF-16 unit, so the value holds no text and reads as absent.
        ASSERT_EQ(key.SetValue(L"OneByte", Type::Sz, "x", 1), Error::Success);
        // These bytes would spell "42" in UTF-16, yet the value reads as absent: the type decides,
        // not the content.
        ASSERT_EQ(key.SetBinary(L"Binary", {'4', 0, '2', 0, 0, 0}), Error::Success);
        ASSERT_EQ(key.SetMultiString(L"Multi", {L"one", L"two"}), Error::Success);
    }
    CProfileRegistryKey profile(Hive::CurrentUser, KEY);
    EXPECT_EQ(profile.GetInt(L"Dword", -1, false), -1);               // another type reads as absent
    EXPECT_EQ(profile.GetString(L"Expand", L"", false), L"%HOME%/charts"); // not expanded
    EXPECT_EQ(profile.GetString(L"Zero", L"", false), L"ab");
    EXPECT_EQ(profile.GetString(L"OneByte", L"absent", false), L"absent");
    EXPECT_EQ(profile.GetInt(L"Binary", -1, false), -1);
    EXPECT_EQ(profile.GetString(L"Multi", L"absent", false), L"absent");
    EXPECT_EQ(profile.GetString(L"Missing", L"absent", false), L"absent");
}

TEST_F(ProfileRegistry, WithoutAKeyReadsDefaultsAndDropsWrites)
{
    // A machine hive whose folder cannot be made: neither creating nor
    // opening the key works.
    setenv("QV_REGISTRY_MACHINE_DIR", "/dev/null/machine", 1);
    {
        CProfileRegistryKey profile(Hive::LocalMachine, L"SOFTWARE\\Quarvane\\SettingsTest");
        EXPECT_FALSE(profile.HasKey());
        EXPECT_EQ(profile.GetString(L"Title", L"default", true), L"default");
        EXPECT_EQ(profile.GetInt(L"Count", 3, true), 3);
        // Without a key this write is dropped silently. The second profile below shows the loss,
        // as it gets its own default.
        profile.SetString(L"Other", L"lost");
    }
    CProfileRegistryKey again(Hive::LocalMachine, L"SOFTWARE\\Quarvane\\SettingsTest");
    EXPECT_EQ(again.GetString(L"Other", L"still default", false), L"still default");
}

TEST_F(ProfileRegistry, LocalMachineAddressesASubKeyOfTheMachineKey)
{
    // These two words and the profile's subkey give SOFTWARE\Quarvane\ImportBsb\custom, the key
    // prepared next.
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    {
        CKey key;
        ASSERT_EQ(CKey::Create(Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportBsb\\custom", Access::All, key),
                  Error::Success);
        ASSERT_EQ(key.SetString(L"ShowSchemaWarning", L"0"), Error::Success);
    }
    {
        qvx::CProfileLocalMachine custom(L"custom");
        // The stored "0" overrules the default of true.
        EXPECT_FALSE(custom.GetBool(L"ShowSchemaWarning", true, false));
        custom.SetDouble(L"Shift", -12.5);
    }
    CKey key;
    // The path is spelled in a different case on purpose, as key names are found without regard to
    // case.
    ASSERT_EQ(CKey::Open(Hive::LocalMachine, L"Software\\quarvane\\importbsb\\CUSTOM", Access::Read, key),
              Error::Success);
    std::wstring text;
    EXPECT_EQ(key.GetString(L"Shift", text), Error::Success);
    EXPECT_EQ(text, L"-12.5");
    qvx::SetApplicationRegistryKey(L"");
}

// The installation's settings as an ordinary user finds them: readable, not
// writable. The helper process reads and writes them as that user (the
// superuser, as in CI, makes it nobody first).
TEST_F(ProfileRegistry, LocalMachineWithoutWriteRightsReadsAndLosesWrites)
{
    {
        CKey key;
        ASSERT_EQ(CKey::Create(Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ImportBsb\\custom", Access::All, key),
                  Error::Success);
        ASSERT_EQ(key.SetString(L"ShowSchemaWarning", L"0"), Error::Success);
    }
    namespace fs = std::filesystem;
    const fs::path machine = m_registry.Folder() + "/machine";
    // Folders keep the execute bit, without which the other user could not enter them. The
    // iterator does not visit its starting folder, so that one is changed separately below.
    for (const auto& entry : fs::recursive_directory_iterator(machine))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0555) : fs::perms(0444));
    fs::permissions(machine, fs::perms(0555));
    // The folder above must be open to the other user as well, or the helper could not get to the
    // machine hive at all.
    fs::permissions(m_registry.Folder(), fs::perms(0755));
    const CHelperResult result = RunHelper({"machine", "ImportBsb", "custom"});
    // The owner's rights come back before the result is checked, because a failing ASSERT_EQ
    // leaves the test at once and the folder would stay unwritable.
    for (const auto& entry : fs::recursive_directory_iterator(machine))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(machine, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The helper has its key and reads the prepared setting, but New, which it tried to write, is
    // absent. The read below confirms this from the present process.
    const std::map<std::string, std::string> expected = {{"key", "yes"}, {"ShowSchemaWarning", "false"}, {"New", "absent"}};
    EXPECT_EQ(result.Values(), expected);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    EXPECT_EQ(qvx::CProfileLocalMachine(L"custom").GetString(L"New", L"absent", false), L"absent");
    qvx::SetApplicationRegistryKey(L"");
}

} // namespace
