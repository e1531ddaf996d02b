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
//
// An index whose callers take the segments in any order (they count or
// test them) keeps them in a uniform grid instead and fills the tree only
// when a query needs it. The grid gives exactly the segments the tree
// would: those whose rectangle meets the query's, whenever the tree's
// start cell holds the part of the query inside the index and every
// segment lies inside the index (a segment then sits in a cell holding it,
// below or above the start cell, and is found). Any other query, or any
// segment outside the index, goes to the tree.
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
    // A rectangle as an index over it widens it.
    static pvc::CGeoRect Widened(const pvc::CGeoRect& rect);

    // The order queries give their segments in.
    enum class EOrder {
        Tree, // that of the level scan
        Any,  // any: the grid may answer
    };

    // The shape of the queries an index in any order expects most.
    enum class EQueries {
        Any,
        Meridians, // tall and thin, like rays along a meridian: narrow grid columns
    };

    CSegmentIndex(const pvc::CGeoRect& rect, int expected, EOrder order = EOrder::Tree,
                  EQueries queries = EQueries::Any);
    ~CSegmentIndex();
    CSegmentIndex(const CSegmentIndex&) = delete;
    CSegmentIndex& operator=(const CSegmentIndex&) = delete;

    // The segment between two vertices (by index) at the given positions.
    void Insert(int32_t from, int32_t to, const pvc::CGeoPos& a, const pvc::CGeoPos& b);

    // The smallest cell whose region holds the rectangle.
    int FindCell(const pvc::CGeoRect& rect) const { return m_tree.NodeFor(rect); }
    pvc::CGeoRect CellRect(int cell) const { return m_tree.NodeRect(static_cast<uint32_t>(cell)); }
    // The index rectangle after widening.
    const pvc::CGeoRect& Rect() const { return m_tree.Rect(); }
    // Every segment added so far in it.
    const CTree& Tree() const
    {
        FillTree();
        return m_tree;
    }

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
        const CSegment* NextInGrid();

        const CTree* m_tree;
        const CSegmentIndex* m_index;
        pvc::CGeoRect m_query;
        int m_start = 1;
        // 0: the start cell, 1: cells below it from the queue, 2: the cells
        // above it, 3: done, 4: the grid.
        int m_phase = 3;
        uint32_t m_cell = 1;
        const CTree::SNode* m_node = nullptr;
        size_t m_item = 0;
        // The grid cells of the query, the one being read and its next entry.
        uint32_t m_column0 = 0, m_column1 = 0, m_row0 = 0, m_row1 = 0;
        uint32_t m_column = 0, m_row = 0;
        int32_t m_entry = -1;
        // Cells below the start that meet the query, in number order.
        uint16_t m_queue[CTree::NodeCount];
        uint32_t m_head = 0, m_tail = 0;
    };

private:
    struct CGridEntry {
        const CSegment* segment;
        int32_t next;
        // The segment's south-west grid cell.
        uint16_t column;
        uint16_t row;
    };

    // The tables of indexes that are gone, kept by a thread for its next
    // indexes so that these reuse memory already touched (made on the
    // thread's start: see AddThreadPrimer).
    struct CPool;
    static const bool s_poolPrimed;

    // Adds the segments not yet in the tree, in the order they came.
    void FillTree() const;
    void AddToGrid(const CSegment* segment);
    // Whether the grid gives what the tree would for the query.
    bool GridAnswers(const pvc::CGeoRect& query, int start) const;
    uint32_t GridColumn(int32_t lon) const
    {
        return static_cast<uint32_t>((int64_t{lon} - m_gridWest) >> m_columnShift);
    }
    uint32_t GridRow(int32_t lat) const { return static_cast<uint32_t>((int64_t{lat} - m_gridSouth) >> m_rowShift); }

    mutable CTree m_tree;
    // How many of the segments the tree holds.
    mutable size_t m_inTree = 0;
    std::vector<CSegment> m_store;
    // Beyond the reserve; a deque keeps their addresses.
    std::deque<CSegment> m_extra;

    // The grid over the index rectangle, while every segment fits it.
    bool m_grid = false;
    int64_t m_gridWest = 0, m_gridSouth = 0;
    // A cell is 1 << m_columnShift wide and 1 << m_rowShift tall.
    int m_columnShift = 0, m_rowShift = 0;
    uint32_t m_columns = 0, m_rows = 0;
    size_t m_entryLimit = 0;
    // Each cell's first entry (-1 none); entries chained by next.
    std::vector<int32_t> m_heads;
    std::vector<CGridEntry> m_entries;
};

} // namespace vc
