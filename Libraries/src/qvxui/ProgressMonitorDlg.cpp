/*
 * Shows the progress of running work in a dialog with bars, texts, a log view and a Cancel button,
 * built from a registered layout. The work calls ShowProgress, which updates the controls and lets
 * pending events through for a moment, so that clicks on Cancel arrive. Create disables the owner
 * and DestroyWindow enables it again. Finish turns Cancel into Close and waits for the user. The
 * window may end before the object does, which is why so many steps ask WindowExists first.
 */
#include <qvxui/ProgressMonitorDlg.h>

#include "ProgressPump.h"

#include <mfcx/DialogZOrderBlock.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfilePrivateDebug.h>
#include <qvxui/DisableMainWindowClose.h>
#include <qvxui/ProgressMonitorPropPage.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace qvxui {
namespace {

constexpr wchar_t kProgressDlgUnit[] = L"ProgressMonitorDlg";
constexpr int kDlgCloseTextLine = 402;
constexpr int kDlgCancelledTextLine = 409;
constexpr int kDlgFinishedTextLine = 411;
constexpr int kDlgCancelTextLine = 120;
// The log view's destinations: the work's messages and the technical ones.
constexpr int kDlgViewDestination = 0;
constexpr int kDlgTechnicalDestination = 2;
// A display lets the toolkit handle what is pending for at most this long.
constexpr uint64_t kPumpMilliseconds = 10;

std::map<uint32_t, SProgressDlgTemplate>& ProgressDlgTemplates()
{
    static std::map<uint32_t, SProgressDlgTemplate> templates;
    return templates;
}

uint64_t SteadyMilliseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void SetDlgLabel(wxStaticText* text, const std::wstring& value)
{
    if (text && text->GetLabel() != value)
        text->SetLabel(value);
}

wxWindow* MainWindow()
{
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return main && !main->IsBeingDeleted() ? main : nullptr;
}

} // namespace

void CProgressMonitorDlg::CLogOutput::Write(const std::wstring& text)
{
    if (!GetHandle() || IsBeingDeleted())
        return;
    // The user can move the insertion point in a read-only view, so it goes back to the end before
    // text is added.
    SetInsertionPointEnd();
    WriteText(wxString(text) + "\n");
    ShowPosition(GetLastPosition());
}

void CProgressMonitorDlg::RegisterTemplate(uint32_t number, SProgressDlgTemplate layout)
{
    ProgressDlgTemplates()[number] = std::move(layout);
}

void CProgressMonitorDlg::RemoveTemplate(uint32_t number)
{
    ProgressDlgTemplates().erase(number);
}

CProgressMonitorDlg::CProgressMonitorDlg() : m_clock(SteadyMilliseconds)
{
    SetQuestion(this);
}

// Finish can wait here until the user closes the window. DestroyWindow has then run already, and
// the second call returns at once.
CProgressMonitorDlg::~CProgressMonitorDlg()
{
    if (WindowExists()) {
        if (!m_finished)
            Finish();
        DestroyWindow();
    }
    OnWindowGone();
    SetQuestion(nullptr);
}

// The window is just hidden by DestroyWindow and keeps its handle, so m_windowGone is needed as
// well.
bool CProgressMonitorDlg::WindowExists() const
{
    return GetHandle() && !m_windowGone && !IsBeingDeleted();
}

wxWindow* CProgressMonitorDlg::ChooseOwner(wxWindow* parent) const
{
    // The z-order, when a program turns it on, puts the window over the
    // topmost open dialog rather than over the main window.
    wxWindow* main = MainWindow();
    if (mfcx::IsDialogZOrderEnabled() && (!parent || wxGetTopLevelParent(parent) == main))
        if (wxWindow* topmost = mfcx::CDialogZOrder::GetInnermostDialog())
            return topmost;
    return parent;
}

void CProgressMonitorDlg::DisableOwnerOf(wxWindow* owner)
{
    // The owner's top-level window as far as the enabled parents reach; the
    // main window when there is no owner. A window that is disabled already
    // is left alone, and nothing is enabled for it later.
    wxWindow* window = owner;
    // Climbs from a control to its panel and on to the frame, but stops below a parent that is
    // disabled.
    while (window && window->GetParent() && window->GetParent()->IsEnabled())
        window = window->GetParent();
    if (!owner)
        window = MainWindow();
    if (window && window->IsEnabled()) {
        m_disabledOwner = window;
        window->Disable();
    }
}

void CProgressMonitorDlg::EnableDisabledOwner()
{
    if (wxWindow* owner = m_disabledOwner.get(); owner && !owner->IsBeingDeleted())
        owner->Enable();
    m_disabledOwner = nullptr;
}

