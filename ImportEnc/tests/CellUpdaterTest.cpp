/*
 * Drives s57::CCellUpdater through whole runs against a scratch SENC: load the installed state,
 * apply one or more files, persist, then look at the files, the log and the outcome bytes. Most
 * tests put a fake builder in place, whose cell files are text that begins with edition and
 * update, so the state of an installed cell can be read directly. The others use no builder or one
 * whose writes fail on demand. Runs in one test build on each other, as an update needs the state
 * its predecessor installed. The builder is global, so tests that set it directly must mind what
 * they leave behind.
 */
#include "InstallerTestSupport.h"

#include <s57/records/CellManifests.h>
#include "senc/CellMap.h"
#include "senc/CellUpdater.h"

#include <s57/model/Vector_Areas.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// The source folder is shared by the tests and is only read; whatever needs changing is copied to
// a scratch folder first.
const fs::path kUs4 = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";
// Name and number together identify a cell. The shoreline test below installs the same name with
// another number as a cell of its own.
const s57::SCellIdentifier kUs4Id(L"US4MD81M", 0x0104);

// Builds by hand what a cell map would otherwise supply. The folder matters as much as the file:
// the text files a cell names are looked for there. No expected CRC is set, as there is no
// catalogue to take one from.
s57::SUpdateRequest Request(const fs::path& file, int32_t fileUpdate)
{
    s57::SUpdateRequest request;
    request.fileUpdate = fileUpdate;
    request.file = file;
    request.folder = file.parent_path();
    return request;
}

// One single-file run, as the job that installs one file does it.
void InstallFile(const file::CFolderName& senc, const s57::SCellIdentifier& id, const fs::path& file, int update,
                 uint8_t outcome[4], const s57::CCellUpdateLogAndCheckSettings& settings =
                                         s57::CCellUpdateLogAndCheckSettings::Defaults(),
                 qvx::CProgressMonitor* monitor = nullptr)
{
    // Used when the caller passes no monitor, so that the updater can be given a reference in
    // either case.
    qvx::CProgressMonitor own;
    qvx::CProgressMonitor& m = monitor ? *monitor : own;
    // Loads what the SENC holds for the cell, so a later call continues from the result of an
    // earlier one. Exceptions pass through to the caller, which is how the refusal tests see them.
    const auto updater = s57::CCellUpdater::LoadCell(senc, id, m, settings, s57::kDefaultEdgeTolerance);
    updater->ApplyUpdates(Request(file, update));
    const std::atomic<uint8_t> cancel{0};
    // Of the outcome bytes, [0] counts an installed file, [1] a skipped one, and [3] is 1 when the
    // run included the base. The cancel flag stays 0 throughout.
    updater->PersistCell(outcome, cancel);
}

TEST(CellUpdater, BaseAndThreeUpdatesInOneRunThroughTheCatalogue)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_catalogue");
    const fs::path set = senc.temp.path / "set";
    installertest::CopyUs4WithCatalogue(set);
    qvx::CProgressMonitor quiet;
    const s57::CCellMap map(set, s63::CAuthenticationSettings(), {}, quiet);
    ASSERT_EQ(map.GetCells().size(), 1u);
    const s57::SCellEntry& entry = *map.GetCells().begin()->second;
    // The base and three updates.
    ASSERT_EQ(entry.requests.size(), 4u);

    installertest::CRecordingMonitor monitor;
    s57::CCellUpdater updater(senc.folder, &map.GetReader(), &entry, entry.identifier, monitor, 4,
                              s57::CCellUpdateLogAndCheckSettings::Defaults(), true, s57::kDefaultEdgeTolerance);
    // The order of the list is needed: an update is accepted only if it follows directly on the
    // state reached so far.
    for (const s57::SUpdateRequest& request : entry.requests)
        updater.ApplyUpdates(request);
    // The history holds the three updates of edition 31, whatever the catalyst.
    ASSERT_EQ(updater.GetHistory().size(), 3u);
    EXPECT_EQ(updater.GetHistory()[2].edition, 31);
    EXPECT_EQ(updater.GetHistory()[2].update, 3);
    EXPECT_GT(updater.GetUpdateRecordCount(), 0);

    uint8_t outcome[4] = {0, 0, 0, 0};
    const std::atomic<uint8_t> cancel{0};
    updater.PersistCell(outcome, cancel);
    // Four files in one run still give 1, not 4, in the first byte, because one cell was
    // installed. The last byte is set since the base was among them.
    EXPECT_EQ(std::vector<int>(outcome, outcome + 4), (std::vector<int>{1, 0, 0, 1}));

    const s57::SCellIdentifier& id = entry.identifier;
    const std::string current = installertest::ReadInstalledText(installertest::CellFile(senc.folder, id, L".current"));
    // "EDTN 31 UPDN 3" is exactly 14 characters, so the comparison leaves out the feature counts
    // that follow.
    EXPECT_EQ(current.substr(0, 14), "EDTN 31 UPDN 3") << current;
    EXPECT_NE(current.find(" SOUNDG 56 WRECKS 111"), std::string::npos) << current;
    EXPECT_NE(installertest::ReadInstalledText(installertest::CellFile(senc.folder, id, L".coverage")).find("COVERAGE"), std::string::npos);
    EXPECT_TRUE(fs::exists(installertest::CellFile(senc.folder, id, L".base")));
    EXPECT_TRUE(fs::exists(installertest::CellFile(senc.folder, id, L".catalyst")));
    // A previous file is made from a cell that was installed before the run, and here there was
    // none.
    EXPECT_FALSE(fs::exists(installertest::CellFile(senc.folder, id, L".previous")));
    const auto written = s57::CCellDirectoryEntry::ReadEntryFile(s57::GetSencEntryFileName(senc.folder, id));
    EXPECT_EQ(written.edition, 31);
    EXPECT_EQ(written.updateNumber, 3);
    // The entry may hold any time of day, so the check accepts a span from 0 up to, but not
    // including, one day after midnight.
    const double sinceDay = pvc::CDateTime::Span(written.issueDate, pvc::CDateTime::FromUtcFields(2025, 9, 23));
    EXPECT_TRUE(sinceDay >= 0 && sinceDay < 1) << sinceDay; // issued 2025-09-23
    EXPECT_FALSE(written.baseIssueDate.IsNull());
    EXPECT_EQ(written.flags, 0);
    // Nothing is left in the working area.
    EXPECT_FALSE(fs::exists(fs::path(s57::GetSencWorkingCellFolder(senc.folder, id).AsString())));
    const std::vector<std::wstring> screen = monitor.Texts(0);
    // Counts instead of merely searching, so an update announced twice would fail.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), L"Applying US4MD81M 001"), 1);
    EXPECT_TRUE(monitor.Has(2, L"Updated cell US4MD81M"));
    EXPECT_TRUE(monitor.Has(2, L"Persisting cell US4MD81M"));
}

