/*
 * Checks that messages posted to a window object from other threads reach its receiver on the
 * thread that created the window, in order, when that thread pumps its loop. Handles and reserved
 * posts may outlive the window, and the tests destroy it at different moments to see that nothing
 * is delivered afterwards. The global allocator is replaced for the whole program, so that one
 * test can count the allocations made while a reserved message is sent.
 */
#include <winx/MsgWnd.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

// The program's allocator counts while a test arms it (any thread's
// allocations), to show what a reserved message's send takes from it. It
// pairs malloc with free throughout.
namespace msgwndreserved_test {
// Counting is off except around the call being measured; otherwise allocations by the test
// framework would be counted too.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace msgwndreserved_test

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    // Both variables are atomic because any thread may allocate while the count is on.
    if (msgwndreserved_test::g_counting.load(std::memory_order_relaxed))
        msgwndreserved_test::g_allocations.fetch_add(1);
    // malloc may answer a request for 0 bytes with null, which would look like a lack of memory,
    // so at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Going through the throwing form keeps these allocations in the count. The exception has to
    // be caught here, as one leaving a noexcept function ends the program.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
// Memory from the operators above comes from malloc, so each form of delete replaced here must
// give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Records each message with the thread it arrived on. The list has no lock, which holds as long as
// messages are delivered on one thread and the test reads them there.
struct CReceiver {
    int64_t OnMessage(uint32_t msg, uint64_t wParam, int64_t lParam)
    {
        seen.push_back({msg, wParam, lParam, std::this_thread::get_id()});
        return 0;
    }
    struct Seen {
        uint32_t msg;
        uint64_t wParam;
        int64_t lParam;
        std::thread::id thread;
    };
    std::vector<Seen> seen;
};

TEST(MsgWnd, MessagesFromWorkersArriveOnTheCreatingThreadInOrder)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    CReceiver receiver;
    winx::CMsgWnd<CReceiver> window(&receiver);
    const winx::CMsgWndHandle handle = window.GetHandle();
    // The worker gets its own copy of the handle and never touches the window object.
    std::thread worker([handle] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(handle.Post(0x802A, i, 100 + i));
    });
    worker.join();
    EXPECT_TRUE(receiver.seen.empty()); // nothing runs before the loop is pumped
    loop.PumpPending();
    ASSERT_EQ(receiver.seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(receiver.seen[i].msg, 0x802Au);
        EXPECT_EQ(receiver.seen[i].wParam, uint64_t(i));
        EXPECT_EQ(receiver.seen[i].lParam, 100 + i);
        EXPECT_EQ(receiver.seen[i].thread, std::this_thread::get_id());
    }
}

TEST(MsgWnd, MessagesForADestroyedWindowAreDropped)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    CReceiver receiver;
    auto window = std::make_unique<winx::CMsgWnd<CReceiver>>(&receiver);
    const winx::CMsgWndHandle handle = window->GetHandle();
    EXPECT_TRUE(handle.Post(1, 0, 0)); // queued, then the window goes
    // The window goes while its first message is still queued, so the pump below must drop that
    // message without calling the receiver.
    window.reset();
    handle.Post(2, 0, 0);
    loop.PumpPending();
    EXPECT_TRUE(receiver.seen.empty());
    // A handle that was never tied to a window refuses at once.
    EXPECT_FALSE(winx::CMsgWndHandle().Post(3, 0, 0));
}

TEST(MsgWnd, PostingAfterTheWindowThreadEndedFails)
{
    std::unique_ptr<winx::CMsgWndHandle> handle;
    CReceiver receiver;
    std::thread owner([&] {
        winx::CMsgWnd<CReceiver> window(&receiver);
        handle = std::make_unique<winx::CMsgWndHandle>(window.GetHandle());
    });
    // After the join both the window and its thread are gone. Unlike a post to a destroyed window
    // whose thread lives on, this one has to report failure.
    owner.join();
    EXPECT_FALSE(handle->Post(1, 0, 0));
    EXPECT_TRUE(receiver.seen.empty());
}

// A window's reserved message is sent from a worker without allocating; it
// arrives among the window's other messages in its turn, once, and is
// dropped when the window has gone.
TEST(MsgWndReservedPost, AWorkersReservedMessageNeedsNoMemoryAndArrivesInItsTurn)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // The loop belongs to the thread and is shared by the tests run on it, so leftovers are pumped
    // out first.
    loop.PumpPending();
    CReceiver receiver;
    winx::CMsgWnd<CReceiver> window(&receiver);
    const winx::CMsgWndHandle handle = window.GetHandle();
    // The reservation is made before counting starts, so whatever memory it needs is taken here
    // and not at the send.
    winx::CMsgWndReservedPost reserved = handle.Reserve();
    // The results start with wrong values, so a worker that never reaches the send cannot pass the
    // checks.
    long allocations = -1;
    bool first = false, second = true;
    std::thread worker([&] {
        EXPECT_TRUE(handle.Post(1, 10, 100));
        msgwndreserved_test::g_allocations.store(0);
        // The count covers the reserved send alone. The expectations stay outside it because they
        // may allocate, and the results go to plain variables that are read after the join.
        msgwndreserved_test::g_counting.store(true);
        first = reserved.Post(2, 20, 200);
        msgwndreserved_test::g_counting.store(false);
        allocations = msgwndreserved_test::g_allocations.load();
        second = reserved.Post(9, 0, 0);
        EXPECT_TRUE(handle.Post(3, 30, 300));
    });
    worker.join();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "a reserved message is sent once";
    EXPECT_EQ(allocations, 0);
    loop.PumpPending();
    ASSERT_EQ(receiver.seen.size(), 3u);
    // Each message carries its place in the order: the reserved one was sent second, so it must be
    // at index 1 with 2, 20 and 200.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(receiver.seen[i].msg, i + 1);
        EXPECT_EQ(receiver.seen[i].wParam, 10u * (i + 1));
        EXPECT_EQ(receiver.seen[i].lParam, 100 * (i + 1));
        EXPECT_EQ(receiver.seen[i].thread, std::this_thread::get_id());
    }
}

TEST(MsgWndReservedPost, NoWindowOrAGoneOneGetsNothing)
{
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // Reserving on an empty handle is allowed; the refusal comes when the message is posted.
    EXPECT_FALSE(winx::CMsgWndHandle().Reserve().Post(1, 0, 0));

    CReceiver receiver;
    auto window = std::make_unique<winx::CMsgWnd<CReceiver>>(&receiver);
    winx::CMsgWndReservedPost reserved = window->GetHandle().Reserve();
    // The post succeeds because the window still exists, but success means queued, not delivered.
    EXPECT_TRUE(reserved.Post(1, 0, 0)); // queued, then the window goes
    window.reset();
    loop.PumpPending();
    EXPECT_TRUE(receiver.seen.empty());

    // This reservation outlives both its window and the thread that made it, so its post must
    // fail.
    std::unique_ptr<winx::CMsgWndReservedPost> late;
    std::thread owner([&] {
        winx::CMsgWnd<CReceiver> other(&receiver);
        late = std::make_unique<winx::CMsgWndReservedPost>(other.GetHandle().Reserve());
    });
    owner.join();
    EXPECT_FALSE(late->Post(2, 0, 0));
    EXPECT_TRUE(receiver.seen.empty());
}

} // namespace
