/*
 * Looks up names in a folder without regard to case: an exact match wins, otherwise the first
 * fitting name in byte order, and an empty path means nothing fitted.
 */
#include <file/CaseBlindName.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(CaseBlindName, ExactNameFirstThenAnyCase)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "qv_case_blind";
    fs::remove_all(folder);
    fs::create_directories(folder / "CHARTCAT");
    // On a case-sensitive file system these are six separate files. Upper case sorts before lower
    // case in bytes, so "BOTH" is found for "Both". The last name is a byte sequence that is not
    // valid UTF-8.
    for (const char* name : {"readme.cdv", "Plan.cat", "PLAN.cat", "both", "BOTH", "\xE9t\xE9"})
        std::ofstream(folder / name) << name;

    EXPECT_EQ(file::FindCaseBlind(folder, L"README.CDV"), folder / "readme.cdv");
    EXPECT_EQ(file::FindCaseBlind(folder, L"chartcat"), folder / "CHARTCAT") << "folders too";
    EXPECT_EQ(file::FindCaseBlind(folder, L"both"), folder / "both") << "the exact name wins";
    EXPECT_EQ(file::FindCaseBlind(folder, L"Both"), folder / "BOTH") << "else the first in byte order";
    EXPECT_EQ(file::FindCaseBlind(folder, L"plan.CAT"), folder / "PLAN.cat");
    EXPECT_EQ(file::FindCaseBlind(folder, L"CHART.PTR"), fs::path());
    EXPECT_EQ(file::FindCaseBlind(folder / "missing", L"X"), fs::path());
    EXPECT_EQ(file::FindCaseBlind(folder, L"\u00C9T\u00C9"), fs::path()) << "a name that is not UTF-8 never matches";
    fs::remove_all(folder);
}

} // namespace
