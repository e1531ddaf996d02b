/*
 * Tests three levels of an install on scratch SENCs: one cell through CCellUpdateRunner, whole
 * exchange sets through CImportExchangeSet, and the removal of cell folders by CCellDeleter.
 * Runner tests pass in entries built by Us4Entry; import tests read a CCellMap from a set on disk
 * and share it with the import. Except in the deleter's test, a fake takes the cell builder's
 * place: its hook lets a test log, block or crash inside a build, and its records show how often
 * and how many at once it was called. Checks look at results, logged texts and the files on disk.
 */
#include "InstallerTestSupport.h"

#include "senc/CellDeleter.h"
#include <s57/records/CellManifests.h>
#include "senc/CellMap.h"
#include "senc/CellUpdateRunner.h"
#include "senc/ImportExchangeSet.h"

#include <s57/store/CellDirectory.h>

#include <plat/MessageLoop.h>
#include <plat/Text.h>
#include <plat/Processors.h>

#include <gtest/gtest.h>

#include <thread>

#if defined(__GNUC__)
// The sanitizers would catch the null write themselves and report it, so they are switched off for
// this function; noinline keeps its body out of callers that are still instrumented.
#define QV_INSTALL_NO_SANITIZE __attribute__((noinline, no_sanitize("undefined", "address")))
#else
#define QV_INSTALL_NO_SANITIZE
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kUs4Folder = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";

// Makes by hand the kind of entry a cell map holds: one request per number, in the order passed.
// An empty list gives an entry with nothing to apply.
std::shared_ptr<s57::SCellEntry> Us4Entry(std::vector<int> updates)
{
    auto entry = std::make_shared<s57::SCellEntry>();
    entry->identifier = s57::SCellIdentifier(L"US4MD81M", 0x0104);
    entry->sourceText = L"test set";
    for (int update : updates) {
        s57::SUpdateRequest request;
        request.fileUpdate = update;
        request.edition = 31;
        request.update = static_cast<int16_t>(update);
        // Update 1 gives US4MD81M.001. The two fixed zeros suit single digits only, so 10 would
        // give the name US4MD81M.0010.
        request.file = kUs4Folder / ("US4MD81M.00" + std::to_string(update));
        request.folder = kUs4Folder;
        entry->requests.push_back(request);
    }
    return entry;
}

// The runner is returned as a temporary, which C++17 builds directly in the caller's variable, so
// no copy or move takes place.
s57::CCellUpdateRunner MakeRunner(const file::CFolderName& senc, std::shared_ptr<s57::SCellEntry> entry)
{
    return s57::CCellUpdateRunner(winx::CMsgWndHandle(), std::move(entry), nullptr, senc,
                                  s57::CCellUpdateLogAndCheckSettings::Defaults(), 1, s57::kDefaultEdgeTolerance, 0x802A);
}

