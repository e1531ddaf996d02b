// Area patterns: copies of the pattern's drawing laid on a grid of whole
// pixels anchored to the caller's pixel origin and the pattern's phase, in
// aligned (linear) or half-column shifted (staggered) rows, cut by the
// area's outline; and the phase shifts that keep the grid on the chart while
// the chart moves on the screen.
#include "preslib/PatternPhases.h"
#include "preslib/PresLibSymbol.h"

#include <geo/PixelPolygons.h>
#include <gdix/DrawSurface.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Region.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace s57 {

namespace {

// The least multiple of a positive step that is not below the value.
int32_t CeilToMultiple(int32_t value, int32_t step)
{
    const int32_t q = value / step;
    return (q * step < value ? q + 1 : q) * step;
}

float PhaseWithinTile(double shifted, int32_t tile)
{
    double v = std::fmod(shifted, static_cast<double>(tile));
    if (v < 0)
        v += tile;
    // A value just below 0 may come back as the tile itself.
    return v >= tile ? 0.0f : static_cast<float>(v);
}

} // namespace

int32_t CPresLibSymbol::TileWidth() const
{
    return m_minimumDistance + std::max(m_box.right, 0) - std::min(m_box.left, 0);
}

int32_t CPresLibSymbol::TileHeight() const
{
    return m_minimumDistance + std::max(m_box.bottom, 0) - std::min(m_box.top, 0);
}

plat::gdi::Point CPresLibSymbol::GetTileSpacing(const CSymbolDrawContext& context) const
{
    const double a = context.Scale() * context.Cosine();
    const double b = -context.Scale() * context.Sine();
    const double w = TileWidth();
    const double h = TileHeight();
    const int32_t columns = plat::gdi::RoundHalfAway(a * w + b * h);
    int32_t rows = plat::gdi::RoundHalfAway(a * h - b * w);
    if (m_staggered)
        rows *= 2;
    return {columns, rows};
}

void CPresLibSymbol::ShiftPhase(plat::gdi::PointF& phase, plat::gdi::PointF pixelOffset, float resolution) const
{
    const double s = CSymbolDrawContext::ScaleOf(resolution);
    if (!(s > 0))
        return;
    const int32_t w = TileWidth();
    const int32_t h = TileHeight();
    if (w > 0)
        phase.X = PhaseWithinTile(pixelOffset.X / s + phase.X, w);
    if (h > 0)
        phase.Y = PhaseWithinTile(pixelOffset.Y / s + phase.Y, h);
}

bool CPresLibSymbol::FillPixelPolygons(CDrawSurface& surface, const CPixelPolygons& polygons, float resolution,
                                       plat::gdi::Point phase, plat::gdi::Point origin) const
{
    if (polygons.m_points.empty())
        return false;
    CSymbolDrawContext context;
    PreparePen(context);
    plat::gdi::GraphicsPath path(plat::gdi::FillMode::Alternate);
    polygons.AddToPath(path);
    return FillPath(surface, context, path, resolution, phase, origin);
}

bool CPresLibSymbol::FillPolygon(CDrawSurface& surface, const plat::gdi::Point* points, int32_t count,
                                 float resolution, plat::gdi::Point phase, plat::gdi::Point origin) const
{
    if (!points || count < 3)
        return false;
    CSymbolDrawContext context;
    PreparePen(context);
    plat::gdi::GraphicsPath path(plat::gdi::FillMode::Alternate);
    path.AddPolygon(points, count);
    return FillPath(surface, context, path, resolution, phase, origin);
}

namespace {

// The grid of a pattern fill in pixels: copies at x = column anchor (mod
// the column spacing) on rows y = row anchor (mod the row step); in a
// staggered pattern the rows on the row period are shifted left by half a
// column. Every copy covers its position plus the pixel bounds r.
struct SPatternGrid {
    int32_t columnAnchor;
    int32_t shiftedAnchor;
    int32_t rowAnchor;
    int32_t across;
    int32_t step;
    int32_t period;
    bool staggered;
    plat::gdi::RectL r;

