/*
 * Checks the log files of a run byte for byte, under a clock that the tests set by hand. CVencLog
 * is tested first: file name, date lines, time stamps, the chart list at the top and the lock on
 * an open file. CVencLogs is then tested as the link between qvx::CLogger and those files, where
 * destination 1 is the system log and destination 2 the technical one. Contents are mostly read
 * after the log object's scope has ended.
 */
#include "venc/VencLog.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <qvx/ProfilePrivateDebug.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RasTestSupport.h"

namespace {

using vpf::CVencLog;

// At namespace scope so that the clock function, which captures nothing, can read it. Tests move
// time by assigning to it between two outputs.
pvc::CDateTime g_now;

pvc::CDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return pvc::CDateTime::FromUtcFields(year, month, day, hour, minute, second);
}

// A chart list of one fixed line, which a log writes ahead of the first message when it starts a
// new file.
class CLines : public CVencLog::CChartList {
public:
    void GetLines(std::vector<std::wstring>& lines) override { lines.push_back(L"Database: DNC17"); }
};

class VencLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts follow from this moment: 13:02:03 appears as 1:02:03 PM, and the file
        // is named 2026-12-17.
        g_now = At(2026, 12, 17, 13, 2, 3);
        CVencLog::SetClock([] { return g_now; });
    }
    // The clock is shared by all logs of the process, so a test that left it set would freeze the
    // time for later ones.
    void TearDown() override { CVencLog::SetClock(nullptr); }

    std::string Content(const std::string& name) const
    {
        const auto bytes = rastest::ReadAllBytes(m_folder.Utf8("venc/log/" + name));
        return std::string(bytes.begin(), bytes.end());
    }
    vpf::CVencFolderName Venc() const { return vpf::CVencFolderName(file::CFolderName(m_folder.Wide("venc/"))); }

    // Fixes the English day and month names and the 12-hour times that the expected texts contain.
    plat::locale::CScopedLocale m_locale {plat::locale::EnglishUS()};
    rastest::CTempFolder m_folder;
};

// The date line of a run: an empty line before it and two blanks after the year, both part of the
// format.
const std::string kDate = "\r\nThursday, December 17, 2026  \r\n";

TEST_F(VencLogTest, LinesByteForByteInTheCodePageAndSameDayRunsAppend)
{
    {
        CVencLog log(Venc().GetLogFolder(), std::make_unique<CLines>());
        EXPECT_EQ(log.GetPath(), m_folder.Wide("venc/log/2026-12-17.log")) << "no \"(T)\" in the system log";
        // The accented letter must reach the file as the single byte E9; UTF-8 would write the two
        // bytes C3 A9.
        log.Output(L"Installing DNC17 \u00e9");
        g_now = At(2026, 12, 17, 23, 59, 59);
        log.Output(L"Done");
    }
    const std::string first = kDate +
                              "  1:02:03 PM  Database: DNC17\r\n"
                              "  1:02:03 PM  Installing DNC17 \xe9\r\n"
                              "  11:59:59 PM  Done\r\n";
    EXPECT_EQ(Content("2026-12-17.log"), first);

    // A later run of the day: its own date line, no list.
    g_now = At(2026, 12, 17, 18, 0, 0);
    {
        CVencLog log(Venc().GetLogFolder(), std::make_unique<CLines>());
        log.Output(L"Second run");
    }
    // The file already had content, so the second log repeats the date line but not "Database:
    // DNC17".
    EXPECT_EQ(Content("2026-12-17.log"), first + kDate + "  6:00:00 PM  Second run\r\n");
}

