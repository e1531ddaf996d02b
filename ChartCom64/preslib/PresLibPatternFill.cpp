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

    const plat::gdi::GraphicsState state = g->Save();
    const plat::gdi::Region area(path);
    // The clip is the area's pixels as rectangles: the drawing library lets
    // axis-parallel strokes through the holes of a clip made from a slanted
    // outline with holes (a pattern's ticks would show inside an island).
    plat::gdi::GraphicsPath pixels(plat::gdi::FillMode::Winding);
    for (const plat::gdi::Rect& scan : area.GetRegionScans())
        pixels.AddRectangle(plat::gdi::RectF{static_cast<float>(scan.X), static_cast<float>(scan.Y),
                                             static_cast<float>(scan.Width), static_cast<float>(scan.Height)});
    g->SetClip(pixels, plat::gdi::CombineMode::Intersect);
    const plat::gdi::RectF bounds = g->GetClipBounds();
    if (!std::isfinite(bounds.X) || !std::isfinite(bounds.Y) || !std::isfinite(bounds.Width) ||
        !std::isfinite(bounds.Height)) {
        g->Restore(state);
        return false;
    }
    // The clip bounds as whole pixels that cover them.
    const auto clipX = static_cast<int32_t>(std::floor(bounds.X));
    const auto clipY = static_cast<int32_t>(std::floor(bounds.Y));
    const int32_t clipRight = static_cast<int32_t>(std::ceil(bounds.X + bounds.Width));
    const int32_t clipBottom = static_cast<int32_t>(std::ceil(bounds.Y + bounds.Height));

    // The grid: copies at x = origin x - phase x + R.left (mod the column
    // spacing), rows at y = origin y - phase y + R.top (mod the row step);
    // in a staggered pattern the rows on the row period are shifted left by
    // half a column. Every copy whose pixel bounds meet the clip bounds is
    // visited, none other.
    const int32_t phaseX = plat::gdi::RoundHalfAway(context.Scale() * phase.X);
    const int32_t phaseY = plat::gdi::RoundHalfAway(context.Scale() * phase.Y);
    const int32_t columnAnchor = origin.X - phaseX + r.left;
    const int32_t shiftedAnchor = columnAnchor - across / 2;
    const int32_t rowAnchor = origin.Y - phaseY + r.top;
    // The first value of anchor + k * step that is not below the bound.
    auto firstFrom = [](int32_t anchor, int32_t step, int32_t bound) {
        return anchor + CeilToMultiple(bound - anchor, step);
    };
    const int32_t xEnd = clipRight - r.left;
    const int32_t yEnd = clipBottom - r.top;

    // Small symbols with wide gaps are drawn only where they fit whole.
    const int32_t symbolWidth = r.right - r.left + 1;
    const int32_t symbolHeight = r.bottom - r.top + 1;
    const bool wholeOnly = 2 * (across - symbolWidth) > symbolWidth && 2 * (step - symbolHeight) > symbolHeight;
    auto inside = [&](int32_t px, int32_t py) {
        return area.IsVisible(plat::gdi::PointF{static_cast<float>(px), static_cast<float>(py)});
    };

    for (int32_t y = firstFrom(rowAnchor, step, clipY - r.bottom); y < yEnd; y += step) {
        const bool shifted = m_staggered && CeilToMultiple(y - rowAnchor, period) == y - rowAnchor;
        for (int32_t x = firstFrom(shifted ? shiftedAnchor : columnAnchor, across, clipX - r.right); x < xEnd;
             x += across) {
            if (wholeOnly && !(inside(x + r.left, y + r.top) && inside(x + r.right, y + r.top) &&
                               inside(x + r.right, y + r.bottom) && inside(x + r.left, y + r.bottom)))
                continue;
            context.SetTransform({static_cast<float>(x), static_cast<float>(y)}, 0, resolution);
            Draw(surface, context);
        }
    }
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
