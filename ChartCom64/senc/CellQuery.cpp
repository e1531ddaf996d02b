/*
 * Turns a query's settings into the decisions a walk over cells needs: which bands to visit and
 * how often, how much of each cell to read, and which cells and features pass the filters.
 * BuildBandList prepares the band order beforehand. ClassifyCell compares the display scale with
 * thresholds from the compilation-scale rule, and the filter functions read sets the query only
 * points to, so their owner must keep them alive during the walk.
 */
#include "senc/CellQuery.h"

#include "senc/CompilationScaleRule.h"

#include <s57/store/CellDirectory.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace s57 {

namespace {

constexpr uint8_t kQueryProductEnc = 1;
constexpr uint8_t kQueryProductWvs = 25;
constexpr uint8_t kQueryProductAio = 80;

// A value packs the product in the high byte and the usage in the low one: 0x0105 is product 1,
// usage 5.
uint8_t QueryProductOf(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
uint8_t QueryUsageOf(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }
uint16_t QueryEncBand(uint8_t usage) { return static_cast<uint16_t>(kQueryProductEnc << 8 | usage); }

std::vector<uint16_t> QueryValuesOf(const std::vector<SProductAndUsage>& values) {
  std::vector<uint16_t> out;
  out.reserve(values.size());
  for (SProductAndUsage v : values) out.push_back(v.Value());
  return out;
}

} // namespace

// The empty sets live in function statics, so a query's default pointers stay valid and the filter
// functions can dereference them without a null test.
const CellIdentifierSet& CCellQuery::EmptyCellFilter() {
  static const CellIdentifierSet empty;
  return empty;
}

const FeatureFilterMap& CCellQuery::EmptyFeatureFilter() {
  static const FeatureFilterMap empty;
  return empty;
}

const FeatureIdentifierSet& CCellQuery::EmptyFeatureIdentifiers() {
  static const FeatureIdentifierSet empty;
  return empty;
}

const ObjectClassSet& CCellQuery::EmptyObjectFilter() {
  static const ObjectClassSet empty;
  return empty;
}

// ENC usages 6 down to 1 give, as usage/kind: 6/2, 5/2, 4/2, 6/1, 3/2, 5/1, 2/2, 4/1, 1/0, 3/1,
// 2/1. The last ENC value has no smaller one after it and so takes the flushing branch, which
// leaves nothing in pending at the end.
void BuildBandList(CCellQuery& query, const std::vector<uint16_t>& usages) {
  auto& bands = query.bands;
  bands.clear();
  bands.reserve(usages.size() + 7);
  std::deque<uint8_t> pending;
  for (size_t i = 0; i < usages.size(); ++i) {
    const uint16_t v = usages[i];
    // Other products keep their place, are visited once and leave the pending ENC bands untouched.
    if (QueryProductOf(v) != kQueryProductEnc) {
      bands.push_back({v, 0});
      continue;
    }
    const uint8_t u = QueryUsageOf(v);
    const bool smallerEncFollows = std::any_of(usages.begin() + static_cast<std::ptrdiff_t>(i) + 1, usages.end(),
                                               [u](uint16_t later) {
                                                 return QueryProductOf(later) == kQueryProductEnc &&
                                                        QueryUsageOf(later) < u;
                                               });
    // Nothing smaller is still to come, so this band needs one visit, and the bands waiting over
    // it get their second visit now, oldest first.
    if (u <= 1 || !smallerEncFollows) {
      bands.push_back({v, 0});
      for (uint8_t x : pending) bands.push_back({QueryEncBand(x), 1});
      pending.clear();
      continue;
    }
    bands.push_back({v, 2});
    pending.push_back(u);
    // A band is visited again once every band up to the next smaller usage
    // below it has been walked.
    while (!pending.empty() && pending.front() > u + 1) {
      bands.push_back({QueryEncBand(pending.front()), 1});
      pending.pop_front();
    }
  }
}

double CompilationScaleZoom(int32_t zoomFactor) {
  // Subtracting 1.0 moves the arithmetic to double, so no int32_t value can overflow. The square
  // keeps the result at 1 or more.
  const double z = zoomFactor - 1.0;
  return z * z / 9.0 + 1.0;
}

CCompilationScaleRule CompilationScaleRuleOf(const CCellQuery& query) {
  return CCompilationScaleRule(query.zoom, query.group1Factor, query.coverageFactor);
}

uint32_t T0(const CCellQuery& query, uint32_t compilationScale) {
  return CompilationScaleRuleOf(query).LeastDetailedScaleAll(compilationScale);
}

uint32_t T1(const CCellQuery& query, uint32_t compilationScale) {
  return CompilationScaleRuleOf(query).LeastDetailedScaleCoverage(compilationScale);
}

uint32_t T2(const CCellQuery& query, uint32_t compilationScale) {
  return CompilationScaleRuleOf(query).LeastDetailedScaleGroupOne(compilationScale);
}

int ClassifyCell(const CCellQuery& query, const CCellDirectoryEntry* cell) {
  const int full = query.lightSectors ? 4 : 3;
  const uint8_t product = cell != nullptr ? cell->identifier.Product() : 0;
  // Tested before the mode, so these cells are read in full even in mode 4.
  if (cell != nullptr && product == kQueryProductWvs) return full;
  const uint32_t s = cell != nullptr ? cell->compilationScale : 1;
  const uint32_t scale = query.scale;
  // T2 has to be tested before T1: with the default factors it is the smaller, and the reverse
  // order would never yield class 2. For scale 50000 and zoom 1, T0 is 50000, T2 200000 and T1
  // 20000000. In mode 1 a display scale of 49999 reads the cell in full, 50000 gives class 2,
  // 200000 class 1 and 20000000 class 0, as the comparisons are strict.
  const auto coarser = [&]() { return T2(query, s) > scale ? 2 : T1(query, s) > scale ? 1 : 0; };
  switch (query.mode) {
  case 0: return full;
  case 1: return T0(query, s) > scale ? full : coarser();
  case 2: return T1(query, s) > scale ? 1 : 0;
  case 3:
    // This mode caps a cell at class 2 even at detailed scales, except for product 80, which has
    // all its features read.
    if (T0(query, s) > scale) return cell != nullptr && product == kQueryProductAio ? 3 : 2;
    return coarser();
  case 4: return 1;
  default: return 0;
  }
}

bool PassesCellFilter(const CCellQuery& query, const SCellIdentifier& cell) {
  const CellIdentifierSet& filter = *query.cellFilter;
  if (filter.empty()) return !query.cellFilterInclusive;
  return (filter.count(cell) != 0) == query.cellFilterInclusive;
}

// The reference points into the query's map or to the shared empty set, so it must not outlive the
// map entry.
const FeatureIdentifierSet& FeatureFilterForCell(const CCellQuery& query, const SCellIdentifier& cell) {
  const auto it = query.featureFilter->find(cell);
  return it == query.featureFilter->end() ? CCellQuery::EmptyFeatureIdentifiers() : it->second;
}

bool PassesQueryFilters(const CCellQuery& query, const SCellIdentifier& cell, const CFeature& feature) {
  return PassesObjectFilter(*query.objectFilter, query.objectFilterInclusive, feature) &&
         PassesFeatureFilter(FeatureFilterForCell(query, cell), query.featureFilterInclusive, feature);
}

const std::vector<uint16_t>& SencBandList() {
  // The band table is read on the first call only; later calls return the same vector.
  static const std::vector<uint16_t> bands = QueryValuesOf(GetProductUsageTable().ChartBands());
  return bands;
}

const std::vector<uint16_t>& AllProductAndUsages() {
  static const std::vector<uint16_t> values = QueryValuesOf(GetProductUsageTable().AllBands());
  return values;
}

} // namespace s57
