#include <ras/MoveFileToLiveFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <env/Exception.h>
#include <plat/File.h>

#include "RasTestSupport.h"

namespace {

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
        const auto start = std::chrono::steady_clock::now();
        try {
            ras::MoveFileToLiveFolder(folder.Wide("work.tmp"), folder.Wide("quarvane.directory"));
            ADD_FAILURE() << "moved over a held file";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to update live folder");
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
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            reader->Close();
        });
        ras::MoveFileToLiveFolder(folder.Wide("work.tmp"), folder.Wide("quarvane.directory"));
        release.join();
    }
    EXPECT_EQ(rastest::ReadAllBytes(live), newBytes);
    EXPECT_FALSE(std::filesystem::exists(work));

    // A read-only live file (and source) is replaced.
    rastest::WriteAllBytes(work, oldBytes);
    plat::fs::SetReadOnly(live, true);
    plat::fs::SetReadOnly(work, true);
    ras::MoveFileToLiveFolder(folder.Wide("work.tmp"), folder.Wide("quarvane.directory"));
    EXPECT_EQ(rastest::ReadAllBytes(live), oldBytes);
}

} // namespace
