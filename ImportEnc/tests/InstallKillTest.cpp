/*
 * Kills a forked import with SIGKILL, imports again into the same SENC, and demands the files that
 * an undisturbed run leaves. An undisturbed run on a copy of the baseline comes first: its step
 * count and duration set where the kills fall, and its files, read into a map of path to bytes,
 * are what the later rounds are held against. Rounds work on fresh copies, so one kill can't
 * affect the next. The install step counter grows across the runs of a process, so steps are
 * counted from a value read before the run.
 */
#include "InstallerTestSupport.h"

#include <s57/records/CellManifests.h>
#include "senc/CellMap.h"
#include "senc/CellUpdater.h"
#include "senc/ImportExchangeSet.h"

#include <s57/store/CellDirectory.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <random>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Returns 1 for an import that ran to its end. Parent and child both use it, and the cell map is
// read from the set anew on each call.
int KillTestImport(const file::CFolderName& senc, const fs::path& set)
{
    qvx::CProgressMonitor monitor;
    monitor.SetAskOnProblem(false);
    const s63::CAuthenticationSettings authentication(false, false, senc);
    auto map = std::make_shared<const s57::CCellMap>(set, authentication, std::set<std::wstring>{}, monitor);
    s57::CImportExchangeSet import(map, senc, 1, monitor);
    return installertest::RunImport(import);
}

// An entry's or a directory's bytes with the install times left out.
std::string KillTestEntryBytes(s57::CCellDirectoryEntry entry, const fs::path& scratch)
{
    // The entry came by value, so clearing its date leaves the caller's untouched.
    entry.lastChangeDate = pvc::CDateTime();
    const fs::path out = scratch / "entry.scratch";
    entry.WriteEntryFile(file::CFileName(out.wstring()));
    return installertest::ReadInstalledText(out);
}

// Every folder and file of a SENC but its run logs, by path, entries and
// directories without their install times.
std::map<std::string, std::string> KillTestSencFiles(const fs::path& senc, const fs::path& scratch)
{
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(senc)) {
        const fs::path relative = fs::relative(item.path(), senc);
        if (*relative.begin() == "LogENC")
            continue;
        // A folder gets a trailing slash and no bytes, so one left behind or lost shows as a
        // difference even when it is empty.
        if (item.is_directory()) {
            files[relative.string() + "/"] = "";
            continue;
        }
        std::string& bytes = files[relative.string()];
        const file::CFileName name(item.path().wstring());
        if (relative.extension() == ".entry") {
            bytes = KillTestEntryBytes(s57::CCellDirectoryEntry::ReadEntryFile(name), scratch);
        } else if (relative.extension() == ".directory") {
            // A directory file is compared by its entries, in the order it iterates them, because
            // its raw bytes would carry the install times.
            const auto directory = s57::CCellDirectory::OpenFile(name);
            for (const auto& [id, entry] : *directory)
                bytes += KillTestEntryBytes(*entry, scratch);
        } else {
            bytes = installertest::ReadInstalledText(item.path());
        }
    }
    return files;
}

// The paths whose bytes differ, or that only one side has.
std::string KillTestDifferences(const std::map<std::string, std::string>& a,
                                const std::map<std::string, std::string>& b)
{
    std::string text;
    for (const auto& [path, bytes] : a) {
        const auto other = b.find(path);
        if (other == b.end())
            text += " only before: " + path;
        else if (other->second != bytes)
            text += " differs: " + path;
    }
    for (const auto& [path, bytes] : b)
        if (a.count(path) == 0)
            text += " only after: " + path;
    return text;
}

struct SKillCase {
    const char* name;
    bool cellAtUpdate1; // the SENC holds US4MD81M at update 1 before the run
    bool zipped;
    int randomKills;
};

// Test names and failure messages show the case by its name.
void PrintTo(const SKillCase& kase, std::ostream* out)
{
    *out << kase.name;
}

class ImportKilled : public ::testing::TestWithParam<SKillCase> {};

