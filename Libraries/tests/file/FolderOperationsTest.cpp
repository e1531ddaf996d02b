/*
 * Exercises folder work on real directories: creating, deleting, copying, unique and temporary
 * names, finding and listing files, and noticing changes. TempFolder gives a test a fresh
 * directory and removes it at the end, and ProblemOf turns a thrown exception into a string that
 * can be compared. Results on disk are mostly checked with the standard library, so the code under
 * test does not vouch for itself. Tests that change the current folder have to leave their
 * directory before it is removed.
 */
#include <file/FileFinder.h>
#include <file/FolderOperations.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using file::CFolderName;

namespace {

// Owns a directory for the length of one test. Errors while clearing up go to ec and are ignored,
// since a destructor must not throw and a missing directory is normal on the first run.
struct TempFolder {
    fs::path path;
    // Named after the process too, so suites of other checkouts running at
    // the same time never share it.
    explicit TempFolder(const char* name)
        : path(fs::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(::getpid())))
    {
        // An aborted earlier run may have left the directory without rights, which would stop the
        // removal.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        // Restore rights a test may have taken away, then clean up.
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::wstring Folder() const { return path.wstring() + L"/"; }
    std::error_code ec;
};

void Write(const fs::path& p) { std::ofstream(p) << "data"; }

// Gives "problem|detail" of what f throws, or "(no exception)". Exceptions of other types are not
// caught and fail the test.
std::wstring ProblemOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const env::CExceptionBase& e) {
        return e.GetProblem() + L"|" + e.GetDetail();
    }
    return L"(no exception)";
}

} // namespace

TEST(FolderOperations, CreateMakesEveryMissingParentAndReportsAFileInTheWay)
{
    TempFolder t("qv_create");
    const CFolderName deep(t.Folder() + L"a/b/c");
    deep.Create();
    EXPECT_TRUE(fs::is_directory(t.path / "a/b/c"));
    deep.Create(); // existing folder: success, nothing changes

    Write(t.path / "file");
    const std::wstring text = ProblemOf([&] { CFolderName(t.Folder() + L"file").Create(); });
    EXPECT_EQ(text, L"Unable to create folder|" + t.Folder() + L"file already exists and is not a folder");

}

// A relative folder is taken from the current folder, as a user typing it
// expects: a bare name, one below a new folder, and one starting "./".
TEST(FolderOperations, RelativeFolderIsMadeInTheCurrentFolder)
{
    TempFolder t("qv_relative");
    // The current folder belongs to the whole process. The guard below is declared after t and so
    // destroyed before it: the process leaves the directory first, then the directory is removed,
    // also when something throws.
    const fs::path before = fs::current_path();
    fs::current_path(t.path);
    struct SBack {
        fs::path to;
        ~SBack() { fs::current_path(to); }
    } back{before};
    EXPECT_EQ(CFolderName(L"senc2").Absolute().AsString(), t.Folder() + L"senc2/");
    EXPECT_EQ(CFolderName(L"./a/b").Absolute().AsString(), t.Folder() + L"a/b/");
    EXPECT_EQ(CFolderName(L"/abs/x").Absolute().AsString(), L"/abs/x/");
    EXPECT_TRUE(CFolderName().Absolute().IsEmpty());
    for (const wchar_t* name : {L"senc2", L"new/deeper", L"./dotted"}) {
        SCOPED_TRACE(testing::Message() << name);
        EXPECT_EQ(ProblemOf([&] { CFolderName(name).Create(); }), L"(no exception)");
        EXPECT_TRUE(fs::is_directory(t.path / fs::path(name)));
    }
}

