/*
 * Checks settings kept as text in sections of the user's registry profile, the variant for debug
 * switches, and the one that can keep its sections in a shared map in memory. The fixture sets the
 * application key that section paths are built on, and Stored looks into the registry without the
 * profile classes. A written value waits until another entry is selected, Flush is called or the
 * profile is destroyed, which is why many tests close a scope before they look.
 */
#include <qvx/AppRegistry.h>
#include <qvx/ProfileMapOrPrivate.h>
#include <qvx/ProfilePrivate.h>
#include <qvx/ProfilePrivateDebug.h>

#include "HelperProcess.h"
#include "RegistryFolder.h"

#include <plat/Registry.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using plat::reg::Access;
using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Hive;

class ProfilePrivate : public testing::Test {
protected:
    // The application key is shared by the whole process, so the destructor clears it again for
    // the tests that follow.
    ProfilePrivate() { qvx::SetApplicationRegistryKey(L"Quarvane", L"SettingsTest"); }
    ~ProfilePrivate() override { qvx::SetApplicationRegistryKey(L""); }

    // The stored text of a value of the application's per-user profile, as
    // the registry holds it; "<absent>" when it has none.
    static std::wstring Stored(const std::wstring& section, const std::wstring& name)
    {
        CKey key;
        std::wstring text;
        // The value is asked for only if the key could be opened. A missing section and a missing
        // value give the same answer.
        if (CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\SettingsTest\\" + section, Access::Read, key) !=
                Error::Success ||
            key.GetString(name, text) != Error::Success)
            return L"<absent>";
        return text;
    }

    CRegistryFolder m_registry;
};

TEST_F(ProfilePrivate, KeepsASectionOfTheUsersProfile)
{
    {
        qvx::CProfilePrivate settings(L"Settings");
        settings.SetString(L"Import Folder", L"/data/My Charts");
        // Selecting Count flushes Import Folder, while Count itself waits for the end of the
        // scope.
        settings.SetInt(L"Count", 12);
        // Written through at each flush: the first value is there already.
        EXPECT_EQ(Stored(L"Settings", L"Import Folder"), L"/data/My Charts");
        EXPECT_EQ(Stored(L"Settings", L"Count"), L"<absent>");
    }
    EXPECT_EQ(Stored(L"Settings", L"Count"), L"12");

    qvx::CProfilePrivate settings(L"settings");  // sections are keys: case does not matter
    EXPECT_EQ(settings.GetString(L"import folder", L"", false), L"/data/My Charts");
    EXPECT_EQ(settings.GetInt(L"Count", 0, false), 12);
}

TEST_F(ProfilePrivate, DebugSwitchesShowUpWhenWrittenBack)
{
    {
        qvx::CProfilePrivateDebug debug;
        // The last argument asks for write-back: the default true is stored as 1, so the switch
        // can be found and changed in the registry. The next call passes false and leaves no
        // trace.
        EXPECT_TRUE(debug.GetBool(L"Check Display Mode", true, true));
        EXPECT_FALSE(debug.GetBool(L"Log Technical", false, false));
    }
    EXPECT_EQ(Stored(L"Debug", L"Check Display Mode"), L"1");
    EXPECT_EQ(Stored(L"Debug", L"Log Technical"), L"<absent>");

    // A user switches a check off; the program then reads false.
    {
        qvx::CProfilePrivate debug(L"Debug");
        debug.SetBool(L"Check Display Mode", false);
    }
    qvx::CProfilePrivateDebug debug;
    // The stored value wins over the default of true, and so writing back does not switch the
    // check on again.
    EXPECT_FALSE(debug.GetBool(L"Check Display Mode", true, true));
}

TEST_F(ProfilePrivate, WithoutARegistryKeyWordTheProfileIsEmpty)
{
    // Takes back the key the fixture has set. Stored still looks under the fixture's path and
    // shows that nothing was written there.
    qvx::SetApplicationRegistryKey(L"");
    {
        qvx::CProfilePrivate settings(L"Settings");
        settings.SetString(L"Name", L"value");
    }
    EXPECT_EQ(Stored(L"Settings", L"Name"), L"<absent>");
    qvx::CProfilePrivate settings(L"Settings");
    EXPECT_EQ(settings.GetString(L"Name", L"default", false), L"default");
}

