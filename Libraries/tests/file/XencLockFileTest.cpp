/*
 * Checks the lock that lets one writer at a time work on a marker file, and the touch of that file
 * when the lock is released. The constructor takes the lock or throws, with a text that names the
 * kind of data. Release or the destructor gives it back. Refusals are tried from a forked process
 * as well as from within the same one. Touches are detected by setting the file time back an hour
 * beforehand, and a failed touch goes to a handler shared by the whole class.
 */
#include <file/XencLockFile.h>

#include <env/Exception.h>
#include <plat/File.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty file that exists for one test. The destructor gives back the write permission a test
// may have removed, and ignores errors because a test may already have deleted the file.
struct Marker {
    fs::path path;
    explicit Marker(const char* name) : path(fs::path(testing::TempDir()) / name)
    {
        fs::remove(path);
        std::ofstream(path) << "";
    }
    ~Marker()
    {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove(path, ec);
    }
};

// Turns the outcome into text that can be compared. If nothing is thrown, the fixed text comes
// back and line keeps its old value, so check the text before the line.
std::wstring LockProblemOf(const std::function<void()>& f, int* line = nullptr)
{
    try {
        f();
    } catch (const env::CExceptionBase& e) {
        if (line)
            *line = e.GetSourceLine();
        return e.GetProblem();
    }
    return L"(no exception)";
}

} // namespace

TEST(XencLockFile, SecondWriterInAnotherProcessIsRefusedAndReleaseTouches)
{
    Marker m("qv_lock_marker");
    // An hour back is far more than the clock's resolution, so a touch cannot be confused with the
    // old time.
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(m.path, before);

    {
        CXencLockFile lock(m.path.wstring(), true, L"Raster chart folder");
        // The child gets a copy of the lock object, but its own attempt opens the marker anew, as
        // a separate program would.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int line = 0;
            const std::wstring problem =
                LockProblemOf([&] { CXencLockFile second(m.path.wstring(), false, L"Raster chart folder"); }, &line);
            // A failed expectation in the child would not reach the parent's test result, so the
            // outcome is folded into the exit code. The source line is pinned, and the text
            // contains the name passed to the constructor.
            const bool ok = problem ==
                                L"Only one application can open a particular Raster chart folder for update at any one time" &&
                            line == 57;
            // Leaves without running destructors. An ordinary return would destroy the child's
            // copies of lock and m, touching the marker and deleting it while the parent still
            // uses it.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process was not refused with the lock text";
        // Same process: refused the same way.
        EXPECT_EQ(LockProblemOf([&] { CXencLockFile again(m.path.wstring(), false, L"SENC"); }),
                  L"Only one application can open a particular SENC for update at any one time");
        // Neither holding the lock nor the two refused attempts have touched the marker, so its
        // time is still close to the old one.
        EXPECT_LT(fs::last_write_time(m.path), before + std::chrono::minutes(1));
    }
    // The block's end released the lock and set the time to about now, an hour after before, so a
    // margin of 30 minutes is passed clearly.
    EXPECT_GT(fs::last_write_time(m.path), before + std::chrono::minutes(30)) << "release must touch the marker";
    // Free again once released.
    CXencLockFile third(m.path.wstring(), false, L"SENC");
}

TEST(XencLockFile, ReadOnlyMissingAndReaders)
{
    Marker m("qv_lock_ro");
    fs::permissions(m.path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    int line = 0;
    EXPECT_EQ(LockProblemOf([&] { CXencLockFile l(m.path.wstring(), false, L"SENC"); }, &line),
              L"Failed because file is read-only. Updating a SENC requires write access");
    EXPECT_EQ(line, 39);
    fs::permissions(m.path, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(LockProblemOf([&] { CXencLockFile l(m.path.wstring() + L".missing", false, L"SENC"); }, &line),
              L"Unable to access a file correctly");
    EXPECT_EQ(line, 61);

    {
        plat::fs::CFile reader(m.path.string(), plat::fs::Access::Read, plat::fs::Share::DenyNone);
        CXencLockFile l(m.path.wstring(), false, L"SENC"); // a sharing reader does not block the lock
    }
    {
        // A reader that denies writers gets the same message as a second writer would, so the text
        // does not prove that another writer exists.
        plat::fs::CFile reader(m.path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        EXPECT_EQ(LockProblemOf([&] { CXencLockFile l(m.path.wstring(), false, L"SENC"); }),
                  L"Only one application can open a particular SENC for update at any one time");
    }
}

TEST(XencLockFile, ReleaseTouchesOnceFreesTheLockAndReportsAFailedTouch)
{
    // The explicit release touches whether or not the lock was taken to
    // touch on release; the destructor after it touches nothing.
    for (const bool touchOnRelease : {true, false}) {
        SCOPED_TRACE(touchOnRelease ? "touch on release" : "no touch on release");
        Marker m("qv_lock_release");
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(m.path, old);
        {
            CXencLockFile lock(m.path.wstring(), touchOnRelease, L"SENC");
            lock.Release();
            EXPECT_GT(fs::last_write_time(m.path), old + std::chrono::minutes(30)) << "Release touches";
            CXencLockFile next(m.path.wstring(), false, L"SENC"); // the lock is free at once
            // Sets the time back once more after the explicit release. At the block's end next
            // goes first, taken without a touch, and then lock, already released. An unchanged
            // time shows that neither destructor touched the file.
            fs::last_write_time(m.path, old);
        }
        EXPECT_EQ(fs::last_write_time(m.path), old) << "the destructor after Release touches nothing";
    }

    std::vector<std::wstring> reported;
    // The handler belongs to the class and keeps a reference to reported, so it has to be replaced
    // before that vector goes away.
    CXencLockFile::SetTouchFailureHandler(
        [&](const std::wstring& path, const std::wstring&) { reported.push_back(path); });
    {
        Marker m("qv_lock_release_gone");
        CXencLockFile lock(m.path.wstring(), true, L"SENC");
        // Linux allows an open file to be deleted, so the lock is still held while its path no
        // longer leads anywhere.
        fs::remove(m.path); // the touch cannot reach the marker
        lock.Release();
        EXPECT_EQ(reported, std::vector<std::wstring>{m.path.wstring()});
    }
    // Cleared only after the lock's destructor has run, so a second report from there would have
    // been counted.
    CXencLockFile::SetTouchFailureHandler({});
    EXPECT_EQ(reported.size(), 1u) << "reported once, by Release, not again by the destructor";
}
