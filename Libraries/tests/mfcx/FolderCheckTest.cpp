/*
 * Tests the checking of a typed folder path on two levels: plain functions such as CheckFolder and
 * ShouldWarnOnLeaving, and CPathCheckController driven through CFakeHost, which records what the
 * controller posts, stores, asks and starts. The tests play the timers and the worker themselves.
 * Validate judges the text, OnCheckTick announces the state and gives the host a job, RunCheckJob
 * works it off, and OnJobResult and OnJobFinished bring the outcome back. Folders and files are
 * really made below a scratch directory, so each test sets up its own before it checks anything.
 */
#include <mfcx/FolderCheck.h>
#include <mfcx/PathCheckController.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/VolumeInfo.h>

#include <gtest/gtest.h>

#include "PathCheckFixtures.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using mfcx_test::CFakeHost;
using mfcx_test::SScratch;

// CheckFolder hands these texts back with %1 still in place; the path goes in later, through
// FillFolderMessage or when the controller warns. A comparison with CheckFolder's result therefore
// needs the unfilled form.
const std::wstring kRequired = L"No directory has been specified\nA directory path is required.";
const std::wstring kTooLong = L"%1\nThis directory path is too long.\nUse a shorter name.";
const std::wstring kNotAllowed = L"%1\nThis directory path is not allowed.\nDo not use * or ? in directory names.";
const std::wstring kIsFile = L"%1\nThis path is a file, not a directory.\nPlease verify that the path is correct.";
const std::wstring kDoesNotExist = L"%1\nThe directory does not exist.";
const std::wstring kNotFound = L"%1\nDirectory not found.\nPlease verify that the path is correct.";
const std::wstring kCreateFailed = L"%1\nFailed to create directory.";
const std::wstring kNoDrive = L"%1\nThe drive does not exist.\nPlease choose a directory on another drive.";

// Three different values let a test tell from the message alone which notice was posted.
constexpr uint32_t kState = 0x8064, kChange = 0x8065, kFlip = 0x8066;

// The folder index 3 set here comes back as the first half of the pair the host records when a
// bound control stores its path.
mfcx::SPathCheckSettings Settings(int offerCreate = 0, int bind = 1)
{
    mfcx::SPathCheckSettings s;
    s.offerCreate = offerCreate;
    s.bindToNamedFolder = bind;
    s.namedFolderIndex = 3;
    s.stateMessage = kState;
    s.changeMessage = kChange;
    s.flipMessage = kFlip;
    return s;
}

} // namespace

TEST(FolderCheck, EachUnusableTextGetsItsMessage)
{
    const SScratch s("qv_folder_check");
    std::ofstream(s.dir / "chart.kap") << "x";
    fs::create_directories(s.dir / "store");
    // Paths of exactly 249 and 250 characters.
    const std::wstring base = s.dir.wstring() + L"/";
    // The scratch folder counts towards the total, so the fill is only what is left up to 249. The
    // difference is unsigned, which requires a base shorter than that.
    const std::wstring p249 = base + std::wstring(249 - base.size(), L'a');
    const std::wstring p250 = base + std::wstring(250 - base.size(), L'a');
    ASSERT_EQ(p249.size(), 249u);

    struct SCase {
        const char* name;
        std::wstring text;
        bool emptyAllowed;
        std::wstring message;
    };
    // Blanks and tabs around the text are ignored, so a text of nothing else counts as empty,
    // while a tab inside the path is refused like a star. The limit falls between 249 and 250
    // characters. The two rows for removable media expect that no such mount point exists on the
    // machine.
    const SCase cases[] = {
        {"empty", L"", false, kRequired},
        {"blanks", L"  \t ", false, kRequired},
        {"empty allowed", L"", true, L""},
        {"249 characters pass the length test", p249, false, kDoesNotExist},
        {"250 characters", p250, false, kTooLong},
        {"beyond 260", base + std::wstring(300, L'b'), false, kTooLong},
        {"star", base + L"a*b", false, kNotAllowed},
        {"question mark", base + L"a?b", false, kNotAllowed},
        {"tab inside", base + L"a\tb", false, kNotAllowed},
        {"line feed inside", base + L"a\nb", false, kNotAllowed},
        {"a file", s.Path("chart.kap"), false, kIsFile},
        {"an existing folder", s.Path("store"), false, L""},
        {"an existing folder with its separator and blanks", L"  " + s.Path("store") + L"/ ", false, L""},
        {"a missing folder", s.Path("missing/deeper"), false, kDoesNotExist},
        {"a missing removable medium", L"/media/qv-nobody/NOVOLUME/charts", false, kNoDrive},
        {"a missing medium under /run", L"/run/media/qv-nobody/NOVOLUME/", false, kNoDrive},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        mfcx::SFolderCheckOptions o;
        o.emptyAllowed = c.emptyAllowed;
        EXPECT_EQ(mfcx::CheckFolder(c.text, o), c.message);
    }

    // Relative texts are taken from the current folder.
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back below. The checks in
    // between are EXPECT and not ASSERT, so a failed comparison does not skip the way back.
    fs::current_path(s.dir);
    EXPECT_EQ(mfcx::CheckFolder(L"store", {}), L"");
    EXPECT_EQ(mfcx::CheckFolder(L"./store/../chart.kap", {}), kIsFile);
    fs::current_path(before);
}

