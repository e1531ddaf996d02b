/*
 * Takes file and folder names apart, joins them and asks the file system about them. The first two
 * tests work on text alone: the slash is the separator, folder names are given one at the end, and
 * the parts are cut from the string. The later tests build a small tree under the temporary
 * folder, change rights and times there, and remove it again.
 */
#include <file/FileName.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using file::CFileName;
using file::CFolderName;

TEST(FileName, PathsSplitAndJoinByTheSeparator)
{
    struct Row { std::wstring in, out; };
    // A backslash is an ordinary character here, so "a\" still gets a slash.
    const Row trailing[] = {{L"", L""}, {L"/a/", L"/a/"}, {L"/a", L"/a/"}, {L"a\\", L"a\\/"}};
    for (const auto& r : trailing)
        EXPECT_EQ(file::AddTrailingBackslash(r.in), r.out) << r.in;

    const CFolderName a(L"/a/");
    EXPECT_EQ(a.Combine(L"b.txt"), L"/a/b.txt");
    EXPECT_EQ(a.CombineFolder(L"b").AsString(), L"/a/b/");
    EXPECT_EQ(a.CombineFolder(L"").AsString(), L"/a/");
    EXPECT_TRUE(CFolderName(L"").IsEmpty());
    EXPECT_FALSE(CFolderName(L"").Exists());

    // The parent keeps its trailing slash: "/a/b/" gives "/a/" and "/a/" gives "/". The root
    // itself and a single relative folder have no parent.
    const Row parents[] = {{L"/a/b/", L"/a/"}, {L"/a/", L"/"}, {L"/", L""}, {L"a/", L""}, {L"a/b/", L"a/"}};
    for (const auto& r : parents)
        EXPECT_EQ(CFolderName(r.in).GetParent().AsString(), r.out) << r.in;

    // Two leading slashes mark a network name, whose root is the server and, where present, the
    // share.
    EXPECT_EQ(CFolderName(L"//server/share/x/").GetRoot(), L"//server/share");
    EXPECT_EQ(CFolderName(L"//server/").GetRoot(), L"//server");
    EXPECT_EQ(CFolderName(L"/charts/").GetRoot(), L"");
    EXPECT_EQ(CFolderName(L"/vpf/dnc13/").GetLastComponent(), L"/dnc13");
    EXPECT_EQ(CFolderName(L"/a/b/").GetWithoutBackslash(), L"/a/b");
}

TEST(FileName, PartsOfAFileName)
{
    struct Row { std::wstring path, folder, title, ext, folderName; };
    // The extension starts at the last dot behind the last slash: "/a.b/c" has none although its
    // folder holds a dot, and "c.tar.gz" splits into "c.tar" and ".gz".
    const Row rows[] = {
        {L"report.txt", L"", L"report", L".txt", L""},
        {L"//server/share/x.txt", L"//server/share/", L"x", L".txt", L"//server/share/"},
        {L"/a.b/c", L"/a.b/", L"c", L"", L"/a.b/"},
        {L"/a/c.tar.gz", L"/a/", L"c.tar", L".gz", L"/a/"},
    };
    for (const auto& r : rows) {
        const CFileName f(r.path);
        EXPECT_EQ(f.GetFolder(), r.folder) << r.path;
        EXPECT_EQ(f.GetTitle(), r.title) << r.path;
        EXPECT_EQ(f.GetExtension(), r.ext) << r.path;
        EXPECT_EQ(f.GetFolderName().AsString(), r.folderName) << r.path;
        EXPECT_EQ(f.GetDrive(), L"");
    }
    EXPECT_TRUE(CFileName(L"HELP.CHM").HasExtension(L".chm"));
    // The argument may be a whole file name; its extension is what counts. Two names without an
    // extension match as well, as "noext" and "other" show.
    EXPECT_TRUE(CFileName(L"/x/a.KAP").HasExtension(L"/y/b.kap"));
    EXPECT_FALSE(CFileName(L"a.kapx").HasExtension(L".kap"));
    EXPECT_TRUE(CFileName(L"noext").HasExtension(L"other"));
}

TEST(FileName, FileSystemQuestions)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "qv_filename_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    { std::ofstream(dir / "f.txt") << "x"; }
    const std::wstring d = dir.wstring() + L"/";

    EXPECT_TRUE(CFileName(d + L"f.txt").Exists());
    EXPECT_FALSE(CFileName(d + L"sub").Exists());     // a folder is no file
    EXPECT_TRUE(CFolderName(d + L"sub").Exists());
    EXPECT_FALSE(CFolderName(d + L"f.txt").Exists()); // a file is no folder
    EXPECT_FALSE(CFileName(d + L"missing").IsReadOnly());

    // Takes the write bit from owner, group and others, so no write right is left that could make
    // the file count as writable.
    fs::permissions(dir / "f.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_TRUE(CFileName(d + L"f.txt").IsReadOnly());
    EXPECT_TRUE(CFileName(d + L"f.txt").MakeWritable());
    EXPECT_FALSE(CFileName(d + L"f.txt").IsReadOnly());

    // Two hours back, with a later check that the new time is more than one hour ahead of it,
    // leaves room for coarse file times and a slow run.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(dir / "f.txt", old);
    EXPECT_TRUE(CFileName(d + L"f.txt").Touch());
    EXPECT_GT(fs::last_write_time(dir / "f.txt"), old + std::chrono::hours(1));
    EXPECT_FALSE(CFileName(d + L"missing").Touch());
    fs::remove_all(dir);
}

TEST(FileName, DeleteClearsReadOnlyAndNamesTheMissingPath)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "qv_filename_delete";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const std::wstring d = dir.wstring() + L"/";
    { std::ofstream(dir / "ro.txt") << "x"; }
    fs::permissions(dir / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    // The file is read-only at this point; Delete has to get past that by itself.
    CFileName(d + L"ro.txt").Delete();
    EXPECT_FALSE(fs::exists(dir / "ro.txt"));

    struct Row {
        std::wstring path;
        const char* why;
    };
    const Row refused[] = {
        {d + L"missing.txt", "a file that is not there"},
        {d + L"sub", "a folder is not a file"},
        {L"", "no name at all"},
    };
    for (const Row& r : refused) {
        try {
            CFileName(r.path).Delete();
            ADD_FAILURE() << r.why << ": no exception";
        } catch (const env::CExceptionUser& e) {
            // The problem carries the path as given; the system's reason goes into the detail,
            // whose wording is not compared.
            EXPECT_EQ(e.GetProblem(), L"Unable to delete " + r.path) << r.why;
            EXPECT_FALSE(e.GetDetail().empty()) << r.why << ": the system's reason";
            EXPECT_EQ(e.GetSourceFile(), L"FileName.cpp");
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    fs::remove_all(dir);
}
