/*
 * Checks how a logger spreads a message over numbered destinations and locks them. Log takes a set
 * of numbers, writes to the process-wide destinations with those numbers, then to the logger's
 * own, and finally calls OnLog. Several helper classes record into one journal, so the order of
 * calls can be compared as a list. Process-wide registrations are shared between loggers and
 * outlive a test, so the fixture removes them.
 */
#include <qvx/LogView.h>
#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using qvx::CLogger;

// Appends "<name>:<text>" to a shared journal.
class CJournalDestination : public CLogger::CDestination {
public:
    CJournalDestination(std::wstring name, std::vector<std::wstring>& journal) : m_name(std::move(name)), m_journal(journal) {}
    void Write(const std::wstring& text) override { m_journal.push_back(m_name + L":" + text); }

private:
    std::wstring m_name;
    std::vector<std::wstring>& m_journal;
};

class CWatchingLogger : public CLogger {
public:
    explicit CWatchingLogger(std::vector<std::wstring>& journal) : m_journal(journal) {}
    // Bits() has bit n set for number n, so the set of 0 and 1 is reported as 3, and 2 alone as 4.
    void OnLog(CDestinationSet set, const std::wstring& text) override
    {
        m_journal.push_back(L"OnLog(" + std::to_wstring(set.Bits()) + L"):" + text);
    }

private:
    std::vector<std::wstring>& m_journal;
};

class LoggerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test registers pointers to its local objects, which are gone by now; removing them
        // keeps the next test from logging there.
        for (int n = 0; n <= 2; ++n)
            CLogger::RemoveGlobalDestination(n);
    }
    std::vector<std::wstring> journal;
};

TEST_F(LoggerTest, ProcessWideBeforeOwnAscendingAndEachObjectOnce)
{
    CJournalDestination a(L"A", journal), b(L"B", journal), c(L"C", journal);
    CWatchingLogger logger(journal);
    CLogger::SetGlobalDestination(1, &a);
    CLogger::SetGlobalDestination(0, &b);
    logger.SetDestination(0, &a);
    logger.SetDestination(1, &c);
    logger.SetDestination(2, &a);
    // Process-wide, 0 is B and 1 is A. The logger's own 0 is A again and is skipped, its own 1 is
    // C. For m2 nothing process-wide has number 2, so just the logger's own A is written.
    logger.Log(CLogger::CDestinationSet(0, 1), L"m1");
    logger.Log(2, L"m2");
    const std::vector<std::wstring> expected = {L"B:m1", L"A:m1", L"C:m1", L"OnLog(3):m1", L"A:m2", L"OnLog(4):m2"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LoggerTest, EmptySetWritesNothingButIsWatched)
{
    CJournalDestination a(L"A", journal);
    CWatchingLogger logger(journal);
    CLogger::SetGlobalDestination(0, &a);
    logger.Log(CLogger::CDestinationSet(), L"nothing");
    // Numbers beyond 2 mean nothing to the logger.
    logger.Log(CLogger::CDestinationSet(5), L"beyond");
    // A negative number sets no bit, while 5 above is reported as 1 << 5 = 32 though no
    // destination is reached.
    logger.Log(CLogger::CDestinationSet(-1), L"negative");
    const std::vector<std::wstring> expected = {L"OnLog(0):nothing", L"OnLog(32):beyond", L"OnLog(0):negative"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LoggerTest, MissingNumbersAreSkippedRegistrationsReplace)
{
    CJournalDestination a(L"A", journal), b(L"B", journal);
    CLogger logger;
    CLogger::SetGlobalDestination(1, &a);
    logger.Log(CLogger::CDestinationSet(0, 1), L"only global 1");
    logger.RemoveDestination(2);
    CLogger::RemoveGlobalDestination(2);
    CLogger::SetGlobalDestination(1, &b);
    logger.Log(1, L"replaced");
    logger.SetDestination(0, &a);
    logger.SetDestination(0, &b);
    // Number 0 held a and then b; one removal empties it, and the earlier a does not come back.
    logger.RemoveDestination(0);
    logger.Log(0, L"removed");
    const std::vector<std::wstring> expected = {L"A:only global 1", L"B:replaced"};
    EXPECT_EQ(journal, expected);
}

// A destination whose writes fail.
class CFailingDestination : public CLogger::CDestination {
public:
    void Write(const std::wstring&) override { throw std::runtime_error("disk full"); }
};

TEST_F(LoggerTest, FailingWriteReleasesTheLockAndStopsTheMessage)
{
    CFailingDestination failing;
    CJournalDestination later(L"L", journal);
    CWatchingLogger logger(journal);
    logger.SetDestination(0, &failing);
    logger.SetDestination(1, &later);
    // The exception passes through Log to the caller, and neither the later destination nor OnLog
    // sees the message.
    EXPECT_THROW(logger.Log(CLogger::CDestinationSet(0, 1), L"lost"), std::runtime_error);
    EXPECT_TRUE(journal.empty());

    // Another thread must be able to take the destination's lock now.
    bool lockedElsewhere = false;
    std::thread other([&] {
        // try_lock has to run on another thread: the lock is re-entrant, so the logging thread
        // would get it even while still holding it.
        lockedElsewhere = failing.GetLock().try_lock();
        if (lockedElsewhere)
            failing.GetLock().unlock();
    });
    other.join();
    EXPECT_TRUE(lockedElsewhere);
}

// Fails if two writes ever overlap.
class COverlapDetector : public CLogger::CDestination {
public:
    void Write(const std::wstring& text) override
    {
        // exchange returns the former value; true means that another write is still between here
        // and the reset below.
        if (m_inside.exchange(true))
            m_overlaps.fetch_add(1);
        m_lines.push_back(text);
        m_inside = false;
    }
    std::atomic<bool> m_inside{false};
    std::atomic<int> m_overlaps{0};
    std::vector<std::wstring> m_lines;
};

TEST_F(LoggerTest, WritesFromTwoThreadsNeverInterleave)
{
    COverlapDetector detector;
    CLogger::SetGlobalDestination(1, &detector);
    // Each thread has its own logger, so the writes can be kept apart only by a lock that loggers
    // share through the destination.
    auto work = [] {
        CLogger logger;
        for (int i = 0; i < 2000; ++i)
            logger.Log(1, L"line");
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(detector.m_overlaps.load(), 0);
    EXPECT_EQ(detector.m_lines.size(), 4000u);
}

// A view that logs again from inside its own write: the lock is re-entrant.
class CEchoView : public qvx::CLogView {
public:
    CLogger* logger = nullptr;
    std::vector<std::wstring> lines;
    void AddLogLine(const std::wstring& text) override
    {
        lines.push_back(text);
        // Answers the first line alone; an echo for each line would never end.
        if (text == L"first")
            logger->Log(0, L"echo");
    }
};

TEST_F(LoggerTest, ViewDestinationMayLogFromItsOwnWrite)
{
    CEchoView view;
    qvx::CLogViewDestination destination(view);
    CLogger logger;
    view.logger = &logger;
    logger.SetDestination(0, &destination);
    // The inner Log asks for the lock that the outer one still holds on this thread, and its line
    // lands behind "first".
    logger.Log(0, L"first");
    const std::vector<std::wstring> expected = {L"first", L"echo"};
    EXPECT_EQ(view.lines, expected);
}

} // namespace
