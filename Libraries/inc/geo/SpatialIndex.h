// A fixed-depth binary partition of one latitude/longitude rectangle (in
// 1e-7 degree units, possibly across the 180th meridian) that keeps pointers
// to items in the smallest node whose region their rectangle allows, and
// enumerates the items whose rectangles meet a query rectangle. Divisions
// alternate longitude and latitude, longitude first; all cell arithmetic is
// exact 64-bit integer arithmetic. Items are found by rectangle overlap only:
// the caller tests the geometry itself.
#pragma once

#include <pvc/GeoRect.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

namespace geo {

// The item filter that accepts every item.
struct CSpatialIndexNullConstraint {
};

// TItem must have a member `rect` (pvc::CGeoRect). The index does not own
// its items; they must outlive it unchanged. Its nodes and their item lists
// come from an arena of its own, released as a whole with the index.
template <class TItem, int Levels, int Capacity, class TConstraint>
class CSpatialIndex {
public:
    static_assert(Levels >= 2 && Levels <= 16, "the node numbers must fit the tables");
    static constexpr uint32_t NodeCount = 1u << Levels;
    static constexpr int LeafDepth = Levels - 1;
    static constexpr uint32_t Columns = 1u << ((LeafDepth + 1) / 2);
    static constexpr uint32_t Rows = 1u << (LeafDepth / 2);

    struct SNode {
        explicit SNode(std::pmr::memory_resource* arena) : items(arena) {}
        std::pmr::vector<const TItem*> items;
        bool split = false;
    };

    // expected: about how many items will be added, to size the arena.
    explicit CSpatialIndex(const pvc::CGeoRect& rect, size_t expected = 0)
        : m_arena(std::clamp<size_t>(expected * 32, 1024, 16384)), m_rect(rect)
    {
        if (rect.IsEmpty()) {
            m_width = m_height = 0;
            m_centreLon = 0;
        } else {
            int64_t w = int64_t{rect.lonE} - rect.lonW;
            if (rect.lonE < rect.lonW)
                w += Turn;
            m_width = static_cast<uint32_t>(w);
            m_height = static_cast<uint32_t>(int64_t{rect.latN} - rect.latS);
            m_centreLon = rect.Centre().lon;
        }
        // Segments along one meridian or one parallel give a rectangle
        // without width or height; every cell keeps at least one unit so
        // that the cell arithmetic neither divides by zero nor makes cells
        // whose east edge lies west of their west edge.
        m_cellWidth = std::max<int64_t>(m_width, Columns);
        m_cellHeight = std::max<int64_t>(m_height, Rows);
    }
    CSpatialIndex(const CSpatialIndex&) = delete;
    CSpatialIndex& operator=(const CSpatialIndex&) = delete;
    ~CSpatialIndex()
    {
        for (SNode* node : m_nodes)
            if (node)
                node->~SNode();
    }

