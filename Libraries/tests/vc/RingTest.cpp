#include "TopologyTestSupport.h"

#include "../../src/vc/RectBounds.h"

#include <vc/Ring.h>
#include <vc/SegmentIndex.h>

#include <pvc/GeoRect.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

using pvc::CGeoPos;
using pvc::CGeoRect;
using vc::CRing;

CRing MakeRing(const std::vector<CGeoPos>& positions)
{
    CRing ring;
    int tag = 1;
    for (const CGeoPos& p : positions)
        ring.AddVertex(p, tag++);
    return ring;
}

std::vector<int> Tags(const CRing& ring)
{
    std::vector<int> tags;
    for (const CRing::CVertex& v : ring.Vertices())
        tags.push_back(v.tag);
    return tags;
}

using vctest::Deg;

TEST(Ring, Cleaning)
{
    // The thin-spike cases share a body: tip V at tag 2 between P (tag 1)
    // and Q (tag 3), 1e6 units long, its base h units wide.
    const auto spike = [](int h) {
        return std::vector<CGeoPos>{{0, 0}, {0, 1000000}, {h, 0}, {1000000, -300000}, {-1000000, -300000}};
    };
    struct Row {
        const char* why;
        std::vector<CGeoPos> input;
        std::vector<int> tags; // after cleaning
    };
    const std::vector<Row> rows = {
        {"a duplicate empties a three-vertex ring", {{0, 0}, {0, 0}, {10, 10}}, {}},
        // The first of the pair goes: seen from it, its neighbour lies on it.
        {"one of two equal vertices goes", {{0, 0}, {0, 10}, {0, 10}, {10, 10}}, {1, 3, 4}},
        {"the tip of a back-tracking spike goes", {{0, 0}, {0, 10}, {0, 5}, {10, 5}}, {1, 3, 4}},
        {"a collinear vertex between neighbours 179 degrees apart goes",
         {Deg(0, -89), Deg(0, 0), Deg(0, 90), Deg(10, 0)}, {1, 3, 4}},
        {"one between neighbours 180 degrees apart stays", {Deg(0, -90), Deg(0, 0), Deg(0, 90), Deg(10, 0)},
         {1, 2, 3, 4}},
        // Widening it with a vertex beside the tip would put that vertex
        // outside the ring.
        {"a moderately thin spike stays as it is", spike(100), {1, 2, 3, 4, 5}},
        {"a very thin spike loses its tip", spike(5), {1, 3, 4, 5}},
        {"a fat spike stays", spike(5000), {1, 2, 3, 4, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CRing ring = MakeRing(r.input);
        ring.Clean();
        EXPECT_EQ(Tags(ring), r.tags);
        for (const CRing::CVertex& v : ring.Vertices()) {
            EXPECT_EQ(v.relLat, v.lat);
            EXPECT_NE(v.relLon, INT_MIN);
        }
    }
}

TEST(Ring, AreaOrientationAndTheAntimeridian)
{
    // Clockwise with north up: south-west, north-west, north-east, south-east.
    CRing square = MakeRing({Deg(0, 0), Deg(1, 0), Deg(1, 1), Deg(0, 1)});
    square.Clean();
    EXPECT_TRUE(square.IsClockwise());
    EXPECT_DOUBLE_EQ(square.SignedArea(0, 4), 2e14);
    square.Reverse();
    EXPECT_FALSE(square.IsClockwise());
    EXPECT_FALSE(square.HasNoArea());

    // The same square moved onto the 180th meridian keeps its area through
    // the relative longitudes.
    CRing across = MakeRing({Deg(0, 179.5), Deg(1, 179.5), Deg(1, -179.5), Deg(0, -179.5)});
    across.Clean();
    EXPECT_DOUBLE_EQ(across.SignedArea(0, 4), 2e14);
    EXPECT_LT(across.Rect().lonE, across.Rect().lonW);
    EXPECT_EQ(across.RelativeRect().WidthUnits(), 10000001u);

    CRing flat = MakeRing({Deg(0, 0), Deg(1, 1), Deg(2, 2), Deg(1, 1)});
    flat.Clean();
    EXPECT_EQ(flat.Count(), 0);
}

TEST(Ring, Containment)
{
    CRing outer = MakeRing({Deg(0, 0), Deg(10, 0), Deg(10, 10), Deg(0, 10)});
    outer.Clean();
    struct Row {
        const char* why;
        std::vector<CGeoPos> hole;
        bool inside;
    };
    const std::vector<Row> rows = {
        {"strictly inside", {Deg(2, 2), Deg(2, 4), Deg(4, 4)}, true},
        {"sharing a vertex", {Deg(0, 0), Deg(2, 4), Deg(4, 4)}, false},
        {"partly outside", {Deg(2, 2), Deg(2, 14), Deg(4, 4)}, false},
        {"beside it", {Deg(2, 12), Deg(2, 14), Deg(4, 14)}, false},
    };
    for (const Row& r : rows) {
        CRing hole = MakeRing(r.hole);
        hole.Clean();
        EXPECT_EQ(outer.ContainsRing(hole), r.inside) << r.why;
        EXPECT_EQ(outer.Contains(hole), r.inside) << r.why;
    }

    EXPECT_TRUE(outer.ContainsRing(CRing())) << "a ring without vertices";

    // Across the 180th meridian.
    CRing wide = MakeRing({Deg(-5, 170), Deg(5, 170), Deg(5, -170), Deg(-5, -170)});
    wide.Clean();
    CRing island = MakeRing({Deg(-1, 179), Deg(1, 179), Deg(1, -179)});
    island.Clean();
    EXPECT_TRUE(wide.ContainsRing(island));
    CRing cap = MakeRing({Deg(80, 0), Deg(90, -10), Deg(90, 10)});
    cap.Clean();
    vc::CSegmentIndex index(cap.RelativeRect(), cap.Count());
    for (int i = 0; i < cap.Count(); ++i) {
        const int from = i == 0 ? cap.Count() - 1 : i - 1;
        index.Insert(from, i, cap.Vertices()[from].Relative(), cap.Vertices()[i].Relative());
    }
    const int32_t c = cap.Rect().Centre().lon;
    const auto rel = [c](const CGeoPos& p) { return CGeoPos(p.lat, vc::RelativeLon(p.lon, c)); };
    EXPECT_TRUE(cap.ContainsPoint(rel(Deg(88, 0)), index));
    EXPECT_FALSE(cap.ContainsPoint(rel(Deg(80, 0)), index)) << "a vertex is outside";
    // A point at 90 degrees looks south: it touches the top edge and crosses
    // one side, so it is outside; a ray to the north would have run along
    // the top edge and found it inside.
    EXPECT_FALSE(cap.ContainsPoint(rel(Deg(90, 5)), index));
}

// The ring's own columns must give each point the answer an index of its
// segments gives: rings with many vertices on shared meridians and
// latitudes, one reaching the pole and one across the 180th meridian,
// probed at every vertex, beside it, below and above it and in a grid.
TEST(Ring, ColumnsAnswerAsTheSegmentIndex)
{
    std::mt19937 random(210);
    std::vector<CRing> rings;
    // Star-shaped rings with radii and longitudes on a coarse grid, so that
    // many vertices share a meridian or a latitude.
    for (const int count : {5, 40, 700}) {
        std::vector<CGeoPos> star;
        for (int i = 0; i < count; ++i) {
            const double angle = 2 * M_PI * i / count;
            const double radius = 2000 + 1000 * std::uniform_int_distribution<int>(0, 6)(random);
            const auto grid = [](double v) { return static_cast<int32_t>(std::lround(v / 500) * 500); };
            star.emplace_back(grid(radius * std::sin(angle)), grid(radius * std::cos(angle)));
        }
        rings.push_back(MakeRing(star));
    }
    // A comb: vertical teeth with their tips on one latitude.
    std::vector<CGeoPos> comb{CGeoPos(0, 0)};
    for (int t = 0; t < 30; ++t) {
        comb.emplace_back(5000, t * 1000);
        comb.emplace_back(5000, t * 1000 + 500);
        comb.emplace_back(1000, t * 1000 + 500);
        comb.emplace_back(1000, t * 1000 + 1000);
    }
    comb.emplace_back(0, 30000);
    rings.push_back(MakeRing(comb));
    // A zigzag up one meridian and long teeth back down: the teeth's edges
    // span every column of the finest width, so the columns are widened.
    std::vector<CGeoPos> teeth;
    for (int i = 0; i < 200; ++i)
        teeth.emplace_back(i * 1000, (i % 2) * 10);
    for (int j = 0; j < 10; ++j) {
        teeth.emplace_back(199000 - j * 20000, 1000000);
        teeth.emplace_back(189000 - j * 20000, 1000000);
        teeth.emplace_back(189000 - j * 20000, 20);
        teeth.emplace_back(179000 - j * 20000, 20);
    }
    rings.push_back(MakeRing(teeth));
    rings.push_back(MakeRing({Deg(80, 0), Deg(90, -10), Deg(90, 10)}));
    rings.push_back(MakeRing({Deg(-5, 170), Deg(5, 170), Deg(5, -170), Deg(-5, -170)}));

    for (CRing& ring : rings) {
        ring.Clean();
        ASSERT_GT(ring.Count(), 2);
        vc::CSegmentIndex index(ring.RelativeRect(), ring.Count(), vc::CSegmentIndex::EOrder::Any,
                                vc::CSegmentIndex::EQueries::Meridians);
        for (int i = 0; i < ring.Count(); ++i) {
            const int from = i == 0 ? ring.Count() - 1 : i - 1;
            index.Insert(from, i, ring.Vertices()[from].Relative(), ring.Vertices()[i].Relative());
        }
        std::vector<CGeoPos> probes;
        for (const CRing::CVertex& v : ring.Vertices())
            for (const int32_t dLat : {-300, -1, 0, 1, 300})
                for (const int32_t dLon : {-1, 0, 1})
                    probes.emplace_back(std::clamp(v.relLat + dLat, -pvc::Units90, pvc::Units90), v.relLon + dLon);
        const CGeoRect r = ring.RelativeRect();
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20; ++x)
                probes.emplace_back(static_cast<int32_t>(r.latS + (int64_t{r.latN} - r.latS) * y / 20),
                                    static_cast<int32_t>(r.lonW + (int64_t{r.lonE} - r.lonW) * x / 20));
        // On a small ring, every longitude across it (so rays at the edges
        // of the columns too).
        if (r.WidthUnits() < 40000)
            for (int32_t lon = r.lonW - 1; lon <= r.lonE + 1; ++lon)
                probes.emplace_back(static_cast<int32_t>((int64_t{r.latN} + r.latS) / 2), lon);
        int inside = 0;
        for (const CGeoPos& p : probes) {
            const bool expected = ring.ContainsPoint(p, index);
            EXPECT_EQ(ring.ContainsPoint(p), expected) << ring.Count() << " vertices, at " << p.lat << " " << p.lon;
            inside += expected;
        }
        EXPECT_GT(inside, 0);
        EXPECT_LT(inside, static_cast<int>(probes.size()));
    }
}

TEST(SegmentIndex, WideningSplittingAndQueries)
{
    // A rectangle narrower than 4098 units either way is widened first.
    vc::CSegmentIndex narrow(CGeoRect(100, 0, 50, 0), 4);
    EXPECT_EQ(narrow.Rect(), CGeoRect(100, 100 - 4098, 50, 50 - 4098));
    vc::CSegmentIndex southWest(CGeoRect(-100, -200, -50, -60), 4);
    EXPECT_EQ(southWest.Rect(), CGeoRect(-200 + 4098, -200, -60 + 4098, -60));
    narrow.Insert(0, 1, {0, 0}, {100, 50});
    vc::CSegmentIndex::CQuery q(narrow, CGeoRect(60, 40, 30, 20));
    const vc::CSegmentIndex::CSegment* found = q.Next();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->to, 1);
    EXPECT_EQ(q.Next(), nullptr);

    // Segments spread over the whole rectangle stay in cell 1 until the
    // 16th arrives.
    const CGeoRect all(1000000, 0, 1000000, 0);
    vc::CSegmentIndex index(all, 8);
    for (int i = 0; i < 15; ++i)
        index.Insert(i, i + 1, {i * 60000, 1000 + i * 60000}, {i * 60000 + 100, 1000 + i * 60000 + 100});
    EXPECT_FALSE(index.Tree().Node(1)->split);
    EXPECT_EQ(index.Tree().Node(2), nullptr);
    index.Insert(15, 16, {900000, 900000}, {900100, 900100});
    EXPECT_TRUE(index.Tree().Node(1)->split);
    EXPECT_NE(index.Tree().Node(2), nullptr);
    EXPECT_EQ(index.Tree().Node(1)->items.size(), 0u);

    // Segments piled on one spot sink to a leaf, which never splits.
    vc::CSegmentIndex pile(all, 40);
    for (int i = 0; i < 40; ++i)
        pile.Insert(i, i + 1, {1000, 1000}, {1001, 1001});
    const int leaf = pile.FindCell(CGeoRect(1001, 1000, 1001, 1000));
    EXPECT_GE(leaf, 2048);
    ASSERT_NE(pile.Tree().Node(static_cast<uint32_t>(leaf)), nullptr);
    EXPECT_EQ(pile.Tree().Node(static_cast<uint32_t>(leaf))->items.size(), 40u);
    EXPECT_FALSE(pile.Tree().Node(static_cast<uint32_t>(leaf))->split);

    // A query across the index's whole longitude range starts at cell 1.
    vc::CSegmentIndex::CQuery band(index, CGeoRect(500, 400, 1000000, 0));
    EXPECT_EQ(band.StartCell(), 1);
    EXPECT_EQ(band.Next(), nullptr);
}

