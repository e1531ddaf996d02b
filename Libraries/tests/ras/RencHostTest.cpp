/*
 * Drives a CRencHost through opening, refusing, replacing and reopening chart stores that lie in a
 * temporary folder. The host polls the store's lock file from this thread's message loop, so a
 * test that changes the file has to pump the loop before anything can happen. What happened is
 * read from three places: the pointer Renc() gives, the counts of the subscribers and the log
 * lines. A reopen changes the pointer and raises the counts, a failed one adds a log line and
 * leaves both as they were. A file change must come after the watch has taken its baseline, hence
 * the waits between opening and touching.
 */
#include <ras/RencHost.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MessageLoop.h>
#include <plat/Process.h>
#include <ras/RencState.h>

#include "RencStoreFixture.h"

namespace {

namespace fs = std::filesystem;
using ras::CRencHost;

// A catalogue view: counts the host's publications.
class CHostWatcher : public qvx::CSubscriber<CRencHost> {
public:
    void OnPublished(CRencHost& host) override
    {
        // Counted before the action runs, because the action may destroy the host; nothing after
        // it touches the host.
        ++count;
        if (action)
            action(host);
    }
    int count = 0;
    std::function<void(CRencHost&)> action;
};

// A draw object: counts the store state's publications.
class CDrawWatcher : public qvx::CSubscriber<ras::CRenc> {
public:
    void OnPublished(ras::CRenc&) override { ++count; }
    int count = 0;
};

// Keeps one entry per Write, so the number of entries is the number of reports, however many steps
// a report's text holds.
class CLines : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

// Runs this thread's message loop (the tickers) for a while, or until the
// condition holds.
bool PumpUntil(const std::function<bool()>& condition, int ms)
{
    // The time must not be negative: -1 would become 4294967295 ms in the cast.
    return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, static_cast<uint32_t>(ms));
}
void PumpFor(int ms)
{
    // A condition that never holds uses up the whole time. Sleeping instead would stop the
    // tickers, and with them the watch under test.
    PumpUntil([] { return false; }, ms);
}

// The observer polls once a second: a change shows within about 1.5 s.
constexpr int kSeen = 4000;
// Longer than the 1.5 s a change may take, so silence means something. It is always waited out in
// full, while kSeen is only an upper limit.
constexpr int kNotSeen = 2500;

class RencHostTest : public rastest::CRencStoreFixture {
protected:
    RencHostTest()
    {
        // The trail belongs to the thread and outlives a test; steps left by an earlier one would
        // spoil the checks on its size.
        env::TakeContextTrail(env::ThreadContextTrail());
        SaveDirectory();
        m_host.Subscribe(&m_catalogue);
        m_host.Logger().SetDestination(CRencHost::kLogDestination, &m_log);
    }
    ~RencHostTest() override
    {
        // The body runs before the members are destroyed, so host and subscriber both still exist
        // here.
        m_host.Unsubscribe(&m_catalogue);
        env::TakeContextTrail(env::ThreadContextTrail());
    }

    ras::CRencFolderName SecondStore()
    {
        ras::CRencFolderName second(file::CFolderName(m_folder.Wide("second/")));
        second.Create();
        qvx::CProgressMonitor monitor;
        ras::CChartDirectory(second, monitor).Save();
        return second;
    }
    void TouchMarker()
    {
        // Each touch lies one second further ahead: the first gives now + 1 s, the second now + 2
        // s. Two touches in quick succession thus differ even where file times are coarse. The
        // marker must exist, as last_write_time throws otherwise.
        fs::last_write_time(plat::text::ToUtf8(m_store.LockFile().AsString()),
                            fs::file_time_type::clock::now() + std::chrono::seconds(++m_touches));
    }

    CLines m_log;
    CHostWatcher m_catalogue;
    int m_changeCalls = 0;
    // Declared after the log, the watcher and the counter it refers to, so it is destroyed before
    // them.
    CRencHost m_host{[this] { ++m_changeCalls; }};
    int m_touches = 0;
};