    // Visits every copy whose pixel bounds meet [left, right) x [top,
    // bottom), none other, row by row.
    template <class F>
    void Visit(int32_t left, int32_t top, int32_t right, int32_t bottom, F&& visit) const
    {
        // The first value of anchor + k * step that is not below the bound.
        auto firstFrom = [](int32_t anchor, int32_t spacing, int32_t bound) {
            return anchor + CeilToMultiple(bound - anchor, spacing);
        };
        const int32_t xEnd = right - r.left;
        const int32_t yEnd = bottom - r.top;
        for (int32_t y = firstFrom(rowAnchor, step, top - r.bottom); y < yEnd; y += step) {
            const bool shifted = staggered && CeilToMultiple(y - rowAnchor, period) == y - rowAnchor;
            for (int32_t x = firstFrom(shifted ? shiftedAnchor : columnAnchor, across, left - r.right); x < xEnd;
                 x += across)
                visit(x, y);
        }
    }
};

// Tiles and single copies are drawn into a picture of their own and painted
// through the area's pixels: one fill through the surface's own clip, where
// a clip of many rectangles would composite the whole surface per stroke.
constexpr int64_t kLargestPatternPicture = 1 << 22;

// A picture of w x h pixels whose pixel (0, 0) lies at the surface's pixel
// (left, top), drawn by draw onto a surface like the given one, then painted
// through the rectangles, repeated beyond its edges.
template <class F>
void PaintPatternPicture(CDrawSurface& surface, int32_t left, int32_t top, int32_t w, int32_t h,
                         const std::vector<plat::gdi::Rect>& through, F&& draw)
{
    plat::gdi::Graphics* g = surface.GetGraphics();
    plat::gdi::Bitmap picture(w, h, plat::gdi::PixelFormat::PArgb32);
    {
        plat::gdi::Graphics pictureGraphics(picture);
        pictureGraphics.SetSmoothingMode(g->GetSmoothingMode());
        pictureGraphics.SetTextRenderingHint(g->GetTextRenderingHint());
        pictureGraphics.SetCompositingMode(g->GetCompositingMode());
        CDrawSurface pictureSurface = surface;
        pictureSurface.m_graphics = &pictureGraphics;
        draw(pictureSurface);
    }
    plat::gdi::GraphicsPath pixels(plat::gdi::FillMode::Winding);
    for (const plat::gdi::Rect& rect : through)
        pixels.AddRectangle(plat::gdi::RectF{static_cast<float>(rect.X), static_cast<float>(rect.Y),
                                             static_cast<float>(rect.Width), static_cast<float>(rect.Height)});
    plat::gdi::TextureBrush brush(picture);
    brush.TranslateTransform(static_cast<float>(left), static_cast<float>(top));
    g->FillPath(brush, pixels);
}

// The parts of the rectangles inside [left, right) x [top, bottom).
std::vector<plat::gdi::Rect> PatternRectsWithin(const std::vector<plat::gdi::Rect>& rects, int32_t left, int32_t top,
                                                int32_t right, int32_t bottom)
{
    std::vector<plat::gdi::Rect> within;
    for (const plat::gdi::Rect& rect : rects) {
        const int32_t x0 = std::max(rect.X, left);
        const int32_t y0 = std::max(rect.Y, top);
        const int32_t x1 = std::min(rect.X + rect.Width, right);
        const int32_t y1 = std::min(rect.Y + rect.Height, bottom);
        if (x0 < x1 && y0 < y1)
            within.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return within;
}

// Whether a pixel lies in a region, read from its scan rectangles: rows of
// rectangles of one height from the top down, each row from left to right.
class CPatternScanLookup {
public:
    explicit CPatternScanLookup(std::vector<plat::gdi::Rect> scans) : m_scans(std::move(scans)) {}

    bool Holds(int32_t x, int32_t y) const
    {
        auto it = std::partition_point(m_scans.begin(), m_scans.end(),
                                       [y](const plat::gdi::Rect& r) { return r.Y + r.Height <= y; });
        for (; it != m_scans.end() && it->Y <= y; ++it)
            if (x >= it->X && x < it->X + it->Width)
                return true;
        return false;
    }

private:
    std::vector<plat::gdi::Rect> m_scans;
};

} // namespace

bool CPresLibSymbol::FillPath(CDrawSurface& surface, CSymbolDrawContext& context,
                              const plat::gdi::GraphicsPath& path, float resolution, plat::gdi::Point phase,
                              plat::gdi::Point origin) const
{
    plat::gdi::Graphics* g = surface.GetGraphics();
    if (!g)
        return false;
    context.SetTransform({0, 0}, 0, resolution);
    const plat::gdi::RectL r = GetPixelBounds({0, 0}, 0, resolution);
    const plat::gdi::Point spacing = GetTileSpacing(context);
    const int32_t across = spacing.X;
    const int32_t period = spacing.Y;
    // A grid without spacing at this resolution is no grid.
    if (across <= 0 || period <= 0)
        return false;
    const int32_t step = m_staggered ? period / 2 : period;
    if (step <= 0)
        return false;

    // A world transform moves the copies off the device's pixel grid: the
    // copies are then drawn one by one through the area as a clip.
    const bool onPixels = g->GetTransform().IsIdentity() && g->GetPageUnit() == plat::gdi::Unit::Pixel;
    // The area's pixels as rectangles: the drawing library lets
    // axis-parallel strokes through the holes of a slanted outline with
    // holes (a pattern's ticks would show inside an island). On the pixel
    // grid they are the pixels the surface's clip leaves of the area, and
    // the fill draws without the clip, whatever its shape.
    const plat::gdi::Region area(path);
    plat::gdi::Region visible = area;
    std::optional<plat::gdi::GraphicsState> clipped;
    if (onPixels) {
        plat::gdi::Region clipRegion;
        if (g->GetClip(clipRegion) == plat::gdi::Status::Ok && !clipRegion.IsInfinite())
            visible.Intersect(clipRegion);
        clipped = g->Save();
        g->ResetClip();
        visible.Intersect(g->GetClipBounds());
    }
    const std::vector<plat::gdi::Rect> scans = visible.GetRegionScans();
    const plat::gdi::RectF clip = g->GetClipBounds();
    auto restore = [&] {
        if (clipped)
            g->Restore(*clipped);
    };
    if (!std::isfinite(clip.X) || !std::isfinite(clip.Y) || !std::isfinite(clip.Width) ||
        !std::isfinite(clip.Height)) {
        restore();
        return false;
    }
    if (scans.empty()) {
        restore();
        return true;
    }
    // The pixels both the area and the surface's clip reach, as whole
    // pixels that cover them.
    int32_t clipX = static_cast<int32_t>(std::floor(clip.X));
    int32_t clipY = static_cast<int32_t>(std::floor(clip.Y));
    int32_t clipRight = static_cast<int32_t>(std::ceil(clip.X + clip.Width));
    int32_t clipBottom = static_cast<int32_t>(std::ceil(clip.Y + clip.Height));
    int32_t areaX = scans.front().X, areaY = scans.front().Y, areaRight = areaX, areaBottom = areaY;
    for (const plat::gdi::Rect& scan : scans) {
        areaX = std::min(areaX, scan.X);
        areaY = std::min(areaY, scan.Y);
        areaRight = std::max(areaRight, scan.X + scan.Width);
        areaBottom = std::max(areaBottom, scan.Y + scan.Height);
    }
    clipX = std::max(clipX, areaX);
    clipY = std::max(clipY, areaY);
    clipRight = std::min(clipRight, areaRight);
    clipBottom = std::min(clipBottom, areaBottom);
    if (clipX >= clipRight || clipY >= clipBottom) {
        restore();
        return true;
    }

    const int32_t phaseX = plat::gdi::RoundHalfAway(context.Scale() * phase.X);
    const int32_t phaseY = plat::gdi::RoundHalfAway(context.Scale() * phase.Y);
    const int32_t columnAnchor = origin.X - phaseX + r.left;
    const SPatternGrid grid{columnAnchor, columnAnchor - across / 2, origin.Y - phaseY + r.top, across, step, period,
                            m_staggered, r};
    auto drawCopy = [&](CDrawSurface& onto, int32_t x, int32_t y) {
        context.SetTransform({static_cast<float>(x), static_cast<float>(y)}, 0, resolution);
        Draw(onto, context);
    };

    // Small symbols with wide gaps are drawn only where they fit whole.
    const int32_t symbolWidth = r.right - r.left + 1;
    const int32_t symbolHeight = r.bottom - r.top + 1;
    const bool wholeOnly = 2 * (across - symbolWidth) > symbolWidth && 2 * (step - symbolHeight) > symbolHeight;
    if (!wholeOnly && onPixels && int64_t(across) * period <= kLargestPatternPicture) {
        // One tile of the grid, repeated over the area: the grid repeats
        // after a column spacing across and a row period down.
        PaintPatternPicture(surface, grid.columnAnchor, grid.rowAnchor, across, period,
                            PatternRectsWithin(scans, clipX, clipY, clipRight, clipBottom),
                            [&](CDrawSurface& tile) {
                                grid.Visit(grid.columnAnchor, grid.rowAnchor, grid.columnAnchor + across,
                                           grid.rowAnchor + period, [&](int32_t x, int32_t y) {
                                               drawCopy(tile, x - grid.columnAnchor, y - grid.rowAnchor);
                                           });
                            });
        restore();
        return true;
    }

    auto inside = [&](int32_t px, int32_t py) {
        return area.IsVisible(plat::gdi::PointF{static_cast<float>(px), static_cast<float>(py)});
    };
    if (onPixels) {
        // The corners are looked up in the area's own pixels, within the
        // clip or not, as the area's outline decides what fits whole.
        std::optional<CPatternScanLookup> areaPixels;
        if (wholeOnly)
            areaPixels.emplace(area.GetRegionScans());
        auto holds = [&](int32_t px, int32_t py) { return areaPixels->Holds(px, py); };
        grid.Visit(clipX, clipY, clipRight, clipBottom, [&](int32_t x, int32_t y) {
            if (wholeOnly && !(holds(x + r.left, y + r.top) && holds(x + r.right, y + r.top) &&
                               holds(x + r.right, y + r.bottom) && holds(x + r.left, y + r.bottom)))
                return;
            // A copy the area holds whole needs no clip; one that crosses a
            // hole or the outline is cut by the area's pixels.
            const int32_t left = x + r.left;
            const int32_t top = y + r.top;
            const int32_t w = r.right - r.left + 1;
            const int32_t h = r.bottom - r.top + 1;
            const std::vector<plat::gdi::Rect> within = PatternRectsWithin(scans, left, top, left + w, top + h);
            int64_t covered = 0;
            for (const plat::gdi::Rect& rect : within)
                covered += int64_t(rect.Width) * rect.Height;
            if (covered == int64_t(w) * h)
                drawCopy(surface, x, y);
            else if (!within.empty() && int64_t(w) * h <= kLargestPatternPicture)
                PaintPatternPicture(surface, left, top, w, h, within,
                                    [&](CDrawSurface& picture) { drawCopy(picture, x - left, y - top); });
        });
        restore();
        return true;
    }

    const plat::gdi::GraphicsState state = g->Save();
    plat::gdi::GraphicsPath pixels(plat::gdi::FillMode::Winding);
    for (const plat::gdi::Rect& scan : scans)
        pixels.AddRectangle(plat::gdi::RectF{static_cast<float>(scan.X), static_cast<float>(scan.Y),
                                             static_cast<float>(scan.Width), static_cast<float>(scan.Height)});
    g->SetClip(pixels, plat::gdi::CombineMode::Intersect);
    grid.Visit(clipX, clipY, clipRight, clipBottom, [&](int32_t x, int32_t y) {
        if (!wholeOnly || (inside(x + r.left, y + r.top) && inside(x + r.right, y + r.top) &&
                           inside(x + r.right, y + r.bottom) && inside(x + r.left, y + r.bottom)))
            drawCopy(surface, x, y);
    });
    g->Restore(state);
    return true;
}

void ShiftPatternPhases(std::vector<PatternPhase>& phases, plat::gdi::PointF pixelOffset, float resolution,
                        const CSymbolDB_Area& patterns)
{
    // Every filed number gets a phase, also the numbers past the count of
    // definitions that names outside the built-in list are filed under.
    const auto reach = static_cast<size_t>(std::max(patterns.NumberEnd(), 0));
    if (phases.size() < reach)
        phases.resize(reach, PatternPhase{0, 0});
    ShiftPatternPhases(phases, patterns, [&](const CPresLibSymbol& pattern, PatternPhase& phase) {
        pattern.ShiftPhase(phase, pixelOffset, resolution);
    });
}

} // namespace s57