TEST(SegmentIndex, QueriesFindExactlyTheSegmentsWhoseRectanglesMeet)
{
    // Random short segments over a rectangle across the 180th meridian,
    // checked against a plain scan: every meeting segment once, no other.
    std::mt19937 random(7);
    const CGeoRect area = CGeoRect::FromCorners(Deg(10, -175), Deg(-10, 170));
    std::uniform_int_distribution<int> lat(area.latS, area.latN), lon(0, 150000000), step(-2000000, 2000000);
    std::vector<std::pair<CGeoPos, CGeoPos>> segments;
    vc::CSegmentIndex index(area, 100);
    for (int i = 0; i < 2000; ++i) {
        const CGeoPos a(lat(random), vc::AbsoluteLon(lon(random), area.lonW));
        const CGeoPos b(std::clamp(a.lat + step(random), area.latS, area.latN),
                        vc::AbsoluteLon(vc::RelativeLon(a.lon, area.lonW) + std::abs(step(random)), area.lonW));
        segments.emplace_back(a, b);
        index.Insert(i, i + 1, a, b);
    }
    for (int k = 0; k < 200; ++k) {
        const CGeoPos corner(lat(random), vc::AbsoluteLon(lon(random), area.lonW));
        const CGeoRect query = CGeoRect::FromCorners(
            corner, CGeoPos(std::min(corner.lat + 3000000, area.latN),
                            vc::AbsoluteLon(vc::RelativeLon(corner.lon, area.lonW) + 5000000, area.lonW)));
        std::multiset<int> got, expected;
        vc::CSegmentIndex::CQuery q(index, query);
        while (const vc::CSegmentIndex::CSegment* s = q.Next())
            got.insert(s->from);
        for (size_t i = 0; i < segments.size(); ++i)
            if (CGeoRect::FromCorners(segments[i].first, segments[i].second).Intersects(query))
                expected.insert(static_cast<int>(i));
        ASSERT_EQ(got, expected) << "query " << k;
    }
}

