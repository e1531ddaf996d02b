#include <mfcx/DlgPositioner.h>
#include <mfcx/NonClientMetrics.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/toplevel.h>

namespace mfcx {

namespace {

int32_t g_dialogMonitor = 0;

SPlaceRect ToPlace(const wxRect& r) { return {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1}; }

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

SMonitor DisplayMonitor(int index)
{
    if (index < 0 || unsigned(index) >= wxDisplay::GetCount())
        index = 0;
    const wxDisplay display(static_cast<unsigned>(index));
    return {index, ToPlace(display.GetClientArea())};
}

} // namespace

std::vector<SMonitor> CDlgMonitor::EnumerateDisplays()
{
    std::vector<SMonitor> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        displays.push_back(DisplayMonitor(int(i)));
    return displays;
}

SMonitor CDlgMonitor::DisplayOf(const wxWindow* window)
{
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND && window)
        index = wxDisplay::GetFromPoint(window->GetScreenRect().GetTopLeft());
    return DisplayMonitor(index == wxNOT_FOUND ? 0 : index);
}

void CDlgMonitor::SetMonitor(int32_t n)
{
    if (n == 0) {
        g_dialogMonitor = 0;
        return;
    }
    const auto list = BuildMonitorList(EnumerateDisplays());
    g_dialogMonitor = ChooseMonitorNumber(n, list, DisplayOf(MainWindow()).id);
}

int32_t CDlgMonitor::GetStoredMonitor() { return g_dialogMonitor; }

int32_t CDlgMonitor::GetMonitorRect(SMonitor& monitor)
{
    const auto list = BuildMonitorList(EnumerateDisplays());
    return ResolveMonitor(g_dialogMonitor, list, DisplayOf(MainWindow()), monitor);
}

SPlaceMetrics CurrentPlaceMetrics()
{
    winx::NonClientMetrics metrics;
    winx::GetNonClientMetrics(metrics);
    return {metrics.captionHeight, metrics.menuHeight};
}

const CDlgPositioner& CDlgPositioner::Default()
{
    static const CDlgPositioner positioner(3);
    return positioner;
}

bool CDlgPositioner::DoesRectHideOtherWindows(const SPlaceRect& candidate, const wxWindow* self)
{
    CDoesRectHideOtherWindows test(candidate);
    for (wxWindow* w : wxTopLevelWindows) {
        if (w == self || !w->IsShown())
            continue;
        // The dialog frame: a caption of a dialog or frame window.
        if (!w->HasFlag(wxCAPTION))
            continue;
        if (!test.Visit(ToPlace(w->GetScreenRect())))
            break;
    }
    return test.Hides();
}

void CDlgPositioner::Position(wxWindow* window, wxWindow* reference, bool activate) const
{
    if (!window)
        return;
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    if (window->IsShown()) {
        if (top && top->IsIconized())
            top->Iconize(false);
        window->Raise();
        if (activate)
            window->SetFocus();
        return;
    }
    if (m_mode == 0) {
        Default().Position(window, reference, activate);
        return;
    }

    SPlacementRequest request;
    request.mode = m_mode;
    SMonitor monitor;
    wxWindow* parent = window->GetParent();
    if ((m_mode == 5 || m_mode == 6) && parent)
        monitor = CDlgMonitor::DisplayOf(parent);
    else if (reference)
        monitor = CDlgMonitor::DisplayOf(reference);
    else
        CDlgMonitor::GetMonitorRect(monitor);
    request.work = monitor.work;
    request.monitorId = monitor.id;
    request.window = ToPlace(window->GetRect());
    request.metrics = CurrentPlaceMetrics();
    wxWindow* placeParent = parent ? parent : reference;
    if (placeParent)
        request.parent = ToPlace(placeParent->GetScreenRect());
    request.hidesOtherWindow = [window](const SPlaceRect& r) { return DoesRectHideOtherWindows(r, window); };

    const SPlacePoint p = ComputePlacement(request, CPlacementMemory::Instance());
    window->Move(p.x, p.y);
    if (top && !activate)
        top->ShowWithoutActivating();
    else
        window->Show();
    if (window->GetPosition() != wxPoint(p.x, p.y))
        window->Move(p.x, p.y);
}

} // namespace mfcx
