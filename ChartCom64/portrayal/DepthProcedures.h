// The depth structure of a cell as the conditional procedures DEPARE03,
// DEPCNT03 and DATCVR03 portray it (ConditionalProcedures.h): the depth-zone
// shading of depth areas, the safety contour drawn along their edges, the
// depth contours with their labels, and the data coverage.
#pragma once

#include <cstdint>

namespace s57 {

class CChartDisplaySettings;
class CDrawingList;
class CFeature;

// The shade of a depth range (S-52 SEABED01) from DRVAL1 and DRVAL2 in the
// settings' depth-zone mode, and whether it counts as shallow (the shallow
// shades carry the DIAMOND1 pattern).
struct SSeabedShade {
  int32_t colour = 0;
  bool shallow = false;
  friend bool operator==(const SSeabedShade&, const SSeabedShade&) = default;
};
SSeabedShade SeabedShadeOf(const CChartDisplaySettings& settings, double drval1, double drval2);
// Stages the shade over the area: its colour fill and, for a shallow shade
// with viewing group 23010 on, the DIAMOND1 pattern.
void SeabedShade(CDrawingList& list, const CFeature& area, double drval1, double drval2);

} // namespace s57
