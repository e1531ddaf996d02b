// Coverage outlines of cells: an outline ring from a cell's M_COVR data
// becomes a cylindrical area (edges straight in latitude and longitude)
// running clockwise with north up, and two such areas can be tested for
// overlap, also across the 180th meridian. The test works in degrees on
// longitudes unwrapped about the first area's centre meridian, which is
// exact for these straight-in-degrees edges.
#pragma once

#include <geo/GeoArea_Cylindrical.h>
#include <pvc/GeoPos.h>

#include <vector>

namespace s57 {

// Repeated and closing vertices are dropped; fewer than three vertices give
// the empty area. Every edge is drawn.
geo::CGeoArea_Cylindrical MakeCoverageArea(const std::vector<pvc::CGeoPos>& ring);

// True when the areas share a point: a vertex of one inside or on the other,
// or crossing or touching edges. False when either is empty.
bool CoverageAreasIntersect(const geo::CGeoArea_Cylindrical& a, const geo::CGeoArea_Cylindrical& b);

} // namespace s57
