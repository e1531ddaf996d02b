// The feature side of the spatial index: feature extents with light lines,
// light flags, the touch test, building over a cell's features, the index
// record bound to the features, and the query iterator.
#include <s57/model/FeatureSpatialIndex.h>

#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/Feature.h>
#include <s57/model/LightSector.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <plat/Thread.h>

#include <plat/MfcException.h>
#include <pvc/Distance.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace s57 {
namespace {

constexpr uint32_t kSpatialLights = 75;
constexpr uint16_t kSpatialCatlit = 37;
constexpr uint16_t kSpatialOrient = 117;
constexpr uint16_t kSpatialSectr1 = 136;
constexpr uint16_t kSpatialSectr2 = 137;
constexpr uint16_t kSpatialValnmr = 178;

// Building: fewer features than this are read on the calling thread alone;
// the workers take them in parts of this many. The tree's nodes, and the
// first node that is never split.
constexpr size_t kSpatialMinWorkerFeatures = 128;
constexpr size_t kSpatialPartFeatures = 64;
constexpr size_t kSpatialMaxFeatures = 65535;
constexpr int kSpatialNodes = 1024;
constexpr int kSpatialFirstUnsplit = 511;

bool SpatialIsDirectional(const CFeature& f)
{
    int32_t catlit = 0;
    return f.GetAttributeInt(kSpatialCatlit, catlit) && (catlit == 1 || catlit == 16);
}

bool SpatialSectors(const CFeature& f, double& s1, double& s2)
{
    return f.GetAttributeDouble(kSpatialSectr1, s1) && f.GetAttributeDouble(kSpatialSectr2, s2);
}

double SpatialRangeNm(const CFeature& f)
{
    double r = 0;
    return f.GetAttributeDouble(kSpatialValnmr, r) ? r : 9.0;
}

const CFeature_Point* SpatialLight(const CFeature& f)
{
    if (f.ObjectCode() != kSpatialLights || f.Geometry() != FG_Point)
        return nullptr;
    const auto* point = dynamic_cast<const CFeature_Point*>(&f);
    return point && point->HasPoint() ? point : nullptr;
}

pvc::CGeoRect SpatialRangeCircle(const pvc::CGeoPos& pos, double rangeNm)
{
    return pvc::CGeoRect::FromPosAndRadius(pos, pvc::CDistance::Metres(rangeNm * 1852.0));
}

} // namespace

pvc::CGeoRect CFeatureSpatialIndex::GetFeatureExtent(const CFeature& feature)
{
    pvc::CGeoRect extent;
    switch (feature.Geometry()) {
    case FG_Point: {
        const auto& point = static_cast<const CFeature_Point&>(feature);
        if (!point.HasPoint())
            break;
        const pvc::CGeoPos pos = point.Position();
        extent = pvc::CGeoRect(pos.lat, pos.lat, pos.lon, pos.lon);
        if (feature.ObjectCode() != kSpatialLights)
            break;
        const double r = SpatialRangeNm(feature);
        double orient = 0, s1 = 0, s2 = 0;
        if (SpatialIsDirectional(feature) && feature.GetAttributeDouble(kSpatialOrient, orient))
            extent = extent.UnionPos(LightRangePoint(pos, orient, r));
        if (SpatialSectors(feature, s1, s2)) {
            extent = extent.UnionPos(LightRangePoint(pos, s1 + 180, r));
            extent = extent.UnionPos(LightRangePoint(pos, s2 + 180, r));
            const pvc::CGeoRect circle = SpatialRangeCircle(pos, r);
            if (IsBearingInSector(s1, s2, 180))
                extent = extent.UnionPos(pvc::CGeoPos(circle.latN, pos.lon));
            if (IsBearingInSector(s1, s2, 0))
                extent = extent.UnionPos(pvc::CGeoPos(circle.latS, pos.lon));
            if (IsBearingInSector(s1, s2, 270))
                extent = extent.UnionPos(pvc::CGeoPos(pos.lat, circle.lonE));
            if (IsBearingInSector(s1, s2, 90))
                extent = extent.UnionPos(pvc::CGeoPos(pos.lat, circle.lonW));
        }
        break;
    }
    case FG_Line:
        extent = static_cast<const CFeature_Line&>(feature).BoundingRect();
        break;
    case FG_Area:
        extent = static_cast<const CFeature_Area&>(feature).Rings()->Bounds();
        break;
    case FG_Sounding:
        extent = static_cast<const CFeature_Sounding&>(feature).Soundings()->BoundingRect();
        break;
    default:
        break;
    }
    for (CFeature::CSlaveIterator it(feature); it.Next();)
        extent = extent.Union(GetFeatureExtent(*it.Current()));
    return extent;
}

