/*
 * Checks the steps that put finished files in their place: a move that retries while a reader
 * blocks it, a working folder that moves registered files on commit, and a marker file with its
 * time and path. The tests work on real files below a scratch folder, which is emptied before and
 * removed after use. Blocking readers are made with deny-write opens, so the moves meet the
 * sharing rules of plat::fs::CFile. Timing is part of what is tested, which is why the limits
 * leave room for slow machines.
 */
#include <file/MarkerFile.h>
#include <file/WorkingFolder.h>

#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <pvc/DateTime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct ScratchTree {
    fs::path root;
    // Clears what an aborted earlier run may have left under the same name, so the tests start
    // from an empty folder.
    explicit ScratchTree(const char* name) : root(fs::path(testing::TempDir()) / name)
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~ScratchTree()
    {
        // With an error code the removal does not throw. An exception leaving a destructor would
        // end the whole test program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Creates the parent folders too, and the temporary stream is closed before the path is
    // returned, so the file is complete and not held open when a move starts.
    fs::path Write(const std::string& rel, const std::string& text) const
    {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The move that leaves the flushes to its caller is tried the same way.
TEST(MoveFileWithRetry, ReplacesCreatesFoldersAndWaitsForAReader)
{
    for (const auto& move : {&file::MoveFileWithRetry, &file::MoveFileUnflushedWithRetry}) {
        ScratchTree t("qv_move_retry");
        const fs::path src1 = t.Write("a.tmp", "new");
        const fs::path dst1 = t.Write("out/live.txt", "old");
        move(src1.wstring(), dst1.wstring());
        EXPECT_EQ(ReadText(dst1), "new");
        EXPECT_FALSE(fs::exists(src1));

        // A destination folder that does not exist yet is created first.
        const fs::path src2 = t.Write("b.tmp", "deep");
        const fs::path dst2 = t.root / "x" / "y" / "z.txt";
        move(src2.wstring(), dst2.wstring());
        EXPECT_EQ(ReadText(dst2), "deep");

        // A reader denying writers for half a second: a later try succeeds.
        const fs::path src3 = t.Write("c.tmp", "after");
        {
            // Held by pointer so that the other thread can close the file by resetting it while
            // this thread is inside the move.
            auto reader = std::make_unique<plat::fs::CFile>(dst1.string(), plat::fs::Access::Read,
                                                            plat::fs::Share::DenyWrite);
            std::thread release([&] {
                // The release after 450 ms comes well inside the roughly one second of retries,
                // yet late enough that the first try meets the blocked file.
                std::this_thread::sleep_for(std::chrono::milliseconds(450));
                reader.reset();
            });
            // A move that gives up (a heavily loaded machine can hold the
            // releasing thread past the retries) fails the test instead of
            // ending the program with the thread still running.
            try {
                move(src3.wstring(), dst1.wstring());
            } catch (const env::CExceptionBase&) {
                ADD_FAILURE() << "the move gave up before the reader let go";
            }
            // Joined before the block ends, because the thread uses reader by reference and
            // destroying a joinable std::thread ends the program.
            release.join();
        }
        EXPECT_EQ(ReadText(dst1), "after");
    }
}

TEST(MoveFileWithRetry, GivesUpAfterTenTriesAboutOneSecond)
{
    for (const auto& move : {&file::MoveFileWithRetry, &file::MoveFileUnflushedWithRetry}) {
        ScratchTree t("qv_move_giveup");
        const fs::path src = t.Write("a.tmp", "new");
        const fs::path dst = t.Write("live.txt", "old");
        // Stays open for the rest of this pass, so no retry can succeed.
        plat::fs::CFile reader(dst.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        const auto start = std::chrono::steady_clock::now();
        try {
            move(src.wstring(), dst.wstring());
            FAIL() << "the move went through a deny-write open";
        } catch (const env::CExceptionBase& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to move file");
            EXPECT_EQ(e.GetDetail(), src.wstring() + L" to " + dst.wstring());
            EXPECT_EQ(e.GetSourceFile(), L"WorkingFolder");
            // Both move functions must report the same source name and line, so the number is
            // pinned here and changes with the code that throws.
            EXPECT_EQ(e.GetSourceLine(), 60);
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The lower limit proves that the move waited between its tries and did not fail at once.
        // The upper one catches retries that go on too long but allows for a busy machine.
        EXPECT_GE(elapsed, std::chrono::milliseconds(850));
        EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
        // A move that gives up must leave both files as they were: the old content stays live and
        // the new content is still there for another attempt.
        EXPECT_EQ(ReadText(dst), "old");
        EXPECT_EQ(ReadText(src), "new");
    }
}

TEST(WorkingFolder, CommitMovesInOrderAndAnUncommittedStepLeavesItsFiles)
{
    ScratchTree t("qv_working_folder");
    const file::CFolderName scratch((t.root / "Download").wstring());
    const file::CFileName final1((t.root / "live" / "one.xml").wstring());
    const file::CFileName final2((t.root / "two.xml").wstring());
    {
        file::CWorkingFolder w(scratch);
        // The folder did not exist before, so the constructor has created it.
        EXPECT_TRUE(fs::is_directory(t.root / "Download"));
        EXPECT_TRUE(w.IsEmpty());
        w.Commit(); // nothing registered: nothing happens
        // The working path keeps the file name and drops the final folder: live/one.xml is
        // prepared as Download/one.xml.
        EXPECT_EQ(w.GetWorkingPath(final1).AsString(), scratch.Combine(L"one.xml"));
        t.Write("Download/one.xml", "1");
        t.Write("Download/two.xml", "2");
        w.Register(final1);
        w.Register(final2);
        // Moves the files to their final places, creating the missing live folder on the way, and
        // empties the list, so a second commit would have nothing to move.
        w.Commit();
        EXPECT_TRUE(w.IsEmpty());
    }
    EXPECT_EQ(ReadText(t.root / "live" / "one.xml"), "1");
    EXPECT_EQ(ReadText(t.root / "two.xml"), "2");
    {
        file::CWorkingFolder w(scratch);
        t.Write("Download/one.xml", "kept");
        // The object ends without a commit. Its destructor must neither move the registered file
        // nor delete it, so the prepared text stays in Download and the live file keeps its
        // earlier content.
        w.Register(final1);
    }
    EXPECT_EQ(ReadText(t.root / "Download" / "one.xml"), "kept");
    EXPECT_EQ(ReadText(t.root / "live" / "one.xml"), "1");
}

TEST(MarkerFile, HoldsCreationTimeAndPathOnTwoLines)
{
    ScratchTree t("qv_marker_file");
    // Neither new nor store exists yet, so writing the marker has to create the folders as well.
    const fs::path marker = t.root / "new" / "store" / "quarvane.senc";
    file::WriteMarkerFile(marker.wstring());
    const std::string text = ReadText(marker);
    const size_t firstEnd = text.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string time = text.substr(0, firstEnd);
    // The ISO text of the time of writing, in UTC.
    pvc::CDateTime written;
    ASSERT_TRUE(pvc::CDateTime::ParseIsoWithoutDefault(written, plat::text::FromUtf8(time))) << time;
    EXPECT_EQ(time.back(), 'Z');
    // Time values count in days, so 5.0 / 86400 allows five seconds between writing the marker and
    // this check.
    EXPECT_NEAR(written.Value(), pvc::CDateTime::Now().Value(), 5.0 / 86400);
    // Compares everything after the first line break, so extra text behind the path would fail as
    // well.
    EXPECT_EQ(text.substr(firstEnd + 2), marker.string() + "\r\n");

    // Writing again replaces the content; a writer holding the marker denies it.
    file::WriteMarkerFile(marker.wstring());
    const std::string again = ReadText(marker);
    // Two line ends mean that the file was replaced. Appending would have left four.
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 2);
    plat::fs::CFile lock(marker.string(), plat::fs::Access::ReadWrite, plat::fs::Share::DenyWrite);
    EXPECT_THROW(file::WriteMarkerFile(marker.wstring()), env::CExceptionBase);
}
