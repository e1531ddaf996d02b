/*
 * Exercises the per-check actions and log flags of an import's settings: their defaults, their
 * round trip through a user registry hive, and what a failed check does for a given action. The
 * two tests that touch the registry first build a hive in a fresh temporary directory, then write
 * values, read the settings with FromProfile, and compare the result with what the hive now holds.
 * That order matters, because FromProfile also stores values that are absent or out of range. The
 * remaining tests need no hive, as they work on the built-in defaults and on an action passed in
 * directly.
 */
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <qvtest/s57/RecordingLogger.h>

#include <env/Exception.h>
#include <plat/Registry.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using s57::CCellUpdateLogAndCheckSettings;
using plat::reg::Access;
using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Hive;

namespace {

// Shared by the hive fixture, which sets it, and Stored, which builds its path from it, so both
// address the same application key.
std::wstring g_checkSettingsApplication = L"CheckSettingsTest";

// Reads the value through the registry classes rather than the settings class, so a test sees what
// was really written. A key that can't be opened and a value that isn't there both give
// "<absent>".
std::wstring Stored(const std::wstring& section, const std::wstring& name)
{
    CKey key;
    std::wstring text;
    const std::wstring path = L"Software\\Quarvane\\" + g_checkSettingsApplication + L"\\" + section;
    if (CKey::Open(Hive::CurrentUser, path, Access::Read, key) != Error::Success ||
        key.GetString(name, text) != Error::Success)
        return L"<absent>";
    return text;
}

// A user hive of the test's own (other test processes run at the same time)
// and the application key the settings are read under.
struct SCheckSettingsHive {
    fs::path root;
    explicit SCheckSettingsHive(const wchar_t* application)
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a modifiable string;
        // afterwards it holds the name of the directory created.
        std::string pattern = (fs::path(testing::TempDir()) / "qv_check_settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << pattern;
        root = pattern;
        // The environment belongs to the whole process, so only one of these fixtures can be alive
        // at a time.
        setenv("QV_REGISTRY_USER_DIR", root.c_str(), 1);
        g_checkSettingsApplication = application;
        qvx::SetApplicationRegistryKey(L"Quarvane", g_checkSettingsApplication);
    }
    ~SCheckSettingsHive()
    {
        // Undone in the order it was set up to be used: the application key is reset while the
        // variable still names the directory, and the directory goes last.
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        fs::remove_all(root);
    }
};

} // namespace

TEST(CellUpdateLogAndCheckSettings, FromProfileReadsWritesBackAndRefusesValuesOutOfRange)
{
    const SCheckSettingsHive hive(L"CheckSettingsTest");
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Group", L"5"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Record Name", L"2"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Catalogue CRC", L"1"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Object Code", L"-1"));
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"Debug", L"Log Non-updates", L"1"));

    // Has to run before the Stored checks below, since this read is what puts defaults into the
    // hive for absent or refused values.
    const CCellUpdateLogAndCheckSettings s = CCellUpdateLogAndCheckSettings::FromProfile();
    const CCellUpdateLogAndCheckSettings d = CCellUpdateLogAndCheckSettings::Defaults();
    // Both sides are checked for each row: the action in memory and the text in the hive. Group,
    // for example, was stored as 5, so it must read as 0 and the hive must now say 0 too.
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
            // The two checks left out were stored with valid values unlike their defaults: 2
            // against 1 for Record Name, 1 against 2 for Catalogue CRC. Group and Object Code stay
            // in, because their refused values fall back to the default.
            EXPECT_EQ(s.Action(check), d.Action(check)) << i;
        }
    }
    EXPECT_EQ(s.m_logNonUpdates, 1);
    EXPECT_EQ(s.m_logTechnical, 0);
    for (const wchar_t* flag : {L"Log Technical", L"Log Timings", L"Log Edge Filtering", L"Log Non-updates"})
        EXPECT_NE(Stored(L"Debug", flag), L"<absent>");
    EXPECT_EQ(Stored(L"Debug", L"Log Timings"), L"0");
}

std::string HiveBytes(const fs::path& file)
{
    // A file that can't be opened gives an empty string, which is why the caller asserts that its
    // first snapshot isn't empty.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every import reads the settings: once they are stored, reading them again
// writes nothing, and the hive's write-ahead log is empty once the hive is
// closed, over 100 runs.
TEST(CellUpdateLogAndCheckSettings, ReadingThemAgainLeavesTheHiveAsItIs)
{
    const SCheckSettingsHive hive(L"CheckSettingsFlatTest");
    const fs::path& root = hive.root;
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Group", L"2"));
    // This first read fills in the values that are still absent, so the snapshot must be taken
    // after it; otherwise the first pass of the loop would change the file.
    EXPECT_EQ(CCellUpdateLogAndCheckSettings::FromProfile().Action(CCellUpdateLogAndCheckSettings::kGroup), 2);
    const std::string stored = HiveBytes(root / "hkcu.db");
    ASSERT_FALSE(stored.empty());
    for (int run = 0; run < 100; ++run) {
        const CCellUpdateLogAndCheckSettings again = CCellUpdateLogAndCheckSettings::FromProfile();
        ASSERT_EQ(again.Action(CCellUpdateLogAndCheckSettings::kGroup), 2);
        std::error_code ec;
        // With an error code, file_size returns the largest value instead of throwing, so a
        // missing log file fails here just as one with content does.
        ASSERT_EQ(fs::file_size(root / "hkcu.db-wal", ec), 0u) << run;
        ASSERT_EQ(HiveBytes(root / "hkcu.db"), stored) << run;
    }
    // A changed value is still written.
    ASSERT_TRUE(qvx::WriteApplicationProfileString(L"S57 Data Validity Checks", L"Group", L"1"));
    EXPECT_EQ(CCellUpdateLogAndCheckSettings::FromProfile().Action(CCellUpdateLogAndCheckSettings::kGroup), 1);
    EXPECT_EQ(Stored(L"S57 Data Validity Checks", L"Group"), L"1");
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
    // Guards the indexing of the string in the loop below.
    ASSERT_EQ(defaults.size(), size_t(S::kCheckCount));
    const S d = S::Defaults();
    size_t from = 0;
    for (int i = 0; i < S::kCheckCount; ++i) {
        const auto check = static_cast<S::ECheck>(i);
        // Cuts one name per pass: the first bar is at 11, giving "Record Name", and the next
        // search starts at 12.
        const size_t bar = names.find(L'|', from);
        ASSERT_NE(bar, std::wstring::npos);
        EXPECT_EQ(S::GetCheckName(check), names.substr(from, bar - from)) << i + 1;
        from = bar + 1;
        EXPECT_EQ(d.Action(check), defaults[size_t(i)] - '0') << i + 1;
        EXPECT_EQ(S::GetDefaultAction(check), defaults[size_t(i)] - '0') << i + 1;
    }
    // Every character was consumed, so the list holds no name beyond the last check.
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
            // Reached only when the call returned normally, so action 2 fails here if it doesn't
            // throw.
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
        // Compared after the handler as well, so action 2 must throw without logging anything. For
        // action 1 the problem and detail are joined with nothing between them.
        EXPECT_EQ(log.lines, expected) << action;
    }
}
