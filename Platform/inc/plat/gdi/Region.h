// Regions of the drawing surface: an area built from rectangles and paths by
// replacing, intersecting, uniting, excluding, complementing and
// exclusive-or, as clip areas and for visibility tests. A region is kept as
// the list of its steps and rasterised (without anti-aliasing, pixel centres
// deciding) only when a question is asked, so visibility answers are the
// pixels the region would paint.
#pragma once

#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/HandleTable.h>
#include <plat/gdi/Matrix.h>
#include <plat/gdi/Types.h>

#include <memory>
#include <vector>

namespace plat::gdi {

enum class CombineMode { Replace = 0, Intersect = 1, Union = 2, Xor = 3, Exclude = 4, Complement = 5 };

class Region {
public:
    // The infinite region.
    Region();
    explicit Region(const RectF& rect);
    explicit Region(const Rect& rect);
    explicit Region(const GraphicsPath& path);

    void MakeInfinite();
    void MakeEmpty();

    Status Intersect(const RectF& r) { return Combine(Region(r), CombineMode::Intersect); }
    Status Intersect(const GraphicsPath& p) { return Combine(Region(p), CombineMode::Intersect); }
    Status Intersect(const Region& r) { return Combine(r, CombineMode::Intersect); }
    Status Union(const RectF& r) { return Combine(Region(r), CombineMode::Union); }
    Status Union(const GraphicsPath& p) { return Combine(Region(p), CombineMode::Union); }
    Status Union(const Region& r) { return Combine(r, CombineMode::Union); }
    Status Exclude(const RectF& r) { return Combine(Region(r), CombineMode::Exclude); }
    Status Exclude(const GraphicsPath& p) { return Combine(Region(p), CombineMode::Exclude); }
    Status Exclude(const Region& r) { return Combine(r, CombineMode::Exclude); }
    Status Xor(const Region& r) { return Combine(r, CombineMode::Xor); }
    Status Complement(const Region& r) { return Combine(r, CombineMode::Complement); }
    Status Combine(const Region& other, CombineMode mode);

    void Transform(const Matrix& m);

    // Whether any pixel of the rectangle (or the pixel at the point) lies in
    // the region. A rectangle without area is never visible.
    bool IsVisible(const RectF& rect) const;
    bool IsVisible(PointF p) const;
    bool IsEmpty() const;
    bool IsInfinite() const;
    // Pixel bounds of the region; zeros when empty.
    Rect GetBounds() const;
    // The pixels the region covers as integer rectangles, top to bottom and
    // left to right within a row: the runs of each pixel row, rows with the
    // same runs as the row above merged into taller rectangles. Empty for an
    // empty region; the infinite region (or any region reaching beyond the
    // largest tested window) is scanned within that window only.
    std::vector<Rect> GetRegionScans() const;

    // One step: the shape (the infinite plane, nothing, a path, or a whole
    // region given as operand) and how it combines with what the steps
    // before it gave.
    struct Step {
        CombineMode mode;
        bool infinite;
        bool empty;
        GraphicsPath path;
        std::shared_ptr<const Region> sub;
    };
    const std::vector<Step>& Steps() const { return m_steps; }

    // True when the region is the plane cut down by intersections only, so a
    // clip can be set without a mask.
    bool IsIntersectionOnly() const;

    // The region's handle (HandleTable.h), made on first use and released
    // with the region; a copy of a region has a handle of its own.
    uint32_t GetHandle() { return m_handle.Get(this, detail::HandleKind::Region); }
    static Region* FromHandle(uint32_t handle)
    {
        return static_cast<Region*>(detail::FindHandle(handle, detail::HandleKind::Region));
    }

private:
    std::vector<Step> m_steps;
    detail::CHandleRegistration m_handle;
};

} // namespace plat::gdi
