/*
 * Runs the install page's CExchangeSetInstall on sample sets against a scratch SENC, with a
 * monitor that keeps what a page would show. Install starts a run, pumps this thread's message
 * loop until the completion callback delivers a result of 0 or more, and then calls Finish. The
 * SENC's marker file serves twice: its write time tells whether a run touched the SENC, and it is
 * the file the lock is taken on. Results seen here are 1 for success, 2 for a finished run with a
 * failed cell, and 0 for a run that was stopped or could not start.
 */
#include "InstallerTestSupport.h"
#include "RegistryTestSupport.h"

#include "senc/InstallWizard.h"
#include "senc/ModelCellBuilder.h"

#include <qvx/AppRegistry.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// The page's monitor: what it logged, its last bars and its answer after a
// failed cell.
class CPageMonitor : public installertest::CRecordingMonitor {
public:
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        lastPercent = percent;
        lastOverall = overallPercent;
        CRecordingMonitor::ShowProgress(percent, overallPercent, action);
    }
    // The answer is goOn: true lets the run continue with the remaining cells, false ends it.
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail&) override
    {
        asked.push_back({more, e.GetProblem()});
        return goOn;
    }
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        problems.push_back(e.GetProblem());
        CRecordingMonitor::LogProblem(e, trail);
    }
    size_t CountStarting(int destination, const std::wstring& prefix) const
    {
        size_t n = 0;
        for (const std::wstring& text : Texts(destination))
            n += text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    int lastPercent = -1;
    int lastOverall = -1;
    bool goOn = true;
    std::vector<std::pair<bool, std::wstring>> asked;
    std::vector<std::wstring> problems;
};

class InstallPageRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        s57::UseModelCellBuilder();
        // An hour is past MarkerTouched's limit of 30 minutes, so an untouched marker reads as 60
        // minutes old and fails, while a touched one passes.
        fs::last_write_time(MarkerPath(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    void TearDown() override
    {
        // The builder is set globally, so it must not stay for the next test.
        s57::SetCellBuilder(nullptr);
    }
    fs::path MarkerPath() const { return fs::path(s57::CSencFolderName(scratch.folder).GetMarkerFile().AsString()); }
    bool MarkerTouched() const
    {
        return fs::last_write_time(MarkerPath()) > fs::file_time_type::clock::now() - std::chrono::minutes(30);
    }
    bool LockFree() const
    {
        try {
            // Taking the lock is the probe: the constructor throws while another holder has it,
            // and on success the lock goes again when probe leaves its scope.
            const s57::CSencLockFile probe(MarkerPath().wstring(), false);
            return true;
        } catch (const env::CExceptionBase&) {
            return false;
        }
    }
    // The page's run to its completion; the result.
    int Install(int kind, const fs::path& source, bool pauseOnError = false,
                const std::function<void()>& afterStart = nullptr)
    {
        // -1 means still running. Start may call back before it returns, as it does for a locked
        // SENC, and the pump then has nothing to wait for.
        int result = -1;
        install.Start(scratch.folder, kind, source, pauseOnError, [&](int r) { result = r; });
        if (afterStart)
            afterStart();
        EXPECT_TRUE(plat::thread::CMessageLoop::ForThisThread().PumpUntil([&] { return result >= 0; }, 120000));
        install.Finish(result, true, source);
        return result;
    }

    // Declaration order matters: install holds a reference to monitor, so it is made after it and
    // destroyed before it.
    senctest::SScratchRegistry registry{"qv_install_page_registry"};
    installertest::SScratchSenc scratch{"qv_install_page"};
    CPageMonitor monitor;
    s57ui::CExchangeSetInstall install{monitor};
};

} // namespace

