/*
 * Checks the log file's text, its life on disk and its failures. Most tests pass CLogFile a clock
 * that reads the fixture's now, so they move time by assigning to it, and then compare the file's
 * bytes with the expected text. The file is created when the object is built and removed if it is
 * still empty when the object goes. Failing to open arrives as env::CExceptionUser, a failed write
 * as plat::mfc::CFileException.
 */
#include <qvx/LogFile.h>

#include <env/Exception.h>

#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// A fresh folder for each test, removed afterwards.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qvx-logfile-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the string itself, so folder is taken
        // from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::wstring PathOf(const char* name) const { return (folder / name).wstring(); }

    static std::string Read(const std::wstring& path)
    {
        // Binary mode and a stream of its own: what comes back is what has reached the file, byte
        // for byte.
        std::ifstream in(fs::path(path), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // 2026-12-17 plus the given seconds, UTC.
    static Clock::time_point At(int seconds)
    {
        return Clock::time_point(std::chrono::sys_days(std::chrono::year(2026) / 12 / 17)) +
               std::chrono::seconds(seconds);
    }

    fs::path folder;
    Clock::time_point now = At(0);
};

TEST_F(LogFileTest, LinesCarryTimeAndTabAndEachNewDayADateLine)
{
    const std::wstring path = PathOf("2026-12-17.log");
    qvx::CLogFile log(path, [this] { return now; });
    now = At(23 * 3600 + 59 * 60 + 58);
    log.Write(L"first");
    // Every message is on file as soon as Write returns.
    EXPECT_EQ(Read(path), "\n2026-12-17\n  23:59:58\tfirst\n");
    now = At(23 * 3600 + 59 * 60 + 59);
    log.Write(L"Gr\u00FC\u00DFe");
    // 86401 seconds after the start is 00:00:01 on the 18th, hence a new date line. An empty
    // message still gets its time and tab.
    now = At(24 * 3600 + 1);
    log.Write(L"");
    // The non-ASCII letters arrive as UTF-8. The literal breaks off after \x9F because the e would
    // count as a further hex digit.
    EXPECT_EQ(Read(path), "\n2026-12-17\n  23:59:58\tfirst\n  23:59:59\tGr\xC3\xBC\xC3\x9F" "e\n"
                          "\n2026-12-18\n  00:00:01\t\n");
}

TEST_F(LogFileTest, EmptyLogIsDeletedAndALaterRunAppends)
{
    const std::wstring path = PathOf("run.log");
    {
        qvx::CLogFile log(path, [this] { return now; });
        EXPECT_TRUE(fs::exists(fs::path(path)));
    }
    EXPECT_FALSE(fs::exists(fs::path(path)));
    {
        qvx::CLogFile log(path, [this] { return now; });
        log.Write(L"one");
    }
    {
        // This run writes nothing, but the file already has text and stays.
        qvx::CLogFile log(path, [this] { return now; });
    }
    {
        qvx::CLogFile log(path, [this] { return now; });
        log.Write(L"two");
    }
    // A run that logs writes the date anew, even on the same day.
    EXPECT_EQ(Read(path), "\n2026-12-17\n  00:00:00\tone\n\n2026-12-17\n  00:00:00\ttwo\n");
}

TEST_F(LogFileTest, SecondWriterAndMissingFolderAreRefusedWithTheirTexts)
{
    const std::wstring path = PathOf("held.log");
    qvx::CLogFile first(path);
    first.Write(L"held");
    try {
        qvx::CLogFile second(path);
        FAIL() << "a second writer was let in";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to open log file: held.log");
        EXPECT_FALSE(e.GetDetail().empty());
    }
    try {
        qvx::CLogFile missing(PathOf("no-such-folder/x.log"));
        FAIL() << "created in a missing folder";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to create log file: x.log");
        EXPECT_EQ(e.GetDetail(), L"No such file or directory");
    }
}

// Lowers the process's file-size limit while it lives, so that writing
// beyond it fails (with the signal for it ignored) instead of filling a disk.
class CFileSizeLimit {
public:
    // Only the soft limit is lowered, so the destructor can raise it again without privileges. By
    // default SIGXFSZ would end the process; when it is ignored, the write fails with EFBIG.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_savedSignal);
    }
    bool IsActive() const { return m_active; }

private:
    rlimit m_saved{};
    sighandler_t m_savedSignal = SIG_DFL;
    bool m_active = false;
};

TEST_F(LogFileTest, WriteFailureArrivesAsFileExceptionAndKeepsTheFile)
{
    const std::wstring path = PathOf("full.log");
    {
        qvx::CLogFile log(path, [this] { return now; });
        log.Write(L"fits");
        const std::string before = Read(path);
        // The file has 28 bytes, so the limit is 32 and the next line of 24 cannot fit. Declared
        // after log, the limit is lifted before the log is destroyed.
        CFileSizeLimit limit(before.size() + 4);
        ASSERT_TRUE(limit.IsActive());
        try {
            log.Write(L"does not fit");
            FAIL() << "write beyond the limit succeeded";
        } catch (const plat::mfc::CFileException& e) {
            EXPECT_EQ(e.m_strFileName, path);
            EXPECT_EQ(e.m_lOsError, EFBIG);
        }
    }
    EXPECT_TRUE(fs::exists(fs::path(path)));
}

} // namespace
