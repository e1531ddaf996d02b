/*
 * Checks the index that sorts a cell's features into the buckets of a binary tree of rectangles,
 * in which node n has the children 2n and 2n + 1. Build takes feature extents and a callback, sets
 * the rectangles and returns the features in bucket order, while the table keeps the position at
 * which each bucket starts. A bucket walk then yields positions in that order, which the caller
 * must map back to features. Rectangles are given as north, south, east, west in units of 1e-7
 * degree, and east is less than west across the 180th meridian.
 */
#include <s57/model/FeatureSpatialIndex.h>

#include <env/Exception.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using s57::CFeatureSpatialIndex;

namespace {

// An index whose table can be set, for the record tests.
class IndexWithTable : public CFeatureSpatialIndex {
public:
    // The table is taken as given, matching no features, since the record tests only compare what
    // is written with what is read.
    void SetTable(std::vector<uint16_t> table) { m_table = std::move(table); }
    void SetExtents(const pvc::CGeoRect& lights, const pvc::CGeoRect& cell)
    {
        m_extentWithLights = lights;
        m_cellExtent = cell;
    }
};

std::vector<uint8_t> IndexRecordBytes(CFeatureSpatialIndex& index)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    index.Serialize(ar);
    // The archive buffers what it writes; closing it flushes the rest into the stream before the
    // bytes are taken.
    ar.Close();
    return out.Bytes();
}

// An exception thrown by the load passes to the caller, which the cases with damaged records rely
// on.
void ReadIndexRecord(CFeatureSpatialIndex& index, std::vector<uint8_t> bytes)
{
    plat::mfc::CMemoryArchiveStream in(std::move(bytes));
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    index.Serialize(ar);
}

} // namespace

TEST(FeatureSpatialIndex, IndexRectangleOfMinimumSize)
{
    struct Row {
        pvc::CGeoRect extent;
        bool noFeatures;
        pvc::CGeoRect index;
    };
    // A side that is too short grows at both ends, by 8 in latitude and 16 in longitude: 500..490
    // becomes 508..482. Latitude stops at the pole (900000000), while longitude wraps: 1800000000
    // + 16 becomes -1799999984.
    const Row rows[] = {
        {{}, true, {8, -8, 16, -16}},
        {{500, 490, 1000, 0}, false, {508, 482, 1000, 0}},
        {{900000000, 899999999, 1800000000, 1799999990}, false, {900000000, 899999991, -1799999984, 1799999974}},
        {{100, 0, 1000, 990}, false, {100, 0, 1016, 974}},
        {{100, 0, -1799999990, 1799999995}, false, {100, 0, -1799999974, 1799999979}}, // across 180, 15 wide
    };
    for (const auto& r : rows) {
        CFeatureSpatialIndex index;
        index.SetIndexRect(r.extent, r.noFeatures);
        EXPECT_EQ(index.IndexRect(), r.index) << r.index.ToText();
        // Both extents start as the widened rectangle, not as the one passed in.
        EXPECT_EQ(index.CellExtent(), r.index);
        EXPECT_EQ(index.ExtentWithLights(), r.index);
    }
    CFeatureSpatialIndex empty;
    empty.SetIndexRect({}, true);
    // The width is compared as unsigned because a full circle, 3600000000, does not fit a signed
    // 32-bit number.
    EXPECT_EQ(empty.Width(), 32u);
    EXPECT_EQ(empty.Height(), 16);
}