TEST_F(RencHostTest, APlainFolderIsRefusedAndTheOpenStoreStays)
{
    EXPECT_EQ(m_host.Renc(), nullptr);
    m_host.Open(m_store);
    const auto opened = m_host.Renc();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(m_catalogue.count, 1);
    EXPECT_EQ(m_changeCalls, 1);
    EXPECT_TRUE(m_host.IsWatching());

    fs::create_directories(m_folder.Utf8("plain"));
    const ras::CRencFolderName plain(file::CFolderName(m_folder.Wide("plain/")));
    const auto [problem, detail] = rastest::FailureOf([&] { m_host.Open(plain); });
    EXPECT_EQ(problem, L"Not a valid Raster chart folder");
    EXPECT_EQ(detail, L"name.RootFolder()(" + plain.RootFolder().AsString() + L")");
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].description, L"Attempting to open a Raster chart folder");
    EXPECT_EQ(trail[0].sourceFile, L"RencHost");
    // The line of the host's source where the step is recorded; edits above that place change this
    // number and the one in the log text tested further down.
    EXPECT_EQ(trail[0].line, 19);

    // The same pointer as before shows that the refused open replaced nothing.
    EXPECT_EQ(m_host.Renc(), opened);
    EXPECT_EQ(m_host.State(), opened);
    EXPECT_EQ(m_host.Folder().RootFolder().AsString(), m_store.RootFolder().AsString());
    EXPECT_EQ(m_catalogue.count, 1);
    EXPECT_TRUE(m_host.IsWatching());
}

TEST_F(RencHostTest, AReadOnlyStoreIsNotWatched)
{
    ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).SetInt(L"ReadOnly", 1);
    m_host.Open(m_store);
    EXPECT_FALSE(m_host.IsWatching());
    const auto opened = m_host.Renc();
    // On a watched store this touch would lead to a reopen within the time pumped next.
    TouchMarker();
    PumpFor(kNotSeen);
    EXPECT_EQ(m_host.Renc(), opened);
    EXPECT_EQ(m_catalogue.count, 1);
}

TEST_F(RencHostTest, OpeningAnotherStoreMovesTheDrawObjectsAndTellsTheCatalogueOnce)
{
    m_host.Open(m_store);
    const auto first = m_host.Renc();
    CDrawWatcher draw1, draw2;
    first->Subscribe(&draw1);
    first->Subscribe(&draw2);

    m_host.Open(SecondStore());
    const auto second = m_host.Renc();
    ASSERT_NE(second, first);
    EXPECT_EQ(m_catalogue.count, 2);
    EXPECT_EQ(m_changeCalls, 2);
    EXPECT_TRUE(second->IsSubscribed(&draw1) && second->IsSubscribed(&draw2));
    EXPECT_EQ(first->SubscriberCount(), 0u);
    // Both states publish. A subscriber left behind on the first one would count 2 here; the local
    // pointer keeps that state alive for the check.
    second->Publish();
    first->Publish();
    EXPECT_EQ(draw1.count, 1) << "told by the new state only";
    EXPECT_EQ(draw2.count, 1);
    // The host keeps this state after the local draw watchers are gone, so they have to leave it
    // first.
    second->Unsubscribe(&draw1);
    second->Unsubscribe(&draw2);
}

TEST_F(RencHostTest, TouchingTheMarkerReopensOnceAndDeletingItDoesNot)
{
    m_host.Open(m_store);
    const auto first = m_host.Renc();
    CDrawWatcher draw;
    first->Subscribe(&draw);
    PumpFor(1200);   // the watch has its baseline

    TouchMarker();
    // One publication from the open and one from the reopen make 2.
    ASSERT_TRUE(PumpUntil([&] { return m_catalogue.count == 2; }, kSeen));
    const auto reopened = m_host.Renc();
    EXPECT_NE(reopened, first);
    EXPECT_TRUE(reopened->IsSubscribed(&draw));
    PumpFor(kNotSeen);
    EXPECT_EQ(m_catalogue.count, 2) << "one change, one notification";

    // The watch goes on after the reopen.
    TouchMarker();
    ASSERT_TRUE(PumpUntil([&] { return m_catalogue.count == 3; }, kSeen));

    // A deletion must not even cause an attempt: a failed reopen would show up in the log, which
    // is checked as well.
    fs::remove(plat::text::ToUtf8(m_store.LockFile().AsString()));
    PumpFor(kNotSeen);
    EXPECT_EQ(m_catalogue.count, 3);
    EXPECT_TRUE(m_log.lines.empty());
    m_host.Renc()->Unsubscribe(&draw);
}

