#include "senc/FilterFeature.h"

#include <s57/model/Feature.h>

#include <unordered_set>
#include <vector>

namespace s57 {

namespace {

// Depth-first over the feature and its slaves in order, each feature once
// (a slave list may lead back to a feature already seen in damaged data;
// an explicit stack keeps deep chains off the call stack).
template <class Matches>
bool FeatureOrSlaveMatches(const CFeature& feature, Matches matches) {
  if (matches(feature)) return true;
  if (feature.SlaveCount() == 0) return false;
  std::vector<const CFeature*> pending{&feature};
  std::unordered_set<const CFeature*> seen{&feature};
  while (!pending.empty()) {
    const CFeature* current = pending.back();
    pending.pop_back();
    if (matches(*current)) return true;
    std::vector<const CFeature*> slaves;
    for (CFeature::CSlaveIterator it(*current); it.Next();)
      if (seen.insert(it.Current()).second) slaves.push_back(it.Current());
    // Pushed in reverse so that slaves are looked at in their order.
    pending.insert(pending.end(), slaves.rbegin(), slaves.rend());
  }
  return false;
}

} // namespace

void CFilterFeature::SetFeatureFilter(const FeatureIdentifierSet& identifiers, bool include) {
  if (&identifiers != &m_identifiers) m_identifiers = identifiers;
  m_includeFeatures = include;
}

void CFilterFeature::SetObjectFilter(const ObjectClassSet& classes, bool include) {
  if (&classes != &m_classes) m_classes = classes;
  m_includeObjects = include;
}

bool CFilterFeature::Passes(const CFeature& feature) const {
  return PassesObjectFilter(m_classes, m_includeObjects, feature) &&
         PassesFeatureFilter(m_identifiers, m_includeFeatures, feature);
}

bool ContainsFeatureOrSlave(const FeatureIdentifierSet& identifiers, const CFeature& feature) {
  return FeatureOrSlaveMatches(feature, [&](const CFeature& f) { return identifiers.count(f.Foid()) != 0; });
}

bool HasObjectClassOrSlave(const ObjectClassSet& classes, const CFeature& feature) {
  return FeatureOrSlaveMatches(
      feature, [&](const CFeature& f) { return classes.count(static_cast<int32_t>(f.ObjectCode())) != 0; });
}

bool PassesFeatureFilter(const FeatureIdentifierSet& identifiers, bool include, const CFeature& feature) {
  return identifiers.empty() || ContainsFeatureOrSlave(identifiers, feature) == include;
}

bool PassesObjectFilter(const ObjectClassSet& classes, bool include, const CFeature& feature) {
  return classes.empty() || HasObjectClassOrSlave(classes, feature) == include;
}

} // namespace s57
