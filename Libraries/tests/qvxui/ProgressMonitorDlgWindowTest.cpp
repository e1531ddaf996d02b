/*
 * Drives real progress dialogs through whole batches and checks the bars, texts, log, the owner's
 * enabled state and how the window ends. With a display present, the fixture registers two
 * templates and a main frame, then RunBatch plays the working code while its hook inspects the
 * dialog or throws between steps. Where Finish or the destructor blocks until Close, a timer
 * object has to be running beforehand to make the click. The tests share the application's top
 * window and registry key, so TearDown takes both back.
 */
#include "../mfcx_ui/XvfbEnvironment.h"
#include "../qvx/RegistryFolder.h"
#include "CloseCommandSupport.h"

#include <qvxui/ProgressMonitorDlg.h>
#include <qvxui/ProgressMonitorPropPage.h>

#include <env/ContextScope.h>
#include <qvx/AppRegistry.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfilePrivateDebug.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <optional>

using namespace mfcx_ui_test;
using qvxui::CProgressMonitorDlg;
using qvxui::SProgressDlgTemplate;

namespace {

constexpr uint32_t kFullTemplate = 23400;
constexpr uint32_t kSmallTemplate = 23401;

// Each row gives id, x, y, width, height and text. The layout keeps 7 units free at the edges: the
// log view ends at 7 + 246 = 253 and Cancel at 203 + 50 = 253, both 260 - 7.
SProgressDlgTemplate FullTemplate()
{
    SProgressDlgTemplate t;
    t.cx = 260;
    t.cy = 160;
    t.controls = {{qvxui::kActionTextId, 7, 7, 246, 9, L""},
                  {qvxui::kOperationBarId, 7, 18, 210, 10, L""},
                  {qvxui::kOperationPercentId, 220, 18, 33, 9, L""},
                  {qvxui::kBatchBarId, 7, 32, 210, 10, L""},
                  {qvxui::kBatchPercentId, 220, 32, 33, 9, L""},
                  {qvxui::kLogViewId, 7, 48, 246, 85, L""},
                  {CProgressMonitorDlg::kCancelId, 203, 139, 50, 14, L""}};
    return t;
}

// Has no log view, batch bar, percent texts or Cancel, so Finish has no button to wait for.
SProgressDlgTemplate SmallTemplate()
{
    SProgressDlgTemplate t;
    t.cx = 200;
    t.cy = 36;
    t.controls = {{qvxui::kActionTextId, 7, 7, 186, 9, L""}, {qvxui::kOperationBarId, 7, 19, 186, 10, L""}};
    return t;
}

// Acts on the running dialog from the event loop, as the user would.
class CUserAction : public wxTimer {
public:
    // The timer repeats every 60 ms, so it also fires inside the event loop in which Finish waits.
    explicit CUserAction(std::function<bool()> act) : m_act(std::move(act)) { Start(60); }
    void Notify() override
    {
        // False means not yet, and the action is tried again at the next tick. After true it is
        // dropped, so it does not touch a dialog it has just closed.
        if (m_act && m_act())
            m_act = nullptr;
    }

private:
    std::function<bool()> m_act;
};

// Hands the click straight to the button's handler and returns once it is processed. The button's
// enabled state plays no part in this, so tests check IsEnabled separately. Needs a template with
// Cancel; without one the button is null.
void ClickCancel(CProgressMonitorDlg& dlg)
{
    wxCommandEvent click(wxEVT_BUTTON, CProgressMonitorDlg::kCancelId);
    click.SetEventObject(dlg.GetCancelButton());
    dlg.GetCancelButton()->GetEventHandler()->ProcessEvent(click);
}

class ProgressMonitorDlgWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ProgressDlgTest");
        CProgressMonitorDlg::RegisterTemplate(kFullTemplate, FullTemplate());
        CProgressMonitorDlg::RegisterTemplate(kSmallTemplate, SmallTemplate());
        m_main = new wxFrame(nullptr, wxID_ANY, "Import ARCS charts", wxPoint(20, 20), wxSize(560, 420));
        wxTheApp->SetTopWindow(m_main);
        m_main->Show();
        Pump(100);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test, and m_main is still null then.
        if (!HaveDisplay())
            return;
        CProgressMonitorDlg::RemoveTemplate(kFullTemplate);
        CProgressMonitorDlg::RemoveTemplate(kSmallTemplate);
        // The application lets go of the frame before it is destroyed. Destroy deletes a frame
        // later, from the event loop, hence the Pump.
        wxTheApp->SetTopWindow(nullptr);
        m_main->Destroy();
        Pump(50);
        qvx::SetApplicationRegistryKey(L"");
    }
    // A batch of two operations of 20 checked steps; the hook runs before
    // each step. A failed or cancelled operation ends the batch when it
    // cannot continue (no question is asked then).
    static void RunBatch(CProgressMonitorDlg& dlg, const std::function<void(int op, int step)>& atStep,
                         bool canContinue = true)
    {
        // Must match the loop's two rounds, because the batch percentage is spread over this
        // count.
        dlg.AddOperations(2);
        for (int op = 1; op <= 2 && !dlg.IsAborted(); ++op) {
            try {
                // The scope has ended by the time the handler below runs, yet its text is expected
                // in the log, so the trail has to outlive the unwinding.
                const env::CContextScope scope(L"Rebuilding the chart directory", L"charts/", L"StorePage.cpp", 40);
                dlg.Start(20, L"Reading chart " + std::to_wstring(op));
                for (int step = 1; step <= 20; ++step) {
                    // The hook sees the dialog as the previous step left it: at step 10 the
                    // position is still 9 of 20. An exception thrown by the hook is handled like
                    // one from the work itself.
                    if (atStep)
                        atStep(op, step);
                    // True makes this a checked step: a requested cancel leaves here as an
                    // exception, and the Log call below is skipped.
                    dlg.SetProgress(true, step);
                    Pump(5);
                }
                dlg.Log(0, L"Chart " + std::to_wstring(op) + L" read");
            } catch (const env::CExceptionBase& e) {
                dlg.HandleException(e, canContinue);
            }
        }
    }

    // Constructed before SetUp and destroyed after TearDown, so it exists whenever the registry
    // key is set or cleared.
    CRegistryFolder m_registry;
    wxFrame* m_main = nullptr;
};

} // namespace

