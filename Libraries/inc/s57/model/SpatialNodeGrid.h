// The node arithmetic of the implicit spatial trees (a cell's feature index
// and the SENC's per-usage cell indexes): node 1 covers the index rectangle,
// node n has the children 2n and 2n + 1, each level halving its parent by
// longitude first, then latitude, alternating, down to a deepest level of
// `columns` by `rows` nodes (columns = 2 x rows, a power of two). Positions
// are 1e-7 degree units; a rectangle across the 180th meridian is measured
// eastwards from its west edge.
#pragma once

#include <pvc/GeoRect.h>

#include <cstdint>
#include <utility>

namespace s57 {

class CSpatialNodeGrid {
public:
    CSpatialNodeGrid() = default;
    CSpatialNodeGrid(const pvc::CGeoRect& rect, int columns, int rows);

    const pvc::CGeoRect& Rect() const { return m_rect; }
    uint32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t CentreLon() const { return m_centreLon; }
    // The first node of the deepest level (columns x rows).
    int FirstDeepestNode() const { return m_columns * m_rows; }

    // The node's part of the rectangle (east and north edges one unit short
    // of the neighbour's, except at the rectangle's own edges).
    pvc::CGeoRect NodeRect(int node) const;
    // Column and row of a position at the deepest level, clamped.
    std::pair<int, int> GridCell(int32_t lat, int32_t lon) const;
    // The smallest node whose region holds the query (by its corners'
    // grid cells): node 1 when both edges of the rectangle lie within the
    // query's longitudes.
    int StartNode(const pvc::CGeoRect& query) const;

    // Bit k of the value to bit 2k.
    static int Spread(int value);
    // Whether a longitude lies within a rectangle's longitude span.
    static bool LonInSpan(int32_t lon, const pvc::CGeoRect& span);

private:
    pvc::CGeoRect m_rect;
    uint32_t m_width = 1;
    int32_t m_height = 1;
    int32_t m_centreLon = 0;
    int m_columns = 1;
    int m_rows = 1;
};

} // namespace s57