QV_INSTALL_NO_SANITIZE void WriteThroughNull()
{
    // volatile keeps the compiler from dropping a write whose result nobody reads.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

bool HasFrame(const env::CContextTrail& trail, const std::wstring& description)
{
    // The whole description must match, at any depth of the trail.
    return std::any_of(trail.begin(), trail.end(),
                       [&](const env::CContextTrailEntry& e) { return e.description == description; });
}

// The blocks share one SENC and their order counts: the first two install nothing, so the third
// still starts from an empty one.
TEST(CellUpdateRunner, OutcomesOfOneCell)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_runner");

    // Nothing installed, nothing pending: straight to the persist step, which refuses.
    {
        s57::CCellUpdateRunner runner(winx::CMsgWndHandle(), Us4Entry({}), nullptr, senc.folder,
                                      s57::CCellUpdateLogAndCheckSettings::Defaults(), 1, s57::kDefaultEdgeTolerance, 0x802A);
        EXPECT_EQ(runner.Run(), s57::CCellUpdateRunner::kFailed);
        EXPECT_EQ(runner.GetResult().error.problem, L"No base cell installed for US4MD81M");
        EXPECT_EQ(runner.GetResult().error.set, 1);
    }
    // A cancel before the first update: code 2, no build, no outcome.
    {
        s57::CCellUpdateRunner runner(winx::CMsgWndHandle(), Us4Entry({0}), nullptr, senc.folder,
                                      s57::CCellUpdateLogAndCheckSettings::Defaults(), 1, s57::kDefaultEdgeTolerance, 0x802A);
        runner.Cancel();
        EXPECT_EQ(runner.Run(), s57::CCellUpdateRunner::kCancelled);
        // The fake notes a tolerance for each build, so an empty list means that the builder was
        // never called.
        EXPECT_TRUE(fake.builder->tolerances.empty());
        EXPECT_EQ(std::vector<int>(runner.GetResult().outcome, runner.GetResult().outcome + 4),
                  (std::vector<int>{0, 0, 0, 0}));
    }
    // Base and one update; the build logs to every destination, only the
    // screen-log texts are captured.
    fake.builder->hook = [](const s57::SCellBuildInput& input, const std::vector<uint8_t>*) {
        // Destination 0 is the screen log, 1 the run log and 2 the technical log; the runner
        // should keep just the first for the caller.
        input.monitor.Log(1, L"run log only");
        input.monitor.Log(2, L"technical only");
        input.monitor.Log(0, L"screen");
    };
    {
        s57::CCellUpdateRunner runner(winx::CMsgWndHandle(), Us4Entry({0, 1}), nullptr, senc.folder,
                                      s57::CCellUpdateLogAndCheckSettings::Defaults(), 1, s57::kDefaultEdgeTolerance, 0x802A);
        EXPECT_EQ(runner.Run(), s57::CCellUpdateRunner::kDone);
        const auto& result = runner.GetResult();
        // The first flag stands for a persisted cell; the last is set too, as a base cell enters a
        // SENC that did not hold it.
        EXPECT_EQ(std::vector<int>(result.outcome, result.outcome + 4), (std::vector<int>{1, 0, 0, 1}));
        EXPECT_EQ(result.id, s57::SCellIdentifier(L"US4MD81M", 0x0104));
        const auto& log = result.capturedLog;
        EXPECT_NE(std::find(log.begin(), log.end(), L"screen"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), L"Applying US4MD81M 001"), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), L"run log only"), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), L"technical only"), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), L"Persisting cell US4MD81M"), log.end());
    }
}