// A catalogue view that lets go of the last reference to the host inside
// the host's report of a marker change: the report ends there, telling no
// one else and touching neither the host nor its watch again (the
// sanitizer build checks the latter).
TEST_F(RencHostTest, ASubscriberMayLetGoOfTheHostInsideAMarkerReport)
{
    // A host of its own, since the fixture's member cannot be destroyed in the middle of a test.
    auto host = std::make_unique<CRencHost>();
    CHostWatcher first, second;
    host->Subscribe(&first);
    host->Subscribe(&second);
    host->Open(m_store);
    ASSERT_TRUE(host->IsWatching());
    int released = 0;
    // Set after the open, so that the open's own publication does not release the host. Both
    // watchers get the action, so the result does not depend on which is told first.
    first.action = second.action = [&](CRencHost&) {
        host.reset();
        ++released;
    };
    PumpFor(1200); // the watch has its baseline
    TouchMarker();
    ASSERT_TRUE(PumpUntil([&] { return !host; }, kSeen));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(first.count + second.count, 3) << "both told of the open, one of the reopen";
    // The tickers go on without the released watch.
    PumpFor(1500);
    EXPECT_EQ(released, 1);
}

TEST_F(RencHostTest, AFailedReopenKeepsTheStateAndIsLoggedWithItsSteps)
{
    m_host.Open(m_store);
    const auto first = m_host.Renc();
    PumpFor(1200);
    SetVersion(3);
    TouchMarker();
    // Waits for the log and not for the count, which a failed reopen leaves at 1.
    ASSERT_TRUE(PumpUntil([&] { return !m_log.lines.empty(); }, kSeen));
    EXPECT_EQ(m_host.Renc(), first);
    EXPECT_EQ(m_catalogue.count, 1);
    ASSERT_EQ(m_log.lines.size(), 1u);
    const std::wstring& text = m_log.lines[0];
    for (const wchar_t* part : {L"Raster Chart Database version 3", L"RencState(57): Attempting to open a Raster chart folder",
                                L"RencHost(19): Attempting to open a Raster chart folder",
                                L"RencHost(50): Responding to a change in the lock file"})
        EXPECT_NE(text.find(part), std::wstring::npos) << part << "\n" << plat::text::ToUtf8(text);
    EXPECT_TRUE(env::ThreadContextTrail().empty()) << "the trail went into the report";

    // The next change tries again.
    SetVersion(2);
    TouchMarker();
    ASSERT_TRUE(PumpUntil([&] { return m_catalogue.count == 2; }, kSeen));
    EXPECT_NE(m_host.Renc(), first);
}

TEST_F(RencHostTest, AChangeReportedDuringTheHostsNotificationStartsNoSecondOne)
{
    m_host.Open(m_store);
    const auto first = m_host.Renc();
    bool nested = false;
    // The flag lets only the first call report a change; without it each reopen told to this
    // watcher could start another.
    m_catalogue.action = [&](CRencHost& host) {
        if (nested)
            return;
        nested = true;
        host.OnLockFileChanged(file::CSingleFileObserver::Modified);
    };
    m_host.OnLockFileChanged(file::CSingleFileObserver::Removed);
    EXPECT_EQ(m_catalogue.count, 1) << "a removed marker changes nothing";
    // The open gave 1 and this change gives 2. A separate publication for the nested change would
    // give 3.
    m_host.OnLockFileChanged(file::CSingleFileObserver::Modified);
    EXPECT_TRUE(nested);
    EXPECT_EQ(m_catalogue.count, 2) << "the reopen inside the notification is told by the running round";
    EXPECT_NE(m_host.Renc(), first);
}

TEST_F(RencHostTest, AnImporterInAnotherProcessReleasingItsLockReopensTheStore)
{
    m_host.Open(m_store);
    const auto first = m_host.Renc();
    PumpFor(1200);
    plat::proc::StartInfo info;
    info.program = QV_RAS_HELPER;
    info.arguments = {"lock", plat::text::ToUtf8(m_store.RootFolder().AsString()), "300"};
    info.captureOutput = true;
    plat::proc::CProcess writer = plat::proc::CProcess::Start(info);
    EXPECT_EQ(writer.ReadAllOutput(), "locked\n");
    // Compared as an optional, so a missing exit code fails just as a non-zero one does.
    ASSERT_EQ(writer.Wait(std::chrono::seconds(10)), std::optional<int>(0));
    ASSERT_TRUE(PumpUntil([&] { return m_catalogue.count == 2; }, kSeen));
    EXPECT_NE(m_host.Renc(), first);
    EXPECT_TRUE(m_log.lines.empty());
}

} // namespace
