// The job base and its monitor with jobs of the tests' own: what reaches the
// sinks, from which thread, how failures and stops end a job, and what a
// sink that cannot be taken does.
#include "ComJobTestSupport.h"

#include "com/Downloader.h"
#include "com/ProgressMonitor_Com.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <plat/com/ComPtr.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using comjobtest::CRecordingSink;
using comjobtest::SEvent;
using importenc::CDownloader;
using importenc::CProgressMonitor_Com;

// A job whose work is the test's; it notes what ran.
class CTestJob : public CDownloader {
public:
    using Work = std::function<void(CTestJob& job, CProgressMonitor_Com& monitor)>;
    CTestJob(const std::vector<plat::com::IUnknown*>& sinks, Work work) : CDownloader(sinks), m_work(std::move(work)) {}

    void QuitFromWork() { Quit(); }
    std::atomic<bool> workRan{false}, workDone{false};
    std::atomic<int> reached{0};

protected:
    void DoWork(CProgressMonitor_Com& monitor) override
    {
        workRan = true;
        m_work(*this, monitor);
    }
    void OnWorkDone() override { workDone = true; }

private:
    Work m_work;
};

std::shared_ptr<CTestJob> RunTestJob(const std::vector<plat::com::IUnknown*>& sinks, CTestJob::Work work)
{
    auto job = std::make_shared<CTestJob>(sinks, std::move(work));
    job->Resume();
    EXPECT_TRUE(job->WaitUntilFinished(60000));
    return job;
}

// A sink that gives its dispatch interface only the first `answers` times
// it is asked, and fails every call made to it.
class CJobRefusingSink final : public plat::com::IDispatch {
public:
    explicit CJobRefusingSink(int answers) : m_answers(answers) {}
    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        *object = nullptr;
        if (!plat::com::SameGuid(iid, plat::com::IID_IDispatch) && !plat::com::SameGuid(iid, plat::com::IID_IUnknown))
            return plat::com::E_NOINTERFACE;
        if (m_answers-- <= 0)
            return plat::com::E_NOINTERFACE;
        *object = static_cast<plat::com::IDispatch*>(this);
        AddRef();
        return plat::com::S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; } // lives on the test's stack
    plat::com::HRESULT GetTypeInfoCount(uint32_t*) override { return plat::com::E_NOTIMPL; }
    plat::com::HRESULT GetIDsOfNames(const plat::com::GUID&, const char16_t* const*, uint32_t, plat::com::LCID,
                                     plat::com::DISPID*) override
    {
        return plat::com::E_NOTIMPL;
    }
    plat::com::HRESULT Invoke(plat::com::DISPID, const plat::com::GUID&, plat::com::LCID, uint16_t,
                              plat::com::DISPPARAMS*, plat::com::VARIANT*, plat::com::EXCEPINFO*, uint32_t*) override
    {
        ++calls;
        return plat::com::E_FAIL;
    }
    std::atomic<int> calls{0};
    std::atomic<uint32_t> m_refs{1};

private:
    std::atomic<int> m_answers;
};

