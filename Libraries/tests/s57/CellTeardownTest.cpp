// Destroying a large built cell while some of its features, vectors, rings
// and faces are held elsewhere (by the caller, by another cell): whatever
// is still held stays whole, with exactly the references of its remaining
// holders, whether the cell was built on one thread or several.
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/cellfile/LoadedObjects.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include "CellLoadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

using namespace s57test;

namespace {

using Object = const plat::mfc::CObject*;

// What a cell object holds and carries, as numbers: equal before and after
// the cell goes when the object is untouched.
std::vector<int64_t> Fingerprint(Object o)
{
    std::vector<int64_t> out;
    const auto pointer = [&](const void* p) { out.push_back(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))); };
    const auto units = [&](const s57::CAttributeBlock& block) {
        out.insert(out.end(), block.Units().begin(), block.Units().end());
        out.push_back(-1);
    };
    const auto position = [&](const pvc::CGeoPos& p) {
        out.push_back(p.lat);
        out.push_back(p.lon);
    };
    if (const auto* f = dynamic_cast<const s57::CFeature*>(o)) {
        units(f->Attributes());
        for (size_t i = 0; i < f->SlaveCount(); ++i)
            pointer(f->Slave(i));
        if (const auto* edges = dynamic_cast<const s57::CFeatureEdges*>(f)) {
            for (const s57::CVector_Edge* e : edges->Edges())
                pointer(e);
            out.insert(out.end(), edges->Flags().begin(), edges->Flags().end());
        }
        if (const auto* area = dynamic_cast<const s57::CFeature_Area*>(f))
            pointer(area->Rings());
        if (const auto* point = dynamic_cast<const s57::CFeature_Point*>(f))
            pointer(point->Point());
        if (const auto* sounding = dynamic_cast<const s57::CFeature_Sounding*>(f))
            pointer(sounding->Soundings());
    } else if (const auto* e = dynamic_cast<const s57::CVector_Edge*>(o)) {
        units(e->Attributes());
        pointer(e->StartNode());
        pointer(e->EndNode());
        for (const pvc::CGeoPos& p : e->InteriorPositions())
            position(p);
    } else if (const auto* n = dynamic_cast<const s57::CVector_Point*>(o)) {
        units(n->Attributes());
        position(n->Position());
    } else if (const auto* s = dynamic_cast<const s57::CVector_Sounding*>(o)) {
        units(s->Attributes());
        for (const auto& sounding : s->Soundings()) {
            position(sounding.position);
            out.push_back(static_cast<int64_t>(sounding.depth * 1000));
        }
    } else if (const auto* areas = dynamic_cast<const s57::CVector_Areas*>(o)) {
        for (const s57::CVector_Area* face : areas->Faces())
            pointer(face);
        pointer(areas->AddedPointsEdge());
    } else if (const auto* face = dynamic_cast<const s57::CVector_Area*>(o)) {
        for (const auto& run : face->Runs()) {
            pointer(run.edge);
            out.push_back(run.start);
            out.push_back(run.count);
        }
    }
    return out;
}

// Every object the holders reach, in the order a walk meets them, with the
// references it should count once the cell is gone (the holders' own and
// those of the objects reached), and what it holds and carries.
struct SSurvivors {
    std::vector<Object> objects;
    std::map<Object, int32_t> expected;
    std::map<Object, std::vector<int64_t>> fingerprints;
};

SSurvivors Reached(const std::vector<Object>& holders)
{
    SSurvivors out;
    std::vector<Object> pending;
    const auto meet = [&](Object o) {
        if (out.expected[o]++ == 0) {
            out.objects.push_back(o);
            pending.push_back(o);
        }
    };
    for (Object o : holders)
        meet(o);
    std::vector<const plat::mfc::CObject*> held;
    while (!pending.empty()) {
        Object o = pending.back();
        pending.pop_back();
        held.clear();
        s57::CollectHeldObjects(*o, held);
        // A ring set also holds its added-points edge.
        if (const auto* areas = dynamic_cast<const s57::CVector_Areas*>(o))
            if (const auto* added = dynamic_cast<const s57::CVector_Edge*>(areas->AddedPointsEdge()))
                held.push_back(added);
        for (Object h : held)
            meet(h);
    }
    for (Object o : out.objects)
        out.fingerprints[o] = Fingerprint(o);
    return out;
}

// The objects held outside a cell for the test: some directly by the
// caller, and every fifth discrete feature by a second cell.
struct SOutsideHolders {
    std::vector<vc::CRefPtr<s57::CFeature>> features;
    vc::CRefPtr<s57::CVector_Areas> rings;
    vc::CRefPtr<vc::CFace> face;
    vc::CRefPtr<vc::CEdge> edge;
    std::unique_ptr<s57::CCell> otherCell;

    // One entry per reference held.
    std::vector<Object> Holders() const
    {
        std::vector<Object> out;
        for (const auto& f : features)
            out.push_back(f.get());
        out.push_back(rings.get());
        out.push_back(static_cast<const s57::CVector_Area*>(face.get()));
        out.push_back(static_cast<const s57::CVector_Edge*>(edge.get()));
        if (otherCell)
            for (const s57::CFeature* f : otherCell->GetDiscreteFeatures())
                out.push_back(f);
        return out;
    }
};

