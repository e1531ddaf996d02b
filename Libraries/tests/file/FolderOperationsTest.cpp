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

struct TempFolder {
    fs::path path;
    // Named after the process too, so suites of other checkouts running at
    // the same time never share it.
    explicit TempFolder(const char* name)
        : path(fs::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(::getpid())))
    {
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
    TempFolder outside("qv_delete_outside");
    Write(outside.path / "keep.txt");

    fs::create_directories(t.path / "victim/sub");
    Write(t.path / "victim/.hidden");
    Write(t.path / "victim/ro.txt");
    fs::permissions(t.path / "victim/ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    Write(t.path / "victim/sub/x");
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
    EXPECT_EQ(ProblemOf([&] { CFolderName(t.Folder() + L"missing").Delete(); }).substr(0, 17 + t.Folder().size()),
              L"Unable to remove " + t.Folder());
    file::DeleteFolderAndContents(CFolderName(t.Folder() + L"missing")); // silent

    fs::create_directories(t.path / "f/sub");
    Write(t.path / "f/a.txt");
    const std::wstring text = ProblemOf([&] { file::AggressiveFolderDelete(CFolderName(t.Folder() + L"f"), false, true); });
    EXPECT_EQ(text.rfind(L"Unable to remove " + t.Folder() + L"f/|", 0), 0u) << text;
    EXPECT_FALSE(fs::exists(t.path / "f/a.txt"));
    EXPECT_TRUE(fs::exists(t.path / "f/sub"));

    EXPECT_EQ(ProblemOf([] { file::DeleteFolderContents(CFolderName(), true, true); }), L"Unspecified Directory|");

    {
        file::CDirectorySaver saver;
        fs::create_directories(t.path / "cwd");
        fs::current_path(t.path / "cwd");
        CFolderName(t.Folder() + L"cwd").Delete();
        EXPECT_EQ(fs::current_path(), t.path);
    }
}

TEST(FolderOperations, UniqueNamesAreReservedAndDistinct)
{
    TempFolder t("qv_unique");
    const CFolderName folder(t.Folder());
    const auto a = file::MakeUniqueFileName(L".ras", folder, L"chart");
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

    auto list = [](const std::wstring& pattern, file::CFileFinder::Flags flags, bool recurse) {
        std::set<std::wstring> names;
        file::CFileFinder f(pattern, flags, recurse);
        while (f.Next())
            names.insert(f.GetName());
        EXPECT_FALSE(f.Next());
        return names;
    };
    EXPECT_EQ(list(t.Folder() + L"*.kap", file::CFileFinder::FilesOnlyFlags(), true),
              (std::set<std::wstring>{L"chart.kap", L"deep.KAP"}));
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
    EXPECT_EQ(list.GetPath(3), t.Folder() + L"sub/d.ras");
    EXPECT_EQ(list.GetPath(5), L"");

    const bool cancel = true;
    const file::CFileList cancelled(t.Folder() + L"*.ras", true, &cancel);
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
    EXPECT_TRUE(missing.Differs(missing));

    // Removed and made again at the same path (another disc behind the same
    // mount point): another folder.
    fs::create_directories(t.path / "disc");
    file::CFolderSnapshot first, again;
    first.Take(CFolderName(t.Folder() + L"disc"));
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
