// Features made from the records of sample cells and of small record images:
// kinds, slaves, coverage tests, stored edges, iterators, dumps and the
// archived records.
#include <s57/model/Feature.h>

#include <s57/catalogue/AttributeValueList.h>
#include <s57/records/ByteSink.h>
#include <s57/cellfile/LoadedObjects.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <iso8211/Iso8211.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>

#include "FeatureRecordImage.h"
#include <qvtest/s57/SampleCellFeatures.h>

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace s57test;

namespace {

// Edges in a row along a parallel, with their nodes, by RCID 1..n.
struct SEdgeRow {
    s57::VectorMap<s57::CVector_Point> nodes;
    s57::VectorMap<s57::CVector_Edge> edges;
    s57::EdgeIdMap ids;

    explicit SEdgeRow(int count, int32_t lat = 500000000)
    {
        for (int i = 0; i <= count; ++i)
            nodes[uint32_t(i + 1)] = new s57::CVector_Point(pvc::CGeoPos(lat, 10000000 * i));
        for (int i = 0; i < count; ++i) {
            auto* e = new s57::CVector_Edge({pvc::CGeoPos(lat + 1000, 10000000 * i + 5000000)},
                                            nodes[uint32_t(i + 1)].get(), nodes[uint32_t(i + 2)].get());
            edges[uint32_t(i + 1)] = e;
            ids[e] = uint32_t(i + 1);
        }
    }
};

// A line (COALNE) over the two edges of a row: the first forwards, the
// second reversed, both exterior and shown.
vc::CRefPtr<s57::CFeature_Line> TwoEdgeLine(const SEdgeRow& row)
{
    CFeatureRecordImage image;
    SFeatureSpec spec;
    spec.prim = 2;
    spec.objl = 30;
    spec.fspt = {{130, 1, 1, 1, 2}, {130, 2, 2, 1, 2}};
    image.Add(spec);
    const auto records = image.Records();
    s57::SFeatureBuildContext context;
    context.record = records[0].get();
    context.edges = &row.edges;
    return vc::CRefPtr<s57::CFeature_Line>(new s57::CFeature_Line(context));
}

std::vector<uint8_t> StoreFeature(const s57::CFeature& f)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    ar.WriteObject(&f);
    ar.Close();
    return out.Bytes();
}

// Reads one object back; the caller deletes what the archive made. A failed
// read deletes it here.
plat::mfc::CObject* LoadObject(const std::vector<uint8_t>& bytes, std::vector<plat::mfc::CObject*>* made = nullptr)
{
    plat::mfc::CMemoryArchiveStream in(bytes);
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    plat::mfc::CObject* o = nullptr;
    try {
        o = ar.ReadObject(s57::CFeature::RuntimeClass());
    } catch (...) {
        s57::DiscardLoadedObjects(ar.LoadedObjects());
        throw;
    }
    if (made)
        *made = ar.LoadedObjects();
    return o;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char b[4];
    for (const uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%02x ", x);
        out += b;
    }
    return out;
}

// Little-endian bytes of a record under construction.
struct SBytes {
    std::vector<uint8_t> v;
    SBytes& u8(uint8_t x)
    {
        v.push_back(x);
        return *this;
    }
    SBytes& u16(uint16_t x) { return u8(uint8_t(x)).u8(uint8_t(x >> 8)); }
    SBytes& u32(uint32_t x) { return u16(uint16_t(x)).u16(uint16_t(x >> 16)); }
    SBytes& cls(const char* name)
    {
        u16(0xFFFF).u16(1).u16(uint16_t(std::string(name).size()));
        for (const char* p = name; *p; ++p)
            u8(uint8_t(*p));
        return *this;
    }
};

} // namespace

