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

CSegmentIndex::CSegmentIndex(const CGeoRect& rect, int expected)
    : m_tree(Widened(rect), static_cast<size_t>(expected > 0 ? expected : 0))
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
        segment = &m_extra.emplace_back();
    }
    segment->from = from;
    segment->to = to;
    segment->rect = CGeoRect::FromCorners(a, b);
    m_tree.Insert(segment);
}

CSegmentIndex::CQuery::CQuery(const CSegmentIndex& index, const CGeoRect& query)
    : m_tree(&index.m_tree), m_query(query), m_start(index.m_tree.NodeFor(query))
{
    if (query.IsEmpty() || !query.Intersects(index.m_tree.Rect()))
        return;
    m_phase = 0;
    m_cell = static_cast<uint32_t>(m_start);
    m_node = m_tree->Node(m_cell);
}

// The cells below the start are taken breadth first, children in order, so
// that they come by level and by number within a level as in a scan of
// every cell; a cell's children lie within it, so a cell that misses the
// query has no descendant that meets it.
bool CSegmentIndex::CQuery::NextCell()
{
    const auto queueChildren = [this](uint32_t cell) {
        for (uint32_t child = 2 * cell; child <= 2 * cell + 1 && child < CTree::NodeCount; ++child)
            if (m_tree->Node(child) && m_tree->Region(child).Intersects(m_query))
                m_queue[m_tail++] = static_cast<uint16_t>(child);
    };
    if (m_phase == 0) {
        m_phase = 1;
        queueChildren(m_cell);
    }
    if (m_phase == 1) {
        if (m_head < m_tail) {
            m_cell = m_queue[m_head++];
            m_node = m_tree->Node(m_cell);
            queueChildren(m_cell);
            return true;
        }
        m_phase = 2;
        m_cell = static_cast<uint32_t>(m_start);
    }
    if (m_cell <= 1)
        return false;
    m_cell >>= 1;
    m_node = m_tree->Node(m_cell);
    return true;
}

const CSegmentIndex::CSegment* CSegmentIndex::CQuery::Next()
{
    while (m_phase != 3) {
        if (m_node) {
            const auto& items = m_node->items;
            while (m_item < items.size()) {
                const CSegment* segment = items[m_item++];
                if (segment->rect.Intersects(m_query))
                    return segment;
            }
        }
        m_item = 0;
        m_node = nullptr;
        if (!NextCell())
            m_phase = 3;
    }
    return nullptr;
}

} // namespace vc
