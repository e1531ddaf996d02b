// The update-service wizard without its windows: the options page's
// buttons, settings and instruction line, and the download page's run
// against the update service's mock on the sample cells (the SENC holding
// ecdis_chart1, the service offering US5HA24M 8/0 and US4MD81M 31/0-31/2
// and suppressing one of the SENC's cells): the two steps on the
// instruction line and not in the log, the import's default tolerance,
// the provider the page gives, a cancel during the downloads, failures
// before the import, and "Pause on error" with a cell that fails while
// another waits.
#include "InstallerTestSupport.h"
#include "RegistryTestSupport.h"
#include "UpdateServiceTestSupport.h"

#include "senc/ChartUpdateRun.h"
#include "senc/WizardRules.h"

#include <qvx/ProfilePrivate.h>
#include <s57/store/SencFolderName.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The page's monitor: its lines, its last bars, the problems with their
// context, its answers after a failed cell; it can ask for a cancel once a
// line starts with a given text.
class CDownloadMonitor : public updatetest::CUpdateRunMonitor {
public:
    // Keeps the latest call alone, so after a run the two fields hold the final position of the
    // bars. They start at -1, which tells a run that reported no progress from one that stopped at
    // 0.
    void ShowProgress(int percent, int overallPercent, const std::wstring&) override
    {
        lastPercent = percent;
        lastOverall = overallPercent;
    }
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        // The line count is taken before the base class sees the problem, so it can be compared
        // with IndexOf: a problem at 5 came before the line at index 5.
        problems.push_back({e.GetProblem(), trail, lines.size()});
        // Runs inside the call that reports the problem, so a test can look at the state of the
        // run at that very moment.
        if (onProblem)
            onProblem();
        installertest::CRecordingMonitor::LogProblem(e, trail);
    }
    // Stands in for the user's answer and returns at once. The question is kept with its flag for
    // remaining cells, so a test can check both that it was asked and when.
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail&) override
    {
        asked.push_back({more, e.GetProblem()});
        return goOn;
    }
    // Index of the first line that starts with the prefix. Without a match it gives size_t(-1),
    // the largest value, which compares above every real index and line count.
    size_t IndexOf(const std::wstring& prefix) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].second.rfind(prefix, 0) == 0)
                return i;
        return size_t(-1);
    }
    // Unlike IndexOf this compares the whole line, so a longer line that merely starts with the
    // text does not count.
    bool Logged(const std::wstring& text) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.second == text; });
    }
    struct SProblem {
        std::wstring problem;
        env::CContextTrail trail;
        size_t at; // lines logged before it
    };
    std::function<void()> onProblem;
    // The answer AskCancelRemaining gives: true lets the remaining cells go on, false stops the
    // installation.
    bool goOn = true;
    int lastPercent = -1;
    int lastOverall = -1;
    std::vector<SProblem> problems;
    std::vector<std::pair<bool, std::wstring>> asked;
};