// The text files the cell names are copied beside the build and moved into
// the live auxiliary folder after the entry; one missing from the set is
// logged once the cell's files are written, before the update count, and
// the rest still come.
TEST(CellUpdater, AuxiliaryFilesAreInstalledAndAMissingOneIsLoggedInItsPlace)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_auxiliary");
    const fs::path set = senc.temp.path / "set";
    fs::copy(kUs4, set, fs::copy_options::recursive);
    // Copied files may keep a read-only mode from the source; this allows the removal that
    // follows.
    fs::permissions(set / "US4MD81C.TXT", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(set / "US4MD81C.TXT");
    installertest::CRecordingMonitor monitor;
    uint8_t outcome[4] = {};
    InstallFile(senc.folder, kUs4Id, set / "US4MD81M.000", 0, outcome, s57::CCellUpdateLogAndCheckSettings::Defaults(),
                &monitor);
    // The checks below read the live folder, which exists only if the install went through.
    ASSERT_EQ(outcome[0], 1);

    const fs::path live(s57::GetSencCellAuxFolder(senc.folder, kUs4Id).AsString());
    std::vector<std::string> installed;
    for (const auto& item : fs::directory_iterator(live))
        installed.push_back(item.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(installed.begin(), installed.end());
    // Five of the six text files; only C, removed from the set above, is absent.
    EXPECT_EQ(installed, (std::vector<std::string>{"US4MD81A.TXT", "US4MD81B.TXT", "US4MD81D.TXT", "US4MD81E.TXT",
                                                   "US4MD81F.TXT"}));
    for (const std::string& name : installed)
        EXPECT_EQ(installertest::ReadInstalledText(live / name), installertest::ReadInstalledText(kUs4 / name)) << name;
    EXPECT_FALSE(fs::exists(fs::path(s57::GetSencWorkingCellFolder(senc.folder, kUs4Id).AsString())));

    const std::vector<std::wstring> log = monitor.Texts(2);
    // Gives the position of a line in this log, or the log's size if the line is not there. The
    // size check below therefore has to come before the positions mean anything.
    const auto at = [&log](const std::wstring& text) { return std::find(log.begin(), log.end(), text) - log.begin(); };
    const auto missing = at(L"Auxiliary file US4MD81C.TXT not found");
    ASSERT_LT(size_t(missing), log.size());
    EXPECT_LT(at(L"Persisting cell US4MD81M"), missing);
    EXPECT_EQ(std::count(log.begin(), log.end(), L"Auxiliary file US4MD81C.TXT not found"), 1);
    const std::vector<std::wstring> screen = monitor.Texts(0);
    // The numbers in the count line vary with the cell, so it is found by a fixed part of its
    // text.
    const auto counted = std::find_if(screen.begin(), screen.end(), [](const std::wstring& text) {
        return text.find(L"cell updates (of which") != std::wstring::npos;
    });
    ASSERT_NE(counted, screen.end());
    // Both lines went to the log in order: the missing file before the count.
    const auto inLines = [&monitor](const std::wstring& text) {
        // Texts(0) and Texts(2) are filtered lists, so positions in one say nothing about the
        // other. This searches the unfiltered lines, where the order across destinations is kept.
        for (size_t i = 0; i < monitor.lines.size(); ++i)
            if (monitor.lines[i].second == text)
                return i;
        return monitor.lines.size();
    };
    EXPECT_LT(inLines(L"Auxiliary file US4MD81C.TXT not found"), inLines(*counted));

    // The next run's folder takes the place of the live one as a whole.
    { std::ofstream(live / "STALE.TXT") << "left from before"; }
    // C is available again for the second run, while STALE.TXT lies in the live folder only and
    // belongs to no set.
    fs::copy_file(kUs4 / "US4MD81C.TXT", set / "US4MD81C.TXT");
    uint8_t again[4] = {};
    // The update itself carries no file-name attribute, so the names must come from the base
    // already installed.
    InstallFile(senc.folder, kUs4Id, set / "US4MD81M.001", 1, again);
    ASSERT_EQ(again[0], 1);
    installed.clear();
    for (const auto& item : fs::directory_iterator(live))
        installed.push_back(item.path().filename().string());
    std::sort(installed.begin(), installed.end());
    // C has arrived and STALE.TXT is gone. Copying new files into the old folder would have kept
    // the stale one.
    EXPECT_EQ(installed, (std::vector<std::string>{"US4MD81A.TXT", "US4MD81B.TXT", "US4MD81C.TXT", "US4MD81D.TXT",
                                                   "US4MD81E.TXT", "US4MD81F.TXT"}));
    EXPECT_FALSE(fs::exists(fs::path(s57::GetSencWorkingCellFolder(senc.folder, kUs4Id).AsString())));
}

// A text file the cell names that is a symbolic link, whether it leads out
// of the set or to another file of it, is reported with its path and not
// copied; the plain files beside it still come. Both roads in: one cell file
// at a time (senctool cellfile) and the whole exchange set through its
// catalogue (senctool import).
TEST(CellUpdater, AuxiliaryFilesThatAreLinksAreReportedAndSkipped)
{
    installertest::SFakeBuilderScope fake;
    struct Row {
        const char* name;
        fs::path source;       // copied to the scratch folder as "set"
        const char* cellFolder; // below "set"
        const char* outward;    // becomes a link to a file outside the set
        const char* inward;     // becomes a link to the set's own `target`
        const char* target;
        s57::SCellIdentifier id;
        bool wholeSet;
    } rows[] = {
        {"cellfile", kUs4, "", "US4MD81C.TXT", "US4MD81D.TXT", "US4MD81A.TXT", kUs4Id, false},
        {"import", senctest::kS57 / "noaa_US5HA24M", "US5HA24M", "US5HA24A.TXT", "US5HA24C.TXT", "US5HA24D.TXT",
         s57::SCellIdentifier(L"US5HA24M", 0x0105), true},
    };
    // The two rows take different ways into the same copying step and must treat links alike.
    for (const Row& row : rows) {
        installertest::SScratchSenc senc(std::string("qv_updater_links_") + row.name);
        const fs::path set = senc.temp.path / "set";
        fs::copy(row.source, set, fs::copy_options::recursive);
        const fs::path cell = set / row.cellFolder;
        const fs::path secret = senc.temp.path / "secret.txt";
        { std::ofstream(secret) << "root:x:0:0:root:/root:/bin/bash\n"; }
        // Removing a file and creating a link in its place changes the folder, which therefore has
        // to be writable too.
        fs::permissions(cell, fs::perms::owner_write, fs::perm_options::add);
        for (const char* name : {row.outward, row.inward}) {
            fs::permissions(cell / name, fs::perms::owner_write, fs::perm_options::add);
            fs::remove(cell / name);
        }
        // This target is an absolute path outside the set. The next link is relative and resolves
        // within the cell folder, so it stays inside the set and must be refused all the same.
        fs::create_symlink(secret, cell / row.outward);
        fs::create_symlink(row.target, cell / row.inward);

        installertest::CRecordingMonitor monitor;
        if (row.wholeSet) {
            EXPECT_EQ(installertest::ImportSet(senc.folder, set, monitor), 1) << row.name << ": a success";
        } else {
            uint8_t outcome[4] = {};
            // The fixed file name fits because only the row that is not a whole set comes here.
            InstallFile(senc.folder, row.id, cell / "US4MD81M.000", 0, outcome,
                        s57::CCellUpdateLogAndCheckSettings::Defaults(), &monitor);
            EXPECT_EQ(outcome[0], 1) << row.name;
        }
        const fs::path live(s57::GetSencCellAuxFolder(senc.folder, row.id).AsString());
        // The directory iterator below would throw on a missing folder, so the row stops here with
        // a clear message instead.
        ASSERT_TRUE(fs::is_directory(live)) << row.name;
        for (const char* name : {row.outward, row.inward}) {
            // symlink_status looks at the link itself. A plain exists() would follow it and report
            // a copied link with a missing target as absent.
            EXPECT_FALSE(fs::exists(fs::symlink_status(live / name))) << row.name << " " << name;
            const std::wstring report = L"Auxiliary file " + plat::text::FromUtf8((cell / name).string()) +
                                        L" is not a plain file of the exchange set, skipped";
            EXPECT_TRUE(monitor.Has(0, report)) << row.name << " " << name;
        }
        size_t copied = 0;
        for (const auto& item : fs::directory_iterator(live)) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(item.path()))) << item.path();
            // Compares with the untouched source, not with the set, whose files were altered
            // above.
            EXPECT_EQ(installertest::ReadInstalledText(item.path()),
                      installertest::ReadInstalledText(row.source / row.cellFolder / item.path().filename()))
                << item.path();
            ++copied;
        }
        // An empty folder would pass the loop unnoticed, so a minimum number of copied files is
        // required.
        EXPECT_GE(copied, 2u) << row.name << ": the plain text files still come";
    }
}

