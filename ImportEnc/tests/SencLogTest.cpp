/*
 * Runs the SENC's day log against a scratch folder and compares the resulting files byte for byte.
 * The fixture creates a SENC, points the registry at a test folder and installs a clock that reads
 * g_now, so a test moves time by assigning to that variable between two messages. Log objects are
 * mostly scoped in inner blocks, because the file is read after the log has been closed. The later
 * tests cover refused opens and the route from a logger's destinations 1 and 2 to the two files.
 */
#include "senc/SencLog.h"

#include "SencTestSupport.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Locale.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <qvx/ProfilePrivateDebug.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using s57ui::CSencLog;
using s57ui::CSencLogFile;

// Lives at namespace scope because the clock lambda captures nothing. SetUp resets it, so a time
// set by one test does not reach the next.
pvc::CDateTime g_now;

pvc::CDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return pvc::CDateTime::FromUtcFields(year, month, day, hour, minute, second);
}

std::shared_ptr<const s57::CCellDirectoryEntry> Entry(const std::wstring& name, uint32_t scale, int edition,
                                                      int update, const pvc::CDateTime& issued)
{
    auto entry = std::make_shared<s57::CCellDirectoryEntry>();
    entry->identifier = s57::SCellIdentifier::FromName(name, 1);
    entry->compilationScale = scale;
    entry->edition = edition;
    entry->updateNumber = update;
    entry->issueDate = issued;
    return entry;
}

class SencLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
        // 13:02:03 on this day is what the expected texts show as "1:02:03 PM".
        g_now = At(2026, 12, 17, 13, 2, 3);
        CSencLogFile::SetClock([] { return g_now; });
        s57::CSencFolderName(Senc()).Create();
    }
    void TearDown() override
    {
        // The clock and the registry key are set outside the fixture object, so destroying the
        // fixture would not undo them.
        CSencLogFile::SetClock(nullptr);
        qvx::SetApplicationRegistryKey(L"");
    }

    file::CFolderName Senc() const { return file::CFolderName(plat::text::FromUtf8((m_temp.path / "senc/").string())); }
    fs::path LogPath(const std::string& name) const { return m_temp.path / "senc" / "LogENC" / name; }
    std::string Content(const std::string& name) const
    {
        // Binary mode keeps "\r\n" as two characters, so line ends are part of each comparison. A
        // file that does not exist gives an empty string.
        std::ifstream in(LogPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void SaveDirectory()
    {
        s57::CCellDirectory::Map map;
        // The entries are given in the reverse of the order in which the log is expected to list
        // them.
        for (const auto& entry : {Entry(L"US5MA22M", 20000, 7, 12, At(2026, 11, 3, 0, 0, 0)),
                                  Entry(L"US5MA11M", 1500000, 1, 0, At(2025, 6, 30, 0, 0, 0))})
            map.emplace(entry->identifier, entry);
        s57::CCellDirectory(s57::GetSencDirectoryFileName(Senc()), map).Save();
    }

    // The expected texts depend on this locale: weekday and month names, 12-hour times and the
    // commas in 1,500,000.
    plat::locale::CScopedLocale m_locale {plat::locale::EnglishUS()};
    // Must stay ahead of m_registry, which builds its hive folders inside this path. Destruction
    // runs the other way, so the registry variables are unset before the folder is deleted.
    senctest::STempFolder m_temp {"qv_senc_log"};
    senctest::STempRegistry m_registry {m_temp.path};
};

// The header of a run: an empty line, then the date. It is expected again for every run that
// writes, even on the same day.
const std::string kDate = "\r\nThursday, December 17, 2026\r\n";

TEST_F(SencLogTest, ANewFileListsTheDirectoryThenSameDayRunsAppendWithTheirOwnDateLine)
{
    SaveDirectory();
    {
        CSencLogFile log(Senc(), false);
        EXPECT_EQ(plat::text::ToUtf8(log.GetPath()), LogPath("2026-12-17.log").string());
        log.Output(L"Installing US5MA22M \u00e9\u00f8");
        // Ten hours later but still the same day, so the next message gets a new time and no new
        // date line.
        g_now = At(2026, 12, 17, 23, 59, 59);
        log.Output(L"Done");
    }
    // The list stands before the first message and carries its time. Edition and update number are
    // joined by a point, so edition 7 with update 12 reads "7.12", and the accented letters are
    // expected as UTF-8.
    const std::string first = kDate +
                              "  1:02:03 PM\tS57 cells available:\r\n"
                              "  1:02:03 PM\t  US5MA11M: 1,500,000, issued Monday, June 30, 2025, edition 1.0\r\n"
                              "  1:02:03 PM\t  US5MA22M: 20,000, issued Tuesday, November 3, 2026, edition 7.12\r\n"
                              "  1:02:03 PM\tInstalling US5MA22M \xc3\xa9\xc3\xb8\r\n"
                              "  11:59:59 PM\tDone\r\n";
    EXPECT_EQ(Content("2026-12-17.log"), first);

    // Earlier than the last message but on the same day, so the second run opens the same file and
    // appends to it.
    g_now = At(2026, 12, 17, 18, 0, 0);
    {
        CSencLogFile log(Senc(), false);
        log.Output(L"Second run");
    }
    EXPECT_EQ(Content("2026-12-17.log"), first + kDate + "  6:00:00 PM\tSecond run\r\n") << "no list in a used file";
}

TEST_F(SencLogTest, ARunOverMidnightKeepsItsFileAndEmptyRunsLeaveNone)
{
    g_now = At(2026, 12, 31, 23, 59, 58);
    {
        // The second argument selects the file with "(T)" in its name. No directory was saved in
        // this test, so no cell list is expected.
        CSencLogFile log(Senc(), true);
        EXPECT_EQ(plat::text::ToUtf8(log.GetPath()), LogPath("2026-12-31(T).log").string());
        log.Output(L"Before");
        // The name was fixed when the log was opened. Crossing midnight therefore adds a date line
        // to the old file instead of starting a new one.
        g_now = At(2027, 1, 1, 0, 0, 1);
        log.Output(L"After");
    }
    EXPECT_EQ(Content("2026-12-31(T).log"), "\r\nThursday, December 31, 2026\r\n  11:59:58 PM\tBefore\r\n"
                                            "\r\nFriday, January 1, 2027\r\n  12:00:01 AM\tAfter\r\n");
    EXPECT_FALSE(fs::exists(LogPath("2027-01-01(T).log")));

    { CSencLogFile log(Senc(), false); }
    { CSencLogFile log(Senc(), true); }
    EXPECT_TRUE(fs::is_directory(LogPath(""))) << "the log folder is made";
    // The clock still stands at January 1, so this is the name the empty run would have used.
    EXPECT_FALSE(fs::exists(LogPath("2027-01-01.log")));
    EXPECT_FALSE(fs::exists(LogPath("2027-01-01(T).log")));
}

TEST_F(SencLogTest, TheCellListNeedsADirectoryAndAnUnreadableOneNeverStopsTheMessage)
{
    struct SCase {
        const char* what;
        const char* directoryBytes; // nullptr: no directory file
        std::string expected;
    };
    // With no directory file even the heading is left out. With an unreadable one the heading is
    // already written when reading fails, and the message still follows it.
    const SCase cases[] = {
        {"no directory file", nullptr, kDate + "  1:02:03 PM\tfirst\r\n"},
        {"a directory that cannot be read", "\x01\xff\xff\xff\x7f",
         kDate + "  1:02:03 PM\tS57 cells available:\r\n  1:02:03 PM\tfirst\r\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_now = At(2026, 12, 17, 13, 2, 3);
        const fs::path directory = m_temp.path / "senc" / "directory" / "quarvane.directory";
        // Removing a file that is not there is no error, so this works for whichever case runs
        // first.
        fs::remove(directory);
        if (c.directoryBytes) {
            std::ofstream out(directory, std::ios::binary);
            // Written as a C string, so the bytes of a case must not contain a zero.
            out << c.directoryBytes;
        }
        // The list goes into a new file only. If the previous case's log stayed, this run would
        // append to it and list nothing.
        fs::remove(LogPath("2026-12-17.log"));
        {
            CSencLogFile log(Senc(), false);
            log.Output(L"first");
        }
        EXPECT_EQ(Content("2026-12-17.log"), c.expected);
        // The failure is swallowed inside the log, so its context must be cleared as well, or it
        // would show up in a later, unrelated error.
        EXPECT_TRUE(env::ThreadContextTrail().empty()) << "the dropped failure leaves no trail";
    }
}

TEST_F(SencLogTest, OneWriterPerFileAndFailuresNameTheFile)
{
    // Stays open to the end of the test, which is what makes the second open of the same day's
    // file fail.
    CSencLogFile first(Senc(), false);
    first.Output(L"held");
    const senctest::SFailure held = senctest::FailureOf([&] { CSencLogFile second(Senc(), false); });
    EXPECT_EQ(held.problem, L"Failed to open log file: 2026-12-17.log");
    EXPECT_EQ(held.detail, Senc().AsString() + L"LogENC/") << "the folder of the log is named";

    // "LogENC" taken by a plain file: no folder can be made.
    const fs::path plain = m_temp.path / "plain";
    fs::create_directories(plain);
    // The temporary stream is closed at the end of the statement, so the file exists before the
    // log tries to make its folder.
    std::ofstream(plain / "LogENC") << "x";
    EXPECT_THROW(CSencLogFile(file::CFolderName(plat::text::FromUtf8(plain.string() + "/")), false),
                 env::CExceptionBase);
}

TEST_F(SencLogTest, TheLogsAreDestinationsOneAndTwoWhileTheyLive)
{
    SaveDirectory();
    qvx::CLogger logger;
    {
        // The braces matter: with parentheses this line would declare a function named log.
        CSencLog log{s57::CSencFolderName(Senc())};
        ASSERT_NE(log.SystemLog(), nullptr);
        EXPECT_EQ(log.TechnicalLog(), nullptr) << "\"Log Technical\" is off by default";
        logger.Log(1, L"system");
        // No log takes destination 2 here, so the text must vanish without an error and without
        // reaching the system log.
        logger.Log(2, L"nowhere");
    }
    logger.Log(1, L"after the log is gone");
    const std::string system = Content("2026-12-17.log");
    EXPECT_NE(system.find("S57 cells available:"), std::string::npos);
    // The message must come directly after the last line of the cell list and end the file.
    EXPECT_TRUE(system.ends_with("edition 7.12\r\n  1:02:03 PM\tsystem\r\n")) << system;
    EXPECT_EQ(system.find("nowhere"), std::string::npos);
    EXPECT_EQ(system.find("gone"), std::string::npos);
    EXPECT_FALSE(fs::exists(LogPath("2026-12-17(T).log")));
    // The call passes true as the default, so a false result can come only from a stored value.
    EXPECT_FALSE(qvx::CProfilePrivateDebug().GetBool(L"Log Technical", true, false)) << "the default is written back";

    // Set before the next CSencLog is made, since that is when the technical log is expected to
    // appear.
    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
    {
        CSencLog log(Senc());
        ASSERT_NE(log.TechnicalLog(), nullptr);
        logger.Log(2, L"technical only");
        logger.Log(qvx::CLogger::CDestinationSet(1, 2), L"both");
    }
    // The directory file exists by now, yet the technical log starts with its first message: the
    // cell list belongs to the system log.
    EXPECT_EQ(Content("2026-12-17(T).log"), kDate + "  1:02:03 PM\ttechnical only\r\n  1:02:03 PM\tboth\r\n");
    EXPECT_EQ(Content("2026-12-17.log"), system + kDate + "  1:02:03 PM\tboth\r\n");
}

} // namespace
