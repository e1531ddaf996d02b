// Turns a visible window's redrawing off for a scope (the toolkit's freeze)
// and back on at its end; the whole window is repainted at the end in every
// case.
#pragma once

class wxWindow;

namespace mfcx {

class CRedrawLock {
public:
    explicit CRedrawLock(wxWindow* window);
    ~CRedrawLock();
    CRedrawLock(const CRedrawLock&) = delete;
    CRedrawLock& operator=(const CRedrawLock&) = delete;

    // Whether this lock turned redrawing off.
    bool TurnedOff() const { return m_turnedOff; }

private:
    wxWindow* m_window;
    bool m_turnedOff = false;
};

} // namespace mfcx
