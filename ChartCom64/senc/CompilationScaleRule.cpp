#include "senc/CompilationScaleRule.h"

namespace s57 {

namespace {

constexpr uint32_t kRuleScaleUnknown = 10000000u;

// A product of non-negative factors, truncated toward zero and held within
// the unsigned 32-bit range (a NaN counts as 0).
uint32_t RuleThreshold(double value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(value);
}

} // namespace

uint32_t CCompilationScaleRule::LeastDetailedScaleAll(uint32_t compilationScale) const {
  if (compilationScale < 2) return kRuleScaleUnknown;
  return RuleThreshold(double(compilationScale) * m_zoom);
}

uint32_t CCompilationScaleRule::LeastDetailedScaleGroupOne(uint32_t compilationScale) const {
  return RuleThreshold(double(compilationScale) * m_zoom * m_groupOne);
}

uint32_t CCompilationScaleRule::LeastDetailedScaleCoverage(uint32_t compilationScale) const {
  return RuleThreshold(double(compilationScale) * m_zoom * m_coverage);
}

} // namespace s57
