// Cuts an area's boundary, followed point by point in float device pixels,
// at a clip rectangle (the view widened by a margin) and closes the pieces
// along the rectangle's border into integer pixel polygons, so an area that
// runs out of the view is filled up to the view's edges. The border is
// walked clockwise on the screen (y downward) from each exit to the next
// entry: a boundary running clockwise on the screen is closed around its
// inside, one running the other way around the rest of the rectangle.
// Optionally the parts of the outline that run along the border come back
// as polylines, so callers can tell real area edges from clip edges.
//
// Use: construct, AddPoint with the first point, AddPointClipped with every
// further point (the boundary closed: its last point repeats the first),
// then GetResult once.
#pragma once

#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <vector>

class CPixelPolygonClipper {
public:
    // clip: left < right, top < bottom (device pixels). direction: the way a
    // piece end lying inside the rectangle is carried out to the border.
    CPixelPolygonClipper(const plat::gdi::RectL& clip, const plat::gdi::PointF& direction, int expectedPoints);

    // Starts the boundary (or a further ring) at the point.
    void AddPoint(const plat::gdi::PointF& p);
    // The next point of the boundary.
    void AddPointClipped(const plat::gdi::PointF& p);
    // Closes the current piece and starts a new one.
    void EndRing();
    // Closes the pieces along the border and appends the polygons; border
    // stretches of the outlines go to borderLines when given. Consumes the
    // pieces.
    void GetResult(CPixelPolygons& polygons, geo::CPixelPolyLines* borderLines);

    // Enclosure of the view, decided by the caller while feeding the
    // boundary (it counts crossings north and south of the view): when both
    // counts are odd and the boundary never crossed the rectangle, the
    // boundary encloses the whole rectangle. Both start at 0.
    int32_t m_northCount = 0;
    int32_t m_southCount = 0;

    // Border side of a point: 0 left, 1 top, 2 right, 3 bottom, 5 not on
    // the border. Corners: top-left is top, top-right right, bottom-right
    // bottom, bottom-left left.
    int BorderSide(const plat::gdi::PointF& p) const;
    // Bits 1 above, 2 below, 4 right, 8 left; 0 inside or on the border.
    uint32_t OutCode(const plat::gdi::PointF& p) const;

private:
    struct SCrossing {
        float x;
        float y;
        int32_t piece;
        uint8_t entry;
        uint8_t dropped;
    };
    using Piece = std::vector<plat::gdi::PointF>;

    void Append(const plat::gdi::PointF& p);
    plat::gdi::PointF ClipIntersection(const plat::gdi::PointF& a, const plat::gdi::PointF& b, uint32_t code) const;
    plat::gdi::PointF ProjectToBorder(const plat::gdi::PointF& p) const;
    void WalkBorder(Piece& piece, geo::CPixelPolyLines* lines, plat::gdi::PointF from, plat::gdi::PointF to,
                    bool coincidence) const;
    std::vector<SCrossing> BuildCrossings(bool& coincidence) const;
    void ResolveCoincident(std::vector<SCrossing>& list, bool& coincidence) const;
    int CompareCoincidentPieces(const SCrossing& exit, const SCrossing& entry) const;
    bool OnBorder(const plat::gdi::PointF& p) const { return BorderSide(p) != 5; }

    std::vector<Piece> m_pieces;
    int32_t m_left;
    int32_t m_top;
    int32_t m_right;
    int32_t m_bottom;
    float m_dx;
    float m_dy;
    uint32_t m_lastCode = 0;
    plat::gdi::PointF m_last;
};
