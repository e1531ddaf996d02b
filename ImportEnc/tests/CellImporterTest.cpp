// The installation job on sample exchange sets and cell files: the events a
// client sees, what the SENC and its run log hold afterwards, and how the
// job ends when the SENC is locked, the path names nothing, or the client
// stops or lets go of it.
#include "ComJobTestSupport.h"
#include "InstallerTestSupport.h"
#include "RegistryTestSupport.h"

#include "com/CellImporter.h"

#include "senc/InstallWork.h"
#include "senc/ModelCellBuilder.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using comjobtest::CRecordingSink;
using comjobtest::SEvent;
using importenc::CCellImporter;
using importenc::CDownloader;
using installertest::SScratchSenc;

const fs::path kJobChart1 = senctest::kS57 / "ecdis_chart1";
const fs::path kJobUs4Files = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";

// The model's cell builder for the test's lifetime.
struct SJobModelBuilder {
    SJobModelBuilder() { s57::UseModelCellBuilder(); }
    ~SJobModelBuilder() { s57::SetCellBuilder(nullptr); }
};

fs::path JobMarkerOf(const SScratchSenc& senc)
{
    return fs::path(s57::CSencFolderName(senc.folder).GetMarkerFile().AsString());
}

// The marker's time set well back, so a touch shows.
void AgeMarker(const SScratchSenc& senc)
{
    fs::last_write_time(JobMarkerOf(senc), fs::file_time_type::clock::now() - std::chrono::hours(48));
}

bool MarkerTouchedSince(const SScratchSenc& senc, std::chrono::hours age)
{
    return fs::last_write_time(JobMarkerOf(senc)) > fs::file_time_type::clock::now() - age;
}

// What the SENC looks like when OnFinished arrives.
struct SAtFinish {
    bool lockFree = false;
    bool markerTouched = false;
};

SAtFinish LookAtSenc(const SScratchSenc& senc)
{
    SAtFinish seen;
    seen.markerTouched = MarkerTouchedSince(senc, std::chrono::hours(1));
    try {
        s57::CSencLockFile probe(JobMarkerOf(senc).wstring(), false);
        seen.lockFree = true;
    } catch (const env::CExceptionBase&) {
    }
    return seen;
}

void WatchFinish(CRecordingSink& sink, const SScratchSenc& senc, SAtFinish& seen)
{
    sink.OnEvent([&senc, &seen](const SEvent& event) {
        if (event.dispid == importenc::kDispidOnFinished)
            seen = LookAtSenc(senc);
    });
}

// Starts the job and waits for its thread's end.
template <class... Args>
std::shared_ptr<CCellImporter> RunInstallJob(std::vector<plat::com::IUnknown*> sinks, const SScratchSenc& senc, Args&&... args)
{
    auto job = std::make_shared<CCellImporter>(sinks, senc.folder, s57::kDefaultInstallTolerance,
                                               std::forward<Args>(args)...);
    job->Resume();
    EXPECT_TRUE(job->WaitUntilFinished(240000));
    return job;
}

std::string JobRunLogText(const SScratchSenc& senc)
{
    std::string text;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(s57::CSencFolderName(senc.folder).GetLogFolder().AsString(), ec))
        text += installertest::ReadInstalledText(item.path());
    return text;
}

std::set<std::wstring> JobInstalledCells(const SScratchSenc& senc)
{
    std::set<std::wstring> names;
    std::error_code ec;
    for (const auto& item : fs::recursive_directory_iterator(senc.folder.AsString() + L"cells", ec))
        if (item.path().extension() == ".entry")
            names.insert(item.path().stem().wstring());
    return names;
}

// The job's run log writes the debug setting back when it is missing: the
// settings hives of these tests are folders of their own.
class CellImporter : public ::testing::Test {
private:
    senctest::SScratchRegistry m_hives{"cellimporter-hives"};
};

