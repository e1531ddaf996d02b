#include <s57/CellUpdateLogAndCheckSettings.h>

#include <plat/Registry.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using s57::CCellUpdateLogAndCheckSettings;
using plat::reg::Access;
using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Hive;

namespace {

std::wstring Stored(const std::wstring& section, const std::wstring& name)
{
    CKey key;
    std::wstring text;
    if (CKey::Open(Hive::CurrentUser, L"Software\\Quarvane\\CheckSettingsTest\\" + section, Access::Read, key) !=
            Error::Success ||
        key.GetString(name, text) != Error::Success)
        return L"<absent>";
    return text;
}

} // namespace

TEST(CellUpdateLogAndCheckSettings, FromProfileReadsWritesBackAndRefusesValuesOutOfRange)
{
    // A hive of its own: other test processes run at the same time.
    std::string pattern = (fs::path(testing::TempDir()) / "qv_check_settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    const fs::path root = pattern;
    setenv("QV_REGISTRY_USER_DIR", root.c_str(), 1);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"CheckSettingsTest");
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Group", L"5"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Record Name", L"2"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Catalogue CRC", L"1"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Object Code", L"-1"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"Debug", L"Log Non-updates", L"1"));

    const CCellUpdateLogAndCheckSettings s = CCellUpdateLogAndCheckSettings::FromProfile();
    const CCellUpdateLogAndCheckSettings d = CCellUpdateLogAndCheckSettings::Defaults();
    const struct {
        CCellUpdateLogAndCheckSettings::ECheck check;
        int32_t expected;
        const wchar_t* stored;
    } rows[] = {
        {CCellUpdateLogAndCheckSettings::kGroup, 0, L"0"},          // 5 is out of range: the default
        {CCellUpdateLogAndCheckSettings::kRecordName, 2, L"2"},
        {CCellUpdateLogAndCheckSettings::kCatalogueCrc, 1, L"1"},
        {CCellUpdateLogAndCheckSettings::kObjectCode, 1, L"1"},     // -1 is out of range
        {CCellUpdateLogAndCheckSettings::kFeatureGeometry, 1, L"1"}, // absent: the default, written back
        {CCellUpdateLogAndCheckSettings::kUnitsDepthMeasurement, 0, L"0"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s.Action(r.check), r.expected) << r.check;
        EXPECT_EQ(Stored(L"S57 Data Validity Checks", CCellUpdateLogAndCheckSettings::GetCheckName(r.check)), r.stored)
            << r.check;
    }
    for (int i = 0; i < CCellUpdateLogAndCheckSettings::kCheckCount; ++i) {
        const auto check = static_cast<CCellUpdateLogAndCheckSettings::ECheck>(i);
        EXPECT_NE(Stored(L"S57 Data Validity Checks", CCellUpdateLogAndCheckSettings::GetCheckName(check)), L"<absent>");
        if (check != CCellUpdateLogAndCheckSettings::kRecordName &&
            check != CCellUpdateLogAndCheckSettings::kCatalogueCrc) {
            EXPECT_EQ(s.Action(check), d.Action(check)) << i;
        }
    }
    EXPECT_EQ(s.m_logNonUpdates, 1);
    EXPECT_EQ(s.m_logTechnical, 0);
    for (const wchar_t* flag : {L"Log Technical", L"Log Timings", L"Log Edge Filtering", L"Log Non-updates"})
        EXPECT_NE(Stored(L"Debug", flag), L"<absent>");
    EXPECT_EQ(Stored(L"Debug", L"Log Timings"), L"0");

    qvx::SetApplicationRegistryKey(L"");
    unsetenv("QV_REGISTRY_USER_DIR");
    fs::remove_all(root);
}
