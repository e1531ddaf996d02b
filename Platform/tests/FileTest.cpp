/*
 * Exercises file opening with Windows-style sharing rules, and the path-based operations that must
 * respect them, on real files in a temporary folder. The fixture gives a test its own folder and
 * plain stream helpers, so contents are prepared and checked without going through CFile. Refusals
 * surface as CFileError, where a sharing conflict is told apart from other errno values. Threads
 * cover races inside one process, and helper processes cover conflicts between processes. Many
 * tests depend on scope: a holder in an inner block must be closed before the steps after it can
 * succeed.
 */
#include <plat/File.h>
#include <plat/Process.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "HelperProcess.h"

namespace {

using plat::fs::Access;
using plat::fs::CFile;
using plat::fs::CFileError;
using plat::fs::Disposition;
using plat::fs::FileTime;
using plat::fs::Share;

// Files are named relative to m_dir, which is created before a test body and removed with
// everything in it afterwards, so tests cannot see one another's files.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qv-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

    std::string MakeFile(const std::string& name, const std::string& content) const
    {
        const std::string path = PathOf(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. No
        // handle of the test itself is left open when the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Reads through a standard stream, which takes no part in the share checks, so it also works
    // while a CFile holds the file. A missing file gives an empty string just as an empty file
    // does; tests that care about the difference call exists as well.
    static std::string Content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string m_dir;
};

// What a second open meets while a first one is held, as Windows decides it.
TEST_F(FileTest, SecondOpenIsRefusedExactlyWhereWindowsRefusesIt)
{
    struct Row {
        Access firstAccess;
        Share firstShare;
        Access secondAccess;
        Share secondShare;
        bool allowed;
    };
    // The rule is symmetric: the second open passes only if the first holder does not deny the
    // access it asks for and it does not itself deny the access the holder already has. Write with
    // DenyRead followed by Write with DenyNone passes, since only reading is denied and nobody
    // reads. Read with DenyNone followed by Read with DenyAll fails, although the first holder
    // denies nothing.
    const Row rows[] = {
        {Access::Read, Share::DenyNone, Access::Read, Share::DenyNone, true},
        {Access::ReadWrite, Share::DenyWrite, Access::Read, Share::DenyNone, true},     // reader beside the store lock
        {Access::ReadWrite, Share::DenyWrite, Access::ReadWrite, Share::DenyWrite, false}, // second store lock
        {Access::ReadWrite, Share::DenyWrite, Access::Read, Share::DenyWrite, false},  // would deny the holder's write
        {Access::Read, Share::DenyWrite, Access::ReadWrite, Share::DenyWrite, false},  // writer while writes are denied
        {Access::Read, Share::DenyWrite, Access::Read, Share::DenyWrite, true},        // two readers denying writers
        {Access::Read, Share::DenyRead, Access::Read, Share::DenyNone, false},
        {Access::Write, Share::DenyNone, Access::Read, Share::DenyNone, true},
        {Access::Write, Share::DenyNone, Access::Read, Share::DenyWrite, false},
        {Access::Write, Share::DenyRead, Access::Write, Share::DenyNone, true},
        {Access::Read, Share::DenyNone, Access::Write, Share::DenyRead, false}, // would deny the holder's read
        {Access::Read, Share::DenyNone, Access::Read, Share::DenyRead, false},
        {Access::Read, Share::DenyAll, Access::Read, Share::DenyNone, false},
        {Access::Read, Share::DenyNone, Access::Read, Share::DenyAll, false},
        {Access::Write, Share::DenyNone, Access::Write, Share::DenyNone, true},
    };
    const std::string path = MakeFile("shared.dat", "content");
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("row " + std::to_string(index++));
        CFile first(path, row.firstAccess, row.firstShare);
        CFile second;
        if (row.allowed) {
            EXPECT_NO_THROW(second.Open(path, row.secondAccess, row.secondShare));
        } else {
            try {
                second.Open(path, row.secondAccess, row.secondShare);
                ADD_FAILURE() << "second open was allowed";
            } catch (const CFileError& e) {
                // The sharing flag and the errno value are both part of the contract: callers may
                // test either one, and a conflict is reported as EBUSY.
                EXPECT_TRUE(e.IsSharingViolation());
                EXPECT_EQ(e.Error(), EBUSY);
            }
            // Closing the first handle lifts the refusal.
            first.Close();
            // The same object is opened again after its failed Open, so a refusal must leave it
            // closed and reusable, with no share claim of its own left behind.
            EXPECT_NO_THROW(second.Open(path, row.secondAccess, row.secondShare));
        }
    }
}

// Checking the other opens and taking this one's place is one step: of
// many writers racing for the same file, exactly one wins every round.
TEST_F(FileTest, RacingWritersNeverBothWin)
{
    const std::string path = MakeFile("race.dat", "");
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> winners {0};
        // The threads spin on this flag until all eight exist; otherwise the early ones could
        // finish their opens before the later ones start, and there would be hardly any race.
        std::atomic<bool> go {false};
        // The handles live outside the threads so that the winner's stays open until after the
        // joins. If it closed when its thread ended, a later thread could rightly open the file
        // too and the count would exceed one. The vector has its full size from the start, so
        // elements do not move while threads use them.
        std::vector<CFile> held(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < held.size(); ++i) {
            // The index is captured by value because the loop goes on changing it. The rest is
            // captured by reference, which holds because the threads are joined before the round's
            // variables go out of scope.
            threads.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                try {
                    held[i].Open(path, Access::ReadWrite, Share::DenyWrite);
                    ++winners;
                } catch (const CFileError& e) {
                    EXPECT_TRUE(e.IsSharingViolation());
                }
            });
        }
        go = true;
        for (auto& t : threads)
            t.join();
        // Exactly one, not at most one: zero would mean that the racing opens had refused one
        // another.
        EXPECT_EQ(winners.load(), 1) << "round " << round;
    }
}

