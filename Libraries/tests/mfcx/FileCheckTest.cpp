/*
 * Follows a typed file path from the check of its text to what the user sees and the owner is
 * told. CheckFileName returns an empty string for an acceptable path, otherwise a message whose
 * inserts FillFileMessage fills. CFileCheckController adds the dialogue: Validate may ask before
 * it creates a folder or accepts an overwrite, and the tick methods post messages and start jobs.
 * The tests set the text of a CFakeHost, call the controller and read the questions, warnings,
 * posts and jobs the host recorded; the paths mostly lead to real files in scratch folders.
 */
#include <mfcx/FileCheck.h>
#include <mfcx/FileCheckController.h>

#include <env/ContextScope.h>

#include <gtest/gtest.h>

#include "PathCheckFixtures.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using mfcx_test::CFakeHost;
using mfcx_test::SScratch;

// Starts with a line break because the typed path stands before it; for an empty text this tail is
// the whole message.
const std::wstring kFileNotFoundTail = L"\nFile not found.\nPlease verify that the path and filename are correct.";

// Two different numbers, so that a recorded post shows whether it reported the state of the path
// or a change of it.
constexpr uint32_t kZipState = 0x80C9, kZipChange = 0x8064;

// Settings shared by the controller tests. Without a check function the path itself is still
// validated, but no job is started for it.
mfcx::SFileCheckSettings FileSettings(int mode, mfcx::CFileCheckCallback check = {})
{
    mfcx::SFileCheckSettings s;
    s.mode = mode;
    s.remember = 1;
    s.check = std::move(check);
    // The host's record of stored texts shows this number beside each text.
    s.namedEntry = 3;
    s.stateMessage = kZipState;
    s.changeMessage = kZipChange;
    return s;
}

} // namespace

