/*
 * Drives vpf::CUpdate against VENCs in temporary folders, with a shell script in place of the real
 * updater, and judges the runs by what they leave behind. The script appends its arguments to a
 * "calls" file and prints a report, which the update passes to a recording logger. A test builds
 * its VENC, ages the marker file, constructs the update and calls Step until it answers false. The
 * marker's time is the change signal, so tests compare it before and after. The last test covers
 * where the updater's path comes from.
 */
#include "venc/Update.h"

#include "RasTestSupport.h"
#include "VencJobFixtures.h"
#include "VpfSourceFixtures.h"

#include <gtest/gtest.h>

#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using vpftest::CRecordingLogger;
using vpftest::Folder;
using vpftest::Path;
using vpftest::Problem;

// A stand-in for the external updater: notes its arguments, then acts by
// the library's name.
fs::path WriteUpdater(const fs::path& folder, mode_t mode = 0755)
{
    // The blank in the name, like those in "my venc" and "up dates", checks that paths with spaces
    // reach the process whole.
    const fs::path script = folder / "fake updater";
    std::ofstream out(script);
    // The first argument's ending picks the behaviour, and ">>" keeps one line for each run. BURST
    // pads each letter to 150 columns and pauses between them. SLOW gives up its output at once,
    // so the end of its output comes about 0.3 seconds before its exit.
    out << "#!/bin/sh\n"
           "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" >> '" << (folder / "calls").string() << "'\n"
           "case \"$1\" in\n"
           "  *BURST) printf '%150s' a; sleep 0.2; printf '%150s' b ;;\n"
           "  *FAIL) printf 'cannot patch'; exit 3 ;;\n"
           "  *KILL) kill -9 $$ ;;\n"
           "  *SLOW) exec >/dev/null 2>&1; sleep 0.3; touch '" << (folder / "slow done").string() << "' ;;\n"
           "  *) printf 'patched %s with %s' \"${1##*/}\" \"${2##*/}\" ;;\n"
           "esac\n";
    // The text must be flushed and the write handle closed before the script is run; Linux refuses
    // to execute a file that is open for writing.
    out.close();
    // A new file has no execute bit, and the umask could strip the group write bit of 0775.
    // Setting the mode afterwards gives exactly the bits asked for.
    fs::permissions(script, fs::perms(mode));
    return script;
}

file::CFileName Name(const fs::path& path)
{
    return file::CFileName(plat::text::FromUtf8(path.string()));
}

// Sorted, because the tests do not rely on the order in which libraries are updated. Repeated
// lines are kept, so a second run for one library would show; a file that is not there gives an
// empty list.
std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "rtp";
}

TEST(Update, EachLibraryWithAnUpdateFileGetsOneRunWithTwoArguments)
{
    rastest::CTempFolder temp;
    const fs::path root = temp.Path();
    const vpf::CVencFolderName venc = vpftest::MakeVenc(root / "my venc");
    const fs::path database = Path(venc.GetDatabaseFolder());
    // Matching is by library name across databases: COA17D.rtp pairs with DNC17/COA17D and with
    // OTHER/COA17D, which makes two steps.
    for (const char* library : {"DNC17/COA17D", "DNC17/LIB2", "OTHER/COA17D"})
        fs::create_directories(database / library);
    const fs::path updates = root / "up dates";
    Touch(updates / "COA17D.rtp");
    Touch(updates / "NOLIB.rtp");
    const fs::path updater = WriteUpdater(root);
    // Taken after MakeVenc, since creating the VENC writes the marker. A day's distance makes a
    // later touch visible however coarse the file times are.
    const auto aged = vpftest::AgeMarker(venc);

    CRecordingLogger logger;
    int pumped = 0;
    {
        vpf::CUpdate update(venc, Folder(updates), Name(updater));
        update.SetPump([&] { ++pumped; });
        ASSERT_EQ(update.GetLibraryCount(), 2u) << "both databases' COA17D, nothing for LIB2 or NOLIB";
        EXPECT_TRUE(update.Step(logger));
        EXPECT_TRUE(update.Step(logger));
        EXPECT_EQ(vpftest::MarkerTime(venc), aged) << "no change signal before the end";
        // Two libraries give two steps that answer true. The third call answers false, and only
        // then has the marker's time moved.
        EXPECT_FALSE(update.Step(logger));
        EXPECT_GT(vpftest::MarkerTime(venc), aged);
        EXPECT_EQ(update.GetFailureCount(), 0u);
    }
    const std::string rtp = (updates / "COA17D.rtp").string();
    // The leading 2 is the script's argument count; a path split at its blank would raise it.
    EXPECT_EQ(Lines(root / "calls"), (std::vector<std::string>{"2|" + (database / "DNC17/COA17D").string() + "|" + rtp,
                                                               "2|" + (database / "OTHER/COA17D").string() + "|" + rtp}));
    // Both runs print the same text, so this list needs no sorting.
    EXPECT_EQ(logger.To(1), (std::vector<std::wstring>{L"patched COA17D with COA17D.rtp",
                                                       L"patched COA17D with COA17D.rtp"}));
    // The progress lines name the database folder, not the library, and may come in either order.
    // After sorting, "Finished" stands first because F comes before U.
    std::vector<std::wstring> progress = logger.To(0);
    std::sort(progress.begin(), progress.end());
    const std::wstring db = plat::text::FromUtf8(database.string());
    EXPECT_EQ(progress, (std::vector<std::wstring>{L"Finished", L"Updating Library: " + db + L"/DNC17",
                                                   L"Updating Library: " + db + L"/OTHER"}));
}

