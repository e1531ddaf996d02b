// The application base of the programs: a wxApp that names the program's
// place in the registry, installs the window hooks the lower layers leave
// (the start-up checks' message box, bringing another program's window to
// the front) and drives the main thread's message loop from the toolkit's
// event loop, so that tickers, thread timers, posted messages and the
// hidden message windows work in a program with windows.
#pragma once

#include <plat/MessageLoop.h>

#include <wx/app.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mfcx {

// The toolkit's side of the message-loop bridge.
class IEventLoopSide {
public:
    virtual ~IEventLoopSide() = default;
    // From any thread, without blocking: the function runs soon on the
    // main thread.
    virtual void CallSoon(std::function<void()> function) = 0;
    // On the main thread: one timer that calls back once after that time,
    // replacing the one set before; StopTimer drops it.
    virtual void StartTimer(uint64_t milliseconds, std::function<void()> function) = 0;
    virtual void StopTimer() = 0;
};

// The side of a running wxApp: CallAfter and a one-shot wxTimer.
std::unique_ptr<IEventLoopSide> MakeToolkitEventLoopSide();

// Serves one message loop (the main thread's) from the event loop side:
// every wake-up of the loop asks the side to pump it soon, and after every
// pump a one-shot timer is set for the loop's next thread timer.
class CMessageLoopBridge {
public:
    CMessageLoopBridge(std::shared_ptr<plat::thread::CMessageLoop> loop, std::unique_ptr<IEventLoopSide> side);
    ~CMessageLoopBridge();
    CMessageLoopBridge(const CMessageLoopBridge&) = delete;
    CMessageLoopBridge& operator=(const CMessageLoopBridge&) = delete;

    // On the loop's thread: handles what is pending and sets the timer.
    void Pump();

private:
    struct CState;
    std::shared_ptr<CState> m_state;
};

// The window system's id of a realised top-level window (what the
// application mutex records); 0 when it has none.
int64_t WindowSystemId(wxWindow* window);

class CXWinApp : public wxApp {
public:
    CXWinApp();
    ~CXWinApp() override;

    // Installs the window hooks and starts the message-loop bridge; a
    // derived program calls it first.
    bool OnInit() override;
    int OnExit() override;

    // The maker's key word ("Quarvane"), with the profile name set before
    // (empty: the program's own name).
    void SetRegistryKey(const std::wstring& maker);
    void SetProfileName(const std::wstring& profileName) { m_profileName = profileName; }

    // The start-up checks' message box, bringing a window (an X window id)
    // to the front, and finding a program's window by process and title.
    static void InstallWindowHooks();

    void StartMessageLoopBridge();
    void StopMessageLoopBridge();
    bool HasMessageLoopBridge() const { return m_bridge != nullptr; }

    // The help context of what is shown now (the error dialog's failed
    // operation + 0x30000 while it runs; 0 for none).
    void SetHelpPrompt(uint32_t prompt) { m_helpPrompt = prompt; }
    uint32_t GetHelpPrompt() const { return m_helpPrompt; }

private:
    uint32_t m_helpPrompt = 0;
    std::wstring m_profileName;
    std::unique_ptr<CMessageLoopBridge> m_bridge;
};

} // namespace mfcx