TEST_F(VencLogTest, TheTechnicalLogIsNamedApartAndARunCrossingMidnightKeepsItsFile)
{
    g_now = At(2026, 12, 31, 23, 59, 58);
    {
        // A null chart list makes this the technical log, which shows in the "(T)" of its name.
        CVencLog log(Venc().GetLogFolder(), nullptr);
        EXPECT_EQ(log.GetPath(), m_folder.Wide("venc/log/2026-12-31(T).log"));
        log.Output(L"Before");
        g_now = At(2027, 1, 1, 0, 0, 1);
        log.Output(L"After");
    }
    // The change of day writes a new date line into the same file. The name was settled when the
    // log was opened, so the entry of January 1 stands in the file of December 31.
    EXPECT_EQ(Content("2026-12-31(T).log"), "\r\nThursday, December 31, 2026  \r\n  11:59:58 PM  Before\r\n"
                                            "\r\nFriday, January 1, 2027  \r\n  12:00:01 AM  After\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("venc/log/2027-01-01(T).log")));
}

TEST_F(VencLogTest, ALogThatReceivedNothingLeavesNoFileAndASecondWriterIsRefused)
{
    {
        CVencLog log(Venc().GetLogFolder(), std::make_unique<CVencLog::CNoCharts>());
        // The file exists as soon as the log is opened. It is removed when the log closes without
        // a message, while the folder stays.
        EXPECT_TRUE(std::filesystem::exists(m_folder.Utf8("venc/log/2026-12-17.log")));
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Utf8("venc/log"))) << "the log folder was made";
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("venc/log/2026-12-17.log")));

    CVencLog first(Venc().GetLogFolder(), nullptr);
    // The first log stays open to the end of the test, so the second one meets a file in use. The
    // problem text names the file without its folder.
    first.Output(L"held");
    try {
        CVencLog second(Venc().GetLogFolder(), nullptr);
        ADD_FAILURE() << "two writers of one log file";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to open log file: 2026-12-17(T).log");
        EXPECT_EQ(e.GetSourceFile(), L"VencLog");
    }
    // A plain file stands where the parent folder should be, so the log folder cannot be made.
    // Only the base exception type is required here.
    rastest::WriteAllBytes(m_folder.Utf8("plain"), {1});
    EXPECT_THROW(CVencLog(file::CFolderName(m_folder.Wide("plain/log/")), nullptr), env::CExceptionBase);
}

TEST_F(VencLogTest, TheRunsLogsAreDestinationsOneAndTwoSetUpOnce)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportVpf");
    qvx::CLogger logger;
    {
        vpf::CVencLogs logs;
        logs.Enable(Venc());
        ASSERT_NE(logs.SystemLog(), nullptr);
        EXPECT_EQ(logs.TechnicalLog(), nullptr) << "\"Log Technical\" is off by default";
        logger.Log(1, L"system");
        // Destination 2 belongs to the technical log; while that is off, the message reaches no
        // file.
        logger.Log(2, L"nowhere");
        // A VENC taken later in the run keeps the first one's logs.
        const vpf::CVencFolderName other(file::CFolderName(m_folder.Wide("other/")));
        logs.Enable(other);
        logger.Log(1, L"still here");
        EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("other/log")));
    }
    // The logger outlives the logs, so their end must also detach them from it. This message must
    // neither fail nor appear in the file.
    logger.Log(1, L"after the logs are gone");
    EXPECT_EQ(Content("2026-12-17.log"), kDate + "  1:02:03 PM  system\r\n  1:02:03 PM  still here\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("venc/log/2026-12-17(T).log")));

    // Set before the next Enable, which decides whether the technical log is opened.
    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
    {
        vpf::CVencLogs logs;
        logs.Enable(Venc());
        ASSERT_NE(logs.TechnicalLog(), nullptr);
        // One message sent to both destinations; the technical file receives it too.
        logger.Log(qvx::CLogger::CDestinationSet(1, 2), L"both");
    }
    EXPECT_EQ(Content("2026-12-17(T).log"), kDate + "  1:02:03 PM  both\r\n");

    // A system log that cannot be opened is left out; the run goes on.
    std::filesystem::create_directories(m_folder.Utf8("blocked"));
    // A file named "log" takes the place of the folder, so the system log cannot be opened. Enable
    // must swallow that failure and leave SystemLog null.
    rastest::WriteAllBytes(m_folder.Utf8("blocked/log"), {1});
    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", false);
    vpf::CVencLogs blocked;
    EXPECT_NO_THROW(blocked.Enable(vpf::CVencFolderName(file::CFolderName(m_folder.Wide("blocked/")))));
    EXPECT_EQ(blocked.SystemLog(), nullptr);
    qvx::SetApplicationRegistryKey(L"");
}

} // namespace