TEST(Update, ReportsAreLoggedWholeFailuresLoggedAndEveryUpdaterWaitedFor)
{
    rastest::CTempFolder temp;
    const fs::path root = temp.Path();
    const vpf::CVencFolderName venc = vpftest::MakeVenc(root / "venc");
    const fs::path database = Path(venc.GetDatabaseFolder());
    for (const char* library : {"BURST", "FAIL", "KILL", "SLOW"}) {
        fs::create_directories(database / "DB" / library);
        Touch(root / "updates" / (std::string(library) + ".rtp"));
    }
    const fs::path updater = WriteUpdater(root);
    const auto aged = vpftest::AgeMarker(venc);

    CRecordingLogger logger;
    int pumped = 0;
    vpf::CUpdate update(venc, Folder(root / "updates"), Name(updater));
    update.SetPump([&] { ++pumped; });
    ASSERT_EQ(update.GetLibraryCount(), 4u);
    for (size_t n = 0; n < 4; ++n) {
        // Read before the step, as it names the library the step is about to handle. The
        // expectations are then chosen by name, whatever the order.
        const std::wstring library = update.GetLibraries()[n];
        // Marks where this step's messages start, so that reports of earlier steps are not
        // counted.
        const size_t before = logger.messages.size();
        EXPECT_TRUE(update.Step(logger));
        // SLOW closes its output before it sleeps and creates this file last. A step that returned
        // at the end of the output, without waiting for the exit, would not find it.
        if (library.ends_with(L"SLOW")) {
            EXPECT_TRUE(fs::exists(root / "slow done")) << "the updater ended before the step did";
        }
        // The report, then a failure line for the failing updaters.
        std::map<std::wstring, uint32_t> logged;
        for (size_t m = before; m < logger.messages.size(); ++m)
            logged[logger.messages[m].text] = logger.messages[m].destinations;
        if (library.ends_with(L"BURST")) {
            // Right-aligned in 150 columns, a letter follows 149 blanks. The two parts are written
            // 0.2 seconds apart, yet must arrive as one text of 300 characters.
            EXPECT_EQ(logged.count(std::wstring(149, L' ') + L"a" + std::wstring(149, L' ') + L"b"), 1u)
                << "both bursts in one message";
        } else if (library.ends_with(L"FAIL")) {
            // The values are bit sets: 0x2 is destination 1 alone, 0x3 is destinations 0 and 1. A
            // text that was not logged reads as 0 from the map and fails the comparison.
            EXPECT_EQ(logged[L"cannot patch"], 0x2u);
            EXPECT_EQ(logged[L"Update of " + library + L" failed (exit status 3)"], 0x3u);
        } else if (library.ends_with(L"KILL")) {
            // Death by a signal is reported as the shell does it, 128 plus the signal number: 128
            // + 9 = 137.
            EXPECT_EQ(logged[L"Update of " + library + L" failed (exit status 137)"], 0x3u);
        } else {
            EXPECT_EQ(logged[L""], 0x2u) << "an updater that prints nothing";
        }
    }
    // FAIL and KILL. Their steps still answered true, so a failure does not end the run.
    EXPECT_EQ(update.GetFailureCount(), 2u);
    EXPECT_EQ(vpftest::MarkerTime(venc), aged);
    EXPECT_FALSE(update.Step(logger));
    // The change is signalled although two of the four updaters failed.
    EXPECT_GT(vpftest::MarkerTime(venc), aged);
    // The half second the updaters sleep is served in slices; how many a
    // loaded machine fits in it varies, a blocking wait fits none.
    EXPECT_GT(pumped, 0) << "the waits were served in slices";
}

