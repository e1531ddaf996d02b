// What every importer's working page does around its work, apart from its
// windows: once the page is shown it posts itself the start; the work runs
// on the user-interface thread from a reset monitor, with every wizard
// button disabled, the Close commands greyed and Cancel reading "Stop";
// Stop (or any close request) during the work only asks the monitor to
// cancel and keeps the sheet, and the work ends at its next checked step;
// before and after the work Cancel lets the sheet go; Finish closes the
// sheet itself. The monitor's question after a failure is the page's error
// dialog, and only Yes goes on.
//
// The pages keep their own steps and texts: which tab stops their log
// view has, what the Cancel button reads afterwards, how failures leaving
// the work are handled. Header only, so that the headless raster page run
// (rasui/WorkPageRun.h) builds on it without the windows.
#pragma once

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mfcx {

class CWorkPageRun {
public:
    // The window steps of a run.
    class CWindows {
    public:
        // Queues the page's start message to its own window.
        virtual void PostStartWork() {}
        virtual void SetLogViewTabStops(const std::vector<int>& twips) = 0;
        // The wizard buttons (Back 1, Next 2, Finish 4), posted to the sheet.
        virtual void PostWizardButtons(uint32_t flags) = 0;
        // The Close command of the sheet and of the main window.
        virtual void EnableCloseCommands(bool enable) = 0;
        virtual void SetCancelText(const std::wstring& text) = 0;
        virtual void EnableCancelButton(bool enable) = 0;
        // Asks the sheet to close.
        virtual void PostSheetClose() = 0;
        // The error dialog for a problem, in question mode when ask is set;
        // its end code (IDYES 6 for Yes).
        virtual int ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail) = 0;

    protected:
        ~CWindows() = default;
    };

    static constexpr int kIdYes = 6;

    CWorkPageRun(qvx::CProgressMonitor& monitor, CWindows& windows) : m_monitor(monitor), m_windows(windows) {}

    // The page's activation as its base answered it: when the page was
    // shown, its work is posted to start after the activation.
    bool Activated(bool shown)
    {
        if (shown)
            m_windows.PostStartWork();
        return shown;
    }

    // The start of the work: the log view's tab stops, a reset monitor, no
    // wizard button, Close greyed and Cancel reading stopText.
    void BeginWork(const std::vector<int>& tabStops, const std::wstring& stopText)
    {
        m_windows.SetLogViewTabStops(tabStops);
        m_monitor.Reset();
        m_running = true;
        m_windows.PostWizardButtons(0);
        m_windows.EnableCloseCommands(false);
        m_windows.SetCancelText(stopText);
    }

    // The end of the work: Close enabled, Cancel reading cancelText and
    // enabled again (a cancel request disabled it).
    void EndWork(const std::wstring& cancelText)
    {
        m_windows.EnableCloseCommands(true);
        m_windows.SetCancelText(cancelText);
        m_running = false;
        m_windows.EnableCancelButton(true);
    }

    bool IsRunning() const { return m_running; }

    // Cancel, Stop or a close request: during the work a cancel request and
    // false (the sheet stays); otherwise true.
    bool QueryCancel()
    {
        if (!m_running)
            return true;
        m_monitor.RequestCancel();
        return false;
    }

    // Finish closes the sheet; the toolkit's own finish is refused (false).
    bool WizardFinish()
    {
        m_windows.PostSheetClose();
        return false;
    }

    // The monitor's question after a problem: true (go on) only for Yes.
    bool AskAttemptRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail)
    {
        return m_windows.ShowProblem(more, e, trail) == kIdYes;
    }

    qvx::CProgressMonitor& GetMonitor() const { return m_monitor; }
    CWindows& GetWindows() const { return m_windows; }

private:
    qvx::CProgressMonitor& m_monitor;
    CWindows& m_windows;
    bool m_running = false;
};

} // namespace mfcx
