#include <vpf/Venc.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/XencLockFile.h>
#include <plat/File.h>
#include <plat/MessageLoop.h>
#include <plat/Text.h>
#include <qvx/Unzipper.h>
#include <qvx/Zipper.h>

#include "VpfTestSupport.h"

namespace vpfvenc_test {

namespace fs = std::filesystem;
using vpf::CVenc;

// The observer polls once a second and reports through a 0.2 s ticker: a
// change shows within about 1.5 s.
constexpr int kVencSeenMs = 4000;
constexpr int kVencQuietMs = 2500;

bool PumpUntil(const std::function<bool()>& condition, int ms)
{
    return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, static_cast<uint32_t>(ms));
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

using vpftest::CSampleVenc;

// A subscriber that records the change state of each publication it is
// told, and may act inside it.
class CStateRecorder : public qvx::CSubscriber<CVenc> {
public:
    void OnPublished(CVenc& venc) override
    {
        states.push_back(venc.ChangeState());
        publishers.push_back(&venc);
        if (action)
            action(venc);
    }
    std::vector<int32_t> states;
    std::vector<const CVenc*> publishers;
    std::function<void(CVenc&)> action;
};

// Subscribers waiting for a VENC, as a manager keeps them before the first
// one opens.
class CWaitingSubscribers : public qvx::CPublisher<CVenc> {};

// Every file below the folder, by its path relative to the folder.
std::vector<fs::path> FilesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder));
    std::sort(files.begin(), files.end());
    return files;
}

std::string ImageBytes(vpf::CCache& cache, const fs::path& path)
{
    const vpf::CCache::ImagePtr image = cache.GetFileImage(plat::text::FromUtf8(path.string()));
    return std::string(reinterpret_cast<const char*>(image->Data()), static_cast<size_t>(image->Size()));
}

TEST(VencFolder, IsAVencOnlyWithItsMarkerAlsoWhileAWriterHoldsIt)
{
    CSampleVenc venc;
    EXPECT_TRUE(CVenc::IsVencFolder(venc.Folder()));
    EXPECT_TRUE(CVenc::IsVencFolder(venc.Folder().substr(0, venc.Folder().size() - 1))) << "without its separator";
    EXPECT_EQ(CVenc::MarkerPath(venc.Folder()), venc.Folder() + L"quarvane.venc");
    EXPECT_EQ(CVenc::DatabaseFolder(venc.Folder()), venc.Folder() + L"database/");

    {
        plat::fs::CFile writer(venc.Marker().string(), plat::fs::Access::ReadWrite, plat::fs::Share::DenyWrite);
        EXPECT_TRUE(CVenc::IsVencFolder(venc.Folder())) << "a deny-write holder";
    }
    {
        CXencLockFile lock(plat::text::FromUtf8(venc.Marker().string()), false, L"VENC");
        EXPECT_TRUE(CVenc::IsVencFolder(venc.Folder())) << "the importer's writer lock";
    }

    // A marker with text in it (as the other stores' markers are written)
    // reads the same: its content is never read.
    { std::ofstream(venc.Marker()) << "20261219T142500Z\r\n" << venc.Root().string() << "\r\n"; }
    EXPECT_TRUE(CVenc::IsVencFolder(venc.Folder()));

    fs::remove(venc.Marker());
    EXPECT_FALSE(CVenc::IsVencFolder(venc.Folder())) << "\"database/\" only";
    fs::create_directories(venc.Marker());
    EXPECT_FALSE(CVenc::IsVencFolder(venc.Folder())) << "a folder in the marker's place";
    EXPECT_FALSE(CVenc::IsVencFolder(venc.Folder() + L"missing/"));
    EXPECT_FALSE(CVenc::IsVencFolder(L""));
}

TEST(VencDatabases, ListsTheDatabaseFoldersOnlyAndBuildsANewDatabaseAtEachCall)
{
    CSampleVenc sample;
    fs::create_directories(sample.Databases() / ".cache");
    { std::ofstream(sample.Databases() / "readme.txt") << "not a database"; }
    const CVenc venc(sample.Folder());
    EXPECT_EQ(venc.Folder(), sample.Folder());

    CVenc::CDatabaseIterator databases(venc);
    EXPECT_EQ(databases.Database(), nullptr) << "before the first step";
    EXPECT_EQ(databases.Name(), L"");
    ASSERT_TRUE(databases.Next());
    EXPECT_EQ(databases.Name(), L"DNC17");
    EXPECT_EQ(databases.Path(), sample.Folder() + L"database/DNC17");

    vc::CRefPtr<vpf::CDatabase> first = databases.Database();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->DatabaseName(), L"DNC17");
    EXPECT_EQ(first->RefCount(), 2) << "held by the iterator and here";
    vpf::CDatabase* second = databases.Database();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(first->RefCount(), 1) << "the iterator let go of the first";
    EXPECT_EQ(second->DatabaseName(), L"DNC17");
    EXPECT_FALSE(databases.Next()) << "neither the hidden folder nor the file";
    EXPECT_EQ(databases.Database(), nullptr);

    // Tables of the databases are read through the VENC's cache.
    EXPECT_GT(venc.Cache()->EntryCount(), 0u);
}

