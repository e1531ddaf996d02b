/*
 * Checks the search for pairs of line segments, one from each of two closed chains, whose bounding
 * rectangles meet, and the bucketed tree index behind it. Random chains run through the pair
 * iterator, and its answers are compared with a plain double loop over both chains. Other tests
 * drive the index directly, first inserting boxes and then looking at its nodes or starting an
 * iterator on it. The index works with pointers to segments that the tests own, so results are
 * compared by address.
 */
#include <geo/PossiblyIntersectingLineSegmentsIterator.h>
#include <geo/SpatialIndex.h>

#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace indextest {

// An arc point whose arc to the next point is bounded by the two points'
// rectangle: enough to check which pairs the iterator hands out.
struct SBoxPoint {
    pvc::CGeoPoint vertex;
};

} // namespace indextest

// The specialisation has to stand before the pair iterator is first used with SBoxPoint, and
// outside the unnamed namespace, because it may be declared only in a namespace that encloses geo.
template <>
struct geo::SArcPointTraits<indextest::SBoxPoint> {
    static pvc::CGeoRect ArcRect(const indextest::SBoxPoint& from, const indextest::SBoxPoint& to)
    {
        return pvc::CGeoRect::FromPoints(from.vertex, to.vertex);
    }
};

namespace {

using indextest::SBoxPoint;
using Pairs = geo::SPossiblyIntersectingLineSegmentsIterator<SBoxPoint>;
using Segment = Pairs::Segment;
using Index7 = Pairs::Index7;
using Index12 = Pairs::Index12;

// Makes a random walk of n points starting exactly at lat0, lon0. The seed makes a run repeatable,
// but the standard leaves the algorithm of uniform_real_distribution to the library, so the points
// may differ between platforms.
std::vector<SBoxPoint> RandomChain(int n, double lat0, double lon0, double step, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-step, step);
    std::vector<SBoxPoint> chain;
    double lat = lat0, lon = lon0;
    for (int i = 0; i < n; ++i) {
        chain.push_back({pvc::CGeoPoint(lat, lon)});
        // Latitude and longitude are drawn in separate statements, which fixes the order in which
        // the generator is used.
        lat = std::clamp(lat + d(rng), -80.0, 80.0);
        lon += d(rng);
        // Keeps longitudes from -180 up to but not including 180: 179.9 + 0.3 becomes -179.8. One
        // correction is enough because a step is far smaller than a full turn.
        if (lon >= 180.0)
            lon -= 360.0;
        if (lon < -180.0)
            lon += 360.0;
    }
    return chain;
}

// Finds the expected pairs by testing each edge of a against each edge of b. The index after the
// last wraps to 0, so a chain of n points has n edges, and a single point has one edge back to
// itself.
std::set<std::pair<int, int>> AllMeetingPairs(const std::vector<SBoxPoint>& a, const std::vector<SBoxPoint>& b)
{
    std::set<std::pair<int, int>> pairs;
    for (size_t i = 0; i < a.size(); ++i) {
        const pvc::CGeoRect ri = geo::SArcPointTraits<SBoxPoint>::ArcRect(a[i], a[(i + 1) % a.size()]);
        for (size_t j = 0; j < b.size(); ++j) {
            const pvc::CGeoRect rj = geo::SArcPointTraits<SBoxPoint>::ArcRect(b[j], b[(j + 1) % b.size()]);
            if (ri.Intersects(rj))
                pairs.insert({static_cast<int>(i), static_cast<int>(j)});
        }
    }
    return pairs;
}