TEST_F(ProgressMonitorDlgWindow, FullTemplateShowsTheRunOverItsDisabledOwnerAndLogsProblems)
{
    CProgressMonitorDlg dlg;
    ASSERT_TRUE(dlg.Create(kFullTemplate, L"Rebuilding chart directory", m_main));
    EXPECT_EQ(dlg.GetTitle(), "Rebuilding chart directory");
    EXPECT_EQ(dlg.GetDisabledOwner(), m_main);
    EXPECT_FALSE(m_main->IsEnabled()) << "the owner is disabled while the window lives";
    EXPECT_TRUE(qvxui_test::CloseCommandEnabled(&dlg)) << "the template has Cancel";
    EXPECT_FALSE(qvx::CProfilePrivateDebug().GetBool(L"Log Technical", true, false))
        << "the switch is written back with its default";
    dlg.Show();
    // HandleException could otherwise ask whether to go on, and nobody answers a modal box in this
    // test.
    dlg.SetAskOnProblem(false);
    Pump(100);

    RunBatch(dlg, [&](int op, int step) {
        if (op == 1 && step == 10) {
            // Nine of 20 steps are 45 %; over two operations that is 45 / 2 = 22.5 % of the batch,
            // shown as 23.
            EXPECT_EQ(dlg.GetOperationBar()->GetValue(), 45);
            EXPECT_EQ(dlg.GetBatchBar()->GetValue(), 23);
            EXPECT_EQ(dlg.GetOperationPercent()->GetLabel(), qvx::FormatIntegerForLocale(45) + L"%");
            EXPECT_EQ(dlg.GetBatchPercent()->GetLabel(), qvx::FormatIntegerForLocale(23) + L"%");
            EXPECT_EQ(dlg.GetActionText()->GetLabel(), "Reading chart 1");
            EXPECT_TRUE(SaveClientShot(&dlg, "progress-dialog-full-mid-run.png"));
        }
        if (op == 2 && step == 4)
            throw env::CExceptionUser(L"Chart 2 has a damaged header", L"", L"StorePage.cpp", 52);
    });
    const std::wstring log = dlg.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"Chart 1 read\n"), std::wstring::npos);
    // The context line carries the scope's position, 40, and not the 52 given to the exception.
    EXPECT_NE(log.find(L"Problem: Chart 2 has a damaged header\n\tStorePage.cpp(40): Rebuilding the chart "
                       L"directory - charts/\n"),
              std::wstring::npos)
        << log;
    EXPECT_EQ(log.find(L"Chart 2 read"), std::wstring::npos);

    // Ends the window by hand, since the destructor of a shown window would wait for a Close click
    // that nobody makes here.
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.WindowExists());
    EXPECT_TRUE(m_main->IsEnabled()) << "the owner is enabled again";
    EXPECT_EQ(dlg.GetDisabledOwner(), nullptr);
    dlg.Log(0, L"after the window"); // the view is no destination any more
}

