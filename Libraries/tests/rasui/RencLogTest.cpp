/*
 * Checks the daily log files of a chart store: their names, their exact text, when they are
 * created or removed, and who may write to them. The fixture replaces the log's clock with one
 * that reads g_now, so a test moves time by assigning to it between outputs. CListOf stands in for
 * the chart list and counts how often it is asked. The last test goes one level up, where
 * CRencLogs connects a run log and a technical log to the logger's destinations 1 and 2.
 */
#include <rasui/RencLog.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>

#include "../ras/RasTestSupport.h"

namespace {

using rasui::CRencLog;

// Read anew at every clock call. It is a global because the clock function captures nothing.
pvc::CDateTime g_now;

// The log prints these hours unchanged: 13:02:03 appears as 1:02:03 PM.
pvc::CDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return pvc::CDateTime::FromUtcFields(year, month, day, hour, minute, second);
}

// The log takes ownership of the list object, so a test cannot ask it anything later. The call
// count is therefore static and outlives the object.
class CListOf : public CRencLog::CChartList {
public:
    explicit CListOf(std::vector<std::wstring> lines) : m_lines(std::move(lines)) {}
    void GetLines(std::vector<std::wstring>& lines) override
    {
        ++calls;
        // Appends, leaving lines that are already in the vector alone.
        lines.insert(lines.end(), m_lines.begin(), m_lines.end());
    }
    static inline int calls = 0;

private:
    std::vector<std::wstring> m_lines;
};

class RencLogTest : public ::testing::Test {
protected:
    // Both the clock and the call count are shared by all tests in the program, so they are set
    // afresh before each one.
    void SetUp() override
    {
        g_now = At(2026, 12, 17, 13, 2, 3);
        CRencLog::SetClock([] { return g_now; });
        CListOf::calls = 0;
    }
    void TearDown() override { CRencLog::SetClock(nullptr); }

    // Reads raw bytes, so the \r\n line ends are compared as they stand in the file.
    std::string Content(const std::string& name) const
    {
        const auto bytes = rastest::ReadAllBytes(m_folder.Utf8("LogBSB/" + name));
        return std::string(bytes.begin(), bytes.end());
    }
    file::CFolderName Folder() const { return m_folder.Wide("LogBSB/"); }
    static std::unique_ptr<CRencLog::CChartList> Charts()
    {
        return std::make_unique<CListOf>(std::vector<std::wstring> {L"Charts in store: 2", L"US5CA52M"});
    }

    // Weekday and month names and the 12-hour time depend on the locale, so it is fixed for the
    // life of the fixture.
    plat::locale::CScopedLocale m_locale {plat::locale::EnglishUS()};
    rastest::CTempFolder m_folder;
};

TEST_F(RencLogTest, ARunThatLogsNothingLeavesNoFile)
{
    {
        // The file exists as soon as the log is constructed and is removed by the destructor if
        // nothing was output. The chart list is not asked for in such a run, so it must be fetched
        // by the first output rather than by the constructor.
        CRencLog log(Folder(), Charts());
        EXPECT_EQ(log.GetPath(), m_folder.Wide("LogBSB/2026-12-17.log"));
        EXPECT_TRUE(std::filesystem::exists(m_folder.Utf8("LogBSB/2026-12-17.log")));
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Utf8("LogBSB"))) << "the log folder was created";
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("LogBSB/2026-12-17.log")));
    EXPECT_EQ(CListOf::calls, 0);
}

TEST_F(RencLogTest, NewFileGetsDateLineAndChartListThenSameDayRunsAppendWithADateLineOnly)
{
    const std::string date = "\r\nThursday, December 17, 2026\r\n";
    {
        CRencLog log(Folder(), Charts());
        log.Output(L"Installing US5CA52M");
        // Still the same day, so only the time in front of the line changes and no second date
        // line appears.
        g_now = At(2026, 12, 17, 23, 59, 59);
        log.Output(L"Done");
    }
    EXPECT_EQ(Content("2026-12-17.log"), date +
                                             "  1:02:03 PM\tCharts in store: 2\r\n"
                                             "  1:02:03 PM\tUS5CA52M\r\n"
                                             "  1:02:03 PM\tInstalling US5CA52M\r\n"
                                             "  11:59:59 PM\tDone\r\n");
    EXPECT_EQ(CListOf::calls, 1);

    // A later run of the same day appends: its date line, no chart list.
    g_now = At(2026, 12, 17, 18, 0, 0);
    {
        // The file is there already, and that is what suppresses the chart list, even though one
        // is passed in.
        CRencLog log(Folder(), Charts());
        log.Output(L"Second run");
    }
    EXPECT_EQ(CListOf::calls, 1);
    EXPECT_EQ(Content("2026-12-17.log"), date +
                                             "  1:02:03 PM\tCharts in store: 2\r\n"
                                             "  1:02:03 PM\tUS5CA52M\r\n"
                                             "  1:02:03 PM\tInstalling US5CA52M\r\n"
                                             "  11:59:59 PM\tDone\r\n" +
                                             date + "  6:00:00 PM\tSecond run\r\n");
}

