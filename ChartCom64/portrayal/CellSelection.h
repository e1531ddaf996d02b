// Filling a chart draw's cell query from the display settings, and the
// class each cell gets at the view's scale. The two machine settings of
// "S57 Chart Settings" tune how far beyond its own scale range a cell is
// still drawn in part: "Group 1 Zoom Factor" (default 4) for its group 1
// features, "Coverage Zoom Factor" (default 400) for its coverage.
#pragma once

#include "portrayal/ChartDisplaySettings.h"

#include "senc/CellQuery.h"

#include <pvc/GeoRect.h>

#include <cstdint>

namespace s57 {

class CCellDirectoryEntry;
class CSencAreaInterest;

struct SChartSettings {
  double group1Factor = 4.0;
  double coverageFactor = 400.0;
};

// Reads both factors from the machine settings, writing the values back
// (the defaults when missing; without rights to the machine hive the
// writes are lost and the values still read). A chart draw object reads
// them once, when it is built.
SChartSettings ReadChartSettings();

// Fills the query for a chart draw (mode 1) of the area at the scale
// denominator: the light-sector flag, the bands of the settings' enabled
// usages, the zoom of their compilation scale zoom factor, their cell and
// feature filters (the shared empty ones when a filter is empty) and the
// two factors. The query points into the settings, which must outlive it.
void SetUpQuery(CCellQuery& query, CSencAreaInterest* interest, const pvc::CGeoRect& area, uint32_t scale,
                bool primary, bool showPreviousCells, const CChartDisplaySettings& settings,
                const SChartSettings& chartSettings);

// Rates the cells of one draw by the draw's query.
class CCellScaleClassifier {
public:
  explicit CCellScaleClassifier(const CCellQuery& query) : m_query(query) {}

  // The class (0 to 4) of the cell of that directory entry, or of no cell
  // (ClassifyCell).
  int RateCell(const CCellDirectoryEntry* cell) const { return ClassifyCell(m_query, cell); }

private:
  CCellQuery m_query;
};

} // namespace s57
