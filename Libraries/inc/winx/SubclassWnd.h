// Window subclassing: an object that sees a window's events before the
// window does, pushed on the window's handler chain. Several objects can
// subclass one window independently; the newest sees each event first and
// hands what it does not handle to the next, the window's own handling
// last. They detach in any order; when the window is destroyed every
// object is detached first and the window then handles its destruction
// itself. Window code: the dialog framework's window library holds it.
#pragma once

#include <wx/event.h>

#include <cstddef>
#include <map>
#include <mutex>

class wxWindow;

namespace winx {

class CSubclassWnd : public wxEvtHandler {
public:
    // The process-wide map from a window to its newest subclass object.
    class CSubclassWndMap {
    public:
        static CSubclassWndMap& Instance();
        CSubclassWnd* Head(wxWindow* window) const;
        size_t Size() const;

    private:
        friend class CSubclassWnd;
        mutable std::mutex m_lock;
        std::map<wxWindow*, CSubclassWnd*> m_heads;
    };

    CSubclassWnd() = default;
    // Detaches from a window still subclassed, so that the window's chain
    // never keeps a destroyed object.
    ~CSubclassWnd() override;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // Subclasses the window, or with none detaches; 1 in every case.
    int Attach(wxWindow* window);

    wxWindow* GetWindow() const { return m_window; }
    // The object attached to the same window before this one.
    CSubclassWnd* GetNext() const { return m_next; }

protected:
    // Sees every event of the window first; true when it is handled (nobody
    // after sees it). The base hands it on.
    virtual bool WindowProc(wxEvent& event);

private:
    bool TryBefore(wxEvent& event) override;
    void Unlink();

    wxWindow* m_window = nullptr;
    CSubclassWnd* m_next = nullptr;
};

} // namespace winx