TEST(Feature, HarbourCellFeaturesByKindWithSlavesAndCoverage)
{
    const auto cell = MakeCellFeatures(fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
    ASSERT_FALSE(cell->features.empty());
    std::map<int, int> kinds;
    int associations = 0, aggregates = 0, coverage = 0, noCoverage = 0;
    for (size_t i = 0; i < cell->features.size(); ++i) {
        const s57::CFeature& f = *cell->features[i];
        const CDataRecord& r = *cell->featureRecords[i];
        ASSERT_EQ(int(f.Geometry()), SampleGeometryKind(r)) << i;
        ++kinds[f.Geometry()];
        uint16_t objl = 0;
        r.GetUInt16(objl, "FRID", 0, "OBJL", 0);
        EXPECT_EQ(f.ObjectCode(), objl);
        uint32_t fidn = 0;
        r.GetUInt32(fidn, "FOID", 0, "FIDN", 0);
        EXPECT_EQ(f.Foid().fidn, fidn);
        if (objl == 400 || objl == 401) {
            (objl == 400 ? aggregates : associations)++;
            // Every FFPT pointer of these cells names a feature of the cell.
            s57::CFieldIterator it(r, "FFPT");
            size_t k = 0;
            for (; it.Next(); ++k) {
                const uint8_t* p = nullptr;
                uint32_t n = 0;
                int kind = 0;
                ASSERT_EQ(it.GetSubfieldData(p, n, kind, "LNAM"), iso8211::kStatusValid);
                ASSERT_LT(k, f.SlaveCount());
                EXPECT_EQ(s57::MakeLongName(f.Slave(k)->Foid()), s57::LongNameFromBytes(p));
            }
            EXPECT_EQ(f.SlaveCount(), k);
            EXPECT_GE(k, 2u);
        }
        if (f.IsCoverage())
            ++coverage;
        if (f.IsNoCoverage())
            ++noCoverage;
        if (f.Geometry() == s57::FG_Point) {
            EXPECT_TRUE(static_cast<const s57::CFeature_Point&>(f).HasPoint());
        }
        if (f.Geometry() == s57::FG_Sounding) {
            EXPECT_FALSE(static_cast<const s57::CFeature_Sounding&>(f).Soundings()->Soundings().empty());
        }
        if (f.Geometry() == s57::FG_Line || f.Geometry() == s57::FG_Area) {
            int pointers = 0;
            for (s57::CFieldIterator it(r, "FSPT"); it.Next();)
                ++pointers;
            const auto& edges = dynamic_cast<const s57::CFeatureEdges&>(f);
            EXPECT_LE(int(edges.EdgeCount()), pointers);
            if (f.Geometry() == s57::FG_Line) {
                EXPECT_EQ(int(edges.EdgeCount()), pointers);
            }
        }
        if (f.Geometry() == s57::FG_Area) {
            EXPECT_FALSE(static_cast<const s57::CFeature_Area&>(f).Rings()->Faces().empty()) << i;
        }
    }
    EXPECT_EQ(associations, 7);
    EXPECT_EQ(aggregates, 1);
    EXPECT_GT(kinds[s57::FG_Sounding], 0);
    EXPECT_GT(kinds[s57::FG_Point], 0);
    EXPECT_GT(kinds[s57::FG_Line], 0);
    EXPECT_GT(kinds[s57::FG_Area], 0);
    EXPECT_GT(kinds[s57::FG_None], 0);
    const auto* covered = cell->ByRcid(1602);
    const auto* notCovered = cell->ByRcid(1603);
    ASSERT_TRUE(covered && notCovered);
    EXPECT_TRUE(covered->IsCoverage());
    EXPECT_FALSE(covered->IsNoCoverage());
    EXPECT_TRUE(notCovered->IsNoCoverage());
    EXPECT_FALSE(notCovered->IsCoverage());
    EXPECT_EQ(coverage, 1);
    EXPECT_EQ(noCoverage, 1);
}

// Data-limit edges (USAG 3): depth areas keep them for drawing, sea areas
// drop them; both build their rings from all edges.
TEST(Feature, DataLimitEdgesKeptByDepthAreasOnly)
{
    const auto cell = MakeCellFeatures(fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000");
    int seaLimitEdges = 0, depthLimitEdges = 0, ringLimitRuns = 0;
    for (size_t i = 0; i < cell->features.size(); ++i) {
        const s57::CFeature& f = *cell->features[i];
        if (f.Geometry() != s57::FG_Area || (f.ObjectCode() != 42 && f.ObjectCode() != 119))
            continue;
        std::vector<s57::CVector_Edge*> working;
        std::vector<uint8_t> flags;
        s57::ReadFeatureEdgePointers(*cell->featureRecords[i], cell->edges, working, flags);
        const int limit = int(std::count_if(flags.begin(), flags.end(), [](uint8_t b) { return s57::EdgeUsage(b) == 3; }));
        const auto& area = static_cast<const s57::CFeature_Area&>(f);
        if (f.ObjectCode() == 42) {
            depthLimitEdges += limit;
            EXPECT_EQ(area.EdgeCount(), working.size());
        } else {
            seaLimitEdges += limit;
            EXPECT_EQ(area.EdgeCount(), working.size() - size_t(limit));
            for (size_t k = 0; k < area.EdgeCount(); ++k)
                EXPECT_NE(s57::EdgeUsage(area.Flags()[k]), 3);
        }
        ASSERT_FALSE(area.Rings()->Faces().empty());
        // The rings run along the record's edges, the data-limit ones
        // included, and no others (but the area's own added-points edge).
        for (const auto* face : area.Rings()->Faces())
            for (const auto& run : face->Runs()) {
                bool limit = false;
                for (size_t k = 0; k < working.size(); ++k)
                    limit = limit || (working[k] == run.edge && s57::EdgeUsage(flags[k]) == 3);
                ringLimitRuns += limit && f.ObjectCode() == 119;
                EXPECT_TRUE(std::find(working.begin(), working.end(), run.edge) != working.end() ||
                            run.edge == area.Rings()->AddedPointsEdge());
            }
    }
    EXPECT_GT(ringLimitRuns, 0) << "sea areas build their rings from their data-limit edges too";
    EXPECT_EQ(seaLimitEdges, 122);
    EXPECT_GT(depthLimitEdges, 0);
}

TEST(Feature, CoverageNeedsReadableCatcov)
{
    struct SCase {
        s57::AttributeList attf;
        bool coverage, noCoverage;
    };
    const SCase cases[] = {{{{18, "1"}}, true, false},
                           {{{18, "1 "}}, true, false},
                           {{{18, "2"}}, false, true},
                           {{{18, "1,2"}}, false, false},
                           {{}, false, false}};
    for (const auto& c : cases) {
        CFeatureRecordImage image;
        SFeatureSpec spec;
        spec.prim = 3;
        spec.objl = 302;
        spec.attf = c.attf;
        image.Add(spec);
        const auto records = image.Records();
        ASSERT_EQ(records.size(), 1u);
        s57::SFeatureBuildContext context;
        context.record = records[0].get();
        const vc::CRefPtr<s57::CFeature> f(new s57::CFeature_Area(context));
        EXPECT_EQ(f->IsCoverage(), c.coverage) << (c.attf.empty() ? "none" : c.attf[0].second);
        EXPECT_EQ(f->IsNoCoverage(), c.noCoverage) << (c.attf.empty() ? "none" : c.attf[0].second);
        EXPECT_FALSE(static_cast<const s57::CFeature_Area&>(*f).HasRings());
    }
}

// An FFPT long name that names no feature leaves only the terminator: it
// is written with count 0 and read back without an array.
TEST(Feature, UnmatchedSlavePointerGivesTerminatorOnly)
{
    CFeatureRecordImage image;
    SFeatureSpec spec;
    spec.objl = 401;
    spec.ffpt = {s57::SFoid{550, 99, 1}};
    image.Add(spec);
    const auto records = image.Records();
    s57::FeatureLongNameMap none;
    s57::SFeatureBuildContext context;
    context.record = records[0].get();
    context.features = &none;
    const vc::CRefPtr<s57::CFeature> f(new s57::CFeature_NoGeo(context));
    EXPECT_TRUE(f->HasSlaveArray());
    EXPECT_EQ(f->SlaveCount(), 0u);
    s57::CFeature::CSlaveIterator it(*f);
    EXPECT_FALSE(it.Next());
    const auto bytes = StoreFeature(*f);
    std::vector<plat::mfc::CObject*> made;
    auto* back = dynamic_cast<s57::CFeature*>(LoadObject(bytes, &made));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->HasSlaveArray());
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(StoreFeature(*back), bytes) << "written with count 0 either way";
    s57::DiscardLoadedObjects(made);
}

// Every slave FFPT pointer makes a slave, in order, each with one reference;
// several features under one long name all become slaves.
TEST(Feature, SlavesTakeReferencesInPointerOrder)
{
    CFeatureRecordImage image;
    SFeatureSpec a, b, master;
    a.rcid = 1, a.foid = {550, 10, 1};
    b.rcid = 2, b.foid = {550, 11, 1};
    master.rcid = 3, master.objl = 400, master.foid = {550, 12, 1};
    master.ffpt = {b.foid, a.foid, s57::SFoid{1, 2, 3}};
    image.Add(a);
    image.Add(b);
    image.Add(master);
    const auto records = image.Records();
    s57::FeatureLongNameMap map;
    s57::SFeatureBuildContext context;
    context.features = &map;
    std::vector<vc::CRefPtr<s57::CFeature>> made;
    for (const auto& r : records) {
        context.record = r.get();
        made.emplace_back(new s57::CFeature_NoGeo(context));
        map.emplace(s57::MakeLongName(made.back()->Foid()), made.back().get());
    }
    // A second feature under b's long name.
    made.emplace_back(new s57::CFeature_NoGeo(b.foid));
    map.emplace(s57::MakeLongName(b.foid), made.back().get());
    context.record = records[2].get();
    const vc::CRefPtr<s57::CFeature> second(new s57::CFeature_NoGeo(context));
    ASSERT_EQ(second->SlaveCount(), 3u);
    EXPECT_EQ(second->Slave(0), made[1].get());
    EXPECT_EQ(second->Slave(1), made[3].get());
    EXPECT_EQ(second->Slave(2), made[0].get());
    EXPECT_EQ(made[0]->RefCount(), 3) << "the list, the first master and the second";
    EXPECT_EQ(made[3]->RefCount(), 2);
}

// Line pointers: unknown edges are skipped with their flags; ORNT 255 is
// stored as 0; the point iterator walks each edge in its own direction and
// does not repeat shared nodes; the dump lists 10 edges and "...".
TEST(Feature, LineEdgesFlagsIteratorsAndDump)
{
    SEdgeRow row(12);
    CFeatureRecordImage image;
    SFeatureSpec spec;
    spec.prim = 2;
    spec.objl = 30;
    spec.fspt.push_back({130, 1, 1, 1, 255});
    spec.fspt.push_back({130, 77, 1, 1, 255}); // no such edge
    spec.fspt.push_back({130, 2, 255, 2, 1});
    for (uint32_t e = 3; e <= 12; ++e)
        spec.fspt.push_back({130, e, 1, 1, 2});
    image.Add(spec);
    const auto records = image.Records();
    s57::SFeatureBuildContext context;
    context.record = records[0].get();
    context.edges = &row.edges;
    const vc::CRefPtr<s57::CFeature_Line> line(new s57::CFeature_Line(context));
    ASSERT_EQ(line->EdgeCount(), 12u);
    EXPECT_EQ(line->Flags()[0], 0x11);
    EXPECT_EQ(line->Flags()[1], 0x20 | 0x04) << "ORNT 255 stored as 0";
    EXPECT_EQ(line->Flags()[2], 0x11 | 0x08);
    EXPECT_EQ(line->Edges()[1], row.edges[2].get());
    EXPECT_EQ(row.edges[1]->RefCount(), 2);
    EXPECT_EQ(line->BoundingRect(), pvc::CGeoRect(500001000, 500000000, 120000000, 0));

    // Edges 1 and 2 only meet a rectangle around the first two edges.
    const pvc::CGeoRect firstTwo(510000000, 490000000, 15000000, -1);
    std::vector<s57::CVector_Edge*> seen;
    for (s57::CFeature_Line::CEdgeIterator it(*line, false, firstTwo); it.Next();)
        seen.push_back(it.Get());
    EXPECT_EQ(seen, (std::vector<s57::CVector_Edge*>{row.edges[2].get(), row.edges[1].get()}));
    std::vector<pvc::CGeoPos> points;
    for (s57::CFeature_Line::CPointIterator it(*line, true, firstTwo); it.Next();)
        points.push_back(it.Current());
    // Edge 1 forwards; edge 2 (orientation 0) backwards: its end node first.
    const std::vector<pvc::CGeoPos> expected = {pvc::CGeoPos(500000000, 0), pvc::CGeoPos(500001000, 5000000),
                                                pvc::CGeoPos(500000000, 10000000), pvc::CGeoPos(500001000, 15000000),
                                                pvc::CGeoPos(500000000, 10000000)};
    EXPECT_EQ(points, expected);

    std::wostringstream out;
    line->Dump(out, 1, 0x04 | 0x08);
    const std::wstring text = out.str();
    EXPECT_NE(text.find(L" Edge 1 Usage Ext , Mask NULL, Orientation Forward\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L" Edge 2 Usage Int , Mask Mask, Orientation NULL\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L" Edge 10 "), std::wstring::npos);
    EXPECT_EQ(text.find(L" Edge 11 "), std::wstring::npos);
    EXPECT_NE(text.find(L"\n ...\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L" Line\n BoundingCylRect "), text.find(L" Line\n"));
}

TEST(Feature, AreaEdgeIteratorDirectionAndGroup)
{
    SEdgeRow row(3);
    CFeatureRecordImage image;
    SFeatureSpec spec;
    spec.prim = 3;
    spec.objl = 119; // SEAARE: drops data-limit edges
    spec.grup = 1;
    spec.fspt = {{130, 1, 1, 1, 255}, {130, 2, 2, 3, 255}, {130, 3, 2, 1, 255}};
    image.Add(spec);
    const auto records = image.Records();
    s57::SFeatureBuildContext context;
    context.record = records[0].get();
    context.edges = &row.edges;
    context.edgeIds = &row.ids;
    s57::AreaGeometryMap shared;
    context.areaGeometry = &shared;
    const vc::CRefPtr<s57::CFeature_Area> area(new s57::CFeature_Area(context));
    EXPECT_TRUE(area->IsGroup1());
    ASSERT_EQ(area->EdgeCount(), 2u);
    std::vector<std::pair<s57::CVector_Edge*, bool>> seen;
    for (s57::CFeature_Area::CEdgeIterator it(*area, false, pvc::CGeoRect::WholeWorld()); it.Next();)
        seen.emplace_back(it.Get(), it.IsForward());
    EXPECT_EQ(seen, (std::vector<std::pair<s57::CVector_Edge*, bool>>{{row.edges[3].get(), true},
                                                                      {row.edges[1].get(), false}}));
}

// Golden records: the schema bytes, count, class code, FOID, attribute
// block, slave references and the kind's own fields.
TEST(Feature, ArchivedRecordsByteForByte)
{
    // A point feature holding one point, with one attribute, listing no slaves.
    const vc::CRefPtr<s57::CVector_Point> point(new s57::CVector_Point(pvc::CGeoPos(10, 20)));
    const vc::CRefPtr<s57::CFeature_Point> feature(new s57::CFeature_Point(s57::SFoid{550, 7, 3}, point.get()));
    feature->AppendAttributes({{116, L"A"}});
    const auto bytes = StoreFeature(*feature);
    SBytes expected;
    expected.cls("CFeature_Point").u8(1).u8(1).u32(1).u32(0).u16(550).u32(7).u16(3);
    // Attribute block: length of the units in bytes, format 1, units: count
    // 1, (116, offset 3), "A", 0.
    expected.u32(10).u8(1).u16(1).u16(116).u16(3).u16('A').u16(0);
    expected.u32(0); // no slaves
    expected.cls("CVector_Point").u8(1).u32(2).u32(0).u32(10).u32(20);
    EXPECT_EQ(bytes, expected.v) << Hex(bytes) << "\n" << Hex(expected.v);

    std::vector<plat::mfc::CObject*> made;
    auto* back = dynamic_cast<s57::CFeature_Point*>(LoadObject(bytes, &made));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RefCount(), 1);
    EXPECT_EQ(back->Position(), pvc::CGeoPos(10, 20));
    EXPECT_EQ(StoreFeature(*back), bytes);
    EXPECT_EQ(made.size(), 2u);
    s57::DiscardLoadedObjects(made);

    // A feature without a point writes a null reference and reads back the
    // shared null point.
    const vc::CRefPtr<s57::CFeature_Point> none(new s57::CFeature_Point(s57::SFoid{}, nullptr));
    const auto noneBytes = StoreFeature(*none);
    EXPECT_EQ(std::vector<uint8_t>(noneBytes.end() - 6, noneBytes.end()), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    auto* noneBack = dynamic_cast<s57::CFeature_Point*>(LoadObject(noneBytes));
    ASSERT_NE(noneBack, nullptr);
    EXPECT_FALSE(noneBack->HasPoint());
    EXPECT_EQ(noneBack->Point(), &s57::CVector_Point::NullPoint());
    noneBack->SetRefCountForLoad(1);
    noneBack->Release();
}

TEST(Feature, ArchivedLineAreaSoundingAndSlaves)
{
    const SEdgeRow row(2);
    const vc::CRefPtr<s57::CFeature_Line> line = TwoEdgeLine(row);
    const vc::CRefPtr<s57::CFeature_Area> area(new s57::CFeature_Area());
    const vc::CRefPtr<s57::CFeature_Sounding> sounding(new s57::CFeature_Sounding());
    const vc::CRefPtr<s57::CFeature_NoGeo> master(new s57::CFeature_NoGeo(s57::SFoid{1, 2, 3}));
    master->SetSlaves({line.get(), area.get(), sounding.get(), line.get()});

    const auto bytes = StoreFeature(*master);
    SBytes e;
    e.cls("CFeature_NoGeo").u8(1).u32(1).u32(0).u16(1).u32(2).u16(3).u32(0).u32(4);
    // The line: edges, flags, rectangle.
    e.cls("CFeature_Line").u8(1).u8(1).u32(3).u32(30).u16(550).u32(1).u16(1).u32(0).u32(0);
    e.u32(2).cls("CVector_Edge");
    ASSERT_GE(bytes.size(), e.v.size());
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + std::ptrdiff_t(e.v.size()));
    EXPECT_EQ(head, e.v) << Hex(head) << "\n" << Hex(e.v);

    std::vector<plat::mfc::CObject*> made;
    auto* back = dynamic_cast<s57::CFeature_NoGeo*>(LoadObject(bytes, &made));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(StoreFeature(*back), bytes);
    ASSERT_EQ(back->SlaveCount(), 4u);
    EXPECT_EQ(back->Slave(0), back->Slave(3)) << "a slave listed twice is one object";
    const auto* lineBack = dynamic_cast<const s57::CFeature_Line*>(back->Slave(0));
    ASSERT_NE(lineBack, nullptr);
    EXPECT_EQ(lineBack->Flags(), line->Flags());
    EXPECT_EQ(lineBack->BoundingRect(), line->BoundingRect());
    EXPECT_FALSE(dynamic_cast<const s57::CFeature_Area*>(back->Slave(1))->HasRings());
    EXPECT_FALSE(dynamic_cast<const s57::CFeature_Sounding*>(back->Slave(2))->HasSoundings());
    s57::DiscardLoadedObjects(made);
}

TEST(Feature, DamagedRecordsFailAsArchiveErrors)
{
    const vc::CRefPtr<s57::CFeature_NoGeo> f(new s57::CFeature_NoGeo(s57::SFoid{1, 2, 3}));
    auto bytes = StoreFeature(*f);
    {
        auto forged = bytes;
        forged[forged.size() - 4] = 0xFF; // slave count 255: runs into the end of the data
        try {
            LoadObject(forged);
            ADD_FAILURE() << "read past the end";
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
        }
    }
    {
        auto forged = bytes;
        forged[20] = 2; // the second schema byte
        EXPECT_THROW(LoadObject(forged), mfcx::CArchiveSchemaException);
    }
}

// Golden records of the kinds the point test above does not cover: an area
// (group 1, no edges, no rings: a null reference), a sounding without its
// vector, and the tail of a line (flag count, flags, rectangle); each reads
// back to the same bytes.
TEST(Feature, ArchivedAreaSoundingAndLineTailByteForByte)
{
    CFeatureRecordImage image;
    SFeatureSpec area;
    area.rcid = 1, area.prim = 3, area.objl = 302, area.grup = 1, area.foid = {550, 21, 2};
    area.attf = {{18, "1"}};
    SFeatureSpec sounding;
    sounding.rcid = 2, sounding.prim = 1, sounding.objl = 129, sounding.foid = {550, 22, 3};
    image.Add(area);
    image.Add(sounding);
    const auto records = image.Records();
    ASSERT_EQ(records.size(), 2u);
    const s57::VectorMap<s57::CVector_Sounding> noSoundings;
    s57::SFeatureBuildContext context;
    context.record = records[0].get();
    const vc::CRefPtr<s57::CFeature_Area> a(new s57::CFeature_Area(context));
    context.record = records[1].get();
    context.soundings = &noSoundings;
    const vc::CRefPtr<s57::CFeature_Sounding> s(new s57::CFeature_Sounding(context));

    SBytes areaBytes;
    areaBytes.cls("CFeature_Area").u8(1).u8(1).u32(1).u32(302).u16(550).u32(21).u16(2);
    areaBytes.u32(10).u8(1).u16(1).u16(18).u16(3).u16('1').u16(0); // CATCOV "1"
    areaBytes.u32(0);                                             // no slaves
    areaBytes.u32(0).u32(0);                                      // edges, flags
    areaBytes.u16(0).u8(1);                                       // no rings, group 1
    SBytes soundingBytes;
    soundingBytes.cls("CFeature_Sounding").u8(1).u8(1).u32(1).u32(129).u16(550).u32(22).u16(3);
    soundingBytes.u32(0).u32(0).u16(0); // no attribute block, no slaves, no vector

    for (const auto* rows : {&areaBytes, &soundingBytes}) {
        const s57::CFeature& f = rows == &areaBytes ? static_cast<const s57::CFeature&>(*a) : *s;
        const auto bytes = StoreFeature(f);
        EXPECT_EQ(bytes, rows->v) << Hex(bytes) << "\n" << Hex(rows->v);
        std::vector<plat::mfc::CObject*> made;
        auto* back = dynamic_cast<s57::CFeature*>(LoadObject(bytes, &made));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Geometry(), f.Geometry());
        EXPECT_EQ(back->IsGroup1(), f.IsGroup1());
        EXPECT_EQ(back->ObjectCode(), f.ObjectCode());
        EXPECT_EQ(StoreFeature(*back), bytes);
        s57::DiscardLoadedObjects(made);
    }

    const SEdgeRow row(2);
    const auto bytes = StoreFeature(*TwoEdgeLine(row));
    SBytes tail;
    tail.u32(2).u8(0x19).u8(0x1A); // ORNT | MASK << 2 | USAG << 4 per edge
    tail.u32(500001000).u32(500000000).u32(20000000).u32(0); // N, S, E, W
    ASSERT_GT(bytes.size(), tail.v.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(tail.v.size()), bytes.end()), tail.v) << Hex(bytes);
}

