/*
 * Runs the move into a live folder, the copy out of it and the delete in it on real files, with
 * the target free, read-only or held open by a reader that denies writers. A held target has to be
 * refused with an exception after at least 500 ms of attempts, and the files must be as they were
 * before the call. The steps inside a test share their files, so each one starts from what the
 * step before left on disk.
 */
#include <ras/MoveFileToLiveFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/File.h>

#include "RasTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Goes through three states of one live file: held throughout, released midway, and read-only. The
// refused first move must leave the work file in place, because the second move uses it again.
TEST(MoveFileToLiveFolder, RetriesWhileAReaderHoldsTheLiveFileAndReplacesReadOnlyFiles)
{
    rastest::CTempFolder folder;
    const std::string live = folder.Utf8("quarvane.directory");
    const std::string work = folder.Utf8("work.tmp");
    const std::vector<uint8_t> oldBytes = {1, 1, 1};
    const std::vector<uint8_t> newBytes = {2, 2};

    // Held through all ten attempts: refused, the live file unchanged.
    rastest::WriteAllBytes(live, oldBytes);
    rastest::WriteAllBytes(work, newBytes);
    {
        plat::fs::CFile reader(live, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        // Started before the call so that the waits between attempts are counted. Only a lower
        // bound is checked, as a busy machine may take longer.
        const auto start = std::chrono::steady_clock::now();
        try {
            ras::MoveFileToLiveFolder(folder.Wide("work.tmp"), folder.Wide("quarvane.directory"));
            ADD_FAILURE() << "moved over a held file";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to update live folder");
            // rfind with position 0 matches at the start only, so this is a prefix test. The
            // system's own text after sError( varies and is left open.
            EXPECT_EQ(e.GetDetail().rfind(L"csSrc(" + folder.Wide("work.tmp") + L") csDst(" +
                                              folder.Wide("quarvane.directory") + L") sError(",
                                          0),
                      0u)
                << plat::text::ToUtf8(e.GetDetail());
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * 50));
    }
    EXPECT_EQ(rastest::ReadAllBytes(live), oldBytes);
    EXPECT_EQ(rastest::ReadAllBytes(work), newBytes);

    // Released within the attempts: the move goes through.
    {
        auto reader = std::make_unique<plat::fs::CFile>(live, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        std::thread release([&reader] {
            // With attempts 50 ms apart, those near 0, 50 and 100 ms are refused and one near 150
            // ms can succeed, well before the ten run out.
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            reader->Close();
        });
        ras::MoveFileToLiveFolder(folder.Wide("work.tmp"), folder.Wide("quarvane.directory"));
        // The thread uses reader by reference, so it has to finish before the block destroys it.
        release.join();
    }
    EXPECT_EQ(rastest::ReadAllBytes(live), newBytes);
    EXPECT_FALSE(std::filesystem::exists(work));

    // A read-only live file (and source) is replaced.
    rastest::WriteAllBytes(work, oldBytes);
    // The attribute is set on both files, so a read-only source must not stop the move any more
    // than a read-only target does.
    plat::fs::SetReadOnly(live, true);
    plat::fs::SetReadOnly(work, true);
    ras::MoveFileToLiveFolder(folder.Wide("work.tmp"), folder.Wide("quarvane.directory"));
    EXPECT_EQ(rastest::ReadAllBytes(live), oldBytes);
}

// Holds the file open denying writers for the life of the object.
struct CDenyWriteReader {
    explicit CDenyWriteReader(const std::string& path) : file(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite) {}
    plat::fs::CFile file;
};

// A copy, unlike the move, has to leave its source behind, so both files are read back after each
// outcome.
TEST(MoveFileToLiveFolder, CopyingOutOfTheLiveFolderReplacesTheDestination)
{
    rastest::CTempFolder folder;
    const std::string live = folder.Utf8("live.ras");
    const std::string work = folder.Utf8("work.ras");
    rastest::WriteAllBytes(live, rastest::PatternBytes(40000, 7));
    // Shorter than the live file and of other bytes, so a copy that was skipped or cut short would
    // show.
    rastest::WriteAllBytes(work, std::vector<uint8_t>(47, 5));
    plat::fs::SetReadOnly(live, true);
    plat::fs::SetReadOnly(work, true);
    ras::CopyFileFromLiveFolder(folder.Wide("live.ras"), folder.Wide("work.ras"));
    EXPECT_EQ(rastest::ReadAllBytes(work), rastest::PatternBytes(40000, 7));
    EXPECT_EQ(rastest::ReadAllBytes(live), rastest::PatternBytes(40000, 7)) << "the live file stays";
    // The copy carries the live file's write time over as well as its bytes.
    EXPECT_EQ(plat::fs::GetLastWriteTime(work), plat::fs::GetLastWriteTime(live));

    // Held through all ten attempts: refused, the destination unchanged.
    const std::vector<uint8_t> held = {8, 8};
    // Cleared first so that the test's own write below works whatever attribute the copy left on
    // the file.
    plat::fs::SetReadOnly(work, false);
    rastest::WriteAllBytes(work, held);
    {
        CDenyWriteReader reader(work);
        const auto start = std::chrono::steady_clock::now();
        try {
            ras::CopyFileFromLiveFolder(folder.Wide("live.ras"), folder.Wide("work.ras"));
            ADD_FAILURE() << "replaced a held file";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to copy file");
            EXPECT_EQ(e.GetSourceFile(), L"RasFile");
            EXPECT_EQ(e.GetDetail().rfind(L"csSrc(" + folder.Wide("live.ras") + L") csDst(" + folder.Wide("work.ras") +
                                              L") sError(",
                                          0),
                      0u)
                << plat::text::ToUtf8(e.GetDetail());
            // Compares with the same text around an empty sError(), so at least one character must
            // stand between the brackets.
            EXPECT_GT(e.GetDetail().size(), (L"csSrc(" + folder.Wide("live.ras") + L") csDst(" +
                                             folder.Wide("work.ras") + L") sError()")
                                                .size())
                << "the system's error text";
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * 50));
    }
    EXPECT_EQ(rastest::ReadAllBytes(work), held);
    // The context trail belongs to the thread and outlives the call. Anything left here could be
    // counted by the deleting test, which expects exactly one entry.
    env::ThreadContextTrail().clear();

    // A missing live file fails the same way and leaves no destination.
    fs::remove(work);
    EXPECT_THROW(ras::CopyFileFromLiveFolder(folder.Wide("gone.ras"), folder.Wide("work.ras")), env::CExceptionUser);
    EXPECT_FALSE(fs::exists(work));
    env::ThreadContextTrail().clear();
}

