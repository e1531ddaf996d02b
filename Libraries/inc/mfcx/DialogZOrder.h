// The windows of the dialog z-order: a scope held while a modal dialog runs
// and the hook every top-level window of the module calls when it is
// activated. Both work on the process's one block (DialogZOrderBlock.h);
// the scope changes it only while this module's switch is on, which no
// program turns on, so in the programs it does nothing (the toolkit's modal
// loop disables the other windows itself).
#pragma once

#include <wx/weakref.h>
#include <wx/window.h>

namespace mfcx {

class CDialogZOrder_ScopedDisableWindows {
public:
    // The dialog (none: a modal loop without a dialog window) and the window
    // it sits over.
    CDialogZOrder_ScopedDisableWindows(wxWindow* dialog, wxWindow* parent);
    ~CDialogZOrder_ScopedDisableWindows();
    CDialogZOrder_ScopedDisableWindows(const CDialogZOrder_ScopedDisableWindows&) = delete;
    CDialogZOrder_ScopedDisableWindows& operator=(const CDialogZOrder_ScopedDisableWindows&) = delete;

    // The main window this scope disabled, if any (and still alive).
    wxWindow* GetDisabledWindow() const { return m_disabled.get(); }

private:
    void* m_savedInnermost = nullptr;
    wxWeakRef<wxWindow> m_disabled;
};

// The modal-owner scope of the framework's modal sections.
using CModalOwnerLock = CDialogZOrder_ScopedDisableWindows;

class CDialogZOrder {
public:
    // A top-level window of the module is being activated: the innermost
    // dialog of an open scope, when it is another live window, is brought to
    // the front (after this activation); with no scope open the window is
    // remembered as the module's last active one. The switch is not looked
    // at.
    static void OnWindowActivated(wxWindow* activated);
    // The module's last active window (none when gone or never set).
    static wxWindow* GetLastActiveWindow();
    // The live dialog of the innermost open scope (the program's topmost
    // open dialog); none when no scope is open or its dialog is gone.
    static wxWindow* GetInnermostDialog();
};

} // namespace mfcx