TEST_F(CellImporter, TransmittalJobReportsTheImportAsEventsAndFinishesAfterTheLockIsReleased)
{
    const SJobModelBuilder builder;
    SScratchSenc senc("cellimporter-chart1");
    AgeMarker(senc);
    CRecordingSink sink;
    SAtFinish atFinish;
    WatchFinish(sink, senc, atFinish);
    const auto job = RunInstallJob({sink.Get()}, senc, kJobChart1);
    EXPECT_EQ(job->GetExitCode(), CDownloader::kExitCompleted);

    const std::vector<SEvent> events = sink.Events();
    // The cell map, made first, says what it found; then the job prepares.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].text, L"Updating from single Exchange Set");
    EXPECT_EQ(events[1].dispid, importenc::kDispidOnProgress);
    EXPECT_EQ(events[1].text, L"Preparing...");
    EXPECT_EQ(events[1].progress, 0);
    EXPECT_EQ(events[1].overall, 0);
    EXPECT_EQ(events.back().dispid, importenc::kDispidOnFinished);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const SEvent& e) { return e.dispid == importenc::kDispidOnFinished; }),
              1);
    for (const SEvent& event : events)
        EXPECT_EQ(event.thread, events.front().thread);
    EXPECT_NE(events.front().thread, std::this_thread::get_id());
    EXPECT_TRUE(atFinish.lockFree);
    EXPECT_TRUE(atFinish.markerTouched);

    EXPECT_EQ(sink.CountMessagesStartingWith(L"Updating 14 cells from "), 1u);
    EXPECT_EQ(sink.CountMessagesStartingWith(L"Installed "), 14u);
    EXPECT_TRUE(sink.HasMessageWith({L"14 new cells, 0 cells updated, 0 cells already up to date, 0 cells withdrawn, "
                                     L"0 cells failed"}));
    EXPECT_TRUE(sink.HasMessageWith({L"Removing withdrawn cells"}));
    EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u);
    EXPECT_EQ(JobInstalledCells(senc).size(), 14u);

    // A display only when the stage's percent changed or 200 ms passed
    // (the first, direct "Preparing..." aside).
    for (size_t i = 3; i < events.size(); ++i) {
        if (events[i].dispid != importenc::kDispidOnProgress)
            continue;
        for (size_t j = i - 1; j >= 2; --j) {
            if (events[j].dispid != importenc::kDispidOnProgress)
                continue;
            if (events[j].progress == events[i].progress && events[j].text == events[i].text) {
                EXPECT_GE(events[i].time - events[j].time, std::chrono::milliseconds(180))
                    << "display " << i << " at " << events[i].progress << "%";
            }
            break;
        }
    }

    // The run log has the lines for it, not those for the screen alone.
    const std::string log = JobRunLogText(senc);
    EXPECT_NE(log.find("Updating 14 cells from "), std::string::npos);
    EXPECT_NE(log.find("Installed AA5C1AB1"), std::string::npos);
    EXPECT_NE(log.find("14 new cells"), std::string::npos);
    EXPECT_EQ(log.find("Removing withdrawn cells"), std::string::npos);
    EXPECT_EQ(log.find("Preparing..."), std::string::npos);
}

// The path is tried as a single set, a folder of sets and a zipped set, in
// that order; a folder that is none of them ends the job with its path.
TEST_F(CellImporter, TheTransmittalKindsAreFoundInOrderAndAFolderOfNoneIsReported)
{
    installertest::SFakeBuilderScope builder;
    senctest::STempFolder temp("cellimporter-kinds");
    const fs::path zip = installertest::ZipFolder(kJobChart1, "ecdis_chart1/", temp.path / "chart1.zip");
    const fs::path empty = temp.path / "nothing here";
    fs::create_directories(empty / "sub");
    struct SRow {
        fs::path path;
        std::wstring how;
        size_t installed;
        // iho_s58's AA500010 fails to install: the job does not end completed.
        int exitCode;
    } rows[] = {
        {senctest::kS57 / "iho_s58", L"Updating from multiple Exchange Sets", 0, CDownloader::kExitFailed},
        {zip, L"Updating from zipped Exchange Set", 14, CDownloader::kExitCompleted},
        {empty, L"", 0, CDownloader::kExitFailed},
    };
    for (const SRow& row : rows) {
        SScratchSenc senc("cellimporter-kind");
        CRecordingSink sink;
        const auto job = RunInstallJob({sink.Get()}, senc, row.path);
        if (row.how.empty()) {
            EXPECT_EQ(job->GetExitCode(), CDownloader::kExitFailed);
            EXPECT_TRUE(sink.HasMessageWith({L"No transmittal found", row.path.wstring()}));
            EXPECT_TRUE(JobInstalledCells(senc).empty());
        } else {
            EXPECT_EQ(job->GetExitCode(), row.exitCode) << row.path;
            EXPECT_TRUE(sink.HasMessageWith({row.how})) << row.path;
            EXPECT_GT(sink.CountMessagesStartingWith(L"Installed "), 0u) << row.path;
            if (row.installed) {
                EXPECT_EQ(JobInstalledCells(senc).size(), row.installed) << row.path;
            }
        }
        ASSERT_FALSE(sink.Events().empty());
        EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished);
        // The client's bars end with the job, whatever its outcome.
        const std::vector<comjobtest::SEvent> events = sink.Events();
        const auto last = std::find_if(events.rbegin(), events.rend(), [](const comjobtest::SEvent& e) {
            return e.dispid == importenc::kDispidOnProgress;
        });
        ASSERT_NE(last, events.rend()) << row.path;
        EXPECT_EQ(last->progress, 100) << row.path;
        EXPECT_EQ(last->overall, 100) << row.path;
    }
}