TEST_F(FileTest, RefusedCreateAlwaysLeavesTheHeldFileUntouched)
{
    const std::string path = MakeFile("held.dat", "precious");
    CFile holder(path, Access::Read, Share::DenyWrite);
    try {
        // CreateAlways would empty the file, so the share check has to come before any truncation.
        // The content comparison at the end catches an open that reports the refusal only after
        // the data is gone.
        CFile(path, Access::Write, Share::DenyNone, Disposition::CreateAlways);
        ADD_FAILURE() << "create over a deny-write holder was allowed";
    } catch (const CFileError& e) {
        EXPECT_TRUE(e.IsSharingViolation());
    }
    EXPECT_EQ(Content(path), "precious");
}

TEST_F(FileTest, DispositionsOpenCreateAndTruncateAsNamed)
{
    const std::string existing = MakeFile("existing.dat", "abc");
    const std::string missing = PathOf("missing.dat");
    struct Row {
        const char* name;
        std::string path;
        Disposition disposition;
        int error;              // 0: opens
        const char* contentAfter; // nullptr: file must not exist
    };
    // The row order matters because the rows work on the same two paths. The present file must
    // keep "abc" until the create-always row empties it, and the absent one must stay absent until
    // the open-always row creates it.
    const Row rows[] = {
        {"open existing, present", existing, Disposition::OpenExisting, 0, "abc"},
        {"open existing, absent", missing, Disposition::OpenExisting, ENOENT, nullptr},
        {"create new, present", existing, Disposition::CreateNew, EEXIST, "abc"},
        {"open always, present", existing, Disposition::OpenAlways, 0, "abc"},
        {"truncate existing, absent", missing, Disposition::TruncateExisting, ENOENT, nullptr},
        {"create always, present", existing, Disposition::CreateAlways, 0, ""},
        {"open always, absent", missing, Disposition::OpenAlways, 0, ""},
        {"open always, folder absent", PathOf("none/x.dat"), Disposition::OpenAlways, ENOENT, nullptr},
        {"create always, folder absent", PathOf("none/x.dat"), Disposition::CreateAlways, ENOENT, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            CFile file(row.path, Access::ReadWrite, Share::DenyNone, row.disposition);
            // Reached only when the open succeeded, so a row that expects an error fails here. In
            // the handler a row with error 0 fails in the same way, because the caught code is not
            // 0.
            EXPECT_EQ(row.error, 0);
        } catch (const CFileError& e) {
            EXPECT_EQ(e.Error(), row.error);
            EXPECT_FALSE(e.IsSharingViolation());
        }
        if (row.contentAfter)
            EXPECT_EQ(Content(row.path), row.contentAfter);
        else
            EXPECT_FALSE(std::filesystem::exists(row.path));
    }
    // CreateAlways needs write access, so asking for it with Access::Read is an error even though
    // the file exists. A folder cannot be opened as a file, not even for reading.
    EXPECT_THROW(CFile(existing, Access::Read, Share::DenyNone, Disposition::CreateAlways), CFileError);
    EXPECT_THROW(CFile(m_dir, Access::Read, Share::DenyNone), CFileError);
}