TEST(SegmentIndex, QueriesGiveTheSegmentsInTheOrderOfAFullScanOfTheCells)
{
    // The walk through the cells that meet the query gives what a scan of
    // every cell below the start, level by level, and then of the cells
    // above it gives, in that order: the self-intersection search numbers
    // the crossings it makes in that order. Short and long segments, on an
    // index across the 180th meridian and on one of relative longitudes;
    // small boxes, long thin rays as the inside tests cast them, and
    // rectangles partly outside.
    std::mt19937 random(11);
    for (const CGeoRect& area : {CGeoRect::FromCorners(Deg(10, -175), Deg(-10, 170)),
                                 CGeoRect::FromCorners(Deg(39.5, -76.6), Deg(38.9, -76.0))}) {
        const int64_t width = area.WidthUnits(), height = area.HeightUnits();
        std::uniform_int_distribution<int64_t> lat(area.latS, area.latN), lon(0, width);
        std::uniform_int_distribution<int> shortStep(-20000, 20000), kind(0, 9);
        vc::CSegmentIndex index(area, 3000);
        size_t found = 0, partial = 0;
        const auto at = [&](int64_t relLon, int64_t la) {
            return CGeoPos(static_cast<int32_t>(std::clamp<int64_t>(la, area.latS, area.latN)),
                           vc::AbsoluteLon(0, area.lonW + std::clamp<int64_t>(relLon, 0, width)));
        };
        for (int i = 0; i < 3000; ++i) {
            const int64_t x = lon(random), y = lat(random);
            const bool longOne = kind(random) == 0;
            const CGeoPos a = at(x, y);
            const CGeoPos b = longOne ? at(lon(random), lat(random)) : at(x + shortStep(random), y + shortStep(random));
            index.Insert(i, i + 1, a, b);
        }
        for (int k = 0; k < 400; ++k) {
            const int64_t x = lon(random), y = lat(random);
            CGeoRect query;
            switch (k % 4) {
            case 0: query = CGeoRect::FromCorners(at(x, y), at(x + width / 50, y + height / 50)); break;
            case 1: query = CGeoRect::FromCorners(at(x, y), CGeoPos(pvc::Units90, at(x + 1, y).lon)); break;
            case 2: query = CGeoRect::FromCorners(at(x, y), at(lon(random), lat(random))); break;
            default: query = CGeoRect::FromCorners(at(x, y), CGeoPos(-pvc::Units90 + 10, at(x - width / 3, y).lon)); break;
            }
            std::vector<int32_t> got, expected;
            vc::CSegmentIndex::CQuery q(index, query);
            while (const vc::CSegmentIndex::CSegment* s = q.Next())
                got.push_back(s->from);
            vc::CSegmentIndex::CTree::CIterator scan;
            scan.Start(index.Tree(), query, geo::CSpatialIndexNullConstraint{});
            while (scan.Next())
                expected.push_back(scan.Item()->from);
            ASSERT_EQ(got, expected) << "query " << k;
            EXPECT_EQ(q.StartCell(), scan.StartNode());
            found += got.size();
            partial += !got.empty() && q.StartCell() > 1;
        }
        EXPECT_GT(found, 10000u);
        EXPECT_GT(partial, 50u) << "queries starting below the whole index";
    }
}

} // namespace