// The path is fixed at construction, while the date line depends on the day of each output. Two
// outputs three seconds apart thus end up in one file under two dates.
TEST_F(RencLogTest, ARunCrossingMidnightKeepsItsFileAndWritesANewDateLine)
{
    g_now = At(2026, 12, 31, 23, 59, 58);
    {
        CRencLog log(Folder(), nullptr);
        // Passing no chart list makes this the technical log, which is marked by (T) in the name
        // and so does not collide with the run log of that day.
        EXPECT_EQ(log.GetPath(), m_folder.Wide("LogBSB/2026-12-31(T).log"));
        log.Output(L"Before");
        g_now = At(2027, 1, 1, 0, 0, 1);
        log.Output(L"After");
    }
    EXPECT_EQ(Content("2026-12-31(T).log"),
              "\r\nThursday, December 31, 2026\r\n  11:59:58 PM\tBefore\r\n"
              "\r\nFriday, January 1, 2027\r\n  12:00:01 AM\tAfter\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("LogBSB/2027-01-01(T).log")));
}

TEST_F(RencLogTest, TheTechnicalLogNeverCarriesTheChartList)
{
    CRencLog log(Folder(), nullptr);
    log.Output(L"technical");
    // The log is still open here, so each line has to reach the file, readable by others, without
    // waiting for the destructor.
    EXPECT_EQ(Content("2026-12-17(T).log"), "\r\nThursday, December 17, 2026\r\n  1:02:03 PM\ttechnical\r\n");
}

TEST_F(RencLogTest, ASecondWriterOfTheDaysFileIsRefused)
{
    // Has to stay alive while the second log is constructed, since the file is held only as long
    // as its writer exists.
    CRencLog first(Folder(), Charts());
    first.Output(L"held");
    try {
        CRencLog second(Folder(), Charts());
        ADD_FAILURE() << "two writers of one log file";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to open log file: 2026-12-17.log");
        // rfind with position 0 finds the text only at the very start, which makes this a
        // starts-with check.
        EXPECT_EQ(e.GetDetail().rfind(Folder().AsString() + L": ", 0), 0u) << "the log's folder is named";
        // The 2 stands for the colon and space after the folder, so something has to follow them.
        EXPECT_GT(e.GetDetail().size(), Folder().AsString().size() + 2) << "the system's text of the refusal";
    }
    // A folder that cannot be made is a creation failure.
    rastest::WriteAllBytes(m_folder.Utf8("plain"), {1});
    // "plain" was just written as a file, so no folder can be created beneath it.
    EXPECT_THROW(CRencLog(file::CFolderName(m_folder.Wide("plain/LogBSB/")), nullptr), env::CExceptionBase);
}

TEST_F(RencLogTest, LogsOfAStoreAreRegisteredAsDestinationsOneAndTwo)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store/")));
    qvx::CLogger logger;
    {
        rasui::CRencLogs logs;
        // The format decides the folder: BSB logs go to LogBSB inside the store.
        logs.SetUp(store, ras::CNativeFormat(ras::CNativeFormat::BSB), Charts());
        EXPECT_EQ(logs.TechnicalLog(), nullptr) << "\"Log Technical\" is off by default";
        logger.Log(1, L"run only");
        logger.Log(2, L"nowhere");

        // The setting is read by SetUp, so it takes effect only with the next call. That call has
        // to let go of the old run log before opening it again, because a second writer of the
        // file would be refused.
        qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
        logs.SetUp(store, ras::CNativeFormat(ras::CNativeFormat::BSB), Charts());
        ASSERT_NE(logs.TechnicalLog(), nullptr);
        logger.Log(qvx::CLogger::CDestinationSet(1, 2), L"both");
    }
    // The logs have gone out of scope and taken their destinations with them; this line must
    // neither crash nor reach the file.
    logger.Log(1, L"after the logs are gone");
    const auto run = rastest::ReadAllBytes(m_folder.Utf8("store/LogBSB/2026-12-17.log"));
    const auto technical = rastest::ReadAllBytes(m_folder.Utf8("store/LogBSB/2026-12-17(T).log"));
    const std::string date = "\r\nThursday, December 17, 2026\r\n";
    // The run log shows both set-ups: the second adds a date line but no chart list. "nowhere" is
    // missing from both files, as destination 2 had no log at that time.
    EXPECT_EQ(std::string(run.begin(), run.end()), date +
                                                       "  1:02:03 PM\tCharts in store: 2\r\n"
                                                       "  1:02:03 PM\tUS5CA52M\r\n"
                                                       "  1:02:03 PM\trun only\r\n" +
                                                       date + "  1:02:03 PM\tboth\r\n");
    EXPECT_EQ(std::string(technical.begin(), technical.end()), date + "  1:02:03 PM\tboth\r\n");

    rasui::CRencLogs other;
    // A format for which no logs are kept is refused with an exception rather than skipped.
    EXPECT_THROW(other.SetUp(store, ras::CNativeFormat(ras::CNativeFormat::GeoTIFF), nullptr), env::CExceptionUser);
    qvx::SetApplicationRegistryKey(L"");
}

} // namespace
