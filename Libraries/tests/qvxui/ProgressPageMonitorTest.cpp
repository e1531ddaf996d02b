/*
 * Checks the logic behind a progress page without a real window: what it shows, what it logs and
 * which notifications it sends. A fake page overrides the monitor's window hooks and keeps the
 * results in plain fields, which the tests compare after calling AddOperations, Start, SetProgress
 * and Finish as working code would. Logging needs the view to be attached with
 * SetLogDetached(false) first. Technical messages also depend on a registry switch, so the fixture
 * sets a registry key for the tests and clears it afterwards.
 */
#include "../qvx/RegistryFolder.h"

#include <qvxui/ProgressMonitorPropPage.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfilePrivateDebug.h>

#include <plat/MfcException.h>

#include <gtest/gtest.h>

using qvxui::SProgressNotification;
using EKind = SProgressNotification::EKind;

namespace {

// The monitor part of a progress page whose window parts are fakes.
class CFakeProgressPage : public qvxui::CProgressPageMonitor, public qvx::CLogView {
public:
    explicit CFakeProgressPage(int mode, bool withLog = true) : CProgressPageMonitor(mode), hasLog(withLog) {}

    bool window = true;
    bool hasLog;
    // -1 lies outside 0 to 100, so a bar that was not set cannot pass for one at 0.
    int operationBar = -1;
    int batchBar = -1;
    std::wstring action, operationPercent, batchPercent;
    std::vector<std::wstring> log;
    // Starts as a live Cancel button, so unchanged values show that the cancel hooks were not
    // called.
    bool cancelEnabled = true;
    std::wstring cancelText = L"Cancel";
    std::vector<SProgressNotification> posted;
    int pumps = 0;

    void AddLogLine(const std::wstring& text) override { log.push_back(text); }
    std::vector<EKind> Kinds() const
    {
        std::vector<EKind> kinds;
        for (const auto& n : posted)
            kinds.push_back(n.kind);
        return kinds;
    }

protected:
    bool PageWindowExists() const override { return window; }
    void SetOperationBar(int percent) override { operationBar = percent; }
    void SetBatchBar(int percent) override { batchBar = percent; }
    void SetActionText(const std::wstring& text) override { action = text; }
    void SetOperationPercentText(const std::wstring& text) override { operationPercent = text; }
    void SetBatchPercentText(const std::wstring& text) override { batchPercent = text; }
    // The page serves as its own log view. Null stands for a page laid out without one, and the
    // monitor must still accept Log and LogProblem then.
    qvx::CLogView* LogView() override { return hasLog ? this : nullptr; }
    void ClearLog() override { log.clear(); }
    void EnableCancelControls(bool enable) override { cancelEnabled = enable; }
    // Enables the button as well, because a requested cancel has disabled it and Close must be
    // usable at the end.
    void ShowSheetClose(const std::wstring& text) override
    {
        cancelText = text;
        cancelEnabled = true;
    }
    void PostNotification(const SProgressNotification& n) override { posted.push_back(n); }
    void PumpMessages() override { ++pumps; }
};

class ProgressPageMonitor : public ::testing::Test {
protected:
    // m_registry is a member, so it exists before this body runs and is still there when the
    // destructor's body clears the key.
    ProgressPageMonitor() { qvx::SetApplicationRegistryKey(L"Quarvane", L"ProgressPageTest"); }
    ~ProgressPageMonitor() override { qvx::SetApplicationRegistryKey(L""); }
    CRegistryFolder m_registry;
};

// The fields left at their defaults take part in the comparison with the posted notifications too.
SProgressNotification Percent(int percent)
{
    SProgressNotification n;
    n.kind = EKind::Percent;
    n.percent = percent;
    return n;
}

SProgressNotification Action(const std::wstring& text)
{
    SProgressNotification n;
    n.kind = EKind::Action;
    n.action = text;
    return n;
}

} // namespace

TEST_F(ProgressPageMonitor, ModeOneSendsEveryPercentAndTheActionWhenItChanges)
{
    CFakeProgressPage page(1);
    page.AddOperations(2);
    page.Start(4, L"Reading US5MA1AM");
    page.SetProgress(false, 1);
    // One of 4 steps is 25 %; in a batch of two operations that is 12.5 %, shown as 13.
    EXPECT_EQ(page.operationBar, 25);
    EXPECT_EQ(page.batchBar, 13);
    EXPECT_EQ(page.action, L"Reading US5MA1AM");
    EXPECT_EQ(page.operationPercent, qvx::FormatIntegerForLocale(25) + L"%");
    EXPECT_EQ(page.batchPercent, qvx::FormatIntegerForLocale(13) + L"%");
    // Start moved nothing, so the first step makes the one display so far, and a single pump
    // serves all its bars and texts.
    EXPECT_EQ(page.pumps, 1) << "every display lets the window breathe";
    page.SetProgress(false, 2);
    page.SetProgress(false, 4);
    page.Start(4, L"Reading US4MA1AG");
    // A default-made notification equals the one that opens the batch. The second Start goes back
    // to 0 %, and its new text follows the percentage.
    const std::vector<SProgressNotification> expected = {
        SProgressNotification{}, Percent(25), Action(L"Reading US5MA1AM"), Percent(50), Percent(100),
        Percent(0),              Action(L"Reading US4MA1AG")};
    EXPECT_EQ(page.posted, expected);
    EXPECT_EQ(page.posted.front().start, (std::array<int32_t, 4>{0, 0, 100, 10}));
}

