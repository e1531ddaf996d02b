// How a raster importer's working page runs its work, without its windows:
// the work runs on the user-interface thread once the page has been shown,
// with every wizard button disabled, the windows' Close greyed and Cancel
// reading "Stop"; Stop only asks the monitor to cancel, and the work ends at
// its next checked step. A failure of the program's exception family that
// leaves the work enables Back and goes to the monitor, which logs it (and
// asks, with ask-on-problem set); a cancel ends as the monitor's
// cancellation. Afterwards Close is enabled again and Cancel reads "Close"
// with the bottom line "Press 'Close' to close this wizard" when the batch
// was abandoned, else "Cancel". Every run starts from a reset monitor.
//
// The page (rasui/Manage_WizPage_Progress.h) is the monitor and carries out
// the window steps; tests give both as fakes.
#pragma once

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rasui {

class CWorkPageRun {
public:
    // The window steps of a run.
    class CWindows {
    public:
        virtual void SetLogViewTabStops(const std::vector<int>& twips) = 0;
        // The wizard buttons (Back 1, Next 2, Finish 4), posted to the sheet.
        virtual void PostWizardButtons(uint32_t flags) = 0;
        // The Close command of the sheet and of the main window.
        virtual void EnableCloseCommands(bool enable) = 0;
        virtual void SetCancelText(const std::wstring& text) = 0;
        virtual void SetBottomLine(const std::wstring& text) = 0;
        virtual void EnableCancelButton(bool enable) = 0;
        // Asks the sheet to close (which ends the program).
        virtual void PostSheetClose() = 0;
        // The error dialog for a problem, in question mode when ask is set;
        // its end code (IDYES 6 for Yes).
        virtual int ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail) = 0;

    protected:
        ~CWindows() = default;
    };

    static constexpr int kIdYes = 6;
    // One tab stop of the log view (its lines are a time, a tab and the text).
    static constexpr int kLogTabStopTwips = 1200;

    CWorkPageRun(qvx::CProgressMonitor& monitor, CWindows& windows) : m_monitor(monitor), m_windows(windows) {}

    // The whole run around the work (the page's start message).
    void Run(const std::function<void()>& work);
    bool IsRunning() const { return m_running; }
    // Cancel or Stop: during the work a cancel request and false (the sheet
    // stays); otherwise true.
    bool QueryCancel();
    // Finish closes the sheet; the toolkit's own finish is refused (false).
    bool WizardFinish();
    // The monitor's question after a problem: true (go on) only for Yes.
    bool AskAttemptRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail);

private:
    void ShowFinishedState();

    qvx::CProgressMonitor& m_monitor;
    CWindows& m_windows;
    bool m_running = false;
};

} // namespace rasui
