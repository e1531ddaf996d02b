/*
 * Sorts features into the buckets of a binary tree of rectangles and finds the buckets that a
 * query may meet. Node 1 is the root, node n has the halves 2n and 2n + 1, and bucket 0 takes what
 * does not belong in the tree. A build returns the order in which the features are to be stored,
 * while the table keeps where each bucket starts in it. CBucketWalk first lists the nodes for a
 * query and then yields positions in that order, so the feature list must follow it. The results
 * are candidates: their own extents remain to be tested.
 */
#include <s57/model/FeatureSpatialIndex.h>

#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/MfcException.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <numbers>

namespace s57 {
namespace {

constexpr int64_t kIndexFullCircle = 3600000000;
constexpr int kIndexMaxTable = 1023 + 2;

// Corrects by one full turn at most, in units of 1e-7 degrees: 1800000010 becomes -1799999990.
int32_t IndexWrapLon(int64_t lon)
{
    if (lon > 1800000000)
        lon -= kIndexFullCircle;
    else if (lon < -1800000000)
        lon += kIndexFullCircle;
    return static_cast<int32_t>(lon);
}

} // namespace

int CFeatureSpatialIndex::Spread(int value)
{
    return CSpatialNodeGrid::Spread(value);
}

// Everything set here follows from m_indexRect and is not stored, so this must run after each
// change to that rectangle.
void CFeatureSpatialIndex::SetDerived()
{
    m_grid = CSpatialNodeGrid(m_indexRect, 32, 16);
    m_width = m_grid.Width();
    m_height = m_grid.Height();
    m_centreLon = m_grid.CentreLon();
}

void CFeatureSpatialIndex::SetIndexRect(pvc::CGeoRect extent, bool noFeatures)
{
    if (noFeatures && extent.IsEmpty())
        extent = pvc::CGeoRect(0, 0, 0, 0);
    // Gives the rectangle some height so that it can be divided: 0 to 0 becomes -8 to 8. The clamp
    // keeps it within 90 degrees north and south.
    if (int64_t{extent.latN} - extent.latS < 16) {
        extent.latN = std::min(extent.latN + 8, 900000000);
        extent.latS = std::max(extent.latS - 8, -900000000);
    }
    int64_t width = int64_t{extent.lonE} - extent.lonW;
    // An east edge below the west edge means that the rectangle crosses the 180th meridian.
    if (extent.lonE < extent.lonW)
        width += kIndexFullCircle;
    // Widens a narrow rectangle by 16 on both sides, so a width of 0 becomes 32. The new edges may
    // pass the 180th meridian and are wrapped.
    if (static_cast<uint32_t>(width) < 32) {
        extent.lonE = IndexWrapLon(int64_t{extent.lonE} + 16);
        extent.lonW = IndexWrapLon(int64_t{extent.lonW} - 16);
    }
    m_indexRect = m_extentWithLights = m_cellExtent = extent;
    SetDerived();
}

pvc::CGeoRect CFeatureSpatialIndex::NodeRect(int node) const
{
    // Node 0 has no place in the grid; its features are bounded by the extent that BuildBuckets
    // widens for them.
    return node <= 0 ? m_extentWithLights : m_grid.NodeRect(node);
}

std::pair<int, int> CFeatureSpatialIndex::GridCell(int32_t lat, int32_t lon) const
{
    return m_grid.GridCell(lat, lon);
}

void CFeatureSpatialIndex::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    if (ar.IsStoring()) {
        pvc::WriteGeoRect(ar, m_indexRect);
        pvc::WriteGeoRect(ar, m_extentWithLights);
        pvc::WriteGeoRect(ar, m_cellExtent);
        ar << static_cast<int32_t>(m_table.size());
        for (const uint16_t entry : m_table)
            ar << entry;
        return;
    }
    pvc::ReadGeoRect(ar, m_indexRect);
    pvc::ReadGeoRect(ar, m_extentWithLights);
    pvc::ReadGeoRect(ar, m_cellExtent);
    // An all-zero cell extent counts as not set and is replaced by the index rectangle.
    if (m_cellExtent == pvc::CGeoRect(0, 0, 0, 0))
        m_cellExtent = m_indexRect;
    int32_t count = 0;
    ar >> count;
    // No index this system builds has more entries than nodes 0 to 1023 + 1.
    if (count < 0 || count > kIndexMaxTable)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    m_table.assign(static_cast<size_t>(count), 0);
    for (uint16_t& entry : m_table)
        ar >> entry;
    SetDerived();
}