// Strategy 0 lets the iterator choose. The cases show 1 for all pairs and 2 for groups; 3 and 4
// index chain B with 7 and 12 levels, 5 and 6 index chain A likewise.
TEST(SpatialIndex, StrategyFollowsTheEdgeCounts)
{
    struct SCase {
        int nA, nB, strategy, levels;
        const char* why;
    } cases[] = {
        {1, 1, 1, 0, "one pair"},
        {4, 4, 1, 0, "16 pairs: still all pairs"},
        {5, 4, 2, 0, "17 pairs: groups"},
        {2, 9, 1, 0, "two edges make one group: back to all pairs"},
        {400, 250, 2, 0, "100000 pairs: groups"},
        {400, 251, 3, 7, "index of 7 levels over the smaller chain B"},
        {1999, 3000, 5, 7, "smaller chain A of 1999 edges: 7 levels over A"},
        {2000, 3000, 6, 12, "smaller chain A of 2000 edges: 12 levels over A"},
        {2000, 2000, 4, 12, "equal counts: the index is built over B"},
    };
    // Limits are tested on both sides: 400 x 250 is exactly 100000 pairs and still uses groups,
    // while one more edge in B gives 100400 and an index.
    for (const SCase& c : cases) {
        const auto a = RandomChain(c.nA, 0, 0, 0.5, 1);
        const auto b = RandomChain(c.nB, 0, 0, 0.5, 2);
        // The point after each chain is the end of its last edge; passing the chain's own front
        // closes the ring.
        const Pairs pairs(a, a.front(), b, b.front(), 0);
        EXPECT_EQ(pairs.Strategy(), c.strategy) << c.why;
        EXPECT_EQ(pairs.IndexLevels(), c.levels) << c.why;
    }
}

// Forcing each strategy in turn on the same chains shows that the choice affects the work done,
// not which meeting pairs come out.
TEST(SpatialIndex, EveryStrategyGivesEveryMeetingPairOnce)
{
    struct SCase {
        int nA, nB;
        double lon;
        const char* why;
    } cases[] = {
        {30, 40, 0.0, "chains around Greenwich"},
        {60, 25, 179.0, "chains wandering across the 180th meridian"},
        {3, 50, -179.5, "a short chain against a long one across the meridian"},
    };
    for (const SCase& c : cases) {
        const auto a = RandomChain(c.nA, 10, c.lon, 1.5, 11);
        const auto b = RandomChain(c.nB, 10, c.lon, 1.5, 12);
        const auto expected = AllMeetingPairs(a, b);
        ASSERT_FALSE(expected.empty()) << c.why;
        for (int strategy = 1; strategy <= 6; ++strategy) {
            Pairs pairs(a, a.front(), b, b.front(), strategy);
            std::set<std::pair<int, int>> seen;
            while (pairs.Next()) {
                const auto pair = std::make_pair(pairs.IndexA(), pairs.IndexB());
                // A failed insert means that a pair was handed out twice.
                EXPECT_TRUE(seen.insert(pair).second) << c.why << " strategy " << strategy;
                // Addresses are compared because the iterator must refer to the caller's points
                // and not to copies. For the last edge the end is the closing point passed in,
                // which is element 0 itself.
                EXPECT_EQ(&pairs.StartA(), &a[pair.first]);
                EXPECT_EQ(&pairs.EndA(), &a[(pair.first + 1) % a.size()]);
                EXPECT_EQ(&pairs.EndB(), &b[(pair.second + 1) % b.size()]);
            }
            for (const auto& pair : expected)
                EXPECT_TRUE(seen.count(pair)) << c.why << " strategy " << strategy << " misses " << pair.first
                                              << "," << pair.second;
            if (strategy >= 3) {   // the index hands out only meeting pairs
                for (const auto& pair : seen)
                    EXPECT_TRUE(expected.count(pair)) << c.why << " strategy " << strategy;
            }
        }
    }
}

// One edge against itself is still one pair, and a chain against itself includes the pairs of an
// edge with itself, hence 4 x 4 = 16.
TEST(SpatialIndex, SmallChainsAndGroupsVisitTheirPairs)
{
    const auto one = RandomChain(1, 0, 0, 1, 3);
    Pairs single(one, one.front(), one, one.front(), 0);
    ASSERT_TRUE(single.Next());
    EXPECT_EQ(single.IndexA(), 0);
    EXPECT_EQ(single.IndexB(), 0);
    EXPECT_FALSE(single.Next());

    const auto four = RandomChain(4, 0, 0, 1, 4);
    Pairs all(four, four.front(), four, four.front(), 0);
    int count = 0;
    while (all.Next())
        ++count;
    EXPECT_EQ(count, 16);

    // Groups far apart: only the first group pair is visited, untested.
    const auto west = RandomChain(9, 0, -60, 0.2, 5);
    const auto east = RandomChain(9, 0, 60, 0.2, 6);
    Pairs groups(west, west.front(), east, east.front(), 0);
    ASSERT_EQ(groups.Strategy(), 2);
    std::set<std::pair<int, int>> seen;
    while (groups.Next())
        seen.insert({groups.IndexA(), groups.IndexB()});
    EXPECT_EQ(seen.size(), 16u);   // 4 x 4 edges of the first groups (g = 4)
    EXPECT_TRUE(seen.count({0, 0}));
    EXPECT_TRUE(seen.count({3, 3}));
    EXPECT_FALSE(seen.count({4, 0}));
}

