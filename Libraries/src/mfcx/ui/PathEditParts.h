// What the folder-name and file-name controls share on the window side: the
// "..." button inside the edit's frame, the normal and underlined fonts, the
// device-change hook on the main window fed by one GIO volume monitor, the
// background worker that runs a check job and hands its results back as
// queued calls, the owner's messages and where the focus went.
#pragma once

#include <mfcx/FolderCheck.h>
#include <mfcx/PathCheckController.h>
#include <mfcx/XFont.h>
#include <winx/SubclassWnd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class wxButton;
class wxFocusEvent;
class wxTextCtrl;
class wxWindow;

namespace mfcx {

// Runs a control's check jobs on worker threads below the window thread's
// priority, one at a time: a newer job waits until a stopped one has
// returned, so the owner's check function never runs twice at once. Results
// reach the controller only while this worker lives.
class CCheckWorker {
public:
    explicit CCheckWorker(CPathCheckController& controller);
    ~CCheckWorker();
    CCheckWorker(const CCheckWorker&) = delete;
    CCheckWorker& operator=(const CCheckWorker&) = delete;

    void Start(std::shared_ptr<CCheckJob> job);

private:
    std::shared_ptr<CPathCheckController*> m_alive;
    std::shared_ptr<std::mutex> m_oneAtATime;
};

namespace pathedit {

// The browse button's click message to its edit (a control's message to
// itself, WM_APP+1).
constexpr uint32_t kBrowseClickMessage = 0x8001;

// Hands the mounted volumes' changes (the device-change message on the main
// window, arrival or removal) to the controller; every message goes on.
class CDeviceChangeHookBase : public winx::CSubclassWnd {
public:
    explicit CDeviceChangeHookBase(CPathCheckController& controller) : m_controller(controller) {}
    // Hooks the application's main window (none: nothing) and makes sure the
    // volume monitor reports there.
    void HookMainWindow();

protected:
    bool WindowProc(wxEvent& event) override;

private:
    CPathCheckController& m_controller;
};

// The "..." button inside the right end of the edit's frame; the edit
// shrinks to leave it room. The button is enabled exactly while the edit is
// enabled and not read-only; a click runs the action after the click.
wxButton* AddBrowseButton(wxTextCtrl& edit, int id, std::function<void()> action);
// Keeps the button beside the edit after a page moved or sized it.
void FollowEdit(wxTextCtrl& edit, wxButton& button);
// The parent's font without and with underline; the edit and the button get
// the normal one.
void MakeEditFonts(wxTextCtrl& edit, wxButton* button, CXFont& normal, CXFont& underlined);
// Draws the edit's text underlined or not.
void ShowUnderlined(wxTextCtrl& edit, const CXFont& normal, const CXFont& underlined, bool underline);
// Queues the message for the window; the text travels as a copy.
void PostToWindow(wxWindow* target, uint32_t message, int wParam, const std::wstring& text);
// All text selected, caret shown, focus on the edit.
void SelectAllAndFocus(wxTextCtrl& edit);
// Where the focus went when it left the edit.
SLeaveScene LeaveScene(const wxFocusEvent& event, wxTextCtrl& edit, const wxButton* button);

} // namespace pathedit
} // namespace mfcx
