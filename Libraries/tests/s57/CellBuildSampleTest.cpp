// Real cells built from their base files (updates applied) against GDAL's
// S-57 driver reading the same files, the cell across the 180th meridian,
// and rebuilding from the cell's own catalyst.
#include "CellLoadTestSupport.h"

#include <s57/model/CellCatalyst.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

using namespace s57test;

namespace {

struct SSampleBuild {
    const char* path;
    int updates;
    bool faulty; // a deliberately faulty S-58 test cell
};

const SSampleBuild kSampleBuilds[] = {
    {"ecdis_chart1/ENC_ROOT/AA4C1XMS.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1AB1.000", 0, false},
    {"ecdis_chart1/ENC_ROOT/AA5C1AB2.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1CDE.000", 0, false},
    {"ecdis_chart1/ENC_ROOT/AA5C1FOO.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1HIO.000", 0, false},
    {"ecdis_chart1/ENC_ROOT/AA5C1JKL.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1MNS.000", 0, false},
    {"ecdis_chart1/ENC_ROOT/AA5C1MOO.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1NOO.000", 0, false},
    {"ecdis_chart1/ENC_ROOT/AA5C1PRS.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1QO1.000", 0, false},
    {"ecdis_chart1/ENC_ROOT/AA5C1QO2.000", 0, false}, {"ecdis_chart1/ENC_ROOT/AA5C1WOO.000", 0, false},
    {"noaa_US5HA24M/US5HA24M/US5HA24M.000", 0, false},  {"iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000", 0, true},
    {"iho_s58/AA500012/ENC_ROOT/AA500012.000", 0, true}, {"iho_s58/AA500006/ENC_ROOT/AA500006.000", 2, true},
    {"noaa_US4MD81M/US4MD81M/US4MD81M.000", 3, false},
};

} // namespace

// Every discrete and slave feature counted by object class equals what
// GDAL reads (ogrinfo's counts in ../shared/data/README.md were taken with
// the same driver); the cells that are not deliberately faulty lose no
// feature or vector on the way.
TEST(CellBuildSample, FeatureCountsByClassEqualGdal)
{
    for (const SSampleBuild& sample : kSampleBuilds) {
        SCOPED_TRACE(sample.path);
        const std::filesystem::path path = SampleS57(sample.path);
        const SBaseImage image = MakeBaseImage(path, sample.updates);
        CRecordingMonitor monitor;
        auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
        settings.m_logTechnical = 1;
        const std::wstring name = path.stem().wstring();
        const auto cell = BuildCell(image.bytes, monitor, settings, name);
        EXPECT_EQ(CountByClass(*cell), GdalCountByClass(path, sample.updates > 0));
        EXPECT_EQ(monitor.CountContaining(L"CellStats: " + name + L", Time = "), 1u);
        if (!sample.faulty) {
            EXPECT_EQ(monitor.CountContaining(L"could not be loaded"), 0u);
        }
        for (const auto& line : monitor.lines)
            if (line.find(L"could not be loaded") != std::wstring::npos)
                std::wprintf(L"%ls\n", line.c_str());
    }
}

// AA3MSPAN lies across the 180th meridian: its depth area has one face
// whose bounds run from 177 degrees west (east border) to 177 degrees east
// (west border).
TEST(CellBuildSample, DepthAreaAcross180HasOneFaceWithBoundsAcrossTheMeridian)
{
    const SBaseImage image = MakeBaseImage(SampleS57("iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"), 0);
    CRecordingMonitor monitor;
    const auto cell = BuildCell(image.bytes, monitor, s57::CCellUpdateLogAndCheckSettings::Defaults(), L"AA3MSPAN");
    const s57::CFeature_Area* depare = nullptr;
    for (const s57::CFeature* f : cell->GetDiscreteFeatures())
        if (f->ObjectCode() == 42)
            depare = dynamic_cast<const s57::CFeature_Area*>(f);
    ASSERT_NE(depare, nullptr);
    const auto& faces = depare->Rings()->Faces();
    ASSERT_EQ(faces.size(), 1u);
    const pvc::CGeoRect& bounds = faces[0]->BoundingRect();
    EXPECT_TRUE(bounds.CrossesDateLine());
    EXPECT_NEAR(bounds.LonE(), -177.0, 1e-7);
    EXPECT_NEAR(bounds.LonW(), 177.0, 1e-7);
}