TEST(FolderCheck, AMissingFolderIsOfferedForCreation)
{
    const SScratch s("qv_folder_create");
    std::ofstream(s.dir / "afile") << "x";
    const std::wstring missing = s.Path("new/store");
    std::vector<std::wstring> asked;
    // The answer is copied into the callback because the callback outlives this call, while the
    // questions of all checks gather in the one list outside.
    auto options = [&](int offer, bool interactive, bool yes) {
        mfcx::SFolderCheckOptions o;
        o.offerCreate = offer;
        o.interactive = interactive;
        o.askYesNo = [&asked, yes](const std::wstring& q) {
            asked.push_back(q);
            return yes;
        };
        return o;
    };
    // A question needs both the offer and an interactive caller. With either one missing the plain
    // message comes back and the list of questions stays empty, even though the callback would say
    // yes.
    EXPECT_EQ(mfcx::CheckFolder(missing, options(0, true, true)), kDoesNotExist);
    EXPECT_EQ(mfcx::CheckFolder(missing, options(1, false, true)), kDoesNotExist);
    EXPECT_TRUE(asked.empty());
    // Declining changes the result: the message is now the "not found" one, not the one given when
    // nothing was asked.
    EXPECT_EQ(mfcx::CheckFolder(missing, options(1, true, false)), kNotFound);
    ASSERT_EQ(asked.size(), 1u);
    // The question shows the path with the separator added, although the text was passed without
    // one.
    EXPECT_EQ(asked[0], missing + L"/\nThe directory does not exist.\nDo you want to create it ?");
    EXPECT_FALSE(fs::exists(s.dir / "new"));
    bool created = false;
    // Both levels, new and store, are missing here, and one yes makes them both.
    EXPECT_EQ(mfcx::CheckFolder(missing, options(1, true, true), &created), L"");
    EXPECT_TRUE(created);
    EXPECT_TRUE(fs::is_directory(s.dir / "new" / "store"));
    // A folder below a file cannot be made.
    EXPECT_EQ(mfcx::CheckFolder(s.Path("afile/sub"), options(1, true, true), &created), kCreateFailed);
    // The flag is still true from the successful call before, so this also shows that a failed
    // creation sets it back.
    EXPECT_FALSE(created);
    // Neither the declined nor the failed creation may leave an entry on this thread's context
    // trail.
    EXPECT_TRUE(env::ThreadContextTrail().empty());

    // The short form drops the placeholder line and keeps the sentence after it. A text of only
    // the placeholder and line breaks has no such sentence and gives an empty string.
    EXPECT_EQ(mfcx::ShortFolderError(kDoesNotExist), L"The directory does not exist.");
    EXPECT_EQ(mfcx::ShortFolderError(L"\r\n%1\r\n"), L"");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(mfcx::FillFolderMessage(kIsFile, L"/a/b").rfind(L"/a/b\nThis path", 0), 0u);
}