// Rings whose vertices lie on the longitudes where the tree's leaf columns
// begin (and one unit west), where a query's start cell can miss a
// neighbouring column: the grid of an index in any order must give the same
// segments as the tree, the tree's misses included, for rays like those of
// the point tests and for rectangles between vertices, while cuts (some
// leaving the index) are added between queries.
TEST(SegmentIndex, AnyOrderGivesWhatTheTreeGives)
{
    std::mt19937 generator(7);
    int queries = 0, treeMisses = 0;
    for (int t = 0; t < 300; ++t) {
        const int32_t width = 100003 + static_cast<int32_t>(generator() % 50000);
        const int32_t height = 80000 + static_cast<int32_t>(generator() % 50000);
        const vc::CSegmentIndex probe(CGeoRect(height, 0, width, 0), 1);
        std::vector<int32_t> lons{0, width};
        for (uint32_t x = 1; x < vc::CSegmentIndex::CTree::Columns; ++x) {
            const CGeoRect cell = probe.CellRect(static_cast<int>(vc::CSegmentIndex::CTree::Leaf(x, 0)));
            lons.push_back(cell.lonW);
            lons.push_back(cell.lonW - 1);
        }
        // A star-shaped ring round the centre with both corners of the rectangle.
        std::vector<std::pair<double, CGeoPos>> around{{std::atan2(-1.0, -1.0), CGeoPos(0, 0)},
                                                       {std::atan2(1.0, 1.0), CGeoPos(height, width)}};
        const int n = 8 + static_cast<int>(generator() % 40);
        for (int k = 0; k < n; ++k) {
            const CGeoPos p(static_cast<int32_t>(generator() % static_cast<uint32_t>(height)),
                            lons[generator() % lons.size()]);
            around.emplace_back(std::atan2((double(p.lat) - height / 2) / height, (double(p.lon) - width / 2) / width), p);
        }
        std::sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        CRing ring;
        int tag = 1;
        for (const auto& [angle, p] : around)
            ring.AddVertex(CGeoPos(p.lat + 10000000, p.lon + 20000000), ++tag);
        ring.Unwrap();
        const int m = ring.Count();
        const auto at = [&](size_t k) { return ring.Vertices()[k % static_cast<size_t>(m)].Relative(); };
        vc::CSegmentIndex tree(ring.RelativeRect(), m);
        vc::CSegmentIndex any(ring.RelativeRect(), t % 3 == 0 ? 1 : m, vc::CSegmentIndex::EOrder::Any);
        vc::CSegmentIndex columns(ring.RelativeRect(), t % 3 == 1 ? 1 : m, vc::CSegmentIndex::EOrder::Any,
                                  vc::CSegmentIndex::EQueries::Meridians);
        std::vector<std::pair<std::pair<int32_t, int32_t>, CGeoRect>> added;
        const auto insert = [&](int32_t from, int32_t to, const CGeoPos& a, const CGeoPos& b) {
            tree.Insert(from, to, a, b);
            any.Insert(from, to, a, b);
            columns.Insert(from, to, a, b);
            added.push_back({{from, to}, CGeoRect::FromCorners(a, b)});
        };
        for (int i = 0; i < m; ++i)
            insert(i == 0 ? m - 1 : i - 1, i, at(static_cast<size_t>(i == 0 ? m - 1 : i - 1)), at(static_cast<size_t>(i)));
        const auto found = [](const vc::CSegmentIndex& index, const CGeoRect& rect) {
            std::multiset<std::pair<int32_t, int32_t>> segments;
            vc::CSegmentIndex::CQuery query(index, rect);
            while (const vc::CSegmentIndex::CSegment* s = query.Next())
                segments.emplace(s->from, s->to);
            return segments;
        };
        for (int k = 0; k < 100; ++k) {
            if (k % 25 == 24) {
                CGeoPos b = at(generator());
                if (t % 7 == 0 && k == 74)
                    b.lat += 5000000;
                insert(-1, 1000 + k, at(generator()), b);
            }
            const CGeoPos v = at(generator());
            const CGeoPos point(v.lat - static_cast<int32_t>(generator() % 20000),
                                k % 2 ? v.lon : at(generator()).lon + static_cast<int32_t>(generator() % 3) - 1);
            const CGeoRect ray =
                CGeoRect::FromCorners(CGeoPos(pvc::Units90, point.lon <= 0 ? point.lon + 1 : point.lon - 1), point);
            const CGeoRect between = CGeoRect::FromCorners(at(generator()), at(generator()));
            for (const CGeoRect& rect : {ray, between}) {
                const auto expected = found(tree, rect);
                EXPECT_EQ(found(any, rect), expected) << "ring " << t << " query " << k;
                EXPECT_EQ(found(columns, rect), expected) << "ring " << t << " query " << k;
                ++queries;
                std::multiset<std::pair<int32_t, int32_t>> meeting;
                for (const auto& [segment, box] : added)
                    if (box.Intersects(rect))
                        meeting.insert(segment);
                treeMisses += meeting != expected;
            }
        }
    }
    EXPECT_EQ(queries, 60000);
    EXPECT_GT(treeMisses, 0) << "some queries must go to the tree";
}

