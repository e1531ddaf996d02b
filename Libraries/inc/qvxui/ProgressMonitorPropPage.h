// The wizard page on which an importer does its work: a property page that
// is also the batch's progress monitor. The monitor's displays drive two
// bars (the current operation and the whole batch), the action text, the two
// percent texts and a log view that is the monitor's own destination 0 (and
// 2, the technical messages, when the debug switch "Log Technical" is on).
// Every display lets the toolkit handle what is pending, one event at a
// time, while close requests for the page, its sheet and the main window are
// refused, so the window stays responsive and only Cancel can stop the work:
// it asks the monitor to cancel, and the running operation stops at its next
// check. At its end the page shows "Close" and "Finished" or "Cancelled".
//
// The monitor part is CProgressPageMonitor, which knows no window: it asks
// its window parts (bars, texts, log, the sheet's Cancel, the notification
// to the main window, the pump) through protected hooks, so tests can drive
// it with fakes. Derived pages make the controls with the ids below in
// CreateControls (the operation bar is the one they must have; the log view
// is made with CreateLogView) and start the work when they are activated.
#pragma once

#include <mfcx/XPropSheet.h>
#include <mfcx/XRichEditCtrl.h>
#include <qvx/LogView.h>
#include <qvx/ProgressMonitor.h>

#include <wx/event.h>
#include <wx/weakref.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxGauge;
class wxStaticText;

namespace qvxui {

// The page's controls.
constexpr int kLogViewId = 23379;
constexpr int kOperationBarId = 23380;
constexpr int kBatchBarId = 23381;
constexpr int kActionTextId = 23382;
constexpr int kOperationPercentId = 23383;
constexpr int kBatchPercentId = 23384;

// What the page tells the main window about its progress (mode 1: the
// operation percent at every display, mode 2: the batch percent at the start
// of each operation): the start record, a percent, the action text, the end.
struct SProgressNotification {
    enum class EKind { Start = 0, Percent = 1, Action = 2, Reset = 3 };
    EKind kind = EKind::Start;
    std::array<int32_t, 4> start{0, 0, 100, 10};
    int percent = 0;
    std::wstring action; // at most kMaxNotifiedAction characters
    bool operator==(const SProgressNotification&) const = default;
};
constexpr size_t kMaxNotifiedAction = 255;

// The notification as an event queued to the main window (no window of the
// programs handles it).
class CProgressNotificationEvent : public wxEvent {
public:
    CProgressNotificationEvent(wxEventType type, const SProgressNotification& notification)
        : wxEvent(0, type), m_notification(notification)
    {
    }
    const SProgressNotification& GetNotification() const { return m_notification; }
    wxEvent* Clone() const override { return new CProgressNotificationEvent(*this); }

private:
    SProgressNotification m_notification;
};
wxDECLARE_EVENT(EVT_QVXUI_PROGRESS_NOTIFICATION, CProgressNotificationEvent);

class CProgressPageMonitor : public qvx::CProgressMonitor {
public:
    // 0 no notifications, 1 the operation percent, 2 the batch percent at
    // each operation's start.
    explicit CProgressPageMonitor(int notificationMode);
    ~CProgressPageMonitor() override;

    // Detached, the log view is none of the monitor's destinations; attached
    // (and while it exists) it is destination 0, and 2 with "Log Technical".
    void SetLogDetached(bool detached);
    bool IsLogDetached() const { return m_logDetached; }
    bool IsFinished() const { return m_finished; }
    bool NotificationsStarted() const { return m_notificationsStarted; }
    int GetNotificationMode() const { return m_notificationMode; }

    // Shows the final state once: the sheet's Cancel becomes an enabled
    // "Close" and the action text that of ShowEndAction.
    void Finish();
    // The action text of a run that ended, in place of its last step's:
    // "Cancelled" (the batch was aborted) or "Finished".
    void ShowEndAction();

    void EnableCancel(bool enable) override;
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override;
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override;
    void Reset() override;

    // "42%" in the user's locale.
    static std::wstring PercentText(int percent);

protected:
    // The window parts. The page window exists (its controls may still be
    // missing: each part does nothing then).
    virtual bool PageWindowExists() const = 0;
    virtual void SetOperationBar(int percent) = 0;
    virtual void SetBatchBar(int percent) = 0;
    virtual void SetActionText(const std::wstring& text) = 0;
    virtual void SetOperationPercentText(const std::wstring& text) = 0;
    virtual void SetBatchPercentText(const std::wstring& text) = 0;
    // The log view, none when the page has none (or no window).
    virtual qvx::CLogView* LogView() = 0;
    virtual void ClearLog() = 0;
    // The sheet's Cancel button and the window's close box, as the
    // monitor's cancel state says.
    virtual void EnableCancelControls(bool enable) = 0;
    virtual void ShowSheetClose(const std::wstring& text) = 0;
    virtual void PostNotification(const SProgressNotification& notification) = 0;
    // Handles what is pending, refusing close requests.
    virtual void PumpMessages() = 0;