TEST_F(CellImporter, SelectedCellsInstallOnlyThoseAndAnEmptySelectionInstallsEveryCell)
{
    installertest::SFakeBuilderScope builder;
    struct SRow {
        std::set<std::wstring> selection;
        size_t installed;
    } rows[] = {{{L"AA5C1AB1"}, 1}, {{L"aa5c1ab1", L"AA4C1XMS"}, 2}, {{}, 14}};
    for (const SRow& row : rows) {
        SScratchSenc senc("cellimporter-selected");
        CRecordingSink sink;
        const auto job = RunInstallJob({sink.Get()}, senc, kJobChart1, row.selection);
        EXPECT_EQ(job->GetKind(), CCellImporter::kSelectedCells);
        EXPECT_EQ(job->GetExitCode(), CDownloader::kExitCompleted);
        EXPECT_EQ(sink.CountMessagesStartingWith(L"Installed "), row.installed);
        const std::set<std::wstring> cells = JobInstalledCells(senc);
        EXPECT_EQ(cells.size(), row.installed);
        if (row.installed == 1) {
            EXPECT_EQ(cells, (std::set<std::wstring>{L"AA5C1AB1"}));
        }
    }
}

// One file at a time, named as the client has it: the title names the cell
// (upper-cased), a three-digit extension the update.
TEST_F(CellImporter, CellFileJobsApplyEachFileToTheCellItsTitleNames)
{
    const SJobModelBuilder builder;
    senctest::STempFolder files("cellimporter-files");
    SScratchSenc senc("cellimporter-cellfile");
    const auto copy = [&](const char* from, const char* to) {
        fs::copy_file(kJobUs4Files / from, files.path / to);
        return files.path / to;
    };
    const s57::SCellIdentifier us4(L"US4MD81M", 0x0104);
    struct SRow {
        fs::path file;
        std::wstring failure; // empty: installs
        int edition, update;  // the cell afterwards
    } rows[] = {
        {copy("US4MD81M.000", "us4md81m.000"), L"", 31, 0},
        {copy("US4MD81M.001", "US4MD81M.001"), L"", 31, 1},
        {copy("US4MD81M.002", "US4MD81M.0x1"), L"Invalid string to number conversion", 31, 1},
        {copy("US4MD81M.002", "US4MD81M.02"), L"", 31, 2},
        {copy("US4MD81M.003", "US-4MD81M.003"), L"Invalid cell name", 31, 2},
    };
    // An extraction a killed import left behind goes before the first file.
    const fs::path leftover = fs::path(senc.folder.AsString()) / "working" / "zip_killed";
    fs::create_directories(leftover / "ENC_ROOT");
    for (const SRow& row : rows) {
        CRecordingSink sink;
        const auto job = RunInstallJob({sink.Get()}, senc, row.file, false);
        EXPECT_FALSE(fs::exists(leftover)) << row.file;
        EXPECT_EQ(job->GetKind(), CCellImporter::kCellFile);
        const std::vector<SEvent> events = sink.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().text, L"Preparing...") << row.file;
        EXPECT_EQ(events.back().dispid, importenc::kDispidOnFinished);
        if (row.failure.empty()) {
            EXPECT_EQ(job->GetExitCode(), CDownloader::kExitCompleted) << row.file;
            EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u) << row.file;
        } else {
            EXPECT_EQ(job->GetExitCode(), CDownloader::kExitFailed) << row.file;
            EXPECT_TRUE(sink.HasMessageWith({L"There was a problem...\n" + row.failure})) << row.file;
        }
        const s57::CCellDirectoryEntry entry =
            s57::CCellDirectoryEntry::ReadEntryFile(s57::GetSencEntryFileName(senc.folder, us4));
        EXPECT_EQ(entry.edition, row.edition) << row.file;
        EXPECT_EQ(entry.updateNumber, row.update) << row.file;
    }
    EXPECT_EQ(JobInstalledCells(senc), (std::set<std::wstring>{L"US4MD81M"}));
}