uint32_t CFeatureSpatialIndex::GetLightFlags(const CFeature& feature)
{
    uint32_t flags = 0;
    double s1 = 0, s2 = 0;
    if (feature.ObjectCode() == kSpatialLights)
        flags |= 1;
    if (SpatialIsDirectional(feature))
        flags |= 2;
    if (SpatialSectors(feature, s1, s2))
        flags |= 4;
    for (CFeature::CSlaveIterator it(feature); it.Next();)
        flags |= GetLightFlags(*it.Current());
    return flags;
}

bool CFeatureSpatialIndex::FeatureTouchesRect(const CFeature& feature, const pvc::CGeoRect& rect)
{
    if (feature.IntersectsRect(rect))
        return true;
    if (const CFeature_Point* light = SpatialLight(feature)) {
        CAttributeValueList catlit;
        double orient = 0, s1 = 0, s2 = 0;
        const bool directional = feature.GetAttributeList(kSpatialCatlit, catlit) &&
                                 (catlit.Contains(1) || catlit.Contains(16)) &&
                                 feature.GetAttributeDouble(kSpatialOrient, orient);
        if ((directional || SpatialSectors(feature, s1, s2)) &&
            SpatialRangeCircle(light->Position(), SpatialRangeNm(feature)).Intersects(rect))
            return true;
    }
    for (CFeature::CSlaveIterator it(feature); it.Next();)
        if (FeatureTouchesRect(*it.Current(), rect))
            return true;
    return false;
}

void CFeatureSpatialIndex::Build(std::vector<CFeature*>& features, const pvc::CGeoRect& extent)
{
    Build(features, extent, {}, {});
}