// Real files: the base names its text files (TXTDSC), the updates carry no
// file-name attribute; a file cut short or not ISO 8211 counts as one that
// may.
TEST(CellUpdater, OnlyUpdatesWithFileNameAttributesMayAddAuxiliaryNames)
{
    const auto may = [](const std::vector<uint8_t>& bytes) {
        // False means that the update can be ruled out as a source of new names. When the bytes
        // cannot be read to the end the answer is true, so that a name is not missed.
        return s57::UpdateMayAddAuxiliaryNames(bytes.data(), bytes.size());
    };
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector, for which the answer is true; a
        // missing update would thus fail the checks for false below.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(may(read(kUs4 / "US4MD81M.000")));
    for (const char* update : {"US4MD81M.001", "US4MD81M.002", "US4MD81M.003"})
        EXPECT_FALSE(may(read(kUs4 / update))) << update;
    const fs::path iho = senctest::kS57 / "iho_s58" / "AA500006" / "ENC_ROOT";
    for (const char* update : {"AA500006.001", "AA500006.002"})
        EXPECT_FALSE(may(read(iho / update))) << update;
    std::vector<uint8_t> cut = read(kUs4 / "US4MD81M.001");
    // Half of an update for which the whole gave false: the lost part might have named a file, so
    // the answer turns to true.
    cut.resize(cut.size() / 2);
    EXPECT_TRUE(may(cut));
    EXPECT_TRUE(may({}));
    // Sixty-four characters '0', which is not empty but no ISO 8211 record either.
    EXPECT_TRUE(may(std::vector<uint8_t>(64, '0')));
}