// The in-place bounds agree with pvc::CGeoRect::Union and UnionPos for
// rectangles anywhere: near each other, across the 180th meridian, about
// half a turn apart, around the whole world, and empty.
TEST(RectBounds, AgreeWithTheUnion)
{
    std::mt19937 generator(3);
    const int64_t spans[] = {1000, 100000000, pvc::Units180 / 2, pvc::Units180 - 3, pvc::Units180, 2 * int64_t{pvc::Units180}};
    const auto lon = [&](int32_t centre, int64_t span) {
        const int64_t v = int64_t{centre} + static_cast<int64_t>(generator() % (2 * static_cast<uint64_t>(span) + 1)) - span;
        return static_cast<int32_t>(std::clamp<int64_t>(v, -pvc::Units180, pvc::Units180));
    };
    const auto lat = [&] { return static_cast<int32_t>(generator() % 1800000001u) - 900000000; };
    for (int t = 0; t < 20000; ++t) {
        const int64_t span = spans[t % 6];
        const int32_t centre = t % 5 == 0 ? pvc::Units180 - 100 : lon(0, pvc::Units180);
        CGeoRect rect = CGeoRect::FromCorners(CGeoPos(lat(), lon(centre, span)), CGeoPos(lat(), lon(centre, span)));
        if (t % 97 == 0)
            rect = CGeoRect();
        if (t % 89 == 0)
            rect = CGeoRect::WholeWorld();
        const CGeoRect other = CGeoRect::FromCorners(CGeoPos(lat(), lon(centre, span)), CGeoPos(lat(), lon(centre, span)));
        EXPECT_EQ(vc::BoundsUnion(rect, other), rect.Union(other)) << t;
        EXPECT_EQ(vc::BoundsUnion(other, rect), other.Union(rect)) << t;
        const CGeoPos pos(lat(), lon(centre, span));
        EXPECT_EQ(vc::BoundsUnionPos(rect, pos), rect.UnionPos(pos)) << t;
    }
}

