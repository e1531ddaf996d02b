#include <vc/SegmentIndex.h>

#include "GridCells.h"
#include "RectBounds.h"

#include <plat/Thread.h>

#include <algorithm>
#include <cmath>
#include <new>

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

namespace {

// Set once the thread's pool is gone, so that an index destroyed later in
// the thread's exit keeps its tables to itself.
thread_local bool t_segmentPoolGone = false;

} // namespace

struct CSegmentIndex::CPool {
    // A few tables of each kind, none very large.
    static constexpr size_t Keep = 4;
    static constexpr size_t Largest = size_t{1} << 20;

    std::vector<std::vector<CSegment>> stores;
    std::vector<std::vector<CGridEntry>> entries;
    std::vector<std::vector<int32_t>> heads;

    ~CPool() { t_segmentPoolGone = true; }

    // Null once the pool is gone, or when there is no memory for one: the
    // pool is a saving, and an index destroyed then frees its own tables.
    static CPool* OfThread() noexcept
    {
        if (t_segmentPoolGone)
            return nullptr;
        try {
            return &plat::thread::ThreadOwned<CPool>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    template <class T>
    static void Take(std::vector<std::vector<T>>& kept, std::vector<T>& table)
    {
        if (kept.empty())
            return;
        table = std::move(kept.back());
        kept.pop_back();
        table.clear();
    }

    template <class T>
    static void Give(std::vector<std::vector<T>>& kept, std::vector<T>& table)
    {
        // From a destructor: a pool with no room for the table lets it go.
        if (kept.size() < Keep && table.capacity() > 0 && table.capacity() <= Largest) {
            try {
                kept.push_back(std::move(table));
            } catch (const std::bad_alloc&) {
            }
        }
    }
};

const bool CSegmentIndex::s_poolPrimed = (plat::thread::AddThreadPrimer([] { CPool::OfThread(); }), true);

CSegmentIndex::~CSegmentIndex()
{
    if (CPool* pool = CPool::OfThread()) {
        CPool::Give(pool->stores, m_store);
        CPool::Give(pool->entries, m_entries);
        CPool::Give(pool->heads, m_heads);
    }
}

CSegmentIndex::CSegmentIndex(const CGeoRect& rect, int expected, EOrder order, EQueries queries)
    : m_tree(Widened(rect), static_cast<size_t>(expected > 0 ? expected : 0))
{
    const size_t count = static_cast<size_t>(expected > 0 ? expected : 0);
    CPool* pool = CPool::OfThread();
    // A store taken over may hold more than the reserve asks: it is then
    // filled to its capacity before the segments go elsewhere.
    if (pool)
        CPool::Take(pool->stores, m_store);
    m_store.reserve(count);
    const CGeoRect& r = m_tree.Rect();
    // The grid keeps to an index rectangle that neither crosses nor touches
    // the 180th meridian, so that no cell region wraps.
    m_grid = order == EOrder::Any && !r.IsEmpty() && r.lonW <= r.lonE && r.lonW > -pvc::Units180 &&
             r.lonE < pvc::Units180;
    if (!m_grid)
        return;
    // About one cell for every two segments expected: square cells, or
    // cells 32 times as tall as wide for queries along meridians. A cell's
    // sides are powers of two (the nearest to those sizes, no more than
    // 4096 cells either way), so that finding a cell only shifts.
    const int64_t width = int64_t{r.lonE} - r.lonW + 1, height = int64_t{r.latN} - r.latS + 1;
    const double cells = std::clamp(double(count) / 2, 1.0, 65536.0);
    const double aspect = queries == EQueries::Meridians ? 32.0 : 1.0;
    const double side = std::max(1.0, std::sqrt(double(width) * double(height) / (cells * aspect)));
    const auto shiftFor = [](double size, int64_t extent) {
        int shift = GridShiftNear(size, 40);
        while (((extent - 1) >> shift) + 1 > 4096)
            ++shift;
        return shift;
    };
    m_columnShift = shiftFor(side, width);
    m_rowShift = shiftFor(side * aspect, height);
    m_columns = static_cast<uint32_t>(((width - 1) >> m_columnShift) + 1);
    m_rows = static_cast<uint32_t>(((height - 1) >> m_rowShift) + 1);
    m_gridWest = r.lonW;
    m_gridSouth = r.latS;
    if (pool) {
        CPool::Take(pool->heads, m_heads);
        CPool::Take(pool->entries, m_entries);
    }
    m_heads.assign(size_t{m_columns} * m_rows, -1);
    m_entries.reserve(2 * count);
    m_entryLimit = 8 * count + 4096;
}

void CSegmentIndex::Insert(int32_t from, int32_t to, const CGeoPos& a, const CGeoPos& b)
{
    CSegment* segment;
    // The store never grows past its reserve, so earlier segments keep
    // their addresses inside the tree.
    if (m_store.size() < m_store.capacity())
        segment = &m_store.emplace_back();
    else
        segment = &m_extra.emplace_back();
    segment->from = from;
    segment->to = to;
    segment->rect = SegmentBounds(a, b);
    if (m_grid)
        AddToGrid(segment);
    if (!m_grid) {
        // Only the segments before it may be missing from the tree.
        FillTree();
    }
}

void CSegmentIndex::FillTree() const
{
    const size_t total = m_store.size() + m_extra.size();
    for (; m_inTree < total; ++m_inTree)
        m_tree.Insert(m_inTree < m_store.size() ? &m_store[m_inTree] : &m_extra[m_inTree - m_store.size()]);
}

void CSegmentIndex::AddToGrid(const CSegment* segment)
{
    const CGeoRect& s = segment->rect;
    const CGeoRect& r = m_tree.Rect();
    if (s.lonW > s.lonE || s.lonW < r.lonW || s.lonE > r.lonE || s.latS < r.latS || s.latN > r.latN) {
        m_grid = false;
        return;
    }
    const uint32_t c0 = GridColumn(s.lonW), c1 = GridColumn(s.lonE), r0 = GridRow(s.latS), r1 = GridRow(s.latN);
    if (m_entries.size() + size_t{c1 - c0 + 1} * (r1 - r0 + 1) > m_entryLimit) {
        m_grid = false;
        return;
    }
    for (uint32_t row = r0; row <= r1; ++row) {
        for (uint32_t column = c0; column <= c1; ++column) {
            int32_t& head = m_heads[size_t{row} * m_columns + column];
            m_entries.push_back(CGridEntry{segment, head, static_cast<uint16_t>(c0), static_cast<uint16_t>(r0)});
            head = static_cast<int32_t>(m_entries.size()) - 1;
        }
    }
}

bool CSegmentIndex::GridAnswers(const CGeoRect& query, int start) const
{
    if (!m_grid || query.lonW > query.lonE)
        return false;
    const CGeoRect& r = m_tree.Rect();
    const CGeoRect cell = m_tree.NodeRect(static_cast<uint32_t>(start));
    return cell.lonW <= cell.lonE && cell.lonW <= std::max(query.lonW, r.lonW) &&
           cell.lonE >= std::min(query.lonE, r.lonE) && cell.latS <= std::max(query.latS, r.latS) &&
           cell.latN >= std::min(query.latN, r.latN);
}

CSegmentIndex::CQuery::CQuery(const CSegmentIndex& index, const CGeoRect& query)
    : m_tree(&index.m_tree), m_index(&index), m_query(query), m_start(index.m_tree.NodeFor(query))
{
    if (query.IsEmpty() || !query.Intersects(index.m_tree.Rect()))
        return;
    if (index.GridAnswers(query, m_start)) {
        // The cells of the query's part inside the index.
        const CGeoRect& r = index.m_tree.Rect();
        m_column0 = index.GridColumn(std::max(query.lonW, r.lonW));
        m_column1 = index.GridColumn(std::min(query.lonE, r.lonE));
        m_row0 = index.GridRow(std::max(query.latS, r.latS));
        m_row1 = index.GridRow(std::min(query.latN, r.latN));
        m_column = m_column0;
        m_row = m_row0;
        m_entry = index.m_heads[size_t{m_row} * index.m_columns + m_column];
        m_phase = 4;
        return;
    }
    index.FillTree();
    m_phase = 0;
    m_cell = static_cast<uint32_t>(m_start);
    m_node = m_tree->Node(m_cell);
}

// A segment over several cells of the query is given in the first of them,
// the cell of the south-west corner of the two ranges' overlap.
const CSegmentIndex::CSegment* CSegmentIndex::CQuery::NextInGrid()
{
    const std::vector<CGridEntry>& entries = m_index->m_entries;
    for (;;) {
        while (m_entry >= 0) {
            const CGridEntry& entry = entries[static_cast<size_t>(m_entry)];
            m_entry = entry.next;
            if (std::max<uint32_t>(entry.column, m_column0) != m_column || std::max<uint32_t>(entry.row, m_row0) != m_row)
                continue;
            if (entry.segment->rect.Intersects(m_query))
                return entry.segment;
        }
        if (m_column < m_column1) {
            ++m_column;
        } else if (m_row < m_row1) {
            m_column = m_column0;
            ++m_row;
        } else {
            m_phase = 3;
            return nullptr;
        }
        m_entry = m_index->m_heads[size_t{m_row} * m_index->m_columns + m_column];
    }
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
    if (m_phase == 4)
        return NextInGrid();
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