// Each text file comes from the folder of the latest file that had the cell
// name it: an update from another folder takes them from there, a later one
// from that same folder leaves them so.
TEST(CellUpdater, AuxiliaryFilesComeFromTheFolderOfTheLatestFile)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_auxiliary_folders");
    // Two copies of the same cell folder. Only US4MD81A.TXT will differ between them, which makes
    // it the marker for the folder used; US4MD81F.TXT is the same in both.
    const fs::path first = senc.temp.path / "first", second = senc.temp.path / "second";
    fs::copy(kUs4, first, fs::copy_options::recursive);
    fs::copy(kUs4, second, fs::copy_options::recursive);
    fs::permissions(second / "US4MD81A.TXT", fs::perms::owner_write, fs::perm_options::add);
    { std::ofstream(second / "US4MD81A.TXT") << "from the second folder"; }
    const fs::path live(s57::GetSencCellAuxFolder(senc.folder, kUs4Id).AsString());
    struct Row {
        fs::path file;
        int update;
        const char* text; // of the live US4MD81A.TXT; null: the original
    };
    // The rows share one SENC and depend on their order. A is the original after the base from the
    // first folder, changes with update 1 from the second, stays so with update 2, and returns to
    // the original when update 3 comes from the first folder again.
    const Row rows[] = {
        {first / "US4MD81M.000", 0, nullptr},
        {second / "US4MD81M.001", 1, "from the second folder"},
        {second / "US4MD81M.002", 2, "from the second folder"},
        {first / "US4MD81M.003", 3, nullptr},
    };
    for (const Row& row : rows) {
        uint8_t outcome[4] = {};
        InstallFile(senc.folder, kUs4Id, row.file, row.update, outcome);
        ASSERT_EQ(outcome[0], 1) << row.file;
        // A null text stands for the content of the untouched source file.
        const std::string expected = row.text ? row.text : installertest::ReadInstalledText(kUs4 / "US4MD81A.TXT");
        EXPECT_EQ(installertest::ReadInstalledText(live / "US4MD81A.TXT"), expected) << row.file;
        EXPECT_EQ(installertest::ReadInstalledText(live / "US4MD81F.TXT"),
                  installertest::ReadInstalledText(kUs4 / "US4MD81F.TXT"));
    }

    // In one run the updates from the second folder after the base from the
    // first take the text files from the second.
    installertest::SScratchSenc run("qv_updater_auxiliary_run");
    qvx::CProgressMonitor quiet;
    // Reader and entry are null because no catalogue is involved; the requests below name their
    // files directly.
    s57::CCellUpdater updater(run.folder, nullptr, nullptr, kUs4Id, quiet, 4,
                              s57::CCellUpdateLogAndCheckSettings::Defaults(), true, s57::kDefaultEdgeTolerance);
    updater.ApplyUpdates(Request(first / "US4MD81M.000", 0));
    updater.ApplyUpdates(Request(second / "US4MD81M.001", 1));
    updater.ApplyUpdates(Request(second / "US4MD81M.002", 2));
    uint8_t outcome[4] = {};
    const std::atomic<uint8_t> cancel{0};
    // One persist for three files, so the folder of the last applied file has to be remembered
    // across the calls to ApplyUpdates.
    updater.PersistCell(outcome, cancel);
    ASSERT_EQ(outcome[0], 1);
    EXPECT_EQ(installertest::ReadInstalledText(
                  fs::path(s57::GetSencCellAuxFolder(run.folder, kUs4Id).AsString()) / "US4MD81A.TXT"),
              "from the second folder");
}

