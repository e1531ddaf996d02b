/*
 * Lets objects see a window's events before the window does. An attached object is pushed as an
 * event handler and also linked into a per-window chain, newest first, whose heads sit in one
 * mutex-guarded map; attaching, detaching and window destruction must keep the two in step.
 */
#include <winx/SubclassWnd.h>

#include <wx/window.h>

namespace winx {

CSubclassWnd::CSubclassWndMap& CSubclassWnd::CSubclassWndMap::Instance()
{
    static CSubclassWndMap map;
    return map;
}

CSubclassWnd* CSubclassWnd::CSubclassWndMap::Head(wxWindow* window) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_heads.find(window);
    return it == m_heads.end() ? nullptr : it->second;
}

size_t CSubclassWnd::CSubclassWndMap::Size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heads.size();
}

CSubclassWnd::~CSubclassWnd()
{
    Attach(nullptr);
}

int CSubclassWnd::Attach(wxWindow* window)
{
    // An object serves one window at a time, so an old link goes first; a null window just
    // detaches.
    if (m_window)
        Unlink();
    if (window) {
        CSubclassWndMap& map = CSubclassWndMap::Instance();
        {
            std::lock_guard<std::mutex> lock(map.m_lock);
            CSubclassWnd*& head = map.m_heads[window];
            m_next = head;
            head = this;
        }
        m_window = window;
        window->PushEventHandler(this);
    }
    return 1;
}

void CSubclassWnd::Unlink()
{
    CSubclassWndMap& map = CSubclassWndMap::Instance();
    {
        std::lock_guard<std::mutex> lock(map.m_lock);
        const auto it = map.m_heads.find(m_window);
        if (it != map.m_heads.end()) {
            if (it->second == this) {
                // The head's entry passes to the next object; with none left it is erased, so the
                // map holds only windows that have objects.
                if (m_next)
                    it->second = m_next;
                else
                    map.m_heads.erase(it);
            } else {
                for (CSubclassWnd* o = it->second; o; o = o->m_next)
                    if (o->m_next == this) {
                        o->m_next = m_next;
                        break;
                    }
            }
        }
    }
    m_window->RemoveEventHandler(this);
    m_window = nullptr;
    m_next = nullptr;
}

bool CSubclassWnd::WindowProc(wxEvent&)
{
    return false;
}

bool CSubclassWnd::TryBefore(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_DESTROY && m_window && event.GetEventObject() == m_window) {
        // Every object leaves the window, which then handles its destruction.
        wxWindow* window = m_window;
        // Detaching the head uncovers the next, so the loop ends with an empty chain. This object
        // is detached too and its m_window cleared, hence the local copy.
        while (CSubclassWnd* head = CSubclassWndMap::Instance().Head(window))
            head->Attach(nullptr);
        window->GetEventHandler()->ProcessEvent(event);
        return true;
    }
    return WindowProc(event) || wxEvtHandler::TryBefore(event);
}

} // namespace winx
