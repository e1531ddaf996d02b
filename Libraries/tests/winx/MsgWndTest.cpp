#include <winx/MsgWnd.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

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
    window.reset();
    handle.Post(2, 0, 0);
    loop.PumpPending();
    EXPECT_TRUE(receiver.seen.empty());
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
    owner.join();
    EXPECT_FALSE(handle->Post(1, 0, 0));
    EXPECT_TRUE(receiver.seen.empty());
}

} // namespace