TEST(CellUpdater, SingleFileRunsKeepThePreviousCellAndSkipWhatIsInstalled)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_single");
    // Each pass is a complete run of its own that starts from the installed result of the last
    // one.
    for (int update = 0; update <= 3; ++update) {
        uint8_t outcome[4] = {0, 0, 0, 0};
        InstallFile(senc.folder, kUs4Id, kUs4 / ("US4MD81M.00" + std::to_string(update)), update, outcome);
        EXPECT_EQ(outcome[0], 1) << update;
        // Only the run that installs the base sets this byte.
        EXPECT_EQ(outcome[3], update == 0 ? 1 : 0) << update;
    }
    // The previous file lags exactly one run behind: after the run for update 3 it holds the state
    // of update 2.
    EXPECT_EQ(installertest::ReadInstalledText(installertest::CellFile(senc.folder, kUs4Id, L".current")).substr(0, 14), "EDTN 31 UPDN 3");
    EXPECT_EQ(installertest::ReadInstalledText(installertest::CellFile(senc.folder, kUs4Id, L".previous")).substr(0, 14), "EDTN 31 UPDN 2");

    // The same update again, and the base of the installed edition: skipped,
    // nothing rewritten.
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    // Turns on the logging of skipped files, so that the reason for the skip can be checked below.
    settings.m_logNonUpdates = 1;
    // Kept to prove that nothing is written: a skip that rewrote the same entry would leave equal
    // content but a later time.
    const auto before = fs::last_write_time(installertest::CellFile(senc.folder, kUs4Id, L".entry"));
    // Update 3 is the one installed last; 0 is the base of the same edition, which must not set
    // the cell back to its start.
    for (int update : {3, 0}) {
        installertest::CRecordingMonitor monitor;
        uint8_t outcome[4] = {0, 0, 0, 0};
        InstallFile(senc.folder, kUs4Id, kUs4 / ("US4MD81M.00" + std::to_string(update)), update, outcome, settings,
                    &monitor);
        // A skip is not an error. It moves the 1 from the first byte to the second, and no
        // exception is thrown.
        EXPECT_EQ(std::vector<int>(outcome, outcome + 4), (std::vector<int>{0, 1, 0, 0})) << update;
        EXPECT_TRUE(monitor.Has(0, L"Skipping US4MD81M 00" + std::to_wstring(update) + L": already installed"));
    }
    EXPECT_EQ(fs::last_write_time(installertest::CellFile(senc.folder, kUs4Id, L".entry")), before);
    // Another persist would have pushed update 3 into the previous file; it still holds update 2.
    EXPECT_EQ(installertest::ReadInstalledText(installertest::CellFile(senc.folder, kUs4Id, L".previous")).substr(0, 14), "EDTN 31 UPDN 2");
}

