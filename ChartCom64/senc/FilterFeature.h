// The two filters of a feature query: a set of feature identifiers and a
// set of object class codes, each with an include flag. A feature passes a
// filter when the set is empty, or when the feature or one of its slaves
// (at any depth) is in the set exactly when the flag says include; so a
// query for a buoy also finds the aggregation that has it as a slave, and
// an exclusion drops both. The query object fills the sets; the SENC's
// feature iterators ask the Passes functions for every candidate.
#pragma once

#include <s57/records/BaseFile.h>

#include <cstdint>
#include <set>

namespace s57 {

class CFeature;

using FeatureIdentifierSet = std::set<SFoid>;
using ObjectClassSet = std::set<int32_t>;

class CFilterFeature {
public:
  // Replace the set by a copy of the given one and store the flag.
  void SetFeatureFilter(const FeatureIdentifierSet& identifiers, bool include);
  void SetObjectFilter(const ObjectClassSet& classes, bool include);

  const FeatureIdentifierSet& FeatureIdentifiers() const { return m_identifiers; }
  bool IncludeFeatures() const { return m_includeFeatures; }
  const ObjectClassSet& ObjectClasses() const { return m_classes; }
  bool IncludeObjects() const { return m_includeObjects; }

  // Both filters.
  bool Passes(const CFeature& feature) const;

private:
  FeatureIdentifierSet m_identifiers;
  bool m_includeFeatures = false;
  ObjectClassSet m_classes;
  bool m_includeObjects = false;
};

// Whether the feature's identifier / object class, or that of a slave at
// any depth, is in the set. Each feature is looked at once, so slave lists
// that lead back to a feature already seen end the walk there.
bool ContainsFeatureOrSlave(const FeatureIdentifierSet& identifiers, const CFeature& feature);
bool HasObjectClassOrSlave(const ObjectClassSet& classes, const CFeature& feature);

// True for an empty set; otherwise whether the membership above equals the
// include flag.
bool PassesFeatureFilter(const FeatureIdentifierSet& identifiers, bool include, const CFeature& feature);
bool PassesObjectFilter(const ObjectClassSet& classes, bool include, const CFeature& feature);

} // namespace s57
