// The geometry the draw objects of the drawing list carry: pixel runs of
// line objects from projected polylines, light-sector arcs and legs, the
// pens of simple line styles, the placing of symbols, the pixel form of
// area vectors with the label point where centred symbols and texts go, the
// tests of a point against a ring, and the hit tests of the collect mode.
// Nothing here throws; what cannot be placed is reported by the result.
#pragma once

#include "portrayal/DrawingList.h"

#include <plat/gdi/Types.h>

#include <cstddef>
#include <cstdint>

namespace geo {
class CGeoPix;
}

namespace s57 {

using CLineObject = CDrawingList::CLineObject;
using CSymbolObject = CDrawingList::CSymbolObject;
using CPixelArea = CDrawingList::CPixelArea;

// Appends one segment to the runs: a point within 0.3 pixel of the last one
// continues its run, a two-point run that shrank to one point is reused.
void AppendRunSegment(CLineObject& line, const plat::gdi::PointF& a, const plat::gdi::PointF& b);
// Drops a last run that holds fewer than two distinct points.
void FinishRuns(CLineObject& line);

// Line object points; each is true when the object ends with a point.
bool SetRunsFromPolyline(CLineObject& line, const plat::gdi::PointF* points, size_t count);
// An arc about the centre from bearing1 to bearing2 (degrees, clockwise),
// one segment per 5 degrees of sweep (one chord below 10 degrees); radius
// in metres on the ground, or on the screen at the symbol resolution
// (pixels per inch).
bool SetArcGround(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& centre, double bearing1,
                  double bearing2, double radiusMetres);
bool SetArcScreen(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& centre, double bearing1,
                  double bearing2, double radiusMetres, int32_t symbolResolution);
// One straight leg from the position along the bearing.
bool SetLegGround(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& position, double bearing,
                  double lengthMetres);
bool SetLegScreen(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& position, double bearing,
                  double lengthMetres, int32_t symbolResolution);
// The pens of a simple line: style 0 solid, 1 dashed, 2 dotted; width in
// units of 0.3 mm at the symbol resolution, 1 to 100 pixels; dash and gap
// in pen widths.
void SetPen(CLineObject& line, int32_t style, int32_t width, int32_t colour, int32_t symbolResolution);
// The pixel width of an S-52 line width (0.3 mm units) at the resolution.
double LineWidthPixels(int32_t width, int32_t symbolResolution);

// The symbol's pixel and rotation; a true bearing is turned into the
// screen angle at the position. Always true.
bool PlaceSymbol(CSymbolObject& symbol, const geo::CGeoPix& view, const pvc::CGeoPos& position, double rotation,
                 bool trueBearing);

// The rings of the area vector's faces projected and clipped; the label
// point unset. True when some point was produced.
bool BuildPixelArea(CPixelArea& area, const geo::CGeoPix& view, const CVector_Areas& areas);
// The label point and its ring's size, from the rings clamped into the
// view rectangle: the area-weighted centroid when a ring holds it,
// otherwise a point of the ring whose centroid lies nearest to it.
bool ComputeLabelPoint(CPixelArea& area, const plat::gdi::RectL& view);
// Even-odd test of the point against the closed ring.
bool PointInRing(const plat::gdi::Point* ring, size_t count, const plat::gdi::PointF& point);

// Whether the line's runs come within its pen's reach of the rectangle.
bool LineHitsRect(const CLineObject& line, const plat::gdi::RectF& rect);
// Whether the symbol's pixel box meets the rectangle.
bool SymbolHitsRect(const CSymbolObject& symbol, const plat::gdi::RectL& rect);

// The size factor of a point symbol under the display improvements.
double SymbolReductionFactor(SymbolPoint symbol);

// A float rectangle to whole pixels, each edge rounded half away from zero.
plat::gdi::RectL RoundRect(const plat::gdi::RectF& rect);
inline plat::gdi::RectL RectFToRect(const plat::gdi::RectF& rect) { return RoundRect(rect); }

// The centroid and signed area of the polygon with every vertex clamped
// into the rectangle; the middle of the points' bounds with area 0 when the
// clamped polygon has no area.
struct SClippedCentroid {
  float x = 0.0f, y = 0.0f;
  double area = 0.0;
};
SClippedCentroid ClippedPolygonCentroid(const plat::gdi::Point* points, ptrdiff_t count, const plat::gdi::RectL& rect);

} // namespace s57
