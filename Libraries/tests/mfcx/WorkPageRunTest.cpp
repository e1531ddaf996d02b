#include <mfcx/WorkPageRun.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A work page's windows as a record of the steps asked of them.
class CRecordedWindows : public mfcx::CWorkPageRun::CWindows {
public:
    std::vector<std::string> steps;
    int answer = mfcx::CWorkPageRun::kIdYes;
    void PostStartWork() override { steps.push_back("start posted"); }
    void SetLogViewTabStops(const std::vector<int>& twips) override
    {
        steps.push_back("tabs " + std::to_string(twips.size()));
    }
    void PostWizardButtons(uint32_t flags) override { steps.push_back("buttons " + std::to_string(flags)); }
    void EnableCloseCommands(bool enable) override { steps.push_back(enable ? "close on" : "close off"); }
    void SetCancelText(const std::wstring& text) override
    {
        steps.push_back("cancel " + std::string(text.begin(), text.end()));
    }
    void EnableCancelButton(bool enable) override { steps.push_back(enable ? "cancel on" : "cancel off"); }
    void PostSheetClose() override { steps.push_back("sheet close"); }
    int ShowProblem(bool ask, const env::CExceptionBase&, const env::CContextTrail&) override
    {
        steps.push_back(ask ? "asked" : "shown");
        return answer;
    }
};

} // namespace

TEST(WorkPageRun, AroundTheWorkButtonsOffCloseGreyedStopKeepsTheSheetFinishClosesIt)
{
    qvx::CProgressMonitor monitor;
    CRecordedWindows windows;
    mfcx::CWorkPageRun run(monitor, windows);

    EXPECT_FALSE(run.Activated(false));
    EXPECT_TRUE(windows.steps.empty()) << "a refused activation starts nothing";
    EXPECT_TRUE(run.Activated(true));
    EXPECT_TRUE(run.QueryCancel()) << "before the work Cancel closes";

    monitor.RequestCancel();
    run.BeginWork({1200, 1400}, L"Stop");
    EXPECT_FALSE(monitor.IsCancelRequested()) << "the work starts from a reset monitor";
    EXPECT_TRUE(run.IsRunning());
    EXPECT_FALSE(run.QueryCancel()) << "Stop keeps the sheet";
    EXPECT_TRUE(monitor.IsCancelRequested()) << "and asks the monitor to cancel";
    run.EndWork(L"Cancel");
    EXPECT_FALSE(run.IsRunning());
    EXPECT_TRUE(run.QueryCancel()) << "after the work Cancel closes";
    EXPECT_FALSE(run.WizardFinish()) << "the toolkit's own finish is refused";
    EXPECT_EQ(windows.steps, (std::vector<std::string>{"start posted", "tabs 2", "buttons 0", "close off",
                                                       "cancel Stop", "close on", "cancel Cancel", "cancel on",
                                                       "sheet close"}));
}

TEST(WorkPageRun, OnlyYesInTheErrorDialogGoesOn)
{
    const struct {
        int answer;
        bool goOn;
    } rows[] = {{mfcx::CWorkPageRun::kIdYes, true}, {7 /* IDNO */, false}, {1 /* IDOK */, false}};
    for (const auto& row : rows) {
        qvx::CProgressMonitor monitor;
        CRecordedWindows windows;
        windows.answer = row.answer;
        mfcx::CWorkPageRun run(monitor, windows);
        const env::CExceptionUser problem(L"Cell has no base", L"", L"Test.cpp", 1);
        EXPECT_EQ(run.AskAttemptRemaining(true, problem, {}), row.goOn) << row.answer;
        EXPECT_EQ(windows.steps, std::vector<std::string>{"asked"});
    }
}
