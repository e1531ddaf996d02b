#include <rasui/WorkPageRun.h>

#include <env/ConversionGuard.h>
#include <mfcx/PropSheetState.h>

namespace rasui {
namespace {

const wchar_t* const kWorkPageUnit = L"Manage_WizPage_Progress.cpp";
constexpr int kWorkGuardLine = 131;
constexpr int kStopTextLine = 118;
constexpr int kCloseTextLine = 152;
constexpr int kPressCloseTextLine = 153;
constexpr int kCancelTextLine = 157;

} // namespace

void CWorkPageRun::Run(const std::function<void()>& work)
{
    m_windows.SetLogViewTabStops({kLogTabStopTwips});
    m_monitor.Reset();
    m_running = true;
    m_windows.PostWizardButtons(0);
    m_windows.EnableCloseCommands(false);
    m_windows.SetCancelText(env::TranslateText(L"Stop", kWorkPageUnit, kStopTextLine));

    // Whatever leaves the work beyond the handler below (a processor fault
    // on its way to the program's handler) still finds the windows usable.
    struct SFinishOnUnwind {
        CWorkPageRun& run;
        ~SFinishOnUnwind()
        {
            if (run.m_running)
                run.ShowFinishedState();
        }
    } finishOnUnwind{*this};

    try {
        env::Guarded(kWorkPageUnit, kWorkGuardLine, [&] {
            if (work)
                work();
        });
    } catch (const env::CExceptionBase& e) {
        m_windows.PostWizardButtons(mfcx::kWizardBack);
        // No further operations of the page follow.
        m_monitor.HandleException(e, false);
    }
    ShowFinishedState();
}

void CWorkPageRun::ShowFinishedState()
{
    m_windows.EnableCloseCommands(true);
    if (m_monitor.IsAborted()) {
        m_windows.SetCancelText(env::TranslateText(L"Close", kWorkPageUnit, kCloseTextLine));
        m_windows.SetBottomLine(
            env::TranslateText(L"Press 'Close' to close this wizard", kWorkPageUnit, kPressCloseTextLine));
    } else {
        m_windows.SetCancelText(env::TranslateText(L"Cancel", kWorkPageUnit, kCancelTextLine));
    }
    m_running = false;
    // A cancel request disabled it during the work.
    m_windows.EnableCancelButton(true);
}

bool CWorkPageRun::QueryCancel()
{
    if (!m_running)
        return true;
    m_monitor.RequestCancel();
    return false;
}

bool CWorkPageRun::WizardFinish()
{
    m_windows.PostSheetClose();
    return false;
}

bool CWorkPageRun::AskAttemptRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    return m_windows.ShowProblem(more, e, trail) == kIdYes;
}

} // namespace rasui