bool CProgressMonitorDlg::Create(uint32_t templateNumber, const std::wstring& caption, wxWindow* parent)
{
    // One object makes one window: a further call is refused once there is a handle, also after
    // DestroyWindow.
    if (GetHandle())
        return false;
    wxWindow* owner = ChooseOwner(parent);
    DisableOwnerOf(owner);
    m_zOrderScope = std::make_shared<mfcx::CDialogZOrder_ScopedDisableWindows>(this, owner);

    const auto found = ProgressDlgTemplates().find(templateNumber);
    bool made = false;
    if (found != ProgressDlgTemplates().end()) {
        // Copied before the window is created, because CreateControls reads m_layout.
        m_layout = found->second;
        // The template's controls and size come with CreateControls.
        made = CXDialog::Create(owner, caption, wxSize(1, 1));
    }
    if (!made) {
        m_zOrderScope.reset();
        // Read first, as EnableDisabledOwner clears the member. This branch undoes the steps taken
        // before the failed creation.
        wxWindow* disabled = m_disabledOwner.get();
        EnableDisabledOwner();
        if (disabled)
            disabled->Raise();
        return false;
    }
    if (!caption.empty())
        SetTitle(caption);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressMonitorDlg::OnCloseEvent, this);
    EnableCloseCommand(this, m_cancel.get() != nullptr);
    InitDialog();
    return true;
}