std::vector<size_t> CFeatureSpatialIndex::Build(const std::vector<SIndexedFeature>& features,
                                                const pvc::CGeoRect& extent, const FeatureTouch& touches)
{
    // The rectangles of the nodes below the root (the grid's, fixed while
    // building), each found once.
    std::vector<pvc::CGeoRect> nodeRects(1024);
    std::vector<bool> nodeRectKnown(1024, false);
    const auto childRect = [&](int node) -> const pvc::CGeoRect& {
        const auto n = static_cast<size_t>(node);
        if (!nodeRectKnown[n]) {
            nodeRects[n] = NodeRect(node);
            nodeRectKnown[n] = true;
        }
        return nodeRects[n];
    };
    // A feature that touches both halves stays at the node. One that touches only the second goes
    // to 2a + 1, the rest go to 2a.
    return BuildBuckets(features, extent, [&](size_t f, int a) {
        const int q = 2 * a;
        const bool t1 = touches(f, childRect(q)), t2 = touches(f, childRect(q + 1));
        return t1 && t2 ? a : (t2 ? q + 1 : q);
    });
}

std::vector<size_t> CFeatureSpatialIndex::BuildBuckets(const std::vector<SIndexedFeature>& features,
                                                       const pvc::CGeoRect& extent, const FeatureDescend& descend)
{
    // The table holds positions as 16-bit numbers, and 65535 is the largest they can express.
    if (features.size() > 65535)
        throw env::CExceptionUser(L"Too many features for the spatial index",
                                  env::FormatNamedValue(L"features", std::to_wstring(features.size())),
                                  L"FeatureSpatialIndex", 90);
    SetIndexRect(extent, features.empty());
    const pvc::CGeoRect& r = m_indexRect;

    // Border strips: a light whose lines reach into them goes to bucket 0.
    const double maxLat = std::max(std::abs(double(r.latN)), std::abs(double(r.latS))) / 1e7;
    const double c = std::cos(maxLat * std::numbers::pi / 180.0);
    constexpr double kCap = 1666666.0 + 2.0 / 3.0;
    // The longitude margin grows towards the poles, as a degree of longitude gets shorter there.
    // At the equator 40 * m is 6666666, the same as the latitude margin below; the cap limits it
    // to ten times that.
    const double m = c <= 1e-10 ? kCap : std::min(kCap, (166666.0 + 2.0 / 3.0) / c);
    const int64_t margin = static_cast<int64_t>(std::trunc(40 * m));
    const int32_t n2 = std::min(r.latN + 6666666, 900000000), s2 = std::max(r.latS - 6666666, -900000000);
    int32_t e2 = 1800000000, w2 = -1800000000;
    // If both margins would close the circle, the strips keep the full range of longitudes instead
    // of wrapping over themselves.
    if (int64_t{m_width} + 2 * margin < kIndexFullCircle) {
        e2 = IndexWrapLon(int64_t{r.lonE} + margin);
        w2 = IndexWrapLon(int64_t{r.lonW} - margin);
    }
    // West, east, north and south of the index rectangle, in that order.
    const std::array<pvc::CGeoRect, 4> strips = {pvc::CGeoRect(n2, s2, r.lonW, w2), pvc::CGeoRect(n2, s2, e2, r.lonE),
                                                  pvc::CGeoRect(n2, r.latN, e2, w2), pvc::CGeoRect(r.latS, s2, e2, w2)};

    // Features by bucket (at most 65535 of them), each bucket given room for
    // a few when first used rather than growing one at a time. The buckets
    // take their room from one block sized for the usual build (more comes
    // from the heap when it runs out): not a thousand allocations apiece.
    const size_t blockBytes = (1024 * 16 + 4 * features.size()) * sizeof(uint32_t);
    // The block is declared before the resource, and that before the buckets, because they are
    // destroyed in reverse order and the buckets still use the room.
    const auto bucketBlock = std::make_unique_for_overwrite<std::byte[]>(blockBytes);
    std::pmr::monotonic_buffer_resource bucketRoom(bucketBlock.get(), blockBytes);
    std::pmr::vector<std::pmr::vector<uint32_t>> buckets(1024, &bucketRoom);
    const auto add = [&buckets](int node, size_t f) {
        auto& bucket = buckets[static_cast<size_t>(node)];
        if (bucket.capacity() == 0)
            bucket.reserve(16);
        bucket.push_back(static_cast<uint32_t>(f));
    };
    std::vector<bool> split(1024, false);
    int highest = 0;
    for (size_t f = 0; f < features.size(); ++f) {
        const uint32_t flags = features[f].lightFlags;
        const pvc::CGeoRect& x = features[f].extent;
        bool inStrip = false;
        // Only features with one of these two flag bits are tested against the strips.
        if ((flags & 6) != 0)
            for (const auto& strip : strips)
                inStrip = inStrip || x.Intersects(strip);
        int a = 0;
        if (!x.IsEmpty() && x.Intersects(r) && !inStrip) {
            a = 1;
            // Follows the nodes already split until the feature stays at one. The bound on a keeps
            // both halves within the nodes used so far.
            while (a <= highest / 2 && split[static_cast<size_t>(a)]) {
                const int below = descend(f, a);
                if (below == a)
                    break;
                a = below;
            }
        } else if (!x.IsEmpty()) {
            // Features outside the tree widen the extent with lights; the cell extent grows only
            // for those with flag bit 2.
            if ((flags & 2) != 0)
                m_cellExtent = m_cellExtent.Union(x);
            m_extentWithLights = m_extentWithLights.Union(x);
        }
        add(a, f);
        auto& bucket = buckets[static_cast<size_t>(a)];
        highest = std::max(highest, a);
        // The ninth feature splits a node. Bucket 0 is never split, and the last node that can be
        // is 510, whose halves 1020 and 1021 still lie within the 1024 buckets.
        if (bucket.size() > 8 && !split[static_cast<size_t>(a)] && a != 0 && a < 511) {
            const int q = 2 * a;
            size_t count = bucket.size();
            // Features that move down are swapped behind the remaining count and cut off at the
            // end. Going backwards, the one swapped in has already been examined. The reference to
            // the bucket stays valid because the outer vector does not change size.
            for (size_t i = bucket.size(); i-- > 0;) {
                const size_t g = bucket[i];
                const int below = descend(g, a);
                if (below == a)
                    continue;
                add(below, g);
                std::swap(bucket[i], bucket[count - 1]);
                --count;
            }
            bucket.resize(count);
            split[static_cast<size_t>(a)] = true;
            // Counts both halves even if one received nothing, so the table has entries for the
            // pair.
            highest = std::max(highest, q + 1);
        }
    }
    std::vector<size_t> order;
    order.reserve(features.size());
    // Bucket b runs from entry b up to entry b + 1, which is why there is one entry more than
    // buckets. Bucket sizes 2, 0 and 3 give 0, 2, 2, 5.
    m_table.assign(static_cast<size_t>(highest) + 2, 0);
    for (int b = 0; b <= highest; ++b) {
        m_table[static_cast<size_t>(b)] = static_cast<uint16_t>(order.size());
        order.insert(order.end(), buckets[static_cast<size_t>(b)].begin(), buckets[static_cast<size_t>(b)].end());
    }
    m_table.back() = static_cast<uint16_t>(order.size());
    // With nothing outside the tree, all three rectangles are the same again.
    if (buckets[0].empty())
        m_cellExtent = m_extentWithLights = m_indexRect;
    return order;
}

