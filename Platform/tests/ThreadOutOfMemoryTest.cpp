// The pool without memory for a new thread: the job is refused, as when the
// system gives no thread, rather than the allocator's exception thrown at
// the caller, which would leave the job queued to run after the caller's
// frame has gone. A worker's reserved last message is sent with no memory.
#include <plat/MessageLoop.h>
#include <plat/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>

// The allocations of the program while a test arms the countdown: the one
// that takes it to 0 fails; any thread's allocations count.
namespace threadoutofmemory_test {
std::atomic<long> g_allocationsLeft{-1};
} // namespace threadoutofmemory_test

// The replacement pairs malloc with free throughout; the compiler, seeing
// both inlined into other tests of the program, cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (threadoutofmemory_test::g_allocationsLeft.load(std::memory_order_relaxed) >= 0 &&
        threadoutofmemory_test::g_allocationsLeft.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (std::stable_sort) come from the nothrow
// form: it must take the same heap as the deletes below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Side jobs that each wait until the end, so that each needs a thread of its
// own, started with the allocations of each start failing in turn. Every
// start either runs its job and its end notice or is refused with neither
// run; none throws. 0 when all held, 1 when a start threw, 2 when one was
// refused that had all it asked for, 3 when none was ever refused, 4 when a
// refused job ran.
int StartSideJobsFailingEachAllocation()
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int started = 0, running = 0, ended = 0, refused = 0;
    for (long allowed = 0;; ++allowed) {
        // Made before the countdown: only the start's own allocations are
        // counted.
        std::function<void()> job = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++running;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        };
        std::function<void()> end = [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            ++ended;
            changed.notify_all();
        };
        bool ok = false;
        threadoutofmemory_test::g_allocationsLeft.store(allowed);
        try {
            ok = plat::thread::StartSideJob(std::move(job), std::move(end));
        } catch (...) {
            threadoutofmemory_test::g_allocationsLeft.store(-1);
            return 1;
        }
        const bool reached = threadoutofmemory_test::g_allocationsLeft.exchange(-1) < 0;
        if (!ok && !reached)
            return 2;
        std::unique_lock<std::mutex> lock(mutex);
        if (ok) {
            ++started;
            changed.wait(lock, [&] { return running == started; });
        } else {
            ++refused;
            // A refused job would have arrived by now.
            changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return running > started; });
            if (running > started)
                return 4;
        }
        if (!reached)
            break;
    }
    std::unique_lock<std::mutex> lock(mutex);
    release = true;
    changed.notify_all();
    changed.wait(lock, [&] { return ended == started; });
    return refused > 0 ? 0 : 3;
}

} // namespace

// In a child of its own, whose pool starts empty (a forked child has none
// of its parent's threads).
TEST(ThreadOutOfMemory, SideJobWithoutMemoryForItsThreadIsRefused)
{
    EXPECT_EXIT(std::_Exit(StartSideJobsFailingEachAllocation()), testing::ExitedWithCode(0), "");
}

namespace {

// A group started with the allocations of each start failing in turn, from
// the pool's own making on: every copy of its task either runs on a worker
// or is handed back by the join, none is lost and nothing throws. 0 when all
// held, 1 when a start or join threw, 2 when copies were lost or run twice,
// 3 when no start ever ran short.
int StartGroupsFailingEachAllocation()
{
    constexpr unsigned kCopies = 3;
    bool short_ = false;
    for (long allowed = 0;; ++allowed) {
        std::atomic<unsigned> ran{0};
        plat::thread::CWorkerGroup group([&ran] { ++ran; });
        threadoutofmemory_test::g_allocationsLeft.store(allowed);
        unsigned handedBack = 0;
        try {
            group.Start(kCopies);
            const bool reached = threadoutofmemory_test::g_allocationsLeft.exchange(-1) < 0;
            handedBack = group.Join();
            if (!reached)
                return short_ ? 0 : 3;
        } catch (...) {
            threadoutofmemory_test::g_allocationsLeft.store(-1);
            return 1;
        }
        if (ran.load() + handedBack != kCopies)
            return 2;
        short_ = short_ || handedBack != 0;
    }
}

struct CReservedPostRecorder : plat::thread::IMessageTarget {
    void OnMessage(uint32_t msg, uint64_t wparam, int64_t lparam) override
    {
        seen += "T" + std::to_string(msg) + "," + std::to_string(wparam) + "," + std::to_string(lparam) + " ";
    }
    std::string seen;
};

} // namespace

// In a child of its own, whose pool is not made yet.
TEST(ThreadOutOfMemory, AGroupWithoutMemoryForItsCopiesHandsThemBackAtItsJoin)
{
    EXPECT_EXIT(std::_Exit(StartGroupsFailingEachAllocation()), testing::ExitedWithCode(0), "");
}

// Sending a reserved message takes nothing from the allocator (the countdown
// would fail the first allocation and is found untouched), where a plain post
// at that moment fails; it arrives in its turn with what was sent, once.
TEST(ThreadOutOfMemory, AReservedMessageIsSentWithoutMemoryInItsTurn)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    loop.PumpPending();
    CReservedPostRecorder recorder;
    std::string& seen = recorder.seen;
    plat::thread::CMessageLoop::CReservedPost reserved =
        plat::thread::CMessageLoop::Reserve([&seen](uint32_t msg, uint64_t wparam, int64_t lparam) {
            seen += "R" + std::to_string(msg) + "," + std::to_string(wparam) + "," + std::to_string(lparam) + " ";
        });
    ASSERT_TRUE(reserved.IsReady());
    ASSERT_TRUE(loop.Post(&recorder, 1, 2, 3));

    threadoutofmemory_test::g_allocationsLeft.store(0);
    EXPECT_THROW(loop.Post(&recorder, 99), std::bad_alloc);
    threadoutofmemory_test::g_allocationsLeft.store(0);
    const bool sent = loop.Post(reserved, 7, 8, -9);
    const long left = threadoutofmemory_test::g_allocationsLeft.exchange(-1);
    EXPECT_TRUE(sent);
    EXPECT_EQ(left, 0) << "sending the reserved message allocated";
    EXPECT_FALSE(reserved.IsReady());

    ASSERT_TRUE(loop.Post(&recorder, 4, 5, 6));
    EXPECT_FALSE(loop.Post(reserved, 10)); // sent once
    loop.PumpPending();
    EXPECT_EQ(seen, "T1,2,3 R7,8,-9 T4,5,6 ");
}

TEST(ThreadOutOfMemory, AReservedMessageToALoopWhoseThreadEndedIsRefusedAndKept)
{
    std::shared_ptr<plat::thread::CMessageLoop> loop;
    std::thread([&loop] { loop = plat::thread::CMessageLoop::ForThisThreadShared(); }).join();
    int handled = 0;
    auto reserved = plat::thread::CMessageLoop::Reserve([&handled](uint32_t, uint64_t, int64_t) { ++handled; });
    EXPECT_FALSE(loop->Post(reserved, 1));
    EXPECT_TRUE(reserved.IsReady());
    plat::thread::CMessageLoop::CReservedPost none;
    EXPECT_FALSE(none.IsReady());
    EXPECT_FALSE(plat::thread::CMessageLoop::ForThisThread().Post(none, 1));
    EXPECT_EQ(handled, 0);
}
