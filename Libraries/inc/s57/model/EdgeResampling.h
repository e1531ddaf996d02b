// Arcs and curved line kinds of S-57 edges turned into chains of straight
// segments in latitude and longitude, as the cell builder stores every edge:
// an arc (start, centre, end) becomes points every 2.86 degrees of bearing
// about its centre at the start's radius; a chain whose line kind is a great
// circle or a rhumb line is re-sampled so that no straight chord strays more
// than the edge tolerance from the curved line, and runs of points that a
// chord can replace are thinned. The geometry of the line kinds is that of
// geo::CGeoLine_Cylindrical, geo::CGeoLine_GreatCircle and geo::CGeoLine_Rhumb.
#pragma once

#include <vector>

#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>

namespace s57 {

// An arc of an edge: its start, centre and end.
struct SEdgeArc {
  pvc::CGeoPos start;
  pvc::CGeoPos centre;
  pvc::CGeoPos end;
};

// The longest straight latitude/longitude chord from anchor A at bearing b
// (degrees) whose deviation from a great circle or rhumb line through A
// stays within the tolerance T, estimated in 10-degree latitude bands from
// the larger latitude of A and the edge's first point F: the sagitta
// kappa L^2 / 8 of a chord of length L with kappa = |sin b| tan(phi_e)
// (1 + cos^2 b) / R, phi_e the band's poleward edge (at most 89 degrees).
// Clamped to [d / 1000 m, 600 nautical miles], d the distance to the next
// point. It never grows as the latitude grows or the tolerance shrinks.
pvc::CDistance MaxStraightSegmentLength(const pvc::CGeoPoint& A, const pvc::CBrg& b, const pvc::CDistance& T,
                                        const pvc::CGeoPoint& F, const pvc::CDistance& d);

// Appends the arc's intermediate points (neither start nor end), clockwise
// from the start's bearing about the centre to the end's; an end bearing
// equal to the start's gives a full circle.
void InterpolateArc_Cylindrical(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc);
void InterpolateArc_GreatCircle(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc);
void InterpolateArc_Rhumb(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc);

// Replaces the interior positions of a great-circle or rhumb-line chain by
// straight chords within the tolerance; the nodes stay the chain's ends.
void DensifyEdge_GreatCircle(const pvc::CGeoPos& start, std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end,
                             const pvc::CDistance& tolerance);
void DensifyEdge_Rhumb(const pvc::CGeoPos& start, std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end,
                       const pvc::CDistance& tolerance);

} // namespace s57
