// A spatial index of items over the whole world, for lookups by position or
// by rectangle among a few thousand items (the panels of a raster store).
//
// The world is cut into numbered nodes: node 1 is the whole world, the
// children of node n are 2n and 2n+1, and each level halves its parent's
// region, longitude first (level 1 west and east halves, level 2 south and
// north, and so on), down to the last level below 2^Bits. Neighbouring
// regions share no point. Each item lives in the deepest node reached so far
// whose region holds its rectangle: a node's bucket splits once it holds more
// than Capacity items, and then passes down the items that meet only one of
// its two halves. Items meeting both halves, or crossing the 180th meridian
// (which meets both halves of the world), stay where they are.
//
// A query visits the subtree of the smallest node holding the query
// rectangle level by level, in increasing node number, and then that node's
// ancestors; it yields the items whose rectangle meets the query rectangle
// and that the constraint admits. All arithmetic is exact 64-bit integer
// arithmetic on 1e-7 degree units. The index only grows; it has no lock.
#pragma once

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace geo {

// The constraint that admits every item.
struct CNullConstraint {
    template <class T>
    bool Admits(const T&) const
    {
        return true;
    }
};

// The rectangle of a pointer-like item: item->Rect().
struct CItemRectOf {
    template <class T>
    const pvc::CGeoRect& operator()(const T& item) const
    {
        return item->Rect();
    }
};

// Bit k of the argument moved to bit 2k, for arguments below 256: the
// interleaving of a column and a row into a node key. One table for every
// reader of the process.
inline const std::array<uint16_t, 256>& SpreadBitsTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (uint32_t v = 0; v < 256; ++v) {
            uint32_t s = 0;
            for (int k = 0; k < 8; ++k)
                s |= ((v >> k) & 1u) << (2 * k);
            t[v] = static_cast<uint16_t>(s);
        }
        return t;
    }();
    return table;
}

template <class T, int Bits, int Capacity, class TConstraint = CNullConstraint, class TRectOf = CItemRectOf>
class CSpatialIndex2 {
public:
    static_assert(Bits >= 2 && Bits <= 17, "columns and rows must fit the spread table");
    static constexpr uint32_t NodeCount = 1u << Bits;
    static constexpr uint32_t LastLevel = Bits - 1;
    static constexpr uint32_t Columns = 1u << ((LastLevel + 1) / 2);
    static constexpr uint32_t Rows = 1u << (LastLevel / 2);

    struct SBucket {
        SBucket() { items.reserve(Capacity + 1); }
        std::vector<T> items;
        bool split = false;
    };

    CSpatialIndex2() : m_nodes(NodeCount) {}
    CSpatialIndex2(const CSpatialIndex2&) = delete;
    CSpatialIndex2& operator=(const CSpatialIndex2&) = delete;

    static const pvc::CGeoRect& World()
    {
        static const pvc::CGeoRect world(pvc::Units90, -pvc::Units90, pvc::Units180, -pvc::Units180);
        return world;
    }

    uint32_t HighestNode() const { return m_highestNode; }
    // The bucket of a node; null when it has none.
    const SBucket* Bucket(uint32_t node) const { return node < NodeCount ? m_nodes[node].get() : nullptr; }

    void Insert(const T& item)
    {
        const pvc::CGeoRect& r = TRectOf{}(item);
        uint32_t a = 1;
        while (a <= m_highestNode / 2 && m_nodes[a] && m_nodes[a]->split) {
            const bool first = r.Intersects(NodeRect(2 * a));
            const bool second = r.Intersects(NodeRect(2 * a + 1));
            if (first && second)
                break;
            a = first ? 2 * a : 2 * a + 1;
        }
        SBucket& bucket = EnsureBucket(a);
        bucket.items.push_back(item);
        m_highestNode = std::max(m_highestNode, a);
        if (bucket.items.size() >= static_cast<size_t>(Capacity) + 1 && !bucket.split && 2 * a < NodeCount - 1) {
            Split(a);
            m_highestNode = std::max(m_highestNode, 2 * a + 1);
        }
    }

