// What the folder-name and file-name controls share as windows: the edit
// item they take over, its "..." browse button, the check as the user types,
// the warning when the user leaves the field, the background check on the
// worker, the check and re-check tickers, the device-change hook and the
// owner's messages. Each control supplies what is its own: the browse dialog,
// the checked form of the text, the default text, what the named entry keeps
// and which verdict the underline marks (SPathEditLook).
#pragma once

#include <mfcx/PathCheckController.h>
#include <mfcx/XFont.h>
#include <winx/SubclassWnd.h>
#include <winx/Ticker.h>

#include <cstdint>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

class wxFocusEvent;

namespace mfcx {

// The framework's edit controls: an object over the page's text control.
class CXEdit : public winx::CSubclassWnd {
public:
    wxTextCtrl* GetEdit() const { return m_edit.get(); }

protected:
    // Null once the item is gone.
    wxWeakRef<wxTextCtrl> m_edit;
};

class CCheckWorker;

namespace pathedit {
class CDeviceChangeHookBase;
}

// Where the two controls look different on purpose.
struct SPathEditLook {
    // The file control underlines a usable path (the user sees that the
    // file is there); the folder control underlines an unusable one.
    enum class EUnderline { UsablePath, UnusablePath };
    EUnderline underline = EUnderline::UnusablePath;
    // The folder control selects the whole text after it set it itself (a
    // following keystroke replaces the folder); the file control leaves the
    // caret where the toolkit put it.
    bool selectAllAfterOwnText = false;
};

// The shared machinery. TCtrl is the control itself (its tickers and the
// token of its queued calls are of its own type); it provides Browse(),
// SetDefaultPath() and the IPathCheckHost calls that depend on the kind of
// path: GetCheckedText and StoreNamedEntry. TController holds the rules and
// is made from TSettings. Made for the two controls only (PathEditCtrl.cpp).
template <class TCtrl, class TController, class TSettings>
class CPathEditCtrl : public CXEdit, private IPathCheckHost {
public:
    ~CPathEditCtrl() override;

    // Takes over the edit item: button, fonts, the default text, the first
    // validation, the device hook and the re-check ticker. False when there
    // is no item or it is already taken.
    bool AttachEdit(wxTextCtrl* edit);
    bool IsAttached() const { return m_edit.get() != nullptr; }

    bool Validate(bool showMessage);
    bool IsValid() const { return m_controller.IsValid(); }
    // Sets the text as the control's own change (validated, not announced
    // as the user's).
    void SetText(const std::wstring& text);
    void SetNotifyWindow(wxWindow* window) { m_notify = window; }

    wxButton* GetBrowseButton() const { return m_button.get(); }
    TController& GetController() { return m_controller; }
    const TController& GetController() const { return m_controller; }
    const CXFont& GetNormalFont() const { return m_normalFont; }

    void OnTik(winx::TickerIndex<0>);
    void OnTik(winx::TickerIndex<1>);
    winx::CTicker_Base& GetCheckTicker() { return m_checkTicker; }
    winx::CTicker_Base& GetRecheckTicker() { return m_recheckTicker; }

protected:
    // self: the control being made (its own this, handed up so the base
    // never casts itself down before the control exists).
    CPathEditCtrl(TCtrl* self, SPathEditLook look, TSettings settings);

    bool WindowProc(wxEvent& event) override;
    // The text a control without one starts with (AttachEdit).
    virtual void SetDefaultPath() = 0;

    // The owner's messages go to the notify window, else the edit's parent.
    wxWindow* OwnerWindow() const;
    // The edit's font with underline (the file control's usable look, the
    // folder control's unusable one).
    const CXFont& GetUnderlinedFont() const { return m_underlinedFont; }
    // Whether leaving the field with an unusable text warns.
    bool m_warnOnLeaving = true;

private:
    // IPathCheckHost: the calls alike for both kinds of path.
    bool IsShownToUser() const override;
    void ShowInvalidLook(bool invalid) override;
    void PostToOwner(uint32_t message, int wParam, const std::wstring& text) override;
    void SelectAllAndFocus() override;
    void StartCheckTicker(double seconds) override { m_checkTicker.Start(seconds); }
    void StopCheckTicker() override { m_checkTicker.Stop(); }
    void StartRecheckTicker(double seconds) override { m_recheckTicker.Start(seconds); }
    void StopRecheckTicker() override { m_recheckTicker.Stop(); }
    void StartWorker(std::shared_ptr<CCheckJob> job) override;
    bool AskYesNo(const std::wstring& question) override;
    void ShowWarning(const std::wstring& text) override;

    void OnKillFocus(wxFocusEvent& event);
    void Detach();

    std::unique_ptr<pathedit::CDeviceChangeHookBase> m_hook;
    winx::CTicker<0, TCtrl> m_checkTicker;
    winx::CTicker<1, TCtrl> m_recheckTicker;
    TController m_controller;
    std::unique_ptr<CCheckWorker> m_worker;
    SPathEditLook m_look;
    wxWeakRef<wxButton> m_button;
    wxWindow* m_notify = nullptr;
    CXFont m_normalFont;
    CXFont m_underlinedFont;
    // Queued calls check this token so that none reaches a control gone.
    std::shared_ptr<TCtrl*> m_alive;
};

} // namespace mfcx