SOutsideHolders HoldSome(const s57::CCell& cell)
{
    SOutsideHolders out;
    const s57::CFeature_Area* largest = nullptr;
    bool lineSeen = false, pointSeen = false, soundingSeen = false;
    size_t areasWithFaces = 0;
    for (s57::CFeature* f : cell.GetDiscreteFeatures()) {
        if (const auto* area = dynamic_cast<const s57::CFeature_Area*>(f)) {
            const auto& faces = area->Rings()->Faces();
            if (!largest || faces.size() > largest->Rings()->Faces().size())
                largest = area;
            // The rings of one area and a face of another, without their
            // features.
            if (faces.size() >= 2 && areasWithFaces++ < 2) {
                if (!out.rings)
                    out.rings = area->Rings();
                else
                    out.face = faces[1];
            }
        } else if (const auto* line = dynamic_cast<const s57::CFeature_Line*>(f)) {
            if (!lineSeen && line->EdgeCount() >= 2) {
                lineSeen = true;
                out.features.emplace_back(f);
                out.edge = line->Edges()[1];
            }
        } else if (const auto* point = dynamic_cast<const s57::CFeature_Point*>(f)) {
            if (!pointSeen && point->HasPoint()) {
                pointSeen = true;
                out.features.emplace_back(f);
            }
        } else if (dynamic_cast<const s57::CFeature_Sounding*>(f) && !soundingSeen) {
            soundingSeen = true;
            out.features.emplace_back(f);
        }
    }
    if (largest)
        out.features.emplace_back(const_cast<s57::CFeature_Area*>(largest));
    out.otherCell = std::make_unique<s57::CCell>();
    const auto& discrete = cell.GetDiscreteFeatures();
    for (size_t i = 0; i < discrete.size(); i += 5) {
        discrete[i]->AddRef();
        out.otherCell->DiscreteFeatures().push_back(discrete[i]);
    }
    return out;
}

// The survivors' counts and contents once their cell is gone, against what
// their holders make of them; the counts in walk order.
std::vector<int32_t> CheckSurvivors(const SSurvivors& before)
{
    std::vector<int32_t> counts;
    for (Object o : before.objects) {
        const int32_t count = s57::GetObjectReferenceCount(*o);
        EXPECT_EQ(count, before.expected.at(o)) << "object " << counts.size();
        EXPECT_EQ(Fingerprint(o), before.fingerprints.at(o)) << "object " << counts.size();
        counts.push_back(count);
    }
    return counts;
}

class CellTeardown : public ::testing::Test {
protected:
    void TearDown() override { s57::SetAreaBuildThreads(0); }
};

// Builds the cell with the threads, holds some of it outside and lets the
// cell go; with listPastCell every feature is first held by a list too,
// which goes after the cell, as features kept past their cell do. Checks
// the survivors then and after the second cell goes; gives their counts.
std::vector<int32_t> TearDownHoldingSome(const SBaseImage& image, unsigned threads, bool listPastCell)
{
    s57::SetAreaBuildThreads(threads);
    CRecordingMonitor monitor;
    auto cell = BuildCell(image.bytes, monitor, s57::CCellUpdateLogAndCheckSettings::Defaults(), L"US4MD81M");
    EXPECT_GE(cell->GetDiscreteFeatures().size(), 1024u);
    EXPECT_TRUE(cell->GetCatalyst());
    SOutsideHolders holders = HoldSome(*cell);
    EXPECT_EQ(holders.features.size(), 4u) << "a line, a point, a sounding and an area";
    EXPECT_TRUE(holders.rings && holders.face && holders.edge);
    const SSurvivors survivors = Reached(holders.Holders());
    EXPECT_GT(survivors.objects.size(), 1000u);
    s57::CCell::FeatureArray pastCell;
    if (listPastCell)
        for (const auto* array : {&cell->GetDiscreteFeatures(), &cell->GetSlaveFeatures()})
            for (s57::CFeature* feature : *array) {
                feature->AddRef();
                pastCell.push_back(feature);
            }

    cell.reset();
    if (listPastCell) {
        s57::CCell::ReleaseFeatureList(pastCell);
        EXPECT_TRUE(pastCell.empty());
    }
    std::vector<int32_t> counts = CheckSurvivors(survivors);

    // The second cell goes in turn (large too); the caller's holds stay as
    // they were.
    EXPECT_GE(holders.otherCell->GetDiscreteFeatures().size(), 1024u);
    holders.otherCell.reset();
    const SSurvivors callerOnly = Reached(holders.Holders());
    for (Object o : callerOnly.objects) {
        EXPECT_EQ(s57::GetObjectReferenceCount(*o), callerOnly.expected.at(o));
        EXPECT_EQ(Fingerprint(o), survivors.fingerprints.at(o));
    }
    return counts;
}

TEST_F(CellTeardown, HeldObjectsKeepTheirContentsAndCountsOnOneThreadAndSeveral)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    const std::vector<int32_t> one = TearDownHoldingSome(image, 1, false);
    EXPECT_EQ(TearDownHoldingSome(image, 8, false), one);
}

// The same when every feature is held past the cell by a list let go
// afterwards (the updater keeps a built cell's features past its reduction
// to coverage): the list goes as the cell's own features would.
TEST_F(CellTeardown, FeaturesHeldPastTheirCellGoAsTheCellsOwnWould)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    const std::vector<int32_t> one = TearDownHoldingSome(image, 1, true);
    EXPECT_EQ(TearDownHoldingSome(image, 8, true), one);
    EXPECT_EQ(TearDownHoldingSome(image, 8, false), one);
}

} // namespace