TEST(CellUpdateRunner, FailuresGiveAnErrorRecordAndLeaveNoEmptyFolders)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_runner_fail");
    const s57::SCellIdentifier id(L"US4MD81M", 0x0104);
    const fs::path working(s57::GetSencWorkingCellFolder(senc.folder, id).AsString());

    // A missing update file, with empty working folders left by someone: code 1, both frames, folders gone.
    s57::GetSencWorkingAuxFolder(senc.folder, id).Create();
    {
        auto entry = Us4Entry({1});
        // Only the file is changed, to one that doesn't exist. Edition 31 and update 1 stay known,
        // so the frame below can name them.
        entry->requests[0].file = kUs4Folder / "US4MD81M.009";
        s57::CCellUpdateRunner runner = MakeRunner(senc.folder, entry);
        EXPECT_EQ(runner.Run(), s57::CCellUpdateRunner::kFailed);
        const s57::SCellUpdateError& error = runner.GetResult().error;
        EXPECT_EQ(error.problem, L"Could not find the update file in the transmittal");
        // 0 here, for an ordinary exception; the processor fault at the end of this test gives 1.
        EXPECT_EQ(error.structuredException, 0);
        EXPECT_TRUE(HasFrame(error.trail, L"Updating from US4MD81M")) << error.trail.size();
        EXPECT_TRUE(HasFrame(error.trail, L"Applying Edition 31 Update 1"));
        EXPECT_NE(error.threadId, 0u);
        // The working folders existed before the run, and the failed run removes them all the
        // same.
        EXPECT_FALSE(fs::exists(working));
        EXPECT_FALSE(fs::exists(fs::path(s57::GetSencCellFolder(senc.folder, id).AsString())));
    }
    // A request whose edition or update the catalogue and the path left
    // unknown: its frame names the file, and a number only when known.
    struct SUnknownRow {
        int16_t edition;
        int16_t update;
        const wchar_t* frame;
    };
    // -1 marks a number as unknown. With both unknown the frame has the file name alone; a single
    // known one follows in brackets.
    const SUnknownRow unknown[] = {
        {-1, -1, L"Applying US4MD81M.009"},
        {31, -1, L"Applying US4MD81M.009 (Edition 31)"},
        {-1, 4, L"Applying US4MD81M.009 (Update 4)"},
    };
    for (const SUnknownRow& row : unknown) {
        SCOPED_TRACE(plat::text::ToUtf8(row.frame));
        auto entry = Us4Entry({1});
        entry->requests[0].file = kUs4Folder / "US4MD81M.009";
        entry->requests[0].edition = row.edition;
        entry->requests[0].update = row.update;
        s57::CCellUpdateRunner runner = MakeRunner(senc.folder, entry);
        EXPECT_EQ(runner.Run(), s57::CCellUpdateRunner::kFailed);
        const env::CContextTrail& trail = runner.GetResult().error.trail;
        EXPECT_TRUE(HasFrame(trail, row.frame));
        // Looks at the outer frames as well: the marker for an unknown number must not show up in
        // a text.
        for (const env::CContextTrailEntry& frame : trail)
            EXPECT_EQ(frame.description.find(L"-1"), std::wstring::npos) << plat::text::ToUtf8(frame.description);
    }
    // A processor fault inside the build: the structured-exception flag; the
    // merged base the working folder held goes with the cell that failed, so
    // nothing of it is left to fill the disk until the next import.
    fake.builder->hook = [](const s57::SCellBuildInput&, const std::vector<uint8_t>*) { WriteThroughNull(); };
    {
        // The fault must come back as a failed result with its error record; if it weren't caught,
        // the signal would end the whole test process.
        s57::CCellUpdateRunner runner = MakeRunner(senc.folder, Us4Entry({0}));
        EXPECT_EQ(runner.Run(), s57::CCellUpdateRunner::kFailed);
        EXPECT_EQ(runner.GetResult().error.structuredException, 1);
        EXPECT_FALSE(fs::exists(working));
        EXPECT_FALSE(fs::exists(fs::path(s57::GetSencCurrentFileName(senc.folder, id).AsString())));
    }
}



// Counts the texts that begin with prefix: rfind with position 0 can match nowhere else.
size_t CountOf(const std::vector<std::wstring>& texts, const std::wstring& prefix)
{
    return static_cast<size_t>(std::count_if(texts.begin(), texts.end(),
                                             [&](const std::wstring& t) { return t.rfind(prefix, 0) == 0; }));
}