// Forged counts of a line record: the edges are read one by one and the
// flag count must equal the edge count, so no count sizes an allocation and
// every forgery ends in an archive exception.
TEST(Feature, ForgedEdgeAndFlagCountsAreRefused)
{
    const SEdgeRow row(2);
    const auto bytes = StoreFeature(*TwoEdgeLine(row));
    // Class tag 19 bytes, two schema bytes, count, class, FOID, empty
    // attribute block, slave count: the edge count follows at 45.
    const size_t edgeCount = 45, flagCount = bytes.size() - 16 - 2 - 4;
    ASSERT_EQ(bytes[edgeCount], 2);
    ASSERT_EQ(bytes[flagCount], 2);
    const auto forge = [&](size_t at, uint32_t value, size_t cut) {
        auto b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(value >> (8 * i));
        b.resize(b.size() - cut);
        return b;
    };
    const struct {
        std::vector<uint8_t> bytes;
        int cause;
        const char* why;
    } rows[] = {
        {forge(edgeCount, 0xFFFFFFFF, 0), plat::mfc::CArchiveException::badIndex, "negative edge count"},
        {forge(flagCount, 0x7FFFFFFF, 0), plat::mfc::CArchiveException::badIndex, "flag count above the edge count"},
        {forge(flagCount, 1, 0), plat::mfc::CArchiveException::badIndex, "flag count below the edge count"},
        {forge(flagCount, 2, 17), plat::mfc::CArchiveException::endOfFile, "flags cut short"},
        {forge(edgeCount, 0, 0), plat::mfc::CArchiveException::badIndex, "no edges, but their bytes follow"},
    };
    for (const auto& r : rows) {
        try {
            LoadObject(r.bytes);
            ADD_FAILURE() << r.why;
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, r.cause) << r.why;
        }
    }
    // A huge edge count reads the edges there are and then fails on what
    // follows them, instead of reserving room for the count.
    EXPECT_THROW(LoadObject(forge(edgeCount, 0x7FFFFFFF, 0)), plat::mfc::CArchiveException);
}