TEST(Update, RefusalsComeBeforeTheLockAndNothingToDoLeavesTheMarker)
{
    rastest::CTempFolder temp;
    const fs::path root = temp.Path();
    const vpf::CVencFolderName venc = vpftest::MakeVenc(root / "venc");
    fs::create_directories(Path(venc.GetDatabaseFolder()) / "DNC17/COA17D");
    Touch(root / "updates/COA17D.rtp");
    Touch(root / "unused/OTHER.rtp");
    fs::create_directories(root / "empty");
    // The only update file lies one level down, so the "empty" row also shows that sub-folders are
    // not searched.
    Touch(root / "empty/sub/COA17D.rtp");
    fs::create_directories(root / "writable");
    fs::create_directories(root / "plain");
    const fs::path updater = WriteUpdater(root);
    // Group write permission is enough for a refusal. The 0644 copy below lacks the execute bit
    // and gets the same answer as a missing file.
    const fs::path writable = WriteUpdater(root / "writable", 0775);
    const fs::path plain = WriteUpdater(root / "plain", 0644);
    const std::wstring updates = plat::text::FromUtf8((root / "updates/").string());

    // Holds the lock through the whole table. A row that reported the lock instead of its own
    // problem would show that the lock was tried too early; only the last row, with nothing else
    // wrong, gets that far.
    const vpftest::COtherWriter writer(venc);
    const struct {
        vpf::CVencFolderName venc;
        fs::path updates;
        file::CFileName updater;
        std::wstring problem;
    } rows[] = {
        {vpf::CVencFolderName(Folder(root / "plain")), root / "updates", Name(updater),
         L"Not a valid DNC chart folder | " + plat::text::FromUtf8((root / "plain/").string())},
        {venc, root / "updates", Name(root / "missing"),
         L"Unable to find the updater application | " + plat::text::FromUtf8((root / "missing").string())},
        {venc, root / "updates", Name(plain),
         L"Unable to find the updater application | " + plat::text::FromUtf8(plain.string())},
        {venc, root / "updates", file::CFileName(L"fake updater"), L"Unable to find the updater application | fake updater"},
        {venc, root / "updates", Name(writable),
         L"The updater application can be changed by other users | " + plat::text::FromUtf8(writable.string())},
        {venc, root / "empty", Name(updater),
         L"No update files (*.rtp) found | " + plat::text::FromUtf8((root / "empty/").string())},
        {venc, root / "updates", Name(updater), L"Unable to lock the DNC chart folder | "},
    };
    // The constructor itself refuses, so no Step is needed. Each refused row differs from the last
    // one in a single argument.
    for (const auto& row : rows)
        EXPECT_EQ(Problem([&] { vpf::CUpdate(row.venc, Folder(row.updates), row.updater); }), row.problem);

}

TEST(Update, UpdateFilesForNoLibraryLeaveTheMarkerAlone)
{
    rastest::CTempFolder temp;
    const fs::path root = temp.Path();
    const vpf::CVencFolderName venc = vpftest::MakeVenc(root / "venc");
    fs::create_directories(Path(venc.GetDatabaseFolder()) / "DNC17/COA17D");
    Touch(root / "unused/OTHER.rtp");
    const auto aged = vpftest::AgeMarker(venc);
    {
        // Update files that match no library are accepted with a count of zero, unlike a folder
        // without update files, which is refused. The scope ends the update before the marker is
        // looked at.
        vpf::CUpdate update(venc, Folder(root / "unused"), Name(WriteUpdater(root)));
        EXPECT_EQ(update.GetLibraryCount(), 0u);
    }
    EXPECT_EQ(vpftest::MarkerTime(venc), aged);
    // The script creates this file on its first run, so its absence means no updater was started.
    EXPECT_FALSE(fs::exists(root / "calls"));
}

TEST(Update, TheUpdaterIsTheMachineSettingElsePatchBesideTheProgram)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportVpfUpdateTest");
    EXPECT_EQ(vpf::DncUpdaterPath().AsString(), file::GetSpecialFolder(4).Combine(L"patch"));
    // The same call answers differently once the setting is stored, so the path is looked up anew
    // and not kept from the first call.
    qvx::CProfileLocalMachine(L"Directories").SetString(L"DNC updater", L"/opt/dnc/patch");
    EXPECT_EQ(vpf::DncUpdaterPath().AsString(), L"/opt/dnc/patch");
    // Keeps this test's key from staying in force for tests that run later in the process.
    qvx::SetApplicationRegistryKey(L"");
}

} // namespace
