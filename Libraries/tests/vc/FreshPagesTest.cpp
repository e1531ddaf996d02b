#include <vc/FreshPages.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// A table that moves keeps its elements in order and gets the room asked,
// whether its new pages are made present first (large) or not (small); one
// with room enough does not move.
TEST(FreshPages, ReservingKeepsTheElementsAndGivesTheRoom)
{
    struct SCase {
        size_t count;    // elements already in the table
        size_t reserved; // its room before
        size_t asked;
        size_t used;
    };
    const SCase cases[] = {
        {0, 0, 10, 10},                // small, empty
        {5, 5, 100, 95},               // small, moves
        {0, 0, 100000, 100000},        // large, empty, every element written
        {70000, 70000, 140000, 10},    // large by its elements alone
        {10, 10, 200000, 1},           // large room, little written: not made present
        {1000, 1000, 50000, 1000000},  // written more than the room: clipped
        {30000, 60000, 50000, 20000},  // room enough: stays
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.asked);
        std::vector<int32_t> table;
        table.reserve(c.reserved);
        table.resize(c.count);
        std::iota(table.begin(), table.end(), 7);
        const int32_t* before = table.data();
        vc::ReservePresent(table, c.asked, c.used);
        EXPECT_GE(table.capacity(), c.asked);
        ASSERT_EQ(table.size(), c.count);
        for (size_t k = 0; k < c.count; ++k)
            ASSERT_EQ(table[k], static_cast<int32_t>(k + 7));
        if (c.reserved >= c.asked) {
            EXPECT_EQ(table.data(), before);
        }
        // The room is writable to its end without moving.
        const int32_t* room = table.data();
        table.resize(c.asked, -1);
        EXPECT_EQ(table.data(), room);
        EXPECT_EQ(table.back(), -1);
    }
}

// Elements that own memory are moved into the new room, not copied.
TEST(FreshPages, ReservingMovesElementsThatOwnMemory)
{
    std::vector<std::vector<int>> lists(4000);
    for (size_t k = 0; k < lists.size(); ++k)
        lists[k].assign(k % 5 + 1, static_cast<int>(k));
    std::vector<const int*> owned;
    for (const auto& list : lists)
        owned.push_back(list.data());
    vc::ReservePresent(lists, 20000);
    ASSERT_GE(lists.capacity(), 20000u);
    ASSERT_EQ(lists.size(), owned.size());
    for (size_t k = 0; k < lists.size(); ++k) {
        EXPECT_EQ(lists[k].data(), owned[k]);
        EXPECT_EQ(lists[k], std::vector<int>(k % 5 + 1, static_cast<int>(k)));
    }
}

} // namespace
