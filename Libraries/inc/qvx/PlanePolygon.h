// Polygons with integer vertices in a flat (pixel or grid) coordinate system:
// the valid area of a national grid in grid metres, raster panel outlines in
// chart pixels clipped to the view. The ring is kept open (a repeated closing
// vertex is dropped when vertices are taken over) with a bounding rectangle
// computed when first asked for. CPlaneSegment is the plain segment record of
// the raster chart writer.
#pragma once

#include <plat/gdi/Types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::mfc { class CArchive; }

namespace qvx {

// A polygon in single precision with its bounds, as the raster panels hold
// their outlines before scaling to device pixels.
struct CPlanePolygonF {
    std::vector<plat::gdi::PointF> vertices;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

class CPlanePolygon {
public:
    class CPlaneLine {
    public:
        CPlaneLine(const plat::gdi::Point& start, const plat::gdi::Point& end) : m_start(start), m_end(end) {}
        virtual ~CPlaneLine() = default;
        // Whether the two segments cross (a point on the other line counts
        // as lying on one fixed side).
        bool Intersects(const CPlaneLine& other) const;

        plat::gdi::Point m_start;
        plat::gdi::Point m_end;
    };

    CPlanePolygon() = default;
    explicit CPlanePolygon(const std::vector<plat::gdi::Point>& points) { Assign(points.data(), points.size()); }
    CPlanePolygon(const plat::gdi::Point* points, size_t count) { Assign(points, count); }
    // Every coordinate and bound multiplied by the factor and rounded half
    // away from zero; the scaled bounds become the cached bounds.
    CPlanePolygon(const CPlanePolygonF& source, double factor);
    // The part of the polygon inside the rectangle (left and top edges
    // inside, right and bottom outside); empty when nothing is inside.
    CPlanePolygon(const CPlanePolygon& source, const plat::gdi::RectL& clip);

    // Takes the points over, dropping a last point equal to the first.
    void Assign(const plat::gdi::Point* points, size_t count);

    const std::vector<plat::gdi::Point>& GetVertices() const { return m_vertices; }
    bool IsEmpty() const { return m_vertices.empty(); }

    // Least x and y to greatest x and y plus one, so every vertex lies
    // inside under the rectangle convention; all zero without vertices.
    plat::gdi::RectL GetBounds() const;
    // 0 outside, 1 on an edge, 2 inside.
    int HitTest(const plat::gdi::Point& p) const;
    bool Contains(const plat::gdi::Point& p) const { return HitTest(p) != 0; }

    // The vertex count (32-bit) and each vertex as two little-endian 32-bit
    // integers. No schema number.
    void Serialize(plat::mfc::CArchive& ar);

private:
    std::vector<plat::gdi::Point> m_vertices;
    mutable plat::gdi::RectL m_bounds;
};

} // namespace qvx

// A plain segment of the raster chart writer.
class CPlaneSegment {
public:
    CPlaneSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
    double Length() const;

    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};
