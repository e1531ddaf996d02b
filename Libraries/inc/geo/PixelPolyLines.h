// Open polylines in device pixels (float vertices), the output of every line
// projection: stroked by the line drawing and tested for nearness by the hit
// lists. Segments are appended one at a time and joined to the last polyline
// when they start where it ends, so a densified line stays one polyline.
#pragma once

#include <plat/gdi/Types.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace plat::gdi {
class Graphics;
class Pen;
} // namespace plat::gdi

namespace geo {

// Whether two pixel points are more than 0.3 pixel apart in x or in y.
inline bool PixelPointsDiffer(const plat::gdi::PointF& a, const plat::gdi::PointF& b)
{
    return std::fabs(a.X - b.X) > 0.3f || std::fabs(a.Y - b.Y) > 0.3f;
}

class CPixelPolyLines {
public:
    std::vector<plat::gdi::PointF> m_points;
    std::vector<int32_t> m_counts;

    void Clear()
    {
        m_points.clear();
        m_counts.clear();
    }

    // Each polyline as one connected line; failures stay in the graphics
    // object's last status.
    void Draw(plat::gdi::Graphics& graphics, const plat::gdi::Pen& pen) const;
    // x, y, width, height of all points; zeros without points.
    plat::gdi::RectF BoundingRect() const;
    // Whether some segment comes within the distance of the rectangle.
    bool IsNear(float distance, const plat::gdi::RectF& rect) const;

    // Appends the segment, continuing the last polyline when it ends within
    // 0.3 pixel of from, and reusing a last polyline that shrank to a point.
    void AddSegment(const plat::gdi::PointF& from, const plat::gdi::PointF& to);
    // Appends the part of the segment inside x <= px < x + width,
    // y <= py < y + height.
    void AddClippedSegment(const plat::gdi::PointF& p1, const plat::gdi::PointF& p2, const plat::gdi::RectF& clip);

    // Out-code of a point against the clip of AddClippedSegment: 1 left of
    // it, 2 at or beyond its right edge, 4 above, 8 at or below its bottom.
    static int OutCode(const plat::gdi::PointF& p, const plat::gdi::RectF& clip);
    // Cuts a segment whose codes share no bit and are not both 0 down to the
    // rectangle, in single precision; false when nothing is left.
    static bool ClipSegment(plat::gdi::PointF& a, plat::gdi::PointF& b, int codeA, int codeB,
                            const plat::gdi::RectF& clip);
};

} // namespace geo