TEST(FolderCheck, LeavingTheFieldWarnsOnlyWithinItsFrame)
{
    struct SCase {
        const char* name;
        mfcx::SLeaveScene scene;
        bool warns;
    };
    // The unchanged scene is one that warns. Each row below alters a single field of it, so a row
    // that stays silent does so because of that field alone.
    auto scene = [](auto change) {
        mfcx::SLeaveScene s;
        s.targetId = 0x3024; // Next
        s.text = L"/missing/";
        change(s);
        return s;
    };
    const SCase cases[] = {
        {"to Next", scene([](auto&) {}), true},
        {"to Cancel", scene([](auto& s) { s.targetId = mfcx::kCancelControlId; }), false},
        {"to Back", scene([](auto& s) { s.targetId = mfcx::kWizardBackId; }), false},
        {"to the browse button", scene([](auto& s) { s.targetIsBrowseButton = true; }), false},
        {"to another frame", scene([](auto& s) { s.sameFrame = false; }), false},
        {"to no window", scene([](auto& s) { s.targetExists = false; }), false},
        {"the modal loop ends", scene([](auto& s) { s.continueModal = false; }), false},
        {"the text last warned about", scene([](auto& s) { s.lastWarnedText = s.text; }), false},
        {"warning switched off", scene([](auto& s) { s.warnOnLeaving = false; }), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(mfcx::ShouldWarnOnLeaving(c.scene), c.warns) << c.name;
}

// Follows one controller from a valid text over a repeated one to an invalid one, then uses fresh
// hosts for the unbound and the folder-making case so that no earlier records mix in.
TEST(PathCheckController, ValidityFlipsTheLookAndTheNamedFolderIsStoredOnlyWhenBound)
{
    const SScratch s("qv_folder_state");
    fs::create_directories(s.dir / "store");
    CFakeHost host;
    mfcx::CPathCheckController control(host, Settings());
    host.text = s.Path("store");
    EXPECT_TRUE(control.Validate(false));
    // The recorded look is the invalid marking: false for a usable path, true once the path is
    // bad. It is set on the first validation too, not only on a later change.
    EXPECT_EQ(host.looks, std::vector<bool>{false});
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0].message, kFlip);
    // The flip message carries the new validity, 1 for valid and 0 for invalid.
    EXPECT_EQ(host.posts[0].wParam, 1);
    ASSERT_EQ(host.stored.size(), 1u);
    EXPECT_EQ(host.stored[0], std::make_pair(3, s.Path("store") + L"/"));
    // Validate posts only the flip. The state itself waits for the check timer, started here with
    // a tenth of a second, and the change stays pending until that tick.
    EXPECT_EQ(host.checkStarts, std::vector<double>{0.1});
    EXPECT_TRUE(control.IsPendingChange());

    // The same text again: nothing changed, nothing announced.
    EXPECT_TRUE(control.Validate(false));
    EXPECT_EQ(host.checkStarts.size(), 1u);
    EXPECT_EQ(host.stored.size(), 1u);

    // Invalid: underlined, the flip posted, the warning with the folder
    // filled in (no separator) when messages are wanted.
    host.text = s.Path("gone");
    EXPECT_FALSE(control.Validate(true));
    EXPECT_EQ(host.looks, (std::vector<bool>{false, true}));
    EXPECT_EQ(host.posts.back().wParam, 0);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], s.Path("gone") + L"\nThe directory does not exist.");
    // The remembered text ends in the separator that the warning leaves out, so the two forms are
    // not interchangeable in a comparison.
    EXPECT_EQ(control.GetLastWarnedText(), s.Path("gone") + L"/");
    EXPECT_EQ(control.GetLastShortError(), L"The directory does not exist.");

    // Not bound: nothing stored.
    CFakeHost unbound;
    mfcx::CPathCheckController free(unbound, Settings(0, 0));
    unbound.text = s.Path("store");
    free.Validate(false);
    EXPECT_TRUE(unbound.stored.empty());

    // Offer-create answered Yes: made, valid, checked again soon.
    CFakeHost creating;
    creating.answerYes = true;
    mfcx::CPathCheckController create(creating, Settings(1));
    creating.text = s.Path("made/here");
    // One question, answered yes, makes both folder levels, and the path then counts as valid, so
    // no warning follows.
    EXPECT_TRUE(create.Validate(true));
    EXPECT_TRUE(fs::is_directory(s.dir / "made" / "here"));
    EXPECT_EQ(creating.questions.size(), 1u);
    EXPECT_TRUE(creating.warnings.empty());
}

