/*
 * Checks the text a date-time gets from its full and its date-only formatter, the latter in the
 * zone it was built with, and that a null time gives "Uninitialised" from both.
 */
#include <pvc/DateTimeFormat.h>

#include <gtest/gtest.h>

namespace {

TEST(DateTimeFormat, StreamFormsOfADateTime)
{
    const pvc::CDateTime t = pvc::CDateTime::FromUtcFields(2021, 3, 5, 23, 30, 15, 750.0);
    const pvc::CDateTime::CIosDefaultFormatter full;
    const pvc::CDateTime::CFmtDate utcDate(pvc::CTimeZone::Utc());
    // One hour east of UTC: 23:30 UTC is already the next day there.
    const pvc::CDateTime::CFmtDate eastDate(pvc::CTimeZone::FromBiasDays(pvc::CDateTimeSpan(-1.0 / 24)));
    // Called through the base reference, the full form must still be chosen.
    const pvc::CDateTime::CFmt& format = full;
    EXPECT_EQ(format.Format(t), L"05/03/2021 23:30:15");
    EXPECT_EQ(utcDate.Format(t), L"05/03/2021");
    EXPECT_EQ(eastDate.Format(t), L"06/03/2021");
    EXPECT_EQ(full.Format(pvc::CDateTime()), L"Uninitialised");
    EXPECT_EQ(utcDate.Format(pvc::CDateTime()), L"Uninitialised");
}

} // namespace