TEST_F(ProgressMonitorDlgWindow, CancelStopsTheRunThenCloseEndsTheWindowAfterFinish)
{
    CProgressMonitorDlg dlg;
    ASSERT_TRUE(dlg.Create(kFullTemplate, L"", m_main));
    dlg.Show();
    Pump(100);
    bool disabledAtOnce = false;
    int lastStep = 0;
    RunBatch(dlg, [&](int op, int step) {
        lastStep = op * 100 + step;
        if (op == 1 && step == 6) {
            // The click comes before step 6 is checked, so SetProgress(true, 6) throws and
            // lastStep stays at 1 * 100 + 6.
            ClickCancel(dlg);
            disabledAtOnce = !dlg.GetCancelButton()->IsEnabled() && !qvxui_test::CloseCommandEnabled(&dlg);
        }
    }, false);
    EXPECT_TRUE(disabledAtOnce) << "Cancel and the frame's Close are disabled at once";
    EXPECT_EQ(lastStep, 106) << "the operation stopped at its next check";
    EXPECT_TRUE(dlg.IsAborted());
    EXPECT_TRUE(dlg.WindowExists()) << "Cancel before Finish keeps the window";

    // Finish waits for the user: Close ends the window.
    bool sawClose = false;
    CUserAction user([&] {
        // Until the batch is finished the same button means Cancel, so the click waits for Finish
        // to turn it into Close.
        if (!dlg.IsFinished())
            return false;
        sawClose = dlg.GetCancelButton()->GetLabel() == "Close" && dlg.GetCancelButton()->IsEnabled() &&
                   dlg.GetActionText()->GetLabel() == "Cancelled" && qvxui_test::CloseCommandEnabled(&dlg);
        // Five steps were completed, so the bar stands at 5 / 20 = 25 %.
        EXPECT_LT(dlg.GetOperationBar()->GetValue(), 100) << "an abandoned batch keeps its bars";
        EXPECT_TRUE(SaveClientShot(&dlg, "progress-dialog-cancelled.png"));
        ClickCancel(dlg);
        return true;
    });
    dlg.Finish();
    EXPECT_TRUE(sawClose);
    EXPECT_FALSE(dlg.WindowExists()) << "Close after Finish ends the window";
    EXPECT_TRUE(m_main->IsEnabled());
}

TEST_F(ProgressMonitorDlgWindow, TheDestructorOfAShownWindowFinishesAndWaitsForClose)
{
    std::wstring action, button;
    bool wasShown = false;
    {
        std::optional<CUserAction> user; // lives on while the destructor waits
        CProgressMonitorDlg dlg;
        ASSERT_TRUE(dlg.Create(kFullTemplate, L"Rebuilding chart directory", m_main));
        dlg.Show();
        RunBatch(dlg, nullptr);
        // Filled in here because the action refers to dlg, which is declared after user. Locals
        // are destroyed in reverse order, so dlg goes first and the timer can still answer its
        // destructor.
        user.emplace([&] {
            if (!dlg.IsFinished())
                return false;
            wasShown = dlg.IsShown();
            action = dlg.GetActionText()->GetLabel().ToStdWstring();
            button = dlg.GetCancelButton()->GetLabel().ToStdWstring();
            EXPECT_EQ(dlg.GetOperationBar()->GetValue(), 100);
            EXPECT_EQ(dlg.GetBatchBar()->GetValue(), 100);
            EXPECT_TRUE(SaveClientShot(&dlg, "progress-dialog-finished.png"));
            ClickCancel(dlg);
            return true;
        });
        EXPECT_FALSE(m_main->IsEnabled());
    }
    EXPECT_TRUE(wasShown);
    EXPECT_EQ(action, L"Finished");
    EXPECT_EQ(button, L"Close");
    EXPECT_TRUE(m_main->IsEnabled());
}

