// The fill phases of the area patterns: one (x, y) pair in symbol units per
// pattern number, kept by the drawing list from draw to draw. Each draw
// shifts them by the pixel offset the client gathered since the last draw,
// so a pattern's grid moves with the chart and continues across areas.
#pragma once

#include "preslib/SymbolDB.h"

#include <plat/gdi/Types.h>

#include <vector>

namespace s57 {

// Grows the phases to cover every number the pattern table files (new
// phases (0, 0)) and moves the phase of each pattern by the offset at the
// resolution (dots per inch), each kept within its pattern's tile.
void ShiftPatternPhases(std::vector<PatternPhase>& phases, plat::gdi::PointF pixelOffset, float resolution,
                        const CSymbolDB_Area& patterns);

} // namespace s57