TEST(CellUpdater, RefusedFilesLeaveTheSencAsItWas)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_refused");
    // setUp is null where the row needs nothing installed beforehand. Problem and detail are
    // compared in full.
    struct Row {
        std::function<void(const file::CFolderName&)> setUp;
        fs::path file;
        int update;
        std::wstring problem, detail;
        const char* why;
    };
    const s57::SCellIdentifier aa(L"AA500010", 0x0105);
    const fs::path aaRoot = senctest::kS57 / "iho_s58" / "AA500010" / "ENC_ROOT";
    // An empty file cannot be mapped: it is read, and refused as a read one was.
    const fs::path emptyFolder = fs::temp_directory_path() / "qv_updater_refused_empty";
    // Made outside the scratch SENC, so this folder has to be removed by hand at the end of the
    // test.
    fs::create_directories(emptyFolder);
    const fs::path empty = emptyFolder / "US4MD81M.001";
    std::ofstream(empty, std::ios::binary | std::ios::trunc).close();
    // The rows share the SENC, but US4MD81M never gets installed, so its third row really has no
    // base. The empty and the missing file are reported as such and not as a missing base, so the
    // file is examined first. In the second row the file is named .001 and requested as 1, yet
    // "got 2" appears: the number inside the file decides.
    const Row rows[] = {
        {nullptr, empty, 1, L"Not an S-57 file", L"US4MD81M.001", "empty file"},
        {[&](const file::CFolderName& f) {
             uint8_t outcome[4] = {};
             InstallFile(f, aa, aaRoot / "AA500010.000", 0, outcome);
         },
         aaRoot / "AA500010.001", 1, L"Wrong update number", L"Expected 1, got 2", "update 2 on update 0"},
        {nullptr, kUs4 / "US4MD81M.001", 1, L"No base cell installed for US4MD81M", L"", "update without a base"},
        {nullptr, kUs4 / "US4MD81M.009", 9, L"Could not find the update file in the transmittal",
         (kUs4 / "US4MD81M.009").wstring(), "missing file"},
    };
    for (const Row& row : rows) {
        if (row.setUp)
            row.setUp(senc.folder);
        // The cell is derived from the file name, since two different cells occur in the rows.
        const s57::SCellIdentifier id = row.file.stem() == "AA500010" ? aa : kUs4Id;
        const auto current = installertest::CellFile(senc.folder, id, L".current");
        // An absent cell is represented by an empty string. Taken after setUp, so in the second
        // row it holds the installed base, which must survive the refusal.
        const std::string before = fs::exists(current) ? installertest::ReadInstalledText(current) : "";
        const senctest::SFailure failure = senctest::FailureOf([&] {
            uint8_t outcome[4] = {};
            InstallFile(senc.folder, id, row.file, row.update, outcome);
        });
        EXPECT_EQ(failure.problem, row.problem) << row.why;
        EXPECT_EQ(failure.detail, row.detail) << row.why;
        EXPECT_EQ(fs::exists(current) ? installertest::ReadInstalledText(current) : "", before) << row.why;
        // A run that ends in an exception must also clear its working folder, or the next install
        // would find remains there.
        EXPECT_FALSE(fs::exists(fs::path(s57::GetSencWorkingCellFolder(senc.folder, id).AsString()))) << row.why;
    }
    fs::remove_all(emptyFolder);
}

TEST(CellUpdater, ToleranceRetriesAndTheCatalystFallBackInOrder)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_retry");
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    settings.m_logTechnical = 1;
    uint8_t outcome[4] = {};
    // The base goes in with an undisturbed builder, because the run under test needs a catalyst
    // file to fail with.
    InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.000", 0, outcome, settings);
    ASSERT_TRUE(fs::exists(installertest::CellFile(senc.folder, kUs4Id, L".catalyst")));

    // A catalyst that does not serve, then every tolerance above zero too large.
    fake.builder->hook = [](const s57::SCellBuildInput& input, const std::vector<uint8_t>* catalyst) {
        if (catalyst)
            throw env::CExceptionUser(L"Catalyst out of date", L"", L"Test", 1);
        if (input.tolerance > 0)
            throw s57::CExceptionToleranceTooLarge();
    };
    // Discards what the base build recorded, so that index 0 below means the first build of the
    // update.
    fake.builder->tolerances.clear();
    fake.builder->withCatalyst.clear();
    fake.builder->historySizes.clear();
    installertest::CRecordingMonitor monitor;
    InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.001", 1, outcome, settings, &monitor);
    EXPECT_EQ(outcome[0], 1);
    EXPECT_TRUE(monitor.Has(0, L"Failed to use catalyst file"));
    std::vector<std::wstring> technical;
    // rfind with position 0 tests for a prefix. Other lines of the log are dropped, which leaves
    // the fallback messages in their order.
    for (const std::wstring& text : monitor.Texts(2))
        if (text.rfind(L"Retrying", 0) == 0 || text.rfind(L"Failed to use", 0) == 0)
            technical.push_back(text);
    // The catalyst is given up first. The tolerance then starts from 3e-05 and shrinks by a factor
    // of ten per message, until after eight tries zero is used. The comparison is for the whole
    // list, so wording and number format count as well.
    const std::vector<std::wstring> expected = {
        L"Failed to use catalyst file: Test(1): Catalyst out of date",
        L"Retrying loading cell with reduced edge tolerance of 3e-06",
        L"Retrying loading cell with reduced edge tolerance of 3e-07",
        L"Retrying loading cell with reduced edge tolerance of 3e-08",
        L"Retrying loading cell with reduced edge tolerance of 3e-09",
        L"Retrying loading cell with reduced edge tolerance of 3e-10",
        L"Retrying loading cell with reduced edge tolerance of 3e-11",
        L"Retrying loading cell with reduced edge tolerance of 3e-12",
        L"Retrying loading cell with reduced edge tolerance of 3e-13",
        L"Failed to use edge tolerance: m_dTolerance(3e-05) nNumTries(8)",
        L"Retrying loading cell with zero edge tolerance",
    };
    EXPECT_EQ(technical, expected);
    // Ten builds fit one with the catalyst, eight tries above zero and the final one at zero: 1 +
    // 8 + 1.
    ASSERT_EQ(fake.builder->tolerances.size(), 10u);
    EXPECT_EQ(fake.builder->tolerances.back(), 0.0);
    // The catalyst build got the history of the applied update.
    EXPECT_TRUE(fake.builder->withCatalyst[0]);
    // The base adds nothing to the history, so after update 1 it has one item.
    EXPECT_EQ(fake.builder->historySizes[0], 1u);
}