void CFeatureSpatialIndex::Build(std::vector<CFeature*>& features, const pvc::CGeoRect& extent,
                                 std::vector<SIndexedFeature> indexed, std::vector<uint8_t> unread)
{
    if (indexed.size() != features.size() || unread.size() != features.size()) {
        indexed.assign(features.size(), SIndexedFeature{});
        unread.assign(features.size(), 1);
    }
    const auto touches = [&](size_t i, const pvc::CGeoRect& r) { return FeatureTouchesRect(*features[i], r); };
    const auto read = [&](size_t f) {
        indexed[f] = SIndexedFeature{GetFeatureExtent(*features[f]), GetLightFlags(*features[f])};
        unread[f] = 0;
    };
    std::vector<size_t> order;
    if (features.size() < kSpatialMinWorkerFeatures || features.size() > kSpatialMaxFeatures) {
        for (size_t f = 0; f < features.size(); ++f)
            if (unread[f] != 0)
                read(f);
        order = Build(indexed, extent, touches);
    } else {
        // What each feature brings is worked out on the workers beside
        // this thread, each feature on its own: its extent and light flags
        // unless they were read ahead, and the lowest node it would reach
        // were every node split (the path down depends on the feature and
        // the grid alone). Building then only follows a feature's path as
        // far as the nodes split so far reach: the same buckets as asking
        // the touch test on the way. A feature whose questions fail there is
        // asked again here, in its turn, so that what fails fails as it
        // would here.
        SetIndexRect(extent, false);
        std::array<pvc::CGeoRect, kSpatialNodes> nodeRects;
        for (int node = 2; node < kSpatialNodes; ++node)
            nodeRects[static_cast<size_t>(node)] = NodeRect(node);
        std::vector<int> lowest(features.size(), 0);
        const pvc::CGeoRect indexRect = m_indexRect;
        const size_t parts = (features.size() + kSpatialPartFeatures - 1) / kSpatialPartFeatures;
        plat::thread::RunOnWorkers(parts, true, [&](size_t part) {
            const size_t end = std::min(features.size(), (part + 1) * kSpatialPartFeatures);
            for (size_t f = part * kSpatialPartFeatures; f < end; ++f) {
                const CFeature& feature = *features[f];
                try {
                    if (unread[f] != 0)
                        read(f);
                } catch (...) {
                    continue;
                }
                const pvc::CGeoRect& x = indexed[f].extent;
                if (x.IsEmpty() || !x.Intersects(indexRect))
                    continue;
                try {
                    int a = 1;
                    while (a < kSpatialFirstUnsplit) {
                        const int q = 2 * a;
                        const bool t1 = FeatureTouchesRect(feature, nodeRects[static_cast<size_t>(q)]);
                        const bool t2 = FeatureTouchesRect(feature, nodeRects[static_cast<size_t>(q + 1)]);
                        if (t1 && t2)
                            break;
                        a = t2 ? q + 1 : q;
                    }
                    lowest[f] = a;
                } catch (...) {
                    lowest[f] = 0;
                }
            }
        });
        for (size_t f = 0; f < features.size(); ++f)
            if (unread[f] != 0)
                read(f);
        order = BuildBuckets(indexed, extent, [&](size_t f, int a) {
            const int d = lowest[f];
            const int steps = d > 0 ? std::bit_width(static_cast<unsigned>(d)) - std::bit_width(static_cast<unsigned>(a)) : -1;
            if (steps == 0 && d == a)
                return a;
            if (steps > 0 && (d >> steps) == a)
                return d >> (steps - 1);
            const int q = 2 * a;
            const bool t1 = touches(f, nodeRects[static_cast<size_t>(q)]);
            const bool t2 = touches(f, nodeRects[static_cast<size_t>(q + 1)]);
            return t1 && t2 ? a : (t2 ? q + 1 : q);
        });
    }
    std::vector<CFeature*> sorted;
    sorted.reserve(features.size());
    for (const size_t i : order)
        sorted.push_back(features[i]);
    features.swap(sorted);
    m_features = &features;
}

void CFeatureSpatialIndex::Serialize(plat::mfc::CArchive& ar, std::vector<CFeature*>& features)
{
    Serialize(ar);
    if (ar.IsStoring())
        return;
    // The table addresses the array read before it: it must rise and end at
    // the array's size, or a query would read past the features.
    if (!m_table.empty()) {
        for (size_t i = 1; i < m_table.size(); ++i)
            if (m_table[i] < m_table[i - 1])
                throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
        if (m_table.front() != 0 || m_table.back() != features.size())
            throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    }
    m_features = &features;
}

CFeatureSpatialIndex::CFeatureIterator::CFeatureIterator(const CFeatureSpatialIndex& index, const pvc::CGeoRect& query,
                                                         int kind)
    : m_index(&index), m_query(query), m_kind(kind), m_walk(index, query, index.m_features ? kind : 0)
{
}

bool CFeatureSpatialIndex::CFeatureIterator::Next()
{
    const std::vector<CFeature*>* features = m_index->m_features;
    size_t position = 0;
    while (features && m_walk.Next(position)) {
        if (position >= features->size())
            break;
        CFeature* f = (*features)[position];
        if (!f || f->IsNoCoverage())
            continue;
        bool accepted = true;
        if (m_kind == 1)
            accepted = f->IsCoverage();
        else if (m_kind == 2)
            accepted = f->IsGroup1() || f->IsCoverage() || f->ObjectCode() == 400 || f->ObjectCode() == 401;
        if (accepted && FeatureTouchesRect(*f, m_query)) {
            m_current = f;
            return true;
        }
    }
    m_current = nullptr;
    return false;
}

} // namespace s57
