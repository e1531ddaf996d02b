/*
 * Runs the logic of a wizard's working page against fakes and checks what it asks of the windows
 * before, during and after the work. CWorkPageRun calls the work, the work reports its steps to
 * the monitor, and the calls that reach the fake windows are recorded there. Tests read these
 * records from a hook inside the work and again once Run has returned. The monitor passes its
 * question back to the run, so its run pointer has to be set before the work starts.
 */
#include <rasui/WorkPageRun.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The page's windows as a record of what the run asked of them.
class CFakeWindows : public rasui::CWorkPageRun::CWindows {
public:
    // Lists get one entry per call, so comparing a whole list also checks the number and order of
    // calls. The plain values below keep just the last call.
    std::vector<std::vector<int>> tabStops;
    std::vector<uint32_t> wizardButtons;
    // The starting values are those of a wizard whose work has not begun, so a changed value must
    // come from the run.
    bool closeEnabled = true;
    std::wstring cancelText = L"Cancel";
    std::wstring bottomLine;
    bool cancelEnabled = true;
    int sheetCloses = 0;
    int answer = rasui::CWorkPageRun::kIdYes;
    std::vector<bool> problemAsks;
    std::vector<std::wstring> problemSources;

    void SetLogViewTabStops(const std::vector<int>& twips) override { tabStops.push_back(twips); }
    void PostWizardButtons(uint32_t flags) override { wizardButtons.push_back(flags); }
    void EnableCloseCommands(bool enable) override { closeEnabled = enable; }
    void SetCancelText(const std::wstring& text) override { cancelText = text; }
    void SetBottomLine(const std::wstring& text) override { bottomLine = text; }
    void EnableCancelButton(bool enable) override { cancelEnabled = enable; }
    void PostSheetClose() override { ++sheetCloses; }
    // The chosen answer counts only when a question is asked; a problem that is merely shown
    // returns 1 whatever answer holds.
    int ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail&) override
    {
        problemAsks.push_back(ask);
        problemSources.push_back(e.GetSourceFile());
        return ask ? answer : 1;
    }
};

class CRunLog : public qvx::CLogger::CDestination {
public:
    std::vector<std::wstring> lines;
    void Write(const std::wstring& text) override { lines.push_back(text); }
};

// The monitor part of the page: its cancel control is the sheet's Cancel,
// its question the run's.
class CFakePageMonitor : public qvx::CProgressMonitor {
public:
    explicit CFakePageMonitor(CFakeWindows& windows) : m_windows(windows) { SetDestination(1, &runLog); }
    // Members are destroyed before the base class, so runLog is taken out of the destinations
    // here, while it still exists.
    ~CFakePageMonitor() override { RemoveDestination(1); }
    // Not owned, and null until the test sets it. AskCancelRemaining uses it without a check, so
    // it must be set before a problem is handled.
    rasui::CWorkPageRun* run = nullptr;
    CRunLog runLog;
    void EnableCancel(bool enable) override { m_windows.EnableCancelButton(enable); }
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        return run->AskAttemptRemaining(more, e, trail);
    }

private:
    CFakeWindows& m_windows;
};

class WorkPageRun : public ::testing::Test {
protected:
    // The monitor is built before the run it points to, so the link can only be made once both
    // exist.
    WorkPageRun() { monitor.run = &run; }
    // The page's work: one scan of 100 checked steps; the hook runs before
    // each step.
    void Scan(const std::function<void(int step)>& atStep = {})
    {
        run.Run([&] {
            monitor.Start(100, L"Scanning BSB charts");
            for (int step = 1; step <= 100; ++step) {
                if (atStep)
                    atStep(step);
                monitor.Step(true);
                // Set after Step, so it names the last step that got through. When Step throws at
                // 31, it stays at 30.
                lastStep = step;
            }
        });
    }

    // The order of these members matters: the monitor refers to the windows and the run to both,
    // so each is built after what it uses and destroyed before it.
    CFakeWindows windows;
    CFakePageMonitor monitor{windows};
    rasui::CWorkPageRun run{monitor, windows};
    int lastStep = 0;
};

} // namespace

TEST_F(WorkPageRun, WhileTheWorkRunsNoButtonCloseIsGreyedAndCancelReadsStop)
{
    // The expectations sit in the hook and would go unnoticed if step 50 were never reached; the
    // flag proves that they ran.
    bool checked = false;
    Scan([&](int step) {
        if (step != 50)
            return;
        checked = true;
        EXPECT_TRUE(run.IsRunning());
        EXPECT_EQ(windows.wizardButtons, std::vector<uint32_t>{0}) << "Back, Next and Finish disabled";
        EXPECT_FALSE(windows.closeEnabled);
        EXPECT_EQ(windows.cancelText, L"Stop");
        EXPECT_TRUE(windows.cancelEnabled);
    });
    EXPECT_TRUE(checked);
}

TEST_F(WorkPageRun, StopDisablesCancelAtOnceAndTheWorkEndsAtItsNextCheckedStep)
{
    bool disabledAtOnce = false;
    Scan([&](int step) {
        if (step == 31) {
            // Asked for before the monitor's Step of this same round, so step 31 is the one that
            // throws.
            EXPECT_FALSE(run.QueryCancel()) << "Stop keeps the sheet";
            disabledAtOnce = !windows.cancelEnabled;
        }
    });
    EXPECT_TRUE(disabledAtOnce);
    EXPECT_EQ(lastStep, 30) << "the step after the request threw";
    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(windows.wizardButtons, (std::vector<uint32_t>{0, 1})) << "Back only";
    EXPECT_TRUE(windows.closeEnabled);
    EXPECT_EQ(windows.cancelText, L"Close");
    EXPECT_EQ(windows.bottomLine, L"Press 'Close' to close this wizard");
    EXPECT_TRUE(windows.cancelEnabled);
    EXPECT_TRUE(windows.problemAsks.empty()) << "a cancel is no problem to show";
    EXPECT_TRUE(monitor.runLog.lines.empty());

    EXPECT_TRUE(run.QueryCancel()) << "after the work Cancel closes";
    EXPECT_FALSE(run.WizardFinish()) << "the toolkit's own finish is refused";
    // QueryCancel above only gave permission to close and posted nothing, so the one recorded
    // close belongs to WizardFinish.
    EXPECT_EQ(windows.sheetCloses, 1) << "Finish closes the sheet";
}

