#include <env/ContextScope.h>
#include <env/Exception.h>
#include <env/ExceptionText.h>

#include <gtest/gtest.h>

TEST(ExceptionTextHolder, CapturesTheWholeFailureAndEmptiesTheTrail)
{
    CExceptionTextHolder holder;
    try {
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
