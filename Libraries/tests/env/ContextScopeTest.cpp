/*
 * Checks that a CContextScope left by an exception adds its description, value and source position
 * to a trail kept for each thread, and that a scope left normally adds nothing. Tests open scopes,
 * throw through them, then call TakeContextTrail, which hands over the entries and empties the
 * trail. Entries stand in the order the scopes were unwound, innermost first. Entries that nobody
 * takes stay for the next failure on that thread, so a handler has to take them.
 */
#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

const wchar_t* const kContextScopeTestUnit = L"ContextScopeTest.cpp";

// Starts each test with an empty trail on this thread.
class ContextScopeTest : public ::testing::Test {
protected:
    // The trail belongs to the thread and not to a test, so entries left by an earlier test on
    // this thread would otherwise be counted in the next one. The returned entries are dropped on
    // purpose.
    void SetUp() override { env::TakeContextTrail(env::ThreadContextTrail()); }
};

void FailInsideThreeScopes()
{
    // Unwinding destroys inner, then middle, then outer, so the lines are recorded as 30, 20, 10,
    // the reverse of the order they are opened in.
    env::CContextScope outer(L"Installing chart", env::FormatNamedValue(L"nChart", L"3"), kContextScopeTestUnit, 10);
    {
        env::CContextScope middle(L"Creating folder", L"", kContextScopeTestUnit, 20);
        // The description and value are built from temporaries that end with this statement, yet
        // the trail is formatted after the throw. The scope therefore cannot merely point at the
        // caller's text.
        env::CContextScope inner(std::wstring(L"Writing ") + L"meta data",
                                 env::FormatNamedValue(L"bCreateNew", L"1") + L" " +
                                     env::FormatNamedValue(L"nOldVersionNumber", L"2"),
                                 kContextScopeTestUnit, 30);
        throw env::CExceptionUser(L"Unable to create folder", L"Permission denied", kContextScopeTestUnit, 31);
    }
}

TEST_F(ContextScopeTest, FailureThroughThreeScopesListsInnermostFirst)
{
    try {
        FailInsideThreeScopes();
        FAIL() << "no exception";
    } catch (const env::CExceptionBase& e) {
        // By the time the handler runs, the scopes inside the try block have been destroyed, so
        // the trail is complete here. Taking it is also what makes the check after the handler
        // find it empty.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        // The exception reports its own line, 31, where it was thrown. The scopes add separate
        // entries and do not alter it.
        EXPECT_EQ(env::FormatException(e), L"ContextScopeTest.cpp(31): Unable to create folder - Permission denied");
        ASSERT_EQ(trail.size(), 3u);
        EXPECT_EQ(env::FormatContextEntry(trail[0]),
                  L"ContextScopeTest.cpp(30): Writing meta data - bCreateNew(1) nOldVersionNumber(2)");
        EXPECT_EQ(env::FormatContextEntry(trail[1]), L"ContextScopeTest.cpp(20): Creating folder");
        EXPECT_EQ(env::FormatContextEntry(trail[2]), L"ContextScopeTest.cpp(10): Installing chart - nChart(3)");
    }
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

TEST_F(ContextScopeTest, SuccessfulStepLeavesTrailUnchanged)
{
    {
        env::CContextScope scope(L"Reading meta data", L"x", kContextScopeTestUnit, 1);
    }
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

TEST_F(ContextScopeTest, ExceptionCaughtBetweenScopesRecordsOnlyInnerScope)
{
    {
        // The exception is caught inside this scope, which then ends normally and must leave no
        // entry, even though a failure happened during its lifetime.
        env::CContextScope outer(L"outer", L"", kContextScopeTestUnit, 1);
        try {
            env::CContextScope inner(L"inner", L"", kContextScopeTestUnit, 2);
            throw env::CExceptionUser(L"p", L"", kContextScopeTestUnit, 3);
        } catch (const env::CExceptionBase&) {
        }
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].description, L"inner");
    EXPECT_EQ(trail[0].line, 2);
}

// Runs a scope of its own while it is destroyed during unwinding.
struct ScopeInDestructor {
    ~ScopeInDestructor()
    {
        // This scope is opened and closed while an exception is already on its way out. Testing
        // merely whether an exception is in flight would record it wrongly, since the scope's own
        // step succeeded.
        env::CContextScope cleanup(L"Cleaning up", L"", kContextScopeTestUnit, 50);
    }
};

TEST_F(ContextScopeTest, ScopeMadeDuringUnwindingRecordsNothing)
{
    try {
        env::CContextScope outer(L"outer", L"", kContextScopeTestUnit, 40);
        // Declared after outer, so it is destroyed first. If its scope did record, Cleaning up
        // would stand ahead of outer and the size would be 2.
        ScopeInDestructor cleanup;
        throw env::CExceptionUser(L"p", L"", kContextScopeTestUnit, 41);
    } catch (const env::CExceptionBase&) {
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].description, L"outer");
}

TEST_F(ContextScopeTest, ThreadsFailingTogetherSeeOnlyTheirOwnEntries)
{
    auto work = [](const wchar_t* name, std::wstring* seen) {
        for (int i = 0; i < 200; ++i) {
            try {
                env::CContextScope scope(name, env::IntToText(i), kContextScopeTestUnit, i);
                throw env::CExceptionUser(L"p", L"", kContextScopeTestUnit, 0);
            } catch (const env::CExceptionBase&) {
                // Taken in every round, so the next one starts empty. Without this the second
                // round would already see two entries.
                const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
                if (trail.size() != 1 || trail[0].description != name || trail[0].value != env::IntToText(i))
                    *seen += L"wrong entry;";
            }
        }
    };
    std::wstring seenA, seenB;
    std::thread a(work, L"thread A", &seenA);
    std::thread b(work, L"thread B", &seenB);
    // Each thread writes to its own string, and the strings are read only after both joins, so
    // they need no lock.
    a.join();
    b.join();
    EXPECT_EQ(seenA, L"");
    EXPECT_EQ(seenB, L"");
}

TEST_F(ContextScopeTest, UntakenEntriesPrecedeTheNextFailure)
{
    try {
        env::CContextScope first(L"first", L"", kContextScopeTestUnit, 1);
        // An int is thrown to show that recording does not depend on the exception's type.
        throw 1;
    } catch (int) {
    }
    try {
        env::CContextScope second(L"second", L"", kContextScopeTestUnit, 2);
        throw 2;
    } catch (int) {
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 2u);
    // New entries go to the end, so the older failure comes first. That is the same rule that puts
    // the innermost scope first within one failure.
    EXPECT_EQ(trail[0].description, L"first");
    EXPECT_EQ(trail[1].description, L"second");
}

TEST_F(ContextScopeTest, TranslateTextReturnsTheTextUnchanged)
{
    EXPECT_EQ(env::TranslateText(L"Cancel remaining operations ?", kContextScopeTestUnit, 5), L"Cancel remaining operations ?");
    EXPECT_EQ(env::TranslateText(L"", kContextScopeTestUnit, 5), L"");
}

} // namespace