TEST(Downloader, EveryEventComesFromTheWorkerThreadOnlyForTheOnScreenLogAndOnFinishedComesLast)
{
    CRecordingSink sink;
    CJobRefusingSink failing(100); // fails every event: the sinks after it are called all the same
    const auto job = RunTestJob({&failing, nullptr, sink.Get()}, [](CTestJob& job, CProgressMonitor_Com& monitor) {
        monitor.Log(0, L"to the screen");
        monitor.Log(qvx::CLogger::CDestinationSet(1, 2), L"to the logs only");
        monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"to the screen and the log");
        monitor.Start(4, L"Counting");
        for (int i = 1; i <= 4; ++i)
            monitor.SetProgress(true, i);
        job.QuitFromWork();
    });
    EXPECT_EQ(job->GetExitCode(), CDownloader::kExitCompleted);
    EXPECT_TRUE(job->workDone);
    const std::vector<SEvent> events = sink.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().dispid, importenc::kDispidOnFinished);
    for (const SEvent& event : events) {
        EXPECT_EQ(event.thread, events.front().thread);
        EXPECT_NE(event.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(sink.Messages(), (std::vector<std::wstring>{L"to the screen", L"to the screen and the log"}));
    std::vector<int> percents;
    for (const SEvent& event : events)
        if (event.dispid == importenc::kDispidOnProgress) {
            EXPECT_EQ(event.text, L"Counting");
            percents.push_back(event.progress);
        }
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
    // Each event was delivered to the failing sink too: two messages, four
    // displays and OnFinished.
    EXPECT_EQ(failing.calls, 7);
}

TEST(Downloader, AJobWithoutSinksRunsItsWorkAndEndsNormally)
{
    const auto job = RunTestJob({}, [](CTestJob& job, CProgressMonitor_Com& monitor) {
        monitor.Log(0, L"nobody listens");
        job.QuitFromWork();
    });
    EXPECT_TRUE(job->workRan);
    EXPECT_TRUE(job->workDone);
    EXPECT_EQ(job->GetExitCode(), CDownloader::kExitCompleted);
}

TEST(Downloader, ASinkThatCannotBeTakenFailsTheJobsCreationOrEndsItsThreadWithoutAnEvent)
{
    CJobRefusingSink never(0);
    try {
        CTestJob job({&never}, [](CTestJob&, CProgressMonitor_Com&) {});
        ADD_FAILURE() << "a sink without a dispatch interface was taken";
    } catch (const plat::com::CComError& e) {
        EXPECT_EQ(e.Error(), plat::com::E_NOINTERFACE);
    }

    // Taken when the job is made, refused on the worker thread.
    CRecordingSink sink;
    CJobRefusingSink once(1);
    const auto job = RunTestJob({sink.Get(), &once}, [](CTestJob& job, CProgressMonitor_Com&) { job.QuitFromWork(); });
    EXPECT_EQ(job->GetExitCode(), CDownloader::kExitNoSinks);
    EXPECT_FALSE(job->workRan);
    EXPECT_FALSE(job->workDone);
    EXPECT_TRUE(sink.Events().empty());
    EXPECT_EQ(once.calls, 0);
}

// A failure of the work, or of a message the loop handles, is one OnMessage
// with the problem text and the context the failure's handling took; the
// job still releases its resources and fires OnFinished.
TEST(Downloader, AFailureInTheWorkOrInALoopMessageIsOneProblemMessageThenOnFinished)
{
    const auto throwUser = [] { throw env::CExceptionUser(L"Disk full", L"cells/AA5C1AB1", L"Test.cpp", 7); };
    struct SRow {
        const char* what;
        CTestJob::Work work;
        std::wstring text;
    } rows[] = {
        {"failure of the work inside a context",
         [&](CTestJob&, CProgressMonitor_Com&) {
             const env::CContextScope scope(L"Installing cell", L"/x/AA5C1AB1.000", L"Test.cpp", 3);
             throwUser();
         },
         L"There was a problem...\nDisk full\ncells/AA5C1AB1\nContext: \nInstalling cell /x/AA5C1AB1.000\n"},
        {"failure of a message handler after the work returned",
         [&](CTestJob&, CProgressMonitor_Com&) { plat::thread::CMessageLoop::ForThisThread().Post(throwUser); },
         L"There was a problem...\nDisk full\ncells/AA5C1AB1\nContext: << None >>\n"},
        {"a standard exception, converted by the job's thread",
         [](CTestJob&, CProgressMonitor_Com&) { throw std::runtime_error("bad allocation of the test"); },
         L"There was a problem...\nbad allocation of the test\n"},
    };
    for (const SRow& row : rows) {
        CRecordingSink sink;
        const auto job = RunTestJob({sink.Get()}, row.work);
        EXPECT_EQ(job->GetExitCode(), CDownloader::kExitFailed) << row.what;
        EXPECT_TRUE(job->workDone) << row.what;
        const std::vector<std::wstring> messages = sink.Messages();
        ASSERT_EQ(messages.size(), 1u) << row.what;
        EXPECT_EQ(messages[0].rfind(row.text, 0), 0u) << row.what << ": " << std::string(messages[0].begin(), messages[0].end());
        ASSERT_FALSE(sink.Events().empty());
        EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished) << row.what;
    }
}

