/*
 * Puts a progress display on a page of a property sheet, with bars, texts and a log view inside
 * the page's panel. The class joins a property page with a progress monitor, so that progress ends
 * up in the controls found by BindControls. Those controls live no longer than the panel, hence
 * the tests on GetPanel and on the stored pointers. While work runs, Cancel asks it to stop
 * instead of closing the sheet.
 */
#include <qvxui/ProgressMonitorPropPage.h>

#include "ProgressPump.h"

#include <env/ContextScope.h>
#include <qvxui/DisableMainWindowClose.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

namespace qvxui {

wxDEFINE_EVENT(EVT_QVXUI_PROGRESS_NOTIFICATION, CProgressNotificationEvent);

namespace {

void SetLabelOf(wxStaticText* text, const std::wstring& value)
{
    if (text && text->GetLabel() != value)
        text->SetLabel(value);
}

} // namespace

CProgressMonitorPropPage::CProgressMonitorPropPage(const mfcx::SAnchorRow* anchors, int rowCount,
                                                   uint32_t templateId, const wchar_t* caption,
                                                   bool sheetDefaultButton, int notificationMode)
    : CXPropPage(anchors, rowCount, templateId, caption, sheetDefaultButton), CProgressPageMonitor(notificationMode)
{
    SetQuestion(this);
}

CProgressMonitorPropPage::~CProgressMonitorPropPage()
{
    // Finish runs just while the panel exists. The question is cleared in either case, since it
    // points to this object.
    if (GetPanel())
        Finish();
    OnWindowGone();
    SetQuestion(nullptr);
}

// Gives null when there is no panel or creation fails. BindControls finds the view by kLogViewId,
// so one made before the binding in OnInitDialog is picked up there.
CProgressMonitorPropPage::CLogOutput* CProgressMonitorPropPage::CreateLogView(const wxPoint& position,
                                                                              const wxSize& size)
{
    if (!GetPanel())
        return nullptr;
    auto* log = new CLogOutput;
    // Long lines wrap: a sideways scroll of the page's small view hid the
    // ends of the summary's sentences, of scales and of paths. A wrapped
    // chart line goes on at the left; its columns stay on their tab stops.
    if (!log->Create(GetPanel(), kLogViewId, position, size, wxTE_READONLY)) {
        delete log;
        return nullptr;
    }
    return log;
}

// The stops are not stored: without a bound view the call does nothing, so it belongs after
// OnInitDialog.
void CProgressMonitorPropPage::SetLogTabStops(const std::vector<int>& twips)
{
    if (CLogOutput* log = m_logView.get())
        log->SetTabStops(twips);
}

// Needs an existing panel. An id the page lacks leaves a null pointer, which the setters pass
// over.
void CProgressMonitorPropPage::BindControls()
{
    wxPanel* panel = GetPanel();
    m_operationBar = dynamic_cast<wxGauge*>(panel->FindWindow(kOperationBarId));
    m_logView = dynamic_cast<CLogOutput*>(panel->FindWindow(kLogViewId));
    m_batchBar = dynamic_cast<wxGauge*>(panel->FindWindow(kBatchBarId));
    m_actionText = dynamic_cast<wxStaticText*>(panel->FindWindow(kActionTextId));
    m_batchPercent = dynamic_cast<wxStaticText*>(panel->FindWindow(kBatchPercentId));
    m_operationPercent = dynamic_cast<wxStaticText*>(panel->FindWindow(kOperationPercentId));
}

bool CProgressMonitorPropPage::OnInitDialog()
{
    if (!CXPropPage::OnInitDialog())
        return false;
    BindControls();
    for (wxGauge* bar : {m_operationBar.get(), m_batchBar.get()})
        if (bar) {
            bar->SetRange(100);
            bar->SetValue(0);
        }
    if (CLogOutput* log = m_logView.get()) {
        log->SetBackgroundSysColor(wxSYS_COLOUR_BTNFACE);
        // Sets the state to its own value on purpose: an earlier choice takes effect now that
        // there is a view.
        SetLogDetached(IsLogDetached());
    }
    return true;
}

// False keeps the sheet open. During work Cancel asks the monitor to stop; once the work is
// finished, or there is no panel, Cancel may close the sheet.
bool CProgressMonitorPropPage::OnQueryCancel()
{
    if (IsFinished() || !GetPanel())
        return true;
    RequestCancel();
    return false;
}

bool CProgressMonitorPropPage::WindowProc(wxEvent& event)
{
    // Destroy events of child windows travel up to their parents, so the sender is compared with
    // the panel itself.
    if (event.GetEventType() == wxEVT_DESTROY && event.GetEventObject() == GetPanel())
        OnWindowGone();
    return CXPropPage::WindowProc(event);
}

bool CProgressMonitorPropPage::PageWindowExists() const
{
    return GetPanel() != nullptr;
}

void CProgressMonitorPropPage::SetOperationBar(int percent)
{
    if (wxGauge* bar = m_operationBar.get())
        bar->SetValue(std::clamp(percent, 0, 100));
}

void CProgressMonitorPropPage::SetBatchBar(int percent)
{
    if (wxGauge* bar = m_batchBar.get())
        bar->SetValue(std::clamp(percent, 0, 100));
}

void CProgressMonitorPropPage::SetActionText(const std::wstring& text)
{
    SetLabelOf(m_actionText.get(), text);
}

void CProgressMonitorPropPage::SetOperationPercentText(const std::wstring& text)
{
    SetLabelOf(m_operationPercent.get(), text);
}

void CProgressMonitorPropPage::SetBatchPercentText(const std::wstring& text)
{
    SetLabelOf(m_batchPercent.get(), text);
}

qvx::CLogView* CProgressMonitorPropPage::LogView()
{
    return m_logView.get();
}

void CProgressMonitorPropPage::ClearLog()
{
    if (CLogOutput* log = m_logView.get())
        log->SetText(std::wstring());
}

// Works on the sheet passed in and on the main window's close command, whereas
// EnableCancelControls deals with the page's own sheet and leaves the main window alone.
void CProgressMonitorPropPage::EnableSheetCancel(bool enable, wxWindow* sheet)
{
    EnableCloseCommands(sheet, enable);
    SetSheetCancelText(sheet, SheetCancelText(enable));
}

std::wstring CProgressMonitorPropPage::SheetCancelText(bool enable)
{
    return env::TranslateText(enable ? L"Cancel" : L"Stop", L"ProgressMonitorPropPage", 459);
}

void CProgressMonitorPropPage::EnableCloseCommands(wxWindow* sheet, bool enable)
{
    EnableCloseCommand(sheet, enable);
    // The program's main window, when it is not the sheet itself.
    if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; main && main != sheet)
        EnableCloseCommand(main, enable);
}

