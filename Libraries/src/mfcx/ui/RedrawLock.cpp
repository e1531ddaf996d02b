/*
 * Freezes a window that is on screen for the lock's lifetime; the closing refresh comes even when
 * nothing was frozen.
 */
#include <mfcx/RedrawLock.h>

#include <wx/window.h>

namespace mfcx {

CRedrawLock::CRedrawLock(wxWindow* window) : m_window(window)
{
    if (m_window && m_window->IsShownOnScreen()) {
        m_window->Freeze();
        m_turnedOff = true;
    }
}

CRedrawLock::~CRedrawLock()
{
    if (!m_window)
        return;
    if (m_turnedOff)
        m_window->Thaw();
    m_window->Refresh(true);
}

} // namespace mfcx