// A run killed at each step of the install's commit, and at seeded random
// moments: the SENC opens, and the next import leaves it as an uninterrupted
// run does, file for file (install times aside), with nothing in working/.
TEST_P(ImportKilled, NextImportGivesTheSencOfAnUninterruptedRun)
{
    const SKillCase& kase = GetParam();
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc scratch(std::string("qv_import_kill_") + kase.name);
    const fs::path root = scratch.temp.path;
    fs::path set = root / "set";
    // Base and update 1 alone go in first, so that the run under test applies updates 2 and 3 to
    // an installed cell.
    if (kase.cellAtUpdate1) {
        installertest::CopyUs4WithCatalogue(set);
        const fs::path early = root / "early";
        fs::create_directories(early / "US4MD81M");
        for (const char* name : {"US4MD81M.000", "US4MD81M.001"})
            fs::copy(set / "US4MD81M" / name, early / "US4MD81M" / name);
        qvx::CProgressMonitor quiet;
        s57::WriteExchangeSetCatalogue(early, quiet);
        ASSERT_EQ(KillTestImport(scratch.folder, early), 1);
    } else {
        fs::copy(senctest::kS57 / "noaa_US5HA24M", set, fs::copy_options::recursive);
    }
    if (kase.zipped) {
        set = installertest::ZipFolder(set, "ENC_ROOT/", root / "set.zip");
    }
    const fs::path baseline = root / "senc";

    // The uninterrupted run: its SENC, its time and its number of steps.
    const fs::path whole = root / "whole";
    fs::copy(baseline, whole, fs::copy_options::recursive);
    const uint64_t stepsBefore = s57::GetInstallStepCount();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(KillTestImport(file::CFolderName(whole.wstring()), set), 1);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const uint64_t steps = s57::GetInstallStepCount() - stepsBefore;
    // With a count of 0 the loop below would kill at no step and could still pass, so a minimum is
    // demanded.
    ASSERT_GE(steps, 6u);
    const std::map<std::string, std::string> expected = KillTestSencFiles(whole, root);
    ASSERT_TRUE(expected.count("working/"));
    if (kase.cellAtUpdate1) {
        const s57::SCellIdentifier id(L"US4MD81M", 0x0104);
        const file::CFolderName senc(whole.wstring());
        // Fourteen characters reach just past the update number: the cell as it stood before the
        // run is kept as .previous, and updates 2 and 3 are both in .current.
        EXPECT_EQ(installertest::ReadInstalledText(installertest::CellFile(senc, id, L".previous")).substr(0, 14),
                  "EDTN 31 UPDN 1");
        EXPECT_EQ(installertest::ReadInstalledText(installertest::CellFile(senc, id, L".current")).substr(0, 14),
                  "EDTN 31 UPDN 3");
    } else {
        const auto entry = s57::CCellDirectory::Open(file::CFolderName(whole.wstring()))
                               ->Find(s57::SCellIdentifier(L"US5HA24M", 0x0105));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->longName, L"Approaches to Lahaina, Island of Maui");
        EXPECT_FALSE(entry->baseIssueDate.IsNull());
    }

    std::mt19937 random(20261219);
    // With 6 steps and 4 random kills there are 10 rounds: 0 to 5 kill at steps 1 to 6, and 6 to 9
    // have killStep 0 and use the delay.
    const int rounds = static_cast<int>(steps) + kase.randomKills;
    for (int round = 0; round < rounds; ++round) {
        const fs::path copy = root / ("round" + std::to_string(round));
        fs::copy(baseline, copy, fs::copy_options::recursive);
        const file::CFolderName senc(copy.wstring());
        // Rounds up to the step count kill at that step, the rest at a
        // random moment of an uninterrupted run's time.
        const uint64_t killStep = round < static_cast<int>(steps) ? uint64_t(round) + 1 : 0;
        // The bound is a tenth above the measured time: 500000 us gives delays of 0 to 550000, so
        // a kill can also come after the child has finished.
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, static_cast<long long>(span.count()) * 11 / 10)(random));
        // The child inherits this value through fork. If it is 20 and killStep is 3, the hook
        // fires at 23, the child's third step.
        const uint64_t first = s57::GetInstallStepCount();

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave by _exit: returning would run the rest of the test and the parent's
        // destructors in a second process.
        if (child == 0) {
            if (killStep)
                s57::SetInstallStepHook([first, killStep](uint64_t step) {
                    if (step == first + killStep)
                        ::raise(SIGKILL);
                });
            ::_exit(KillTestImport(senc, set) == 1 ? 0 : 3);
        }
        if (!killStep) {
            // A child that has already ended stays a zombie until waitpid, so its process id can't
            // yet belong to another process.
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string where = killStep ? "at step " + std::to_string(killStep)
                                           : "after " + std::to_string(delay.count()) + " us";
        SCOPED_TRACE(std::string(kase.name) + ", killed " + where);
        if (killStep) {
            // A step round whose child exits normally never reached its step; a random round may
            // end either way.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        // Checked before the next import, which could repair what the kill left.
        EXPECT_NO_THROW(s57::CCellDirectory::Open(senc));

        ASSERT_EQ(KillTestImport(senc, set), 1);
        const std::string differences = KillTestDifferences(expected, KillTestSencFiles(copy, root));
        EXPECT_TRUE(differences.empty()) << differences;
        fs::remove_all(copy);
    }
}

// The names become parts of test names and of scratch folder names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Installs, ImportKilled,
                         ::testing::Values(SKillCase{"update", true, false, 4}, SKillCase{"new", false, false, 4},
                                           SKillCase{"zipped", false, true, 4}),
                         [](const ::testing::TestParamInfo<SKillCase>& info) { return std::string(info.param.name); });

} // namespace
