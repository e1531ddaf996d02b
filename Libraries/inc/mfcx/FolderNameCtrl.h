// The folder-name control of the wizard pages: it subclasses the page's
// edit item, adds a "..." browse button opening the folder dialog, checks
// the typed folder as the user types (an unusable one is underlined),
// warns when the user leaves the field or goes on with an unusable folder,
// offers to create a missing one, remembers it in a named folder, notices
// mounted volumes coming and going, and describes the folder in the
// background. Its state reaches the owner as EVT_MFCX_APP_MESSAGE events
// (id = the message, extra long = the kind, string = the text itself).
// The rules live without windows in mfcx/FolderCheck.h and
// mfcx/PathCheckController.h.
#pragma once

#include <mfcx/PathCheckController.h>
#include <mfcx/XFont.h>
#include <winx/SubclassWnd.h>
#include <winx/Ticker.h>

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace mfcx {

// The framework's edit controls: an object over the page's text control.
class CXEdit : public winx::CSubclassWnd {
public:
    wxTextCtrl* GetEdit() const { return m_edit.get(); }

protected:
    // Null once the item is gone.
    wxWeakRef<wxTextCtrl> m_edit;
};

class CFolderNameCtrl;
class CCheckWorker;

// The state message of a finished check that found something: the event
// owns the check's findings (CDescribeFindingsCallback).
class CPathFindingsEvent : public wxCommandEvent {
public:
    CPathFindingsEvent(wxEventType type, int id, std::any findings)
        : wxCommandEvent(type, id), m_findings(std::move(findings))
    {
    }
    wxEvent* Clone() const override { return new CPathFindingsEvent(*this); }
    const std::any& GetFindings() const { return m_findings; }

private:
    std::any m_findings;
};

// How a page finds the folder control behind a dialog item.
class CFolderCtrlInterface {
public:
    virtual ~CFolderCtrlInterface() = default;
    virtual CFolderNameCtrl& GetFolderCtrl() = 0;
};

class CFolderNameCtrl : public CXEdit, public CFolderCtrlInterface, private IPathCheckHost {
public:
    static constexpr int kBrowseButtonId = 102;
    // The device-change message the hook hears (WM_DEVICECHANGE) and its
    // arrival and removal kinds.
    static constexpr uint32_t kMsgDeviceChange = kDeviceChangeMessage;
    static constexpr uintptr_t kDeviceArrival = kDeviceArrivalKind;
    static constexpr uintptr_t kDeviceRemoveComplete = kDeviceRemovalKind;

    CFolderNameCtrl(int offerCreate, int bindToNamedFolder, CDescribeCallback describe, std::wstring browseTitle,
                    int namedFolderIndex, uint32_t stateMessage, uint32_t changeMessage);
    ~CFolderNameCtrl() override;

    CFolderNameCtrl& GetFolderCtrl() override { return *this; }

    // Takes over the edit item: frame, button, fonts, the default folder,
    // the first validation, the device hook and the re-check ticker. False
    // when there is no item or it is already taken.
    bool AttachEdit(wxTextCtrl* edit);
    bool IsAttached() const { return m_edit.get() != nullptr; }

    bool Validate(bool showMessage);
    file::CFolderName GetFolderName() const;
    bool IsValid() const { return m_controller.IsValid(); }
    // Valid and the folder there on disk; an allowed empty text is none.
    bool FolderExists() const;
    // The named folder's folder, else the user's documents folder.
    void SetDefaultFolder();
    void DisableLeaveWarning() { m_warnOnLeaving = false; }
    bool IsLeaveWarningOn() const { return m_warnOnLeaving; }
    void SetEmptyAllowed(bool allowed) { m_controller.Settings().emptyAllowed = allowed; }
    void SetReportInvalid(bool report) { m_controller.Settings().reportInvalid = report; }
    void SetFlipMessage(uint32_t message) { m_controller.Settings().flipMessage = message; }
    // The description made with its findings, which reach the owner in a
    // CPathFindingsEvent.
    void SetDescribeFindings(CDescribeFindingsCallback describe)
    {
        m_controller.Settings().describeFindings = std::move(describe);
    }
    void SetNotifyWindow(wxWindow* window) { m_notify = window; }
    // Sets the text as the control's own change (validated, not announced
    // as the user's).
    void SetText(const std::wstring& text);

    // The browse button's click: the folder dialog, its choice as the text.
    void Browse();
    wxButton* GetBrowseButton() const { return m_button.get(); }
    CPathCheckController& GetController() { return m_controller; }
    const CXFont& GetNormalFont() const { return m_normalFont; }
    const CXFont& GetInvalidFont() const { return m_invalidFont; }

    void OnTik(winx::TickerIndex<0>);
    void OnTik(winx::TickerIndex<1>);
    winx::CTicker_Base& GetCheckTicker() { return m_checkTicker; }
    winx::CTicker_Base& GetRecheckTicker() { return m_recheckTicker; }

protected:
    // The folder dialog (the toolkit's); true with the chosen folder.
    virtual bool RunFolderDialog(const std::wstring& title, const std::wstring& start, std::wstring& chosen);
    bool WindowProc(wxEvent& event) override;

private:
    class CDeviceChangeHook;

    // IPathCheckHost
    std::wstring GetCheckedText() const override;
    bool IsShownToUser() const override;
    void ShowInvalidLook(bool invalid) override;
    void PostToOwner(uint32_t message, int wParam, const std::wstring& text) override;
    void PostFindingsToOwner(uint32_t message, int wParam, const std::wstring& text, std::any findings) override;
    void SelectAllAndFocus() override;
    void StartCheckTicker(double seconds) override { m_checkTicker.Start(seconds); }
    void StopCheckTicker() override { m_checkTicker.Stop(); }
    void StartRecheckTicker(double seconds) override { m_recheckTicker.Start(seconds); }
    void StopRecheckTicker() override { m_recheckTicker.Stop(); }
    void StartWorker(std::shared_ptr<CCheckJob> job) override;
    void StoreNamedEntry(int index, const std::wstring& text) override;
    bool AskYesNo(const std::wstring& question) override;
    void ShowWarning(const std::wstring& text) override;

    void OnKillFocus(wxFocusEvent& event);
    void Detach();

    std::unique_ptr<CDeviceChangeHook> m_hook;
    winx::CTicker<0, CFolderNameCtrl> m_checkTicker;
    winx::CTicker<1, CFolderNameCtrl> m_recheckTicker;
    CPathCheckController m_controller;
    std::unique_ptr<CCheckWorker> m_worker;
    std::wstring m_browseTitle;
    wxWeakRef<wxButton> m_button;
    wxWindow* m_notify = nullptr;
    CXFont m_normalFont;
    CXFont m_invalidFont;
    bool m_warnOnLeaving = true;
    // The worker's results arrive as queued events; they check this token
    // so that none reaches a control already gone.
    std::shared_ptr<CFolderNameCtrl*> m_alive;
};

// Binds the control to the edit item on the first exchange and starts the
// check ticker.
void DDX_FolderNameCtrl(wxTextCtrl* item, CFolderNameCtrl& control);
// Exchanges the folder text: loading fills the item (from the named folder
// when bound), saving validates it (false fails the exchange) and takes the
// folder form. The item must be bound by DDX_FolderNameCtrl first.
void DDX_FolderName(wxTextCtrl* item, std::wstring& value, bool showMessage);
// The folder control bound to an item, or null.
CFolderNameCtrl* FolderCtrlOf(wxWindow* item);
// Both exchanges for a page's folder item found by id under the parent;
// false when there is no such text item.
bool DDX_FolderItem(wxWindow* parent, int editId, CFolderNameCtrl& control, std::wstring& value, bool showMessage);

} // namespace mfcx
