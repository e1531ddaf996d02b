// A failure once the install of a cell is committed (its working ".entry"
// has its name): the cell is installed and reported so, what could not be
// moved into place is named, and the next import completes it.
#include "InstallerTestSupport.h"

#include <s57/store/CellDirectory.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <new>
#include <ostream>

namespace {

namespace fs = std::filesystem;

enum class EAfterCommitFailure { kDisk, kMemory };

struct SAfterCommitCase {
    const char* name;
    EAfterCommitFailure failure;
    int failures;      // steps after the commit that fail, -1 for every one
    const char* left;  // the report of what was left, "" when everything was moved
};

// Test names and failure messages show the case by its name.
void PrintTo(const SAfterCommitCase& kase, std::ostream* out)
{
    *out << kase.name;
}

// Clears the install-step hook when the test leaves, however it leaves.
struct SAfterCommitHookScope {
    ~SAfterCommitHookScope() { s57::SetInstallStepHook(nullptr); }
};

bool AfterCommitHasLine(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::wstring& line) { return line.find(part) != std::wstring::npos; });
}

std::string AfterCommitLog(const std::vector<std::wstring>& lines)
{
    std::string text;
    for (const std::wstring& line : lines)
        text += plat::text::ToUtf8(line) + "\n";
    return text;
}

class InstallAfterCommit : public ::testing::TestWithParam<SAfterCommitCase> {};

TEST_P(InstallAfterCommit, CellIsReportedInstalledAndWhatWasLeftIsCompletedNextTime)
{
    const SAfterCommitCase& kase = GetParam();
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc(std::string("qv_after_commit_") + kase.name);
    const s57::SCellIdentifier id(L"US5HA24M", 0x0105);
    const fs::path committed = fs::path(s57::GetSencWorkingCellFolder(senc.folder, id).Combine(L"US5HA24M.entry"));

    std::atomic<int> failed{0};
    const SAfterCommitHookScope hookScope;
    s57::SetInstallStepHook([&](uint64_t) {
        std::error_code ec;
        if (!fs::exists(committed, ec) || (kase.failures >= 0 && failed.load() >= kase.failures))
            return;
        ++failed;
        if (kase.failure == EAfterCommitFailure::kMemory)
            throw std::bad_alloc();
        throw env::CExceptionUser(L"Failed to move file", L"Input/output error", L"AfterCommitTest", 1);
    });
    installertest::CRecordingMonitor monitor;
    monitor.SetAskOnProblem(false);
    const fs::path set = senctest::kS57 / "noaa_US5HA24M";
    EXPECT_EQ(installertest::ImportSet(senc.folder, set, monitor), 1);
    s57::SetInstallStepHook(nullptr);
    const std::vector<std::wstring> log = monitor.Texts(0);
    ASSERT_GT(failed.load(), 0) << "no step after the commit was taken";
    EXPECT_TRUE(monitor.Has(0, L"Installed US5HA24M")) << AfterCommitLog(log);
    EXPECT_FALSE(AfterCommitHasLine(log, L"Failed to install")) << AfterCommitLog(log);
    EXPECT_TRUE(monitor.Has(0, L"1 new cell, 0 cells updated, 0 cells already up to date, 0 cells withdrawn, "
                               L"0 cells failed"))
        << AfterCommitLog(log);

    const std::wstring left = plat::text::FromUtf8(kase.left);
    if (left.empty()) {
        EXPECT_FALSE(AfterCommitHasLine(log, L"could be moved into place")) << AfterCommitLog(log);
        EXPECT_FALSE(fs::exists(committed.parent_path()));
    } else {
        EXPECT_TRUE(AfterCommitHasLine(log, L"Installed US5HA24M, but not all of its files could be moved into "
                                            L"place"))
            << AfterCommitLog(log);
        EXPECT_TRUE(AfterCommitHasLine(log, left)) << AfterCommitLog(log);
        EXPECT_TRUE(fs::exists(committed));
    }

    // The next import begins by completing what was left.
    installertest::CRecordingMonitor next;
    next.SetAskOnProblem(false);
    EXPECT_EQ(installertest::ImportSet(senc.folder, set, next), 1);
    EXPECT_EQ(next.Has(0, L"Completed the interrupted install of US5HA24M"), !left.empty())
        << AfterCommitLog(next.Texts(0));
    EXPECT_FALSE(fs::exists(committed.parent_path()));
    const auto entry = s57::CCellDirectory::Open(senc.folder)->Find(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->longName, L"Approaches to Lahaina, Island of Maui");
    // The cell's files are those of an import that nothing failed.
    installertest::SScratchSenc reference(std::string("qv_after_commit_reference_") + kase.name);
    installertest::CRecordingMonitor quiet;
    ASSERT_EQ(installertest::ImportSet(reference.folder, set, quiet), 1);
    for (const wchar_t* extension : {L".current", L".coverage", L".catalyst", L".base"})
        EXPECT_EQ(installertest::ReadInstalledText(installertest::CellFile(senc.folder, id, extension)),
                  installertest::ReadInstalledText(installertest::CellFile(reference.folder, id, extension)))
            << plat::text::ToUtf8(extension);
    EXPECT_EQ(entry->edition, s57::CCellDirectory::Open(reference.folder)->Find(id)->edition);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InstallAfterCommit,
    ::testing::Values(
        // One move fails: trying again moves every file into place.
        SAfterCommitCase{"disk_error_once", EAfterCommitFailure::kDisk, 1, ""},
        SAfterCommitCase{"memory_once", EAfterCommitFailure::kMemory, 1, ""},
        // Every move fails: the files wait in the working folder, named.
        SAfterCommitCase{"disk_error_always", EAfterCommitFailure::kDisk, -1,
                         "(Failed to move file: Input/output error): US5HA24M.base, US5HA24M.catalyst, "
                         "US5HA24M.coverage, US5HA24M.current, US5HA24M.entry, auxillary left in "},
        SAfterCommitCase{"memory_always", EAfterCommitFailure::kMemory, -1,
                         "(memory ran out): US5HA24M.base, US5HA24M.catalyst, US5HA24M.coverage, "
                         "US5HA24M.current, US5HA24M.entry, auxillary left in "}),
    [](const ::testing::TestParamInfo<SAfterCommitCase>& info) { return std::string(info.param.name); });

} // namespace