    // The window went: the log view leaves the destinations and a started
    // notification run is ended.
    void OnWindowGone();

private:
    void Notify(SProgressNotification::EKind kind, int percent = 0, const std::wstring& action = {});
    void EndNotifications();

    int m_notificationMode;
    bool m_finished = false;
    bool m_logDetached = false;
    bool m_notificationsStarted = false;
    std::wstring m_lastSentAction;
    std::unique_ptr<qvx::CLogViewDestination> m_logDestination;
};

class CProgressMonitorPropPage : public mfcx::CXPropPage,
                                 public CProgressPageMonitor,
                                 protected qvx::CProgressMonitor::CQuestion {
public:
    // While work runs (enable false) the close command of the sheet and of
    // the program's main window is greyed and the sheet's Cancel button
    // reads "Stop"; afterwards (enable true) both close commands are back
    // and the button reads "Cancel". The raster pages make the same switch
    // through the two steps below.
    static void EnableSheetCancel(bool enable, wxWindow* sheet);
    static void EnableCloseCommands(wxWindow* sheet, bool enable);
    static void SetSheetCancelText(wxWindow* sheet, const std::wstring& text);
    // What the button reads in the two states: "Cancel" (enable) or "Stop".
    static std::wstring SheetCancelText(bool enable);

    // The log view of the page: a plain rich-edit control the monitor writes to.
    class CLogOutput : public mfcx::CXRichEditCtrl, public qvx::CLogView {
    public:
        CLogOutput() = default;
        void AddLogLine(const std::wstring& text) override { AddLine(text); }
    };

    CProgressMonitorPropPage(const mfcx::SAnchorRow* anchors, int rowCount, uint32_t templateId,
                             const wchar_t* caption, bool sheetDefaultButton, int notificationMode);
    ~CProgressMonitorPropPage() override;

    // Tab stops of the log view, in twips (at most 32).
    void SetLogTabStops(const std::vector<int>& twips);

    bool OnInitDialog() override;
    // Cancel during the work asks the monitor to cancel and keeps the sheet;
    // once finished the sheet may go.
    bool OnQueryCancel() override;

    CLogOutput* GetLogView() const { return m_logView.get(); }
    wxGauge* GetOperationBar() const { return m_operationBar.get(); }
    wxGauge* GetBatchBar() const { return m_batchBar.get(); }
    wxStaticText* GetActionText() const { return m_actionText.get(); }
    wxStaticText* GetOperationPercent() const { return m_operationPercent.get(); }
    wxStaticText* GetBatchPercent() const { return m_batchPercent.get(); }
    // Whether a display is letting the toolkit handle its events now.
    bool IsPumping() const { return m_pumping; }

protected:
    // Makes the log view (id kLogViewId) on the page; for CreateControls.
    CLogOutput* CreateLogView(const wxPoint& position, const wxSize& size);
    bool WindowProc(wxEvent& event) override;

    bool PageWindowExists() const override;
    void SetOperationBar(int percent) override;
    void SetBatchBar(int percent) override;
    void SetActionText(const std::wstring& text) override;
    void SetOperationPercentText(const std::wstring& text) override;
    void SetBatchPercentText(const std::wstring& text) override;
    qvx::CLogView* LogView() override;
    void ClearLog() override;
    void EnableCancelControls(bool enable) override;
    void ShowSheetClose(const std::wstring& text) override;
    void PostNotification(const SProgressNotification& notification) override;
    void PumpMessages() override;
    // The monitor's questions, in a message box owned by the page's window.
    Answer Ask(const std::wstring& message, Buttons buttons) override;

private:
    void BindControls();
    void DestroyPageWindow();

    wxWeakRef<CLogOutput> m_logView;
    wxWeakRef<wxGauge> m_operationBar;
    wxWeakRef<wxGauge> m_batchBar;
    wxWeakRef<wxStaticText> m_actionText;
    wxWeakRef<wxStaticText> m_operationPercent;
    wxWeakRef<wxStaticText> m_batchPercent;
    bool m_pumping = false;
};

} // namespace qvxui