TEST(ImportExchangeSet, InstallsEveryCellOnceAndAgainFindsThemUpToDate)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_import_chart1");
    qvx::CProgressMonitor quiet;
    // One map serves both imports, so the second can learn only from the SENC that the cells are
    // installed.
    auto map = std::make_shared<const s57::CCellMap>(senctest::kS57 / "ecdis_chart1", s63::CAuthenticationSettings(),
                                                     std::set<std::wstring>{}, quiet);
    ASSERT_EQ(map->GetCells().size(), 14u);
    {
        installertest::CRecordingMonitor monitor;
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        std::vector<std::wstring> messages;
        EXPECT_EQ(installertest::RunImport(import, &messages), 1);
        EXPECT_EQ(CountOf(messages, L"Installed "), 14u);
        EXPECT_EQ(import.GetNewCount(), 14);
        // The peak depends on the machine, so only its upper bound is checked, for runners and for
        // builds going on at once.
        EXPECT_LE(import.GetPeakRunners(), plat::proc::AllowedProcessorCount());
        EXPECT_LE(fake.builder->peak.load(), int(plat::proc::AllowedProcessorCount()));
        EXPECT_EQ(messages.front(), L"Preparing to install updates...");
        EXPECT_TRUE(monitor.Has(1, L"14 new cells, 0 cells updated, 0 cells already up to date, 0 cells withdrawn, "
                                   L"0 cells failed"));
        EXPECT_EQ(CountOf(monitor.Texts(1), L"Update process completed in "), 1u);
    }
    EXPECT_EQ(s57::CCellDirectory::Open(senc.folder)->size(), 14u);
    {
        installertest::CRecordingMonitor monitor;
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        std::vector<std::wstring> messages;
        EXPECT_EQ(installertest::RunImport(import, &messages), 1);
        EXPECT_EQ(import.GetUpToDateCount(), 14);
        // Nothing was installed: each cell is logged as the summary counts it,
        // on the screen and in the run log.
        EXPECT_EQ(CountOf(messages, L"Installed "), 0u);
        for (const int destination : {0, 1}) {
            SCOPED_TRACE(destination);
            EXPECT_TRUE(monitor.Has(destination, L"AA5C1AB1 already up to date"));
            EXPECT_EQ(CountOf(monitor.Texts(destination), L"Installed "), 0u);
        }
        // The summary line holds the same phrase, as in "14 cells already up to date". Leaving out
        // texts with "cells" keeps the 14 lines for single cells.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::wstring& m) { return m.find(L" already up to date") != std::wstring::npos &&
                                                                   m.find(L"cells") == std::wstring::npos; }),
                  14);
        EXPECT_TRUE(monitor.Has(0, L"0 new cells, 0 cells updated, 14 cells already up to date, 0 cells withdrawn, "
                                   L"0 cells failed"));
    }
}

