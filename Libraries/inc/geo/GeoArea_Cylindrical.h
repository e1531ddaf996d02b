// A polygon whose edges run straight in latitude and longitude (cylindrical
// lines), each vertex carrying whether the edge leaving it belongs to the
// drawn outline. Clipped to latitude/longitude rectangles (also across the
// 180th meridian, by unwrapping longitudes about the area's centre
// meridian with a step of 360.00000001 degrees so that a point on the far
// meridian never equals its twin) and cut into short pieces for drawing.
// Clipping interpolates linearly in degrees: exact for these lines.
#pragma once

#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <vector>

namespace plat::mfc { class CArchive; }

namespace geo {

class CGeoArea_Cylindrical {
public:
    struct CVertex {
        pvc::CGeoPoint point;
        bool edgeFlag = true;   // the edge from this vertex to the next is drawn
    };

    // The clip rectangle prepared for one area, degrees.
    struct CClipRect {
        double west = 0, east = 0, westUnwrapped = 0, eastUnwrapped = 0, north = 0, south = 0, centreLon = 0;

        CClipRect(const pvc::CGeoRect& rect, double centreLon);
        // 1 north of the rectangle, else 2 south of it; plus 4 east, 8 west.
        int Outcode(const pvc::CGeoPoint& point) const;
    };

    // The marker that introduces the archive form with edge flags.
    static constexpr double FlagsMarker = 1042.0;

    CGeoArea_Cylindrical() = default;
    // More than two points: every point a vertex with a drawn edge; fewer
    // give the empty area.
    explicit CGeoArea_Cylindrical(const std::vector<pvc::CGeoPoint>& points);
    CGeoArea_Cylindrical(const CGeoArea_Cylindrical&) = default;
    CGeoArea_Cylindrical& operator=(const CGeoArea_Cylindrical&) = default;

    const std::vector<CVertex>& Vertices() const { return m_vertices; }
    const pvc::CGeoRect& BoundingRect() const { return m_rect; }
    double CentreLon() const { return m_centreLon; }
    bool IsEmpty() const { return m_vertices.empty(); }
    // Marks whether the edge leaving vertex i is drawn (ignored out of range).
    void SetEdgeFlag(size_t i, bool drawn);

    void Serialize(plat::mfc::CArchive& ar);

    // The area clipped to the rectangle: 0, 1 or 2 results (two when the
    // rectangle's overlap with the area falls on both sides of the 180th
    // meridian).
    int IntersectRect(CGeoArea_Cylindrical& result1, CGeoArea_Cylindrical& result2, const pvc::CGeoRect& rect) const;
    // Clips to one rectangle with longitudes unwrapped about centreLon.
    bool ClipToRect(CGeoArea_Cylindrical& result, const pvc::CGeoRect& rect, double centreLon) const;

    // The outline cut so that no piece is longer than tolerance x 100 km,
    // starting with the closing edge; every vertex appears once, as the end
    // of its incoming edge.
    void GetEdgeLines(std::vector<pvc::CGeoPoint>& out, double tolerance) const;
    // One edge; a appended never, b always last. A tolerance of 0 or below
    // is taken as the smallest that ends the halving (about 1 m pieces).
    static void DensifyEdge(std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& a, const pvc::CGeoPoint& b,
                            double tolerance);

private:
    struct SClipVertex {
        pvc::CGeoPoint point;
        bool edgeFlag = true;
        int outcode = 0;
    };

    void SetFromClipped(const std::vector<SClipVertex>& clipped, double centreLon);
    void ComputeRect();

    std::vector<CVertex> m_vertices;
    pvc::CGeoRect m_rect;
    double m_centreLon = 0.0;
};

} // namespace geo