TEST_F(FileTest, ReadWriteSeekSizeAndTruncate)
{
    const std::string path = PathOf("data.bin");
    CFile file(path, Access::ReadWrite, Share::DenyWrite, Disposition::CreateNew);
    file.Write("0123456789", 10);
    EXPECT_EQ(file.Position(), 10u);
    EXPECT_EQ(file.Size(), 10u);
    // Four bytes back from the end of ten gives position 6. The 16-byte read then returns only the
    // 4 bytes left, and the next one returns 0, which marks the end without an exception.
    EXPECT_EQ(file.Seek(-4, plat::fs::SeekOrigin::End), 6u);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4u); // short only at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    file.SetSize(3);
    EXPECT_EQ(file.Size(), 3u);
    file.SetSize(5); // extends with zeros
    // The earlier reads left the position at 10, so it goes back to the start before the content
    // is read.
    file.Seek(0, plat::fs::SeekOrigin::Begin);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    // The explicit length keeps the two zero bytes in the expected string; without it the literal
    // would end after "012".
    EXPECT_EQ(std::string(buffer, 5), std::string("012\0\0", 5));
    file.Flush();
    file.Close();

    CFile reader(path, Access::Read, Share::DenyNone);
    // The access chosen at open limits the handle afterwards. Changing the size counts as writing,
    // so a read handle refuses it too.
    EXPECT_THROW(reader.Write("x", 1), CFileError);
    EXPECT_THROW(reader.SetSize(0), CFileError);
    CFile writer(path, Access::Write, Share::DenyNone);
    EXPECT_THROW(writer.Read(buffer, 1), CFileError);

    // Moving hands over the open file: the source reports closed, and only the new object has a
    // file to close.
    CFile moved(std::move(reader));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
}

TEST_F(FileTest, ReadOnlyAttributeRefusesWritersEvenTheSuperuser)
{
    const std::string path = MakeFile("ro.dat", "keep");
    EXPECT_FALSE(plat::fs::IsReadOnly(path));
    plat::fs::SetReadOnly(path, true);
    EXPECT_TRUE(plat::fs::IsReadOnly(path));
    // Permission bits do not stop root on POSIX systems, so the open must check the attribute
    // itself for this to hold when the tests run as root. The error is EACCES and not a sharing
    // conflict, since no one else has the file open.
    try {
        CFile(path, Access::ReadWrite, Share::DenyWrite);
        ADD_FAILURE() << "read-only file opened for writing";
    } catch (const CFileError& e) {
        EXPECT_EQ(e.Error(), EACCES);
        EXPECT_FALSE(e.IsSharingViolation());
    }
    EXPECT_NO_THROW(CFile(path, Access::Read, Share::DenyNone));
    plat::fs::SetReadOnly(path, false);
    EXPECT_FALSE(plat::fs::IsReadOnly(path));
    EXPECT_NO_THROW(CFile(path, Access::ReadWrite, Share::DenyWrite));
    // A missing file is an error here, not a plain "not read-only" answer.
    EXPECT_THROW(plat::fs::IsReadOnly(PathOf("absent")), CFileError);
}

