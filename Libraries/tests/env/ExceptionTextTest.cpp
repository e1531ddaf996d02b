/*
 * Checks how exceptions and the context trail turn into text, both through a holder that keeps the
 * text and through the formatting functions. Scopes put their steps on a trail that belongs to the
 * thread while an exception unwinds them, and a later formatting call reads that trail. Because
 * the trail outlives a catch block, the tests also check or empty it.
 */
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <env/ExceptionText.h>

#include <gtest/gtest.h>

#include <sstream>

TEST(ExceptionTextHolder, CapturesTheWholeFailureAndEmptiesTheTrail)
{
    CExceptionTextHolder holder;
    try {
        // Unwinding destroys the scopes in reverse order, so the inner step reaches the trail
        // first: "Reading colours" stands above "Opening settings" in the expected text.
        env::CContextScope outer(L"Opening settings", L"/a.xml", L"DisplaySettings.cpp", 10);
        env::CContextScope inner(L"Reading colours", L"DEPDW", L"DisplaySettings.cpp", 20);
        throw env::CExceptionUser(L"Bad colour", L"r(300)", L"DisplaySettings.cpp", 30);
    } catch (const env::CExceptionBase& e) {
        holder.Capture(e);
    }
    EXPECT_TRUE(holder.IsCaptured());
    EXPECT_EQ(holder.GetText(),
              L"There was a problem...\nBad colour\nr(300)\nContext: \nReading colours DEPDW\nOpening settings /a.xml");
    EXPECT_TRUE(env::ThreadContextTrail().empty());

    CExceptionTextHolder untouched;
    EXPECT_FALSE(untouched.IsCaptured());
    EXPECT_EQ(untouched.GetText(), L"");
}

// The context of a trail a handler took: the same lines as the thread's own
// trail gives, and "<< None >>" where the thread form writes nothing.
TEST(ExceptionText, ContextOfAGivenTrailMatchesTheThreadFormAndNamesAnEmptyOne)
{
    const env::CContextTrail two = {{L"Reading colours", L"DEPDW", L"DisplaySettings.cpp", 20},
                                    {L"Opening settings", L"/a.xml", L"DisplaySettings.cpp", 10}};
    struct SRow {
        env::CContextTrail trail;
        long oneLine;
        std::wstring given, thread;
    } rows[] = {
        {{}, 0, L"Context: << None >>", L"Context: "},
        {two, 0, L"Context: \nReading colours DEPDW\nOpening settings /a.xml",
         L"Context: \nReading colours DEPDW\nOpening settings /a.xml"},
        {two, 1,
         L"Context: \nDisplaySettings.cpp(20): Reading colours - DEPDW\nDisplaySettings.cpp(10): Opening settings - /a.xml",
         L"Context: \nDisplaySettings.cpp(20): Reading colours - DEPDW\nDisplaySettings.cpp(10): Opening settings - /a.xml"},
    };
    for (const SRow& row : rows) {
        std::wostringstream given;
        // The form is a setting of one stream, so the second stream below needs it again. With 1 a
        // step reads "DisplaySettings.cpp(20): Reading colours - DEPDW", with 0 just "Reading
        // colours DEPDW".
        env::OneLineForm(given) = row.oneLine;
        env::FormatExceptionContext(given, row.trail);
        EXPECT_EQ(given.str(), row.given);

        env::ThreadContextTrail() = row.trail;
        std::wostringstream thread;
        env::OneLineForm(thread) = row.oneLine;
        env::FormatExceptionContext(thread);
        EXPECT_EQ(thread.str(), row.thread);
        EXPECT_EQ(env::ThreadContextTrail().size(), row.trail.size()) << "the thread form leaves the trail";
        // Formatting does not use the trail up, so it is emptied here; the last row would
        // otherwise leave its steps to later tests on this thread.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
}