TEST(Downloader, AJobThatQuitsInsideItsWorkNeverEntersTheMessageLoop)
{
    std::atomic<bool> posted{false};
    const auto job = RunTestJob({}, [&](CTestJob& job, CProgressMonitor_Com&) {
        plat::thread::CMessageLoop::ForThisThread().Post([&] { posted = true; });
        job.QuitFromWork();
    });
    EXPECT_EQ(job->GetExitCode(), CDownloader::kExitCompleted);
    EXPECT_FALSE(posted);
}

// A stop takes effect at the job's next message or progress display: the
// work goes on through a step that neither logs nor reports, and the next
// cancellable step throws the cancel, which ends the job without a problem
// message.
TEST(Downloader, AStopTakesEffectAtTheNextReportAndEndsTheJobWithoutAProblem)
{
    struct SRow {
        const char* what;
        std::function<void(CProgressMonitor_Com&)> report;
    } rows[] = {
        {"a message to the technical log, then a cancellable step that displays nothing",
         [](CProgressMonitor_Com& monitor) {
             monitor.Log(2, L"quiet");
             monitor.SetProgress(true, 0);
         }},
        {"a progress display inside a cancellable step, which throws at its end",
         [](CProgressMonitor_Com& monitor) { monitor.SetProgress(true, 5); }},
    };
    for (const SRow& row : rows) {
        CRecordingSink sink;
        plat::thread::CEvent stopped;
        auto job = std::make_shared<CTestJob>(std::vector<plat::com::IUnknown*>{sink.Get()},
                                              [&](CTestJob& job, CProgressMonitor_Com& monitor) {
                                                  monitor.Start(10, L"Working");
                                                  EXPECT_TRUE(stopped.Wait(60000));
                                                  job.reached = 1; // the silent step went on
                                                  row.report(monitor);
                                                  job.reached = 2;
                                                  job.QuitFromWork();
                                              });
        job->Resume();
        job->Stop();
        stopped.Set();
        ASSERT_TRUE(job->WaitUntilFinished(60000));
        EXPECT_EQ(job->reached, 1) << row.what;
        EXPECT_EQ(job->GetExitCode(), CDownloader::kExitFailed) << row.what;
        EXPECT_TRUE(job->workDone) << row.what;
        EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u) << row.what;
        EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished) << row.what;
    }
}

// The job's owner may let it go while it runs: the thread keeps it alive
// until it has fired OnFinished, then frees it.
TEST(Downloader, AJobLetGoWhileItRunsFinishesAndIsFreedAfterOnFinished)
{
    CRecordingSink sink;
    plat::thread::CEvent released;
    std::weak_ptr<CTestJob> weak;
    {
        auto job = std::make_shared<CTestJob>(std::vector<plat::com::IUnknown*>{sink.Get()},
                                              [&](CTestJob& job, CProgressMonitor_Com& monitor) {
                                                  EXPECT_TRUE(released.Wait(60000));
                                                  monitor.Log(0, L"still here");
                                                  job.QuitFromWork();
                                              });
        weak = job;
        job->Resume();
    }
    released.Set();
    ASSERT_TRUE(sink.WaitForFinished(60000));
    for (int i = 0; i < 600 && !weak.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(sink.Messages(), (std::vector<std::wstring>{L"still here"}));
}

} // namespace
