/*
 * Checks that eight digits become noon UTC of that day and that other texts raise an exception
 * carrying the refused text.
 */
#include <pvc/SimpleDate.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

TEST(SimpleDate, EightDigitsGiveTheDayAtNoonUtc)
{
    EXPECT_EQ(pvc::SimpleDateFromText(L"20180314"), pvc::CDateTime::FromUtcFields(2018, 3, 14, 12, 0, 0));
    EXPECT_EQ(pvc::SimpleDateFromText(L"20000830"), pvc::CDateTime::FromUtcFields(2000, 8, 30, 12, 0, 0));
    // The last two have eight digits but name month 13 and 31 April.
    for (const wchar_t* bad : {L"2018-03-14", L"2018031", L"201803141", L"2018031a", L"", L"20181314", L"20180431"}) {
        try {
            pvc::SimpleDateFromText(bad);
            ADD_FAILURE() << "accepted a text of " << std::wstring(bad).size() << " characters";
        } catch (const env::CExceptionBase& e) {
            EXPECT_EQ(e.GetProblem(), L"Unable to convert a date string");
            EXPECT_EQ(e.GetDetail(), bad);
        }
    }
}
