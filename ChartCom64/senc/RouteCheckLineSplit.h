// A route leg against the boundary of an area: the leg (a geodesic line,
// great circle or rhumb line) turned into topology edges that follow it
// closely enough at a working scale, the points where it crosses a face's
// boundary in order along the leg, and the leg cut at those points into the
// pieces inside the face and the pieces outside it. The route check passes
// the compilation scale of the cell in hand as the working scale.
//
// Inside or outside is decided by alternation at each crossing; a position
// is tested against the face only where alternation cannot be trusted: when
// the crossing count and the ends disagree, when an end lies on the
// boundary, and for pieces of 10 m or less (which also suspends alternation
// until a longer piece has been tested).
#pragma once

#include <geo/GeoLine.h>
#include <geo/GeoPix.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <vc/Edge.h>
#include <vc/Face.h>
#include <vc/ReferenceCount.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace s57 {

using LineEdges = std::vector<vc::CRefPtr<vc::CEdge>>;
using LinePieces = std::vector<std::shared_ptr<geo::CGeoLine>>;

// Sets the view up to show the rectangle at 1:scale (0: a scale of half
// the square root of the rectangle's height times its width in metres)
// with 0.2 mm pixels and a margin: centred on the rectangle, (W / (P cos
// lat) + 40) x 1.1 by (H / P + 40) x 1.1 pixels for a rectangle W by H
// metres and a pixel of P metres on the ground, the height 1.3 times in
// place of 1.1 when the view would not hold the rectangle otherwise.
void PrepareLineView(geo::CGeoPix& view, const pvc::CGeoRect& rect, uint32_t scale);

// The line as edges within a cylindrical view prepared for the rectangle
// and scale: one edge for each pixel polyline of the line in the view (the
// line clipped to the view and broken where it leaves it or wraps), its
// vertices taken back to positions; a polyline of two points no more than
// 5 m apart gives none.
LineEdges LineToEdges(const geo::CGeoLine& line, const pvc::CGeoRect& rect, uint32_t scale);

// The line's start, the crossings of its edges (made for the face's
// rectangle) with the face's boundary and the line's end, ordered by their
// distance along the line, a position equal to the one before it left out.
std::vector<pvc::CGeoPos> LineCrossingsOfArea(const geo::CGeoLine& line, const vc::CFace& face, uint32_t scale);

// Clears both lists and fills them with the pieces of the line (of its own
// kind) inside or on the face and outside it. A line of zero length leaves
// both lists as they were.
void SplitLineAtArea(const geo::CGeoLine& line, const vc::CFace& face, uint32_t scale, LinePieces& inside,
                     LinePieces& outside);

} // namespace s57