// Reference ticks: the FILETIME of the Unix epoch is 116444736000000000
// (11644473600 s between 1601 and 1970, as documented for FILETIME).
TEST(FileTimeTest, ConvertsToAndFromWindowsTicks)
{
    // Ticks are (seconds + 11644473600) * 10000000 + nanoseconds / 100. For 946684800 s and
    // 123456700 ns that is 125911584000000000 + 1234567.
    struct Row {
        int64_t seconds;
        int32_t nanoseconds;
        uint64_t ticks;
    };
    const Row rows[] = {
        {0, 0, 116444736000000000ULL},
        {946684800, 0, 125911584000000000ULL},                // 2000-01-01T00:00:00Z
        {946684800, 123456700, 125911584001234567ULL},        // 100-ns resolution kept
        {-11644473600LL, 0, 0ULL},                            // 1601-01-01
        {1700000000, 999999900, 133444736009999999ULL},
    };
    for (const Row& row : rows) {
        const FileTime t {row.seconds, row.nanoseconds};
        EXPECT_EQ(t.ToFileTimeTicks(), row.ticks) << row.seconds;
        // The way back gives an equal value only because the table's nanoseconds are multiples of
        // 100. The 99 ns case below is therefore checked in one direction only.
        EXPECT_EQ(FileTime::FromFileTimeTicks(row.ticks), t) << row.seconds;
    }
    EXPECT_EQ((FileTime {0, 99}).ToFileTimeTicks(), 116444736000000000ULL); // below 100 ns dropped
    // One second before 1601 would be negative, which the unsigned result cannot hold, so it is
    // clamped to 0 instead of wrapping to a huge value.
    EXPECT_EQ((FileTime {-11644473601LL, 0}).ToFileTimeTicks(), 0u);        // before 1601
}

TEST_F(FileTest, LastWriteTimeKeepsNanosecondsAndTouchMovesItToNow)
{
    const std::string path = MakeFile("time.dat", "t");
    // The last two digits, 89, are finer than a 100 ns tick. A conversion through ticks on the way
    // would return 123456700 and fail the comparison.
    const FileTime set {1234567890, 123456789};
    plat::fs::SetLastWriteTime(path, set);
    EXPECT_EQ(plat::fs::GetLastWriteTime(path), set);
    {
        CFile file(path, Access::ReadWrite, Share::DenyWrite);
        EXPECT_EQ(file.GetLastWriteTime(), set);
        const FileTime other {1500000000, 1};
        file.SetLastWriteTime(other);
        // The time set through the handle must be visible by path while the file is still open.
        EXPECT_EQ(plat::fs::GetLastWriteTime(path), other);
        // A holder denying write does not stop the touch of the change signal.
        const FileTime before = FileTime::Now();
        plat::fs::Touch(path);
        // One second, 10000000 ticks, of slack allows for a file clock that lags behind Now. The
        // time set just before lies years back, so a touch that did nothing still fails.
        EXPECT_GE(plat::fs::GetLastWriteTime(path).ToFileTimeTicks() + 10000000ULL, before.ToFileTimeTicks());
    }
    EXPECT_THROW(plat::fs::GetLastWriteTime(PathOf("absent")), CFileError);
    EXPECT_THROW(plat::fs::Touch(PathOf("absent")), CFileError);
}

TEST_F(FileTest, FileStatusGivesTimesSizeAttributesAndFullPath)
{
    const std::string plain = MakeFile("chart.ras", "0123456789");
    const FileTime written {1400000000, 5000};
    plat::fs::SetLastWriteTime(plain, written);
    const std::string hidden = MakeFile(".hidden", "");
    const std::string locked = MakeFile("locked.dat", "abc");
    plat::fs::SetReadOnly(locked, true);

    struct Row {
        std::string path;
        uint64_t size;
        uint8_t attribute;
        const char* why;
    };
    const Row rows[] = {
        {plain, 10, 0x80, "a plain file has only the normal bit"},
        {hidden, 0, 0x02, "a leading dot marks a hidden file"},
        {locked, 3, 0x01, "no write bit is the read-only attribute"},
        {m_dir, 0, 0x10, "a folder"},
    };
    for (const Row& row : rows) {
        plat::fs::CFileStatus status;
        ASSERT_TRUE(plat::fs::GetFileStatus(row.path, status)) << row.why;
        EXPECT_EQ(status.m_attribute, row.attribute) << row.why;
        // The size of a folder depends on the file system, so the 0 in its row is not compared.
        if (row.attribute != 0x10) {
            EXPECT_EQ(status.m_size, row.size) << row.why;
        }
        EXPECT_EQ(status.m_szFullName, std::filesystem::canonical(row.path).string()) << row.why;
    }
    plat::fs::CFileStatus status;
    // The "/./" must vanish from the full name, which is compared with the plain path below.
    ASSERT_TRUE(plat::fs::GetFileStatus(m_dir + "/./chart.ras", status));
    EXPECT_EQ(status.m_mtime, written);
    EXPECT_EQ(status.m_szFullName, plain);
    // A marker value: if the failing query cleared or partly filled the record, 77 would not
    // survive.
    status.m_size = 77;
    EXPECT_FALSE(plat::fs::GetFileStatus(PathOf("absent"), status));
    EXPECT_EQ(status.m_size, 77u) << "a failed query leaves the record untouched";
    plat::fs::SetReadOnly(locked, false);
}