TEST(FeatureSpatialIndex, NodesPartitionTheirParentsAndHoldTheirGridCells)
{
    const pvc::CGeoRect rects[] = {{1600, 0, 3200, 0}, {212345678, 201234567, -1567000000, -1580000001},
                                   {-10000000, -10999999, -1799000000, 1799000000}}; // the last across 180
    for (const auto& rect : rects) {
        CFeatureSpatialIndex index;
        index.SetIndexRect(rect, false);
        EXPECT_EQ(index.NodeRect(1), index.IndexRect());
        // Nodes 1 to 511 have children; 512 to 1023 are the leaves.
        for (int n = 1; n < 512; ++n) {
            const auto p = index.NodeRect(n), a = index.NodeRect(2 * n), b = index.NodeRect(2 * n + 1);
            // The depth of node n is its bit width less 1; even depths split by longitude and odd
            // ones by latitude. Node 1 (depth 0) splits west and east, nodes 2 and 3 (depth 1)
            // south and north, node 5 (depth 2) west and east again.
            const bool byLongitude = (std::bit_width(unsigned(n)) - 1) % 2 == 0;
            if (byLongitude) {
                EXPECT_TRUE(a.latN == p.latN && a.latS == p.latS && b.latN == p.latN && b.latS == p.latS) << n;
                EXPECT_TRUE(a.lonW == p.lonW && b.lonE == p.lonE) << n;
                // The halves share no coordinate: the east one starts one unit after the west one
                // ends. If the west one ends at 1799999999, the next start is -1800000000 and the
                // difference is 1 - 3600000000, which needs 64 bits.
                EXPECT_EQ(int64_t{b.lonW} - a.lonE == 1 || int64_t{b.lonW} - a.lonE == 1 - 3600000000, true) << n;
            } else {
                EXPECT_TRUE(a.lonW == p.lonW && a.lonE == p.lonE && b.lonW == p.lonW && b.lonE == p.lonE) << n;
                EXPECT_TRUE(a.latS == p.latS && b.latN == p.latN && b.latS == a.latN + 1) << n;
            }
        }
        std::mt19937 rng(7);
        for (int i = 0; i < 2000; ++i) {
            // The + 1 lets the points fall on the north border too, and on the east border below.
            const int32_t lat = rect.latS + static_cast<int32_t>(rng() % uint32_t(index.Height() + 1));
            // Shifting by 180 degrees, taking the remainder of 360 and shifting back wraps the
            // longitude: 1799000000 + 2000000 becomes -1799000000.
            const int32_t lon = static_cast<int32_t>(
                (int64_t{rect.lonW} + rng() % (uint64_t{index.Width()} + 1) + 1800000000) % 3600000000 - 1800000000);
            const auto [column, row] = index.GridCell(lat, lon);
            // The path to a leaf takes column and row bits in turn, the column bits in the even
            // places: column 3 and row 1 give 512 + 5 + 2 = 519. That makes 32 columns and 16
            // rows.
            const int node = 512 + CFeatureSpatialIndex::Spread(column) + 2 * CFeatureSpatialIndex::Spread(row);
            EXPECT_TRUE(index.NodeRect(node).Intersects(pvc::CGeoRect::FromPos({lat, lon})))
                << lat << " " << lon << " node " << node;
        }
    }
}

TEST(FeatureSpatialIndex, IndexRecordBothWays)
{
    IndexWithTable index;
    index.SetIndexRect({8, -8, 16, -16}, true);
    index.SetTable({0, 3, 3, 7});
    index.SetExtents({20, -8, 16, -30}, {10, -8, 16, -16});
    const auto bytes = IndexRecordBytes(index);
    // One leading byte, three rectangles of four 32-bit numbers, the count and four 16-bit
    // entries: 61 bytes, with the count at offset 49.
    ASSERT_EQ(bytes.size(), 1u + 3 * 16 + 4 + 4 * 2);
    EXPECT_EQ(bytes[0], 1);
    CFeatureSpatialIndex back;
    ReadIndexRecord(back, bytes);
    EXPECT_EQ(back.IndexRect(), index.IndexRect());
    EXPECT_EQ(back.ExtentWithLights(), index.ExtentWithLights());
    EXPECT_EQ(back.CellExtent(), index.CellExtent());
    EXPECT_EQ(back.Table(), index.Table());
    EXPECT_EQ(back.Width(), 32u);
    EXPECT_EQ(IndexRecordBytes(back), bytes);

    // A cell extent of four zeros reads as the index rectangle.
    std::vector<uint8_t> zeros = bytes;
    // The cell extent is the third rectangle, at 1 + 2 * 16 = 33.
    std::fill(zeros.begin() + 33, zeros.begin() + 49, 0);
    CFeatureSpatialIndex fromZeros;
    ReadIndexRecord(fromZeros, zeros);
    EXPECT_EQ(fromZeros.CellExtent(), index.IndexRect());

    // A table longer than the tree allows, and a truncated one.
    struct Bad {
        int32_t count;
        size_t cut;
        int cause;
    };
    // 1025 is the largest count accepted: bucket 0, nodes 1 to 1023 and the end position. It
    // passes the range check and fails only when the entries run out, whereas 1026 and -1 are
    // refused as counts.
    const Bad bad[] = {{1026, 0, plat::mfc::CArchiveException::badIndex},
                       {-1, 0, plat::mfc::CArchiveException::badIndex},
                       {1025, 0, plat::mfc::CArchiveException::endOfFile},
                       {4, 1, plat::mfc::CArchiveException::endOfFile}};
    for (const auto& b : bad) {
        std::vector<uint8_t> forged = bytes;
        // Overwrites the count, low byte first; -1 becomes four bytes of ff.
        for (int i = 0; i < 4; ++i)
            forged[49 + i] = static_cast<uint8_t>(static_cast<uint32_t>(b.count) >> (8 * i));
        forged.resize(forged.size() - b.cut);
        CFeatureSpatialIndex target;
        try {
            ReadIndexRecord(target, forged);
            ADD_FAILURE() << b.count;
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, b.cause) << b.count;
        }
    }
}