void CProgressMonitorDlg::CreateControls()
{
    SetClientSize(ConvertDialogToPixels(wxSize(m_layout.cx, m_layout.cy)));
    for (const SProgressDlgTemplate::SControl& c : m_layout.controls) {
        const wxPoint at = ConvertDialogToPixels(wxPoint(c.x, c.y));
        const wxSize size = ConvertDialogToPixels(wxSize(c.cx, c.cy));
        switch (c.id) {
        case kLogViewId: {
            auto* log = new CLogOutput;
            // A view that was not created has no parent to delete it, so it is deleted here; the
            // dialog owns the other controls.
            if (!log->Create(this, kLogViewId, at, size, wxTE_READONLY))
                delete log;
            break;
        }
        case kOperationBarId:
        case kBatchBarId:
            new wxGauge(this, c.id, 100, at, size);
            break;
        case kCancelId:
            new wxButton(this, kCancelId,
                         c.text.empty() ? env::TranslateText(L"Cancel", kProgressDlgUnit, kDlgCancelTextLine) : c.text,
                         at, size);
            break;
        case kOperationPercentId:
        case kBatchPercentId:
            new wxStaticText(this, c.id, c.text, at, size, wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
            break;
        default:
            new wxStaticText(this, c.id == kActionTextId ? kActionTextId : wxID_STATIC, c.text, at, size,
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
            break;
        }
    }
    BindControls();
}

// A control absent from the layout gives null here, which is why the other methods test these
// pointers before use.
void CProgressMonitorDlg::BindControls()
{
    m_logView = dynamic_cast<CLogOutput*>(FindWindow(kLogViewId));
    m_operationBar = dynamic_cast<wxGauge*>(FindWindow(kOperationBarId));
    m_batchBar = dynamic_cast<wxGauge*>(FindWindow(kBatchBarId));
    m_actionText = dynamic_cast<wxStaticText*>(FindWindow(kActionTextId));
    m_operationPercent = dynamic_cast<wxStaticText*>(FindWindow(kOperationPercentId));
    m_batchPercent = dynamic_cast<wxStaticText*>(FindWindow(kBatchPercentId));
    m_cancel = dynamic_cast<wxButton*>(FindWindow(kCancelId));
}

bool CProgressMonitorDlg::OnInitDialog()
{
    CXDialog::OnInitDialog();
    for (wxGauge* bar : {m_operationBar.get(), m_batchBar.get()})
        if (bar) {
            bar->SetRange(100);
            bar->SetValue(0);
        }
    if (CLogOutput* log = m_logView.get())
        log->SetBackgroundSysColor(wxSYS_COLOUR_BTNFACE);
    // Applied again now that the log view exists: an earlier SetLogHidden(false) could store just
    // the flag.
    SetLogHidden(m_logHidden);
    CentreOnParent();
    return true;
}

void CProgressMonitorDlg::SetLogHidden(bool hidden)
{
    m_logHidden = hidden;
    if (hidden) {
        RemoveDestination(kDlgViewDestination);
        RemoveDestination(kDlgTechnicalDestination);
        return;
    }
    CLogOutput* log = WindowExists() ? m_logView.get() : nullptr;
    if (!log)
        return;
    SetDestination(kDlgViewDestination, log);
    // Written back, so that the switch shows in the settings.
    if (qvx::CProfilePrivateDebug().GetBool(L"Log Technical", false, true))
        SetDestination(kDlgTechnicalDestination, log);
}

void CProgressMonitorDlg::ShowProgress(int percent, int overallPercent, const std::wstring& action)
{
    if (!WindowExists())
        return;
    if (wxGauge* bar = m_operationBar.get())
        bar->SetValue(std::clamp(percent, 0, 100));
    SetDlgLabel(m_actionText.get(), action);
    if (wxGauge* bar = m_batchBar.get())
        bar->SetValue(std::clamp(overallPercent, 0, 100));
    SetDlgLabel(m_batchPercent.get(), qvx::FormatIntegerForLocale(overallPercent) + L"%");
    SetDlgLabel(m_operationPercent.get(), qvx::FormatIntegerForLocale(percent) + L"%");
    PumpMessages();
}

void CProgressMonitorDlg::PumpMessages()
{
    // An event handled below may report progress itself; the flag stops that call from pumping
    // again inside the first.
    if (m_pumping || !WindowExists())
        return;
    m_pumping = true;
    const uint64_t start = m_clock();
    // With a start at 1000, dispatch may go on up to 1010 and stops from 1011. The window is
    // tested too, because a handled event may have closed it.
    detail::DispatchPendingEvents(m_disabledOwner.get(), [this, start] {
        return WindowExists() && m_clock() - start <= kPumpMilliseconds;
    });
    m_pumping = false;
}

void CProgressMonitorDlg::LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    qvx::CProgressMonitor::LogProblem(e, trail);
    CLogOutput* log = WindowExists() && !m_logHidden ? m_logView.get() : nullptr;
    if (!log)
        return;
    log->Write(L"Problem: " + e.GetProblem());
    for (const env::CContextTrailEntry& entry : trail)
        log->Write(L"\t" + env::FormatContextEntry(entry));
}

void CProgressMonitorDlg::EnableCancel(bool enable)
{
    qvx::CProgressMonitor::EnableCancel(enable);
    wxButton* cancel = m_cancel.get();
    // After Finish the button reads Close and has to stay usable, so just the base class gets the
    // new state.
    if (!WindowExists() || m_finished || !cancel)
        return;
    cancel->Enable(enable);
    EnableCloseCommand(this, enable);
}

qvx::CProgressMonitor::CQuestion::Answer CProgressMonitorDlg::Ask(const std::wstring& message, Buttons buttons)
{
    return detail::AskInMessageBox(WindowExists() ? this : nullptr, message, buttons);
}

// The same button serves twice. While work runs it asks for a cancel and the window stays; after
// Finish it closes the window.
void CProgressMonitorDlg::OnCancel()
{
    if (m_finished)
        DestroyWindow();
    else
        RequestCancel();
}

bool CProgressMonitorDlg::TryBefore(wxEvent& event)
{
    // Cancel is the dialog's own: it must not end the window the way the
    // dialog base ends a modal dialog.
    if (event.GetEventType() == wxEVT_BUTTON && event.GetId() == kCancelId && WindowExists()) {
        OnCancel();
        return true;
    }
    return CXDialog::TryBefore(event);
}

void CProgressMonitorDlg::OnCloseEvent(wxCloseEvent& event)
{
    // A close that cannot be vetoed goes on to the base class. An ordinary one is vetoed and
    // treated like the button, so the window is not destroyed while work still uses it.
    if (!event.CanVeto() || !WindowExists()) {
        event.Skip();
        return;
    }
    event.Veto();
    OnCancel();
}

void CProgressMonitorDlg::Finish()
{
    // Set before events are dispatched below, so that a click on Close reaches DestroyWindow
    // instead of asking for a cancel.
    m_finished = true;
    if (!WindowExists())
        return;
    if (!IsAborted())
        for (wxGauge* bar : {m_operationBar.get(), m_batchBar.get()})
            if (bar)
                bar->SetValue(100);
    if (wxButton* cancel = m_cancel.get()) {
        cancel->SetLabel(env::TranslateText(L"Close", kProgressDlgUnit, kDlgCloseTextLine));
        // EnableCancel may have disabled the button, and the wait below ends through it or the
        // close command.
        cancel->Show();
        cancel->Enable();
        EnableCloseCommand(this, true);
    }
    SetDlgLabel(m_actionText.get(), IsAborted()
                                        ? env::TranslateText(L"Cancelled", kProgressDlgUnit, kDlgCancelledTextLine)
                                        : env::TranslateText(L"Finished", kProgressDlgUnit, kDlgFinishedTextLine));
    // A shown window with Close stays until the user closes it.
    while (WindowExists() && IsShown() && m_cancel.get()) {
        detail::DispatchPendingEvents(m_disabledOwner.get(), [this] { return WindowExists(); });
        // The short sleep keeps the wait from using up a processor while no events come.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CProgressMonitorDlg::DestroyWindow()
{
    if (!WindowExists())
        return;
    // Parent and active state are read before anything changes them. The owner is enabled before
    // this window is hidden, so that it can take over the input.
    wxWindow* parent = GetParent();
    const bool active = IsActive();
    EnableDisabledOwner();
    if (active && parent)
        parent->Raise();
    // What the window's end does: the log view leaves the monitor, the
    // z-order scope ends; then the controls go and the hidden frame leaves
    // its owner, so that the owner's end never reaches this object.
    OnWindowGone();
    // From here WindowExists is false, and late calls from the work leave the window alone. The
    // object itself lives on; nothing here deletes it.
    m_windowGone = true;
    Hide();
    DestroyChildren();
    if (parent)
        parent->RemoveChild(this);
}

// Runs from DestroyWindow and again from the destructor, so repeating it must do no harm. It has
// to come before the controls are destroyed, or the monitor would keep a destination that points
// to a deleted view.
void CProgressMonitorDlg::OnWindowGone()
{
    RemoveDestination(kDlgViewDestination);
    RemoveDestination(kDlgTechnicalDestination);
    m_zOrderScope.reset();
}

} // namespace qvxui