// Runs the download page's job against the mock, with callbacks that note what the page would have
// shown or been asked. Each note carries the number of lines logged by then, which lets the tests
// order page events against the log. The SENC, the mock's routes and the marker live as long as
// one test, so several runs in a test build on each other.
class UpdateServiceDownload : public updatetest::CNoaaServiceTest {
protected:
    void SetUp() override
    {
        updatetest::CNoaaServiceTest::SetUp();
        // Set back an hour so that MarkerTouched can tell a run's touch from the marker's
        // creation. The marker must exist by now, since last_write_time throws for a missing file.
        fs::last_write_time(MarkerPath(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    // The SENC holding ecdis_chart1, the service offering the sample charts.
    void FillAndServe()
    {
        updatetest::CNoaaServiceTest::FillAndServe(scratch);
        // Set back again, because the import that fills the SENC comes after SetUp and could leave
        // a fresh time that would pass for the run's own touch.
        fs::last_write_time(MarkerPath(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // US4MD81M's first update served with the second's bytes: that cell
    // fails to install ("Wrong update number").
    void ServeFailingUs4Update()
    {
        // Call it after FillAndServe, which gives this same path the right bytes. The entry keeps
        // the name US4MD81M.001, so the mismatch lies in the content and not in the file name.
        updatetest::ServeChartBytes(m_mock, "US4MD81M", 31, 1, L"US4MD81M.001",
                                    nydractest::ReadBytes(updatetest::kRunUs4 / "US4MD81M.002"));
    }

    // The page's run to its end, as the page makes it; the outcome its
    // finished was given (-1: never called).
    int Download(CDownloadMonitor& monitor, const std::wstring& base, int provider = s57::kProviderNoaa,
                 bool pauseOnError = false, unsigned maxRunners = 0)
    {
        // A test may call Download more than once; clearing the notes keeps the checks to the
        // latest run, and the check for a single end below depends on it.
        instructions.clear();
        finished.clear();
        pauseAskedAt.clear();
        s57ui::CUpdateServiceDownload::SPage page;
        // The callbacks hold the monitor by reference, so it has to outlive the run.
        page.showInstruction = [&](const std::wstring& text) { instructions.push_back({text, monitor.lines.size()}); };
        page.provider = [provider] { return provider; };
        page.pauseOnError = [&, pauseOnError] {
            pauseAskedAt.push_back(monitor.lines.size());
            return pauseOnError;
        };
        page.finished = [&](int outcome) { finished.push_back(outcome); };
        // The new object is built before the assignment destroys the previous run's, so for a
        // moment both exist.
        download = std::make_unique<s57ui::CUpdateServiceDownload>(page);
        download->SetMaxRunners(maxRunners);
        monitor.Reset();
        download->Start(scratch.folder, base, monitor);
        // Start returns while the run is still going, and its end is waited for by pumping this
        // thread's message loop. The limit turns a run that never ends into a failed check instead
        // of a hanging test.
        EXPECT_TRUE(plat::thread::CMessageLoop::ForThisThread().PumpUntil([&] { return !download->IsRunning(); },
                                                                          240000));
        EXPECT_EQ(finished.size(), 1u) << "the page's end comes once";
        return finished.empty() ? -1 : finished.front();
    }

    fs::path MarkerPath() const { return fs::path(s57::CSencFolderName(scratch.folder).GetMarkerFile().AsString()); }
    bool MarkerTouched() const
    {
        // Half an hour lies between the two cases: a marker left alone is an hour old and gives
        // false, one touched by the run is at most minutes old and gives true.
        return fs::last_write_time(MarkerPath()) > fs::file_time_type::clock::now() - std::chrono::minutes(30);
    }
    bool LockFree() const
    {
        // Tries to take the lock itself: a refusal arrives as an exception and means false. The
        // probe ends with the scope, so asking does not keep the SENC locked for the next check or
        // run.
        try {
            const s57::CSencLockFile probe(MarkerPath().wstring(), false);
            return true;
        } catch (const env::CExceptionBase&) {
            return false;
        }
    }
    // Judged by the cell's .current file in the SENC, not by the log, so it shows what really
    // arrived.
    bool Installed(const wchar_t* cell) const
    {
        return fs::exists(
            installertest::CellFile(scratch.folder, s57::SCellIdentifier::FromName(cell, 1), L".current"));
    }
    std::vector<std::wstring> InstructionTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& [text, at] : instructions)
            texts.push_back(text);
        return texts;
    }
    static bool TrailHas(const env::CContextTrail& trail, const std::wstring& description)
    {
        // One entry must match in both description and source; a match spread over two entries
        // does not count.
        return std::any_of(trail.begin(), trail.end(), [&](const env::CContextTrailEntry& entry) {
            return entry.description == description && entry.sourceFile == L"ImportEnc_Nydra_WizPage_Download";
        });
    }

    // Members are destroyed in reverse order, so the download goes before the scratch SENC and the
    // fake builder it works with. Keep it declared after them.
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc scratch{"qv_update_wizard"};
    std::unique_ptr<s57ui::CUpdateServiceDownload> download;
    // What the page was shown and asked, with the count of lines logged by then.
    std::vector<std::pair<std::wstring, size_t>> instructions;
    std::vector<size_t> pauseAskedAt;
    // A list and not a single value, so that a second call of finished would show.
    std::vector<int> finished;
};

// Sets or clears a folder's immutable flag (nothing can be made in it);
// false when the file system or the process may not.
bool SetFolderImmutable(const fs::path& folder, bool on)
{
    // The flag is changed through an open descriptor; O_DIRECTORY makes the open fail for anything
    // but a folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // If the flags can't be read, the write below is skipped, so flags are never set from the
    // initial 0.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes the one bit and keeps the folder's other flags as they were read.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// Compared as whole texts, both on the instruction line and, for their absence, in the log.
const std::wstring kPreparing = L"Preparing to install charts (Step 1 of 2)";
const std::wstring kInstalling = L"Installing charts (Step 2 of 2)";

} // namespace

TEST(UpdateServiceOptions, ButtonsGiveTheManagersProvidersAndOnlyACheckedOneOffersNext)
{
    struct ButtonRow {
        int button;
        int provider;
        const char* why;
    };
    // The last two rows pin the fallback: a number that belongs to no button gives AVCS, not an
    // error.
    const ButtonRow buttons[] = {{s57ui::kNoaaButtonId, s57::kProviderNoaa, "NOAA's button"},
                                 {s57ui::kPrimarButtonId, s57::kProviderPrimar, "PRIMAR's button"},
                                 {s57ui::kAvcsButtonId, s57::kProviderAvcs, "AVCS's button"},
                                 {11265, s57::kProviderAvcs, "the number between them is anything else"},
                                 {0, s57::kProviderAvcs, "no button"}};
    for (const ButtonRow& row : buttons)
        EXPECT_EQ(s57ui::ProviderOfButton(row.button), row.provider) << row.why;

    struct IndexRow {
        int index;
        int button;
        bool next;
    };
    // Indexes on both sides of the valid range 0 to 2 give button 0. As ProviderOfButton turns 0
    // into AVCS, it is the disabled Next that keeps "nothing chosen" from passing as a choice.
    const IndexRow indexes[] = {{-1, 0, false},
                                {0, s57ui::kNoaaButtonId, true},
                                {1, s57ui::kPrimarButtonId, true},
                                {2, s57ui::kAvcsButtonId, true},
                                {3, 0, false}};
    const std::wstring sheetLine = s57ui::WizardInstructionText(s57ui::EWizard::UpdateService, s57ui::kPageNydraOptions);
    EXPECT_EQ(sheetLine, L"Press 'Next' to update your charts");
    for (const IndexRow& row : indexes) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(s57ui::ButtonOfRadioIndex(row.index), row.button);
        const s57ui::SUpdateOptionsState state = s57ui::DescribeUpdateOptions(row.index, sheetLine);
        EXPECT_EQ(state.nextEnabled, row.next);
        EXPECT_EQ(state.instruction, row.next ? sheetLine : L"Click a button to decide what to update.");
    }
}

TEST(UpdateServiceOptions, ProviderAndPauseAreTheUsersInstallSettings)
{
    // Has to come before the first Read, so that the settings start out empty and the user's own
    // are neither read nor changed.
    senctest::SScratchRegistry registry("qv_update_options_registry");
    const s57ui::SUpdateServiceSettings none = s57ui::SUpdateServiceSettings::Read();
    EXPECT_EQ(none.provider, -1) << "no saved provider: no button";
    EXPECT_FALSE(none.pauseOnError);

    s57ui::SUpdateServiceSettings chosen;
    chosen.provider = s57::kProviderPrimar;
    chosen.pauseOnError = true;
    chosen.Write();
    {
        qvx::CProfilePrivate profile(L"Install settings");
        // Read past the settings type, to pin the stored names and form. The default "absent"
        // differs from every expected value, so a missing entry can't pass.
        EXPECT_EQ(profile.GetString(L"Provider", L"absent", false), L"1");
        EXPECT_EQ(profile.GetString(L"Pause on error", L"absent", false), L"1");
    }
    const s57ui::SUpdateServiceSettings again = s57ui::SUpdateServiceSettings::Read();
    EXPECT_EQ(again.provider, s57::kProviderPrimar);
    EXPECT_TRUE(again.pauseOnError);
}

TEST_F(UpdateServiceDownload, StepsGoToTheInstructionLineNotTheLogAndTheRunEndsReleased)
{
    FillAndServe();
    {
        // The builder's list is guarded by its mutex, here and when it is read after the run.
        std::lock_guard<std::mutex> lock(fake.builder->mutex);
        fake.builder->tolerances.clear(); // the filling import's
    }
    CDownloadMonitor monitor;
    EXPECT_EQ(Download(monitor, m_mock.Base()), s57::kOutcomeSucceeded) << monitor.All();

    EXPECT_EQ(InstructionTexts(), (std::vector<std::wstring>{L"", kPreparing, kInstalling})) << monitor.All();
    EXPECT_FALSE(monitor.Logged(kPreparing));
    EXPECT_FALSE(monitor.Logged(kInstalling));
    ASSERT_EQ(instructions.size(), 3u);
    EXPECT_EQ(instructions[1].second, 0u) << "the first step is shown before anything is logged";
    // The second number is a count of lines: if the download's line has index 4, the count must be
    // at least 5, so the line was already logged. A count no greater than the index of the first
    // "Installed " line means that nothing had been installed yet.
    EXPECT_GT(instructions[2].second, monitor.IndexOf(L"Downloaded US5HA24M")) << monitor.All();
    EXPECT_LE(instructions[2].second, monitor.IndexOf(L"Installed ")) << monitor.All();
    ASSERT_EQ(pauseAskedAt.size(), 1u);
    EXPECT_EQ(pauseAskedAt[0], instructions[2].second) << "asked just before the second step";

    EXPECT_NE(monitor.IndexOf(L"Deleted cell AA5C1WOO"), size_t(-1));
    EXPECT_EQ(monitor.lastPercent, 100);
    EXPECT_EQ(monitor.lastOverall, 100) << "both bars end at 100 %";
    EXPECT_TRUE(LockFree());
    EXPECT_TRUE(MarkerTouched());
    EXPECT_TRUE(Installed(L"US5HA24M"));
    {
        std::lock_guard<std::mutex> lock(fake.builder->mutex);
        // Four versions are downloaded, 8/0 and 31/0 to 31/2, but they belong to two cells, and
        // two tolerances are expected.
        ASSERT_EQ(fake.builder->tolerances.size(), 2u);
        for (double tolerance : fake.builder->tolerances)
            EXPECT_EQ(tolerance, s57::kDefaultEdgeTolerance) << "the import's default, not the job's";
    }

    // The next run replaces the first and finds nothing new.
    CDownloadMonitor again;
    EXPECT_EQ(Download(again, m_mock.Base()), s57::kOutcomeSucceeded) << again.All();
    EXPECT_TRUE(again.Logged(L"No downloads required"));
    // With nothing to download the run succeeds without reaching the second step, so its
    // instruction is never shown.
    EXPECT_EQ(InstructionTexts(), (std::vector<std::wstring>{L"", kPreparing}));
    EXPECT_TRUE(LockFree());

    const std::wstring sheetLine = s57ui::WizardInstructionText(s57ui::EWizard::UpdateService, s57ui::kPageNydraDownload);
    EXPECT_EQ(s57ui::CUpdateServiceDownload::FinishedInstruction(s57::kOutcomeSucceeded, sheetLine),
              L"Click 'Finish' or 'Back'");
    EXPECT_EQ(s57ui::CUpdateServiceDownload::FinishedInstruction(s57::kOutcomeFailed, sheetLine),
              L"Click 'Finish' or 'Back'");
    EXPECT_EQ(s57ui::CUpdateServiceDownload::FinishedInstruction(s57::kOutcomeCancelled, sheetLine),
              L"Cancelled - Click 'Finish' or 'Back'");
}

TEST_F(UpdateServiceDownload, ACancelDuringTheDownloadsEndsCancelledBeforeTheInstallation)
{
    FillAndServe();
    CDownloadMonitor monitor;
    // Matched as the start of a line; the monitor asks for the cancel from within the logging
    // call, while the run is still in its first step.
    monitor.cancelAt = L"Downloaded US4MD81M";
    EXPECT_EQ(Download(monitor, m_mock.Base()), s57::kOutcomeCancelled) << monitor.All();
    EXPECT_TRUE(monitor.Has(0, L"Import operation cancelled"));
    EXPECT_TRUE(monitor.Has(1, L"Import operation cancelled"));
    EXPECT_TRUE(monitor.problems.empty()) << "a cancel is no problem";
    EXPECT_EQ(InstructionTexts(), (std::vector<std::wstring>{L"", kPreparing}));
    // The pause setting is read just before the second step, so an empty list confirms that the
    // run ended before it.
    EXPECT_TRUE(pauseAskedAt.empty());
    EXPECT_FALSE(Installed(L"US5HA24M"));
    EXPECT_TRUE(LockFree());
    EXPECT_TRUE(MarkerTouched());
}

TEST_F(UpdateServiceDownload, AFailureBeforeTheImportIsLoggedThenTheRunEndsFailed)
{
    struct Row {
        int provider;
        bool emptyBase;
        const wchar_t* scope;
        const char* why;
    };
    const Row rows[] = {
        {s57::kProviderAvcs, false, L"Downloading AVCS catalogue", "the page's provider, whose catalogue is refused"},
        {s57::kProviderNoaa, true, L"Downloading NOAA catalogue", "no service configured"},
    };
    m_mock.Route("/svc/Catalog/Get/" + updatetest::kRunAvcsId + "?APIVersion=1.0", 404);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The mock's request text grows over both rows; searching from this length on finds this
        // row's requests alone.
        const size_t before = m_mock.Requests().size();
        CDownloadMonitor monitor;
        EXPECT_EQ(Download(monitor, row.emptyBase ? std::wstring() : m_mock.Base(), row.provider),
                  s57::kOutcomeFailed);
        ASSERT_EQ(monitor.problems.size(), 1u) << "the failure reaches the page, not the message loop: " << monitor.All();
        const CDownloadMonitor::SProblem& problem = monitor.problems[0];
        if (row.emptyBase) {
            // Said as the user can act on it, without where in the
            // requests it happened.
            EXPECT_EQ(problem.problem, L"The chart update service could not be reached");
            EXPECT_TRUE(problem.trail.empty());
            EXPECT_EQ(m_mock.Requests().size(), before) << "nothing is contacted";
        } else {
            EXPECT_NE(m_mock.Requests().find("/svc/Catalog/Get/" + updatetest::kRunAvcsId, before), std::string::npos);
            EXPECT_TRUE(TrailHas(problem.trail, L"Download and install charts from the internet"));
            EXPECT_TRUE(TrailHas(problem.trail, row.scope));
        }
        EXPECT_LT(problem.at, monitor.IndexOf(L"Import operation failed")) << monitor.All();
        EXPECT_TRUE(monitor.Has(1, L"Import operation failed"));
        EXPECT_FALSE(monitor.Has(1, L"Import operation cancelled"));
        // Searches the requests of all rows so far: neither failure may lead to a chart download.
        EXPECT_EQ(m_mock.Requests().find("/svc/Data/Download/"), std::string::npos);
        EXPECT_TRUE(LockFree());
    }
}

TEST_F(UpdateServiceDownload, PauseOnErrorAsksAfterAFailedCellWhileAnotherWaitsElseTheRunGoesOn)
{
    // US4MD81M fails, and with one cell at a time US5HA24M still waits.
    FillAndServe();
    ServeFailingUs4Update();
    struct Row {
        bool pause;
        int outcome;
        size_t asked;
        bool us5Installed;
        const char* why;
    };
    // The order matters, as both rows share one SENC. The first leaves US5HA24M out, so the second
    // can show it arriving; the other way round it would already be installed when the first
    // expectation is checked.
    const Row rows[] = {{true, s57::kOutcomeCancelled, 1, false, "checked: asked, and No stops the installation"},
                        {false, s57::kOutcomeFailed, 0, true, "clear: only logged, the installation goes on"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CDownloadMonitor monitor;
        // Set for both rows: in the second the answer would stop the installation too, so its
        // going on shows that the question was not asked.
        monitor.goOn = false;
        EXPECT_EQ(Download(monitor, m_mock.Base(), s57::kProviderNoaa, row.pause, 1), row.outcome) << monitor.All();
        ASSERT_EQ(monitor.asked.size(), row.asked) << monitor.All();
        if (row.asked) {
            EXPECT_TRUE(monitor.asked[0].first) << "asked while a cell remained";
        }
        const bool logged = std::any_of(monitor.problems.begin(), monitor.problems.end(), [](const auto& p) {
            return p.problem == L"Wrong update number";
        });
        EXPECT_TRUE(logged) << monitor.All();
        EXPECT_EQ(Installed(L"US5HA24M"), row.us5Installed);
        EXPECT_TRUE(LockFree());
    }
}

TEST_F(UpdateServiceDownload, AFailureWhileEndingTheRunGoesToThePageWithTheSencUnlocked)
{
    // Once the import has saved the directory, nothing more can be written
    // beside it: rebuilding it after the suppressed cell fails.
    FillAndServe();
    const fs::path directory = fs::path(scratch.folder.AsString()) / "directory";
    bool immutable = false;
    bool lockFreeAtProblem = false;
    CDownloadMonitor monitor;
    // Called from within the logging of that line, so the folder is already closed to new files
    // when the run goes on to its ending work.
    monitor.onLine = [&](const std::wstring& text) {
        if (text.rfind(L"Update process completed in ", 0) == 0)
            immutable = SetFolderImmutable(directory, true);
    };
    monitor.onProblem = [&] { lockFreeAtProblem = LockFree(); };
    const int outcome = Download(monitor, m_mock.Base());
    // Undone before any check or skip can leave the test, because an immutable folder could not be
    // emptied when the scratch SENC is removed.
    SetFolderImmutable(directory, false);
    if (!immutable)
        GTEST_SKIP() << "this file system or process cannot make a folder unwritable";
    EXPECT_EQ(outcome, s57::kOutcomeSucceeded) << "the import's result, passed on";
    ASSERT_EQ(monitor.problems.size(), 1u) << "the failure reaches the page, not the message loop: " << monitor.All();
    EXPECT_TRUE(lockFreeAtProblem) << "the SENC is unlocked before the problem is shown";
    EXPECT_TRUE(LockFree());
    EXPECT_TRUE(MarkerTouched());
}