// Cells installed side by side: one install clears its empty working
// folders up to the shared ones while another makes its own below them. A
// parent removed between its making and its child's is made again, so the
// making never fails for it.
TEST(FolderOperations, FolderIsMadeWhileAnotherThreadRemovesItsEmptyParents)
{
    TempFolder t("qv_create_race");
    const fs::path shared = t.path / "working" / "ENC" / "4";
    std::atomic<bool> done{false};
    std::thread clearing([&] {
        // Errors are expected here: remove fails on a folder that still holds the other thread's
        // cell, and the loop just goes on.
        std::error_code ec;
        while (!done.load()) {
            // An install of its own: its cell folder made and cleared, then
            // the empty folders above it removed.
            fs::create_directories(shared / "OTHER", ec);
            fs::remove(shared / "OTHER", ec);
            fs::remove(shared, ec);
            fs::remove(shared.parent_path(), ec);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    int failures = 0;
    // Many short rounds make it likely that a parent vanishes between its making and its child's;
    // a single round would seldom hit that moment.
    for (int i = 0; i < 3000; ++i) {
        const fs::path cell = shared / ("CELL" + std::to_string(i));
        try {
            CFolderName(plat::text::FromUtf8(cell.string())).Create();
        } catch (const env::CExceptionBase& e) {
            if (++failures == 1)
                ADD_FAILURE() << plat::text::ToUtf8(e.GetProblem() + L": " + e.GetDetail());
        }
        std::error_code ec;
        fs::remove(cell, ec);
    }
    done = true;
    clearing.join();
    EXPECT_EQ(failures, 0);
}

TEST(FolderOperations, DeleteRemovesReadOnlyAndHiddenEntriesButNeverFollowsLinks)
{
    TempFolder t("qv_delete");
    // Stands outside the victim and is reached only through links, so a deletion that followed one
    // would take keep.txt.
    TempFolder outside("qv_delete_outside");
    Write(outside.path / "keep.txt");

    fs::create_directories(t.path / "victim/sub");
    Write(t.path / "victim/.hidden");
    Write(t.path / "victim/ro.txt");
    fs::permissions(t.path / "victim/ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    Write(t.path / "victim/sub/x");
    // Without the write right on "sub" an ordinary user cannot unlink x inside it, so Delete has
    // to restore rights on folders, not just on files.
    fs::permissions(t.path / "victim/sub", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory_symlink(outside.path, t.path / "victim/link");
    fs::create_symlink(outside.path / "keep.txt", t.path / "victim/filelink");

    CFolderName(t.Folder() + L"victim").Delete();
    EXPECT_FALSE(fs::exists(t.path / "victim"));
    EXPECT_TRUE(fs::exists(outside.path / "keep.txt")) << "a link's target must survive";
}

TEST(FolderOperations, DeleteFailuresAndTheCurrentDirectory)
{
    TempFolder t("qv_delete_fail");
    // 17 is the length of "Unable to remove ", so the comparison covers the problem up to the
    // parent folder and leaves the rest open.
    EXPECT_EQ(ProblemOf([&] { CFolderName(t.Folder() + L"missing").Delete(); }).substr(0, 17 + t.Folder().size()),
              L"Unable to remove " + t.Folder());
    // The free function accepts a missing folder, where Delete above throws.
    file::DeleteFolderAndContents(CFolderName(t.Folder() + L"missing")); // silent

    fs::create_directories(t.path / "f/sub");
    Write(t.path / "f/a.txt");
    // With these flags the file goes but "sub" stays, so the folder is not empty and its own
    // removal fails: the call throws after part of the work is done.
    const std::wstring text = ProblemOf([&] { file::AggressiveFolderDelete(CFolderName(t.Folder() + L"f"), false, true); });
    EXPECT_EQ(text.rfind(L"Unable to remove " + t.Folder() + L"f/|", 0), 0u) << text;
    EXPECT_FALSE(fs::exists(t.path / "f/a.txt"));
    EXPECT_TRUE(fs::exists(t.path / "f/sub"));

    EXPECT_EQ(ProblemOf([] { file::DeleteFolderContents(CFolderName(), true, true); }), L"Unspecified Directory|");

    {
        file::CDirectorySaver saver;
        fs::create_directories(t.path / "cwd");
        fs::current_path(t.path / "cwd");
        // The process stands in the folder being deleted; it must end up in the parent, not in a
        // directory that no longer exists.
        CFolderName(t.Folder() + L"cwd").Delete();
        EXPECT_EQ(fs::current_path(), t.path);
    }
}

TEST(FolderOperations, UniqueNamesAreReservedAndDistinct)
{
    TempFolder t("qv_unique");
    const CFolderName folder(t.Folder());
    const auto a = file::MakeUniqueFileName(L".ras", folder, L"chart");
    // The extension may come with or without its dot. The first call has already created its file,
    // so the second must find another name.
    const auto b = file::MakeUniqueFileName(L"ras", folder, L"chart");
    EXPECT_NE(a.AsString(), b.AsString());
    const std::wregex form(L"chart_[0-9a-f]{6,}[0-9a-f]{6}\\.ras");
    EXPECT_TRUE(std::regex_match(a.GetNameAndExtension(), form)) << a.GetNameAndExtension();
    EXPECT_TRUE(a.Exists()) << "the name is reserved by creating the file";

    const auto f1 = file::MakeUniqueFolderName(folder, L"tmp");
    const auto f2 = file::MakeUniqueFolderName(folder, L"tmp");
    EXPECT_NE(f1.AsString(), f2.AsString());
    EXPECT_TRUE(f1.Exists());
}

TEST(FileFinder, MatchesNamesAndAttributes)
{
    TempFolder t("qv_finder");
    Write(t.path / "chart.kap");
    Write(t.path / "chart.kapx");
    Write(t.path / ".hidden.kap");
    fs::create_directories(t.path / ".svn");
    Write(t.path / ".svn/in.kap");
    fs::create_directories(t.path / "a.b");
    Write(t.path / "a.b/deep.KAP");

    // Collects the names into a set, as the finder's order is not checked. Next must keep
    // returning false once it has reached the end.
    auto list = [](const std::wstring& pattern, file::CFileFinder::Flags flags, bool recurse) {
        std::set<std::wstring> names;
        file::CFileFinder f(pattern, flags, recurse);
        while (f.Next())
            names.insert(f.GetName());
        EXPECT_FALSE(f.Next());
        return names;
    };
    // The recursive search goes into "a.b" but leaves out ".hidden.kap" and the file in ".svn";
    // "chart.kapx" shows that the pattern must fit the whole name, and "deep.KAP" that case does
    // not count.
    EXPECT_EQ(list(t.Folder() + L"*.kap", file::CFileFinder::FilesOnlyFlags(), true),
              (std::set<std::wstring>{L"chart.kap", L"deep.KAP"}));
    // The two numbers pull opposite ways: {0, 0x1} yields the three files, {0x1, 0} the two
    // folders. Neither drops hidden entries.
    EXPECT_EQ(list(t.Folder() + L"*.*", {0, 0x1}, false),
              (std::set<std::wstring>{L"chart.kap", L"chart.kapx", L".hidden.kap"}));
    EXPECT_EQ(list(t.Folder() + L"*.*", {0x1, 0}, false), (std::set<std::wstring>{L".svn", L"a.b"}));
    EXPECT_TRUE(list(t.Folder() + L"missing/*.*", {0, 0}, false).empty());
    EXPECT_TRUE(file::CFileFinder::MatchWildcard(L"KA?", L"kap"));
    EXPECT_FALSE(file::CFileFinder::MatchWildcard(L"", L"x"));
}

TEST(FileList, IndexesFilesAcrossSubFoldersAndHonoursCancel)
{
    TempFolder t("qv_filelist");
    for (const char* n : {"a.ras", "b.ras", "c.ras"})
        Write(t.path / n);
    Write(t.path / ".h.ras");
    fs::create_directories(t.path / "sub");
    Write(t.path / "sub/d.ras");
    Write(t.path / "sub/e.ras");

    const file::CFileList list(t.Folder() + L"*.ras", true, nullptr);
    ASSERT_EQ(list.GetCount(), 5u);
    // Indexes start at 0 and the folder's own files come first: a, b and c take 0 to 2, so 3 is
    // the first in "sub". The hidden ".h.ras" has no index, which makes 5 the first one past the
    // end.
    EXPECT_EQ(list.GetPath(3), t.Folder() + L"sub/d.ras");
    EXPECT_EQ(list.GetPath(5), L"");

    const bool cancel = true;
    const file::CFileList cancelled(t.Folder() + L"*.ras", true, &cancel);
    // The flag is set from the start; one file is allowed so that the test does not fix when it is
    // first read.
    EXPECT_LE(cancelled.GetCount(), 1u);

    // Walking it from Begin visits the files in index order, then ends.
    std::vector<std::wstring> walked;
    for (file::CFileList::CIterator it = list.Begin(); !it.AtEnd(); ++it) {
        EXPECT_EQ(it.list, &list);
        EXPECT_EQ(it.path, list.GetPath(it.index));
        walked.push_back(it.path);
    }
    ASSERT_EQ(walked.size(), 5u);
    EXPECT_EQ(walked[3], t.Folder() + L"sub/d.ras");

    const file::CFileList empty(t.Folder() + L"*.none", true, nullptr);
    const file::CFileList::CIterator first = empty.Begin();
    EXPECT_EQ(first.list, &empty);
    EXPECT_EQ(first.index, 0u);
    EXPECT_EQ(first.path, L"");
    EXPECT_TRUE(first.AtEnd());
}

TEST(FolderSnapshot, NoticesNewEntries)
{
    TempFolder t("qv_snapshot");
    file::CFolderSnapshot a, b, c, missing;
    a.Take(CFolderName(t.Folder()));
    b.Take(CFolderName(t.Folder()));
    EXPECT_FALSE(a.Differs(b));
    Write(t.path / "new.txt");
    c.Take(CFolderName(t.Folder()));
    EXPECT_TRUE(a.Differs(c));
    missing.Take(CFolderName(t.Folder() + L"missing"));
    // A snapshot of a missing folder differs even from itself, so a comparison with one counts as
    // a change.
    EXPECT_TRUE(missing.Differs(missing));

    // Removed and made again at the same path (another disc behind the same
    // mount point): another folder.
    fs::create_directories(t.path / "disc");
    file::CFolderSnapshot first, again;
    first.Take(CFolderName(t.Folder() + L"disc"));
    // Both folders are empty and have the same path, so the difference must come from something
    // other than names or entries.
    fs::remove_all(t.path / "disc");
    fs::create_directories(t.path / "disc");
    again.Take(CFolderName(t.Folder() + L"disc"));
    EXPECT_TRUE(first.IsValid());
    EXPECT_TRUE(first.Differs(again));
}

TEST(FolderSnapshot, AChangeBesideTheFolderIsNoChangeOfIt)
{
    // A new entry in the parent folder moves the parent's times, which the
    // folder's ".." entry shows: the folder itself has not changed.
    TempFolder t("qv_snapshot_parent");
    fs::create_directories(t.path / "watched");
    const CFolderName watched(t.Folder() + L"watched");
    file::CFolderSnapshot before, after;
    before.Take(watched);
    Write(t.path / "beside.txt");
    fs::create_directories(t.path / "beside");
    after.Take(watched);
    EXPECT_FALSE(before.Differs(after));
}

#include <file/TemporaryFolder.h>
#include <file/VolumeInfo.h>

#include <fcntl.h>

namespace {

TEST(FolderUtilities, CopyToMergesAndReplacesReadOnlyFiles)
{
    TempFolder t("qv_copyto");
    const fs::path source = t.path / "source";
    fs::create_directories(source / "sub" / "deeper");
    Write(source / "a.txt");
    Write(source / "sub" / "b.txt");
    Write(source / "sub" / "deeper" / "c.txt");
    fs::create_symlink("/etc/hostname", source / "link.txt");
    const fs::path target = t.path / "target";
    fs::create_directories(target);
    // Differs from the "data" in the source, so that the text read back tells a replaced file from
    // one left alone.
    std::ofstream(target / "a.txt") << "old";
    fs::permissions(target / "a.txt", fs::perms::owner_read);
    Write(target / "keep.txt");

    CFolderName(source.wstring()).CopyTo(CFolderName(target.wstring()), false);
    std::ifstream in(target / "a.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "data") << "a read-only file of the same name is replaced";
    EXPECT_TRUE(fs::exists(target / "keep.txt"));
    EXPECT_FALSE(fs::exists(target / "sub")) << "without sub-folders only the folder's own files";
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "link.txt"))) << "links are not copied";

    CFolderName(source.wstring()).CopyTo(CFolderName((t.path / "tree").wstring()), true);
    EXPECT_TRUE(fs::exists(t.path / "tree" / "sub" / "deeper" / "c.txt"));
    EXPECT_EQ(ProblemOf([&] { CFolderName((t.path / "none").wstring()).CopyTo(CFolderName(target.wstring()), true); }),
              L"Source folder not found|");
}

TEST(FolderUtilities, NamesSizesListsAndDrives)
{
    // The last name counts only with something before its slash: "a/b" gives "/b", while "/b" and
    // "b" give nothing. A trailing slash is ignored.
    const struct {
        const wchar_t* path;
        const wchar_t* last;
    } names[] = {{L"a/b/", L"/b"}, {L"a/b", L"/b"}, {L"/vpf/dnc13/", L"/dnc13"}, {L"b", L""}, {L"/b", L""}, {L"", L""}};
    for (const auto& n : names) {
        EXPECT_EQ(file::CFileName(n.path).GetLastName(), n.last) << n.path;
        EXPECT_EQ(file::CFileName(n.path).GetLastNameOnly(), std::wstring(n.last).substr(n.last[0] ? 1 : 0)) << n.path;
    }

    TempFolder t("qv_sizes");
    const fs::path sparse = t.path / "sparse.bin";
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data, so the file takes next to no disk space.
        // 5368709120 is 5 * 2^30, more than 32 bits can hold; a size cut to 32 bits would read
        // 1073741824.
        ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);
        ::close(fd);
    }
    EXPECT_EQ(file::CFileName(sparse.wstring()).GetSize(), 5368709120LL);
    EXPECT_EQ(file::CFileName((t.path / "missing").wstring()).GetSize(), -1);

    EXPECT_FALSE(CFolderName((t.path / "empty").wstring()).IsEmptyFolder()) << "a missing folder is not empty";
    fs::create_directories(t.path / "empty");
    EXPECT_TRUE(CFolderName((t.path / "empty").wstring()).IsEmptyFolder());
    Write(t.path / "empty" / ".hidden");
    EXPECT_FALSE(CFolderName((t.path / "empty").wstring()).IsEmptyFolder());

    fs::create_directories(t.path / "tree" / "sub");
    fs::create_directories(t.path / "tree" / ".dot");
    Write(t.path / "tree" / "f.txt");
    Write(t.path / "tree" / "sub" / "g.txt");
    const std::wstring pattern = (t.path / "tree" / "*.*").wstring();
    // The files are f.txt and sub/g.txt. Of the two folders, one of them hidden, the folder list
    // counts a single one.
    EXPECT_EQ(file::CFileList(pattern, true, nullptr).GetCount(), 2u);
    EXPECT_EQ(file::FolderList(pattern, true, nullptr).GetCount(), 1u);
    const file::CFileList both = file::CollectFolderTree(pattern, false, nullptr);
    ASSERT_EQ(both.GetCount(), 2u);
    EXPECT_EQ(both.GetPath(2), L"");
    const file::CFileList none(CFolderName((t.path / "empty").wstring()), L"*.txt", true);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_TRUE(none.Begin().AtEnd());

    // A path with nothing mounted on it belongs to the file system above it, here the root's.
    EXPECT_EQ(file::GetDriveType(L"/definitely/not/mounted/x"), file::GetDriveType(L"/"));
    EXPECT_NE(file::GetDriveType(t.path.wstring()), file::kDriveNoRootDir);
}

// Checks that two live objects have separate folders, that the rights are the owner's alone, and
// that destruction removes the folder. The last line takes the folder away beforehand: the
// destructor meets a missing one and must not throw, which would end the program.
TEST(FolderUtilities, TemporaryFoldersAreTheirOwnersAlone)
{
    TempFolder t("qv_tempfolders");
    fs::path first, second;
    {
        const file::CTemporaryFolder a(CFolderName(t.Folder()), L"vpf");
        const file::CTemporaryFolder b(CFolderName(t.Folder()), L"vpf");
        // The slash is cut off because filename() of a path that ends in one is empty, and the
        // pattern below needs the name.
        first = fs::path(a.GetPath().GetWithoutBackslash());
        second = fs::path(b.GetPath().GetWithoutBackslash());
        EXPECT_NE(first, second) << "two folders made at once get two names";
        ASSERT_TRUE(fs::is_directory(first));
        // Masked to the 0777 bits and compared for equality, so a single right for group or others
        // fails the check.
        EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(std::regex_match(first.filename().string(), std::regex("vpf_[0-9a-f]{6,}[0-9a-f]{6}")))
            << first.filename();
        Write(first / "scratch");
        fs::create_directories(t.path / "outside");
        Write(t.path / "outside" / "kept");
        fs::create_directory_symlink(t.path / "outside", first / "link");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(t.path / "outside" / "kept")) << "a link inside is removed as a link";
    { const file::CTemporaryFolder gone(CFolderName(t.Folder()), L"moved"); fs::remove_all(gone.GetPath().GetWithoutBackslash()); }
}

} // namespace
