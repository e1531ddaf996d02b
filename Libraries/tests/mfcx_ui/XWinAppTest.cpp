/*
 * Tests the bridge that runs a thread's message loop from the toolkit's event loop, and also the
 * registry key, the startup message box and window activation. The fixture gives the bridge a fake
 * toolkit side that only records calls and a timer in a shared state; Drain and FireTimerWithin
 * then play the toolkit on the main thread. The fixture holds that state as well, so it outlives
 * any one bridge. The application's own bridge is stopped meanwhile and started again afterwards,
 * and the XWinApp tests rely on it running.
 */
#include "XvfbEnvironment.h"

#include <mfcx/XWinApp.h>
#include <plat/MessageLoop.h>
#include <qvx/AppInit.h>
#include <qvx/AppRegistry.h>
#include <winx/ApplicationMutex.h>
#include <winx/MsgWnd.h>
#include <winx/Ticker.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "../../src/mfcx/ui/XWindowSystem.h"

using namespace mfcx_ui_test;
using namespace std::chrono_literals;

namespace {

// A toolkit side driven by hand: calls queue up (from any thread) and run
// when the test drains them; the timer fires when the test says so.
class CFakeSide : public mfcx::IEventLoopSide {
public:
    // CallSoon may come from any thread, so the queue, the counter and the failure flag are
    // changed there under the lock. The timer and its interval are used without it and belong to
    // the main thread.
    struct SShared {
        std::mutex lock;
        std::deque<std::function<void()>> calls;
        std::function<void()> timer;
        uint64_t timerMs = 0;
        int callsFromOtherThreads = 0;
        // The next call finds no memory, as a toolkit's queue may.
        bool failNextCall = false;
        // Taken when the state is constructed, so that has to happen on the thread that runs the
        // tests.
        std::thread::id mainThread = std::this_thread::get_id();
    };
    explicit CFakeSide(std::shared_ptr<SShared> shared) : m_shared(std::move(shared)) {}
    void CallSoon(std::function<void()> f) override
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        // Reading the flag also clears it, so exactly one call fails. The throw comes before the
        // push, so the failed call is neither queued nor counted.
        if (std::exchange(m_shared->failNextCall, false))
            throw std::bad_alloc();
        if (std::this_thread::get_id() != m_shared->mainThread)
            ++m_shared->callsFromOtherThreads;
        m_shared->calls.push_back(std::move(f));
    }
    void StartTimer(uint64_t ms, std::function<void()> f) override
    {
        // There is one timer slot: a new start replaces the callback and interval of the one
        // before.
        m_shared->timer = std::move(f);
        m_shared->timerMs = ms;
    }
    // An empty callback means that no timer is set, and the tests check for just that.
    void StopTimer() override { m_shared->timer = nullptr; }

private:
    std::shared_ptr<SShared> m_shared;
};

class MessageLoopBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's own bridge stands aside while the fake one runs.
        if (auto* app = dynamic_cast<mfcx::CXWinApp*>(wxTheApp))
            app->StopMessageLoopBridge();
        m_bridge = std::make_unique<mfcx::CMessageLoopBridge>(plat::thread::CMessageLoop::ForThisThreadShared(),
                                                              std::make_unique<CFakeSide>(m_shared));
    }
    void TearDown() override
    {
        // The fake side's bridge must be gone before the application's starts, as both serve the
        // same thread's loop.
        m_bridge.reset();
        if (auto* app = dynamic_cast<mfcx::CXWinApp*>(wxTheApp))
            app->StartMessageLoopBridge();
    }
    // Runs what the side was asked to call, on this (the main) thread.
    size_t Drain()
    {
        size_t n = 0;
        for (;;) {
            std::function<void()> f;
            {
                // The lock covers only taking the call out. Running it under the lock would
                // deadlock as soon as it used CallSoon, because the mutex is not recursive. Calls
                // added on the way are run and counted too.
                std::lock_guard<std::mutex> lock(m_shared->lock);
                if (m_shared->calls.empty())
                    return n;
                f = std::move(m_shared->calls.front());
                m_shared->calls.pop_front();
            }
            f();
            ++n;
        }
    }
    // Lets the side's timer fire once it is due (as the toolkit would).
    bool FireTimerWithin(std::chrono::milliseconds limit, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            Drain();
            if (m_shared->timer) {
                // Sleeps the whole interval before firing, so the limit can be overrun by one
                // interval.
                std::this_thread::sleep_for(std::chrono::milliseconds(m_shared->timerMs));
                // A copy, because the callback may start or stop the timer and so replace the
                // stored function while it is still running.
                auto timer = m_shared->timer;
                timer();
            } else {
                // Without a timer, a short pause keeps the loop from spinning while another thread
                // may still queue a call.
                std::this_thread::sleep_for(5ms);
            }
        }
        // Asks once more, as the last firing may have met the condition just when the time ran
        // out.
        return done();
    }
    std::shared_ptr<CFakeSide::SShared> m_shared = std::make_shared<CFakeSide::SShared>();
    std::unique_ptr<mfcx::CMessageLoopBridge> m_bridge;
};