// Sets only the rectangle, as the index tests look at nothing else in a segment.
Segment Box(double north, double south, double east, double west)
{
    Segment s;
    s.rect = pvc::CGeoRect::FromAngles(north, south, east, west);
    return s;
}

// Here the root is a given rectangle, 0 to 80 degrees both ways, and not the world. Its first cut
// runs along 40 E.
TEST(SpatialIndex, EighthItemSplitsTheRoot)
{
    Index7 index(pvc::CGeoRect::FromAngles(80, 0, 80, 0));
    // The vector is filled before the first insert and never grows afterwards, because growing
    // could move the segments away from the addresses given to the index.
    std::vector<Segment> items = {Box(10, 5, 10, 5),   Box(20, 15, 30, 25), Box(70, 60, 35, 30),
                                  Box(10, 5, 50, 45),  Box(20, 15, 70, 60), Box(70, 60, 79, 75),
                                  Box(50, 40, 45, 35), Box(30, 20, 42, 38)};
    for (size_t i = 0; i < 7; ++i)
        index.Insert(&items[i]);
    ASSERT_NE(index.Node(1), nullptr);
    EXPECT_EQ(index.Node(1)->items.size(), 7u);
    EXPECT_FALSE(index.Node(1)->split);
    index.Insert(&items[7]);
    EXPECT_TRUE(index.Node(1)->split);
    // The two items across 40 E stay; three move west, three east.
    EXPECT_EQ(index.Node(1)->items.size(), 2u);
    EXPECT_EQ(index.Node(2)->items.size(), 3u);
    EXPECT_EQ(index.Node(3)->items.size(), 3u);
    EXPECT_EQ(index.MaxNode(), 3);
    // The western half ends at 399999999, one unit short of 40 degrees, so a point on the cut
    // belongs to the eastern half.
    EXPECT_EQ(index.NodeRect(2), pvc::CGeoRect::FromScaledInts(800000000, 0, 399999999, 0, 10000000));

    // Queries: an empty one and one beside the index find nothing; one over
    // the western part finds exactly the items it meets.
    Index7::CIterator it;
    it.Start(index, pvc::CGeoRect(), geo::CSpatialIndexNullConstraint());
    EXPECT_FALSE(it.Next());
    it.Start(index, pvc::CGeoRect::FromAngles(-10, -20, 10, 0), geo::CSpatialIndexNullConstraint());
    EXPECT_FALSE(it.Next());
    // Items 0 and 1 lie within 0 to 25 N and 0 to 33 E. Item 2 shares the longitudes but begins at
    // 60 N, and item 7 waits at the root but begins at 38 E.
    it.Start(index, pvc::CGeoRect::FromAngles(25, 0, 33, 0), geo::CSpatialIndexNullConstraint());
    std::set<const Segment*> found;
    while (it.Next())
        found.insert(it.Item());
    EXPECT_EQ(found, (std::set<const Segment*>{&items[0], &items[1]}));
    // A query covering both ends of the index starts at the root.
    it.Start(index, pvc::CGeoRect::FromAngles(90, -90, 179, -179), geo::CSpatialIndexNullConstraint());
    EXPECT_EQ(it.StartNode(), 1);
    found.clear();
    while (it.Next())
        found.insert(it.Item());
    EXPECT_EQ(found.size(), 8u);
}

// No cut can separate equal boxes, so splitting has to end at the bottom level, whose nodes must
// accept items beyond the usual seven.
TEST(SpatialIndex, DeepestNodesTakeAnyNumberOfItems)
{
    Index7 index(pvc::CGeoRect::FromAngles(80, 0, 80, 0));
    std::vector<Segment> items(100, Box(1.1, 1, 1.1, 1));
    for (const Segment& s : items)
        index.Insert(&s);
    size_t total = 0, deepest = 0;
    for (uint32_t k = 1; k < Index7::NodeCount; ++k) {
        if (const auto* node = index.Node(k)) {
            total += node->items.size();
            // With 7 levels the bottom row starts at node 64, or 2 to the power 6.
            if (k >= 64) {
                deepest += node->items.size();
                EXPECT_FALSE(node->split);
            }
        }
    }
    EXPECT_EQ(total, 100u);
    EXPECT_GT(deepest, 8u);
    Index7::CIterator it;
    it.Start(index, pvc::CGeoRect::FromAngles(2, 0, 2, 0), geo::CSpatialIndexNullConstraint());
    size_t found = 0;
    while (it.Next())
        ++found;
    EXPECT_EQ(found, 100u);
}