namespace {

// The positions of a face, walked forwards; a position repeated where one
// run of the face meets the next counts once (runs may be cut differently).
std::vector<pvc::CGeoPos> FaceRing(const vc::CFace& face)
{
    std::vector<pvc::CGeoPos> ring;
    for (vc::CFace::CPositionIterator it(face, true, pvc::CGeoRect::WholeWorld()); it.Next();)
        if (ring.empty() || ring.back() != it.Position())
            ring.push_back(it.Position());
    return ring;
}

// A simple area's ring as its corners from the smallest on: the catalyst
// leaves simple areas out, and building them again walks every position of
// their edges, where full construction may have dropped positions on a
// straight line (data limits along a parallel) and started elsewhere.
std::vector<pvc::CGeoPos> SimpleRingCorners(std::vector<pvc::CGeoPos> ring)
{
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    for (bool removed = true; removed && ring.size() > 3;) {
        removed = false;
        for (size_t i = 0; i < ring.size() && ring.size() > 3; ++i) {
            const pvc::CGeoPos& a = ring[(i + ring.size() - 1) % ring.size()];
            const pvc::CGeoPos& b = ring[i];
            const pvc::CGeoPos& c = ring[(i + 1) % ring.size()];
            const int64_t cross = (int64_t{b.lat} - a.lat) * (int64_t{c.lon} - b.lon) -
                                  (int64_t{b.lon} - a.lon) * (int64_t{c.lat} - b.lat);
            if (cross == 0) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
    }
    auto less = [](const pvc::CGeoPos& a, const pvc::CGeoPos& b) {
        return a.lat != b.lat ? a.lat < b.lat : a.lon < b.lon;
    };
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end(), less), ring.end());
    return ring;
}

// Every feature by FOID and class with its faces; simple areas (which the
// catalyst leaves out) by their corners.
using FaceRings = std::map<std::tuple<uint16_t, uint32_t, uint16_t, uint32_t>, std::vector<std::vector<pvc::CGeoPos>>>;
FaceRings CellFaceRings(const s57::CCell& cell)
{
    FaceRings out;
    auto add = [&out](const s57::CFeature* f) {
        auto& faces = out[{f->Foid().agen, f->Foid().fidn, f->Foid().fids, f->ObjectCode()}];
        if (const auto* area = dynamic_cast<const s57::CFeature_Area*>(f)) {
            const bool simple = area->Rings()->IsSimple();
            for (const s57::CVector_Area* face : area->Rings()->Faces())
                faces.push_back(simple ? SimpleRingCorners(FaceRing(*face)) : FaceRing(*face));
        }
    };
    for (const s57::CFeature* f : cell.GetDiscreteFeatures())
        add(f);
    for (const s57::CFeature* f : cell.GetSlaveFeatures())
        add(f);
    return out;
}