    // The region of a node: its west and south edges belong to it, its east
    // and north edges only on the last column and row.
    static pvc::CGeoRect NodeRect(uint32_t node)
    {
        const uint32_t level = static_cast<uint32_t>(std::bit_width(node)) - 1;
        const uint32_t bits = node - (1u << level);
        // Odd levels keep the column in the even bits, even levels in the odd.
        const uint32_t columnShift = level % 2 == 1 ? 0 : 1;
        uint32_t x = 0, y = 0;
        for (uint32_t k = 0; k < level; ++k) {
            const uint32_t bit = (bits >> k) & 1u;
            if (k % 2 == columnShift)
                x |= bit << (k / 2);
            else
                y |= bit << (k / 2);
        }
        const int64_t columns = int64_t{1} << ((level + 1) / 2);
        const int64_t rows = int64_t{1} << (level / 2);
        const pvc::CGeoRect& world = World();
        const int64_t w = kWorldWidth, h = kWorldHeight;
        const int64_t west = WrapLon(world.lonW + w * x / columns);
        int64_t east = WrapLon(world.lonW + w * (x + 1) / columns);
        if (x != columns - 1)
            east -= 1;
        const int64_t south = world.latS + h * y / rows;
        int64_t north = world.latS + h * (y + 1) / rows;
        if (y != rows - 1)
            north -= 1;
        return pvc::CGeoRect(static_cast<int32_t>(north), static_cast<int32_t>(south), static_cast<int32_t>(east),
                             static_cast<int32_t>(west));
    }

    // The smallest node whose region holds the rectangle.
    static uint32_t StartNode(const pvc::CGeoRect& r)
    {
        const pvc::CGeoRect& world = World();
        const bool eastCovered = InLonSpan(world.lonE, r);
        const bool westCovered = InLonSpan(world.lonW, r);
        if (eastCovered && westCovered)
            return 1;
        uint32_t cW = Column(r.lonW), cE = Column(r.lonE);
        if (eastCovered)
            cE = Columns - 1;
        else if (westCovered)
            cW = 0;
        uint32_t a = LastLevelNode(cW, Row(r.latN));
        uint32_t b = LastLevelNode(cE, Row(r.latS));
        while (a != b) {
            a >>= 1;
            b >>= 1;
        }
        return a;
    }

    // The items meeting a query rectangle: Start, then Advance until it
    // fails; Item() is the item of the last successful Advance.
    class CIterator {
    public:
        enum Phase { Descending = 0, Ascending = 1, Done = 2 };

        CIterator() = default;
        CIterator(const CSpatialIndex2& index, const pvc::CGeoRect& query, TConstraint constraint = TConstraint{})
            : m_index(&index), m_query(query), m_constraint(std::move(constraint))
        {
            if (query.IsEmpty() || !query.Intersects(World()))
                return;
            m_phase = Descending;
            m_start = m_node = m_levelFirst = StartNode(query);
            m_levelEnd = m_node + 1;
        }

        bool Advance()
        {
            while (m_phase != Done) {
                const SBucket* bucket = m_index->Bucket(m_node);
                if (bucket) {
                    while (m_position < bucket->items.size()) {
                        const T& item = bucket->items[m_position++];
                        if (TRectOf{}(item).Intersects(m_query) && m_constraint.Admits(item)) {
                            m_item = &item;
                            return true;
                        }
                    }
                }
                NextNode();
            }
            m_item = nullptr;
            return false;
        }

        const T& Item() const { return *m_item; }
        Phase GetPhase() const { return m_phase; }
        void SetDone()
        {
            m_phase = Done;
            m_item = nullptr;
        }
        uint32_t StartNodeOf() const { return m_start; }
        // Where the iterator stands: equal places give equal items.
        bool SamePlace(const CIterator& other) const
        {
            if (m_phase == Done || other.m_phase == Done)
                return m_phase == other.m_phase;
            return m_index == other.m_index && m_node == other.m_node && m_position == other.m_position &&
                   m_phase == other.m_phase;
        }

