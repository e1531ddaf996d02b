/*
 * Checks how a progress monitor logs a problem record, decides whether a batch goes on after it,
 * completes a batch early and runs its cancel callbacks, and which log texts the capturing monitor
 * keeps. CLoggingMonitor overrides the log and question hooks, so a test can read the logged lines
 * and answer in place of a user. HandleProblem is called with an operation started, since its
 * decision depends on how many remain.
 */
#include <qvx/ProblemRecord.h>
#include <qvx/ProgressMonitor.h>
#include <qvx/ProgressMonitorCaptureLog.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the monitor logs and how often it asks.
class CLoggingMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        // Destination 1 is the run log. A text sent to several destinations is recorded too, as
        // long as 1 is among them.
        if (destinations.Has(1))
            runLog.push_back(text);
    }
    // Answers in place of the user: true lets the remaining operations go on, false aborts them.
    // The message is formatted here because the exception and its trail are at hand only during
    // the call.
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        ++asked;
        askedMore.push_back(more);
        lastMessage = FormatProblemMessage(e, trail);
        return answer;
    }
    std::vector<std::wstring> runLog;
    std::vector<bool> askedMore;
    std::wstring lastMessage;
    int asked = 0;
    bool answer = true;
};

qvx::CProblemRecord MakeRecord()
{
    qvx::CProblemRecord record;
    record.problem = L"Wrong update number";
    record.detail = L"Expected 1, got 2";
    record.sourceFile = L"BaseFileUpdater";
    record.line = 77;
    // 6699 is 0x1A2B, the form in which the logged detail shows the thread.
    record.threadId = 6699;
    record.trail.push_back({L"Applying AA500010 001", L"", L"CellUpdater", 40});
    // The second text, "set", is left out of the log lines but appears after a dash in the
    // formatted message.
    record.trail.push_back({L"Updating from AA500010", L"set", L"CellUpdateRunner", 64});
    return record;
}

TEST(ProblemRecord, IsLoggedWithTheThreadInTheDetailAndItsOwnTrail)
{
    CLoggingMonitor monitor;
    monitor.LogProblemRecord(MakeRecord());
    const std::vector<std::wstring> expected = {L"Wrong update number", L"Expected 1, got 2 (Thread 0x1A2B)",
                                                L"\tApplying AA500010 001", L"\tUpdating from AA500010"};
    EXPECT_EQ(monitor.runLog, expected);
    EXPECT_EQ(monitor.asked, 0);
    EXPECT_FALSE(monitor.IsAborted());
}

TEST(ProblemRecord, HandleProblemGoesOnWhileOperationsRemainAndAbortsOnTheLast)
{
    struct Row {
        bool ask;
        bool answer;
        int operations;
        bool more;
        bool aborted;
        const char* why;
    };
    const Row rows[] = {
        {false, true, 5, true, false, "not asked, more operations follow: goes on"},
        {false, true, 1, true, true, "not asked, the last operation failed: aborted"},
        {false, true, 5, false, true, "caller says nothing follows: aborted"},
        {true, true, 5, true, false, "user chose to go on"},
        {true, false, 5, true, true, "user answered No to the remaining operations"},
    };
    for (const Row& row : rows) {
        CLoggingMonitor monitor;
        monitor.SetAskOnProblem(row.ask);
        monitor.answer = row.answer;
        monitor.AddOperations(row.operations);
        // The started operation counts among those added. With one added, none remains after it,
        // so the second row aborts although its caller says more follows.
        monitor.Start(1, L"cell");
        monitor.HandleProblem(MakeRecord(), row.more);
        EXPECT_EQ(monitor.IsAborted(), row.aborted) << row.why;
        // The record is logged whatever the decision: problem, detail and two trail entries make
        // four lines.
        EXPECT_EQ(monitor.runLog.size(), 4u) << row.why;
        if (row.ask) {
            EXPECT_NE(monitor.lastMessage.find(L"CellUpdateRunner(64): Updating from AA500010 - set"),
                      std::wstring::npos)
                << row.why;
        }
    }
}

TEST(ProblemRecord, CompleteAllRunsTheBatchToItsEnd)
{
    qvx::CProgressMonitor monitor;
    monitor.AddOperations(5);
    monitor.Start(10, L"first");
    monitor.SetProgress(false, 3);
    monitor.CompleteAll();
    // The finished count stops one short of the total, because the last operation counts as the
    // current one: 4 of 5 here, and 0 of 1 below.
    EXPECT_EQ(monitor.GetFinishedCount(), 4);
    EXPECT_EQ(monitor.GetOperationCount(), 5);

    // A batch whose operations all ran only completes the current one.
    qvx::CProgressMonitor done;
    done.AddOperations(1);
    done.Start(2, L"only");
    done.CompleteAll();
    EXPECT_EQ(done.GetFinishedCount(), 0);
}

TEST(CancelCallback, RunsWhileRegisteredAndLeavesWithItsRegistration)
{
    qvx::CProgressMonitor monitor;
    std::vector<int> calls;
    // A listener added this way stays with the monitor, while a CCancelCallback is registered only
    // as long as its object lives. All of them run in the order of registration.
    monitor.AddCancelListener([&] { calls.push_back(0); });
    auto first = std::make_unique<qvx::CProgressMonitor::CCancelCallback>(monitor, [&] { calls.push_back(1); });
    qvx::CProgressMonitor::CCancelCallback second(monitor, [&] { calls.push_back(2); });
    monitor.RequestCancel();
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));

    first.reset();
    calls.clear();
    monitor.SetProgress(false, 1);
    monitor.Start(1, L"next"); // a new operation clears the request
    monitor.RequestCancel();
    // The 1 is missing because its registration ended with the reset above.
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));
}

TEST(CancelCallback, ARegistrationEndedByAnEarlierCallbackIsNotCalled)
{
    qvx::CProgressMonitor monitor;
    std::unique_ptr<qvx::CProgressMonitor::CCancelCallback> later;
    int laterCalls = 0;
    // The lambda refers to a pointer that is still null here and is filled by the next statement.
    // Registered first, this callback runs first and destroys the other registration while the
    // monitor is going through its callbacks.
    qvx::CProgressMonitor::CCancelCallback first(monitor, [&] { later.reset(); });
    later = std::make_unique<qvx::CProgressMonitor::CCancelCallback>(monitor, [&] { ++laterCalls; });
    monitor.RequestCancel();
    EXPECT_EQ(laterCalls, 0);
}

TEST(ProgressMonitorCaptureLog, KeepsOnlyTheScreenLogTexts)
{
    std::vector<std::wstring> captured;
    {
        qvx::CProgressMonitorCaptureLog monitor(&captured);
        monitor.Log(0, L"screen");
        monitor.Log(1, L"run log only");
        monitor.Log(2, L"technical only");
        // A text is kept when 0 is among its destinations, whatever else is in the set, so {0, 1}
        // is captured and {1, 2} is not.
        monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"screen and run log");
        monitor.Log(qvx::CLogger::CDestinationSet(1, 2), L"both files");
    }
    EXPECT_EQ(captured, (std::vector<std::wstring>{L"screen", L"screen and run log"}));
}

} // namespace