bool CFeatureSpatialIndex::KindRectIntersects(const pvc::CGeoRect& rect, int kind) const
{
    switch (kind) {
    case 1:
    case 2:
        return m_indexRect.Intersects(rect);
    case 3:
        return m_cellExtent.Intersects(rect);
    case 4:
        return m_extentWithLights.Intersects(rect);
    default:
        return false;
    }
}

CFeatureSpatialIndex::CBucketWalk::CBucketWalk(const CFeatureSpatialIndex& index, const pvc::CGeoRect& query, int kind)
    : m_index(&index)
{
    const auto& table = index.m_table;
    // The node list stays empty in these cases, and the first Next returns false.
    if (table.size() < 2 || table.back() == 0 || query.IsEmpty() || !index.KindRectIntersects(query, kind))
        return;
    // The query meets only a wider extent, so nothing but bucket 0 can hold a match.
    if (!query.Intersects(index.m_indexRect)) {
        m_nodes.push_back(0);
        return;
    }
    const int buckets = static_cast<int>(table.size()) - 1; // nodes 0 .. buckets-1 have buckets
    int start = index.m_grid.StartNode(query);
    // Climbs to the nearest node that has a bucket: with buckets 0 to 6, node 13 becomes 6.
    while (start > 1 && start >= buckets)
        start /= 2;
    m_start = start;
    // The nodes above the start are needed as well, since features that touch both halves of a
    // node stay there.
    for (int n = start; n >= 1; n /= 2)
        m_nodes.push_back(n);
    m_nodes.push_back(0);
    // Goes down level by level below the start: from node 3 the levels are 6 to 7, then 12 to 15.
    // Nodes whose rectangle misses the query are left out.
    for (int first = 2 * start, count = 2; first < buckets; first *= 2, count *= 2)
        for (int n = first; n < first + count && n < buckets; ++n)
            if (index.NodeRect(n).Intersects(query))
                m_nodes.push_back(n);
}

bool CFeatureSpatialIndex::CBucketWalk::Next(size_t& position)
{
    const auto& table = m_index->m_table;
    // A loop rather than a test, because empty buckets have equal start and end and must be passed
    // over. Positions come bucket by bucket, so they do not rise throughout the walk.
    while (m_position >= m_end) {
        if (m_node >= m_nodes.size())
            return false;
        const auto n = static_cast<size_t>(m_nodes[m_node++]);
        m_position = table[n];
        m_end = table[n + 1];
    }
    position = m_position++;
    return true;
}

} // namespace s57