TEST(FileCheck, EachTypedPathGetsItsMessage)
{
    const SScratch s("qv_file_check");
    std::ofstream(s.dir / "dnc13.zip") << "x";
    std::ofstream(s.dir / "locked.zip") << "x";
    // Takes away the right to write, so the same file must be refused for saving and accepted for
    // opening.
    fs::permissions(s.dir / "locked.zip", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(s.dir / "store");
    const std::wstring base = s.dir.wstring() + L"/";
    // Pads the name so that the whole path, with the four characters of ".zip", has exactly 260:
    // for a base of 40 characters that is 216 letters. The base may not exceed 256 characters,
    // since the unsigned subtraction would wrap around.
    const std::wstring p260 = base + std::wstring(260 - base.size() - 4, L'a') + L".zip";
    const std::wstring p261 = base + std::wstring(261 - base.size() - 4, L'a') + L".zip";
    ASSERT_EQ(p261.size(), 261u);

    // One typed text and the outcome expected in one mode. An empty shown means that the path is
    // accepted.
    struct SCase {
        const char* name;
        std::wstring text;
        int mode;
        bool emptyAllowed;
        std::wstring shown; // the message as shown, "%1" and the others filled
    };
    // Two missing levels. The message names this folder and not the whole typed path, unlike the
    // other refusals.
    const std::wstring missingFolder = s.Path("missing/deeper/");
    // The path lengths show the limit from both sides: 260 passes and 261 is refused. A missing
    // file is an error only for opening, and a read-only one only for saving. In mode 2 an
    // existing file passes, because the question about overwriting belongs to the controller.
    const SCase cases[] = {
        {"empty", L"", mfcx::kFileOpen, false, kFileNotFoundTail},
        {"blanks only", L"  \t", mfcx::kFileSave, false, kFileNotFoundTail},
        {"empty allowed", L"", mfcx::kFileOpen, true, L""},
        {"260 characters pass the length test", p260, mfcx::kFileSave, false, L""},
        {"261 characters", p261, mfcx::kFileSave, false,
         p261 + L"\nThis file path is too long.\nUse a shorter name."},
        {"question mark", base + L"a?.zip", mfcx::kFileSave, false,
         base + L"a?.zip\nThis file path is not allowed.\nDo not use * or ? in file or directory names."},
        {"tab inside", base + L"a\tb.zip", mfcx::kFileOpen, false,
         base + L"a\tb.zip\nThis file path is not allowed.\nDo not use * or ? in file or directory names."},
        {"a folder path without a file title", s.Path("store/"), mfcx::kFileOpen, false,
         s.Path("store/") + L"\nThere is no filename.\nPlease enter a filename after the drive and directory."},
        {"only an extension", s.Path("store/.zip"), mfcx::kFileSave, false,
         s.Path("store/.zip") + L"\nThere is no filename.\nPlease enter a filename after the drive and directory."},
        {"an existing folder in mode 0", s.Path("store"), mfcx::kFileOpen, false,
         s.Path("store") + L"\nThis path already exists but it is a directory, not a file.\n"
                           L"Please enter a path that is not a directory."},
        {"a read-only file in mode 1", s.Path("locked.zip"), mfcx::kFileSave, false,
         s.Path("locked.zip") + L"\nThis file exists with read only attributes.\nPlease choose a writable file."},
        {"a read-only file in mode 0 can be opened", s.Path("locked.zip"), mfcx::kFileOpen, false, L""},
        {"an existing file in mode 2", s.Path("dnc13.zip"), mfcx::kFileSaveAskOverwrite, false, L""},
        {"a missing file in mode 0", s.Path("gone.zip"), mfcx::kFileOpen, false, s.Path("gone.zip") + kFileNotFoundTail},
        {"a missing folder with messages off", missingFolder + L"dnc13.zip", mfcx::kFileSave, false,
         missingFolder + L"\nThe directory does not exist."},
        {"a creatable file in mode 1", s.Path("new.zip"), mfcx::kFileSave, false, L""},
        {"a trailing blank is trimmed", s.Path("dnc13.zip") + L" ", mfcx::kFileOpen, false, L""},
        {"a missing removable medium", L"/media/qv-nobody/NOVOLUME/dnc13.zip", mfcx::kFileSave, false,
         L"/media/qv-nobody/NOVOLUME/dnc13.zip\nThe drive does not exist.\nPlease choose a file on another drive."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        mfcx::SFileCheckOptions o;
        o.flags = mfcx::FileDialogFlags(c.mode);
        o.emptyAllowed = c.emptyAllowed;
        const std::wstring message = mfcx::CheckFileName(c.text, o);
        EXPECT_EQ(mfcx::FillFileMessage(message, c.text), c.shown);
        // The short form must agree with the full message on whether there is an error at all.
        EXPECT_EQ(mfcx::ShortFolderError(message).empty(), c.shown.empty());
    }
    EXPECT_FALSE(fs::exists(s.dir / "new.zip")); // checked without a test file
    EXPECT_FALSE(fs::exists(s.dir / "missing"));

    // Relative texts are taken from the current folder; a name ending in ':'
    // is a name like any other.
    const fs::path before = fs::current_path();
    fs::current_path(s.dir);
    mfcx::SFileCheckOptions open;
    open.flags = mfcx::FileDialogFlags(mfcx::kFileOpen);
    EXPECT_EQ(mfcx::CheckFileName(L"dnc13.zip", open), L"");
    EXPECT_EQ(mfcx::FillFileMessage(mfcx::CheckFileName(L"C:", open), L"C:"), L"C:" + kFileNotFoundTail);
    // The current folder belongs to the whole process; left changed, it would alter how later
    // tests resolve relative paths.
    fs::current_path(before);
}

TEST(FileCheck, FlagsInsertsAndTheBrowseStart)
{
    EXPECT_EQ(mfcx::FileDialogFlags(mfcx::kFileOpen), 0x100Cu);
    EXPECT_EQ(mfcx::FileDialogFlags(mfcx::kFileSave), 0x1800Cu);
    // Mode 2 is mode 1 plus the bit 0x2.
    EXPECT_EQ(mfcx::FileDialogFlags(mfcx::kFileSaveAskOverwrite), 0x1800Eu);

    // The path is trimmed before it is split: %1 is all of it, %2 stays empty for this path, %3 is
    // the folder with its slash, %4 the title and %5 the extension with its dot. An insert used
    // twice is filled both times.
    EXPECT_EQ(mfcx::FillFileMessage(L"[%1][%2][%3][%4][%5]%5", L" /vpf/dnc13.zip "),
              L"[/vpf/dnc13.zip][][/vpf/][dnc13][.zip].zip");
    EXPECT_EQ(mfcx::OverwriteQuestion(L"/vpf/a.zip"),
              L"/vpf/a.zip\n\nThis file already exists. Are you sure you want to overwrite it?");

    const SScratch s("qv_file_browse");
    std::ofstream(s.dir / "dnc13.zip") << "x";
    fs::create_directories(s.dir / "store");
    const uint32_t open = mfcx::FileDialogFlags(mfcx::kFileOpen);
    const uint32_t save = mfcx::FileDialogFlags(mfcx::kFileSave);
    const std::wstring docs = L"/home/docs/";
    struct SCase {
        const char* name;
        std::wstring text;
        uint32_t flags;
        mfcx::SBrowseStart start;
    };
    // For opening, the folder is walked up until one exists, and the file name is kept:
    // store/not/yet/x.zip starts in store/ with x.zip. The root folder does not count as a find,
    // so /qv-no-such-root/a/b.zip falls back to docs. Saving does no such walk.
    const SCase cases[] = {
        {"an existing file", s.Path("dnc13.zip"), open, {s.Path(""), s.Path("dnc13.zip")}},
        {"walked up to an existing folder", s.Path("store/not/yet/x.zip"), open,
         {s.Path("store/"), s.Path("store/x.zip")}},
        {"nothing typed", L"", open, {docs, docs}},
        {"no existing folder above", L"/qv-no-such-root/a/b.zip", open, {docs, docs + L"b.zip"}},
        {"save modes take the text as typed", s.Path("store/not/yet/x.zip"), save,
         {s.Path("store/not/yet/"), s.Path("store/not/yet/x.zip")}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const mfcx::SBrowseStart start = mfcx::BrowseStart(c.text, c.flags, docs);
        EXPECT_EQ(start.folder, c.start.folder);
        EXPECT_EQ(start.file, c.start.file);
    }
}

TEST(FileCheck, AMissingFolderIsCreatedOnlyWhenTheUserSaysYes)
{
    const SScratch s("qv_file_create");
    std::ofstream(s.dir / "afile") << "x";
    // Without a prepared answer this host says No; an answer of 1 is a Yes.
    CFakeHost host;
    host.asFolder = false;
    mfcx::CFileCheckController control(host, FileSettings(mfcx::kFileSave));
    // Two folder levels are missing, so a Yes has to create both.
    host.text = s.Path("new/store/dnc13.zip");

    // Without messages: no question.
    EXPECT_FALSE(control.Validate(false));
    EXPECT_TRUE(host.questions.empty());
    // No: "File not found", nothing made.
    EXPECT_FALSE(control.Validate(true));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], s.Path("new/store/") + L"\nThe directory does not exist.\nDo you want to create it ?");
    ASSERT_EQ(host.warnings.size(), 1u);
    // The question names the folder, but the warning after a No names the whole typed path.
    EXPECT_EQ(host.warnings[0], host.text + kFileNotFoundTail);
    EXPECT_FALSE(fs::exists(s.dir / "new"));
    // Yes: made, valid, drawn as valid, no warning.
    host.answers = {1};
    EXPECT_TRUE(control.Validate(true));
    EXPECT_TRUE(fs::is_directory(s.dir / "new" / "store"));
    EXPECT_EQ(host.warnings.size(), 1u);
    // false is the valid look and true the error look.
    EXPECT_EQ(host.looks.back(), false);
    // Only the folders are created; the file is left to whoever saves it.
    EXPECT_FALSE(fs::exists(s.dir / "new" / "store" / "dnc13.zip"));

    // A folder below a file cannot be made.
    host.text = s.Path("afile/sub/dnc13.zip");
    host.answers = {1};
    EXPECT_FALSE(control.Validate(true));
    // afile is a regular file, so creating a folder below it fails even after a Yes, and the
    // warning names the folder that could not be made.
    EXPECT_EQ(host.warnings.back(), s.Path("afile/sub/") + L"\nFailed to create directory.");
    // Context noted on the thread during the check must be gone again, even after a failure.
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

TEST(FileCheckController, AnExistingFileInMode2IsAskedAboutAndNoRefusesItUntilTheTextChanges)
{
    const SScratch s("qv_file_overwrite");
    std::ofstream(s.dir / "dnc13.zip") << "x";
    CFakeHost host;
    host.asFolder = false;
    mfcx::CFileCheckController control(host, FileSettings(mfcx::kFileSaveAskOverwrite));
    host.text = s.Path("dnc13.zip");
    // A quiet check accepts the existing file but notes that the question is still open.
    EXPECT_TRUE(control.Validate(false));
    EXPECT_TRUE(control.IsOverwritePending());
    EXPECT_TRUE(host.questions.empty());

    // Now messages are allowed, so the open question is asked, and the No turns an otherwise valid
    // path into a refused one.
    EXPECT_FALSE(control.Validate(true));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], mfcx::OverwriteQuestion(s.Path("dnc13.zip")));
    EXPECT_TRUE(control.IsRefused());
    // The refused text counts as warned about although no warning was shown: the question already
    // told the user.
    EXPECT_EQ(control.GetLastWarnedText(), s.Path("dnc13.zip"));
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(host.looks, (std::vector<bool>{false, true}));
    // Quietly again: still refused.
    EXPECT_FALSE(control.Validate(false));
    // The count stays at one, because a quiet check repeats the refusal without asking.
    EXPECT_EQ(host.questions.size(), 1u);

    // Another text, then back: accepted again, and Yes keeps it.
    host.text = s.Path("other.zip");
    // The refusal belongs to the text it was given for. A different text drops it, so returning to
    // the old one starts afresh with a quiet acceptance.
    EXPECT_TRUE(control.Validate(false));
    host.text = s.Path("dnc13.zip");
    EXPECT_TRUE(control.Validate(false));
    host.answers = {1};
    EXPECT_TRUE(control.Validate(true));
    // One more question than before: the refusal was forgotten, so the file had to be asked about
    // again.
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_FALSE(control.IsRefused());
    EXPECT_FALSE(control.IsOverwritePending());

    // Mode 1 never asks.
    CFakeHost plain;
    plain.asFolder = false;
    mfcx::CFileCheckController save(plain, FileSettings(mfcx::kFileSave));
    plain.text = s.Path("dnc13.zip");
    EXPECT_TRUE(save.Validate(true));
    EXPECT_TRUE(plain.questions.empty());
}

