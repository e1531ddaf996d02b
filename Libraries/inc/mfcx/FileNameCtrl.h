// The file-name control of the importers' pages: it subclasses a page's
// edit item, adds a "..." button opening the Open or Save dialog, checks the
// typed path as the user types (a usable one is underlined), warns when the
// user leaves the field with an unusable path, offers to create a missing
// folder, asks before an existing file is overwritten (mode 2), remembers
// the text in a named entry, notices mounted volumes coming and going, and
// runs the owner's check of the file in the background. Its state reaches
// the owner as EVT_MFCX_APP_MESSAGE events (id = the message, extra long =
// the kind, string = the text itself). The rules live without windows in
// mfcx/FileCheck.h and mfcx/FileCheckController.h; the machinery is the
// folder control's (FolderNameCtrl.h).
#pragma once

#include <mfcx/FileCheckController.h>
#include <mfcx/FolderNameCtrl.h>
#include <mfcx/XFont.h>
#include <winx/Ticker.h>

#include <cstdint>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace mfcx {

class CFileNameCtrl : public CXEdit, private IPathCheckHost {
public:
    // The "..." button's command: the folder control's, since the toolkit's
    // window ids stay below 32767 (the system's 32769 is out of reach).
    static constexpr int kBrowseCommandId = CFolderNameCtrl::kBrowseButtonId;

    // mode: EFileNameMode; remember: 1 stores every changed, non-empty text
    // in the named entry; check: the owner's background verdict or none;
    // title: the dialog's, empty for "Open File" or "Save File"; filter: the
    // "|"-separated form ending in "||"; namedEntry: -1 for none.
    CFileNameCtrl(int mode, int remember, CFileCheckCallback check, std::wstring title, std::wstring filter,
                  int namedEntry, uint32_t stateMessage, uint32_t changeMessage, bool emptyAllowed);
    ~CFileNameCtrl() override;

    // Takes over the edit item: button, fonts, the default text, the first
    // validation, the device hook and the re-check ticker. False when there
    // is no item or it is already taken.
    bool AttachEdit(wxTextCtrl* edit);
    bool IsAttached() const { return m_edit.get() != nullptr; }

    bool Validate(bool showMessage);
    bool IsValid() const { return m_controller.IsValid(); }
    // The text, trimmed.
    file::CFileName GetFileName() const;
    // The named entry's remembered text, else the user's documents folder.
    void SetDefaultText();
    // Sets the text as the control's own change (validated, not announced
    // as the user's).
    void SetText(const std::wstring& text);
    void DisableKillFocusCheck() { m_killFocusCheck = false; }
    bool IsKillFocusCheckOn() const { return m_killFocusCheck; }
    void SetNotifyWindow(wxWindow* window) { m_notify = window; }

    int GetMode() const { return m_controller.GetMode(); }
    int GetRememberFlag() const { return m_remember; }
    uint32_t GetDialogFlags() const { return m_controller.GetDialogFlags(); }
    const std::wstring& GetDialogTitle() const { return m_title; }
    const std::wstring& GetFilter() const { return m_filter; }
    // The filter's first pattern without "*" (".zip"); none without a named
    // entry.
    std::wstring GetDefaultExtension() const;

    // What the browse dialog is asked to show.
    struct SFileDialogRequest {
        bool open = true;
        std::wstring title;
        std::wstring filter;
        std::wstring folder;
        std::wstring file;
        std::wstring defaultExtension;
        bool confirmOverwrite = false;
    };
    // The browse button's command: the dialog, its choice as the text.
    void Browse();
    wxButton* GetBrowseButton() const { return m_button.get(); }
    CFileCheckController& GetController() { return m_controller; }
    const CXFont& GetNormalFont() const { return m_normalFont; }
    const CXFont& GetUnderlinedFont() const { return m_underlinedFont; }

    void OnTik(winx::TickerIndex<0>);
    void OnTik(winx::TickerIndex<1>);
    winx::CTicker_Base& GetCheckTicker() { return m_checkTicker; }
    winx::CTicker_Base& GetRecheckTicker() { return m_recheckTicker; }

protected:
    // The Open dialog (the toolkit's) or the Save dialog (CFileSaveDialog);
    // true with the chosen path.
    virtual bool RunFileDialog(const SFileDialogRequest& request, std::wstring& chosen);
    bool WindowProc(wxEvent& event) override;

private:
    class CDeviceChangeHook;

    // IPathCheckHost
    std::wstring GetCheckedText() const override;
    bool IsShownToUser() const override;
    void ShowInvalidLook(bool invalid) override;
    void PostToOwner(uint32_t message, int wParam, const std::wstring& text) override;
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
    winx::CTicker<0, CFileNameCtrl> m_checkTicker;
    winx::CTicker<1, CFileNameCtrl> m_recheckTicker;
    CFileCheckController m_controller;
    std::unique_ptr<CCheckWorker> m_worker;
    int m_remember;
    std::wstring m_title;
    std::wstring m_filter;
    wxWeakRef<wxButton> m_button;
    wxWindow* m_notify = nullptr;
    CXFont m_normalFont;
    CXFont m_underlinedFont;
    bool m_killFocusCheck = true;
    // Queued calls check this token so that none reaches a control gone.
    std::shared_ptr<CFileNameCtrl*> m_alive;
};

// The file control bound to an item, or null.
CFileNameCtrl* FileCtrlOf(wxWindow* item);
// Binds the control to the item on first use and exchanges its text through
// the item's validator: loading takes the named entry's text when the
// remember flag is 1, else the value; saving validates an enabled, writable
// control with the flag (false fails the exchange) and gives the value the
// control's text.
void DDX_FileNameCtrl(wxTextCtrl* item, CFileNameCtrl& control, std::wstring& value, bool showMessage);

} // namespace mfcx
