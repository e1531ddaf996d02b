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
    m_run.BeginWork({kLogTabStopTwips}, env::TranslateText(L"Stop", kWorkPageUnit, kStopTextLine));

    // Whatever leaves the work beyond the handler below (a processor fault
    // on its way to the program's handler) still finds the windows usable.
    struct SFinishOnUnwind {
        CWorkPageRun& run;
        ~SFinishOnUnwind()
        {
            if (run.IsRunning())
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
    if (m_monitor.IsAborted()) {
        m_windows.SetBottomLine(
            env::TranslateText(L"Press 'Close' to close this wizard", kWorkPageUnit, kPressCloseTextLine));
        m_run.EndWork(env::TranslateText(L"Close", kWorkPageUnit, kCloseTextLine));
    } else {
        m_run.EndWork(env::TranslateText(L"Cancel", kWorkPageUnit, kCancelTextLine));
    }
}

} // namespace rasui