// A merge stopped between its two moves left the installed copy in
// "working/" and no "database/DNC17/": readers take the kept copy for the
// database; a kept copy whose database is there, and any other working
// folder, are not databases.
TEST(VencDatabases, AKeptCopyOfAStoppedMergeStandsInForItsMissingDatabase)
{
    CSampleVenc sample;
    const fs::path working = sample.Databases().parent_path() / "working";
    fs::create_directories(working);
    fs::rename(sample.Databases() / "DNC17", working / "DNC17_originalfinal_k2");
    fs::create_directories(working / "DNC17_merged_m1");
    fs::create_directories(working / "DNC17");
    fs::create_directories(sample.Databases() / "B2");
    fs::create_directories(working / "B2_originalfinal_q9");
    const CVenc venc(sample.Folder());
    std::vector<std::wstring> seen;
    for (CVenc::CDatabaseIterator it(venc); it.Next();)
        seen.push_back(it.Name() + L" " + it.Path());
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"B2 " + sample.Folder() + L"database/B2",
                                               L"DNC17 " + sample.Folder() + L"working/DNC17_originalfinal_k2"}));
    CVenc::CDatabaseIterator databases(venc);
    while (databases.Next() && databases.Name() != L"DNC17") {
    }
    ASSERT_NE(databases.Database(), nullptr);
    EXPECT_EQ(databases.Database()->DatabaseName(), L"DNC17");
}

TEST(VencDatabases, AVencWithoutItsDatabaseFolderListsNothing)
{
    CSampleVenc sample;
    fs::remove_all(sample.Databases());
    const CVenc venc(sample.Folder());
    CVenc::CDatabaseIterator databases(venc);
    EXPECT_FALSE(databases.Next());
}

TEST(VencDatabases, TheZipMadeAndTheCopyMadeVencReadTheSame)
{
    CSampleVenc copied(CSampleVenc::From::Copy);
    CSampleVenc unzipped(CSampleVenc::From::Zip);
    const CVenc a(copied.Folder());
    const CVenc b(unzipped.Folder());

    std::vector<std::wstring> namesA, namesB;
    for (CVenc::CDatabaseIterator it(a); it.Next();)
        namesA.push_back(it.Name() + L"=" + it.Database()->DatabaseName());
    for (CVenc::CDatabaseIterator it(b); it.Next();)
        namesB.push_back(it.Name() + L"=" + it.Database()->DatabaseName());
    EXPECT_EQ(namesA, std::vector<std::wstring>{L"DNC17=DNC17"});
    EXPECT_EQ(namesB, namesA);

    const std::vector<fs::path> files = FilesBelow(copied.Databases());
    ASSERT_EQ(files.size(), 651u);
    EXPECT_EQ(FilesBelow(unzipped.Databases()), files);
    std::vector<fs::path> differing;
    for (const fs::path& file : files) {
        const std::string bytes = ImageBytes(*a.Cache(), copied.Databases() / file);
        if (bytes.empty() || bytes != ImageBytes(*b.Cache(), unzipped.Databases() / file))
            differing.push_back(file);
    }
    EXPECT_TRUE(differing.empty()) << differing.size() << " differ, the first " << differing.front();
}

