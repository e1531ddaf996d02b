#include <qvx/LogFile.h>
#include <qvx/ProgressMonitor.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__GNUC__)
#define QV_NO_SANITIZE __attribute__((noinline, no_sanitize("undefined", "address")))
#else
#define QV_NO_SANITIZE
#endif

namespace {

namespace fs = std::filesystem;
using Question = qvx::CProgressMonitor::CQuestion;

const wchar_t* const kProgressMonitorTestUnit = L"ProgressMonitorTest.cpp";

// Answers from a script and remembers what it was asked.
class CScriptedQuestion : public Question {
public:
    Answer Ask(const std::wstring& message, Buttons buttons) override
    {
        asked.emplace_back(message, buttons);
        if (answers.empty())
            return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<Answer> answers;
    std::vector<std::pair<std::wstring, Buttons>> asked;
};

// A monitor with a clock of the test's and a journal of its display calls.
class CRecordingMonitor : public qvx::CProgressMonitor {
public:
    CRecordingMonitor() : now(pvc::CDateTime::Now()) {}
    void EnableCancel(bool enabled) override { journal.push_back(enabled ? L"enable" : L"disable"); }
    void ShowProgress(int percent, int overall, const std::wstring& action) override
    {
        journal.push_back(std::to_wstring(percent) + L"/" + std::to_wstring(overall) + L" " + action);
        overalls.push_back(overall);
    }
    void Advance(double milliseconds) { now = now + milliseconds / 86400000.0; }

    pvc::CDateTime now;
    std::vector<std::wstring> journal;
    std::vector<int> overalls;

protected:
    pvc::CDateTime CurrentTime() const override { return now; }
};

// Collects what is logged to one destination.
class CLines : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

void FailInsideThreeScopes()
{
    env::CContextScope outer(L"Installing chart", env::FormatNamedValue(L"nChart", L"3"), kProgressMonitorTestUnit, 10);
    env::CContextScope middle(L"Creating folder", L"", kProgressMonitorTestUnit, 20);
    env::CContextScope inner(L"Writing meta data", env::FormatNamedValue(L"bCreateNew", L"1"), kProgressMonitorTestUnit, 30);
    throw env::CExceptionUser(L"Unable to create folder", L"Permission denied", kProgressMonitorTestUnit, 31);
}

volatile int g_sink;

QV_NO_SANITIZE void DivideByZero()
{
    volatile int zero = 0;
    g_sink = 1 / zero;
}

// Runs a batch of three operations of three steps each; `fail` runs at the
// second step of the operation it names and may throw.
template <class Fail>
void RunBatch(qvx::CProgressMonitor& monitor, int failingOperation, Fail fail)
{
    monitor.AddOperations(3);
    for (int operation = 0; operation < 3; ++operation) {
        try {
            monitor.Start(3, L"Operation " + std::to_wstring(operation + 1));
            for (int step = 1; step <= 3; ++step) {
                if (operation == failingOperation && step == 2)
                    fail();
                monitor.Step(true);
            }
            monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Operation " + std::to_wstring(operation + 1) + L" done");
        } catch (const env::CExceptionBase& e) {
            monitor.HandleException(e, true);
        } catch (const env::CExceptionWin32& e) {
            monitor.HandleException(e, true);
        }
        if (monitor.IsAborted())
            break;
    }
}

class ProgressMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env::TakeContextTrail(env::ThreadContextTrail());
        std::string pattern = (fs::temp_directory_path() / "qvx-monitor-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        for (int n = 0; n <= 2; ++n)
            qvx::CLogger::RemoveGlobalDestination(n);
        fs::remove_all(folder);
    }

    // The log's lines with the time column cut off (from the tab on).
    static std::vector<std::string> LoggedTexts(const fs::path& path)
    {
        std::ifstream in(path);
        std::vector<std::string> texts;
        std::string line;
        while (std::getline(in, line)) {
            const size_t tab = line.find('\t');
            if (line.rfind("  ", 0) == 0 && tab != std::string::npos)
                texts.push_back(line.substr(tab + 1));
        }
        return texts;
    }

