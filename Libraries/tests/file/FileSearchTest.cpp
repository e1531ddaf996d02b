/*
 * Walks a folder tree and hands the matching files to a callback until it returns true or throws.
 * The tests compare the exact order of the paths: a folder's own files come first, then its
 * sub-folders in name order, one whole sub-tree after another. The fixture makes a fresh tree for
 * a test, and its helper turns the reported paths into ones relative to the root.
 */
#include <file/FileSearch.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileSearch : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps two runs at the same time out of one another's tree.
        root = fs::path(testing::TempDir()) / ("qv_file_search_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // Makes missing parent folders too, since opening a file for writing does not.
    void Touch(const std::string& relative)
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x";
    }
    std::wstring Folder() const { return plat::text::FromUtf8(root.string()) + L"/"; }
    // The paths reported, relative to the root.
    std::vector<std::wstring> Found(const wchar_t* pattern, size_t stopAfter = 0)
    {
        std::vector<std::wstring> found;
        const std::wstring prefix = Folder();
        file::SearchFiles(file::CFolderName(prefix), pattern, [&](const std::wstring& path) {
            // A path outside the root is kept with a "!" in front, so it shows up as a mismatch
            // instead of being cut at the wrong place. With stopAfter 0 the callback lets the
            // search run to its end.
            found.push_back(path.substr(0, prefix.size()) == prefix ? path.substr(prefix.size()) : L"!" + path);
            return stopAfter != 0 && found.size() >= stopAfter;
        });
        return found;
    }

    fs::path root;
};

TEST_F(FileSearch, FilesBeforeSubFoldersDepthFirstWithoutHiddenFiles)
{
    Touch("a.tif");
    Touch(".b.tif");
    Touch("sub/c.tif");
    EXPECT_EQ(Found(L"*.*"), (std::vector<std::wstring>{L"a.tif", L"sub/c.tif"}));

    // Hidden folders are walked; a sibling's files follow the whole first
    // sub-tree; the pattern is tested on every name, without regard to case.
    Touch(".hidden/d.TIF");
    Touch("sub/deeper/e.tif");
    Touch("sub2/f.tif");
    Touch("sub2/g.txt");
    EXPECT_EQ(Found(L"*.*"), (std::vector<std::wstring>{L"a.tif", L".hidden/d.TIF", L"sub/c.tif",
                                                        L"sub/deeper/e.tif", L"sub2/f.tif", L"sub2/g.txt"}));
    EXPECT_EQ(Found(L"*.tif"), (std::vector<std::wstring>{L"a.tif", L".hidden/d.TIF", L"sub/c.tif",
                                                          L"sub/deeper/e.tif", L"sub2/f.tif"}));
}

TEST_F(FileSearch, TrueFromTheCallbackStopsAtOnce)
{
    Touch("a.tif");
    Touch("sub/c.tif");
    Touch("sub/d.tif");
    EXPECT_EQ(Found(L"*.*", 1), (std::vector<std::wstring>{L"a.tif"}));
    // Stopping after 2 ends inside "sub": "sub/d.tif" is not reported, so the stop must pass up
    // through the nested folder.
    EXPECT_EQ(Found(L"*.*", 2), (std::vector<std::wstring>{L"a.tif", L"sub/c.tif"}));
}

TEST_F(FileSearch, MissingFoldersLinksAndDevicesYieldNothingOrAreNotEntered)
{
    int calls = 0;
    file::SearchFiles(file::CFolderName(Folder() + L"missing/"), L"*.*", [&](const std::wstring&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 0);

    // A link to a parent folder would make the walk endless: it is not
    // entered. A link to a file counts as that file; a pipe is no file.
    Touch("sub/c.tif");
    fs::create_directory_symlink(root, root / "sub" / "loop");
    fs::create_symlink(root / "sub" / "c.tif", root / "link.tif");
    // The pipe's name fits the pattern, so its type alone keeps it out.
    ASSERT_EQ(::mkfifo((root / "pipe.tif").c_str(), 0600), 0);
    EXPECT_EQ(Found(L"*.*"), (std::vector<std::wstring>{L"link.tif", L"sub/c.tif"}));
}

TEST_F(FileSearch, ACallbackFailureLeavesTheSearch)
{
    Touch("a.tif");
    Touch("b.tif");
    int calls = 0;
    EXPECT_THROW(file::SearchFiles(file::CFolderName(Folder()), L"*.*",
                                   [&](const std::wstring&) -> bool {
                                       ++calls;
                                       throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    // One call shows that the exception left at the first file and the second was not tried.
    EXPECT_EQ(calls, 1);
}

TEST(FileSearchNames, DotAndDotDot)
{
    // Only the two exact names count; three dots are an ordinary name.
    for (const auto& [name, expected] : std::vector<std::pair<std::wstring, bool>>{
             {L".", true}, {L"..", true}, {L"...", false}, {L".a", false}, {L"", false}, {L"a", false}})
        EXPECT_EQ(file::IsDotOrDotDot(name), expected) << plat::text::ToUtf8(name);
}

} // namespace