// The sample's zip with an entry climbing out of the folder put at number
// 10: installing it is refused there, and leaves no VENC behind (no marker,
// no database folder, no working folder), so nothing opens it as a chart.
TEST(VencDatabases, ARefusedZipLeavesNoVenc)
{
    const std::string sample = vpftest::ReadBytes(fs::path(QV_SHARED_DATA) / "vpf/dnc17_zip/coa17d.zip");
    CUnzipper reader(sample.data(), static_cast<uint32_t>(sample.size()));
    CZipper zipper;
    std::vector<uint8_t> bytes;
    uint16_t files = 0;
    for (uint16_t i = 0; i < reader.GetEntryCount(); ++i) {
        const std::wstring name = reader.GetFileName(i);
        if (name.empty() || name.back() == L'/')
            continue;
        if (files++ == 10)
            zipper.AddNamedBlock("evil", 4, L"../escaped.txt");
        ASSERT_TRUE(reader.ExtractToMemory(i, bytes));
        zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
    }
    std::vector<uint8_t> damaged;
    zipper.WriteToMemory(damaged);

    vpftest::CTempFolder root;
    const fs::path venc = root.Path() / "venc";
    try {
        CVenc::InstallFromZip(plat::text::FromUtf8(venc.string()), damaged.data(),
                              static_cast<uint32_t>(damaged.size()));
        ADD_FAILURE() << "the damaged zip was installed";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to extract file");
        EXPECT_NE(e.GetDetail().find(L"nFileNumber(10) "), std::wstring::npos) << plat::text::ToUtf8(e.GetDetail());
        EXPECT_NE(e.GetDetail().find(L"name(../escaped.txt) reason(the name is absolute or leaves the folder)"),
                  std::wstring::npos)
            << plat::text::ToUtf8(e.GetDetail());
    }
    env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_FALSE(CVenc::IsVencFolder(plat::text::FromUtf8(venc.string())));
    EXPECT_FALSE(fs::exists(venc / "quarvane.venc"));
    EXPECT_FALSE(fs::exists(venc / "database"));
    EXPECT_FALSE(fs::exists(venc / "escaped.txt"));
    EXPECT_TRUE(fs::is_empty(venc)) << "the working folder is removed";
}

class VencWatch : public ::testing::Test {
protected:
    VencWatch()
    {
        m_venc = std::make_shared<CVenc>(m_sample.Folder());
        m_venc->Subscribe(&m_recorder);
        PumpFor(1200);   // the watch has its baseline
    }
    ~VencWatch() override
    {
        if (m_venc)
            m_venc->Unsubscribe(&m_recorder);
    }

    // Waits for the recorder to have that many publications, then for a
    // while longer to see that no other follows.
    void ExpectStates(const std::vector<int32_t>& states)
    {
        EXPECT_TRUE(PumpUntil([&] { return m_recorder.states.size() >= states.size(); }, kVencSeenMs));
        PumpFor(kVencQuietMs);
        EXPECT_EQ(m_recorder.states, states);
        if (m_venc) {
            EXPECT_EQ(m_venc->ChangeState(), CVenc::CS_None) << "0 again after the round";
        }
    }

    CSampleVenc m_sample;
    CStateRecorder m_recorder;
    std::shared_ptr<CVenc> m_venc;
};

TEST_F(VencWatch, TouchingTheMarkerPublishesOnceDeletingItTwoRecreatingItOne)
{
    m_sample.Touch();
    ExpectStates({1});
    EXPECT_EQ(m_recorder.publishers[0], m_venc.get());
    fs::remove(m_sample.Marker());
    ExpectStates({1, 2});
    { std::ofstream created(m_sample.Marker()); }
    ExpectStates({1, 2, 1});
}