TEST_F(ProgressMonitorDlgWindow, SmallTemplateMovesOnlyItsBarAndTextAndHasNoClose)
{
    CProgressMonitorDlg dlg;
    ASSERT_TRUE(dlg.Create(kSmallTemplate, L"Rebuilding chart directory", m_main));
    EXPECT_EQ(dlg.GetLogView(), nullptr);
    EXPECT_EQ(dlg.GetBatchBar(), nullptr);
    EXPECT_EQ(dlg.GetCancelButton(), nullptr);
    EXPECT_FALSE(qvxui_test::CloseCommandEnabled(&dlg)) << "no Cancel: the frame's Close is greyed";
    dlg.Show();
    Pump(100);
    RunBatch(dlg, [&](int op, int step) {
        if (op == 2 && step == 10) {
            // Operation 2 counts from 0 again, and the hook at step 10 sees 9 of 20 steps.
            EXPECT_EQ(dlg.GetOperationBar()->GetValue(), 45);
            EXPECT_EQ(dlg.GetActionText()->GetLabel(), "Reading chart 2");
            EXPECT_FALSE(qvxui_test::CloseCommandEnabled(&dlg)) << "a checked step enables no Close";
            EXPECT_TRUE(SaveClientShot(&dlg, "progress-dialog-small-mid-run.png"));
        }
    });
    dlg.Finish(); // no Cancel: nothing to wait for
    EXPECT_EQ(dlg.GetOperationBar()->GetValue(), 100);
    EXPECT_EQ(dlg.GetActionText()->GetLabel(), "Finished");
    EXPECT_FALSE(qvxui_test::CloseCommandEnabled(&dlg));
    Pump(100);
    EXPECT_TRUE(SaveClientShot(&dlg, "progress-dialog-small-finished.png"));
    dlg.DestroyWindow();
    EXPECT_TRUE(m_main->IsEnabled());
}

TEST_F(ProgressMonitorDlgWindow, ADisabledOwnerIsLeftAloneAndAFailedCreateEnablesTheOwner)
{
    // The dialog must enable again only what it disabled itself; otherwise an owner disabled for
    // another reason would come back too early.
    m_main->Disable();
    {
        CProgressMonitorDlg dlg;
        ASSERT_TRUE(dlg.Create(kSmallTemplate, L"", m_main));
        EXPECT_EQ(dlg.GetDisabledOwner(), nullptr) << "nothing disabled";
        dlg.DestroyWindow();
    }
    EXPECT_FALSE(m_main->IsEnabled()) << "nothing enabled again either";
    m_main->Enable();

    CProgressMonitorDlg failed;
    EXPECT_FALSE(failed.Create(4711, L"No such template", m_main));
    EXPECT_TRUE(m_main->IsEnabled()) << "enabled again when the window could not be made";
    EXPECT_EQ(failed.GetDisabledOwner(), nullptr);
    EXPECT_FALSE(failed.WindowExists());

    // No parent: the main window is the owner to disable.
    CProgressMonitorDlg orphan;
    ASSERT_TRUE(orphan.Create(kSmallTemplate, L"", nullptr));
    EXPECT_EQ(orphan.GetDisabledOwner(), m_main);
    orphan.DestroyWindow();
    EXPECT_TRUE(m_main->IsEnabled());
}

TEST_F(ProgressMonitorDlgWindow, LogTechnicalRoutesTechnicalMessagesAndAHiddenLogTakesNothing)
{
    // Set before Create, so the test does not cover changing the switch while a window exists.
    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
    CProgressMonitorDlg dlg;
    ASSERT_TRUE(dlg.Create(kFullTemplate, L"", m_main));
    dlg.Log(0, L"Directory rebuilt");
    dlg.Log(2, L"Index pages: 12");
    dlg.SetLogHidden(true);
    dlg.Log(0, L"Not shown");
    dlg.Log(2, L"Not shown either");
    EXPECT_EQ(dlg.GetLogView()->GetValue(), "Directory rebuilt\nIndex pages: 12\n");
    dlg.DestroyWindow();
}

TEST_F(ProgressMonitorDlgWindow, APumpEndsAfterTenMilliseconds)
{
    CProgressMonitorDlg dlg;
    ASSERT_TRUE(dlg.Create(kSmallTemplate, L"", m_main));
    dlg.Show();
    Pump(100);
    uint64_t now = 1000;
    // The first reading gives 1011 and the next 1022, already past the 10 ms allowed, so the pump
    // stops before it handles an event.
    dlg.SetPumpClock([&] { return now += 11; }); // every look at the clock: 11 ms later
    bool handled = false;
    dlg.CallAfter([&] { handled = true; });
    dlg.Start(10, L"Reading");
    dlg.SetProgress(false, 5);
    EXPECT_FALSE(handled) << "the time was up before the first event";
    // The call queued by CallAfter is still waiting; with no time passing, the next pump can get
    // to it.
    dlg.SetPumpClock([&] { return now; }); // time stands still
    dlg.SetProgress(false, 6);
    EXPECT_TRUE(handled);
    dlg.DestroyWindow();
}
