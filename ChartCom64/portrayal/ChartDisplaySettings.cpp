/*
 * Holds the rules for changing, reading and comparing the chart display settings. The constructor
 * sets up a usable default state, and the setters then change single groups, ranges or maps within
 * fixed limits. Bits 0 and 1 of both group sets are reserved: the range setters never touch them,
 * so only the constructor and SetTextGroups write bit 1. The feature filter is stored by cell and
 * converted to and from a flat set on request.
 */
#include "portrayal/ChartDisplaySettings.h"

#include <algorithm>
#include <cmath>

namespace s57 {

namespace {

// The viewing groups of the standard display that are off by default.
constexpr int32_t kSettingsGroupsOffByDefault[] = {23010, 24020, 24050};

// The product alone decides; the intended usage plays no part.
bool SettingsUsageEnabledByDefault(CProductIntendedUsage value) {
  switch (value.product) {
  case PD_ENC:
  case PD_IENC:
  case PD_PENC:
  case PD_WVS:
  case PD_BENC: return true;
  default: return false;
  }
}

// Depths within a millimetre count as equal, so rounding does not make two settings differ: 10 m
// equals 10.0004 m.
bool SettingsSameDistance(const pvc::CDistance& a, const pvc::CDistance& b) {
  return pvc::CDistance::Compare(a, b, pvc::CDistance::Metres(0.001)) == 0;
}

// The difference is in days, so the limit is a millisecond expressed in days. As the constructor
// takes the current time, two default objects made further apart than that are not equal.
bool SettingsSameDate(const pvc::CDateTime& a, const pvc::CDateTime& b) {
  return std::fabs(a - b) <= pvc::MillisecondDays;
}

} // namespace

CChartDisplaySettings::CChartDisplaySettings() : Date(pvc::CDateTime::Now()) {
  ViewingGroups.set(1);
  SetViewingGroupRange(10000, 30000, true);
  // This must follow the range call, which would switch these groups on again.
  for (int32_t group : kSettingsGroupsOffByDefault) SetViewingGroup(group, false);
  TextGroups.set(1);
  SetTextGroupRange(10, 20, true);
  const std::vector<SProductAndUsage>& known = GetProductUsageTable().AllBands();
  // Every known band gets an entry, disabled ones too, in the table's order.
  Usages.reserve(known.size());
  for (SProductAndUsage value : known) Usages.push_back({value, SettingsUsageEnabledByDefault(value)});
}

// The end is exclusive: 10000 to 30000 switches groups 10000 to 29999. Both ends are clamped,
// since a negative start cast to size_t would be a huge index, for which bitset::set throws.
void CChartDisplaySettings::SetViewingGroupRange(int32_t start, int32_t end, bool on) {
  for (int32_t group = std::max(start, 2); group < std::min(end, kViewingGroupCount); ++group)
    ViewingGroups.set(static_cast<size_t>(group), on);
}

void CChartDisplaySettings::SetViewingGroup(int32_t group, bool on) {
  // The test also keeps group + 1 from overflowing for the largest int32_t. A group below 2 gives
  // an empty range and changes nothing.
  if (group < kViewingGroupCount) SetViewingGroupRange(group, group + 1, on);
}

void CChartDisplaySettings::SetExtraViewingGroups(bool on) { SetViewingGroupRange(70000, kViewingGroupCount, on); }

void CChartDisplaySettings::SetTextGroupRange(int32_t start, int32_t end, bool on) {
  for (int32_t group = std::max(start, 2); group < std::min(end, kTextGroupCount); ++group)
    TextGroups.set(static_cast<size_t>(group), on);
}

void CChartDisplaySettings::SetTextGroup(int32_t group, bool on) {
  if (group < kTextGroupCount) SetTextGroupRange(group, group + 1, on);
}

void CChartDisplaySettings::SetTextGroups(const std::bitset<128>& groups) {
  TextGroups = groups;
  // The given set may hold anything in the two reserved bits, so they are put right after the
  // copy.
  TextGroups.reset(0);
  TextGroups.set(1);
}

// Zero means no value of its own for the class. The entry is erased rather than stored as 0, so a
// value set and cleared again compares equal to one never set.
void CChartDisplaySettings::SetScamin(uint32_t objectClass, int32_t scamin) {
  if (scamin == 0)
    Scamin.erase(objectClass);
  else
    Scamin[objectClass] = scamin;
}

std::vector<uint16_t> CChartDisplaySettings::GetEnabledUsages() const {
  std::vector<uint16_t> enabled;
  for (const SUsage& usage : Usages)
    if (usage.enabled) enabled.push_back(usage.value.Value());
  return enabled;
}

FeatureIdentitySet CChartDisplaySettings::GetFeatureFilter() const {
  FeatureIdentitySet features;
  // The end hint saves searching when the nested order matches the flat one; a wrong hint costs
  // time, not correctness. A cell with no features leaves no trace in the result.
  for (const auto& [cell, foids] : FeatureFilter)
    for (const SFoid& foid : foids) features.insert(features.end(), SFeatureIdentifier{cell, foid});
  return features;
}

void CChartDisplaySettings::SetFeatureFilter(const FeatureIdentitySet& features) {
  // The new map is built aside and moved in when complete, so an exception on the way leaves the
  // old filter intact. An empty set gives an empty map.
  FeatureFilterMap filter;
  for (const SFeatureIdentifier& feature : features) filter[feature.cell].insert(feature.foid);
  FeatureFilter = std::move(filter);
}

// A new setting has to be added here by hand, or a change to it goes unnoticed. Dates and depths
// are compared with a tolerance, everything else exactly, and the date counts whatever the date
// mode is.
bool operator==(const CChartDisplaySettings& a, const CChartDisplaySettings& b) {
  return a.NumDepthZones == b.NumDepthZones && a.MoreDetailedDataAvailable == b.MoreDetailedDataAvailable &&
         a.SymbolisedAreaBoundaries == b.SymbolisedAreaBoundaries && a.SimplifiedSymbols == b.SimplifiedSymbols &&
         a.FullLengthLightSectorLines == b.FullLengthLightSectorLines && a.ShowScaleText == b.ShowScaleText &&
         a.OverscaleIndicator == b.OverscaleIndicator && a.IgnoreScamin == b.IgnoreScamin &&
         a.DeclutterOverlappingCells == b.DeclutterOverlappingCells &&
         a.ShowOverlappingCellAreas == b.ShowOverlappingCellAreas &&
         a.HighlightDateDependent == b.HighlightDateDependent && a.DateMode == b.DateMode &&
         a.ShowIsolatedDangersInShallowWater == b.ShowIsolatedDangersInShallowWater &&
         SettingsSameDate(a.Date, b.Date) && a.DepthDisplayUnits == b.DepthDisplayUnits &&
         a.DistanceDisplayUnits == b.DistanceDisplayUnits &&
         SettingsSameDistance(a.SafetyDepthMetres, b.SafetyDepthMetres) &&
         SettingsSameDistance(a.SafetyContourMetres, b.SafetyContourMetres) &&
         SettingsSameDistance(a.ShallowContourMetres, b.ShallowContourMetres) &&
         SettingsSameDistance(a.DeepContourMetres, b.DeepContourMetres) &&
         SettingsSameDistance(a.VeryShallowContourMetres, b.VeryShallowContourMetres) &&
         SettingsSameDistance(a.SlightlyShallowContourMetres, b.SlightlyShallowContourMetres) &&
         SettingsSameDistance(a.SlightlyDeepContourMetres, b.SlightlyDeepContourMetres) &&
         SettingsSameDistance(a.VeryDeepContourMetres, b.VeryDeepContourMetres) &&
         a.ViewingGroups == b.ViewingGroups && a.TextGroups == b.TextGroups && a.Usages == b.Usages &&
         a.CompilationScaleZoomFactor == b.CompilationScaleZoomFactor && a.CellFilter == b.CellFilter &&
         a.CellFilterInclusive == b.CellFilterInclusive && a.FeatureFilter == b.FeatureFilter &&
         a.FeatureFilterInclusive == b.FeatureFilterInclusive && a.Scamin == b.Scamin &&
         a.FontScaleFactor == b.FontScaleFactor && a.ImprovementsLevel == b.ImprovementsLevel &&
         a.ShowHighPrecisionBearings == b.ShowHighPrecisionBearings && a.SymbolSizeFactor == b.SymbolSizeFactor &&
         a.LargestScaleToDraw == b.LargestScaleToDraw && a.Opacity == b.Opacity && a.Text == b.Text;
}

} // namespace s57
