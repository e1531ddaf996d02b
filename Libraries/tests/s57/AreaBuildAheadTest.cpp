// Areas built ahead on several threads: a feature takes the rings of its
// own inputs with the messages and the failure of their construction at the
// point where it takes them; real cells built with one thread and with
// several give the same cell file and catalyst, the same messages in the
// same order and the same retries.
#include "../../src/s57/build/AreaBuildAhead.h"

#include "AreaRingsFixture.h"
#include "CellLoadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>

#include <chrono>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace s57test;

namespace {

std::vector<vc::CEdge*> AheadJoin(std::vector<vc::CEdge*> a, const std::vector<vc::CEdge*>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The faces as (edge, start, count) runs, the added-points edge as null.
std::vector<std::tuple<const vc::CEdge*, int, int>> AheadRuns(const s57::CVector_Areas& areas)
{
    std::vector<std::tuple<const vc::CEdge*, int, int>> out;
    for (const auto* face : areas.Faces())
        for (const auto& r : face->Runs())
            out.emplace_back(r.edge == areas.AddedPointsEdge() ? nullptr : r.edge, r.start, r.count);
    return out;
}

// A ring of 3000 corners (6000 positions): long enough to build that the
// record pass meets it while a worker is still at it; then eight squares
// east of it, apart.
std::vector<std::vector<vc::CEdge*>> AheadRingAndSquares(AreaRings& rings)
{
    std::vector<pvc::CGeoPos> circle;
    constexpr int kCorners = 3000;
    for (int i = 0; i < kCorners; ++i) {
        const double angle = 2 * 3.14159265358979 * i / kCorners;
        circle.emplace_back(static_cast<int32_t>(5 * kSide * std::cos(angle)),
                            static_cast<int32_t>(5 * kSide * std::sin(angle)));
    }
    std::vector<std::vector<vc::CEdge*>> inputs = {rings.AddRing(circle)};
    for (int32_t i = 0; i < 8; ++i) {
        std::vector<pvc::CGeoPos> square = kSquare;
        for (auto& p : square)
            p.lon += (8 + 2 * i) * kSide;
        inputs.push_back(rings.AddRing(square));
    }
    return inputs;
}

// The ring and squares as jobs, the worker starting the ring (the squares
// are met far later), and the work started on one worker once it has.
std::unique_ptr<s57::CAreaBuildAhead> AheadRingFirst(const std::vector<std::vector<vc::CEdge*>>& inputs,
                                                     CRecordingLogger& log)
{
    std::vector<std::unique_ptr<s57::CAreaBuildJob>> jobs;
    for (size_t i = 0; i < inputs.size(); ++i) {
        jobs.push_back(std::make_unique<s57::CAreaBuildJob>(inputs[i], std::vector<uint8_t>(inputs[i].size(), 1),
                                                            AreaSettings(log)));
        jobs.back()->SetReadBefore(i == 0 ? 0 : 100000000);
    }
    auto ahead = std::make_unique<s57::CAreaBuildAhead>(std::move(jobs), 2, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ahead->Job(0).Started() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return ahead;
}

} // namespace

// Three jobs: a square with a hole outside it (one message, one face), the
// same allowed to retry (the message, then the retry asked for) and a third
// that is never taken. Whatever the thread count, each job's messages come
// out when its feature takes it and not before, the failure is thrown there,
// and the rings and bounds are those of building in place.
TEST(AreaBuildAhead, TakenInOrderWithMessagesAndFailures)
{
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        AreaRings rings;
        const auto square = rings.AddRing(kSquare);
        const auto outside = rings.AddRing(
            {{5 * kSide, 5 * kSide}, {5 * kSide, 6 * kSide}, {4 * kSide, 6 * kSide}, {4 * kSide, 5 * kSide}});
        const auto edges = AheadJoin(square, outside);
        const std::vector<uint8_t> flags(edges.size(), 1);
        CRecordingLogger log;
        s57::SAreaBuildSettings kept = AreaSettings(log, false), retried = AreaSettings(log, true),
                                 third = AreaSettings(log, false);
        retried.description = L"DEPARE 8: ";
        third.description = L"DEPARE 9: ";
        std::vector<std::unique_ptr<s57::CAreaBuildJob>> jobs;
        for (const auto* settings : {&kept, &retried, &third})
            jobs.push_back(std::make_unique<s57::CAreaBuildJob>(edges, flags, *settings));
        const int countBefore = edges[0]->RefCount();

        CRecordingLogger inPlaceLog;
        const vc::CRefPtr<s57::CVector_Areas> inPlace(new s57::CVector_Areas(edges, flags, AreaSettings(inPlaceLog)));
        ASSERT_EQ(inPlace->Faces().size(), 1u);
        const int countInPlace = edges[0]->RefCount();
        const int runsOnEdge = countInPlace - countBefore;
        ASSERT_GT(runsOnEdge, 0);
        {
            s57::CAreaBuildAhead ahead(std::move(jobs), threads, nullptr);
            EXPECT_EQ(ahead.ThreadsStarted(), threads - 1);
            EXPECT_TRUE(log.lines.empty());
            EXPECT_EQ(edges[0]->RefCount(), countInPlace);
            // Other inputs than the job's are built by the caller.
            s57::SAreaBuildSettings other = kept;
            other.description = L"DEPARE 6: ";
            EXPECT_EQ(ahead.Job(0).Take(edges, flags, other), nullptr);
            EXPECT_EQ(ahead.Job(0).Take(square, std::vector<uint8_t>(square.size(), 1), kept), nullptr);

            const vc::CRefPtr<s57::CVector_Areas> first(ahead.Job(0).Take(edges, flags, kept));
            ASSERT_TRUE(first);
            EXPECT_EQ(log.lines, inPlaceLog.lines);
            EXPECT_EQ(AheadRuns(*first), AheadRuns(*inPlace));
            EXPECT_EQ(first->Bounds(), inPlace->Bounds());
            // The faces' rectangles, found off this thread, are those found here.
            ASSERT_EQ(first->Faces().size(), inPlace->Faces().size());
            for (size_t i = 0; i < first->Faces().size(); ++i)
                EXPECT_EQ(first->Faces()[i]->BoundingRect(), inPlace->Faces()[i]->BoundingRect()) << i;
            // The faces take their edge references when taken, not before:
            // those of the first job and of any later one built by the time
            // the record pass waited for the first (its faces made then).
            const auto facesMade = static_cast<int>(1 + ahead.JobsAttachedWhileWaiting());
            EXPECT_EQ(edges[0]->RefCount(), countInPlace + facesMade * runsOnEdge);
            EXPECT_EQ(ahead.Job(0).Take(edges, flags, kept), nullptr); // taken once

            EXPECT_THROW(ahead.Job(1).Take(edges, flags, retried), s57::CExceptionToleranceTooLarge);
            ASSERT_EQ(log.lines.size(), 2u);
            EXPECT_NE(log.lines[1].find(L"DEPARE 8: Polygon hole ignored"), std::wstring::npos);
            EXPECT_NE(log.lines[1].find(L"will retry with less filtering"), std::wstring::npos);
        }
        // The third job's rings and messages are dropped with the work.
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(edges[0]->RefCount(), countInPlace);
    }
}

// A cancelled build: the threads stop; a job none of them built is built by
// the feature that takes it, with the build's own cancel flag, as in place.
TEST(AreaBuildAhead, CancelledBeforeStart)
{
    AreaRings rings;
    const auto square = rings.AddRing(kSquare);
    const std::vector<uint8_t> flags(square.size(), 1);
    const std::atomic<uint8_t> cancel{1};
    CRecordingLogger log, inPlaceLog;
    s57::SAreaBuildSettings settings = AreaSettings(inPlaceLog);
    settings.cancel = &cancel;
    const vc::CRefPtr<s57::CVector_Areas> inPlace(new s57::CVector_Areas(square, flags, settings));
    std::vector<std::unique_ptr<s57::CAreaBuildJob>> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back(std::make_unique<s57::CAreaBuildJob>(square, flags, AreaSettings(log)));
    s57::CAreaBuildAhead ahead(std::move(jobs), 4, &cancel);
    for (size_t i = 0; i < ahead.JobCount(); ++i) {
        const vc::CRefPtr<s57::CVector_Areas> areas(ahead.Job(i).Take(square, flags, AreaSettings(log)));
        ASSERT_TRUE(areas);
        EXPECT_EQ(AheadRuns(*areas), AheadRuns(*inPlace));
    }
    EXPECT_EQ(log.lines.size(), 6 * inPlaceLog.lines.size());
}

// While the record pass waits for a job a worker builds, it builds the jobs
// it meets next that no worker has started: one worker on a large ring, the
// record pass taking it builds the small ones behind it meanwhile. Each
// job's rings and messages are those of building it in place, whichever
// thread built it.
TEST(AreaBuildAhead, WaitingRecordPassBuildsTheJobsMetNext)
{
    AreaRings rings;
    const std::vector<std::vector<vc::CEdge*>> inputs = AheadRingAndSquares(rings);
    std::vector<std::vector<std::wstring>> inPlaceLines;
    std::vector<std::vector<std::tuple<const vc::CEdge*, int, int>>> inPlaceRuns;
    for (const auto& edges : inputs) {
        CRecordingLogger log;
        const vc::CRefPtr<s57::CVector_Areas> areas(
            new s57::CVector_Areas(edges, std::vector<uint8_t>(edges.size(), 1), AreaSettings(log)));
        inPlaceLines.push_back(log.lines);
        inPlaceRuns.push_back(AheadRuns(*areas));
    }
    ASSERT_FALSE(inPlaceRuns[0].empty());

    size_t builtWhileWaiting = 0;
    // The worker may not yet have begun when the pass meets the ring (a busy
    // machine): then nothing is waited for, and the case is tried again.
    for (int attempt = 0; attempt < 10 && builtWhileWaiting == 0; ++attempt) {
        CRecordingLogger jobLog;
        const std::unique_ptr<s57::CAreaBuildAhead> aheadHeld = AheadRingFirst(inputs, jobLog);
        s57::CAreaBuildAhead& ahead = *aheadHeld;
        ASSERT_EQ(ahead.ThreadsStarted(), 1u);
        for (size_t i = 0; i < inputs.size(); ++i) {
            SCOPED_TRACE(i);
            CRecordingLogger log;
            const vc::CRefPtr<s57::CVector_Areas> areas(
                ahead.Job(i).Take(inputs[i], std::vector<uint8_t>(inputs[i].size(), 1), AreaSettings(log)));
            ASSERT_TRUE(areas);
            EXPECT_EQ(AheadRuns(*areas), inPlaceRuns[i]);
            EXPECT_EQ(log.lines, inPlaceLines[i]);
        }
        EXPECT_TRUE(jobLog.lines.empty());
        builtWhileWaiting = ahead.JobsBuiltWhileWaiting();
        EXPECT_LT(builtWhileWaiting, inputs.size());
    }
    EXPECT_GT(builtWhileWaiting, 0u);
}

// Once it has built every job it meets next and still waits, the record
// pass makes the faces of those built: a feature taking one gets the rings
// of building in place, and the jobs never taken release the edges their
// faces held when the work is stopped and its jobs given away.
TEST(AreaBuildAhead, FacesMadeWhileWaitingAreTakenOrReleased)
{
    AreaRings rings;
    const std::vector<std::vector<vc::CEdge*>> inputs = AheadRingAndSquares(rings);
    std::vector<int> countsBefore;
    std::vector<std::vector<std::tuple<const vc::CEdge*, int, int>>> inPlaceRuns;
    for (const auto& edges : inputs) {
        countsBefore.push_back(edges[0]->RefCount());
        CRecordingLogger log;
        const vc::CRefPtr<s57::CVector_Areas> areas(
            new s57::CVector_Areas(edges, std::vector<uint8_t>(edges.size(), 1), AreaSettings(log)));
        inPlaceRuns.push_back(AheadRuns(*areas));
    }
    const size_t taken = 4; // the ring and three squares; the other five never
    size_t attached = 0;
    // The ring may be built before the pass has made faces for a square it
    // never takes (a busy machine): then the case is tried again.
    for (int attempt = 0; attempt < 10 && attached < taken; ++attempt) {
        CRecordingLogger log;
        const std::unique_ptr<s57::CAreaBuildAhead> ahead = AheadRingFirst(inputs, log);
        std::vector<vc::CRefPtr<s57::CVector_Areas>> takenAreas;
        for (size_t i = 0; i < taken; ++i) {
            SCOPED_TRACE(i);
            takenAreas.emplace_back(
                ahead->Job(i).Take(inputs[i], std::vector<uint8_t>(inputs[i].size(), 1), AreaSettings(log)));
            ASSERT_TRUE(takenAreas.back());
            EXPECT_EQ(AheadRuns(*takenAreas.back()), inPlaceRuns[i]);
        }
        attached = ahead->JobsAttachedWhileWaiting();
        const std::vector<std::unique_ptr<s57::CAreaBuildJob>> back = ahead->StopAndTakeJobs();
        for (size_t i = taken; i < inputs.size(); ++i)
            EXPECT_EQ(inputs[i][0]->RefCount(), countsBefore[i]) << i << ": released when given away";
        EXPECT_GT(inputs[1][0]->RefCount(), countsBefore[1]) << "held by the rings taken";
    }
    EXPECT_GT(attached, taken - 1) << "faces made for squares never taken too";
}

// Cells built at the same time share one budget of worker threads: the
// count set less the builder's own thread.
TEST(AreaBuildAhead, WorkersComeFromOneBudget)
{
    s57::SetAreaBuildThreads(4);
    {
        plat::thread::CWorkerReservation first(5);
        EXPECT_EQ(first.Count(), 3u);
        {
            plat::thread::CWorkerReservation second(2);
            EXPECT_EQ(second.Count(), 0u);
        }
        plat::thread::CWorkerReservation third(0);
        EXPECT_EQ(third.Count(), 0u);
    }
    {
        plat::thread::CWorkerReservation first(2);
        plat::thread::CWorkerReservation second(2);
        EXPECT_EQ(first.Count(), 2u);
        EXPECT_EQ(second.Count(), 1u);
    }
    plat::thread::CWorkerReservation again(3);
    EXPECT_EQ(again.Count(), 3u);
    // A worker given back early is free for another cell at once.
    again.ReturnOne();
    EXPECT_EQ(again.Count(), 2u);
    {
        plat::thread::CWorkerReservation other(2);
        EXPECT_EQ(other.Count(), 1u);
    }
    // Workers that end give their places back before the build does.
    {
        AreaRings rings;
        const auto square = rings.AddRing(kSquare);
        const std::vector<uint8_t> flags(square.size(), 1);
        CRecordingLogger log;
        std::vector<std::unique_ptr<s57::CAreaBuildJob>> jobs;
        for (int i = 0; i < 4; ++i)
            jobs.push_back(std::make_unique<s57::CAreaBuildJob>(square, flags, AreaSettings(log)));
        plat::thread::CWorkerReservation mine(3);
        ASSERT_EQ(mine.Count(), 1u);
        {
            s57::CAreaBuildAhead ahead(std::move(jobs), mine.Count() + 1, nullptr, &mine);
            EXPECT_EQ(ahead.ThreadsStarted(), 1u);
        }
        EXPECT_EQ(mine.Count(), 0u); // the worker has ended
    }
    s57::SetAreaBuildThreads(0);
}

// Stopped with its jobs given away: the workers end and give their places
// back, every job comes back in record order, one taken stays taken, and
// those never taken are dropped with the jobs, holding no edge reference.
TEST(AreaBuildAhead, StoppedWorkGivesItsJobsAway)
{
    s57::SetAreaBuildThreads(4);
    {
        AreaRings rings;
        const auto square = rings.AddRing(kSquare);
        // The jobs share these edges: their rectangles are made here first,
        // as the build makes every edge's before its area work starts.
        for (const vc::CEdge* edge : square)
            edge->BoundingRect();
        const std::vector<uint8_t> flags(square.size(), 1);
        CRecordingLogger log;
        std::vector<std::unique_ptr<s57::CAreaBuildJob>> jobs;
        std::vector<const s57::CAreaBuildJob*> made;
        for (int i = 0; i < 6; ++i) {
            jobs.push_back(std::make_unique<s57::CAreaBuildJob>(square, flags, AreaSettings(log)));
            made.push_back(jobs.back().get());
        }
        const int countBefore = square[0]->RefCount();
        plat::thread::CWorkerReservation mine(3);
        ASSERT_EQ(mine.Count(), 3u);
        std::vector<std::unique_ptr<s57::CAreaBuildJob>> back;
        vc::CRefPtr<s57::CVector_Areas> first;
        {
            s57::CAreaBuildAhead ahead(std::move(jobs), mine.Count() + 1, nullptr, &mine);
            first = vc::CRefPtr<s57::CVector_Areas>(ahead.Job(0).Take(square, flags, AreaSettings(log)));
            ASSERT_TRUE(first);
            back = ahead.StopAndTakeJobs();
            EXPECT_EQ(mine.Count(), 0u) << "the workers have ended";
            EXPECT_EQ(ahead.JobCount(), 0u);
        }
        ASSERT_EQ(back.size(), made.size());
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(back[i].get(), made[i]) << i;
        EXPECT_EQ(back[0]->Take(square, flags, AreaSettings(log)), nullptr) << "taken once";
        EXPECT_EQ(back[1]->Take(square, flags, AreaSettings(log)), nullptr) << "given away: built by the caller";
        const int countTaken = square[0]->RefCount();
        EXPECT_GT(countTaken, countBefore) << "the taken rings hold their edges";
        back.clear();
        EXPECT_EQ(square[0]->RefCount(), countTaken) << "the jobs never taken held no edge";
    }
    s57::SetAreaBuildThreads(0);
}

// Every index once, on the workers the budget gives and on the caller;
// the budget is whole again afterwards, and a spent budget runs everything
// on the caller.
// Every call runs even when some throw, and the failure given back is the
// lowest index's, whichever thread met it first.
TEST(AreaBuildAhead, RunCatchingGivesTheLowestFailure)
{
    s57::SetAreaBuildThreads(4);
    for (const bool useWorkers : {false, true}) {
        std::vector<std::atomic<int>> calls(500);
        const std::exception_ptr failure = plat::thread::RunOnWorkersCatching(calls.size(), useWorkers, [&](size_t i) {
            ++calls[i];
            if (i % 97 == 50)
                throw std::runtime_error(std::to_string(i));
        });
        for (size_t i = 0; i < calls.size(); ++i)
            ASSERT_EQ(calls[i].load(), 1) << i;
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "50");
        }
        EXPECT_FALSE(plat::thread::RunOnWorkersCatching(100, useWorkers, [](size_t) {}));
    }
    s57::SetAreaBuildThreads(0);
}