TEST_F(CellImporter, ALockedSencEndsTheJobWithTheLocksTextAndLeavesTheMarkerAlone)
{
    installertest::SFakeBuilderScope builder;
    SScratchSenc senc("cellimporter-locked");
    const s57::CSencLockFile other(JobMarkerOf(senc).wstring(), false);
    AgeMarker(senc);
    struct SRow {
        fs::path path;
        bool cellFile;
    } rows[] = {{kJobChart1, false}, {kJobUs4Files / "US4MD81M.000", true}};
    for (const SRow& row : rows) {
        CRecordingSink sink;
        const auto job = row.cellFile ? RunInstallJob({sink.Get()}, senc, row.path, false) : RunInstallJob({sink.Get()}, senc, row.path);
        EXPECT_EQ(job->GetExitCode(), CDownloader::kExitFailed);
        const std::vector<std::wstring> messages = sink.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(L"Only one application can open a particular SENC for update at any one time"),
                  std::wstring::npos);
        EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished);
        EXPECT_FALSE(MarkerTouchedSince(senc, std::chrono::hours(24)));
        EXPECT_TRUE(JobInstalledCells(senc).empty());
    }
}

// A stop while cells install: the import stops, no problem is reported, the
// lock is released and the directory holds what was installed.
TEST_F(CellImporter, AStopDuringTheImportEndsItWithoutAProblemAndKeepsTheDirectory)
{
    installertest::SFakeBuilderScope builder;
    SScratchSenc senc("cellimporter-stop");
    CRecordingSink sink;
    SAtFinish atFinish;
    std::shared_ptr<CCellImporter> job =
        std::make_shared<CCellImporter>(std::vector<plat::com::IUnknown*>{sink.Get()}, senc.folder,
                                        s57::kDefaultInstallTolerance, kJobChart1);
    const std::weak_ptr<CCellImporter> weak = job;
    sink.OnEvent([&](const SEvent& event) {
        if (event.dispid == importenc::kDispidOnFinished) {
            atFinish = LookAtSenc(senc);
            return;
        }
        if (event.text.rfind(L"Installed ", 0) == 0)
            if (const auto running = weak.lock())
                running->Stop();
    });
    job->Resume();
    ASSERT_TRUE(job->WaitUntilFinished(240000));
    EXPECT_EQ(job->GetExitCode(), CDownloader::kExitFailed);
    EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u);
    EXPECT_TRUE(sink.HasMessageWith({L"Update process canceled after "}));
    EXPECT_TRUE(atFinish.lockFree);
    EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished);
    const std::set<std::wstring> installed = JobInstalledCells(senc);
    EXPECT_GE(installed.size(), 1u);
    const auto directory = s57::CCellDirectory::Open(senc.folder);
    EXPECT_EQ(directory->size(), installed.size()) << "the directory lists the cells installed before the stop";
}

// A client that releases its Manager mid-import only stops the job: the job
// stays alive on its thread, releases the lock and fires OnFinished.
TEST_F(CellImporter, ReleasingTheManagerMidImportStillEndsTheJobWithOnFinishedAndTheLockReleased)
{
    installertest::SFakeBuilderScope builder;
    SScratchSenc senc("cellimporter-release");
    AgeMarker(senc);
    CRecordingSink sink;
    SAtFinish atFinish;
    plat::thread::CEvent installing;
    std::weak_ptr<CCellImporter> weak;
    {
        // What the Manager holds of its job, and what its destruction does.
        struct SManager {
            std::shared_ptr<CCellImporter> job;
            ~SManager() { job->Stop(); }
        } manager{std::make_shared<CCellImporter>(std::vector<plat::com::IUnknown*>{sink.Get()}, senc.folder,
                                                  s57::kDefaultInstallTolerance, kJobChart1)};
        weak = manager.job;
        sink.OnEvent([&](const SEvent& event) {
            if (event.dispid == importenc::kDispidOnFinished) {
                atFinish = LookAtSenc(senc);
                return;
            }
            if (event.text.rfind(L"Installed ", 0) == 0) {
                installing.Set();
                // Holds the worker until the Manager is gone.
                while (!weak.expired() && weak.lock().use_count() > 2)
                    std::this_thread::yield();
            }
        });
        manager.job->Resume();
        ASSERT_TRUE(installing.Wait(240000));
    }
    ASSERT_TRUE(sink.WaitForFinished(240000));
    EXPECT_TRUE(atFinish.lockFree);
    EXPECT_TRUE(atFinish.markerTouched);
    EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished);
    for (int i = 0; i < 600 && !weak.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(weak.expired()) << "the job is freed once its thread is done with it";
}

} // namespace
