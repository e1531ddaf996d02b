// The spatial index over the features of sample cells: queries against
// brute force for every kind, lights found through their light lines alone,
// and the kind rules on small made-up cells.
#include <s57/model/FeatureSpatialIndex.h>

#include <s57/model/Feature.h>
#include <s57/model/LightSector.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Point.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include "../iso8211/FuzzReplay.h"
#include "FeatureRecordImage.h"
#include <qvtest/s57/SampleCellFeatures.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>

namespace fs = std::filesystem;
using namespace s57test;

namespace {

using Index = s57::CFeatureSpatialIndex;

// The discrete features of a sample cell, indexed over the extent of their
// geometry (lights by their position).
struct SIndexedCell {
    std::unique_ptr<SCellFeatures> cell;
    std::vector<s57::CFeature*> discrete;
    Index index;
    pvc::CGeoRect extent;
};

std::unique_ptr<SIndexedCell> IndexCell(const fs::path& path)
{
    auto c = std::make_unique<SIndexedCell>();
    c->cell = MakeCellFeatures(path);
    for (const auto& f : c->cell->features)
        if (!c->cell->slaves.count(f.get()))
            c->discrete.push_back(f.get());
    for (const auto& f : c->cell->features) {
        pvc::CGeoRect x;
        if (f->Geometry() == s57::FG_Point) {
            const auto& p = static_cast<const s57::CFeature_Point&>(*f);
            if (p.HasPoint())
                x = pvc::CGeoRect::FromPos(p.Position());
        } else if (f->ObjectCode() != 75) {
            x = Index::GetFeatureExtent(*f);
        }
        c->extent = c->extent.Union(x);
    }
    c->index.Build(c->discrete, c->extent);
    return c;
}

bool IndexKindAccepts(const s57::CFeature& f, int kind)
{
    if (f.IsNoCoverage())
        return false;
    switch (kind) {
    case 1:
        return f.IsCoverage();
    case 2:
        return f.IsGroup1() || f.IsCoverage() || f.ObjectCode() == 400 || f.ObjectCode() == 401;
    case 3:
    case 4:
        return true;
    default:
        return false;
    }
}

std::vector<const s57::CFeature*> Query(const Index& index, const pvc::CGeoRect& q, int kind)
{
    std::vector<const s57::CFeature*> found;
    for (Index::CFeatureIterator it(index, q, kind); it.Next();)
        found.push_back(it.Current());
    return found;
}

bool HoldsFeature(const s57::CFeature& f, const s57::CFeature* wanted)
{
    if (&f == wanted)
        return true;
    for (s57::CFeature::CSlaveIterator it(f); it.Next();)
        if (HoldsFeature(*it.Current(), wanted))
            return true;
    return false;
}

} // namespace