// "" when equal, else where the first difference lies.
std::string FirstDifference(const FaceRings& a, const FaceRings& b)
{
    if (a.size() != b.size())
        return "feature counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        const std::string name = "feature " + std::to_string(std::get<1>(i->first)) + "/" +
                                 std::to_string(std::get<2>(i->first)) + " class " +
                                 std::to_string(std::get<3>(i->first));
        if (i->first != j->first)
            return name + " against feature " + std::to_string(std::get<1>(j->first));
        if (i->second.size() != j->second.size())
            return name + ": face counts " + std::to_string(i->second.size()) + " and " +
                   std::to_string(j->second.size());
        for (size_t f = 0; f < i->second.size(); ++f)
            if (i->second[f] != j->second[f]) {
                const auto& p = i->second[f];
                const auto& q = j->second[f];
                size_t k = 0;
                while (k < p.size() && k < q.size() && p[k] == q[k])
                    ++k;
                auto text = [](const std::vector<pvc::CGeoPos>& r, size_t at) {
                    return at < r.size() ? std::to_string(r[at].lat) + "," + std::to_string(r[at].lon) : "end";
                };
                return name + ": face " + std::to_string(f) + " of " + std::to_string(p.size()) + " and " +
                       std::to_string(q.size()) + " positions differs at " + std::to_string(k) + " (" + text(p, k) +
                       " against " + text(q, k) + ", then " + text(p, k + 1) + " against " + text(q, k + 1) + ")";
            }
    }
    return "";
}

std::vector<uint8_t> CatalystBytes(const s57::CCell& cell)
{
    EXPECT_TRUE(cell.GetCatalyst());
    return cell.GetCatalyst() ? cell.GetCatalyst()->BuildDataBlock() : std::vector<uint8_t>();
}

std::unique_ptr<s57::CCell> BuildWithCatalyst(const SBaseImage& image, const std::vector<uint8_t>& catalyst,
                                              qvx::CProgressMonitor& monitor, const std::wstring& name)
{
    auto cell = std::make_unique<s57::CCell>();
    cell->LoadFromMemoryImage(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), catalyst.data(),
                              static_cast<uint32_t>(catalyst.size()), image.history, monitor, nullptr,
                              s57::CCellUpdateLogAndCheckSettings::Defaults(), name, 0.00003);
    return cell;
}

} // namespace

// A cell rebuilt from the catalyst its first build made has the same
// features, index and face rings, and takes the catalyst over unchanged.
TEST(CellBuildSample, RebuildFromOwnCatalystGivesTheSameCell)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000"), 0);
    CRecordingMonitor monitor;
    const auto first = BuildCell(image.bytes, monitor, s57::CCellUpdateLogAndCheckSettings::Defaults(), L"US5HA24M");
    const std::vector<uint8_t> catalyst = CatalystBytes(*first);
    ASSERT_FALSE(catalyst.empty());
    const auto again = BuildWithCatalyst(image, catalyst, monitor, L"US5HA24M");
    EXPECT_EQ(FirstDifference(CellFaceRings(*again), CellFaceRings(*first)), "");
    EXPECT_EQ(again->GetSpatialIndex().Table(), first->GetSpatialIndex().Table());
    EXPECT_EQ(again->GetSpatialIndex().CellExtent(), first->GetSpatialIndex().CellExtent());
    ASSERT_TRUE(again->GetCatalyst());
    EXPECT_EQ(again->GetCatalyst()->BuildDataBlock(), catalyst);
    EXPECT_EQ(monitor.CountContaining(L"Ignored catalyst file"), 0u);

    // A second rebuild from the same catalyst writes the same cell file.
    const auto third = BuildWithCatalyst(image, catalyst, monitor, L"US5HA24M");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_cellbuild_catalyst";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    again->WriteFile((folder / "again.current").wstring());
    third->WriteFile((folder / "third.current").wstring());
    const auto bytes = ReadBytes(folder / "again.current");
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes, ReadBytes(folder / "third.current"));
    std::filesystem::remove_all(folder);
}