TEST(ImportExchangeSet, OneRunnerAtATimeAndStoppingDuringTheFirstCell)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_import_stop");
    qvx::CProgressMonitor quiet;
    auto map = std::make_shared<const s57::CCellMap>(senctest::kS57 / "ecdis_chart1", s63::CAuthenticationSettings(),
                                                     std::set<std::wstring>{}, quiet);
    std::atomic<bool> release{false};
    // Holds the first build open until release is set, so the cancel surely falls inside it and
    // not before or after.
    fake.builder->hook = [&](const s57::SCellBuildInput&, const std::vector<uint8_t>*) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    installertest::CRecordingMonitor monitor;
    s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
    import.SetMaxRunners(1);
    std::vector<std::wstring> messages;
    const int result = installertest::RunImport(import, &messages, [&] {
        // Waits until a build is running, then cancels and only then releases it. Released first,
        // the cell could finish and the next one start before the cancel was seen.
        while (fake.builder->running.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        monitor.RequestCancel();
        release = true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(import.GetPeakRunners(), 1u);
    // Only the cell being built counts as cancelled; the 13 that never started don't.
    EXPECT_EQ(import.GetCancelledCount(), 1);
    EXPECT_EQ(CountOf(messages, L"\tinstall/update aborted"), 1u);
    EXPECT_EQ(CountOf(messages, L"Removing withdrawn cells"), 0u);
    EXPECT_EQ(CountOf(messages, L"Update process canceled after "), 1u);
    EXPECT_EQ(fake.builder->tolerances.size(), 1u); // no second cell started
    // The directory is rebuilt and matches the (empty) disk.
    EXPECT_TRUE(fs::exists(fs::path(s57::GetSencDirectoryFileName(senc.folder).AsString())));
    EXPECT_EQ(s57::CCellDirectory::Open(senc.folder)->size(), 0u);
}

class CAnswerYes : public qvx::CProgressMonitor::CQuestion {
public:
    // Yes to a Yes/No question and Ok to others, as Yes would be no button of theirs.
    Answer Ask(const std::wstring&, Buttons buttons) override
    {
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
};

TEST(ImportExchangeSet, AFailedCellIsReportedAndStoppingThereEndsTheImport)
{
    installertest::SFakeBuilderScope fake;
    qvx::CProgressMonitor quiet;
    auto map = std::make_shared<const s57::CCellMap>(senctest::kS57 / "iho_s58", s63::CAuthenticationSettings(),
                                                     std::set<std::wstring>{}, quiet);
    std::vector<std::wstring> names;
    // Names are collected in the map's order, which the checks below take as the order of
    // installing.
    for (const auto& [id, entry] : map->GetCells())
        names.push_back(id.name);
    ASSERT_GE(names.size(), 3u);
    // If the name is absent, failing equals the size and the next check stops the test; being the
    // last name fails it too. With 5 names, index 3 passes, and 4 or 5 doesn't.
    const size_t failing = size_t(std::find(names.begin(), names.end(), L"AA500010") - names.begin());
    ASSERT_LT(failing + 1, names.size()) << "a cell must follow the failing one";

    // First the run goes on after the failure, then it is stopped there; a fresh SENC for both
    // keeps the first pass from making cells up to date for the second.
    for (bool stop : {false, true}) {
        installertest::SScratchSenc senc("qv_import_fail");
        installertest::CRecordingMonitor monitor;
        CAnswerYes yes;
        if (stop)
            monitor.SetQuestion(&yes); // "Cancel remaining operations ?" Yes
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        import.SetMaxRunners(1);
        std::vector<std::wstring> messages;
        EXPECT_EQ(installertest::RunImport(import, &messages), stop ? 0 : 2) << stop;
        EXPECT_EQ(import.GetFailedCount(), 1) << stop;
        EXPECT_EQ(CountOf(messages, L"Failed to install AA500010"), 1u);
        EXPECT_EQ(CountOf(messages, L"\twas not installed or updated"), 1u);
        EXPECT_TRUE(monitor.Has(1, L"Wrong update number"));
        // The thread number can't be known beforehand, so it is taken from the logged line itself:
        // the prefix is 28 characters long, and the rest of the line is appended to the expected
        // text. Without such a line the question mark makes the check fail.
        EXPECT_TRUE(monitor.Has(1, L"Expected 1, got 2 (Thread 0x" +
                                       [&] {
                                           for (const auto& t : monitor.Texts(1))
                                               if (t.rfind(L"Expected 1, got 2 (Thread 0x", 0) == 0)
                                                   return t.substr(28);
                                           return std::wstring(L"?");
                                       }()));
        // The last cell comes after the failing one, so it is installed only if the run went on.
        EXPECT_EQ(CountOf(messages, L"Installed " + names.back()), stop ? 0u : 1u) << stop;
        EXPECT_FALSE(fs::exists(fs::path(
            s57::GetSencCellFolder(senc.folder, s57::SCellIdentifier(L"AA500010", 0x0105)).AsString())));
    }
}

TEST(ImportExchangeSet, AWithdrawnCellIsDeletedAndLeavesTheDirectory)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_import_withdraw");
    qvx::CProgressMonitor quiet;
    const fs::path base = senc.temp.path / "base";
    // Installs the cell up to update 3 first, so there is something to withdraw.
    installertest::CopyUs4WithCatalogue(base);
    {
        auto map = std::make_shared<const s57::CCellMap>(base, s63::CAuthenticationSettings(),
                                                         std::set<std::wstring>{}, quiet);
        installertest::CRecordingMonitor monitor;
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        ASSERT_EQ(installertest::RunImport(import), 1);
    }
    const s57::SCellIdentifier id(L"US4MD81M", 0x0104);
    ASSERT_TRUE(s57::CCellDirectory::Open(senc.folder)->Find(id));

    // An update with edition 0: update 1 with its DSID's EDTN "31" made "00".
    const fs::path withdrawal = senc.temp.path / "withdrawal";
    fs::create_directories(withdrawal / "US4MD81M");
    std::string bytes = installertest::ReadInstalledText(kUs4Folder / "US4MD81M.001");
    // The marker is joined from two strings because in a single literal the escape \x1f would
    // swallow the digits 31 as more hex digits.
    const std::string marker = std::string("US4MD81M.001\x1f") + "31\x1f";
    const size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // The file name has 12 characters and its terminator makes 13, so the edition's digits start
    // at offset 13. Two characters replace two, which keeps the lengths and offsets stored in the
    // file right.
    bytes.replace(at + 13, 2, "00");
    // The number 004 follows update 3 of the installed cell. The stream is a temporary, closed at
    // the end of the statement, so the file is complete when the catalogue is written.
    std::ofstream(withdrawal / "US4MD81M" / "US4MD81M.004", std::ios::binary) << bytes;
    s57::WriteExchangeSetCatalogue(withdrawal, quiet);

    auto map = std::make_shared<const s57::CCellMap>(withdrawal, s63::CAuthenticationSettings(),
                                                     std::set<std::wstring>{}, quiet);
    installertest::CRecordingMonitor monitor;
    s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
    std::vector<std::wstring> messages;
    EXPECT_EQ(installertest::RunImport(import, &messages), 1);
    EXPECT_EQ(import.GetWithdrawnCount(), 1);
    EXPECT_EQ(CountOf(messages, L"Cell US4MD81M withdrawn"), 1u);
    EXPECT_TRUE(monitor.Has(0, L"Deleted withdrawn cell US4MD81M"));
    EXPECT_TRUE(monitor.Has(1, L"Deleted withdrawn cell US4MD81M"));
    EXPECT_FALSE(fs::exists(fs::path(s57::GetSencCellFolder(senc.folder, id).AsString())));
    EXPECT_FALSE(s57::CCellDirectory::Open(senc.folder)->Find(id));
}

// AA3MSPAN's base under another name, its DSID's name, product (PRSP) and
// intended usage (INTU) set.
void WriteAa3mspanAs(const fs::path& folder, const std::string& name, uint8_t product, uint8_t usage)
{
    std::string bytes = installertest::ReadInstalledText(senctest::kS57 / "iho_s58" / "AA3MSPAN" / "ENC_ROOT" /
                                                         "AA3MSPAN.000");
    const size_t dsnm = bytes.find("AA3MSPAN.000\x1f");
    ASSERT_NE(dsnm, std::string::npos);
    // name must have 8 characters like AA3MSPAN; another length would shift the bytes behind it
    // and break the stored lengths.
    bytes.replace(dsnm, 8, name);
    // INTU is the single byte just before the name.
    bytes[dsnm - 1] = char(usage);
    // DSNM, EDTN and UPDN end in unit terminators; UADT, ISDT and STED
    // (8, 8 and 4 characters) come before PRSP.
    size_t at = dsnm;
    // Each turn steps past one terminator, so after three turns the position is the first
    // character of UADT.
    for (int field = 0; field < 3; ++field)
        at = bytes.find('\x1f', at) + 1;
    // 8 + 8 + 4 gives the 20 characters to skip.
    bytes[at + 20] = char(product);
    fs::create_directories(folder / name);
    std::ofstream(folder / name / (name + ".000"), std::ios::binary) << bytes;
}

// A survey file of another product (31) is stored under its product and
// said not to be drawn; a cell whose name and DSID give different usages or
// products is stored under its name's, and both are named.
TEST(ImportExchangeSet, TellsOfCellsStoredOtherwiseThanTheirDsidSays)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_import_bands");
    qvx::CProgressMonitor quiet;
    const fs::path set = senc.temp.path / "set";
    // The four cases in order: another product, a usage that differs from the name's, full
    // agreement, and another product under an ENC cell name. The third character of the last three
    // names is their usage digit.
    WriteAa3mspanAs(set, "HYD12345", 31, 5);
    WriteAa3mspanAs(set, "AA5MSPAN", 1, 3);
    WriteAa3mspanAs(set, "AA3MSPAN", 1, 3);
    WriteAa3mspanAs(set, "AA4MSPAN", 31, 4);
    s57::WriteExchangeSetCatalogue(set, quiet);
    auto map = std::make_shared<const s57::CCellMap>(set, s63::CAuthenticationSettings(), std::set<std::wstring>{},
                                                     quiet);
    installertest::CRecordingMonitor monitor;
    s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
    ASSERT_EQ(installertest::RunImport(import), 1);
    std::wstring logged;
    for (const std::wstring& text : monitor.Texts(0))
        logged += text + L"\n";
    SCOPED_TRACE(plat::text::ToUtf8(logged));
    EXPECT_TRUE(monitor.Has(0, L"HYD12345 will not be drawn: its DSID gives product 31 and intended usage 5, which "
                               L"the chart display does not draw as an ENC; it is stored all the same"));
    EXPECT_TRUE(monitor.Has(0, L"AA5MSPAN: the intended usage of its name (5) and of its DSID (3) disagree; it is "
                               L"stored and drawn under usage 5, as its name says"));
    EXPECT_TRUE(monitor.Has(0, L"AA4MSPAN: its DSID gives product 31, not ENC; it is stored and drawn as an ENC, as "
                               L"its name says"));
    // The cell whose name and DSID agree is not spoken of.
    for (const std::wstring& text : monitor.Texts(0))
        EXPECT_EQ(text.find(L"AA3MSPAN:"), std::wstring::npos) << text;
    // Where they are stored stays as before.
    const auto directory = s57::CCellDirectory::Open(senc.folder);
    // The number holds the product in its high byte and the usage in its low byte: 0x1F05 is
    // product 31, usage 5. The three others get product 1 and the usage of their names, whatever
    // their DSID says.
    EXPECT_TRUE(directory->Find(s57::SCellIdentifier(L"HYD12345", 0x1F05)));
    EXPECT_TRUE(directory->Find(s57::SCellIdentifier(L"AA5MSPAN", 0x0105)));
    EXPECT_TRUE(directory->Find(s57::SCellIdentifier(L"AA3MSPAN", 0x0103)));
    EXPECT_TRUE(directory->Find(s57::SCellIdentifier(L"AA4MSPAN", 0x0104)));
    EXPECT_TRUE(fs::is_directory(fs::path(
        s57::GetSencCellFolder(senc.folder, s57::SCellIdentifier(L"HYD12345", 0x1F05)).AsString())));
}

TEST(CellDeleter, DeletesOnlyCellFoldersInsideTheSenc)
{
    installertest::SScratchSenc senc("qv_deleter");
    const s57::SCellIdentifier inside(L"US4MD81M", 0x0104), linked(L"US5HA24M", 0x0105);
    s57::GetSencCellFolder(senc.folder, inside).Create();
    std::ofstream(fs::path(s57::GetSencCurrentFileName(senc.folder, inside).AsString())) << "x";
    // A cell folder that is a link to a folder outside: the link goes, the target stays.
    const fs::path outside = senc.temp.path / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    // The path must not end in a separator: with one, the system would look through the link to
    // its target instead of at the link itself.
    const fs::path linkPath(s57::GetSencCellFolder(senc.folder, linked).GetWithoutBackslash());
    // Only the parents are made, since the link needs its own name to be free.
    fs::create_directories(linkPath.parent_path());
    fs::create_directory_symlink(outside, linkPath);

    installertest::CRecordingMonitor monitor;
    monitor.SetAskOnProblem(false);
    // The third name would climb out of the SENC if it were joined to a path. It must be refused
    // without keeping the real cells from being deleted.
    s57::CCellDeleter(senc.folder, monitor,
                      {inside, linked, s57::SCellIdentifier(L"../../x", 0x0104), s57::SCellIdentifier(L"GB000000", 1)})
        .Run();
    EXPECT_FALSE(fs::exists(fs::path(s57::GetSencCellFolder(senc.folder, inside).AsString())));
    // symlink_status looks at the link itself; a plain exists would follow it and take a link with
    // a lost target for a deleted one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkPath)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(monitor.Has(1, L"Deleted withdrawn cell US4MD81M"));
    EXPECT_TRUE(monitor.Has(1, L"Invalid cell name"));
}

} // namespace
