// What a draw, a feature query or an area query asks of a SENC: the area,
// the display scale, the bands of product-and-usage values in the order
// they are walked, the cell, feature and object class filters and the zoom
// thresholds that decide, cell by cell, how much of a cell is read at the
// query's scale (its class). The SENC's spatial iterator walks a query band
// by band and cell by cell and reads each cell as its class says.
//
// Classes: 0 nothing; 1 the coverage features only; 2 group 1, coverage
// and collection features; 3 every feature within the cell's extent; 4
// every feature within the extent with lights (light sectors drawn full
// length). Band kinds: 0 an ordinary band; 2 an ENC band that a later band
// of smaller usage still follows; 1 the second visit of such an ENC band,
// made once the bands that lie over it have been walked.
#pragma once

#include "senc/CompilationScaleRule.h"
#include "senc/FilterFeature.h"

#include <s57/store/CellIdentifier.h>

#include <pvc/GeoRect.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CSencAreaInterest;

using CellIdentifierSet = std::set<SCellIdentifier>;
using FeatureFilterMap = std::map<SCellIdentifier, FeatureIdentifierSet>;

struct SCellQueryBand {
  uint16_t productAndUsage = 0;
  int32_t kind = 0;

  friend bool operator==(const SCellQueryBand& a, const SCellQueryBand& b) {
    return a.productAndUsage == b.productAndUsage && a.kind == b.kind;
  }
};

class CCellQuery {
public:
  // The filters a query points to when it has none; never filled.
  static const CellIdentifierSet& EmptyCellFilter();
  static const FeatureFilterMap& EmptyFeatureFilter();
  static const FeatureIdentifierSet& EmptyFeatureIdentifiers();
  static const ObjectClassSet& EmptyObjectFilter();

  CSencAreaInterest* interest = nullptr;  // keeps the visited cells pinned; none: released after the walk
  int32_t mode = 0;                       // how ClassifyCell picks a class (0 to 4)
  bool lightSectors = false;              // full-length light sector lines: class 4 in place of 3
  pvc::CGeoRect area = pvc::CGeoRect::WholeWorld();
  uint32_t scale = 1;                     // display scale denominator
  bool primary = false;                   // the pass replaces the interest's cells (releases the others)
  bool showPreviousCells = false;         // read ".previous" in place of ".current" where a cell has one
  std::vector<SCellQueryBand> bands;
  double zoom = 1.0;
  const CellIdentifierSet* cellFilter = &EmptyCellFilter();
  bool cellFilterInclusive = false;
  const FeatureFilterMap* featureFilter = &EmptyFeatureFilter();
  bool featureFilterInclusive = false;
  const ObjectClassSet* objectFilter = &EmptyObjectFilter();
  bool objectFilterInclusive = false;
  double group1Factor = 4.0;
  double coverageFactor = 400.0;
};

// Replaces the query's bands by those of the usages, in their order (see
// the band kinds above).
void BuildBandList(CCellQuery& query, const std::vector<uint16_t>& usages);

// The query's zoom for the display settings' compilation scale zoom factor z:
// (z - 1)^2 / 9 + 1 (1 for z = 1, 2.777... for the default 5).
double CompilationScaleZoom(int32_t zoomFactor);

// The compilation-scale rule of the query's zoom, Group 1 and coverage
// factors.
CCompilationScaleRule CompilationScaleRuleOf(const CCellQuery& query);

// The zoom thresholds of a cell of compilation scale s (1 when there is no
// cell): that rule's least detailed scales. T0 = s x zoom (10,000,000 for s
// of 0 or 1), T2 = s x zoom x Group 1 factor, T1 = s x zoom x coverage
// factor, each truncated toward zero and held within 0 .. 4294967295.
uint32_t T0(const CCellQuery& query, uint32_t compilationScale);
uint32_t T1(const CCellQuery& query, uint32_t compilationScale);
uint32_t T2(const CCellQuery& query, uint32_t compilationScale);

// The class (0 to 4) of the cell of that directory entry (or of no cell) at
// the query's scale and mode.
int ClassifyCell(const CCellQuery& query, const CCellDirectoryEntry* cell);

// A non-empty cell filter passes a cell exactly when its being in the filter
// equals the inclusive flag; an empty one passes every cell when the flag is
// false and none when it is true.
bool PassesCellFilter(const CCellQuery& query, const SCellIdentifier& cell);

// The feature identifiers the feature filter names for the cell, or the
// shared empty set.
const FeatureIdentifierSet& FeatureFilterForCell(const CCellQuery& query, const SCellIdentifier& cell);

// Both feature filters of the query for a feature of that cell.
bool PassesQueryFilters(const CCellQuery& query, const SCellIdentifier& cell, const CFeature& feature);

// The bands a SENC's cells are walked in when a caller names none: the ENC,
// Inland ENC, Port ENC, Bathymetric ENC and world map values of the band
// table, last row first (for ENC the usages 6 down to 1).
const std::vector<uint16_t>& SencBandList();

// Every product-and-usage value of the band table, last row first: the list
// a band list covering every product is built from.
const std::vector<uint16_t>& AllProductAndUsages();

} // namespace s57