TEST_F(ProgressPageMonitor, ModeTwoSendsTheBatchPercentAtEachOperationsStartOnly)
{
    CFakeProgressPage page(2);
    page.AddOperations(4);
    for (int op = 0; op < 3; ++op) {
        // The steps at 50 and 100 % of an operation post nothing in this mode. Three of the four
        // operations run, so the last percentage comes from the third start: 2 / 4 = 50 %.
        page.Start(2, L"Installing cells");
        page.SetProgress(false, 1);
        page.SetProgress(false, 2);
    }
    // The first operation's start shows nothing (its position does not move);
    // the later ones start at 0 %: 25 % and 50 % of the batch are done.
    const std::vector<SProgressNotification> expected = {SProgressNotification{}, Percent(25),
                                                         Action(L"Installing cells"), Percent(50)};
    // The three operations share one text, so it is posted once, with the first start that
    // displays something.
    EXPECT_EQ(page.posted, expected);

    // A long action text is sent as its first 255 characters.
    CFakeProgressPage longer(1);
    longer.AddOperations(1);
    longer.Start(2, std::wstring(300, L'x'));
    longer.SetProgress(false, 1);
    ASSERT_EQ(longer.Kinds(), (std::vector<EKind>{EKind::Start, EKind::Percent, EKind::Action}));
    EXPECT_EQ(longer.posted[2].action, std::wstring(255, L'x'));
    EXPECT_EQ(longer.action.size(), 300u) << "the page itself shows all of it";
}

TEST_F(ProgressPageMonitor, ProblemsAreLoggedWithTheirContextStepByStepIndented)
{
    CFakeProgressPage page(0);
    page.SetLogDetached(false);
    env::CContextTrail trail;
    for (const wchar_t* step : {L"Importing", L"Reading cell", L"Reading record", L"Reading field", L"Decoding"})
        trail.push_back({step, L"", L"CellReader.cpp", 10});
    page.LogProblem(env::CExceptionUser(L"The cell is damaged", L"", L"CellReader.cpp", 12), trail);
    ASSERT_EQ(page.log.size(), 6u);
    EXPECT_EQ(page.log[0], L"Problem: The cell is damaged");
    EXPECT_EQ(page.log[1], L"Context: " + env::FormatContextEntry(trail[0]));
    // The word "Context: " takes 9 characters, and trail[i] is indented by 9 + i spaces: 10 for
    // trail[1], 13 for trail[4]. Log indexes run one ahead of the trail because of the problem
    // line.
    EXPECT_EQ(page.log[2], std::wstring(10, L' ') + env::FormatContextEntry(trail[1]));
    EXPECT_EQ(page.log[5], std::wstring(13, L' ') + env::FormatContextEntry(trail[4])) << "the fifth line";
    EXPECT_TRUE(page.posted.empty()) << "mode 0 tells the main window nothing";
}

TEST_F(ProgressPageMonitor, AFileProblemNamesItsFile)
{
    const std::wstring cat = L"/media/cdrom/CHARTCAT/CHART.CAT";
    const plat::mfc::CFileException truncated(plat::mfc::CFileException::endOfFile, -1, cat);
    const plat::mfc::CFileException missing(plat::mfc::CFileException::fileNotFound, 2, cat);
    const plat::mfc::CArchiveException archive(plat::mfc::CArchiveException::endOfFile, L"/store/charts.dir");
    struct SRow {
        // Binding this reference to a temporary in the braced list below extends the temporary's
        // life to that of rows. The derived type is kept as well, which a member held by value
        // would cut off. Giving SRow a constructor would end the extension and leave the
        // references dangling.
        const env::CExceptionBase& problem;
        std::wstring line;
    } const rows[] = {
        {env::CExceptionMFC_File(&truncated, L"Source_ARCS.cpp", 201),
         L"Problem: Unable to access a file correctly - An attempt was made to access " + cat + L" past its end."},
        {env::CExceptionMFC_File(&missing, L"Source_ARCS.cpp", 201),
         L"Problem: Unable to access a file correctly - " + cat + L" was not found."},
        {env::CExceptionMFC_Archive(&archive, L"ChartDirectory.cpp", 90),
         L"Problem: Unable to access an archive within a file - An attempt was made to read /store/charts.dir past "
         L"its end."},
        // The program's own problems keep their line: their detail is technical.
        {env::CExceptionUser(L"The cell is damaged", L"record 7", L"CellReader.cpp", 12),
         L"Problem: The cell is damaged"},
    };
    for (const SRow& row : rows) {
        CFakeProgressPage page(0);
        page.SetLogDetached(false);
        // An empty trail adds no context line, so the problem line stands alone.
        page.LogProblem(row.problem, {});
        ASSERT_EQ(page.log.size(), 1u);
        EXPECT_EQ(page.log[0], row.line);
    }
}