TEST(FileCheckController, ChangesAreRememberedAnnouncedAndCheckedByTheOwner)
{
    const SScratch s("qv_file_tick");
    std::ofstream(s.dir / "dnc13.zip") << "x";
    CFakeHost host;
    host.asFolder = false;
    // This check accepts every path. Validate does not call it; it runs only as part of a job.
    mfcx::SFileCheckSettings settings = FileSettings(mfcx::kFileOpen, [](const file::CFileName&, const std::atomic<bool>&) {
        return std::wstring(L"OK");
    });
    // The sample's folder counts as a removable medium.
    const std::wstring removable = s.Path("");
    // Replaces the drive lookup, so that the branch for removable media can be tested without such
    // a medium.
    settings.driveType = [removable](const std::wstring& path) {
        return path.rfind(removable, 0) == 0 ? mfcx::kDriveRemovable : mfcx::kDriveFixed;
    };
    mfcx::CFileCheckController control(host, settings);

    // An invalid text is remembered too; the text itself, not its folder.
    host.text = s.Path("gone.zip");
    EXPECT_FALSE(control.Validate(false));
    // The missing file is remembered as typed text but not as a path on a removable medium; only
    // the valid path below is.
    EXPECT_TRUE(control.GetRemovableMediaPath().empty());
    host.text = s.Path("dnc13.zip") + L"  ";
    EXPECT_TRUE(control.Validate(false));
    // The text is stored without its trailing blanks, under the entry number from the settings.
    EXPECT_EQ(host.stored, (std::vector<std::pair<int, std::wstring>>{{3, s.Path("gone.zip")}, {3, s.Path("dnc13.zip")}}));
    EXPECT_EQ(control.GetRemovableMediaPath(), s.Path("dnc13.zip"));
    // One start of the check timer, with a delay of 0.1, for each of the two changed texts.
    EXPECT_EQ(host.checkStarts, (std::vector<double>{0.1, 0.1}));
    // The same text again is no change.
    EXPECT_TRUE(control.Validate(false));
    EXPECT_EQ(host.stored.size(), 2u);

    control.OnCheckTick();
    // The change is announced before the state, so the owner learns of the new text before its
    // verdict.
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(host.posts[0].message, kZipChange);
    EXPECT_EQ(host.posts[0].wParam, 1);
    EXPECT_EQ(host.posts[1].message, kZipState);
    EXPECT_EQ(host.posts[1].wParam, mfcx::kPathValid);
    EXPECT_EQ(host.posts[1].text, s.Path("dnc13.zip"));
    // Jobs start on the tick and not in Validate, so gone.zip, replaced before the tick came,
    // never gets one.
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0]->path, s.Path("dnc13.zip"));

    // The job runs the owner's check only; its verdict is cut to 260.
    std::vector<std::pair<int, std::wstring>> got;
    // Runs the job directly on this thread, with a callback that collects its results; the path is
    // not validated a second time, so the description is the only one.
    EXPECT_EQ(mfcx::RunCheckJob(*host.jobs[0], [&](int kind, const std::wstring& t) { got.push_back({kind, t}); }), 0);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::wstring>>{{mfcx::kPathDescription, L"OK"}}));
    host.posts.clear();
    // Hands in a result of 300 letters for the job, in place of a running worker.
    control.OnJobResult(host.jobs[0].get(), mfcx::kPathDescription, std::wstring(300, L'r'));
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0].wParam, mfcx::kPathDescription);
    EXPECT_EQ(host.posts[0].text.size(), mfcx::kPostedTextLimit);
    // The shortened text is also what the controller keeps, so the post and the stored result
    // agree.
    EXPECT_EQ(control.GetLastResult(), host.posts[0].text);

    // Every re-check tick runs the owner's check again, without a change
    // message; hidden, it waits.
    host.posts.clear();
    control.OnRecheckTick();
    EXPECT_EQ(host.jobs.size(), 2u);
    // Starting the new job sets the cancel flag of the earlier one, whose check function can watch
    // it through its second parameter.
    EXPECT_TRUE(host.jobs[0]->cancel);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0].message, kZipState);
    // A hidden control must not start work: the number of jobs stays at two.
    host.shown = false;
    control.OnRecheckTick();
    EXPECT_EQ(host.jobs.size(), 2u);

    // Without a check function no job starts.
    CFakeHost bare;
    bare.asFolder = false;
    mfcx::CFileCheckController none(bare, FileSettings(mfcx::kFileOpen));
    bare.text = s.Path("dnc13.zip");
    none.Validate(false);
    none.OnCheckTick();
    EXPECT_TRUE(bare.jobs.empty());
    // The state is still posted, since it comes from validating the path and not from a job.
    EXPECT_EQ(bare.posts.back().wParam, mfcx::kPathValid);
}
