// Closed polygons in device pixels (integer vertices), the output of every
// area projection: filled, added to paths for combined filling, and tested
// against rectangles for hit tests and for whether they hide what lies
// beneath. Polygons are closed implicitly (the last vertex is not repeated).
#pragma once

#include <plat/gdi/Types.h>

#include <cstdint>
#include <vector>

namespace plat::gdi {
class Brush;
class Graphics;
class GraphicsPath;
} // namespace plat::gdi

class CPixelPolygons {
public:
    std::vector<plat::gdi::Point> m_points;
    std::vector<int32_t> m_counts;

    void Clear()
    {
        m_points.clear();
        m_counts.clear();
    }

    // Each polygon as one figure of the path; a failure stays in the path's
    // last status and the next polygon is still added.
    void AddToPath(plat::gdi::GraphicsPath& path) const;
    // Each polygon filled on its own with the alternate rule.
    void Fill(plat::gdi::Graphics& graphics, const plat::gdi::Brush& brush) const;
    // x, y, width, height of all points; zeros without points.
    plat::gdi::Rect BoundingRect() const;
    // Whether the rectangle touches some polygon.
    bool HitTest(const plat::gdi::RectF& rect) const;
    // Whether the polygons together cover the whole rectangle.
    bool CoversRect(const plat::gdi::RectF& rect) const;

    void AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The ring rounded to whole pixels (halves away from zero), repeated
    // neighbours dropped; nothing is added when fewer than 3 points remain.
    void AddRoundedRing(const plat::gdi::PointF* ring, size_t count);
    void AddRoundedRing(const std::vector<plat::gdi::PointF>& ring) { AddRoundedRing(ring.data(), ring.size()); }
};
