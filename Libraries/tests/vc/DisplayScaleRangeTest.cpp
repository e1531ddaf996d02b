/*
 * Steps a display scale along a fixed series and clamps scales to the range 1,000 to 250,000,000.
 * Each row gives NextScale an old scale, a signed number of steps and the smallest number of steps
 * that still counts; the call writes the new scale and whether it is allowed through its first two
 * arguments. Clamp is checked at both ends and just outside them.
 */
#include <vc/DisplayScaleRange.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The draw object's range steps through 1, 1.25, 1.5, 2, 2.5, 4, 5, 7.5 x 10^n.
TEST(DisplayScaleRangeTest, StepsThroughTheSeriesAndBacksOffAtTheRangeEnds)
{
    struct Row {
        uint32_t old;
        int32_t change;
        int32_t smallest;
        uint32_t scale;
        bool allowed;
        const char* why;
    };
    // The series has 8 members to a decade, so 16 steps multiply by 100, and -17 from 10000 passes
    // 100 to end at 75. Backing off moves towards the old scale and stops at the smallest change:
    // with 17 there is no second try, with 1 there can be sixteen more.
    const Row rows[] = {
        {10000, 1, 1, 12500, true, "one step up"},
        {10000, -1, 1, 7500, true, "one step down borrows from the decade"},
        {12000, 1, 1, 15000, true, "12000 is first placed at 12500"},
        {75000, 1, 1, 100000, true, "carry into the next decade"},
        {90000, 0, 0, 100000, true, "change 0 snaps up to the series"},
        {90000, 1, 1, 125000, true, "snap, then one step"},
        {10000, 0, 0, 10000, true, "a member snaps to itself"},
        {1000, -1, 1, 750, false, "below the smallest scale"},
        {200000000, 2, 1, 250000000, true, "400000000 is out of range, one step less is in"},
        {250000000, 3, 1, 400000000, false, "every attempt above the range: the last one is written"},
        {0, 1, 1, 1, false, "an old scale of 0 counts as 1: 1.25 rounds to 1"},
        {10000, 16, 1, 1000000, true, "two whole decades up"},
        {10000, -17, 17, 75, false, "three decades borrowed, no backing off allowed"},
        {10000, -17, 1, 1000, true, "backs off step by step from the far end to the first in range"},
        {10000, 2147483647, 1, 250000000, true, "a huge change backs off to the largest scale"},
        {10000, -2147483647 - 1, 1, 1000, true, "the most negative change backs off to the smallest scale"},
    };
    const CDisplayScaleRange range(1000, 250000000);
    for (const Row& row : rows) {
        // Starts as the opposite of the expected value, so a call that writes nothing fails.
        bool allowed = !row.allowed;
        uint32_t scale = 0;
        range.NextScale(allowed, scale, row.old, row.change, row.smallest);
        EXPECT_EQ(scale, row.scale) << row.why;
        EXPECT_EQ(allowed, row.allowed) << row.why;
    }

    // A change smaller than the smallest change writes nothing.
    bool allowed = true;
    uint32_t scale = 4321;
    range.NextScale(allowed, scale, 10000, 1, 2);
    EXPECT_EQ(scale, 4321u);
    EXPECT_TRUE(allowed);
    // The sizes are compared without their signs: one step down is less than two.
    range.NextScale(allowed, scale, 10000, -1, -2);
    EXPECT_EQ(scale, 4321u);
}

TEST(DisplayScaleRangeTest, ClampLimitsToTheRange)
{
    const CDisplayScaleRange range(1000, 250000000);
    EXPECT_EQ(range.Clamp(0), 1000u);
    EXPECT_EQ(range.Clamp(999), 1000u);
    EXPECT_EQ(range.Clamp(1000), 1000u);
    EXPECT_EQ(range.Clamp(54321), 54321u);
    EXPECT_EQ(range.Clamp(250000001), 250000000u);
    // Taken as signed, this value would be -1 and give 1000.
    EXPECT_EQ(range.Clamp(4294967295u), 250000000u);
}

} // namespace