TEST_F(InstallPageRun, EachKindOfSourceInstallsUnderTheLockWithTheRunLog)
{
    const fs::path zip =
        installertest::ZipFolder(senctest::kS57 / "ecdis_chart1", "", scratch.temp.path / "chart1.zip");
    struct Row {
        int kind;
        fs::path source;
        int result;
        size_t installed;
        const char* why;
    };
    // The order counts: the zip holds the same cells as the first row, so it finds them installed.
    // A 0 in installed skips the log counts.
    const Row rows[] = {
        {0, senctest::kS57 / "ecdis_chart1", 1, 14, "one set"},
        {1, senctest::kS57 / "iho_s58", 2, 0, "several sets (AA500010 of the test data fails)"},
        {2, zip, 1, 0, "a zipped set, up to date after the first row"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        monitor.lines.clear();
        monitor.Reset();
        // Without this the touch by the previous row would satisfy MarkerTouched.
        fs::last_write_time(MarkerPath(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        EXPECT_EQ(Install(row.kind, row.source), row.result);
        EXPECT_FALSE(install.IsRunning());
        EXPECT_TRUE(LockFree()) << "the lock is released";
        EXPECT_TRUE(MarkerTouched());
        EXPECT_FALSE(install.Ejected()) << "an ordinary folder is never ejected";
        if (row.installed) {
            EXPECT_EQ(monitor.CountStarting(0, L"Updating 14 cells from "), 1u);
            EXPECT_EQ(monitor.CountStarting(0, L"Installed "), row.installed);
        }
        // A finished run ends both bars, also one with a failed cell.
        EXPECT_EQ(monitor.lastPercent, 100);
        EXPECT_EQ(monitor.lastOverall, 100) << "both bars end at 100 %";
    }
    // At least 14, as the second row adds its own cells to those of the first.
    EXPECT_GE(s57::CCellDirectory::Open(scratch.folder)->size(), 14u);
    const fs::path logs = scratch.temp.path / "senc" / "LogENC";
    ASSERT_TRUE(fs::is_directory(logs));
    EXPECT_FALSE(fs::is_empty(logs)) << "the run log was written";
}

// The install wizard builds with the import's own edge tolerance, as the
// update wizard does, so that a cell has one geometry from either window.
TEST_F(InstallPageRun, CellsAreBuiltWithTheImportsOwnEdgeTolerance)
{
    installertest::SFakeBuilderScope fake;
    EXPECT_EQ(Install(0, senctest::kS57 / "ecdis_chart1"), 1);
    std::lock_guard<std::mutex> lock(fake.builder->mutex);
    // Checked first, since the loop would pass on an empty list.
    ASSERT_EQ(fake.builder->tolerances.size(), 14u);
    for (const double tolerance : fake.builder->tolerances)
        EXPECT_EQ(tolerance, s57::kDefaultEdgeTolerance);
}

TEST_F(InstallPageRun, PauseOnErrorAsksAfterTheFailedCellAndNoEndsTheRun)
{
    install.SetMaxRunners(1); // AA500012 still waits when AA500010 fails
    monitor.goOn = false;
    // The same set gives 2 when the run goes on after the failure; here the answer No makes it 0.
    EXPECT_EQ(Install(1, senctest::kS57 / "iho_s58", true), 0);
    ASSERT_EQ(monitor.asked.size(), 1u);
    EXPECT_TRUE(monitor.asked[0].first) << "asked while cells remained";
    EXPECT_TRUE(LockFree());
}

TEST_F(InstallPageRun, StopEndsTheRunWithNothingMoreInstalled)
{
    // The cancel comes after Start and before the message loop is pumped.
    EXPECT_EQ(Install(0, senctest::kS57 / "ecdis_chart1", false, [&] { monitor.RequestCancel(); }), 0);
    EXPECT_TRUE(LockFree());
}

TEST_F(InstallPageRun, ASencLockedByAnotherWriterIsLeftAsItWas)
{
    int result = -1;
    {
        const s57::CSencLockFile other(MarkerPath().wstring(), false);
        // No message loop runs here, so the result must come from within Start.
        install.Start(scratch.folder, 0, senctest::kS57 / "ecdis_chart1", false, [&](int r) { result = r; });
        EXPECT_EQ(result, 0) << "finished at once";
        install.Finish(result, false, {});
    }
    ASSERT_EQ(monitor.problems.size(), 1u) << "the problem was logged";
    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_TRUE(LockFree()) << "the other writer's lock went with it, ours was never taken";
    EXPECT_FALSE(fs::exists(scratch.temp.path / "senc" / "cells" / "ENC")) << "no cell was installed";
    EXPECT_EQ(install.GetImport(), nullptr);
}
