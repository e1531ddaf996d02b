// How far out a cell compiled at a scale is still drawn: the least detailed
// display scale (largest denominator) at which the cell is drawn in full, at
// which its group 1 features are drawn, and at which only its coverage is.
// Three factors tune the rule; the cell query's thresholds are this rule
// made from the query's zoom, Group 1 and coverage factors, and the cell
// information reports the rule with its default factors.
#pragma once

#include <cstdint>

namespace s57 {

class CCompilationScaleRule {
public:
  // Zoom 1.0, group one 4.0, coverage 400.0.
  CCompilationScaleRule() = default;
  CCompilationScaleRule(double zoomFactor, double groupOneFactor, double coverageFactor)
      : m_zoom(zoomFactor), m_groupOne(groupOneFactor), m_coverage(coverageFactor) {}

  double ZoomFactor() const { return m_zoom; }
  double GroupOneFactor() const { return m_groupOne; }
  double CoverageFactor() const { return m_coverage; }

  // Each product is truncated toward zero and held within 0 .. 4294967295;
  // a NaN (from a damaged setting) gives 0.
  // 10,000,000 for a compilation scale below 2 (none known), else scale x zoom.
  uint32_t LeastDetailedScaleAll(uint32_t compilationScale) const;
  // scale x zoom x group one factor.
  uint32_t LeastDetailedScaleGroupOne(uint32_t compilationScale) const;
  // scale x zoom x coverage factor.
  uint32_t LeastDetailedScaleCoverage(uint32_t compilationScale) const;

private:
  double m_zoom = 1.0;
  double m_groupOne = 4.0;
  double m_coverage = 400.0;
};

} // namespace s57
