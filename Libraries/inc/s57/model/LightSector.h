// Light sectors and ranges as the feature spatial index uses them: whether a
// bearing lies in a sector, and the flat estimate of the point a light's
// line reaches at its range.
#pragma once

#include <pvc/GeoPos.h>

namespace s57 {

// The sector runs clockwise from s1 to s2 (degrees from true north; s2 itself
// is outside). A sector of at most 0.1 degree is an all-round light and
// holds every bearing.
bool IsBearingInSector(double s1, double s2, double bearing);

// The point at rangeNm nautical miles in the direction (degrees from true
// north), computed flat with 1 % to spare: latitude + cos(d) r / 60 * 1.01,
// longitude + sin(d) r / 60 * 1.01 / cos(latitude) (1/cos taken as 1 at the
// poles); latitude clamped to the poles, longitude wrapped.
pvc::CGeoPos LightRangePoint(const pvc::CGeoPos& light, double direction, double rangeNm);

} // namespace s57
