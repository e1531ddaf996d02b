/*
 * Checks how the identity of a disc, its description and date, is classified, compared and turned
 * into text. IsUpdate splits discs into Update CDs and Chart CDs, and the comparisons follow that
 * split: Update CDs are matched by date whatever their names, Chart CDs by name and then date.
 * Dates less than a day apart count as the same issue. The last test checks that IsBefore is fit
 * for sorting.
 */
#include <ras/DiscIdentity.h>

#include <gtest/gtest.h>

#include <vector>

#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>

namespace {

using ras::CArcCdIdentity;

// The hour defaults to noon, so discs given by date alone lie whole days apart and the one-day
// tolerance matters just in the rows that name an hour.
CArcCdIdentity Disc(const wchar_t* name, int year, int month, int day, int hour = 12)
{
    return {name, pvc::CDateTime::FromUtcFields(year, month, day, hour)};
}

TEST(DiscIdentity, UpdateNamesComparisonsAndWeekTexts)
{
    struct UpdateRow {
        const wchar_t* name;
        bool update;
    };
    // An Update CD is named UPDATE exactly, or WK followed by five more characters of whatever
    // kind. WK12_2018 has nine characters in all and fails, as does a different case.
    for (const UpdateRow& row : {UpdateRow {L"UPDATE", true}, UpdateRow {L"WK12_18", true}, UpdateRow {L"WKxxxxx", true},
                                 UpdateRow {L"update", false}, UpdateRow {L"Wk12_18", false},
                                 UpdateRow {L"WK12_2018", false}, UpdateRow {L"WK", false}, UpdateRow {L"", false},
                                 UpdateRow {L"RC1", false}})
        EXPECT_EQ(CArcCdIdentity {row.name}.IsUpdate(), row.update) << row.name;

    const CArcCdIdentity empty;
    // The flag before means a before b, and after means b before a. The last flag is checked from
    // a to b alone.
    struct PairRow {
        CArcCdIdentity a, b;
        bool same, before, after, seriesNotOlder;
        const char* what;
    };
    // The tolerance is seen at 11 and 23 hours, which are the same issue, and at 36 hours, which
    // are not. RC1 and rc1 are neither the same nor ordered, so false from IsBefore in both
    // directions does not imply IsSame.
    const PairRow rows[] = {
        {Disc(L"UPDATE", 2018, 3, 20, 9), Disc(L"WK12_18", 2018, 3, 20, 20), true, false, false, false,
         "two Update CDs under a day apart"},
        {Disc(L"UPDATE", 2018, 3, 20, 0), Disc(L"WK12_18", 2018, 3, 21, 12), false, true, false, false,
         "two Update CDs 1.5 days apart"},
        {Disc(L"RC1", 2018, 5, 10, 10), Disc(L"RC1", 2018, 5, 11, 9), true, false, false, true, "23 hours apart"},
        {Disc(L"RC1", 2018, 5, 10), Disc(L"rc1", 2018, 5, 10), false, false, false, false,
         "case differs: not the same, neither first"},
        {Disc(L"ARCS 2", 2019, 1, 1), Disc(L"ARCS 10", 2018, 1, 1), false, true, false, false, "digit runs as numbers"},
        {empty, Disc(L"A", 2018, 1, 1), false, true, false, false, "empty before a named Chart CD"},
        {empty, Disc(L"UPDATE", 2018, 1, 1), false, true, false, false, "empty before an Update CD"},
        {empty, empty, true, false, false, true, "empty is the empty one"},
        {Disc(L"RC1", 2018, 5, 20), Disc(L"RC1", 2018, 5, 10), false, false, true, true, "later issue"},
        {Disc(L"RC1", 2018, 5, 10), Disc(L"RC1", 2018, 5, 20), false, true, false, false, "earlier issue"},
        {Disc(L"Z9", 2030, 1, 1), Disc(L"UPDATE", 2000, 1, 1), false, true, false, false,
         "every Chart CD before every Update CD"},
        {Disc(L"UPDATE", 2018, 5, 10), Disc(L"UPDATE", 2018, 5, 10), true, false, false, false,
         "an Update CD is never a series"},
    };
    // Asks in both directions, so IsSame must be symmetric. IsBeforeOrSame must be exactly the two
    // others joined by or.
    for (const PairRow& row : rows) {
        EXPECT_EQ(row.a.IsSame(row.b), row.same) << row.what;
        EXPECT_EQ(row.b.IsSame(row.a), row.same) << row.what;
        EXPECT_EQ(row.a.IsBefore(row.b), row.before) << row.what;
        EXPECT_EQ(row.b.IsBefore(row.a), row.after) << row.what;
        EXPECT_EQ(row.a.IsBeforeOrSame(row.b), row.before || row.same) << row.what;
        EXPECT_EQ(row.a.IsSameSeriesNotOlder(row.b), row.seriesNotOlder) << row.what;
    }
    // A later date is not enough: a Chart CD and an Update CD do not form one series.
    EXPECT_FALSE(Disc(L"RC1", 2018, 5, 20).IsSameSeriesNotOlder(Disc(L"UPDATE", 2018, 5, 10)));
    EXPECT_FALSE(Disc(L"RC1", 2018, 5, 20).IsSame(Disc(L"RC1", 2018, 5, 18))) << "a named one two days off";

    struct WeekRow {
        CArcCdIdentity disc;
        const wchar_t* text;
    };
    // These rows fit (day of the year - 1) / 7 + 1: 7 January gives 1, 8 January 2 and 31 December
    // 364 / 7 + 1 = 53. An Update CD without a date shows zeros, and a Chart CD has no week text.
    for (const WeekRow& row : {WeekRow {Disc(L"UPDATE", 2018, 1, 1), L"WK01_18"}, WeekRow {Disc(L"UPDATE", 2018, 1, 7), L"WK01_18"},
                               WeekRow {Disc(L"UPDATE", 2018, 1, 8), L"WK02_18"}, WeekRow {Disc(L"WK03_18", 2018, 1, 15), L"WK03_18"},
                               WeekRow {Disc(L"UPDATE", 2018, 12, 31), L"WK53_18"}, WeekRow {CArcCdIdentity {L"UPDATE"}, L"WK00_00"},
                               WeekRow {Disc(L"RC1", 2018, 1, 8), L""}})
        EXPECT_EQ(row.disc.GetWeekText(), row.text) << row.disc.description;

    // The expected date comes from the same formatter, so the result does not depend on the date
    // format of the user's locale.
    const pvcui::CDateTimeFormatter format(1, 0, pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault, 2);
    std::wstring date;
    format.Format(date, pvc::CDateTime::FromUtcFields(2018, 5, 20, 12));
    EXPECT_EQ(Disc(L"RC1", 2018, 5, 20).GetText(format), L"RC1 (" + date + L")");
}

// Every pair and triple of a sample of the kinds the planner sorts: Chart
// CDs of several names and issues (names differing in case and digit runs,
// one issue 23 hours after another), the empty identity, Update CDs.
TEST(DiscIdentity, IsBeforeIsAStrictWeakOrdering)
{
    // Twelve identities, so the loops below try 12 * 12 * 12 = 1728 triples. "ARCS 2" and "ARCS
    // 02" are there because their digit runs have equal values but different spellings.
    const std::vector<CArcCdIdentity> sample = {
        {},
        Disc(L"RC1", 2018, 5, 10, 10), Disc(L"RC1", 2018, 5, 11, 9), Disc(L"rc1", 2018, 5, 10, 10),
        Disc(L"RC1", 2018, 6, 1), Disc(L"ARCS 2", 2018, 1, 1), Disc(L"ARCS 10", 2017, 1, 1),
        Disc(L"ARCS 02", 2018, 1, 1), Disc(L"UPDATE", 2018, 3, 20), Disc(L"WK12_18", 2018, 3, 20, 20),
        Disc(L"WK13_18", 2018, 3, 27), CArcCdIdentity {L"UPDATE"},
    };
    for (const auto& a : sample) {
        EXPECT_FALSE(a.IsBefore(a)) << "irreflexive";
        for (const auto& b : sample) {
            // Includes each element paired with itself, and equal elements must not come before
            // each other either.
            EXPECT_FALSE(a.IsBefore(b) && b.IsBefore(a)) << "asymmetric";
            for (const auto& c : sample) {
                // An implication written as "not the premise, or the conclusion": it can fail just
                // when a is before b and b before c.
                EXPECT_TRUE(!(a.IsBefore(b) && b.IsBefore(c)) || a.IsBefore(c)) << "transitive";
                // Incomparable means that neither comes first, which a sort treats as equal. That
                // has to carry over from pair to pair, or the sorted order would be undefined.
                const auto incomparable = [](const CArcCdIdentity& x, const CArcCdIdentity& y) {
                    return !x.IsBefore(y) && !y.IsBefore(x);
                };
                EXPECT_TRUE(!(incomparable(a, b) && incomparable(b, c)) || incomparable(a, c))
                    << "incomparability transitive";
            }
        }
    }
}

} // namespace
