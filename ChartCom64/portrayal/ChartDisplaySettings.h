// Every S-52 choice a mariner makes for drawing S-57 charts, in one record:
// the display switches, the depth zones with their contours, the date the
// chart is drawn for, the viewing and text groups, the products and usages
// to draw, the cell and feature filters, the per-class SCAMIN overrides and
// the scale factors. A chart draw keeps a copy and fills each draw's cell
// query from it; the COM display settings object holds one and reads and
// writes its fields one by one.
//
// Records compare as the COM layer's exact-copy check needs: dates within a
// millisecond, distances within a millimetre, floats by value (so a record
// whose font scale factor is NaN differs even from its own copy), the rest
// exactly; the drawing-cache flag is copied but never compared.
#pragma once

#include "senc/CellQuery.h"
#include "senc/SencIteratorLookup.h"

#include <s57/catalogue/ProductAndUsage.h>

#include <pvc/DateTime.h>
#include <pvc/Distance.h>

#include <bitset>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace s57 {

// The product and intended usage as the display settings and the COM
// collections of products and usages hold it.
using CProductIntendedUsage = SProductAndUsage;

// The feature filter as the COM layer gives and takes it: feature
// identifiers in cell order.
using FeatureIdentitySet = std::set<SFeatureIdentifier>;

class CChartDisplaySettings {
public:
  static constexpr int32_t kViewingGroupCount = 100000;
  static constexpr int32_t kTextGroupCount = 100;
  static constexpr uint32_t kDrawAllScales = 4294967295u;

  // Depth-zone modes.
  static constexpr int32_t kFourDepthZones = 0;
  static constexpr int32_t kTwoDepthZones = 1;
  static constexpr int32_t kEightDepthZones = 2;

  // Date modes.
  static constexpr int32_t kUseSystemDate = 0;
  static constexpr int32_t kUseSetDate = 1;
  static constexpr int32_t kIgnoreDates = 2;

  // Unit code 12: metres in the ECDIS form for depths and heights, nautical
  // miles ("M") for distances.
  static constexpr int32_t kEcdisUnits = 12;

  struct SUsage {
    CProductIntendedUsage value;
    bool enabled = false;

    friend bool operator==(const SUsage& a, const SUsage& b) {
      return a.value == b.value && a.enabled == b.enabled;
    }
  };

  // The defaults: two depth zones, a safety depth and contour of 30 m, the
  // standard viewing and text groups, every known product and usage (ENC,
  // Inland ENC, Port ENC, world map and Bathymetric ENC enabled), zoom
  // factor 5, no filters and no SCAMIN overrides, the date now.
  CChartDisplaySettings();

  // Viewing groups from the larger of start and 2 up to, not including, the
  // smaller of end and 100,000; so groups 0 and 1 and those beyond 99,999 are
  // never touched.
  void SetViewingGroupRange(int32_t start, int32_t end, bool on);
  void SetViewingGroup(int32_t group, bool on);
  // The groups 70,000 to 99,999 on or off.
  void SetExtraViewingGroups(bool on);
  // Text groups from the larger of start and 2 up to, not including, the
  // smaller of end and 100.
  void SetTextGroupRange(int32_t start, int32_t end, bool on);
  void SetTextGroup(int32_t group, bool on);
  // The whole set, then group 0 off and group 1 on.
  void SetTextGroups(const std::bitset<128>& groups);

  // 0 four zones, 1 two, 2 eight.
  void SetNumDepthZones(int32_t mode) { NumDepthZones = mode; }
  // Levels 1 and 2 of the COM enumeration switch the improvements on, every
  // other level off.
  void SetImprovementsLevel(int32_t level) { ImprovementsLevel = (level == 1 || level == 2) ? 1 : 0; }

  // An override of 0 removes the class's override.
  void SetScamin(uint32_t objectClass, int32_t scamin);

  void SetUsages(const std::vector<SUsage>& usages) { Usages = usages; }
  // The product-and-usage values of the enabled entries, in list order.
  std::vector<uint16_t> GetEnabledUsages() const;

  void SetCellFilter(const CellIdentifierSet& cells) { CellFilter = cells; }
  // The feature filter flattened, cell by cell.
  FeatureIdentitySet GetFeatureFilter() const;
  // Replaces the feature filter, grouping the identifiers by cell.
  void SetFeatureFilter(const FeatureIdentitySet& features);

  int32_t GetCompilationScaleZoomFactor() const { return CompilationScaleZoomFactor; }

  friend bool operator==(const CChartDisplaySettings& a, const CChartDisplaySettings& b);
  friend bool operator!=(const CChartDisplaySettings& a, const CChartDisplaySettings& b) { return !(a == b); }

  int32_t NumDepthZones = kTwoDepthZones;
  bool MoreDetailedDataAvailable = false;
  bool SymbolisedAreaBoundaries = true;
  bool SimplifiedSymbols = true;
  bool FullLengthLightSectorLines = false;
  bool ShowScaleText = true;
  bool OverscaleIndicator = true;
  bool IgnoreScamin = false;
  bool DeclutterOverlappingCells = false;
  bool ShowOverlappingCellAreas = true;
  bool HighlightDateDependent = false;
  int32_t DateMode = kUseSystemDate;
  bool ShowIsolatedDangersInShallowWater = true;
  pvc::CDateTime Date;
  int32_t DepthDisplayUnits = kEcdisUnits;
  int32_t DistanceDisplayUnits = kEcdisUnits;
  pvc::CDistance SafetyDepthMetres = pvc::CDistance::Metres(30.0);
  pvc::CDistance SafetyContourMetres = pvc::CDistance::Metres(30.0);
  pvc::CDistance ShallowContourMetres = pvc::CDistance::Metres(2.0);
  pvc::CDistance DeepContourMetres = pvc::CDistance::Metres(30.0);
  pvc::CDistance VeryShallowContourMetres = pvc::CDistance::Metres(2.0);
  pvc::CDistance SlightlyShallowContourMetres = pvc::CDistance::Metres(2.0);
  pvc::CDistance SlightlyDeepContourMetres = pvc::CDistance::Metres(30.0);
  pvc::CDistance VeryDeepContourMetres = pvc::CDistance::Metres(30.0);
  // Bit n for group n; a set bit means shown. Read directly by group number
  // (0 to 99,999 and 0 to 99); the caller keeps within them.
  std::bitset<kViewingGroupCount> ViewingGroups;
  std::bitset<128> TextGroups;
  std::vector<SUsage> Usages;
  int32_t CompilationScaleZoomFactor = 5;
  CellIdentifierSet CellFilter;
  bool CellFilterInclusive = false;
  // Read directly by the cell query.
  FeatureFilterMap FeatureFilter;
  bool FeatureFilterInclusive = false;
  // Object-class code to SCAMIN.
  std::unordered_map<uint32_t, int32_t> Scamin;
  float FontScaleFactor = 1.0f;
  // 1 when the display improvements are on ("Declutter1"), else 0.
  uint8_t ImprovementsLevel = 0;
  bool ShowHighPrecisionBearings = false;

  // Fields no COM member reaches.
  float SymbolSizeFactor = 1.0f;
  uint32_t LargestScaleToDraw = kDrawAllScales;
  uint8_t Opacity = 255;
  std::wstring Text;
  // Copied, never compared.
  bool DrawingCache = false;
};

} // namespace s57
