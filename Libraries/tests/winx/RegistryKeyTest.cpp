/*
 * Checks the helpers that create, open and read registry keys, which report failure by a closed
 * key or a false result. One test covers access rights and key names, the other reads text values
 * stored in regular and irregular forms. The fixture's registry folder lives as long as one test,
 * so each test writes the values it needs.
 */
#include <winx/RegistryKey.h>

#include "../qvx/RegistryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using plat::reg::Access;
using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Hive;
using plat::reg::Type;

class RegistryKey : public testing::Test {
protected:
    CRegistryFolder m_registry;
};

TEST_F(RegistryKey, CreatesOrOpensOrGoesWithout)
{
    CKey created = winx::CreateRegistryKey(Hive::CurrentUser, L"Software\\Quarvane\\Test");
    ASSERT_TRUE(created.IsOpen());
    EXPECT_EQ(created.SetString(L"Name", L"value"), Error::Success);  // opened for all access

    // One call makes the whole path, including the Child level that did not exist.
    CKey child = winx::CreateRegistryKey(created, L"Child\\Grandchild");
    ASSERT_TRUE(child.IsOpen());
    // Key names are found without regard to case.
    EXPECT_TRUE(winx::OpenRegistryKey(Hive::CurrentUser, L"software\\quarvane\\test\\child\\GRANDCHILD").IsOpen());
    EXPECT_TRUE(winx::OpenRegistryKey(created, L"Child").IsOpen());
    EXPECT_FALSE(winx::OpenRegistryKey(Hive::CurrentUser, L"Software\\Quarvane\\Missing").IsOpen());

    // A key that is opened, not created, is for reading: the same write that succeeded above is
    // denied here.
    CKey readOnly = winx::OpenRegistryKey(Hive::CurrentUser, L"Software\\Quarvane\\Test");
    ASSERT_TRUE(readOnly.IsOpen());
    EXPECT_EQ(readOnly.SetString(L"Name", L"other"), Error::AccessDenied);

    // /dev/null is a device and not a folder, so nothing can be created below it, whatever rights
    // the test runs with.
    setenv("QV_REGISTRY_MACHINE_DIR", "/dev/null/machine", 1);
    EXPECT_FALSE(winx::CreateRegistryKey(Hive::LocalMachine, L"SOFTWARE\\Quarvane").IsOpen());
}

TEST_F(RegistryKey, ReadsTextValuesAsStored)
{
    CKey key = winx::CreateRegistryKey(Hive::CurrentUser, L"Software\\Quarvane\\Test");
    ASSERT_TRUE(key.IsOpen());
    ASSERT_EQ(key.SetString(L"Text", L"a,b"), Error::Success);
    ASSERT_EQ(key.SetString(L"Expand", L"$HOME/x %TEMP%", Type::ExpandSz), Error::Success);
    ASSERT_EQ(key.SetString(L"Empty", L""), Error::Success);
    // The array is 12 bytes: ab, the inner zero, cd and the closing zero. Reading must stop at the
    // inner zero and give ab.
    const char16_t withZero[] = u"ab\0cd";
    ASSERT_EQ(key.SetValue(L"Zero", Type::Sz, withZero, sizeof withZero), Error::Success);
    // Six bytes are three 16-bit characters with no room for a terminating zero.
    ASSERT_EQ(key.SetValue(L"NoZero", Type::Sz, u"xyz", 6), Error::Success);
    // Three bytes are one whole character and half of the next, so the text read is x.
    ASSERT_EQ(key.SetValue(L"Odd", Type::Sz, u"xy", 3), Error::Success);
    // A single byte holds no whole character, which counts as a failure and not as an empty text.
    ASSERT_EQ(key.SetValue(L"OneByte", Type::Sz, "x", 1), Error::Success);
    ASSERT_EQ(key.SetDword(L"Dword", 5), Error::Success);

    struct Row {
        const wchar_t* name;
        bool ok;
        std::wstring text;
    };
    const Row rows[] = {
        {L"Text", true, L"a,b"},
        {L"Expand", true, L"$HOME/x %TEMP%"},
        {L"Empty", true, L""},        // the terminating zero alone
        {L"Zero", true, L"ab"},
        {L"NoZero", true, L"xyz"},    // stored without its terminating zero
        {L"Odd", true, L"x"},         // a half character is no character
        {L"OneByte", false, L""},
        {L"Dword", false, L""},
        {L"Missing", false, L""},
    };
    for (const Row& row : rows) {
        // The old content shows that a failed read clears the text, so a caller that ignores the
        // result does not go on with a former value.
        std::wstring text = L"stale";
        EXPECT_EQ(winx::ReadRegistryText(key, row.name, text), row.ok) << testing::PrintToString(std::wstring(row.name));
        EXPECT_EQ(text, row.text) << testing::PrintToString(std::wstring(row.name));
    }
    std::wstring text = L"stale";
    EXPECT_FALSE(winx::ReadRegistryText(CKey(), L"Text", text));
    EXPECT_EQ(text, L"");
}

} // namespace
