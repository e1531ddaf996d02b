/*
 * Creates two temporary files in a folder of their own, one only reserved and one opened at once,
 * and checks their names, their state and that both vanish with their objects.
 */
#include <file/TempFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <plat/Text.h>

namespace {

TEST(TempFile, ReservesAUniqueNameAndAlwaysDeletesIt)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "qv_tempfile";
    std::filesystem::create_directories(folder);
    const file::CFolderName where(plat::text::FromUtf8(folder.string()));
    std::string kept;
    {
        file::CTempFile reserved(false, L"tmp", where, L"Quarvane");
        file::CTempFile opened(true, L".tmp", where, L"Quarvane");
        // The path is copied out because the object is gone when the deletion is checked.
        kept = plat::text::ToUtf8(reserved.FileName().AsString());
        EXPECT_NE(reserved.FileName(), opened.FileName());
        // At least twelve lowercase hex digits follow the prefix, and "tmp" without a dot still
        // gives ".tmp".
        EXPECT_TRUE(std::regex_match(reserved.FileName().GetNameAndExtension(),
                                     std::wregex(L"Quarvane_[0-9a-f]{6,}[0-9a-f]{6}\\.tmp")));
        EXPECT_TRUE(std::filesystem::exists(kept)) << "the name is reserved by the empty file";
        EXPECT_FALSE(reserved.File().IsOpen());
        ASSERT_TRUE(opened.File().IsOpen());
        opened.File().Write("abc", 3);
        reserved.Open().Write("x", 1);
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
    // An empty folder also proves the second file's deletion, whose path was not kept.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "both files are gone";
    std::filesystem::remove_all(folder);
}

} // namespace
