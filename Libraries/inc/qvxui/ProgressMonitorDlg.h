// A small modeless window that is the batch's progress monitor, for work
// that runs on the user-interface thread while the window behind waits (the
// rebuild of a store's directory). It shows the same controls as the
// progress page (qvxui/ProgressMonitorPropPage.h, the same control ids), of
// which its template holds any subset: bars for the operation and the batch,
// the action text, the two percentages, the log view (the monitor's
// destination 0, and 2 with the debug switch "Log Technical") and Cancel.
//
// While the window exists its owner is disabled (and enabled again when it
// goes, also when the window could not be made); a disabled owner is left
// alone. Every progress display lets the toolkit handle what is pending for
// at most 10 ms, so Cancel stays live: before Finish it asks the monitor to
// cancel (the running operation stops at its next check), after Finish it
// closes the window. The frame's Close follows Cancel; a template without
// Cancel has it greyed. Finish shows "Finished" or "Cancelled", full bars
// and "Close", and waits for the user while the window is shown; the
// destructor of a window still shown runs it.
//
// The C++ object owns the window: DestroyWindow ends the window (its
// controls go, it is hidden and leaves its owner) and the object's own end
// frees what is left, so the object may live on the caller's stack. One
// window per object.
#pragma once

#include <mfcx/DialogZOrder.h>
#include <mfcx/XDialog.h>
#include <mfcx/XRichEditCtrl.h>
#include <qvx/Logger.h>
#include <qvx/ProgressMonitor.h>

#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxButton;
class wxGauge;
class wxStaticText;

namespace qvxui {

// One template of the progress window: its client size and controls in
// dialog units. The control ids say what each is (qvxui/ProgressMonitorPropPage.h:
// kLogViewId, the bars, the texts; 2 Cancel); any other id is a label
// showing its text.
struct SProgressDlgTemplate {
    struct SControl {
        int id = 0;
        int x = 0, y = 0, cx = 0, cy = 0;
        std::wstring text;
    };
    int cx = 0, cy = 0;
    std::vector<SControl> controls;
};

class CProgressMonitorDlg : public mfcx::CXDialog,
                            public qvx::CProgressMonitor,
                            protected qvx::CProgressMonitor::CQuestion {
public:
    static constexpr int kCancelId = 2;

    // The log view: a plain rich-edit control that is a log destination.
    class CLogOutput : public mfcx::CXRichEditCtrl, public qvx::CLogger::CDestination {
    public:
        // The text as the last line, the view kept at the end.
        void Write(const std::wstring& text) override;
    };

    // The program's templates by number; register them at start-up.
    static void RegisterTemplate(uint32_t number, SProgressDlgTemplate layout);
    static void RemoveTemplate(uint32_t number);

    CProgressMonitorDlg();
    ~CProgressMonitorDlg() override;

    // Makes the window from the template over the parent (none: the main
    // window) with the caption (none: the template's); false when it could
    // not be made, the owner then enabled again. Show it afterwards.
    bool Create(uint32_t templateNumber, const std::wstring& caption, wxWindow* parent);
    // Ends the window: the owner is enabled (and activated when this
    // window was the active one), the log view leaves the monitor.
    void DestroyWindow();
    bool WindowExists() const;

    // The final state: full bars unless abandoned, "Close", "Finished" or
    // "Cancelled"; waits for the user to close a shown window with Cancel.
    void Finish();
    bool IsFinished() const { return m_finished; }

    // Hidden, nothing is written into the log view.
    void SetLogHidden(bool hidden);
    bool IsLogHidden() const { return m_logHidden; }

    // The window this one disabled, none when it disabled nothing.
    wxWindow* GetDisabledOwner() const { return m_disabledOwner.get(); }
    CLogOutput* GetLogView() const { return m_logView.get(); }
    wxGauge* GetOperationBar() const { return m_operationBar.get(); }
    wxGauge* GetBatchBar() const { return m_batchBar.get(); }
    wxStaticText* GetActionText() const { return m_actionText.get(); }
    wxStaticText* GetOperationPercent() const { return m_operationPercent.get(); }
    wxStaticText* GetBatchPercent() const { return m_batchPercent.get(); }
    wxButton* GetCancelButton() const { return m_cancel.get(); }

    // The clock of the event pump in milliseconds (tests give their own).
    void SetPumpClock(std::function<uint64_t()> clock) { m_clock = std::move(clock); }

    // The monitor's displays.
    void EnableCancel(bool enable) override;
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override;
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override;

    bool OnInitDialog() override;

protected:
    // Cancel, Escape and the frame's Close.
    virtual void OnCancel();
    void CreateControls() override;
    bool TryBefore(wxEvent& event) override;
    Answer Ask(const std::wstring& message, Buttons buttons) override;

private:
    wxWindow* ChooseOwner(wxWindow* parent) const;
    void DisableOwnerOf(wxWindow* owner);
    void EnableDisabledOwner();
    void BindControls();
    void OnWindowGone();
    void PumpMessages();
    void OnCloseEvent(wxCloseEvent& event);

    wxWeakRef<CLogOutput> m_logView;
    wxWeakRef<wxGauge> m_operationBar;
    wxWeakRef<wxGauge> m_batchBar;
    wxWeakRef<wxStaticText> m_actionText;
    wxWeakRef<wxStaticText> m_operationPercent;
    wxWeakRef<wxStaticText> m_batchPercent;
    wxWeakRef<wxButton> m_cancel;
    wxWeakRef<wxWindow> m_disabledOwner;
    std::shared_ptr<mfcx::CDialogZOrder_ScopedDisableWindows> m_zOrderScope;
    bool m_finished = false;
    bool m_logHidden = false;
    bool m_windowGone = false;
    bool m_pumping = false;
    SProgressDlgTemplate m_layout;
    std::function<uint64_t()> m_clock;
};

} // namespace qvxui
