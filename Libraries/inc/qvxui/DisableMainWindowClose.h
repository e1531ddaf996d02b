// A scope during which the program's main window cannot be closed from its
// frame: while at least one scope exists in the process, the main window's
// close button is greyed; the last scope to end enables it again. Working
// pages hold one while their work is on the call stack.
#pragma once

class wxWindow;

namespace qvxui {

class CDisableMainWindowClose {
public:
    CDisableMainWindowClose();
    ~CDisableMainWindowClose();
    CDisableMainWindowClose(const CDisableMainWindowClose&) = delete;
    CDisableMainWindowClose& operator=(const CDisableMainWindowClose&) = delete;

    // The scopes open in the process.
    static int GetCount();
};

// Greys or enables the Close command of a top-level window (its frame's
// close button); nothing for a window that is none or not top-level.
void EnableCloseCommand(wxWindow* window, bool enable);

} // namespace qvxui
