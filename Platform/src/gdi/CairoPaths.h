// Internal: replaying paths and regions onto cairo contexts.
#pragma once

#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Region.h>

#include <cairo.h>

#include <cstdint>

namespace plat::gdi::detail {

// Appends the path's figures to the context's current path (in user space).
void AppendPath(cairo_t* cr, const GraphicsPath& path);

// Paints the region with alpha 1 onto an alpha surface that the context
// draws on (cleared first), through the context's current transform.
void PaintRegion(cairo_t* cr, const Region& region);

// An A8 surface of window's size whose pixel (i, j) holds the region's
// coverage of device pixel (window.X + i, window.Y + j). Null when the window
// has no area.
cairo_surface_t* RasteriseRegion(const Region& region, const Rect& window);

// True when the region is the plane cut down by intersections with
// axis-aligned rectangles whose corners are whole pixels, or the plane
// itself: box receives the pixels it holds, [box[0], box[2]) x [box[1],
// box[3]) (far beyond any surface for the plane). Such a region holds
// exactly the pixels of that box when rasterised.
bool WholePixelBox(const Region& region, int64_t box[4]);

} // namespace plat::gdi::detail