TEST_F(ProfilePrivate, MapOrPrivateSharesSectionsInMemory)
{
    auto sections = std::make_shared<qvx::CProfileMapOrPrivate::CMapOfSections>();
    qvx::CProfileMapOrPrivate writer(sections, L"Print");
    // Section names are compared without regard to case, so both profiles work on one section and
    // the map has a single element.
    qvx::CProfileMapOrPrivate reader(sections, L"PRINT");
    EXPECT_EQ(sections->size(), 1u);

    writer.SelectEntry(L"Page");
    writer << 10 << 20 << 2.5;
    EXPECT_EQ(reader.GetString(L"page", L"none", false), L"none");  // not flushed yet
    writer.Flush();
    reader.SelectEntry(L"PAGE");
    int left = 0, top = 0;
    double scale = 0;
    reader >> left >> top >> scale;
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(scale, 2.5);

    writer.SetString(L"Item10", L"ten");
    writer.SetString(L"Item2", L"two");
    writer.SetString(L"item1", L"one");
    writer.Flush();
    std::vector<std::wstring> names;
    for (const auto& entry : *(*sections)[L"print"])
        names.push_back(entry.first);
    // Names are ordered without regard to case and with their digits compared as numbers: Item2
    // comes before Item10, which a plain comparison by character would put first.
    const std::vector<std::wstring> expected = {L"item1", L"Item2", L"Item10", L"Page"};
    EXPECT_EQ(names, expected);

    // Nothing reached the registry.
    EXPECT_EQ(Stored(L"Print", L"Page"), L"<absent>");

    // The section map stays alive with its profiles.
    auto entries = (*sections)[L"Print"];
    sections.reset();
    writer.SetString(L"Late", L"x");
    writer.Flush();
    EXPECT_EQ(entries->at(L"Late"), L"x");
}

TEST_F(ProfilePrivate, MapOrPrivateWithoutAMapIsThePrivateProfile)
{
    {
        // With a null map the same class writes to the registry.
        qvx::CProfileMapOrPrivate profile(nullptr, L"Print");
        profile.SelectEntry(L"Page");
        profile << 1 << 2;
    }
    EXPECT_EQ(Stored(L"Print", L"Page"), L"1,2");
    qvx::CProfilePrivate same(L"Print");
    // GetString reads only the first item of the stored "1,2".
    EXPECT_EQ(same.GetString(L"Page", L"", false), L"1");
}

TEST_F(ProfilePrivate, SettingsWrittenByOneProcessAreReadByAnother)
{
    {
        qvx::CProfilePrivate settings(L"Settings");
        settings.SetString(L"Folder", L"/data/My Charts, \"quoted\" ?");
        settings.SetInt(L"Count", -42);
        settings.SetBool(L"Flag", true);
        settings.SetDouble(L"Scale", 0.1);
        // The scope's end flushes this and the last value, so everything is stored before the
        // helper process starts.
        settings.SetDouble(L"Nothing", std::numeric_limits<double>::quiet_NaN());
        settings.SetString(L"Name", L"Kartenzeichen \u00e4\u00f6\u00fc \u6d77\u56f3");
    }
    // The letter before each colon picks how the helper reads the entry: as string, integer, bool
    // or double, or with v as the raw stored text.
    const CHelperResult result = RunHelper({"read", "SettingsTest", "Settings", "s:Folder", "i:Count", "b:Flag",
                                            "d:Scale", "d:Nothing", "s:Name", "s:Missing", "v:Folder"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto values = result.Values();
    EXPECT_EQ(values["s:Folder"], "/data/My Charts, \"quoted\" ?");
    // The comma and quotes in the text make it a quoted item. Inside it, a question mark stands
    // before each quote and each question mark.
    EXPECT_EQ(values["v:Folder"], "\"/data/My Charts, ?\"quoted?\" ??\"");  // the raw text, as stored
    EXPECT_EQ(values["i:Count"], "-42");
    EXPECT_EQ(values["b:Flag"], "true");
    EXPECT_EQ(values["d:Scale"], "0.100000000000000006");
    EXPECT_EQ(values["d:Nothing"], "NAN");
    EXPECT_EQ(values["s:Name"], "Kartenzeichen \xc3\xa4\xc3\xb6\xc3\xbc \xe6\xb5\xb7\xe5\x9b\xb3");
    EXPECT_EQ(values["s:Missing"], "<default>");

    // The other way round: the helper writes, this process reads.
    const CHelperResult written = RunHelper({"write", "SettingsTest", "Settings", "Remote", "a,\"b\""});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    qvx::CProfilePrivate settings(L"Settings");
    // The text comes back whole although it has a comma, so the helper stored it as one quoted
    // item; unquoted it would end at "a".
    EXPECT_EQ(settings.GetString(L"Remote", L"", false), L"a,\"b\"");
    EXPECT_EQ(settings.GetString(L"Folder", L"", false), L"/data/My Charts, \"quoted\" ?");
}

} // namespace