TEST_F(ProgressPageMonitor, ResetClearsTheViewAndEndsTheNotificationsOnce)
{
    CFakeProgressPage page(1);
    page.SetLogDetached(false);
    page.AddOperations(1);
    page.Start(4, L"Reading");
    page.SetProgress(false, 2);
    page.Log(0, L"US5MA1AM installed");
    ASSERT_EQ(page.log, std::vector<std::wstring>{L"US5MA1AM installed"});
    page.Reset();
    EXPECT_TRUE(page.log.empty());
    EXPECT_EQ(page.operationBar, 0);
    EXPECT_EQ(page.batchBar, 0);
    EXPECT_EQ(page.action, L"");
    EXPECT_EQ(page.operationPercent, L"0%");
    EXPECT_EQ(page.batchPercent, L"0%");
    EXPECT_EQ(page.posted.back().kind, EKind::Reset);
    // The last kind would be Reset after one or two notifications alike, so the count is what
    // shows that the second call posts nothing.
    const size_t count = page.posted.size();
    page.Reset();
    EXPECT_EQ(page.posted.size(), count) << "the reset notification goes once";
    EXPECT_EQ(page.GetOperationCount(), 0) << "the monitor's own reset ran";
}

TEST_F(ProgressPageMonitor, TheEndShowsCloseAndWhetherTheBatchFinished)
{
    CFakeProgressPage finished(0);
    finished.AddOperations(1);
    finished.Start(2, L"Reading");
    finished.SetProgress(true, 1);
    EXPECT_TRUE(finished.cancelEnabled);
    finished.Finish();
    EXPECT_EQ(finished.cancelText, L"Close");
    EXPECT_EQ(finished.action, L"Finished");
    // Finish has turned the button into Close, and a late request to disable it must not take away
    // the user's way out.
    finished.EnableCancel(false);
    EXPECT_TRUE(finished.cancelEnabled) << "a finished page keeps its Close";

    CFakeProgressPage cancelled(0);
    cancelled.AddOperations(2);
    cancelled.Start(2, L"Reading");
    cancelled.SetProgress(true, 1);
    // The request does not throw by itself; it takes effect at the next SetProgress whose first
    // argument is true.
    cancelled.RequestCancel();
    EXPECT_FALSE(cancelled.cancelEnabled) << "a requested cancel disables Cancel";
    EXPECT_THROW(cancelled.SetProgress(true, 2), env::CExceptionCancel);
    // EXPECT_THROW has swallowed the exception from the check, so a fresh one is handed over as a
    // catch block would do.
    cancelled.HandleException(env::CExceptionCancel(), true); // no one answers: the batch ends
    cancelled.Finish();
    EXPECT_EQ(cancelled.action, L"Cancelled");
    EXPECT_EQ(cancelled.cancelText, L"Close");
}

TEST_F(ProgressPageMonitor, TechnicalMessagesReachTheViewOnlyWithLogTechnical)
{
    CFakeProgressPage page(0);
    page.SetLogDetached(false);
    page.Log(0, L"US5MA1AM installed");
    page.Log(2, L"Cell cache rebuilt");
    EXPECT_EQ(page.log, std::vector<std::wstring>{L"US5MA1AM installed"});
    EXPECT_FALSE(qvx::CProfilePrivateDebug().GetBool(L"Log Technical", true, false)) << "written back as false";

    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
    // Attached again after the switch has changed. The test covers the switch being in force from
    // here, not an attached view following a later change.
    page.SetLogDetached(false);
    page.Log(2, L"Cell cache rebuilt");
    EXPECT_EQ(page.log.back(), L"Cell cache rebuilt");

    page.SetLogDetached(true);
    page.Log(0, L"US4MA1AG installed");
    page.Log(2, L"Cell cache rebuilt again");
    // The two lines are the first installed message and the technical one logged with the switch
    // on.
    EXPECT_EQ(page.log.size(), 2u) << "a detached view is no destination";
}

TEST_F(ProgressPageMonitor, APageWithOnlyTheOperationBarWorks)
{
    // LogView returns null here, so attaching, logging and Reset all have to cope without a view.
    CFakeProgressPage page(0, false);
    page.SetLogDetached(false);
    page.AddOperations(1);
    page.Start(4, L"Reading");
    page.SetProgress(false, 3);
    EXPECT_EQ(page.operationBar, 75);
    page.Log(0, L"shown nowhere");
    page.LogProblem(env::CExceptionUser(L"Damaged", L"", L"x.cpp", 1), {});
    page.Reset();
    EXPECT_TRUE(page.log.empty());

    // Without its window the page shows nothing and keeps its Cancel.
    CFakeProgressPage gone(0);
    // Both cancel fields keep their initial values below, so neither EnableCancel nor Finish went
    // through to the button.
    gone.window = false;
    gone.EnableCancel(false);
    EXPECT_TRUE(gone.cancelEnabled);
    gone.Finish();
    EXPECT_EQ(gone.cancelText, L"Cancel");
}