TEST(CellUpdater, WorldVectorShorelineCellsGetNoCoverageFile)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_wvs");
    // The same name and the same file as elsewhere; only the number in the identifier differs. The
    // control at the end installs the file under kUs4Id and gets a coverage file, so the
    // identifier makes the difference, not the content.
    const s57::SCellIdentifier wvs(L"US4MD81M", 0x1904);
    uint8_t outcome[4] = {};
    InstallFile(senc.folder, wvs, kUs4 / "US4MD81M.000", 0, outcome);
    EXPECT_EQ(outcome[0], 1);
    EXPECT_TRUE(fs::exists(installertest::CellFile(senc.folder, wvs, L".current")));
    EXPECT_FALSE(fs::exists(installertest::CellFile(senc.folder, wvs, L".coverage")));
    InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.000", 0, outcome);
    EXPECT_TRUE(fs::exists(installertest::CellFile(senc.folder, kUs4Id, L".coverage")));
}

TEST(CellUpdater, WithoutABuilderTheCellIsNotWritten)
{
    installertest::SScratchSenc senc("qv_updater_nobuilder");
    // Clears the global builder explicitly, so the test does not depend on what ran before it.
    s57::SetCellBuilder(nullptr);
    const senctest::SFailure failure = senctest::FailureOf([&] {
        uint8_t outcome[4] = {};
        InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.000", 0, outcome);
    });
    EXPECT_EQ(failure.problem, L"Cell building is not available");
    // The file is valid and would install with a builder; the run has to end without a current
    // file rather than with an empty one.
    EXPECT_FALSE(fs::exists(installertest::CellFile(senc.folder, kUs4Id, L".current")));
}

// A built cell whose files fail to be written as asked: each with its own
// problem, the cell and coverage files inside a context scope naming the
// file.
struct SUnwritable {
    // A true flag makes the write of that file throw. Several may be set at once, to see which
    // failure is reported.
    bool current = false, catalyst = false, coverage = false;
};

// Serves for both the cell file and the coverage file. Like a real built cell it is written,
// reduced and written again, so m_reduced decides which of the two a WriteFile call means.
class CUnwritableCell : public s57::CBuiltCell {
public:
    explicit CUnwritableCell(SUnwritable fails) : m_fails(fails) {}
    void WriteFile(const file::CFileName& path) override
    {
        // Opened before the throws, so the context with the path is recorded as the exception
        // leaves the function. The test reads the file name from it.
        const env::CContextScope scope(L"Writing the cell file", path.AsString(), L"Test", 10);
        if (!m_reduced && m_fails.current)
            throw env::CExceptionUser(L"Cell file not written", L"", L"Test", 11);
        if (m_reduced && m_fails.coverage)
            throw env::CExceptionUser(L"Coverage file not written", L"", L"Test", 12);
    }
    // Has no context scope, so a catalyst failure must arrive without a "Writing the cell file"
    // context.
    void WriteCatalyst(const file::CFileName&) override
    {
        if (m_fails.catalyst)
            throw env::CExceptionUser(L"Catalyst not written", L"", L"Test", 13);
    }
    void FillEntry(s57::CCellDirectoryEntry&) const override {}
    // From here on WriteFile stands for the coverage file. The switch is one-way, so the cell file
    // must be written before the reduction.
    void ReduceToCoverage() override { m_reduced = true; }

private:
    SUnwritable m_fails;
    bool m_reduced = false;
};

// Ignores its inputs and hands out a new cell for each build, with the same failures and not yet
// reduced.
class CUnwritableBuilder : public s57::CCellBuilder {
public:
    explicit CUnwritableBuilder(SUnwritable fails) : m_fails(fails) {}
    std::unique_ptr<s57::CBuiltCell> Build(const s57::SCellBuildInput&, const std::vector<uint8_t>*,
                                           const std::vector<s57::SUpdateHistoryEntry>&) override
    {
        return std::make_unique<CUnwritableCell>(m_fails);
    }

private:
    SUnwritable m_fails;
};