TEST(PathCheckController, TheCheckTickAnnouncesAndSupersededResultsAreDropped)
{
    const SScratch s("qv_folder_tick");
    fs::create_directories(s.dir / "store");
    CFakeHost host;
    mfcx::CPathCheckController control(host, Settings());
    host.text = s.Path("store");
    control.Validate(false);
    // The flip posted by Validate is cleared away so that the indices below count only what the
    // tick posts.
    host.posts.clear();
    control.OnCheckTick();
    ASSERT_EQ(host.posts.size(), 2u);
    // The change notice comes before the state, and the state carries the path with its separator.
    EXPECT_EQ(host.posts[0].message, kChange);
    EXPECT_EQ(host.posts[1].message, kState);
    EXPECT_EQ(host.posts[1].wParam, mfcx::kPathValid);
    EXPECT_EQ(host.posts[1].text, s.Path("store") + L"/");
    ASSERT_EQ(host.jobs.size(), 1u);
    // After a tick with the control shown, the next look at the folder is set ten seconds ahead;
    // the hidden case at the end gets one second.
    EXPECT_EQ(host.recheckStarts, std::vector<double>{10.0});
    EXPECT_FALSE(control.IsPendingChange());
    const auto first = host.jobs[0];

    // A second tick overtakes the first job: its results are dropped.
    control.OnCheckTick();
    ASSERT_EQ(host.jobs.size(), 2u);
    // The overtaken job is only asked to stop and may still deliver. That is why results are
    // matched by the job's address: the first job's late volume text below is posted nowhere.
    EXPECT_TRUE(first->cancel);
    host.posts.clear();
    control.OnJobResult(first.get(), mfcx::kPathVolume, L"old");
    EXPECT_TRUE(host.posts.empty());
    // The current job's texts are cut to their limits.
    control.OnJobResult(host.jobs[1].get(), mfcx::kPathVolume, std::wstring(300, L'v'));
    // Volume and description have separate limits. The 300 and 30000 characters passed in exceed
    // them, and the posted sizes are exactly the limits.
    control.OnJobResult(host.jobs[1].get(), mfcx::kPathDescription, std::wstring(30000, L'd'));
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(host.posts[0].wParam, mfcx::kPathVolume);
    EXPECT_EQ(host.posts[0].text.size(), mfcx::kPostedTextLimit);
    EXPECT_EQ(host.posts[1].text.size(), mfcx::kDescriptionLimit);
    // The end of the overtaken job must not clear the current one; only the second call, with the
    // current job's address, does.
    control.OnJobFinished(first.get());
    EXPECT_EQ(control.GetCurrentJob(), host.jobs[1].get());
    control.OnJobFinished(host.jobs[1].get());
    EXPECT_EQ(control.GetCurrentJob(), nullptr);

    // Hidden: no job, no state, and the re-check falls to a second.
    host.shown = false;
    host.posts.clear();
    control.OnCheckTick();
    EXPECT_EQ(host.jobs.size(), 2u);
    EXPECT_TRUE(host.posts.empty());
    control.OnRecheckTick();
    EXPECT_EQ(host.recheckStarts.back(), 1.0);
}

// The text never changes in this test, so the controller has to notice the new folder by something
// other than its path.
TEST(PathCheckController, AFolderMadeAgainAtTheSamePathIsAnnouncedAgain)
{
    const SScratch s("qv_folder_disc");
    fs::create_directories(s.dir / "cdrom");
    CFakeHost host;
    mfcx::CPathCheckController control(host, Settings(0, 0));
    host.text = s.Path("cdrom");
    control.Validate(false);
    control.OnCheckTick();
    // Counted after the first tick, so that every later start of the check timer comes from the
    // re-check.
    const size_t starts = host.checkStarts.size();
    control.OnRecheckTick();
    EXPECT_EQ(host.checkStarts.size(), starts); // the same disc: quiet

    fs::remove_all(s.dir / "cdrom");
    // No tick runs between removing and making the folder, so the controller never sees it absent
    // and cannot rely on a spell of invalidity to notice the exchange.
    fs::create_directories(s.dir / "cdrom");
    control.OnRecheckTick();
    EXPECT_EQ(host.checkStarts.size(), starts + 1);
    host.posts.clear();
    control.OnCheckTick();
    ASSERT_FALSE(host.posts.empty());
    EXPECT_EQ(host.posts.back().wParam, mfcx::kPathValid);
    // The new folder gets a background job of its own, the second after the one from the first
    // tick.
    EXPECT_EQ(host.jobs.size(), 2u);
}