    const pvc::CGeoRect& Rect() const { return m_rect; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    int32_t CentreLon() const { return m_centreLon; }
    int32_t MaxNode() const { return m_maxNode; }
    // Node k, or null when it was never created.
    const SNode* Node(uint32_t k) const { return k < m_nodes.size() ? m_nodes[k] : nullptr; }
    // The region of node k, which must exist, as NodeRect gives it.
    const pvc::CGeoRect& Region(uint32_t k) const { return m_regions[k]; }

    // Both children of a split node exist, each with its region.
    void Insert(const TItem* item)
    {
        uint32_t a = 1;
        while (2 * a <= static_cast<uint32_t>(m_maxNode)) {
            const SNode* n = Node(a);
            if (!n || !n->split)
                break;
            const bool west = item->rect.Intersects(m_regions[2 * a]);
            const bool east = item->rect.Intersects(m_regions[2 * a + 1]);
            if (west && east)
                break;
            a = west ? 2 * a : 2 * a + 1;
        }
        SNode& node = Ensure(a);
        node.items.push_back(item);
        m_maxNode = std::max<int32_t>(m_maxNode, static_cast<int32_t>(a));
        if (node.items.size() >= static_cast<size_t>(Capacity) && !node.split && 2 * a < NodeCount) {
            Split(a);
            m_maxNode = std::max<int32_t>(m_maxNode, static_cast<int32_t>(2 * a + 1));
        }
    }

    // The smallest node whose region holds r (clamped to the index).
    int NodeFor(const pvc::CGeoRect& r) const
    {
        const bool eIn = InLonSpan(m_rect.lonE, r);
        const bool wIn = InLonSpan(m_rect.lonW, r);
        if (eIn && wIn)
            return 1;
        int64_t x1 = Clamp(Offset(r.lonW) * Columns / m_cellWidth, Columns);
        int64_t x2 = Clamp(Offset(r.lonE) * Columns / m_cellWidth, Columns);
        const int64_t yN = Clamp((int64_t{r.latN} - m_rect.latS) * Rows / m_cellHeight, Rows);
        const int64_t yS = Clamp((int64_t{r.latS} - m_rect.latS) * Rows / m_cellHeight, Rows);
        if (eIn)
            x2 = Columns - 1;
        else if (wIn)
            x1 = 0;
        uint32_t a = Leaf(static_cast<uint32_t>(x1), static_cast<uint32_t>(yN));
        uint32_t b = Leaf(static_cast<uint32_t>(x2), static_cast<uint32_t>(yS));
        while (a != b) {
            a >>= 1;
            b >>= 1;
        }
        return static_cast<int>(a);
    }

    pvc::CGeoRect NodeRect(uint32_t k) const
    {
        int depth = 0;
        while ((k >> (depth + 1)) != 0)
            ++depth;
        const uint32_t offset = k - (1u << depth);
        uint32_t x = 0, y = 0;
        for (int i = 0; i < depth; ++i) {
            const uint32_t bit = (offset >> (depth - 1 - i)) & 1u;
            if (i % 2 == 0)
                x = (x << 1) | bit;
            else
                y = (y << 1) | bit;
        }
        const int64_t d = int64_t{1} << ((depth + 1) / 2);
        const int64_t r = int64_t{1} << (depth / 2);
        const int64_t west = Wrap(m_rect.lonW + x * m_cellWidth / d);
        int64_t east = Wrap(m_rect.lonW + (x + 1) * m_cellWidth / d);
        if (x != d - 1)
            east -= 1;
        const int64_t south = m_rect.latS + y * m_cellHeight / r;
        int64_t north = m_rect.latS + (y + 1) * m_cellHeight / r;
        if (y != r - 1)
            north -= 1;
        return pvc::CGeoRect::FromScaledInts(static_cast<int32_t>(north), static_cast<int32_t>(south),
                                            static_cast<int32_t>(east), static_cast<int32_t>(west), 10000000u);
    }

    // The leaf of column x (west to east) and row y (south to north).
    static uint32_t Leaf(uint32_t x, uint32_t y)
    {
        uint32_t number = 1;
        int xBit = (LeafDepth + 1) / 2, yBit = LeafDepth / 2;
        for (int i = 0; i < LeafDepth; ++i) {
            const uint32_t bit = i % 2 == 0 ? (x >> --xBit) & 1u : (y >> --yBit) & 1u;
            number = (number << 1) | bit;
        }
        return number;
    }

    class CIterator {
    public:
        void Start(const CSpatialIndex& index, const pvc::CGeoRect& query, const TConstraint& constraint)
        {
            m_index = &index;
            m_query = query;
            m_constraint = constraint;
            m_item = nullptr;
            m_startNode = index.NodeFor(query);
            m_phase = 0;
            if (query.IsEmpty() || !query.Intersects(index.m_rect))
                m_phase = 2;
            m_node = m_levelFirst = static_cast<uint32_t>(m_startNode);
            m_levelEnd = m_node + 1;
            Enter();
        }

        bool Next()
        {
            while (m_phase != 2) {
                if (m_current) {
                    size_t i = m_atFirst ? 0 : m_cursor + 1;
                    m_atFirst = false;
                    for (; i < m_current->items.size(); ++i) {
                        if (m_current->items[i]->rect.Intersects(m_query)) {
                            m_cursor = i;
                            m_item = m_current->items[i];
                            return true;
                        }
                    }
                    m_cursor = m_current->items.size();
                }
                if (!PickNext())
                    break;
                Enter();
            }
            m_phase = 2;
            m_item = nullptr;
            return false;
        }

        const TItem* Item() const { return m_item; }
        int StartNode() const { return m_startNode; }

    private:
        void Enter()
        {
            m_current = m_index->Node(m_node);
            m_atFirst = true;
            m_cursor = 0;
        }

        // Moves to the next node to read; false when the walk is over.
        bool PickNext()
        {
            if (m_phase == 0) {
                for (;;) {
                    ++m_node;
                    if (m_node == m_levelEnd) {
                        m_levelFirst *= 2;
                        if (m_levelFirst > NodeCount - 1) {
                            m_phase = 1;
                            m_node = static_cast<uint32_t>(m_startNode);
                            if (m_node <= 1)
                                return false;
                            m_node >>= 1;
                            return true;
                        }
                        m_node = m_levelFirst;
                        m_levelEnd *= 2;
                    }
                    const SNode* n = m_index->Node(m_node);
                    if (n && !n->items.empty() && m_index->m_regions[m_node].Intersects(m_query))
                        return true;
                }
            }
            if (m_node <= 1)
                return false;
            m_node >>= 1;
            return true;
        }

        pvc::CGeoRect m_query;
        TConstraint m_constraint{};
        const CSpatialIndex* m_index = nullptr;
        int32_t m_startNode = 1;
        uint32_t m_node = 1;
        uint32_t m_levelFirst = 1;
        uint32_t m_levelEnd = 2;
        int32_t m_phase = 2;
        const SNode* m_current = nullptr;
        size_t m_cursor = 0;
        bool m_atFirst = true;
        const TItem* m_item = nullptr;
    };

private:
    static constexpr int64_t Turn = 3600000000LL;
    static constexpr int64_t HalfTurn = 1800000000LL;

    static int64_t Wrap(int64_t v)
    {
        if (v > HalfTurn)
            return v - Turn;
        if (v < -HalfTurn)
            return v + Turn;
        return v;
    }

    static int64_t Clamp(int64_t v, uint32_t count)
    {
        return std::clamp<int64_t>(v, 0, int64_t{count} - 1);
    }

    // Whether the longitude lies in r's span, ends included.
    static bool InLonSpan(int32_t lon, const pvc::CGeoRect& r)
    {
        if (r.IsEmpty())
            return false;
        if (r.lonW <= r.lonE)
            return lon >= r.lonW && lon <= r.lonE;
        return lon >= r.lonW || lon <= r.lonE;
    }

    int64_t Offset(int32_t lon) const
    {
        int64_t l = lon;
        if (m_centreLon >= 0) {
            if (l < int64_t{m_centreLon} - HalfTurn)
                l += Turn;
        } else if (m_rect.lonW < m_rect.lonE) {
            if (l > int64_t{m_centreLon} + HalfTurn)
                l -= Turn;
        } else if (l < int64_t{m_centreLon} + HalfTurn) {
            l += Turn;
        }
        return l - m_rect.lonW;
    }

    // The node table grows with the highest node made, so that a small
    // index does not pay for every node number.
    SNode& Ensure(uint32_t k)
    {
        if (k >= m_nodes.size()) {
            m_nodes.resize(k + 1);
            m_regions.resize(k + 1);
        }
        if (!m_nodes[k]) {
            std::pmr::polymorphic_allocator<SNode> allocator(&m_arena);
            SNode* node = allocator.allocate(1);
            allocator.construct(node, &m_arena);
            node->items.reserve(Capacity);
            m_nodes[k] = node;
            m_regions[k] = NodeRect(k);
        }
        return *m_nodes[k];
    }

    void Split(uint32_t a)
    {
        SNode& west = Ensure(2 * a);
        SNode& east = Ensure(2 * a + 1);
        const pvc::CGeoRect westRect = m_regions[2 * a], eastRect = m_regions[2 * a + 1];
        SNode& node = *m_nodes[a];
        auto& items = node.items;
        const size_t n = items.size();
        // The items that leave go to their child in order, then come out of
        // the node in that order, each time the last item moving into the
        // place left: where[i] is the place of the i-th item, at[p] the item
        // at place p.
        uint32_t inlinePlaces[3 * Capacity];
        std::vector<uint32_t> morePlaces;
        uint32_t* where = inlinePlaces;
        if (n > Capacity) {
            morePlaces.resize(3 * n);
            where = morePlaces.data();
        }
        uint32_t* at = where + n;
        uint32_t* leaving = at + n;
        size_t leave = 0;
        for (size_t i = 0; i < n; ++i) {
            where[i] = at[i] = static_cast<uint32_t>(i);
            const TItem* item = items[i];
            const bool inWest = item->rect.Intersects(westRect);
            const bool inEast = item->rect.Intersects(eastRect);
            if (inWest && inEast)
                continue;
            if (inWest)
                west.items.push_back(item);
            else if (inEast)
                east.items.push_back(item);
            leaving[leave++] = static_cast<uint32_t>(i);
        }
        size_t size = n;
        for (size_t k = 0; k < leave; ++k) {
            const uint32_t p = where[leaving[k]], last = at[size - 1];
            items[p] = items[size - 1];
            at[p] = last;
            where[last] = p;
            --size;
        }
        items.resize(size);
        node.split = true;
    }

    std::pmr::monotonic_buffer_resource m_arena;
    // Made in the arena; null for a node never made.
    std::vector<SNode*> m_nodes;
    // Beside the nodes, so that a descent reads the children's regions
    // from one table.
    std::vector<pvc::CGeoRect> m_regions;
    pvc::CGeoRect m_rect;
    int32_t m_centreLon = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int64_t m_cellWidth = 1;
    int64_t m_cellHeight = 1;
    int32_t m_maxNode = 0;
};

} // namespace geo