// Reduced to its coverage the harbour cell keeps its M_COVR areas whose
// CATCOV is 1, and an aggregate made to hold one of them stays with all its
// slaves; a cell without coverage features keeps nothing.
TEST(CellBuildSample, ReduceToCoverageKeepsCoverageAndItsMasters)
{
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    CRecordingMonitor monitor;
    {
        const auto cell = BuildCell(MakeBaseImage(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000"), 0).bytes,
                                    monitor, settings, L"US5HA24M");
        std::vector<const s57::CFeature*> coverage;
        for (const s57::CFeature* f : cell->GetDiscreteFeatures())
            if (f->IsCoverage())
                coverage.push_back(f);
        ASSERT_FALSE(coverage.empty());
        const pvc::CGeoRect extent = cell->GetSpatialIndex().CellExtent();
        cell->ReduceToCoverage();
        EXPECT_EQ(std::vector<const s57::CFeature*>(cell->GetDiscreteFeatures().begin(),
                                                    cell->GetDiscreteFeatures().end()),
                  coverage);
        EXPECT_TRUE(cell->GetSlaveFeatures().empty());
        EXPECT_EQ(cell->GetSpatialIndex().CellExtent(), extent);
    }
    {
        // The aggregate C_AGGR is given the first coverage area as a slave.
        s57::CBaseFile file(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000").wstring(), true);
        s57::SFoid coverageFoid;
        s57::CFileRecord* aggregate = nullptr;
        for (const auto& f : file.GetFeatures()) {
            const auto* frid = static_cast<const s57::CBaseFile::CFRID*>(f->FindField("FRID"));
            s57::AttributeList attributes;
            if (const auto* attf = f->FindField("ATTF"))
                static_cast<const s57::CBaseFile::CATTF*>(attf)->GetAttributes(attributes);
            const bool catcov1 = std::find(attributes.begin(), attributes.end(),
                                           std::pair<uint16_t, std::string>(18, "1")) != attributes.end();
            if (frid->GetObjectLabel() == 302 && catcov1 && coverageFoid.fidn == 0)
                coverageFoid = static_cast<const s57::CBaseFile::CFOID*>(f->FindField("FOID"))->GetFoid();
            if (frid->GetObjectLabel() == 400)
                aggregate = f.get();
        }
        ASSERT_NE(aggregate, nullptr);
        ASSERT_NE(coverageFoid.fidn, 0u);
        const s57::SFoid& c = coverageFoid;
        const uint8_t group[] = {uint8_t(c.agen), uint8_t(c.agen >> 8), uint8_t(c.fidn), uint8_t(c.fidn >> 8),
                                 uint8_t(c.fidn >> 16), uint8_t(c.fidn >> 24), uint8_t(c.fids), uint8_t(c.fids >> 8),
                                 2, 0x1f};
        s57::CFileField* ffpt = aggregate->FindField("FFPT");
        ASSERT_NE(ffpt, nullptr);
        ASSERT_TRUE(ffpt->InsertGroup(ffpt->GetGroupCount(), group, sizeof group));
        CRecordingLogger log;
        s57::CMemorySink sink;
        file.Write(sink, 1, log);
        const auto cell = BuildCell(sink.GetBytes(), monitor, settings, L"US5HA24M");
        const s57::CFeature* master = nullptr;
        for (const s57::CFeature* f : cell->GetDiscreteFeatures())
            if (f->ObjectCode() == 400)
                master = f;
        ASSERT_NE(master, nullptr);
        // Depth first: each slave, then its own slaves.
        std::vector<const s57::CFeature*> walk;
        std::function<void(const s57::CFeature&)> visit = [&](const s57::CFeature& f) {
            for (s57::CFeature::CSlaveIterator it(f); it.Next();) {
                walk.push_back(it.Current());
                visit(*it.Current());
            }
        };
        visit(*master);
        ASSERT_GT(walk.size(), master->SlaveCount());
        cell->ReduceToCoverage();
        EXPECT_NE(std::find(cell->GetDiscreteFeatures().begin(), cell->GetDiscreteFeatures().end(), master),
                  cell->GetDiscreteFeatures().end());
        EXPECT_EQ(std::vector<const s57::CFeature*>(cell->GetSlaveFeatures().begin(), cell->GetSlaveFeatures().end()),
                  walk);
        for (const s57::CFeature* f : cell->GetDiscreteFeatures())
            EXPECT_TRUE(f == master || f->IsCoverage());
    }
    {
        const auto cell = BuildCell(MakeBaseImage(SampleS57("ecdis_chart1/ENC_ROOT/AA5C1AB1.000"), 0).bytes, monitor,
                                    settings, L"AA5C1AB1");
        EXPECT_FALSE(cell->GetDiscreteFeatures().empty());
        cell->ReduceToCoverage();
        EXPECT_TRUE(cell->GetDiscreteFeatures().empty());
        EXPECT_TRUE(cell->GetSlaveFeatures().empty());
    }
}

// A catalyst of another edition is ignored with the cell's own version in
// the message (edition 8, update 0 as 8.000) and a new one is made.
TEST(CellBuildSample, CatalystOfAnotherEditionIsIgnored)
{
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000"), 0);
    const std::vector<uint8_t> other = s57::CCellCatalyst(9, 0, 0.00003).BuildDataBlock();
    CRecordingMonitor monitor;
    const auto cell = BuildWithCatalyst(image, other, monitor, L"US5HA24M");
    EXPECT_EQ(monitor.CountContaining(L"4:Ignored catalyst file because its version (8.000) does not match"), 1u);
    ASSERT_TRUE(cell->GetCatalyst());
    EXPECT_TRUE(cell->GetCatalyst()->Matches(8, 0));
    EXPECT_FALSE(cell->GetCatalyst()->GetRecords().empty());
}

// US4MD81M built from its base, then after .001 to .003 rebuilt with the
// base's catalyst and the update history: the areas whose edges the updates
// touched are built again, the others replayed, and every face is the one
// the updated cell has when built without a catalyst. The new catalyst is
// made for the updated version.
TEST(CellBuildSample, UpdatedCellFromOlderCatalystHasTheFacesOfAPlainBuild)
{
    const auto path = SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000");
    CRecordingMonitor monitor;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    const auto base = BuildCell(MakeBaseImage(path, 0).bytes, monitor, settings, L"US4MD81M");
    const std::vector<uint8_t> catalyst = CatalystBytes(*base);
    const SBaseImage updated = MakeBaseImage(path, 3);
    ASSERT_EQ(updated.history.size(), 3u);
    const auto plain = BuildCell(updated.bytes, monitor, settings, L"US4MD81M");
    const auto replayed = BuildWithCatalyst(updated, catalyst, monitor, L"US4MD81M");
    EXPECT_EQ(monitor.CountContaining(L"Ignored catalyst file"), 0u);
    EXPECT_EQ(FirstDifference(CellFaceRings(*replayed), CellFaceRings(*plain)), "");
    ASSERT_TRUE(replayed->GetCatalyst());
    EXPECT_TRUE(replayed->GetCatalyst()->Matches(31, 3));
}

// The build derives the portrayal attributes once: every coverage feature
// of the harbour cell carries its compilation scale, the official flag and
// the cell name from DSNM exactly once, and every edge of a depth contour
// its depth text.
TEST(CellBuildSample, BuildDerivesPortrayalAttributesOnce)
{
    CRecordingMonitor monitor;
    const auto cell = BuildCell(MakeBaseImage(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000"), 0).bytes, monitor,
                                s57::CCellUpdateLogAndCheckSettings::Defaults(), L"US5HA24M");
    int coverage = 0, contours = 0;
    for (s57::CCell::CFeatureIterator it(*cell, false); it.Next();) {
        const s57::CFeature& f = *it.Current();
        if (f.ObjectCode() == 302) {
            ++coverage;
            std::map<int32_t, std::vector<std::wstring>> derived;
            for (s57::CFeature::CAttributeIterator a(f); a.Next();)
                if (a.Code() >= 45109 && a.Code() <= 45111)
                    derived[a.Code()].push_back(a.Value());
            EXPECT_EQ(derived[s57::kAttrCompilationScale], std::vector<std::wstring>{L"15000"});
            EXPECT_EQ(derived[s57::kAttrOfficial], std::vector<std::wstring>{L"1"});
            EXPECT_EQ(derived[s57::kAttrCellName], std::vector<std::wstring>{L"US5HA24M"});
        }
        if (f.ObjectCode() == 43) {
            ++contours;
            for (const s57::CVector_Edge* edge : static_cast<const s57::CFeature_Line&>(f).Edges()) {
                std::wstring text;
                EXPECT_TRUE(edge->Attributes().Find(s57::kAttrEdgeDepths, text));
                EXPECT_FALSE(text.empty());
            }
        }
    }
    EXPECT_EQ(coverage, 2);
    EXPECT_EQ(contours, 166);
}

namespace {

// The boundary of an area's faces: the segments of its faces that no other
// face walks back (the cuts between faces are walked once each way), and
// the segments of the edges the faces walk, on longitudes relative to the
// first position. A point of the faces' boundary that lies off every edge
// makes the faces reach past what the edges enclose.
struct SAreaOutline {
    std::vector<std::pair<pvc::CGeoPos, pvc::CGeoPos>> boundary, edgeSegments;
    int32_t reference = 0;

    explicit SAreaOutline(const s57::CVector_Areas& areas)
    {
        const auto less = [](const pvc::CGeoPos& a, const pvc::CGeoPos& b) {
            return a.lat != b.lat ? a.lat < b.lat : a.lon < b.lon;
        };
        const auto pairLess = [&](const auto& x, const auto& y) {
            return less(x.first, y.first) || (x.first == y.first && less(x.second, y.second));
        };
        std::map<std::pair<pvc::CGeoPos, pvc::CGeoPos>, int, decltype(pairLess)> walked(pairLess);
        std::set<const vc::CEdge*> edges;
        for (const s57::CVector_Area* face : areas.Faces()) {
            std::vector<pvc::CGeoPos> ring = FaceRing(*face);
            if (walked.empty() && !ring.empty())
                reference = ring.front().lon;
            for (size_t i = 0; i < ring.size(); ++i) {
                const pvc::CGeoPos a = Relative(ring[i]), b = Relative(ring[(i + 1) % ring.size()]);
                if (a == b)
                    continue;
                const auto back = walked.find({b, a});
                if (back != walked.end() && back->second > 0)
                    --back->second;
                else
                    ++walked[{a, b}];
            }
            for (const vc::CFace::CEdgeRun& r : face->Runs())
                if (r.edge != areas.AddedPointsEdge() && edges.insert(r.edge).second)
                    for (int k = 0; k + 1 < r.edge->PositionCount(); ++k)
                        edgeSegments.emplace_back(Relative(r.edge->PositionAt(k)),
                                                  Relative(r.edge->PositionAt(k + 1)));
        }
        for (const auto& [segment, count] : walked)
            for (int k = 0; k < count; ++k)
                boundary.push_back(segment);
    }

    pvc::CGeoPos Relative(const pvc::CGeoPos& p) const
    {
        int64_t d = int64_t{p.lon} - reference;
        d += d > 1800000000 ? -3600000000 : (d < -1800000000 ? 3600000000 : 0);
        return {p.lat, static_cast<int32_t>(d)};
    }

    static int64_t Cross(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& p)
    {
        return (int64_t{b.lon} - a.lon) * (int64_t{p.lat} - a.lat) - (int64_t{b.lat} - a.lat) * (int64_t{p.lon} - a.lon);
    }

    // Whether p lies on one of the segments, within the distance.
    static bool OnSegments(const std::vector<std::pair<pvc::CGeoPos, pvc::CGeoPos>>& segments, const pvc::CGeoPos& p,
                           double distance)
    {
        for (const auto& [a, b] : segments) {
            const double length = std::hypot(double(b.lat) - a.lat, double(b.lon) - a.lon);
            if (std::fabs(double(Cross(a, b, p))) <= distance * length &&
                std::min(a.lat, b.lat) - distance <= p.lat && p.lat <= std::max(a.lat, b.lat) + distance &&
                std::min(a.lon, b.lon) - distance <= p.lon && p.lon <= std::max(a.lon, b.lon) + distance)
                return true;
        }
        return false;
    }

    // A position on the faces' boundary must lie on an edge (to the unit a
    // crossing of two edges is truncated to); any other must lie inside.
    bool Holds(const pvc::CGeoPos& position) const
    {
        const pvc::CGeoPos p = Relative(position);
        if (OnSegments(boundary, p, 0))
            return OnSegments(edgeSegments, p, 1.5);
        bool inside = false;
        for (const auto& [a, b] : boundary)
            if ((a.lat > p.lat) != (b.lat > p.lat) && (Cross(a, b, p) > 0) == (b.lat > a.lat))
                inside = !inside;
        return inside;
    }
};

// Twice the area of the faces, each taken positive, and twice the area of
// their union (cuts between faces walked once each way drop out): the two
// differ where a face folds over itself or another.
std::pair<double, double> FacesAreaTwice(const s57::CVector_Areas& areas, const SAreaOutline& outline)
{
    double each = 0, together = 0;
    for (const s57::CVector_Area* face : areas.Faces()) {
        const std::vector<pvc::CGeoPos> ring = FaceRing(*face);
        double sum = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const pvc::CGeoPos a = outline.Relative(ring[i]);
            const pvc::CGeoPos b = outline.Relative(ring[(i + 1) % ring.size()]);
            sum += double(a.lon) * b.lat - double(b.lon) * a.lat;
        }
        each += std::fabs(sum);
        together += sum;
    }
    return {each, std::fabs(together)};
}

} // namespace

// Every point the build adds to an area of a sample cell lies on or inside
// the area's edges, and the faces together cover what the edges enclose:
// a point placed just beyond an outline vertex made the faces reach past
// their edges (and the face bounds grow with it).
TEST(CellBuildSample, AddedPointsLieWithinTheirAreasEdges)
{
    size_t areasWithPoints = 0, points = 0;
    for (const SSampleBuild& sample : kSampleBuilds) {
        SCOPED_TRACE(sample.path);
        const std::filesystem::path path = SampleS57(sample.path);
        CRecordingMonitor monitor;
        const auto cell = BuildCell(MakeBaseImage(path, sample.updates).bytes, monitor,
                                    s57::CCellUpdateLogAndCheckSettings::Defaults(), path.stem().wstring());
        const auto check = [&](const s57::CFeature* f) {
            const auto* area = dynamic_cast<const s57::CFeature_Area*>(f);
            if (!area || !area->Rings()->AddedPointsEdge())
                return;
            const s57::CVector_Areas& areas = *area->Rings();
            const SAreaOutline outline(areas);
            ++areasWithPoints;
            const vc::CEdge& added = *areas.AddedPointsEdge();
            for (int k = 0; k < added.PositionCount(); ++k) {
                ++points;
                const pvc::CGeoPos p = added.PositionAt(k);
                EXPECT_TRUE(outline.Holds(p))
                    << "class " << f->ObjectCode() << ": added point " << p.lat << ", " << p.lon << " outside its area";
            }
            const auto [each, together] = FacesAreaTwice(areas, outline);
            EXPECT_NEAR(each, together, 1e-9 * together) << "class " << f->ObjectCode();
        };
        for (const s57::CFeature* f : cell->GetDiscreteFeatures())
            check(f);
        for (const s57::CFeature* f : cell->GetSlaveFeatures())
            check(f);
    }
    EXPECT_GT(areasWithPoints, 90u);
    EXPECT_GT(points, 4000u);
}