// Covers the three results of RunCheckJob: 0 when volume and description were both delivered, 1
// when the job was cancelled in between, and 2 when the description threw.
TEST(PathCheckController, TheBackgroundCheckDescribesTheVolumeAndTheFolder)
{
    const SScratch s("qv_folder_job");
    mfcx::CCheckJob job;
    job.path = s.dir.wstring() + L"/";
    const std::atomic<bool>* seen = nullptr;
    job.describe = [&](const file::CFolderName& folder, const std::atomic<bool>& cancel) {
        // Keeping the address shows that the describing function gets the job's own flag and not a
        // copy, so a long description can see a cancel that arrives while it runs.
        seen = &cancel;
        return L"3 charts in " + folder.AsString();
    };
    std::vector<std::pair<int, std::wstring>> got;
    EXPECT_EQ(mfcx::RunCheckJob(job, [&](int kind, const std::wstring& t) { got.push_back({kind, t}); }), 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, mfcx::kPathVolume);
    // The expected text is asked of the same volume at run time, so the test does not depend on
    // the disk it runs on.
    EXPECT_EQ(got[0].second, file::CVolumeInfo(job.path).GetDescription());
    EXPECT_EQ(got[1], std::make_pair(int(mfcx::kPathDescription), L"3 charts in " + job.path));
    EXPECT_EQ(seen, &job.cancel);

    // Cancelled after the volume: no description.
    got.clear();
    // The receiver sets the flag while it is being handed the volume text, which places the cancel
    // exactly between the two results.
    EXPECT_EQ(mfcx::RunCheckJob(job, [&](int kind, const std::wstring& t) {
                  got.push_back({kind, t});
                  job.cancel = true;
              }),
              1);
    EXPECT_EQ(got.size(), 1u);

    // A failing description ends the check quietly.
    job.cancel = false;
    job.describe = [](const file::CFolderName&, const std::atomic<bool>&) -> std::wstring {
        throw env::CExceptionUser(L"unreadable", L"", L"t.cpp", 1);
    };
    // The exception does not leave RunCheckJob; it is turned into the return value.
    EXPECT_EQ(mfcx::RunCheckJob(job, [](int, const std::wstring&) {}), 2);
}

TEST(PathCheckController, FindingsTravelWithTheDescriptionOfTheCurrentCheckOnly)
{
    const SScratch s("qv_folder_findings");
    fs::create_directories(s.dir / "images");
    CFakeHost host;
    mfcx::SPathCheckSettings settings = Settings();
    // The function gives its findings through the untyped third argument and the text as its
    // return value; both have to arrive together at the host.
    settings.describeFindings = [](const file::CFolderName& folder, const std::atomic<bool>&, std::any& findings) {
        findings = std::vector<std::wstring>{folder.Combine(L"a.tif")};
        return std::wstring(L"found");
    };
    mfcx::CPathCheckController control(host, settings);
    host.text = s.Path("images");
    control.Validate(false);
    control.OnCheckTick();
    control.OnCheckTick();
    ASSERT_EQ(host.jobs.size(), 2u);
    host.posts.clear();
    // The worker fills the job, then hands its results back in turn.
    for (const auto& job : host.jobs) {
        // The second tick cancelled the first job. Clearing the flag lets that job run to its end,
        // so its results are dropped by the controller's own check of the job and not merely for
        // want of being produced.
        job->cancel = false;
        mfcx::RunCheckJob(*job, [&](int kind, const std::wstring& t) { control.OnJobResult(job.get(), kind, t); });
    }
    ASSERT_EQ(host.findings.size(), 1u) << "the overtaken check's findings are dropped";
    // Only the current job posts, and it posts two results: the volume, then the description.
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(host.posts[1].wParam, mfcx::kPathDescription);
    EXPECT_EQ(host.posts[1].text, L"found");
    // The pointer form of any_cast gives null when the held type is not exactly this one, which
    // the next line catches before the pointer is used.
    const auto* files = std::any_cast<std::vector<std::wstring>>(&host.findings[0]);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(*files, std::vector<std::wstring>{s.Path("images") + L"/a.tif"});
    EXPECT_FALSE(host.jobs[1]->findings.has_value()) << "moved into the message, not left in the job";

    // Another text typed while a check runs overtakes it at once: it is
    // cancelled and nothing it found reaches the owner.
    control.OnCheckTick();
    const auto running = host.jobs.back();
    fs::create_directories(s.dir / "other");
    host.text = s.Path("other");
    // Validating a different text is enough to overtake the job; no check tick is needed, and
    // afterwards there is no current job at all.
    control.Validate(false);
    EXPECT_TRUE(running->cancel);
    EXPECT_EQ(control.GetCurrentJob(), nullptr);
    host.findings.clear();
    // As above, the cleared flag makes the job deliver, so only the controller can keep the
    // findings back.
    running->cancel = false;
    mfcx::RunCheckJob(*running, [&](int kind, const std::wstring& t) { control.OnJobResult(running.get(), kind, t); });
    EXPECT_TRUE(host.findings.empty());
}