// Records the last message and the thread it was handled on. A lastMessage of 0 means that nothing
// has arrived yet.
struct SReceiver {
    int64_t OnMessage(uint32_t msg, uint64_t wParam, int64_t)
    {
        ++count;
        lastMessage = msg;
        lastParam = wParam;
        thread = std::this_thread::get_id();
        return 0;
    }
    int count = 0;
    uint32_t lastMessage = 0;
    uint64_t lastParam = 0;
    std::thread::id thread;
};

// The index type has to match the number given to CTicker, here 0, for the ticker to find this
// method.
struct STickCounter {
    void OnTik(winx::TickerIndex<0>) { ++ticks; }
    int ticks = 0;
};

} // namespace

TEST_F(MessageLoopBridge, PostedMessageAndDueTimerAreHandled)
{
    // Clears what creating the bridge may have queued, so that the later counts belong to this
    // test.
    Drain();
    auto loop = plat::thread::CMessageLoop::ForThisThreadShared();
    bool posted = false;
    loop->Post([&] { posted = true; });
    EXPECT_FALSE(posted) << "nothing runs until the toolkit calls back";
    EXPECT_GE(Drain(), 1u);
    EXPECT_TRUE(posted);

    int fired = 0;
    const uint32_t id = loop->SetTimer(30, [&](uint32_t) { ++fired; });
    Drain();
    ASSERT_TRUE(m_shared->timer) << "a one-shot timer waits for the thread timer";
    // At most 30, not exactly 30: part of the interval may have passed before the bridge asked for
    // the timer.
    EXPECT_LE(m_shared->timerMs, 30u);
    // The second firing is the one that matters, as it needs the bridge to set the side's timer
    // again after the first.
    EXPECT_TRUE(FireTimerWithin(2s, [&] { return fired >= 2; })) << "the timer keeps firing";
    loop->KillTimer(id);
    // Has the bridge look at the loop again after KillTimer, so that it finds no timer left and
    // stops the side's.
    m_bridge->Pump();
    EXPECT_FALSE(m_shared->timer) << "no thread timer, no toolkit timer";
}

TEST_F(MessageLoopBridge, MessageFromAnotherThreadIsHandledOnTheMainThread)
{
    SReceiver receiver;
    // The window is made on the main thread, so its messages are due there, whichever thread posts
    // them.
    winx::CMsgWnd<SReceiver> window(&receiver);
    const winx::CMsgWndHandle handle = window.GetHandle();
    Drain();
    std::thread worker([handle] { EXPECT_TRUE(handle.Post(plat::thread::kUserMessage + 7, 42, 0)); });
    // After the join the counter can be read without the lock, and the message is still waiting
    // because only Drain runs calls.
    worker.join();
    EXPECT_GE(m_shared->callsFromOtherThreads, 1) << "the worker's post woke the toolkit";
    Drain();
    EXPECT_EQ(receiver.lastMessage, plat::thread::kUserMessage + 7);
    EXPECT_EQ(receiver.lastParam, 42u);
    EXPECT_EQ(receiver.thread, std::this_thread::get_id());
}

