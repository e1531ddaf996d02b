/*
 * Checks a spatial index that cuts the whole world into a binary tree of rectangles numbered like
 * a heap: node 1 is the world, and node n has the children 2n and 2n + 1. The first tests use no
 * items and compare the node arithmetic with regions worked out by hand. The later ones insert
 * named items, look into the buckets to see where they settled, and read them back through Query,
 * which keeps the order in which the iterator hands them out.
 */
#include <geo/SpatialIndex2.h>

#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A named item with a rectangle given in degrees.
struct SIndex2Item {
    std::string name;
    pvc::CGeoRect rect;
    const pvc::CGeoRect& Rect() const { return rect; }
};
using ItemPtr = std::shared_ptr<SIndex2Item>;
using CWorldIndex = geo::CSpatialIndex2<ItemPtr, 12, 7, geo::CNullConstraint>;

// Angles come in the order north, south, east, west, here and in Degrees. An east edge smaller
// than the west one means a rectangle across the 180th meridian.
ItemPtr Item(const std::string& name, double north, double south, double east, double west)
{
    // The item is built with braces first because make_shared initialises with parentheses, which
    // an aggregate without constructors does not accept before C++20.
    return std::make_shared<SIndex2Item>(SIndex2Item{name, pvc::CGeoRect::FromAngles(north, south, east, west)});
}

pvc::CGeoRect Degrees(double north, double south, double east, double west)
{
    return pvc::CGeoRect::FromAngles(north, south, east, west);
}

// The names are not sorted, since several tests compare the visiting order as well as the set of
// items found.
std::vector<std::string> Query(const CWorldIndex& index, const pvc::CGeoRect& query)
{
    std::vector<std::string> names;
    CWorldIndex::CIterator it(index, query);
    // Advance also moves to the first item, so it has to return true before Item() is read.
    while (it.Advance())
        names.push_back(it.Item()->name);
    return names;
}

constexpr int32_t kUnit = 1;   // 1e-7 degree