TEST(AreaBuildAhead, RunOnWorkersCallsEveryIndexOnce)
{
    s57::SetAreaBuildThreads(4);
    for (const bool useWorkers : {false, true}) {
        std::vector<std::atomic<int>> calls(1000);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        plat::thread::RunOnWorkers(calls.size(), useWorkers, [&](size_t i) {
            ++calls[i];
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (size_t i = 0; i < calls.size(); ++i)
            ASSERT_EQ(calls[i].load(), 1) << i;
        if (!useWorkers) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
        plat::thread::CWorkerReservation whole(3);
        EXPECT_EQ(whole.Count(), 3u);
    }
    plat::thread::CWorkerReservation all(3);
    std::vector<std::thread::id> callers;
    plat::thread::RunOnWorkers(50, true, [&](size_t) { callers.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(callers, std::vector<std::thread::id>(50, std::this_thread::get_id()));
    s57::SetAreaBuildThreads(0);
}

// Places given back to the budget while a call runs are taken by it: the
// calls left go to workers as well, not to the caller alone.
TEST(AreaBuildAhead, RunOnWorkersTakesPlacesGivenBackMeanwhile)
{
    s57::SetAreaBuildThreads(4);
    auto spent = std::make_unique<plat::thread::CWorkerReservation>(3);
    ASSERT_EQ(spent->Count(), 3u);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> workerCalled{false};
    std::vector<std::atomic<int>> calls(400);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    plat::thread::RunOnWorkers(calls.size(), true, [&](size_t i) {
        ++calls[i];
        if (std::this_thread::get_id() != caller) {
            workerCalled.store(true);
            return;
        }
        if (i == 0) {
            spent.reset(); // the places come back after the call began
            return;
        }
        // The caller waits for a worker; without one it goes on alone.
        while (!workerCalled.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    for (size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i].load(), 1) << i;
    EXPECT_TRUE(workerCalled.load()) << "no worker joined after the budget was given back";
    plat::thread::CWorkerReservation whole(3);
    EXPECT_EQ(whole.Count(), 3u) << "the places taken are given back";
    s57::SetAreaBuildThreads(0);
}

// The workers are parked between calls and used again: many calls in a row
// each call every index once and leave the budget whole. Calls from inside the work, and calls from two
// threads at once, complete with every index once.
TEST(AreaBuildAhead, RunOnWorkersReusesParkedWorkers)
{
    s57::SetAreaBuildThreads(4);
    for (int call = 0; call < 300; ++call) {
        std::vector<std::atomic<int>> calls(64);
        plat::thread::RunOnWorkers(calls.size(), true, [&](size_t i) { ++calls[i]; });
        for (size_t i = 0; i < calls.size(); ++i)
            ASSERT_EQ(calls[i].load(), 1) << call << " " << i;
    }
    {
        plat::thread::CWorkerReservation whole(3);
        EXPECT_EQ(whole.Count(), 3u);
    }

    // Nested: every outer index runs an inner fork of its own; the inner
    // ones run on the caller or on what the budget has left.
    std::vector<std::atomic<int>> inner(20 * 30);
    plat::thread::RunOnWorkers(20, true, [&](size_t i) {
        plat::thread::RunOnWorkers(30, true, [&](size_t k) { ++inner[i * 30 + k]; });
    });
    for (size_t i = 0; i < inner.size(); ++i)
        ASSERT_EQ(inner[i].load(), 1) << i;

    // Two callers at once share the budget; both finish every index.
    std::vector<std::atomic<int>> first(5000), second(5000);
    const auto runAll = [](std::vector<std::atomic<int>>& calls) {
        for (int round = 0; round < 20; ++round)
            plat::thread::RunOnWorkers(calls.size() / 20, true,
                                  [&](size_t i) { ++calls[round * (calls.size() / 20) + i]; });
    };
    std::thread other([&] { runAll(second); });
    runAll(first);
    other.join();
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].load(), 1) << i;
        ASSERT_EQ(second[i].load(), 1) << i;
    }
    plat::thread::CWorkerReservation whole(3);
    EXPECT_EQ(whole.Count(), 3u);
    s57::SetAreaBuildThreads(0);
}

// A worker stays awake a little after its task, for the next fork of the
// build, and then parks: an idle process uses no processor time.
TEST(AreaBuildAhead, IdleWorkersPark)
{
    const auto processorSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    s57::SetAreaBuildThreads(4);
    std::vector<std::atomic<int>> calls(64);
    plat::thread::RunOnWorkers(calls.size(), true, [&](size_t i) { ++calls[i]; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double before = processorSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Three workers awake all the time would use about 0.9 s.
    EXPECT_LT(processorSeconds() - before, 0.1);
    s57::SetAreaBuildThreads(0);
}

// A child forked while workers are parked gets workers of its own that
// wake for its forks: the parent's parked threads, which the child does not
// have, must not leave the pool's wake-up in a state that loses its calls.
TEST(AreaBuildAhead, ForkedChildWorkersWakeForItsForks)
{
    s57::SetAreaBuildThreads(4);
    std::vector<std::atomic<int>> warm(16);
    plat::thread::RunOnWorkers(warm.size(), true, [&](size_t i) { ++warm[i]; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the workers park

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30); // a lost wake-up that hangs ends the child
        int rounds = 0;
        for (int round = 0; round < 8; ++round) {
            std::mutex lock;
            std::set<std::thread::id> threads;
            std::vector<std::atomic<int>> calls(8);
            plat::thread::RunOnWorkers(calls.size(), true, [&](size_t i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++calls[i];
                const std::lock_guard<std::mutex> hold(lock);
                threads.insert(std::this_thread::get_id());
            });
            for (const auto& call : calls)
                if (call.load() != 1)
                    _exit(2);
            if (threads.size() > 1)
                ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // park again
        }
        // Every round but the first wakes parked workers; all of them
        // finding the caller alone means the wake-ups were lost.
        _exit(rounds >= 6 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    s57::SetAreaBuildThreads(0);
}

namespace {

std::vector<uint8_t> AheadCellFile(s57::CCell& cell, const std::filesystem::path& path)
{
    cell.WriteFile(path.wstring());
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct SAheadBuild {
    std::vector<uint8_t> file;
    std::vector<uint8_t> catalyst;
    std::vector<std::wstring> lines; // build times blanked
    int retries = 0;
};

// Built as the cell updater builds, counting the retries, but from a
// tolerance of 3 mm on the chart, which spoils areas of both cells.
SAheadBuild AheadBuild(const SBaseImage& image, const std::wstring& name, unsigned threads,
                       const std::filesystem::path& path)
{
    s57::SetAreaBuildThreads(threads);
    SAheadBuild out;
    CRecordingMonitor monitor;
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    settings.m_logTechnical = 1;
    try {
        s57::BuildWithEdgeToleranceLadder(
            0.003,
            [&](double t) {
                s57::CCell cell;
                cell.LoadFromMemoryImage(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), true,
                                         monitor, nullptr, settings, name, t);
                out.file = AheadCellFile(cell, path);
                const std::filesystem::path catalystPath = path.string() + ".catalyst";
                cell.WriteCatalyst(catalystPath.wstring());
                std::ifstream in(catalystPath, std::ios::binary);
                out.catalyst.assign(std::istreambuf_iterator<char>(in), {});
                return 0;
            },
            [&](double) { ++out.retries; });
    } catch (const s57::CExceptionToleranceTooLarge&) {
        ++out.retries;
    }
    s57::SetAreaBuildThreads(0);
    const std::wregex time(L"Time = [0-9.]+ ms");
    for (const auto& line : monitor.lines)
        out.lines.push_back(std::regex_replace(line, time, L"Time = ms"));
    return out;
}

} // namespace

TEST(AreaBuildAhead, RealCellsEqualOneThreadAndSeveral)
{
    const CScratchFolder scratch("qv_area_build_ahead");
    const std::filesystem::path& folder = scratch.Path();
    const std::pair<const char*, int> cells[] = {{"noaa_US5HA24M/US5HA24M/US5HA24M.000", 0},
                                                 {"noaa_US4MD81M/US4MD81M/US4MD81M.000", 3}};
    int retries = 0;
    for (const auto& [relative, updates] : cells) {
        SCOPED_TRACE(relative);
        const std::filesystem::path path = SampleS57(relative);
        const SBaseImage image = MakeBaseImage(path, updates);
        const std::wstring name = path.stem().wstring();
        const SAheadBuild one = AheadBuild(image, name, 1, folder / "one.cell");
        ASSERT_FALSE(one.file.empty());
        ASSERT_FALSE(one.catalyst.empty());
        ASSERT_FALSE(one.lines.empty());
        retries += one.retries;
        for (const unsigned threads : {2u, 5u}) {
            const SAheadBuild several = AheadBuild(image, name, threads, folder / "several.cell");
            EXPECT_EQ(several.retries, one.retries) << threads;
            EXPECT_EQ(several.lines, one.lines) << threads;
            EXPECT_TRUE(several.file == one.file) << threads;
            EXPECT_TRUE(several.catalyst == one.catalyst) << threads;
        }
    }
    // At least one build failed at an area and was retried.
    EXPECT_GT(retries, 0);
}

namespace {

// Cancels once the build has passed three quarters of the image: in
// US4MD81M that is early in the feature records, with the largest areas
// still being built ahead. By the flag, or by the monitor's own request,
// which the next progress step throws.
class CAheadCancellingMonitor : public CRecordingMonitor {
public:
    explicit CAheadCancellingMonitor(std::atomic<uint8_t>* flag, int atPercent = 75)
        : m_flag(flag), m_atPercent(atPercent)
    {
    }
    void ShowProgress(int percent, int, const std::wstring&) override
    {
        if (percent < m_atPercent || cancelled)
            return;
        cancelled = true;
        if (m_flag)
            m_flag->store(1);
        else
            RequestCancel();
    }
    bool cancelled = false;

private:
    std::atomic<uint8_t>* m_flag;
    int m_atPercent;
};

} // namespace

// A build cancelled while areas are being built ahead stops like one built
// in place: the flag leaves an empty cell, the monitor's request throws its
// cancel exception; the threads are gone either way.
TEST(AreaBuildAhead, CancelledDuringTheFeatures)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 0);
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    s57::SetAreaBuildThreads(4);
    {
        std::atomic<uint8_t> flag{0};
        CAheadCancellingMonitor monitor(&flag);
        s57::CCell cell;
        cell.LoadFromMemoryImage(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), true, monitor, &flag,
                                 settings, L"US4MD81M", 0);
        EXPECT_TRUE(monitor.cancelled);
        EXPECT_TRUE(cell.GetDiscreteFeatures().empty());
        EXPECT_EQ(monitor.CountContaining(L"CellStats:"), 0u);
    }
    {
        CAheadCancellingMonitor monitor(nullptr);
        s57::CCell cell;
        EXPECT_THROW(cell.LoadFromMemoryImage(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), true,
                                              monitor, nullptr, settings, L"US4MD81M", 0),
                     env::CExceptionCancel);
        EXPECT_TRUE(monitor.cancelled);
    }
    s57::SetAreaBuildThreads(0);
}

// Areas met while their rings were still being built wait to be made after
// later records. A build cancelled then makes none of them: with a tolerance
// that spoils areas, a cancelled build either failed at an area before the
// cancel or ends cancelled (by its flag: an empty cell; by the monitor's own
// request: the cancel exception), never failing at an area after it.
TEST(AreaBuildAhead, CancelledBuildMakesNoWaitingArea)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 0);
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    int cancelledRuns[2] = {0, 0};
    for (const bool byFlag : {true, false}) {
        for (const unsigned threads : {2u, 4u, 8u}) {
            s57::SetAreaBuildThreads(threads);
            for (const int percent : {70, 76, 82, 88, 94}) {
                SCOPED_TRACE(testing::Message() << (byFlag ? "flag, " : "request, ") << threads
                                                << " threads, cancel at " << percent << "%");
                std::atomic<uint8_t> flag{0};
                CAheadCancellingMonitor monitor(byFlag ? &flag : nullptr, percent);
                s57::CCell cell;
                try {
                    cell.LoadFromMemoryImage(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), true,
                                             monitor, &flag, settings, L"US4MD81M", 0.003);
                    EXPECT_TRUE(byFlag) << "a requested cancel ended without its exception";
                } catch (const s57::CExceptionToleranceTooLarge&) {
                    EXPECT_FALSE(monitor.cancelled) << "failed at an area after the cancel";
                    continue;
                } catch (const env::CExceptionCancel&) {
                    EXPECT_FALSE(byFlag);
                }
                EXPECT_TRUE(monitor.cancelled);
                EXPECT_TRUE(cell.GetDiscreteFeatures().empty());
                EXPECT_EQ(monitor.CountContaining(L"CellStats:"), 0u);
                ++cancelledRuns[byFlag ? 0 : 1];
            }
        }
    }
    s57::SetAreaBuildThreads(0);
    EXPECT_GT(cancelledRuns[0], 0);
    EXPECT_GT(cancelledRuns[1], 0);
}