// The in-place segment rectangle agrees with pvc::CGeoRect::FromCorners:
// corners in either order, just under, at and just over half a turn apart,
// across the 180th meridian, on one meridian, and undefined.
TEST(RectBounds, SegmentBoundsAgreeWithFromCorners)
{
    const int32_t h = pvc::Units180;
    const std::vector<std::pair<int32_t, int32_t>> lons{
        {0, 0},          {-5, 7},           {7, -5},           {-h, h},           {h, -h},
        {-h / 2, h / 2}, {h / 2, -h / 2},   {-h / 2, h / 2 - 1}, {-h / 2 - 1, h / 2}, {-h / 2, h / 2 + 1},
        {h - 10, -h + 10}, {-h + 10, h - 10}, {0, h - 1},      {0, h},            {-1, h},
        {h, 0},          {-h, 0},           {-h, 1}};
    for (const auto& [a, b] : lons) {
        const CGeoPos p(100, a), q(-300, b);
        EXPECT_EQ(vc::SegmentBounds(p, q), CGeoRect::FromCorners(p, q)) << a << " " << b;
        EXPECT_EQ(vc::SegmentBounds(q, p), CGeoRect::FromCorners(q, p)) << a << " " << b;
    }
    const CGeoPos undefined(pvc::GeoUndefined, pvc::GeoUndefined);
    EXPECT_EQ(vc::SegmentBounds(undefined, undefined), CGeoRect::FromCorners(undefined, undefined));
    std::mt19937 generator(5);
    const auto lon = [&] { return static_cast<int32_t>(static_cast<int64_t>(generator() % 3600000001u) - h); };
    for (int t = 0; t < 20000; ++t) {
        const int32_t a = lon();
        const int32_t b = t % 2 ? lon() : static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + h - 2 + t % 5, -h, h));
        const CGeoPos p(static_cast<int32_t>(generator() % 1000), a), q(static_cast<int32_t>(generator() % 1000), b);
        EXPECT_EQ(vc::SegmentBounds(p, q), CGeoRect::FromCorners(p, q)) << t;
    }
}