// The cell and coverage files are written beside the catalyst and the
// entry: a failure is reported in the files' order (cell file, catalyst,
// coverage file), with the context recorded where it failed, and the
// installed cell stays as it was.
TEST(CellUpdater, FailedWritesFailTheRunInTheFilesOrderWithTheirContext)
{
    installertest::SScratchSenc senc("qv_updater_unwritable");
    {
        installertest::SFakeBuilderScope fake;
        uint8_t outcome[4] = {};
        // The fake builder is needed only here, to install a readable base. The inner block ends
        // its scope before the rows set their own builders.
        InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.000", 0, outcome);
    }
    const auto current = installertest::CellFile(senc.folder, kUs4Id, L".current");
    // The state that has to survive the failed runs; the rows can share one SENC because none of
    // them may change it.
    const std::string before = installertest::ReadInstalledText(current);
    struct Row {
        SUnwritable fails;
        std::wstring problem;
        const wchar_t* file; // in the innermost context; null: none
    };
    // With all three failing the cell file is reported; without that one it is the catalyst, and
    // only then the coverage file. The order must hold even if the writes run at the same time and
    // a later file fails sooner.
    const Row rows[] = {
        {{true, false, false}, L"Cell file not written", L"US4MD81M.current"},
        {{true, true, true}, L"Cell file not written", L"US4MD81M.current"},
        {{false, true, true}, L"Catalyst not written", nullptr},
        {{false, false, true}, L"Coverage file not written", L"US4MD81M.coverage"},
    };
    for (const Row& row : rows) {
        s57::SetCellBuilder(std::make_shared<CUnwritableBuilder>(row.fails));
        // Takes away the contexts an earlier row left on this thread, so that what is read after
        // the run belongs to this failure.
        env::TakeContextTrail(env::ThreadContextTrail());
        const senctest::SFailure failure = senctest::FailureOf([&] {
            uint8_t outcome[4] = {};
            InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.001", 1, outcome);
        });
        // Reset before the checks, as an ASSERT among them may leave the test and the builder
        // would stay in place.
        s57::SetCellBuilder(nullptr);
        EXPECT_EQ(failure.problem, row.problem);
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        if (row.file) {
            ASSERT_FALSE(trail.empty()) << row.file;
            // The front of the trail is the innermost context. Finding it on the calling thread
            // means it came along with the failure, wherever the write was done.
            EXPECT_EQ(trail.front().description, L"Writing the cell file");
            EXPECT_NE(trail.front().value.find(row.file), std::wstring::npos) << row.file;
        } else {
            // Outer contexts are allowed here; only the one from WriteFile would be wrong, because
            // it would belong to another file's failure.
            EXPECT_TRUE(trail.empty() || trail.front().description != L"Writing the cell file");
        }
        EXPECT_EQ(installertest::ReadInstalledText(current), before) << row.problem;
    }
}

// The cell's files are moved in side by side: when two cannot be, the first
// in the files' order is the failure, and the entry is not moved, so the
// installed entry stays that of the run before.
// The moves come after the commit: the cell counts as installed, the first
// failure in the files' order is reported with what was left, and the live
// entry stays as it was until the recovery of interrupted installs.
TEST(CellUpdater, AFailedMoveIsReportedInTheFilesOrderAndKeepsTheEntry)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_updater_blocked_move");
    uint8_t outcome[4] = {};
    InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.000", 0, outcome);
    const auto entry = installertest::CellFile(senc.folder, kUs4Id, L".entry");
    // Bytes and time are both kept: equal bytes alone would not reveal an entry that was written
    // again.
    const auto entryBefore = fs::last_write_time(entry);
    std::string entryBytes = installertest::ReadInstalledText(entry);
    // A folder, with something in it, where a file is to go.
    for (const wchar_t* extension : {L".catalyst", L".coverage"}) {
        const auto blocked = installertest::CellFile(senc.folder, kUs4Id, extension);
        fs::remove(blocked);
        // A file cannot be moved over a folder, and the folder inside keeps this one from being
        // removed as an empty one. Both targets are blocked so that the order of reporting can be
        // seen.
        fs::create_directories(blocked / "in");
    }
    installertest::CRecordingMonitor monitor;
    uint8_t again[4] = {};
    const senctest::SFailure failure = senctest::FailureOf([&] {
        InstallFile(senc.folder, kUs4Id, kUs4 / "US4MD81M.001", 1, again,
                    s57::CCellUpdateLogAndCheckSettings::Defaults(), &monitor);
    });
    // No exception is expected: by the time the moves fail the cell is already committed, so the
    // run reports success and logs what remains.
    EXPECT_EQ(failure.problem, L"(no exception)") << failure.detail;
    EXPECT_EQ(again[0], 1);
    // Stays empty if no line has the expected beginning, and the searches below then fail.
    std::wstring report;
    for (const std::wstring& text : monitor.Texts(0))
        if (text.rfind(L"Installed US4MD81M, but not all of its files could be moved into place", 0) == 0)
            report = text;
    EXPECT_NE(report.find(L"(Failed to move file: "), std::wstring::npos) << report;
    // Coverage was blocked as well, but the reason given is that of the catalyst, which comes
    // first in the files' order.
    EXPECT_NE(report.find(L"US4MD81M.catalyst to "), std::wstring::npos) << report;
    // The list names what was left behind. The entry and the auxiliary folder are in it although
    // nothing blocked them, since they are held back once an earlier move has failed. The current
    // file is not listed. The spelling must match the logged text.
    EXPECT_NE(report.find(L"): US4MD81M.catalyst, US4MD81M.coverage, US4MD81M.entry, auxillary left in "), std::wstring::npos)
        << report;
    EXPECT_EQ(installertest::ReadInstalledText(entry), entryBytes);
    EXPECT_EQ(fs::last_write_time(entry), entryBefore);
}

} // namespace