TEST(MoveFileToLiveFolder, DeletingInTheLiveFolder)
{
    rastest::CTempFolder folder;
    const std::string live = folder.Utf8("live.ras");
    ras::DeleteFileInLiveFolder(folder.Wide("live.ras")) /* missing: nothing happens */;

    rastest::WriteAllBytes(live, {1});
    {
        CDenyWriteReader reader(live);
        const auto start = std::chrono::steady_clock::now();
        try {
            ras::DeleteFileInLiveFolder(folder.Wide("live.ras"));
            ADD_FAILURE() << "deleted a held file";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to delete file in live folder");
            EXPECT_EQ(e.GetSourceFile(), L"RasFile");
            const std::wstring start = L"liveFile(" + folder.Wide("live.ras") + L") sError(";
            EXPECT_EQ(e.GetDetail().rfind(start, 0), 0u) << plat::text::ToUtf8(e.GetDetail());
            // The 1 is the closing bracket, so a longer detail means that some error text was
            // filled in.
            EXPECT_GT(e.GetDetail().size(), start.size() + 1) << "the system's error text";
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * 50));
        // Ten attempts must leave one context entry between them, not one for each attempt.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0].description, L"Deleting file in live folder");
        EXPECT_EQ(trail[0].value, folder.Wide("live.ras"));
    }
    // Checked once the reader is gone, so a delete that merely took effect on closing would be
    // noticed.
    EXPECT_TRUE(fs::exists(live));

    plat::fs::SetReadOnly(live, true);
    ras::DeleteFileInLiveFolder(folder.Wide("live.ras"));
    EXPECT_FALSE(fs::exists(live)) << "a read-only live file is deleted";
}

} // namespace
