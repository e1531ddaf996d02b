// A closed polygon of geographic edges with its bounding rectangle: the
// stored extent of a raster chart panel. Each edge holds its first point and
// three flags; an edge whose first flag is set carries two further points.
// Built from a list of outline points (an edge from each point to the next,
// closing back to the first). Archived as the stores have always held it;
// the older point-list form still loads.
#pragma once

#include <cstdint>
#include <vector>

#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

namespace plat::mfc {
class CArchive;
}

namespace geo {

class CGeoPolygonArea {
public:
    struct CEdge {
        pvc::CGeoPoint first;
        bool firstFlag = false;  // the edge carries the two further points
        bool secondFlag = false;
        bool thirdFlag = true;   // archived inverted (bit 2 set when false)
        pvc::CGeoPoint further1;
        pvc::CGeoPoint further2;
    };

    CGeoPolygonArea() = default;

    // An edge between each two consecutive points; a last point equal to the
    // first is dropped; fewer than three points give no edge.
    void Build(const std::vector<pvc::CGeoPoint>& points);

    // No edge, or one or two edges none of which has its first flag set.
    bool IsEmpty() const;

    const std::vector<CEdge>& Edges() const { return m_edges; }
    std::vector<CEdge>& Edges() { return m_edges; }
    const pvc::CGeoRect& BoundingRect() const { return m_rect; }
    double Value() const { return m_value; }

    // Rectangle (four 32-bit values), the marker 1042.0, the value, the edge
    // count, then each edge: 32-bit schema 1, first point, a 16-bit flags word
    // and, with the first flag, the two further points. Loading also takes the
    // older form (no marker: the value, a point count and the points). Counts
    // never size an allocation ahead of the data.
    void Serialize(plat::mfc::CArchive& ar);

    bool operator==(const CGeoPolygonArea& other) const;

private:
    pvc::CGeoRect m_rect;
    double m_value = 0.0;
    std::vector<CEdge> m_edges;
};

} // namespace geo