// Both regions are 30 degrees wide, but one has its centre on each side of the meridian, so the
// cut at the centre falls once among positive and once among negative longitudes.
TEST(SpatialIndex, IndexAcrossTheDateLine)
{
    // Centre 175 E (positive) and 175 W (negative).
    for (auto [west, east] : {std::pair{160.0, -170.0}, std::pair{170.0, -160.0}}) {
        Index12 index(pvc::CGeoRect::FromAngles(10, -10, east, west));
        std::vector<Segment> items;
        // The loop counts on past 180 so that it can run straight through: from 160.5 to 189.5 it
        // makes 30 boxes. The next line brings 180.5 back to -179.5.
        for (double lon = west + 0.5; lon < 360.0 + east; lon += 1.0) {
            const double l = lon >= 180.0 ? lon - 360.0 : lon;
            items.push_back(Box(1, 0, l + 0.2, l));
        }
        for (const Segment& s : items)
            index.Insert(&s);
        // Every node made keeps the region the node arithmetic gives it.
        int made = 0;
        for (uint32_t k = 1; k < Index12::NodeCount; ++k)
            if (const auto* node = index.Node(k)) {
                ++made;
                // Compares the region kept in a node with the one computed from its number alone.
                EXPECT_EQ(index.Region(k), index.NodeRect(k)) << west << " node " << k << " holding " << node->items.size();
            }
        EXPECT_GT(made, 7);
        for (const Segment& s : items) {
            // The node chosen for a box must contain it, and a query with that same box must bring
            // back this very segment, recognised by its address.
            const int node = index.NodeFor(s.rect);
            EXPECT_TRUE(index.NodeRect(node).ContainsRect(s.rect)) << west << " " << s.rect.LonW();
            Index12::CIterator it;
            it.Start(index, s.rect, geo::CSpatialIndexNullConstraint());
            bool found = false;
            while (it.Next())
                found = found || it.Item() == &s;
            EXPECT_TRUE(found) << west << " " << s.rect.LonW();
        }
        // A query west of the meridian does not find items east of it.
        Index12::CIterator it;
        // Boxes beyond the meridian have negative west edges, so comparing with 170 tells the two
        // sides apart.
        it.Start(index, pvc::CGeoRect::FromAngles(5, -5, 179, 178.9), geo::CSpatialIndexNullConstraint());
        while (it.Next())
            EXPECT_GT(it.Item()->rect.LonW(), 170.0);
    }
}

TEST(SpatialIndex, SegmentsAlongOneMeridianOrTheEquator)
{
    // Rectangles without width or without height: no division by zero.
    struct SCase {
        bool meridian;
        const char* why;
    } cases[] = {{true, "all on the meridian 10 E"}, {false, "all on the equator"}};
    for (const SCase& c : cases) {
        std::vector<SBoxPoint> chain;
        for (int i = 0; i < 300; ++i)
            chain.push_back({c.meridian ? pvc::CGeoPoint(i * 0.1, 10.0) : pvc::CGeoPoint(0.0, i * 0.1)});
        // 300 x 500 is 150000 pairs with the smaller chain first, which leads to strategy 5: a
        // 7-level index over the flat chain.
        const auto other = RandomChain(500, 5, 10, 1.0, 9);
        Pairs pairs(chain, chain.front(), other, other.front(), 0);
        EXPECT_EQ(pairs.Strategy(), 5) << c.why;
        const Index7* index = pairs.GetIndex7();
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(c.meridian ? index->Width() : index->Height(), 0u) << c.why;
        const auto expected = AllMeetingPairs(chain, other);
        std::set<std::pair<int, int>> seen;
        while (pairs.Next())
            seen.insert({pairs.IndexA(), pairs.IndexB()});
        // The sets must be equal, not just overlap, as an indexed strategy hands out meeting pairs
        // only. The chain's closing edge runs back over its whole length and so meets far more
        // than its neighbours do.
        EXPECT_EQ(seen, expected) << c.why;
    }
}

} // namespace