TEST(FeatureSpatialIndex, BucketsOfFeaturesAndLights)
{
    const pvc::CGeoRect cell(10000000, 0, 20000000, 0); // 1 by 2 degrees
    // The returned callback holds a reference to the list, so the list must outlive the Build call
    // that uses it.
    const auto touches = [](const std::vector<s57::SIndexedFeature>& f) {
        return [&f](size_t i, const pvc::CGeoRect& r) { return f[i].extent.Intersects(r); };
    };
    {
        CFeatureSpatialIndex index;
        const std::vector<s57::SIndexedFeature> none;
        EXPECT_TRUE(index.Build(none, {}, touches(none)).empty());
        EXPECT_EQ(index.IndexRect(), pvc::CGeoRect(8, -8, 16, -16));
        EXPECT_EQ(index.Table(), (std::vector<uint16_t>{0, 0}));
    }
    // Eight small features in the west half, then one across the middle
    // meridian: the ninth splits bucket 1; the straddling one stays.
    std::vector<s57::SIndexedFeature> f;
    // The longitudes 1000000 to 2000000 lie west of the middle meridian at 10000000, so all eight
    // fit into node 2.
    for (int32_t i = 0; i < 8; ++i)
        f.push_back({pvc::CGeoRect(1000000 * (i + 1), 1000000 * i + 1, 2000000, 1000000), 0});
    f.push_back({pvc::CGeoRect(5000000, 4000000, 11000000, 9000000), 0});
    {
        CFeatureSpatialIndex index;
        EXPECT_EQ(index.Build(f, cell, touches(f)), (std::vector<size_t>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // Bucket k runs from entry k up to entry k + 1: bucket 0 is empty, bucket 1 holds position
        // 0 (feature 8), bucket 2 positions 1 to 8, and bucket 3 is empty. Bucket 2 lists its
        // features last added first, while bucket 0 in the case below keeps the order given.
        EXPECT_EQ(index.Table(), (std::vector<uint16_t>{0, 0, 1, 9, 9}));
        EXPECT_EQ(index.CellExtent(), cell);
        EXPECT_EQ(index.ExtentWithLights(), cell);
    }
    // Outside the cell, a sectored light whose range reaches the east border
    // strip, a directional one likewise, and a feature without geometry: all
    // in bucket 0; only the directional light widens the cell extent.
    const std::vector<s57::SIndexedFeature> zero = {
        {pvc::CGeoRect(-1000000, -2000000, 5000000, 4000000), 0},
        {pvc::CGeoRect(6000000, 4000000, 20500000, 19000000), 5},
        {pvc::CGeoRect(6000000, 4000000, 20300000, 19000000), 3},
        {pvc::CGeoRect(), 0},
        {pvc::CGeoRect(6000000, 4000000, 12000000, 11000000), 5}, // a light well inside
    };
    CFeatureSpatialIndex index;
    EXPECT_EQ(index.Build(zero, cell, touches(zero)), (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(index.Table(), (std::vector<uint16_t>{0, 4, 5}));
    EXPECT_EQ(index.IndexRect(), cell);
    EXPECT_EQ(index.CellExtent(), pvc::CGeoRect(10000000, 0, 20300000, 0));
    // The south border comes from the first feature and the east border from the sectored light.
    EXPECT_EQ(index.ExtentWithLights(), pvc::CGeoRect(10000000, -2000000, 20500000, 0));

    // The 16-bit table cannot address more than 65535 features.
    const std::vector<s57::SIndexedFeature> many(65536);
    EXPECT_THROW(CFeatureSpatialIndex().Build(many, cell, touches(many)), env::CExceptionUser);
    // The last table entry is the feature count, and 65535 is the largest value a uint16_t holds.
    const std::vector<s57::SIndexedFeature> most(65535);
    EXPECT_EQ(CFeatureSpatialIndex().Build(most, cell, touches(most)).size(), 65535u);
}

TEST(FeatureSpatialIndex, WalksReadEveryBucketAQueryCanMeet)
{
    // Random features (inside the cell, or wholly outside it, some of them
    // lights) over a cell and one across the 180th meridian; every feature
    // whose extent meets a query is read once. (A feature the cell extent
    // does not cover is found only by queries that meet the cell: the
    // builder's extent covers its features.)
    const pvc::CGeoRect cells[] = {{382000000, 379000000, -762000000, -766000000},
                                   {-168000000, -171000000, -1785000000, 1795000000}};
    std::mt19937 rng(11);
    for (const auto& cell : cells) {
        // Supplies only width and height, which are right for the cell across the 180th meridian
        // too.
        CFeatureSpatialIndex probe;
        probe.SetIndexRect(cell, false);
        // Fractions of the cell: 0 is the south or west border and 1 the north or east one; values
        // outside that range lie beyond the cell.
        const auto point = [&](double fLat, double fLon) {
            const int64_t lat = cell.latS + static_cast<int64_t>(fLat * probe.Height());
            const int64_t lon = (cell.lonW + static_cast<int64_t>(fLon * probe.Width()) + 1800000000) % 3600000000 -
                                1800000000;
            return pvc::CGeoPos(static_cast<int32_t>(lat), static_cast<int32_t>(lon));
        };
        const auto rectAt = [&](double fLat, double fLon, double size) {
            const auto a = point(fLat, fLon);
            // Starts stay at or below 1.1, so the cap at 1.2 cannot turn a rectangle inside out.
            const auto b = point(std::min(fLat + size, 1.2), std::min(fLon + size, 1.2));
            return pvc::CGeoRect(b.lat, a.lat, b.lon, a.lon);
        };
        std::uniform_real_distribution<double> u(-0.1, 1.1), inside(0.0, 0.95), outside(1.02, 1.1),
            small(0.0, 0.05);
        std::vector<s57::SIndexedFeature> f;
        // Every twentieth feature starts north of the cell, 150 in all, and 60 others are lights
        // of kind 5.
        for (int i = 0; i < 3000; ++i)
            f.push_back({i % 20 == 0 ? rectAt(outside(rng), inside(rng), small(rng))
                                     : rectAt(inside(rng), inside(rng), small(rng)),
                         i % 50 == 1 ? 5u : 0u});
        CFeatureSpatialIndex index;
        const auto order = index.Build(f, cell, [&](size_t i, const pvc::CGeoRect& r) { return f[i].extent.Intersects(r); });
        ASSERT_EQ(order.size(), f.size());
        // Guards the test itself: with few buckets the walks would hardly exercise the tree.
        EXPECT_GT(index.Table().size(), 100u);
        for (int q = 0; q < 300; ++q) {
            const pvc::CGeoRect query = rectAt(u(rng), u(rng), q % 10 == 0 ? 1.0 : small(rng) * 4);
            std::vector<int> seen(f.size(), 0);
            s57::CFeatureSpatialIndex::CBucketWalk walk(index, query, 4);
            size_t position = 0;
            while (walk.Next(position))
                ++seen[order[position]];
            for (size_t i = 0; i < f.size(); ++i) {
                // A walk reads whole buckets, so it may yield features that miss the query, but
                // none twice.
                EXPECT_LE(seen[i], 1);
                if (f[i].extent.Intersects(query)) {
                    // The bucket in the message is the last one starting at or before the
                    // feature's position: position 4 in the table {0, 4, 5} gives bucket 1.
                    EXPECT_EQ(seen[i], 1) << "feature " << i << " query " << q << " " << query.ToText() << " start "
                                          << walk.StartNode() << " feature " << f[i].extent.ToText() << " bucket "
                                          << (std::upper_bound(index.Table().begin(), index.Table().end(),
                                                               std::find(order.begin(), order.end(), i) - order.begin()) -
                                              index.Table().begin() - 1);
                }
            }
        }
        // A query over the whole longitude span starts at node 1; kind 5
        // reads nothing.
        s57::CFeatureSpatialIndex::CBucketWalk whole(index, rectAt(0.5, -0.05, 1.1), 4);
        EXPECT_EQ(whole.StartNode(), 1);
        size_t position = 0;
        EXPECT_FALSE(s57::CFeatureSpatialIndex::CBucketWalk(index, rectAt(0.5, 0.5, 0.1), 5).Next(position));
    }
}
