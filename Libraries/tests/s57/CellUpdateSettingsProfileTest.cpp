#include <s57/CellUpdateLogAndCheckSettings.h>

#include <qvtest/s57/RecordingLogger.h>

#include <env/Exception.h>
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

// The 21 checks in their order, with the names they are stored under and
// their defaults; every flag starts off.
TEST(CellUpdateLogAndCheckSettings, TheTwentyOneChecksInOrderWithTheirDefaults)
{
    using S = CCellUpdateLogAndCheckSettings;
    // Names in check order, '|' after each, and the default actions.
    const std::wstring names =
        L"Record Name|Intended Useage|Application Profile|Lexical Level ATTF|Lexical Level NATF|"
        L"Data Structure Type|Cartographical Record Count|Face Record Count|Horizontal Geodetic Datum|"
        L"Units Depth Measurement|Units Height Measurement|Units Positional Accuracy|Coordinate Units|"
        L"3D (Sounding) Multiplication Factor|Update Instruction|Geometric Primitive|Object Code|Group|"
        L"Catalogue CRC|Edge Geometry|Feature Geometry|";
    const std::string defaults = "111111111000111110211";
    ASSERT_EQ(defaults.size(), size_t(S::kCheckCount));
    const S d = S::Defaults();
    size_t from = 0;
    for (int i = 0; i < S::kCheckCount; ++i) {
        const auto check = static_cast<S::ECheck>(i);
        const size_t bar = names.find(L'|', from);
        ASSERT_NE(bar, std::wstring::npos);
        EXPECT_EQ(S::GetCheckName(check), names.substr(from, bar - from)) << i + 1;
        from = bar + 1;
        EXPECT_EQ(d.Action(check), defaults[size_t(i)] - '0') << i + 1;
        EXPECT_EQ(S::GetDefaultAction(check), defaults[size_t(i)] - '0') << i + 1;
    }
    EXPECT_EQ(from, names.size());
    EXPECT_EQ(d.m_logTechnical + d.m_logTimings + d.m_logEdgeFiltering + d.m_logNonUpdates, 0);
    // A copy is independent of its source.
    S copy = d;
    copy.SetAction(S::kGroup, 2);
    EXPECT_EQ(d.Action(S::kGroup), 0);
}

// Action 1 logs problem and detail as one message to the run log, 2 throws
// from line 104, anything else (0, 7, -1) does nothing.
TEST(CellUpdateLogAndCheckSettings, CheckResultByAction)
{
    for (const int32_t action : {0, 1, 2, 3, 7, -1}) {
        s57test::CRecordingLogger log;
        try {
            s57::CheckCellUpdateResult(action, L"CRC check failed for A.000", L"expected(00000001) actual(00000002)",
                                       log);
            EXPECT_NE(action, 2);
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(action, 2);
            EXPECT_EQ(e.GetProblem(), L"CRC check failed for A.000");
            EXPECT_EQ(e.GetDetail(), L"expected(00000001) actual(00000002)");
            EXPECT_EQ(e.GetSourceFile(), L"CellUpdateLogAndCheckSettings");
            EXPECT_EQ(e.GetSourceLine(), 104);
        }
        const std::vector<std::wstring> expected =
            action == 1 ? std::vector<std::wstring>{L"1:CRC check failed for A.000expected(00000001) actual(00000002)"}
                        : std::vector<std::wstring>{};
        EXPECT_EQ(log.lines, expected) << action;
    }
}
