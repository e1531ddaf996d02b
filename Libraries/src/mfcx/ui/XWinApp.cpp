/*
 * Joins the framework's own message loop and window hooks to a running wxWidgets application.
 * CXWinApp installs the hooks and creates the bridge in OnInit, and drops the bridge in OnExit. A
 * post to the loop triggers its wake-up handler, which schedules one toolkit call; that call pumps
 * the loop and sets a toolkit timer for the next timed message. The bridge's shared state is held
 * weakly by these callbacks, so a late one finds nothing to run.
 */
#include <mfcx/XWinApp.h>

#include <qvx/AppInit.h>
#include <qvx/AppRegistry.h>
#include <winx/ApplicationMutex.h>
#include <winx/ChildApplication.h>

#include "XWindowSystem.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>

#include <algorithm>
#include <climits>

namespace mfcx {

int64_t WindowSystemId(wxWindow* window)
{
    return window ? x11::WindowId(window) : 0;
}

namespace {

class CToolkitEventLoopSide : public IEventLoopSide {
public:
    void CallSoon(std::function<void()> function) override
    {
        if (wxTheApp)
            wxTheApp->CallAfter(std::move(function));
    }
    void StartTimer(uint64_t milliseconds, std::function<void()> function) override
    {
        m_timer.m_function = std::move(function);
        // wxTimer takes an int, so a longer wait is cut to INT_MAX milliseconds; Run then asks the
        // loop again and starts the timer for the rest.
        m_timer.StartOnce(int(std::min<uint64_t>(milliseconds, INT_MAX)));
    }
    void StopTimer() override { m_timer.Stop(); }

private:
    struct CTimer : public wxTimer {
        void Notify() override
        {
            if (m_function)
                m_function();
        }
        std::function<void()> m_function;
    } m_timer;
};

} // namespace

std::unique_ptr<IEventLoopSide> MakeToolkitEventLoopSide()
{
    return std::make_unique<CToolkitEventLoopSide>();
}

struct CMessageLoopBridge::CState {
    std::shared_ptr<plat::thread::CMessageLoop> loop;
    std::unique_ptr<IEventLoopSide> side;
    std::atomic<bool> scheduled{false};
    // Main thread only: false once the bridge is gone.
    bool alive = true;

    static void Schedule(const std::shared_ptr<CState>& state)
    {
        // Posts are merged: three of them before the toolkit gets round to the call lead to a
        // single Run. The atomic exchange lets just one of several posting threads through.
        if (state->scheduled.exchange(true))
            return;
        try {
            state->side->CallSoon([weak = std::weak_ptr<CState>(state)] {
                if (auto s = weak.lock())
                    Run(*s);
            });
        } catch (...) {
            // Not scheduled (no memory for the toolkit's call): the next
            // post or timer tries again.
            state->scheduled = false;
            throw;
        }
    }
    static void Run(CState& s)
    {
        if (!s.alive)
            return;
        // Cleared before pumping, so that a message posted by a handler during the pump schedules
        // a fresh run instead of being left waiting.
        s.scheduled = false;
        s.loop->PumpPending();
        // A handler run by the pump may have destroyed the bridge; the timer must not be started
        // again after that.
        if (!s.alive)
            return;
        const auto next = s.loop->MillisecondsToNextTimer();
        if (!next) {
            s.side->StopTimer();
            return;
        }
        // A timer due now is handled at once after what the toolkit has
        // waiting; one due later wakes the timer.
        s.side->StartTimer(std::max<uint64_t>(*next, 1), [&s] { Run(s); });
    }
};

CMessageLoopBridge::CMessageLoopBridge(std::shared_ptr<plat::thread::CMessageLoop> loop,
                                       std::unique_ptr<IEventLoopSide> side)
    : m_state(std::make_shared<CState>())
{
    m_state->loop = std::move(loop);
    m_state->side = std::move(side);
    // A strong pointer here would form a ring, state to loop to handler to state, and none of them
    // would be freed.
    m_state->loop->SetWakeUpHandler([weak = std::weak_ptr<CState>(m_state)] {
        if (auto s = weak.lock())
            CState::Schedule(s);
    });
    // What was queued or timed before the bridge existed.
    CState::Schedule(m_state);
}

CMessageLoopBridge::~CMessageLoopBridge()
{
    // Set first, so that a Run still on the stack stops after its pump.
    m_state->alive = false;
    m_state->loop->SetWakeUpHandler(nullptr);
    m_state->side->StopTimer();
}

void CMessageLoopBridge::Pump()
{
    CState::Run(*m_state);
}

CXWinApp::CXWinApp() = default;

CXWinApp::~CXWinApp() = default;

bool CXWinApp::OnInit()
{
    InstallWindowHooks();
    StartMessageLoopBridge();
    return true;
}

int CXWinApp::OnExit()
{
    // The bridge owns a wxTimer and goes before the toolkit's own clean-up.
    StopMessageLoopBridge();
    return wxApp::OnExit();
}

void CXWinApp::SetRegistryKey(const std::wstring& maker)
{
    // Uses m_profileName as it stands at this moment, so the name has to be set before this call.
    qvx::SetApplicationRegistryKey(maker, m_profileName);
}

void CXWinApp::InstallWindowHooks()
{
    // The toolkit's own message box, drawn like the framework's dialogs.
    CAppInit::SetMessageSink([](const std::wstring& text) {
        wxGenericMessageDialog box(nullptr, wxString(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                                   wxOK | wxICON_ERROR | wxCENTRE);
        box.ShowModal();
    });
    winx::CApplicationMutex::SetWindowActivator([](int64_t window) { return x11::ActivateWindow(window); });
    winx::CChildApplication::SetWindowFinder(&x11::ActivateProcessWindow);
}

// Binds to the loop of the calling thread, so it belongs on the thread that runs the toolkit. A
// second call keeps the existing bridge.
void CXWinApp::StartMessageLoopBridge()
{
    if (!m_bridge)
        m_bridge = std::make_unique<CMessageLoopBridge>(plat::thread::CMessageLoop::ForThisThreadShared(),
                                                        MakeToolkitEventLoopSide());
}

void CXWinApp::StopMessageLoopBridge()
{
    m_bridge.reset();
}

} // namespace mfcx