TEST_F(FileTest, ReplaceFileContentIsAtomicAndHonoursDenyWrite)
{
    const std::string path = MakeFile("metadata.renc", "old content");
    // The mode is set explicitly so that the check after the replacement can show that the new
    // content keeps the permissions of the file it replaces, not those a new file would get.
    chmod(path.c_str(), 0640);
    {
        // An open reader keeps reading the content it opened.
        CFile reader(path, Access::Read, Share::DenyNone);
        // A reader that denies nothing does not block the replacement. It still sees all of "old
        // content" afterwards, so the bytes must not be overwritten in place.
        plat::fs::ReplaceFileContent(path, "new", 3);
        char buffer[32] = {};
        EXPECT_EQ(std::string(buffer, reader.Read(buffer, sizeof buffer)), "old content");
    }
    EXPECT_EQ(Content(path), "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permission bits for the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    {
        CFile holder(path, Access::ReadWrite, Share::DenyWrite);
        try {
            plat::fs::ReplaceFileContent(path, "lost", 4);
            ADD_FAILURE() << "replaced a file held with deny-write";
        } catch (const CFileError& e) {
            EXPECT_TRUE(e.IsSharingViolation());
        }
    }
    EXPECT_EQ(Content(path), "new");

    plat::fs::SetReadOnly(path, true);
    EXPECT_THROW(plat::fs::ReplaceFileContent(path, "x", 1), CFileError);
    // Must be cleared again, because ReplaceFile below uses this path as its target and a
    // read-only target is refused.
    plat::fs::SetReadOnly(path, false);

    const std::string fresh = PathOf("fresh.dat");
    // The target need not exist, and zero bytes are valid content: the result is an empty file,
    // not a missing one.
    plat::fs::ReplaceFileContent(fresh, "", 0);
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(Content(fresh), "");

    const std::string source = MakeFile("source.tmp", "moved");
    plat::fs::ReplaceFile(source, path);
    EXPECT_EQ(Content(path), "moved");
    EXPECT_FALSE(std::filesystem::exists(source));

    // No temporary file is left behind by any of the above.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"fresh.dat", "metadata.renc"}));
}

// The move without flushes is refused as a replacement is (held with
// deny-write, read-only) and leaves the source then; the flushes fail as
// their opens do.
TEST_F(FileTest, MoveFileOverIsRefusedAsAReplacementAndFlushesReportFailures)
{
    const std::string target = MakeFile("live.dat", "old");
    const std::string source = MakeFile("source.tmp", "new");
    {
        CFile holder(target, Access::Read, Share::DenyWrite);
        try {
            plat::fs::MoveFileOver(source, target);
            ADD_FAILURE() << "moved over a file held with deny-write";
        } catch (const CFileError& e) {
            EXPECT_TRUE(e.IsSharingViolation());
        }
    }
    plat::fs::SetReadOnly(target, true);
    EXPECT_THROW(plat::fs::MoveFileOver(source, target), CFileError);
    plat::fs::SetReadOnly(target, false);
    // After both refusals the two files must be as before, so that the caller can try the same
    // move again.
    EXPECT_EQ(Content(target), "old");
    EXPECT_EQ(Content(source), "new");

    // The sequence for a durable replacement: the content reaches the disk before the new name
    // points to it, and the folder is flushed last so that the rename itself is stored.
    plat::fs::FlushToDisk(source);
    plat::fs::MoveFileOver(source, target);
    plat::fs::FlushFolder(m_dir);
    EXPECT_EQ(Content(target), "new");
    EXPECT_FALSE(std::filesystem::exists(source));

    // Both functions have the same signature, so one loop covers them. The source path was moved
    // away above and therefore serves as the missing file.
    for (const auto& flush : {&plat::fs::FlushToDisk, &plat::fs::FlushFolder}) {
        try {
            flush(source);
            ADD_FAILURE() << "flushed a file that is not there";
        } catch (const CFileError& e) {
            EXPECT_EQ(e.Error(), ENOENT);
        }
    }
}

