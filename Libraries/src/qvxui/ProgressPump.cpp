/*
 * Lets the user interface react while work occupies its thread, and asks the monitor's questions.
 * DispatchPendingEvents installs a CCloseRefusal for its whole run, borrows the active event loop
 * or sets one up, and hands out events until none is pending or the caller's goOn says stop.
 * AskInMessageBox is independent of that and blocks until the box is answered.
 */
#include "ProgressPump.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/generic/msgdlgg.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <optional>

namespace qvxui::detail {

// While a display pumps, close requests for the guarded window, any window
// above it (a page's sheet) and the main window are refused.
class CCloseRefusal : public wxEventFilter {
public:
    // The filter is registered by address and sees the application's events before their handlers
    // do. That is why it must not be copied and why the destructor takes it out again.
    explicit CCloseRefusal(wxWindow* guarded) : m_guarded(guarded) { wxEvtHandler::AddFilter(this); }
    ~CCloseRefusal() override { wxEvtHandler::RemoveFilter(this); }
    CCloseRefusal(const CCloseRefusal&) = delete;
    CCloseRefusal& operator=(const CCloseRefusal&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_CLOSE_WINDOW)
            return Event_Skip;
        auto& close = static_cast<wxCloseEvent&>(event);
        auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
        // A close that cannot be vetoed is let through, because Veto() is not allowed on it.
        if (!close.CanVeto() || !target)
            return Event_Skip;
        bool ours = wxTheApp && target == wxTheApp->GetTopWindow();
        for (wxWindow* w = m_guarded; w && !ours; w = w->GetParent())
            ours = w == target;
        if (!ours)
            return Event_Skip;
        close.Veto();
        return Event_Processed;
    }

private:
    wxWindow* m_guarded;
};

void DispatchPendingEvents(wxWindow* guarded, const std::function<bool()>& goOn)
{
    if (!wxTheApp)
        return;
    const CCloseRefusal refusal(guarded);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Destruction runs backwards: the activator restores the previous active loop before the loop
    // it points to goes, and the close refusal ends last.
    std::optional<wxEventLoop> own;
    std::optional<wxEventLoopActivator> activator;
    if (!loop) {
        own.emplace();
        activator.emplace(&*own);
        loop = &*own;
    }
    // One event at a time, then what was queued meanwhile.
    while (goOn() && loop->Pending())
        loop->Dispatch();
    if (goOn())
        wxTheApp->ProcessPendingEvents();
}

qvx::CProgressMonitor::CQuestion::Answer AskInMessageBox(wxWindow* window, const std::wstring& message,
                                                         qvx::CProgressMonitor::CQuestion::Buttons buttons)
{
    using CQuestion = qvx::CProgressMonitor::CQuestion;
    wxWindow* owner = window ? wxGetTopLevelParent(window) : nullptr;
    const wxString caption = owner ? owner->GetLabel() : wxString();
    const bool yesNo = buttons == CQuestion::Buttons::YesNo;
    wxGenericMessageDialog box(owner, message, caption, yesNo ? wxYES_NO | wxICON_QUESTION : wxOK | wxICON_ERROR);
    const int answer = box.ShowModal();
    if (!yesNo)
        return CQuestion::Answer::Ok;
    // Anything but Yes, such as closing the box, counts as No.
    return answer == wxID_YES ? CQuestion::Answer::Yes : CQuestion::Answer::No;
}

} // namespace qvxui::detail