TEST_F(VencWatch, AWriterRunInAnotherProcessPublishesOnceWhenItCompletes)
{
    // The importer's run: the marker held with deny-write sharing for the
    // whole run, touched when the lock is released.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int code = 0;
        try {
            CXencLockFile lock(plat::text::FromUtf8(m_sample.Marker().string()), true, L"VENC");
            (void)!::write(ready[1], "L", 1);
            ::usleep(2000 * 1000);
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_TRUE(CVenc::IsVencFolder(m_sample.Folder())) << "while the writer holds the marker";
    PumpFor(1500);
    EXPECT_TRUE(m_recorder.states.empty()) << "nothing changes while the run holds the lock";
    int status = -1;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectStates({1});
}

TEST_F(VencWatch, DestroyingTheVencPublishesTwoWhileItsCacheIsStillThere)
{
    bool cacheReadable = false;
    m_recorder.action = [&](CVenc& venc) {
        CVenc::CDatabaseIterator databases(venc);
        cacheReadable = venc.Cache() && databases.Next() && databases.Database()->DatabaseName() == L"DNC17";
    };
    m_venc.reset();
    EXPECT_EQ(m_recorder.states, std::vector<int32_t>{2});
    EXPECT_TRUE(cacheReadable);
}

// A subscriber that lets go of the last reference to the VENC inside a
// report of its marker: the VENC goes after the round, so every subscriber
// hears the change and then the closing, and nothing of the VENC or of its
// reporting watch is touched afterwards (the sanitizer build checks that).
TEST_F(VencWatch, ASubscriberMayReleaseTheLastReferenceInsideAMarkerReport)
{
    for (const bool deleteMarker : {false, true}) {
        SCOPED_TRACE(deleteMarker ? "marker deleted" : "marker touched");
        if (!m_venc) {
            { std::ofstream created(m_sample.Marker()); }
            m_venc = std::make_shared<CVenc>(m_sample.Folder());
            m_venc->Subscribe(&m_recorder);
            PumpFor(1200);
        }
        CStateRecorder releaser, other;
        m_recorder.states.clear();
        m_venc->Subscribe(&releaser);
        m_venc->Subscribe(&other);
        releaser.action = [&](CVenc& venc) {
            if (m_venc.get() == &venc)
                m_venc.reset();
        };
        const int32_t reported = deleteMarker ? CVenc::CS_Closing : CVenc::CS_Changed;
        if (deleteMarker)
            fs::remove(m_sample.Marker());
        else
            m_sample.Touch();
        ASSERT_TRUE(PumpUntil([&] { return !m_venc; }, kVencSeenMs));
        EXPECT_EQ(releaser.states, (std::vector<int32_t>{reported, CVenc::CS_Closing}));
        EXPECT_EQ(other.states, releaser.states);
        EXPECT_EQ(m_recorder.states, releaser.states);
        // The tickers go on without the released watch.
        PumpFor(1500);
        EXPECT_EQ(other.states.size(), 2u);
    }
}

TEST(VencPublication, ALeaverIsNotToldAgainAndAPublicationInsideARoundDoesNothing)
{
    CSampleVenc sample;
    CVenc venc(sample.Folder());
    CStateRecorder first, second, third;
    // Subscribers are told in pointer order: the lowest address goes first.
    std::vector<CStateRecorder*> order{&first, &second, &third};
    std::sort(order.begin(), order.end());
    for (CStateRecorder* recorder : order)
        venc.Subscribe(recorder);
    order[0]->action = [&](CVenc& v) {
        v.Unsubscribe(order[1]);
        v.Publish();
        v.OnMarkerChanged(file::CSingleFileObserver::Removed);
        EXPECT_EQ(v.ChangeState(), CVenc::CS_Changed) << "the running round's state";
    };
    venc.OnMarkerChanged(file::CSingleFileObserver::Modified);
    EXPECT_EQ(order[0]->states, std::vector<int32_t>{1});
    EXPECT_TRUE(order[1]->states.empty());
    EXPECT_EQ(order[2]->states, std::vector<int32_t>{1});
    EXPECT_EQ(venc.ChangeState(), CVenc::CS_None);

    order[0]->action = nullptr;
    venc.OnMarkerChanged(static_cast<file::CSingleFileObserver::Change>(7));
    EXPECT_EQ(order[0]->states.size(), 1u) << "an unknown report publishes nothing";
    venc.Unsubscribe(order[0]);
    venc.Unsubscribe(order[2]);
}

// A VENC that nobody shares, destroyed by a subscriber inside its round:
// the round ends there and nothing of the VENC is touched afterwards (the
// sanitizer build checks that); the closing inside the round publishes
// nothing. Shared VENCs are kept for the round instead (VencWatch above).
TEST(VencPublication, AnUnsharedVencDestroyedInsideItsRoundIsNotTouchedAgain)
{
    CSampleVenc sample;
    auto venc = std::make_unique<CVenc>(sample.Folder());
    CStateRecorder first, second;
    std::vector<CStateRecorder*> order{&first, &second};
    std::sort(order.begin(), order.end());
    venc->Subscribe(order[0]);
    venc->Subscribe(order[1]);
    order[0]->action = [&](CVenc&) { venc.reset(); };
    venc->OnMarkerChanged(file::CSingleFileObserver::Modified);
    EXPECT_FALSE(venc);
    EXPECT_EQ(order[0]->states, std::vector<int32_t>{1});
    EXPECT_TRUE(order[1]->states.empty());
}

TEST(VencTakeSubscribers, TheNewVencPublishesThreeOnceAndTheOldOneReachesNobody)
{
    CSampleVenc sample;
    auto old = std::make_unique<CVenc>(sample.Folder());
    CStateRecorder a, b;
    old->Subscribe(&a);
    old->Subscribe(&b);
    CVenc next(sample.Folder());
    next.TakeSubscribers(*old);
    EXPECT_EQ(a.states, std::vector<int32_t>{3});
    EXPECT_EQ(b.states, std::vector<int32_t>{3});
    EXPECT_EQ(a.publishers[0], &next);
    EXPECT_EQ(next.ChangeState(), CVenc::CS_None);
    EXPECT_EQ(next.SubscriberCount(), 2u);
    EXPECT_EQ(old->SubscriberCount(), 0u);
    old.reset();
    EXPECT_EQ(a.states.size(), 1u) << "the old VENC's closing reaches nobody";
    EXPECT_EQ(b.states.size(), 1u);
    next.Unsubscribe(&a);
    next.Unsubscribe(&b);
}

TEST(VencTakeSubscribers, WaitingSubscribersComeOverFromAPublisherOfTheirOwn)
{
    CSampleVenc sample;
    CWaitingSubscribers waiting;
    CStateRecorder a;
    waiting.Subscribe(&a);
    CVenc venc(sample.Folder());
    venc.TakeSubscribers(waiting);
    EXPECT_EQ(a.states, std::vector<int32_t>{3});
    EXPECT_EQ(waiting.SubscriberCount(), 0u);
    venc.Unsubscribe(&a);
}

// The manager opens another VENC while the old one tells of its marker: the
// old round is completed with its own state, the subscribers (also one that
// joined during the round) move over and hear 3 from the new VENC, and the
// old VENC, released inside its round, goes afterwards telling nobody.
TEST(VencTakeSubscribers, TakingOverDuringTheOldVencsRoundCompletesItFirst)
{
    CSampleVenc sample;
    auto old = std::make_shared<CVenc>(sample.Folder());
    std::shared_ptr<CVenc> next;
    CStateRecorder first, second, joiner;
    std::vector<CStateRecorder*> order{&first, &second};
    std::sort(order.begin(), order.end());
    old->Subscribe(order[0]);
    old->Subscribe(order[1]);
    order[0]->action = [&](CVenc& venc) {
        if (&venc != old.get())
            return;
        venc.Subscribe(&joiner);
        next = std::make_shared<CVenc>(sample.Folder());
        next->TakeSubscribers(*old);
        old.reset();
    };
    old->OnMarkerChanged(file::CSingleFileObserver::Modified);
    ASSERT_FALSE(old);
    ASSERT_TRUE(next);
    EXPECT_EQ(order[0]->states, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(order[1]->states, (std::vector<int32_t>{1, 3})) << "the old round was completed first";
    EXPECT_EQ(order[1]->publishers.back(), next.get());
    EXPECT_EQ(joiner.states, std::vector<int32_t>{3}) << "the joiner moved with the others";
    EXPECT_EQ(next->SubscriberCount(), 3u);
    for (CStateRecorder* recorder : {&first, &second, &joiner})
        next->Unsubscribe(recorder);
}

#if defined(__SANITIZE_ADDRESS__)
#define QV_VENC_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_VENC_UNDER_ASAN 1
#endif
#endif

// Opens the VENC with no memory left for the marker watch's thread; exits 0
// when the failure leaves as an env exception carrying the opening step.
[[noreturn]] void OpenWithoutRoomForAThread(const std::wstring& folder)
{
    env::TakeContextTrail(env::ThreadContextTrail());
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
        ::_exit(3);
    std::fclose(statm);
    // Room for small allocations, none for a thread's stack.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (4u << 20);
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0)
        ::_exit(4);
    try {
        CVenc venc(folder);
        ::_exit(5);
    } catch (const env::CExceptionBase&) {
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        const bool found = !trail.empty() && trail.back().description == L"Opening a new DNC database" &&
                           trail.back().value == folder && trail.back().sourceFile == L"Venc" &&
                           trail.back().line == 30;
        ::_exit(found ? 0 : 6);
    }
}

// The marker watch cannot start: the failure carries the opening step, and
// nothing of a half-made VENC is left.
TEST(VencOpening, AFailureCarriesTheOpeningStepWithTheFolder)
{
#ifdef QV_VENC_UNDER_ASAN
    GTEST_SKIP() << "the address-space limit starves the sanitizer's own allocator";
#else
    // A fresh process: a forked one would take a stack that glibc kept from
    // an earlier test's thread, needing no new memory.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CSampleVenc sample;
    EXPECT_EXIT(OpenWithoutRoomForAThread(sample.Folder()), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

} // namespace vpfvenc_test