TEST_F(FileTest, RemoveFileHonoursDenyWriteAndReadOnly)
{
    const std::string path = MakeFile("live.dat", "live");
    {
        CFile holder(path, Access::Read, Share::DenyWrite);
        try {
            plat::fs::RemoveFile(path);
            ADD_FAILURE() << "deleted a file held with deny-write";
        } catch (const CFileError& e) {
            EXPECT_TRUE(e.IsSharingViolation());
        }
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    plat::fs::SetReadOnly(path, true);
    try {
        plat::fs::RemoveFile(path);
        ADD_FAILURE() << "deleted a read-only file";
    } catch (const CFileError& e) {
        EXPECT_EQ(e.Error(), EACCES);
    }
    plat::fs::SetReadOnly(path, false);
    {
        CFile reader(path, Access::Read, Share::DenyNone);
        // Removal succeeds beside a reader that denies nothing. The name goes at once, while the
        // open handle can still read the content, as with unlink on POSIX.
        plat::fs::RemoveFile(path);
        char buffer[8] = {};
        EXPECT_EQ(std::string(buffer, reader.Read(buffer, sizeof buffer)), "live");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    try {
        plat::fs::RemoveFile(path);
        ADD_FAILURE() << "deleted a missing file";
    } catch (const CFileError& e) {
        EXPECT_EQ(e.Error(), ENOENT);
    }
}

using plattest::StartHelper;
using plattest::ReadLine;
TEST_F(FileTest, TwoProcessesTakingDenyWriteExactlyOneSucceeds)
{
    const std::string path = MakeFile("quarvane.renc", "marker");
    auto a = StartHelper({"lock", path, "rw", "denywrite"});
    auto b = StartHelper({"lock", path, "rw", "denywrite"});
    // Either helper may win, so the answers are sorted before the comparison. Reading a line from
    // both ensures that both attempts are over before the test goes on.
    std::vector<std::string> answers {ReadLine(a), ReadLine(b)};
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string> {"ok", "sharing"}));

    // While one of them holds it: a reader sharing everything reads, and
    // this process is refused a writer too.
    CFile reader(path, Access::Read, Share::DenyNone);
    char buffer[16] = {};
    EXPECT_EQ(std::string(buffer, reader.Read(buffer, sizeof buffer)), "marker");
    EXPECT_THROW(CFile(path, Access::ReadWrite, Share::DenyWrite), CFileError);

    // Only now may the winner let go: the checks above need it to be holding the file still.
    a.CloseInput();
    b.CloseInput();
    // Both helpers must have exited before the last open. The reader of this process is still open
    // then, but it neither writes nor denies anything, so it does not stand in the way.
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    // The lock died with its holder.
    EXPECT_NO_THROW(CFile(path, Access::ReadWrite, Share::DenyWrite));
}

TEST_F(FileTest, ReaderInAnotherProcessReadsWhileAWriterHoldsTheFile)
{
    const std::string path = MakeFile("log.txt", "");
    CFile writer(path, Access::ReadWrite, Share::DenyWrite);
    // No Flush or Close follows before the other process reads, so written bytes have to be
    // visible outside this process at once.
    writer.Write("written", 7);
    auto reader = StartHelper({"readshared", path});
    EXPECT_EQ(ReadLine(reader), "read written");
    EXPECT_EQ(reader.Wait(), 0);

    // Reading alone would be allowed, as just shown. This helper also asks to deny writing, which
    // the open writer already does, so it is refused; it still exits with 0, because the refusal
    // is an answer and not a failure of the helper.
    auto refused = StartHelper({"lock", path, "r", "denywrite"});
    EXPECT_EQ(ReadLine(refused), "sharing");
    refused.CloseInput();
    EXPECT_EQ(refused.Wait(), 0);
}

} // namespace