TEST(SpatialIteratorFeatures, QueriesEqualBruteForceOverSampleCell)
{
    const auto c = IndexCell(fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000");
    ASSERT_GT(c->discrete.size(), 100u);
    EXPECT_EQ(c->index.Table().back(), c->discrete.size());
    EXPECT_GT(c->index.Table().size(), 4u) << "the buckets split";
    const pvc::CGeoRect& all = c->index.ExtentWithLights();
    std::mt19937 random(38);
    const int64_t height = int64_t{all.latN} - all.latS, width = int64_t{all.lonE} - all.lonW;
    auto coordinate = [&](int64_t from, int64_t span) {
        return static_cast<int32_t>(from + std::uniform_int_distribution<int64_t>(-span / 10, span + span / 10)(random));
    };
    size_t yielded = 0;
    for (int i = 0; i < 400; ++i) {
        const int32_t lat1 = coordinate(all.latS, height), lat2 = coordinate(all.latS, height);
        const int32_t lon1 = coordinate(all.lonW, width), lon2 = coordinate(all.lonW, width);
        const pvc::CGeoRect q(std::max(lat1, lat2), std::min(lat1, lat2), std::max(lon1, lon2), std::min(lon1, lon2));
        for (int kind = 1; kind <= 5; ++kind) {
            const auto found = Query(c->index, q, kind);
            const std::set<const s57::CFeature*> unique(found.begin(), found.end());
            ASSERT_EQ(unique.size(), found.size()) << "each feature once";
            std::set<const s57::CFeature*> expected;
            if (c->index.KindRectIntersects(q, kind))
                for (const s57::CFeature* f : c->discrete)
                    if (IndexKindAccepts(*f, kind) && Index::FeatureTouchesRect(*f, q))
                        expected.insert(f);
            ASSERT_EQ(unique, expected) << "query " << i << " kind " << kind;
            yielded += found.size();
        }
    }
    EXPECT_GT(yielded, 1000u);
}

// Building over features reads them on the workers (extents, light flags,
// each feature's way down the tree); the buckets must be those the touch
// test gives when asked on the way down, as the plain build does: over real
// cells, over their own extent and over parts of it (features outside, and
// lights reaching into the border strips, go to bucket 0).
TEST(SpatialIteratorFeatures, BuildOverFeaturesEqualsTheTouchTestBuild)
{
    s57::SetAreaBuildThreads(4);
    size_t compared = 0;
    for (const char* name : {"s57/noaa_US4MD81M/US4MD81M/US4MD81M.000", "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000"}) {
        const auto c = IndexCell(fs::path(QV_SHARED_DATA) / name);
        ASSERT_GE(c->discrete.size(), 128u) << name;
        const pvc::CGeoRect& e = c->extent;
        const int32_t midLat = static_cast<int32_t>((int64_t{e.latN} + e.latS) / 2);
        const int32_t midLon = static_cast<int32_t>((int64_t{e.lonE} + e.lonW) / 2);
        for (const pvc::CGeoRect& extent :
             {e, pvc::CGeoRect(midLat, e.latS, midLon, e.lonW), pvc::CGeoRect(e.latN, midLat, e.lonE, midLon)}) {
            std::vector<s57::SIndexedFeature> indexed;
            for (const s57::CFeature* f : c->discrete)
                indexed.push_back({Index::GetFeatureExtent(*f), Index::GetLightFlags(*f)});
            Index plain;
            const std::vector<size_t> order = plain.Build(
                indexed, extent, [&](size_t i, const pvc::CGeoRect& r) { return Index::FeatureTouchesRect(*c->discrete[i], r); });
            std::vector<s57::CFeature*> expected;
            for (const size_t i : order)
                expected.push_back(c->discrete[i]);

            std::vector<s57::CFeature*> features = c->discrete;
            Index index;
            index.Build(features, extent);
            EXPECT_EQ(features, expected) << name;
            EXPECT_EQ(index.Table(), plain.Table()) << name;
            EXPECT_EQ(index.IndexRect(), plain.IndexRect());
            EXPECT_EQ(index.CellExtent(), plain.CellExtent());
            EXPECT_EQ(index.ExtentWithLights(), plain.ExtentWithLights());
            EXPECT_GT(index.Table().size(), 4u) << "the buckets split";
            if (!(extent == e)) {
                EXPECT_GT(index.Table()[1], 0) << "bucket 0 holds what lies outside";
            }
            // Read ahead, every third feature left unread (its entry holding
            // nothing of it): the build reads those itself, the same index;
            // the same over fewer features than go to the workers.
            for (const size_t count : {c->discrete.size(), size_t{100}}) {
                std::vector<s57::SIndexedFeature> ahead(indexed.begin(), indexed.begin() + static_cast<std::ptrdiff_t>(count));
                std::vector<uint8_t> unread(count, 0);
                for (size_t i = 0; i < count; i += 3) {
                    ahead[i] = s57::SIndexedFeature{};
                    unread[i] = 1;
                }
                std::vector<s57::CFeature*> some(c->discrete.begin(), c->discrete.begin() + static_cast<std::ptrdiff_t>(count));
                std::vector<s57::CFeature*> again = some;
                Index readAhead, readHere;
                readAhead.Build(some, extent, std::move(ahead), std::move(unread));
                readHere.Build(again, extent);
                EXPECT_EQ(some, again) << name << ", " << count;
                EXPECT_EQ(readAhead.Table(), readHere.Table()) << name << ", " << count;
                EXPECT_EQ(readAhead.ExtentWithLights(), readHere.ExtentWithLights()) << name << ", " << count;
            }
            ++compared;
        }
    }
    s57::SetAreaBuildThreads(0);
    EXPECT_EQ(compared, 6u);
}

// A rectangle on a light's sector or direction line, away from the light
// itself, finds the light (or the feature it is a slave of).
TEST(SpatialIteratorFeatures, LightsFoundThroughTheirLightLines)
{
    struct SCase {
        const char* path;
        size_t sectored, directional;
    };
    const SCase cases[] = {{"s57/noaa_US5HA24M/US5HA24M/US5HA24M.000", 3, 0},
                           {"s57/noaa_US4MD81M/US4MD81M/US4MD81M.000", 4, 0},
                           {"s57/ecdis_chart1/ENC_ROOT/AA4C1XMS.000", 0, 1},
                           {"s57/ecdis_chart1/ENC_ROOT/AA5C1PRS.000", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto cell = IndexCell(fs::path(QV_SHARED_DATA) / c.path);
        size_t sectored = 0, directional = 0;
        for (const auto& f : cell->cell->features) {
            if (f->ObjectCode() != 75 || f->Geometry() != s57::FG_Point)
                continue;
            const auto& light = static_cast<const s57::CFeature_Point&>(*f);
            double s1 = 0, s2 = 0, orient = 0, range = 9;
            f->GetAttributeDouble(178, range);
            int32_t catlit = 0;
            std::vector<double> lines;
            if (f->GetAttributeDouble(136, s1) && f->GetAttributeDouble(137, s2)) {
                ++sectored;
                lines = {s1 + 180, s2 + 180};
            } else if (f->GetAttributeInt(37, catlit) && (catlit == 1 || catlit == 16) &&
                       f->GetAttributeDouble(117, orient)) {
                ++directional;
                lines = {orient};
            }
            for (const double direction : lines) {
                const pvc::CGeoPos on = s57::LightRangePoint(light.Position(), direction, range * 0.8);
                const int32_t d = std::max(20, static_cast<int32_t>(range * 0.02 * 1852 * 90));
                const pvc::CGeoRect q(on.lat + d, on.lat - d, on.lon + d, on.lon - d);
                ASSERT_FALSE(q.Contains(light.Position()));
                ASSERT_FALSE(f->IntersectsRect(q));
                bool found = false;
                for (const auto* g : Query(cell->index, q, 4))
                    found = found || HoldsFeature(*g, f.get());
                EXPECT_TRUE(found) << "light " << f->Foid().fidn << " direction "
                                   << direction;
            }
        }
        EXPECT_EQ(sectored, c.sectored);
        EXPECT_EQ(directional, c.directional);
    }
}

// A small made-up cell of points: kind 1 yields only coverage, kind 5
// nothing; a sectored light near the edge whose lines reach out goes to
// bucket 0 and is found by a query that meets only the extent with lights
// (kind 4, not kind 3, whose cell extent only directional lights widen).
TEST(SpatialIteratorFeatures, KindsAndTheExtentWithLights)
{
    CFeatureRecordImage image;
    s57::VectorMap<s57::CVector_Point> nodes;
    for (uint32_t i = 0; i < 20; ++i) {
        nodes[i + 1] = new s57::CVector_Point(pvc::CGeoPos(490000000 + 500000 * int32_t(i), 500000 * int32_t(i)));
        SFeatureSpec spec;
        spec.rcid = i + 1;
        spec.prim = 1;
        spec.objl = 17; // BOYLAT
        spec.foid = {1, i + 1, 1};
        spec.fspt = {{110, i + 1, 255, 255, 255}};
        image.Add(spec);
    }
    // Shining north-east (bearings from seaward 180 to 270), 10 M.
    nodes[100] = new s57::CVector_Point(pvc::CGeoPos(499900000, 9900000));
    SFeatureSpec light;
    light.rcid = 100;
    light.prim = 1;
    light.objl = 75;
    light.foid = {1, 100, 1};
    light.attf = {{136, "180"}, {137, "270"}, {178, "10"}};
    light.fspt = {{110, 100, 255, 255, 255}};
    image.Add(light);
    const auto records = image.Records();
    s57::SFeatureBuildContext context;
    context.isolatedNodes = &nodes;
    std::vector<vc::CRefPtr<s57::CFeature>> held;
    std::vector<s57::CFeature*> features;
    for (const auto& r : records) {
        context.record = r.get();
        held.emplace_back(new s57::CFeature_Point(context));
        features.push_back(held.back().get());
    }
    ASSERT_EQ(Index::GetLightFlags(*held.back()), 5u);
    const pvc::CGeoRect cell(500000000, 490000000, 10000000, 0);
    Index index;
    index.Build(features, cell);
    EXPECT_EQ(features[0], held.back().get()) << "the light sits in bucket 0";
    EXPECT_EQ(index.CellExtent(), index.IndexRect());
    EXPECT_GT(index.ExtentWithLights().latN, 501500000);
    EXPECT_TRUE(Query(index, cell, 5).empty());
    EXPECT_TRUE(Query(index, cell, 1).empty()) << "points are never coverage";
    EXPECT_EQ(Query(index, cell, 3).size(), 21u);
    const pvc::CGeoRect north(501000000, 500500000, 9950000, 9850000);
    EXPECT_EQ(Query(index, north, 4), (std::vector<const s57::CFeature*>{held.back().get()}));
    EXPECT_TRUE(Query(index, north, 3).empty());
    EXPECT_TRUE(Query(index, pvc::CGeoRect(480000000, 470000000, 10000000, 0), 4).empty());
}

// The index record of a real cell written and read back bound to the same
// feature array: the same rectangles and table byte for byte, and the same
// answers. A table that does not rise, or does not end at the array's size,
// would send queries past the features: it is refused.
TEST(SpatialIteratorFeatures, IndexRecordOfASampleCellBothWays)
{
    auto c = IndexCell(fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
    const auto store = [&](Index& index) {
        plat::mfc::CMemoryArchiveStream out;
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        index.Serialize(ar, c->discrete);
        ar.Close();
        return out.Bytes();
    };
    const auto load = [&](Index& index, std::vector<uint8_t> bytes) {
        plat::mfc::CMemoryArchiveStream in(std::move(bytes));
        plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
        index.Serialize(ar, c->discrete);
    };
    const std::vector<uint8_t> bytes = store(c->index);
    ASSERT_EQ(bytes.size(), 1 + 3 * 16 + 4 + 2 * c->index.Table().size());
    Index back;
    load(back, bytes);
    EXPECT_EQ(back.IndexRect(), c->index.IndexRect());
    EXPECT_EQ(back.ExtentWithLights(), c->index.ExtentWithLights());
    EXPECT_EQ(back.CellExtent(), c->index.CellExtent());
    EXPECT_EQ(back.Table(), c->index.Table());
    EXPECT_EQ(back.Width(), c->index.Width());
    EXPECT_EQ(back.Height(), c->index.Height());
    EXPECT_EQ(back.CentreLon(), c->index.CentreLon());
    EXPECT_EQ(store(back), bytes);
    const pvc::CGeoRect& all = c->index.ExtentWithLights();
    for (int i = 0; i < 8; ++i) {
        const int32_t dLat = (all.latN - all.latS) / 8, dLon = (all.lonE - all.lonW) / 8;
        const pvc::CGeoRect q(all.latS + dLat * (i + 2), all.latS + dLat * i, all.lonW + dLon * (i + 2),
                              all.lonW + dLon * i);
        for (int kind = 1; kind <= 4; ++kind)
            EXPECT_EQ(Query(back, q, kind), Query(c->index, q, kind)) << i << " kind " << kind;
    }

    const size_t table = 1 + 3 * 16 + 4;
    const size_t entries = c->index.Table().size();
    ASSERT_GE(entries, 3u);
    const auto withEntry = [&](size_t n, uint16_t value) {
        auto forged = bytes;
        forged[table + 2 * n] = uint8_t(value);
        forged[table + 2 * n + 1] = uint8_t(value >> 8);
        return forged;
    };
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } bad[] = {
        {withEntry(entries - 1, uint16_t(c->discrete.size() + 1)), "ends past the features"},
        {withEntry(entries - 1, uint16_t(c->discrete.size() - 1)), "ends before the last feature"},
        {withEntry(0, 1), "does not start at 0"},
        {withEntry(1, 0xFFFF), "falls back"},
    };
    for (const auto& b : bad) {
        Index target;
        try {
            load(target, b.bytes);
            ADD_FAILURE() << b.why;
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::badIndex) << b.why;
        }
    }
}

// An index without features answers every query and kind with nothing.
TEST(SpatialIteratorFeatures, EmptyIndexYieldsNothing)
{
    std::vector<s57::CFeature*> none;
    Index index;
    index.Build(none, pvc::CGeoRect());
    EXPECT_EQ(index.IndexRect(), pvc::CGeoRect(8, -8, 16, -16));
    EXPECT_EQ(index.Table(), (std::vector<uint16_t>{0, 0}));
    for (int kind = 1; kind <= 5; ++kind) {
        EXPECT_TRUE(Query(index, index.IndexRect(), kind).empty()) << kind;
        EXPECT_TRUE(Query(index, pvc::CGeoRect::WholeWorld(), kind).empty()) << kind;
    }
}

extern "C" int QvFuzzCellFeatures(const uint8_t* data, size_t size);

// Seeds: features of the harbour cell of every kind (associations with their
// slaves among them) and the index built over them, as the fuzz entry point
// reads them; then seeded mutations. The seeds are also written for
// scripts/fuzz.
TEST(SpatialIteratorFeatures, FuzzSeedsAndMutantsOfFeatureRecordsReadWithoutFault)
{
    const auto cell = s57test::MakeCellFeatures(fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
    const fs::path folder = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzCellFeatures";
    fs::create_directories(folder);
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint32_t wanted : {0u, 401u}) {
        // A few features of each kind, or the associations (whose slaves
        // come along as objects of their own).
        std::vector<s57::CFeature*> chosen;
        std::map<int, int> perKind;
        for (const auto& f : cell->features) {
            if (wanted != 0 ? f->ObjectCode() == wanted : perKind[f->Geometry()]++ < 3)
                chosen.push_back(f.get());
        }
        ASSERT_GE(chosen.size(), 7u);
        pvc::CGeoRect extent;
        for (const s57::CFeature* f : chosen)
            extent = extent.Union(Index::GetFeatureExtent(*f));
        Index index;
        index.Build(chosen, extent);
        plat::mfc::CMemoryArchiveStream out;
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        ar << static_cast<uint8_t>(chosen.size());
        for (const s57::CFeature* f : chosen)
            ar.WriteObject(f);
        index.Serialize(ar, chosen);
        ar.Close();
        seeds.push_back(out.Bytes());
        std::ofstream(folder / ("harbour-" + std::to_string(wanted)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds.back().data()), std::streamsize(seeds.back().size()));
    }
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCellFeatures, seeds, 1000), 2u * 1001u);
}