    fs::path folder;
};

TEST_F(ProgressMonitorTest, FailingOperationIsLoggedAskedAndTheBatchGoesOn)
{
    const fs::path logPath = folder / "run.log";
    qvx::CLogFile runLog(logPath.wstring());
    qvx::CLogger::SetGlobalDestination(1, &runLog);
    CScriptedQuestion question;
    question.answers = {Question::Answer::No};
    CRecordingMonitor monitor;
    monitor.SetQuestion(&question);

    RunBatch(monitor, 1, FailInsideThreeScopes);

    EXPECT_FALSE(monitor.IsAborted());
    EXPECT_TRUE(env::ThreadContextTrail().empty());
    // The batch percentage reaches 33 after the first operation, 67 when the
    // third starts (the failed second counts as finished) and 100 at the end.
    EXPECT_EQ(monitor.overalls, (std::vector<int>{11, 22, 33, 33, 44, 67, 78, 89, 100}));
    EXPECT_EQ(monitor.journal.front(), L"enable");
    EXPECT_EQ(monitor.journal.at(1), L"33/11 Operation 1");
    EXPECT_EQ(monitor.journal.back(), L"100/100 Operation 3");

    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(question.asked[0].second, Question::Buttons::YesNo);
    EXPECT_EQ(question.asked[0].first,
              L"Problem: ProgressMonitorTest.cpp(31): Unable to create folder - Permission denied\n"
              L"Context:\n"
              L"    ProgressMonitorTest.cpp(30): Writing meta data - bCreateNew(1)\n"
              L"    ProgressMonitorTest.cpp(20): Creating folder\n"
              L"    ProgressMonitorTest.cpp(10): Installing chart - nChart(3)\n"
              L"\n"
              L"Cancel remaining operations ?");

    EXPECT_EQ(LoggedTexts(logPath),
              (std::vector<std::string>{"Operation 1 done", "Unable to create folder", "Permission denied",
                                        "\tWriting meta data", "\tCreating folder", "\tInstalling chart",
                                        "Operation 3 done"}));
}

TEST_F(ProgressMonitorTest, CancelEndsTheBatchWithoutBeingLoggedAsAFailure)
{
    CLines runLog;
    qvx::CLogger::SetGlobalDestination(1, &runLog);
    CScriptedQuestion question;
    question.answers = {Question::Answer::No};
    CRecordingMonitor monitor;
    monitor.SetQuestion(&question);
    int listenerCalls = 0;
    monitor.AddCancelListener([&] { ++listenerCalls; });

    RunBatch(monitor, 1, [&] {
        monitor.RequestCancel();
        monitor.RequestCancel();
    });

    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_FALSE(monitor.IsCancelRequested());
    EXPECT_EQ(listenerCalls, 1);
    EXPECT_EQ(runLog.lines, (std::vector<std::wstring>{L"Operation 1 done"}));
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(question.asked[0].first, L"Action cancelled\n\nContinue with remaining operations ?");
    EXPECT_EQ(question.asked[0].second, Question::Buttons::YesNo);
    // The request disabled cancelling before the operation noticed it.
    EXPECT_EQ(monitor.journal.back(), L"disable");
}

TEST_F(ProgressMonitorTest, CancelAnsweredYesGoesOnWithTheNextOperation)
{
    CScriptedQuestion question;
    question.answers = {Question::Answer::Yes};
    CRecordingMonitor monitor;
    monitor.SetQuestion(&question);
    RunBatch(monitor, 0, [&] { monitor.RequestCancel(); });
    EXPECT_FALSE(monitor.IsAborted());
    EXPECT_FALSE(monitor.IsCancelRequested());
    EXPECT_EQ(monitor.overalls.back(), 100);
}

TEST_F(ProgressMonitorTest, TranslatedFaultIsHandledLikeAnyFailure)
{
    CLines runLog;
    qvx::CLogger::SetGlobalDestination(1, &runLog);
    CRecordingMonitor monitor;
    monitor.SetAskOnProblem(false);
    RunBatch(monitor, 0, DivideByZero);
    EXPECT_FALSE(monitor.IsAborted());
    ASSERT_GE(runLog.lines.size(), 2u);
    EXPECT_EQ(runLog.lines[0], L"A Windows problem occurred (Int Divide By Zero)");
    EXPECT_NE(runLog.lines[1].find(L"caused a Win32 SEH Exception: Int Divide By Zero."), std::wstring::npos);
    EXPECT_EQ(runLog.lines.back(), L"Operation 3 done");
}

TEST_F(ProgressMonitorTest, FailureInTheLastOperationOffersOnlyOkAndAborts)
{
    CScriptedQuestion question;
    CRecordingMonitor monitor;
    monitor.SetQuestion(&question);
    RunBatch(monitor, 2, [] { throw env::CExceptionUser(L"Bad chart", L"", kProgressMonitorTestUnit, 77); });
    EXPECT_TRUE(monitor.IsAborted());
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(question.asked[0].second, Question::Buttons::Ok);
    // No scope was passed: the trail is shown as empty.
    EXPECT_EQ(question.asked[0].first,
              L"Problem: ProgressMonitorTest.cpp(77): Bad chart\nContext:\n    << No context available >>");
}

TEST_F(ProgressMonitorTest, WithoutAskingFailuresGoOnUnlessTheBatchCannot)
{
    CLines runLog;
    qvx::CLogger::SetGlobalDestination(1, &runLog);
    CScriptedQuestion question;
    CRecordingMonitor monitor;
    monitor.SetQuestion(&question);
    monitor.SetAskOnProblem(false);
    monitor.AddOperations(3);
    monitor.Start(10, L"one");
    monitor.HandleException(env::CExceptionUser(L"First", L"", kProgressMonitorTestUnit, 1), true);
    EXPECT_FALSE(monitor.IsAborted());
    // An empty detail is still its own line of the run log.
    EXPECT_EQ(runLog.lines, (std::vector<std::wstring>{L"First", L""}));
    monitor.Start(10, L"two");
    monitor.HandleException(env::CExceptionUser(L"Second", L"d", kProgressMonitorTestUnit, 2), false);
    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_TRUE(question.asked.empty());

    monitor.Reset();
    EXPECT_FALSE(monitor.IsAborted());
    EXPECT_EQ(monitor.GetOperationCount(), 0);
    EXPECT_EQ(monitor.GetFinishedCount(), 0);
}

TEST_F(ProgressMonitorTest, DisplayIsCalledOnChangeOrAfter200Milliseconds)
{
    CRecordingMonitor monitor;
    monitor.Start(1000, L"steps");
    EXPECT_TRUE(monitor.journal.empty());
    // The first step shows at once although 0 percent is unchanged: the last
    // display lies an hour back.
    monitor.Step(true);
    EXPECT_EQ(monitor.journal, (std::vector<std::wstring>{L"enable", L"0/0 steps"}));
    monitor.Advance(150);
    monitor.Step(true);
    EXPECT_EQ(monitor.journal.size(), 2u);
    monitor.Advance(100);
    monitor.Step(true);
    EXPECT_EQ(monitor.journal.back(), L"0/0 steps");
    EXPECT_EQ(monitor.journal.size(), 3u);
    // Turning cancel off is passed on even without a display.
    monitor.SetProgress(false, 4);
    EXPECT_EQ(monitor.journal.back(), L"disable");
    monitor.SetProgress(false, 5);
    EXPECT_EQ(monitor.journal.back(), L"1/1 steps");
}

// The clock the monitor spaces its displays by, without a test's clock: the
// system's UTC time, a few milliseconds coarse.
TEST_F(ProgressMonitorTest, OwnClockGivesTheUtcTime)
{
    struct CClockMonitor : qvx::CProgressMonitor {
        pvc::CDateTime Clock() const { return CurrentTime(); }
    } monitor;
    const pvc::CDateTime before = pvc::CDateTime::Now();
    const pvc::CDateTime read = monitor.Clock();
    const pvc::CDateTime after = pvc::CDateTime::Now();
    constexpr double kSlack = 0.05 / 86400.0; // 50 ms
    EXPECT_GE(read.Value(), before.Value() - kSlack);
    EXPECT_LE(read.Value(), after.Value() + kSlack);
}

TEST_F(ProgressMonitorTest, PercentagesRoundHalfAwayFromZeroAndClamp)
{
    struct Row {
        int total;
        int position;
        int percent;
    };
    const Row rows[] = {{3, 1, 33}, {3, 2, 67}, {3, 3, 100}, {3, 7, 100}, {8, 1, 13}, {200, 1, 1},
                        {400, 1, 0}, {0, 5, 0}, {-4, 2, 0}, {2, -1, 0}};
    for (const Row& row : rows) {
        CRecordingMonitor monitor;
        monitor.Start(row.total, L"x");
        monitor.SetProgress(false, row.position);
        ASSERT_FALSE(monitor.journal.empty()) << row.total << " " << row.position;
        EXPECT_EQ(monitor.journal.back(), std::to_wstring(row.percent) + L"/" + std::to_wstring(row.percent) + L" x")
            << row.total << " " << row.position;
    }
    // Three operations, the second at 50 percent: (100 + 50) / 3.
    CRecordingMonitor monitor;
    monitor.AddOperations(3);
    monitor.Start(2, L"a");
    monitor.Step(false);
    monitor.Start(2, L"b");
    monitor.Step(false);
    EXPECT_EQ(monitor.journal.back(), L"50/50 b");
}

} // namespace