// A reserved message's wake-up that finds no memory for the toolkit's call
// leaves the message queued, and the next post wakes the toolkit for both.
TEST_F(MessageLoopBridge, AWakeUpWithoutMemoryLeavesTheMessageForTheNextOne)
{
    SReceiver receiver;
    winx::CMsgWnd<SReceiver> window(&receiver);
    winx::CMsgWndReservedPost reserved = window.GetHandle().Reserve();
    Drain();
    m_shared->failNextCall = true;
    // The post reports success although the wake-up throws: the message itself is already in the
    // queue.
    EXPECT_TRUE(reserved.Post(plat::thread::kUserMessage + 1, 5, 0));
    // Zero calls ran, so the message has no wake-up of its own and the receiver has seen nothing.
    EXPECT_EQ(Drain(), 0u);
    EXPECT_EQ(receiver.lastMessage, 0u);
    EXPECT_TRUE(window.Post(plat::thread::kUserMessage + 2, 6, 0));
    EXPECT_GE(Drain(), 1u);
    // One successful wake-up must deliver both, in the order posted, so the last one seen is the
    // second.
    EXPECT_EQ(receiver.count, 2) << "both messages arrive";
    EXPECT_EQ(receiver.lastMessage, plat::thread::kUserMessage + 2);
    EXPECT_EQ(receiver.lastParam, 6u);
    EXPECT_EQ(receiver.thread, std::this_thread::get_id());
}

TEST_F(MessageLoopBridge, TickerStartedBeforeTheLoopRunsTicks)
{
    // The ticker starts while nothing connects the loop to a toolkit. The bridge made afterwards
    // has to notice a timer that is already there, since no later call announces it.
    m_bridge.reset(); // no bridge yet
    STickCounter counter;
    winx::CTicker<0, STickCounter> ticker(&counter);
    ASSERT_TRUE(ticker.Start(0.1));
    m_bridge = std::make_unique<mfcx::CMessageLoopBridge>(plat::thread::CMessageLoop::ForThisThreadShared(),
                                                          std::make_unique<CFakeSide>(m_shared));
    EXPECT_TRUE(FireTimerWithin(3s, [&] { return counter.ticks >= 2; })) << counter.ticks;
    ticker.Stop();
}

// The application's own bridge on the toolkit's event loop.
TEST(XWinApp, BridgeOnTheToolkitLoopHandlesPostsTimersAndTickers)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    auto* app = dynamic_cast<mfcx::CXWinApp*>(wxTheApp);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->HasMessageLoopBridge());
    auto loop = plat::thread::CMessageLoop::ForThisThreadShared();
    SReceiver receiver;
    winx::CMsgWnd<SReceiver> window(&receiver);
    // The thread has ended before Pump starts, so the message must wait in the queue and then be
    // handled on the main thread.
    std::thread([h = window.GetHandle()] { h.Post(plat::thread::kUserMessage + 9, 5, 0); }).join();
    int fired = 0;
    const uint32_t id = loop->SetTimer(20, [&](uint32_t) { ++fired; });
    STickCounter counter;
    winx::CTicker<0, STickCounter> ticker(&counter);
    ASSERT_TRUE(ticker.Start(0.1));
    Pump(500);
    loop->KillTimer(id);
    ticker.Stop();
    EXPECT_GE(counter.ticks, 2) << "the shared ticker timer fires from the toolkit's loop";
    EXPECT_EQ(receiver.lastMessage, plat::thread::kUserMessage + 9);
    EXPECT_EQ(receiver.thread, std::this_thread::get_id());
    // A 20 ms timer could fire about 25 times in 500 ms; the low bound leaves room for a slow
    // machine.
    EXPECT_GE(fired, 3);
}

