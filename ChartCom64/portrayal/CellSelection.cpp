/*
 * Gathers what a chart draw needs to choose its cells: the machine-wide factors are read into a
 * small struct, and that struct is later combined with the display settings in one query. Keeping
 * the two steps apart lets many queries be filled without reading the machine settings again.
 */
#include "portrayal/CellSelection.h"

#include <qvx/ProfileLocalMachine.h>

namespace s57 {

namespace {

constexpr wchar_t kChartSettingsSection[] = L"S57 Chart Settings";
constexpr wchar_t kGroup1ZoomFactor[] = L"Group 1 Zoom Factor";
constexpr wchar_t kCoverageZoomFactor[] = L"Coverage Zoom Factor";
constexpr int32_t kChartDrawMode = 1;

} // namespace

SChartSettings ReadChartSettings() {
  SChartSettings values;
  qvx::CProfileLocalMachine settings(kChartSettingsSection);
  // The struct's own initial values serve as defaults, so they are defined in one place only.
  values.group1Factor = settings.GetDouble(kGroup1ZoomFactor, values.group1Factor, true);
  values.coverageFactor = settings.GetDouble(kCoverageZoomFactor, values.coverageFactor, true);
  return values;
}

void SetUpQuery(CCellQuery& query, CSencAreaInterest* interest, const pvc::CGeoRect& area, uint32_t scale,
                bool primary, bool showPreviousCells, const CChartDisplaySettings& settings,
                const SChartSettings& chartSettings) {
  query.interest = interest;
  query.mode = kChartDrawMode;
  query.lightSectors = settings.FullLengthLightSectorLines;
  query.area = area;
  query.scale = scale;
  query.primary = primary;
  query.showPreviousCells = showPreviousCells;
  BuildBandList(query, settings.GetEnabledUsages());
  query.zoom = CompilationScaleZoom(settings.GetCompilationScaleZoomFactor());
  // The pointer is never null, and the choice is made once: filling an empty filter later does not
  // reach this query.
  query.cellFilter = settings.CellFilter.empty() ? &CCellQuery::EmptyCellFilter() : &settings.CellFilter;
  query.cellFilterInclusive = settings.CellFilterInclusive;
  query.featureFilter =
      settings.FeatureFilter.empty() ? &CCellQuery::EmptyFeatureFilter() : &settings.FeatureFilter;
  query.featureFilterInclusive = settings.FeatureFilterInclusive;
  query.group1Factor = chartSettings.group1Factor;
  query.coverageFactor = chartSettings.coverageFactor;
}

} // namespace s57
