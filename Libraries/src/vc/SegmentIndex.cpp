#include <vc/SegmentIndex.h>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

CGeoRect CSegmentIndex::Widened(const CGeoRect& rect)
{
    if (rect.IsEmpty())
        return rect;
    CGeoRect r = rect;
    if (r.HeightUnits() < MinimumSpan) {
        if (r.latN <= 0)
            r.latN = static_cast<int32_t>(int64_t{r.latS} + MinimumSpan);
        else
            r.latS = static_cast<int32_t>(int64_t{r.latN} - MinimumSpan);
    }
    if (r.WidthUnits() < MinimumSpan) {
        if (r.lonE <= 0)
            r.lonE = static_cast<int32_t>(int64_t{r.lonW} + MinimumSpan);
        else
            r.lonW = static_cast<int32_t>(int64_t{r.lonE} - MinimumSpan);
    }
    return r;
}

CSegmentIndex::CSegmentIndex(const CGeoRect& rect, int expected) : m_tree(Widened(rect))
{
    m_store.reserve(static_cast<size_t>(expected > 0 ? expected : 0));
}

void CSegmentIndex::Insert(int32_t from, int32_t to, const CGeoPos& a, const CGeoPos& b)
{
    CSegment* segment;
    // The store never grows past its reserve, so earlier segments keep
    // their addresses inside the tree.
    if (m_store.size() < m_store.capacity()) {
        segment = &m_store.emplace_back();
    } else {
        m_extra.push_back(std::make_unique<CSegment>());
        segment = m_extra.back().get();
    }
    segment->from = from;
    segment->to = to;
    segment->rect = CGeoRect::FromCorners(a, b);
    m_tree.Insert(segment);
}

CSegmentIndex::CQuery::CQuery(const CSegmentIndex& index, const CGeoRect& query)
{
    m_it.Start(index.m_tree, query, geo::CSpatialIndexNullConstraint{});
}

const CSegmentIndex::CSegment* CSegmentIndex::CQuery::Next()
{
    return m_it.Next() ? m_it.Item() : nullptr;
}

} // namespace vc