TEST(XWinApp, SetRegistryKeyNamesTheProgramsKey)
{
    mfcx::CXWinApp* app = dynamic_cast<mfcx::CXWinApp*>(wxTheApp);
    if (!app)
        GTEST_SKIP() << "no application object (Xvfb)";
    app->SetProfileName(L"ImportBsb");
    app->SetRegistryKey(L"Quarvane");
    EXPECT_EQ(qvx::GetCompanyName(), L"Quarvane");
    // The key path joins both settings: the registry key gives the company part, the profile name
    // the program part.
    EXPECT_EQ(qvx::GetUserKeyPath(), L"SOFTWARE\\Quarvane\\ImportBsb");
    // These settings outlive the test, so they are reset for the tests that follow.
    app->SetProfileName(L"");
    qvx::SetApplicationRegistryKey(L"");
}

TEST(XWinApp, StartupFailureIsShownInTheInstalledMessageBox)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "qv_xwinapp_registry";
    std::filesystem::create_directories(root);
    setenv("QV_REGISTRY_USER_DIR", root.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", root.c_str(), 1);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    mfcx::CXWinApp::InstallWindowHooks();

    // Notes what the box says, shows it, and closes it as a user would
    // once it is painted.
    class CAnswer : public wxModalDialogHook {
    public:
        int Enter(wxDialog* dialog) override
        {
            if (auto* box = dynamic_cast<wxGenericMessageDialog*>(dialog)) {
                message = box->GetMessage();
                m_close.m_box = box;
                // The box is modal and blocks the code that opened it, so a one-shot timer closes
                // it. The half second gives it time to be painted for the picture.
                m_close.StartOnce(500);
            }
            // wxID_NONE lets the dialog open as usual. Any other value would be taken as its
            // result and the box would not be shown.
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
        wxString message;
        bool shot = false;

    private:
        struct CClose : public wxTimer {
            void Notify() override
            {
                // The picture has to come first, as EndModal takes the box off the screen.
                m_owner->shot = SaveClientShot(m_box, "startup-message-box.png");
                m_box->EndModal(wxID_OK);
            }
            wxDialog* m_box = nullptr;
            CAnswer* m_owner = nullptr;
        } m_close;

    public:
        CAnswer() { m_close.m_owner = this; }
    } answer;
    answer.Register();
    {
        CAppInit init;
        // A depth of 8 bits gives 256 colours, below the 65536 (16 bits) that the message asks
        // for, so the check fails on any display.
        CAppInit::SetDisplayDepthProbe([] { return 8; });
        EXPECT_FALSE(init.CheckDisplayMode());
        // The probe is static and would otherwise stay in force for later tests.
        CAppInit::SetDisplayDepthProbe(nullptr);
    }
    // The hook is a local object, so it must be taken off the toolkit's list before it goes out of
    // scope.
    answer.Unregister();
    EXPECT_TRUE(answer.shot);
    EXPECT_EQ(answer.message, "You must set your display to use 65536 or more colours.\nImportBsb cannot be started.");
    qvx::SetApplicationRegistryKey(L"");
    std::filesystem::remove_all(root);
}

TEST(XWinApp, WindowActivatorBringsAnXWindowToTheFront)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Quarvane ImportEnc main window", wxPoint(0, 0), wxSize(200, 100));
    frame->Show();
    Pump(200);
    // The frame was shown and events have run by now, so its X window exists and has an id.
    const int64_t id = mfcx::x11::WindowId(frame);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(mfcx::x11::ActivateWindow(id));
    EXPECT_FALSE(mfcx::x11::ActivateWindow(id + 0x100000)) << "no such window";
    // Part of the title is enough and case does not matter: "importenc main" is found in "Quarvane
    // ImportEnc main window". The next two calls each break one condition, first the title, then
    // the process id.
    EXPECT_TRUE(mfcx::x11::ActivateProcessWindow(uint32_t(getpid()), L"importenc main"));
    EXPECT_FALSE(mfcx::x11::ActivateProcessWindow(uint32_t(getpid()), L"importbsb"));
    EXPECT_FALSE(mfcx::x11::ActivateProcessWindow(uint32_t(getpid()) + 1, L"importenc main"));
    frame->Destroy();
    Pump(50);
}
