// A spatial index of the segments of a ring or polygon over a fixed
// rectangle (latitude and relative longitude, 1e-7 degree): the 12-level
// heap-numbered partition of geo::CSpatialIndex (cell 1 the whole
// rectangle, cell c with children 2c and 2c+1, longitude and latitude
// halved alternately down to 64 x 32 leaves), a cell split when it holds 16
// segments. Queries start at the smallest cell holding the query
// rectangle, go down through its descendants and then up its ancestors.
// A rectangle narrower than 4098 units either way is widened first so that
// every leaf has room. The index owns its segments; they are only added.
// A query walks only the existing cells that meet its rectangle, level by
// level, and gives the segments in the order of the full level scan.
#pragma once

#include <geo/SpatialIndex.h>

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace vc {

class CSegmentIndex {
public:
    struct CSegment {
        int32_t from = 0;
        int32_t to = 0;
        pvc::CGeoRect rect;
    };
    using CTree = geo::CSpatialIndex<CSegment, 12, 16, geo::CSpatialIndexNullConstraint>;

    static constexpr uint32_t MinimumSpan = 4098;

    CSegmentIndex(const pvc::CGeoRect& rect, int expected);
    CSegmentIndex(const CSegmentIndex&) = delete;
    CSegmentIndex& operator=(const CSegmentIndex&) = delete;

    // The segment between two vertices (by index) at the given positions.
    void Insert(int32_t from, int32_t to, const pvc::CGeoPos& a, const pvc::CGeoPos& b);

    // The smallest cell whose region holds the rectangle.
    int FindCell(const pvc::CGeoRect& rect) const { return m_tree.NodeFor(rect); }
    pvc::CGeoRect CellRect(int cell) const { return m_tree.NodeRect(static_cast<uint32_t>(cell)); }
    // The index rectangle after widening.
    const pvc::CGeoRect& Rect() const { return m_tree.Rect(); }
    const CTree& Tree() const { return m_tree; }

    // The segments whose rectangle meets a query rectangle.
    class CQuery {
    public:
        CQuery(const CSegmentIndex& index, const pvc::CGeoRect& query);
        // The next candidate, or null at the end.
        const CSegment* Next();
        int StartCell() const { return m_start; }

    private:
        // Moves to the next cell to read; false at the end.
        bool NextCell();

        const CTree* m_tree;
        pvc::CGeoRect m_query;
        int m_start = 1;
        // 0: the start cell, 1: cells below it from the queue, 2: the cells
        // above it, 3: done.
        int m_phase = 3;
        uint32_t m_cell = 1;
        const CTree::SNode* m_node = nullptr;
        size_t m_item = 0;
        // Cells below the start that meet the query, in number order.
        uint16_t m_queue[CTree::NodeCount];
        uint32_t m_head = 0, m_tail = 0;
    };

private:
    static pvc::CGeoRect Widened(const pvc::CGeoRect& rect);

    CTree m_tree;
    std::vector<CSegment> m_store;
    // Beyond the reserve; a deque keeps their addresses.
    std::deque<CSegment> m_extra;
};

} // namespace vc