// Plain bounds, where they are given, are what growing an empty rectangle
// segment by segment gives; chains reaching half a turn of longitude or
// beyond, or past the 180th meridian, get none.
TEST(RectBounds, PlainBoundsAreThoseOfTheSegments)
{
    std::mt19937 generator(9);
    const int64_t spans[] = {1000, pvc::Units180 / 2 - 1, pvc::Units180 / 2 + 1, pvc::Units180};
    int plain = 0, refused = 0;
    for (int t = 0; t < 4000; ++t) {
        const int64_t span = spans[t % 4];
        const int64_t centre =
            t % 3 == 0 ? pvc::Units180 - 1000 : static_cast<int64_t>(generator() % 2000000001u) - 1000000000;
        std::vector<CGeoPos> chain(2 + generator() % 20);
        for (CGeoPos& p : chain) {
            const uint64_t offset = generator() % (2 * static_cast<uint64_t>(span) + 1);
            const int64_t lon = std::min<int64_t>(centre + static_cast<int64_t>(offset) - span, pvc::Units180 + 5);
            p = CGeoPos(static_cast<int32_t>(generator() % 1000000), static_cast<int32_t>(lon));
        }
        CGeoRect grown;
        for (size_t k = 1; k < chain.size(); ++k)
            grown = vc::BoundsUnion(grown, vc::SegmentBounds(chain[k], chain[k - 1]));
        CGeoRect bounds;
        if (vc::PlainBounds(chain.size(), [&](size_t k) { return chain[k]; }, bounds)) {
            EXPECT_EQ(bounds, grown) << t;
            ++plain;
        } else {
            ++refused;
        }
    }
    EXPECT_GT(plain, 1000);
    EXPECT_GT(refused, 500);
    CGeoRect untouched;
    EXPECT_FALSE(vc::PlainBounds(1, [](size_t) { return CGeoPos(0, 0); }, untouched));
    EXPECT_TRUE(untouched.IsEmpty());
}