// A cell file whose slave reference leads back to a feature still being
// read (itself, or its master) would make a master its own slave and send
// every walk over the slaves round for ever: it is refused.
TEST(Feature, SlaveReferenceBackToALoadingMasterIsRefused)
{
    const vc::CRefPtr<s57::CFeature_NoGeo> leaf(new s57::CFeature_NoGeo(s57::SFoid{1, 3, 1}));
    const vc::CRefPtr<s57::CFeature_NoGeo> child(new s57::CFeature_NoGeo(s57::SFoid{1, 2, 1}));
    const vc::CRefPtr<s57::CFeature_NoGeo> master(new s57::CFeature_NoGeo(s57::SFoid{1, 1, 1}));
    child->SetSlaves({leaf.get()});
    const auto direct = StoreFeature(*child);
    master->SetSlaves({child.get()});
    const auto twoLevels = StoreFeature(*master);
    // The last reference (class back-reference and the leaf's 25 bytes) is
    // replaced by a reference to object 2: the outermost feature.
    constexpr size_t kLeafReference = 2 + 25;
    for (const auto* bytes : {&direct, &twoLevels}) {
        auto forged = *bytes;
        ASSERT_GT(forged.size(), kLeafReference);
        ASSERT_EQ(forged[forged.size() - kLeafReference], 0x01);
        ASSERT_EQ(forged[forged.size() - kLeafReference + 1], 0x80);
        forged.resize(forged.size() - kLeafReference);
        forged.push_back(2);
        forged.push_back(0);
        try {
            LoadObject(forged);
            ADD_FAILURE() << "a feature became its own slave";
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::badIndex);
        }
        std::vector<plat::mfc::CObject*> made;
        auto* back = dynamic_cast<s57::CFeature*>(LoadObject(*bytes, &made));
        ASSERT_NE(back, nullptr) << "the unforged record reads";
        s57::DiscardLoadedObjects(made);
    }
}