void CProgressMonitorPropPage::SetSheetCancelText(wxWindow* sheet, const std::wstring& text)
{
    if (sheet)
        if (wxWindow* cancel = sheet->FindWindow(mfcx::sheetid::kCancel))
            cancel->SetLabel(text);
}

void CProgressMonitorPropPage::EnableCancelControls(bool enable)
{
    mfcx::CXPropSheet* sheet = GetSheet();
    if (!sheet)
        return;
    if (wxWindow* cancel = sheet->FindWindow(mfcx::sheetid::kCancel))
        cancel->Enable(enable);
    sheet->EnableCloseButton(enable);
}

void CProgressMonitorPropPage::ShowSheetClose(const std::wstring& text)
{
    mfcx::CXPropSheet* sheet = GetSheet();
    if (!sheet)
        return;
    if (wxWindow* cancel = sheet->FindWindow(mfcx::sheetid::kCancel)) {
        cancel->SetLabel(text);
        // The button may be hidden or disabled from the time of the work; both are undone so that
        // the user can close the sheet.
        cancel->Show();
        cancel->Enable();
    }
    sheet->EnableCloseButton(true);
}

void CProgressMonitorPropPage::PostNotification(const SProgressNotification& notification)
{
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // QueueEvent takes ownership of the event and delivers it later from the event loop, not
    // inside this call. Without a live main window the notification is dropped.
    if (main && !main->IsBeingDeleted())
        main->GetEventHandler()->QueueEvent(
            new CProgressNotificationEvent(EVT_QVXUI_PROGRESS_NOTIFICATION, notification));
}

void CProgressMonitorPropPage::PumpMessages()
{
    // The flag stops a nested pump when a handled event reports progress again.
    if (m_pumping || !wxTheApp || !GetPanel())
        return;
    m_pumping = true;
    // The condition sets no time limit, unlike the 10 milliseconds in the dialog.
    detail::DispatchPendingEvents(GetPanel(), [] { return true; });
    m_pumping = false;
}

qvx::CProgressMonitor::CQuestion::Answer CProgressMonitorPropPage::Ask(const std::wstring& message, Buttons buttons)
{
    return detail::AskInMessageBox(GetPanel(), message, buttons);
}

} // namespace qvxui