// Node regions worked out by hand from the world's 360 x 180 degrees: level
// 11 cells are 5.625 degrees square, 64 columns by 32 rows.
TEST(SpatialIndex2, NodeRegions)
{
    struct SRow {
        uint32_t node;
        pvc::CGeoRect expected;
        const char* why;
    };
    // With units of 1e-7 degree, 180 * d is 1,800,000,000 and still fits an int32_t; a full turn
    // of 3,600,000,000 would not.
    const int32_t d = pvc::UnitsPerDegree;
    // The inner north and east edges are one unit short, so that neighbouring nodes share no
    // point. Column 5, for example, starts at -180 + 5 x 5.625 = -151.875 degrees and ends one
    // unit before -146.25, while row 3 runs from -73.125 to one unit before -67.5.
    const std::vector<SRow> rows = {
        {1, pvc::CGeoRect(90 * d, -90 * d, 180 * d, -180 * d), "the whole world"},
        {2, pvc::CGeoRect(90 * d, -90 * d, -kUnit, -180 * d), "western half, its east edge one unit short"},
        {3, pvc::CGeoRect(90 * d, -90 * d, 180 * d, 0), "eastern half, up to 180 itself"},
        {4, pvc::CGeoRect(-kUnit, -90 * d, -kUnit, -180 * d), "level 2: south-west quarter"},
        {5, pvc::CGeoRect(90 * d, 0, -kUnit, -180 * d), "level 2: north-west quarter"},
        {2048, pvc::CGeoRect(-843750000 - kUnit, -90 * d, -1743750000 - kUnit, -180 * d), "first level-11 cell"},
        // Column 5 in the even bits (bits 0 and 4), row 3 in the odd (1 and 3).
        {2048 + 1 + 16 + 2 + 8, pvc::CGeoRect(-675000000 - kUnit, -731250000, -1462500000 - kUnit, -1518750000),
         "column 5, row 3"},
        {4095, pvc::CGeoRect(90 * d, 843750000, 180 * d, 1743750000), "last cell keeps the north and east edges"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(CWorldIndex::NodeRect(row.node), row.expected) << CWorldIndex::NodeRect(row.node).ToText();
    }
}

TEST(SpatialIndex2, ChildrenSplitTheirParentWithoutSharingAPoint)
{
    // Nodes below NodeCount / 2 are the ones with children; the last of them, 2047, has 4094 and
    // 4095, the final two level-11 cells.
    for (uint32_t n = 1; n < CWorldIndex::NodeCount / 2; ++n) {
        const pvc::CGeoRect parent = CWorldIndex::NodeRect(n);
        const pvc::CGeoRect first = CWorldIndex::NodeRect(2 * n), second = CWorldIndex::NodeRect(2 * n + 1);
        ASSERT_FALSE(first.Intersects(second)) << "node " << n;
        ASSERT_TRUE(parent.ContainsRect(first) && parent.ContainsRect(second)) << "node " << n;
        // Together they cover the parent: one unit apart across the cut.
        const bool cutInLongitude = first.latN == parent.latN && first.latS == parent.latS;
        // The difference is taken in 64 bits, because two longitudes can lie further apart than an
        // int32_t can express.
        if (cutInLongitude)
            ASSERT_EQ(int64_t{second.lonW} - first.lonE, kUnit) << "node " << n;
        else
            ASSERT_EQ(int64_t{second.latS} - first.latN, kUnit) << "node " << n;
    }
    // A point on the meridian between the halves belongs to the east.
    const pvc::CGeoRect onCut = pvc::CGeoRect::FromPoint(pvc::CGeoPoint(10.0, 0.0));
    EXPECT_FALSE(CWorldIndex::NodeRect(2).Intersects(onCut));
    EXPECT_TRUE(CWorldIndex::NodeRect(3).Intersects(onCut));
}

// A rectangle may start below the root only if one child holds it whole, so meeting a cut line
// sends it back up to the node that was cut there.
TEST(SpatialIndex2, StartNodeIsTheSmallestNodeHoldingTheRectangle)
{
    struct SRow {
        pvc::CGeoRect query;
        uint32_t expected;
        const char* why;
    };
    // Column 32 and row 16 hold (0.5 to 1 N, 0.5 to 1 E): spread(32) is bit
    // 10, spread(16) bit 8, and the row goes one bit up.
    const uint32_t cell = 2048 + (1u << 10) + 2 * (1u << 8);
    const std::vector<SRow> rows = {
        {Degrees(10, 5, 180, -180), 1, "both world edges covered"},
        {Degrees(10, 5, -170, 170), 1, "across the 180th meridian covers both edges"},
        {Degrees(1, 0.5, 1, 0.5), cell, "inside one level-11 cell"},
        {Degrees(1, 0.5, 0.5, -0.5), 1, "across the meridian of Greenwich"},
        {Degrees(1, -1, 50, 40), 3, "across the equator in the east"},
        {Degrees(-85, -89, -175, -179), 2048, "the south-west corner cell"},
        {Degrees(89, 85, 180, 179), 4095, "the north-east cell touching 180"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(CWorldIndex::StartNode(row.query), row.expected);
        EXPECT_TRUE(CWorldIndex::NodeRect(CWorldIndex::StartNode(row.query)).ContainsRect(row.query));
    }
}

// Item names tell the expected place: "e" items fit the eastern half, whereas "s" items meet both
// halves and so can live only at the root.
TEST(SpatialIndex2, EighthItemSplitsItsNodeAndItemsMeetingBothHalvesStay)
{
    CWorldIndex index;
    // Around (10 N, 0): "e" items lie east of Greenwich, "s" items straddle it.
    const std::vector<ItemPtr> items = {
        Item("e0", 10.2, 10.1, 0.2, 0.1), Item("s1", 10.2, 10.1, 0.1, -0.1), Item("e2", 10.3, 10.2, 0.3, 0.2),
        Item("s3", 10.3, 10.2, 0.2, -0.2), Item("e4", 10.4, 10.3, 0.4, 0.3), Item("e5", 10.5, 10.4, 0.5, 0.4),
        Item("e6", 10.6, 10.5, 0.6, 0.5), Item("e7", 10.7, 10.6, 0.7, 0.6),
    };
    for (size_t i = 0; i < 7; ++i)
        index.Insert(items[i]);
    ASSERT_NE(index.Bucket(1), nullptr);
    EXPECT_EQ(index.Bucket(1)->items.size(), 7u);
    EXPECT_FALSE(index.Bucket(1)->split);
    EXPECT_EQ(index.HighestNode(), 1u);

    index.Insert(items[7]);
    EXPECT_TRUE(index.Bucket(1)->split);
    EXPECT_EQ(index.HighestNode(), 3u);
    // Each leaving item gave its place to the bucket's last one, in order.
    std::vector<std::string> root, east;
    for (const ItemPtr& item : index.Bucket(1)->items)
        root.push_back(item->name);
    for (const ItemPtr& item : index.Bucket(3)->items)
        east.push_back(item->name);
    // Taking the leaving items in insertion order, e0's place goes to e7, e2's to e6 and e4's to
    // e5; e5 is then last itself, and e6 and e7 both give way to s3. That leaves s3 before s1.
    EXPECT_EQ(root, (std::vector<std::string>{"s3", "s1"}));
    EXPECT_EQ(east, (std::vector<std::string>{"e0", "e2", "e4", "e5", "e6", "e7"}));
    EXPECT_TRUE(index.Bucket(2)->items.empty());

    // A later item goes straight down to the half it lies in.
    index.Insert(Item("w8", 10.2, 10.1, -0.1, -0.2));
    EXPECT_EQ(index.Bucket(2)->items.size(), 1u);

    // The subtree of the start node first, then its ancestors.
    EXPECT_EQ(Query(index, Degrees(11, 10, 1, 0.05)),
              (std::vector<std::string>{"e0", "e2", "e4", "e5", "e6", "e7", "s3", "s1"}));
    // The query has no height and spans 0.05 to 0.15 W at 10.15 N. It meets w8 and the western
    // part of s1, but s3 begins further north, at 10.2.
    EXPECT_EQ(Query(index, Degrees(10.15, 10.15, -0.05, -0.15)), (std::vector<std::string>{"w8", "s1"}));
    EXPECT_EQ(Query(index, CWorldIndex::World()).size(), 9u);
}

// Eight items in the east force the root to split first, so the ninth stays there because it meets
// both halves and not merely because nothing had been split yet.
TEST(SpatialIndex2, AnItemAcrossTheDateLineStaysAtTheRootAndIsFoundFromBothSides)
{
    CWorldIndex index;
    for (int i = 0; i < 8; ++i)
        index.Insert(Item("east" + std::to_string(i), 40 + i, 39 + i, 100, 99));
    index.Insert(Item("across", -10, -20, -175, 175));
    ASSERT_TRUE(index.Bucket(1)->split);
    ASSERT_EQ(index.Bucket(1)->items.size(), 1u);
    EXPECT_EQ(index.Bucket(1)->items[0]->name, "across");
    const std::vector<std::string> across = {"across"};
    // These two queries are single points, one on each side of the meridian, and both must reach
    // the same root item.
    EXPECT_EQ(Query(index, Degrees(-15, -15, 178, 178)), across);
    EXPECT_EQ(Query(index, Degrees(-15, -15, -178, -178)), across);
    EXPECT_EQ(Query(index, Degrees(-15, -16, -179, 179)), across);
    EXPECT_TRUE(Query(index, Degrees(-15, -16, 170, 169)).empty());
}

TEST(SpatialIndex2, EmptyIndexOrEmptyQueryYieldsNothing)
{
    CWorldIndex empty;
    CWorldIndex::CIterator all(empty, CWorldIndex::World());
    EXPECT_FALSE(all.Advance());
    // An iterator over an empty index reaches its final phase at the first Advance, even for a
    // query over the whole world.
    EXPECT_EQ(all.GetPhase(), CWorldIndex::CIterator::Done);

    CWorldIndex index;
    index.Insert(Item("a", 1, 0, 1, 0));
    // A default-made rectangle is empty and meets nothing, although the index does hold an item.
    EXPECT_TRUE(Query(index, pvc::CGeoRect()).empty());
    EXPECT_EQ(Query(index, CWorldIndex::World()), (std::vector<std::string>{"a"}));
}

} // namespace