TEST_F(WorkPageRun, AFailureLeavesBackOnlyAndIsLoggedByTheMonitor)
{
    struct Row {
        std::function<void()> fail;
        std::wstring problem;
        std::wstring source;
        const char* why;
    };
    // The first exception carries its own source file. The second has none to give, so the file
    // expected is that of the unit where it is converted.
    const Row rows[] = {
        {[] { throw env::CExceptionUser(L"No BSB charts found", L"", L"SelectPage.cpp", 90); }, L"No BSB charts found",
         L"SelectPage.cpp", "the program's own exception"},
        {[] { throw std::runtime_error("bad allocation of the scan list"); }, L"bad allocation of the scan list",
         L"Manage_WizPage_Progress.cpp", "a standard exception, converted in the page's unit"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Each row builds its own windows, monitor and run, because records left by the row before
        // would spoil the exact list comparisons.
        CFakeWindows w;
        CFakePageMonitor m(w);
        rasui::CWorkPageRun pageRun(m, w);
        m.run = &pageRun;
        pageRun.Run([&] {
            m.Start(100, L"Scanning BSB charts");
            m.Step(true);
            r.fail();
        });
        EXPECT_EQ(w.wizardButtons, (std::vector<uint32_t>{0, 1}));
        ASSERT_FALSE(m.runLog.lines.empty());
        // A search rather than a comparison, because the log line may hold more than the problem's
        // text.
        EXPECT_NE(m.runLog.lines[0].find(r.problem), std::wstring::npos) << m.runLog.lines[0];
        EXPECT_EQ(w.problemAsks, std::vector<bool>{false}) << "shown, nothing left to ask about";
        EXPECT_EQ(w.problemSources, std::vector<std::wstring>{r.source});
        EXPECT_EQ(w.cancelText, L"Close");
        EXPECT_TRUE(w.closeEnabled);
        EXPECT_FALSE(pageRun.IsRunning());
    }
}

TEST_F(WorkPageRun, WithAskOnProblemYesGoesOnAndNoAbandonsTheRest)
{
    struct Row {
        std::optional<int> answer; // none: ask-on-problem is off
        int installed;
        bool aborted;
    };
    // Chart 1 fails in each row. Yes goes on with charts 2 and 3, which makes 2 installed; No ends
    // the loop before chart 2, which makes 0; with asking turned off the work goes on unasked,
    // again 2.
    const Row rows[] = {{rasui::CWorkPageRun::kIdYes, 2, false}, {7 /* IDNO */, 0, true}, {std::nullopt, 2, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer ? *r.answer : 0);
        CFakeWindows w;
        // The 0 for the row without an answer is not used, since no problem is shown there.
        w.answer = r.answer.value_or(0);
        CFakePageMonitor m(w);
        rasui::CWorkPageRun pageRun(m, w);
        m.run = &pageRun;
        int installed = 0;
        pageRun.Run([&] {
            if (!r.answer)
                m.SetAskOnProblem(false);
            m.AddOperations(3);
            // The abort is tested before each chart, so a No given for chart 1 keeps chart 2 from
            // starting.
            for (int chart = 1; chart <= 3 && !m.IsAborted(); ++chart) {
                try {
                    m.Start(10, L"Installing chart " + std::to_wstring(chart));
                    if (chart == 1)
                        throw env::CExceptionUser(L"Chart 1 has no panel", L"", L"InstallPage.cpp", 70);
                    m.SetProgress(true, 10);
                    ++installed;
                } catch (const env::CExceptionBase& e) {
                    // Handled inside the work, so the exception does not reach Run. That is why
                    // the button list below holds only the 0 from the start, without the Back that
                    // follows a failure.
                    m.HandleException(e, true);
                }
            }
        });
        EXPECT_EQ(installed, r.installed);
        EXPECT_EQ(m.IsAborted(), r.aborted);
        EXPECT_EQ(w.problemAsks, r.answer ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(w.cancelText, r.aborted ? L"Close" : L"Cancel");
        EXPECT_EQ(w.wizardButtons, std::vector<uint32_t>{0}) << "the work itself did not fail";
    }
}

TEST_F(WorkPageRun, EveryActivationRunsAgainFromAResetMonitor)
{
    Scan([&](int step) {
        if (step == 10)
            run.QueryCancel();
    });
    ASSERT_TRUE(monitor.IsAborted());
    // The stopped run left its closing line here. Clearing it means that any text found after the
    // second run was written by that run.
    windows.bottomLine.clear();
    Scan();
    // The first run ended with 9 here, so 100 can only come from a complete second run.
    EXPECT_EQ(lastStep, 100);
    EXPECT_FALSE(monitor.IsAborted()) << "the second run started from a reset monitor";
    EXPECT_EQ(windows.cancelText, L"Cancel");
    EXPECT_EQ(windows.bottomLine, L"");
    EXPECT_EQ(windows.tabStops, (std::vector<std::vector<int>>{{1200}, {1200}})) << "one stop at 1200 twips";
}
