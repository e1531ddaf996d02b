/*
 * These tests pin down the natural ordering of names, in which runs of digits compare by value and
 * letters ignore case. A table checks the comparison in both directions together with its
 * less-than form, and a sort then uses the ordering as std::sort would in real use.
 */
#include <qvx/CompareNatural.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Reduces a result to -1, 0 or 1, because only the sign of a comparison matters: 5 gives 1 - 0 =
// 1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(CompareNatural, OrdersDigitRunsByValueAndLettersWithoutCase)
{
    struct Row {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    // In a1b against ab the first letter runs are a and ab, so the shorter run decides before the
    // digit is reached.
    const Row rows[] = {
        {L"chart2", L"chart10", -1},
        {L"Chart007", L"chart7", 0},
        {L"ab", L"abc", -1},
        {L"File9", L"file10", -1},
        {L"x01y", L"x1y", 0},
        {L"x10y", L"x9z", 1},         // the number decides before the letters after it
        {L"a", L"A", 0},
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"file", L"file0", -1},      // the longer text orders after
        {L"10", L"9", 1},
        {L"a1b", L"ab", -1},          // shorter letter run first
        {L"item2", L"Item10", -1},
        {L"n123456789012345678901", L"n123456789012345678902", -1}, // longer than any integer
        {L"b", L"a9", 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Sign(CompareNatural(row.a, row.b)), row.expected) << "a=" << testing::PrintToString(std::wstring(row.a))
                                                                   << " b=" << testing::PrintToString(std::wstring(row.b));
        EXPECT_EQ(Sign(CompareNatural(row.b, row.a)), -row.expected);
        // Equal names such as x01y and x1y must give false here, since std::sort needs a strict
        // ordering.
        EXPECT_EQ(CompareNaturalLess(row.a, row.b), row.expected < 0);
    }
}

TEST(CompareNatural, SortsNames)
{
    std::vector<std::wstring> names = {L"Item10", L"item2", L"Item1", L"chart 3", L"chart 20", L"chart 100"};
    std::sort(names.begin(), names.end(), CNaturalOrder());
    const std::vector<std::wstring> expected = {L"chart 3", L"chart 20", L"chart 100", L"Item1", L"item2", L"Item10"};
    EXPECT_EQ(names, expected);
}

} // namespace
