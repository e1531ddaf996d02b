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
// What every working page does alike is mfcx::CWorkPageRun's; this adds
// the raster pages' handler, Back after a failure and their texts. The page
// (rasui/Manage_WizPage_Progress.h) is the monitor and carries out the
// window steps; tests give both as fakes.
#pragma once

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>
#include <mfcx/WorkPageRun.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rasui {

class CWorkPageRun {
public:
    // The window steps of a run: the common ones and the bottom line.
    class CWindows : public mfcx::CWorkPageRun::CWindows {
    public:
        virtual void SetBottomLine(const std::wstring& text) = 0;

    protected:
        ~CWindows() = default;
    };

    static constexpr int kIdYes = 6;
    // One tab stop of the log view (its lines are a time, a tab and the text).
    static constexpr int kLogTabStopTwips = 1200;

    CWorkPageRun(qvx::CProgressMonitor& monitor, CWindows& windows)
        : m_monitor(monitor), m_windows(windows), m_run(monitor, windows)
    {
    }

    // The whole run around the work (the page's start message).
    void Run(const std::function<void()>& work);
    bool IsRunning() const { return m_run.IsRunning(); }
    // The page's activation, Cancel or Stop, Finish and the monitor's
    // question, as every working page answers them.
    bool Activated(bool shown) { return m_run.Activated(shown); }
    bool QueryCancel() { return m_run.QueryCancel(); }
    bool WizardFinish() { return m_run.WizardFinish(); }
    bool AskAttemptRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail)
    {
        return m_run.AskAttemptRemaining(more, e, trail);
    }

private:
    void ShowFinishedState();

    qvx::CProgressMonitor& m_monitor;
    CWindows& m_windows;
    mfcx::CWorkPageRun m_run;
};

} // namespace rasui