// A ring built edge by edge in runs of vertices has the vertices and the
// rectangle of one built a vertex at a time: runs close to or across the
// 180th meridian, runs spanning more than half a turn, repeated and
// collinear positions.
TEST(Ring, AddingRunsOfVerticesGrowsTheRectangleAsSingleVertices)
{
    std::mt19937 generator(21);
    const int64_t spans[] = {0, 1000, pvc::Units180 / 3, pvc::Units180 / 2 + 1, pvc::Units180};
    int plainRuns = 0, wideRuns = 0;
    for (int t = 0; t < 3000; ++t) {
        const int64_t span = spans[t % 5];
        const int64_t centre =
            t % 3 == 0 ? pvc::Units180 - 500 : static_cast<int64_t>(generator() % 2000000001u) - 1000000000;
        CRing single, runs;
        int32_t tag = 1;
        for (int run = 0; run < 1 + t % 4; ++run) {
            std::vector<CGeoPos> positions(generator() % 12);
            for (CGeoPos& p : positions) {
                const uint64_t offset = generator() % (2 * static_cast<uint64_t>(span) + 1);
                int64_t lon = centre + static_cast<int64_t>(offset) - span;
                lon = lon > pvc::Units180 ? lon - pvc::Units360 : lon;
                // Every fourth position repeats or lines up with the last.
                p = CGeoPos(static_cast<int32_t>(generator() % 1000000), static_cast<int32_t>(lon));
                if (generator() % 4 == 0 && &p != positions.data())
                    p = generator() % 2 ? *(&p - 1) : CGeoPos((&p - 1)->lat, (&p - 1)->lon + 10);
            }
            for (const CGeoPos& p : positions)
                single.AddVertex(p, tag++);
            runs.AddVertices(positions.size(), [&](size_t k) { return positions[k]; },
                             [&](size_t k) { return tag - static_cast<int32_t>(positions.size()) + static_cast<int32_t>(k); });
            ASSERT_EQ(runs.Rect(), single.Rect()) << t << " run " << run;
            ++(runs.Rect().lonW <= runs.Rect().lonE && runs.Rect().WidthUnits() < pvc::Units180 ? plainRuns : wideRuns);
        }
        ASSERT_EQ(runs.Count(), single.Count());
        for (int k = 0; k < single.Count(); ++k) {
            EXPECT_EQ(runs.Vertices()[static_cast<size_t>(k)].Position(), single.Vertices()[static_cast<size_t>(k)].Position());
            EXPECT_EQ(runs.Vertices()[static_cast<size_t>(k)].tag, single.Vertices()[static_cast<size_t>(k)].tag);
        }
    }
    EXPECT_GT(plainRuns, 1000);
    EXPECT_GT(wideRuns, 300);
}