    private:
        void NextNode()
        {
            m_position = 0;
            if (m_phase == Descending) {
                // Nodes above the highest one in use have no bucket: the walk
                // down ends there as it would at the last level.
                const uint32_t last = std::min(NodeCount - 1, m_index->HighestNode());
                for (;;) {
                    ++m_node;
                    if (m_node == m_levelEnd) {
                        m_levelFirst *= 2;
                        m_levelEnd *= 2;
                        m_node = m_levelFirst;
                    }
                    if (m_levelFirst > last) {
                        m_phase = Ascending;
                        m_node = m_start;
                        break;
                    }
                    const SBucket* bucket = m_index->Bucket(m_node);
                    if (bucket && !bucket->items.empty() && NodeRect(m_node).Intersects(m_query))
                        return;
                }
            }
            if (m_node <= 1) {
                m_phase = Done;
                return;
            }
            m_node >>= 1;
        }

        const CSpatialIndex2* m_index = nullptr;
        pvc::CGeoRect m_query;
        TConstraint m_constraint{};
        uint32_t m_start = 1;
        uint32_t m_node = 1;
        uint32_t m_levelFirst = 1;
        uint32_t m_levelEnd = 2;
        Phase m_phase = Done;
        size_t m_position = 0;
        const T* m_item = nullptr;
    };

private:
    static constexpr int64_t kWorldWidth = 2 * int64_t{pvc::Units180};
    static constexpr int64_t kWorldHeight = 2 * int64_t{pvc::Units90};

    static int64_t WrapLon(int64_t lon)
    {
        if (lon > pvc::Units180)
            return lon - kWorldWidth;
        if (lon < -pvc::Units180)
            return lon + kWorldWidth;
        return lon;
    }

    // Whether the longitude lies in the rectangle's span, both ends included.
    static bool InLonSpan(int32_t lon, const pvc::CGeoRect& r)
    {
        if (r.IsEmpty())
            return false;
        if (r.lonW <= r.lonE)
            return lon >= r.lonW && lon <= r.lonE;
        return lon >= r.lonW || lon <= r.lonE;
    }

    static uint32_t Column(int32_t lon)
    {
        const int64_t c = (int64_t{lon} - World().lonW) * Columns / kWorldWidth;
        return static_cast<uint32_t>(std::clamp<int64_t>(c, 0, Columns - 1));
    }

    static uint32_t Row(int32_t lat)
    {
        const int64_t r = (int64_t{lat} - World().latS) * Rows / kWorldHeight;
        return static_cast<uint32_t>(std::clamp<int64_t>(r, 0, Rows - 1));
    }

    static uint32_t LastLevelNode(uint32_t column, uint32_t row)
    {
        const auto& spread = SpreadBitsTable();
        const uint32_t c = spread[column], r = spread[row];
        return (1u << LastLevel) + (LastLevel % 2 == 1 ? c + 2 * r : 2 * c + r);
    }

    SBucket& EnsureBucket(uint32_t node)
    {
        if (!m_nodes[node])
            m_nodes[node] = std::make_unique<SBucket>();
        return *m_nodes[node];
    }

    void Split(uint32_t a)
    {
        SBucket& first = EnsureBucket(2 * a);
        SBucket& second = EnsureBucket(2 * a + 1);
        const pvc::CGeoRect firstRect = NodeRect(2 * a), secondRect = NodeRect(2 * a + 1);
        SBucket& bucket = *m_nodes[a];
        std::vector<T>& items = bucket.items;
        std::vector<size_t> leaving;
        for (size_t i = 0; i < items.size(); ++i) {
            const pvc::CGeoRect& r = TRectOf{}(items[i]);
            const bool inFirst = r.Intersects(firstRect);
            const bool inSecond = r.Intersects(secondRect);
            if (inFirst && inSecond)
                continue;
            if (inFirst)
                first.items.push_back(items[i]);
            else if (inSecond)
                second.items.push_back(items[i]);
            leaving.push_back(i);
        }
        // Each leaving item, in order, gives its place to the bucket's last
        // item; where[k] follows the item first found at k as it moves.
        std::vector<size_t> where(items.size()), at(items.size());
        for (size_t k = 0; k < items.size(); ++k)
            where[k] = at[k] = k;
        for (const size_t k : leaving) {
            const size_t place = where[k];
            const size_t last = items.size() - 1;
            if (place != last) {
                items[place] = std::move(items[last]);
                at[place] = at[last];
                where[at[place]] = place;
            }
            items.pop_back();
        }
        bucket.split = true;
    }

    std::vector<std::unique_ptr<SBucket>> m_nodes;
    uint32_t m_highestNode = 0;
};

} // namespace geo
