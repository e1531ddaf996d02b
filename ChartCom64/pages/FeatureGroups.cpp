// The groups the front page lists the picked records in (the depth at the
// point, the marks system, the variation, the aids to navigation, the ENC's
// restricted and caution areas, the other points, lines and areas, and the
// metadata), and the cell summary of an information overlay feature.
#include "pages/FeatureSet.h"
#include "pages/HtmlPresentation.h"
#include "senc/CellsIntersectingArea.h"
#include "senc/Senc.h"

#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>

#include <algorithm>
#include <set>

namespace s57 {

namespace {

constexpr uint32_t kGroupLandElevation = 72;   // LNDELV
constexpr uint32_t kGroupSounding = 129;       // SOUNDG
constexpr uint32_t kGroupMarksSystem = 306;    // M_NSYS
constexpr uint32_t kGroupMagneticVariation = 81;  // MAGVAR
constexpr uint32_t kGroupRestrictedArea = 112;    // RESARE
constexpr uint32_t kGroupCautionArea = 27;        // CTNARE
// The attribute whose text lists the cell names AioCellSummary reads.
constexpr uint16_t kGroupEncaff = 22284;
// Must be larger than the spread of FeatureClassPriority's values, or the depths of neighbouring
// bands would mix when sorted.
constexpr int32_t kGroupUsageStep = 2000;

// The classes that tell the depth or the lie of the land at the point:
// COALNE, DEPARE, DEPCNT, DRGARE, FLODOC, HULKES, LNDARE, PONTON, SLCONS,
// UNSARE.
bool IsDepthListClass(uint32_t code)
{
  // Codes 72 and 129 are left out on purpose of this list: GroupFeatures tests them separately,
  // because they join the depths only when visible or when invisible features are asked for.
  switch (code) {
  case 30:
  case 42:
  case 43:
  case 46:
  case 57:
  case 65:
  case 71:
  case 95:
  case 122:
  case 154: return true;
  default: return false;
  }
}

bool IsOverlayClass(uint32_t code) { return code >= 21384 && code <= 21386; }

const CFeature* GroupLookUp(const CHtmlPresentation::SFeatureNode& record, const CSencState* state, uint8_t cellVersion)
{
  // Without a state no feature is found, and GroupFeatures then returns groups that are all empty.
  return state != nullptr ? FindFeature(*state, record.identifier, cellVersion) : nullptr;
}

// The cells of the records, added to the list unless it has them.
void AddRecordCells(std::vector<SCellIdentifier>& cells, const std::vector<const CHtmlPresentation::SFeatureNode*>& records)
{
  // Cells keep the order in which they first appear, also across several calls with the same list.
  for (const CHtmlPresentation::SFeatureNode* record : records)
    if (std::find(cells.begin(), cells.end(), record->identifier.cell) == cells.end())
      cells.push_back(record->identifier.cell);
}

// The tokens of a cell list: split at "," and ";", trimmed, empty ones
// dropped.
std::vector<std::wstring> CellListTokens(const std::wstring& list)
{
  std::vector<std::wstring> tokens;
  size_t start = 0;
  // Equality is allowed so that the last token takes the same path as the others; its end is the
  // list's size, and the next start lies beyond it. " A1 ;, B2" gives "A1" and "B2", the empty
  // piece between the separators being dropped.
  while (start <= list.size()) {
    size_t end = list.find_first_of(L",;", start);
    if (end == std::wstring::npos) end = list.size();
    const size_t first = list.find_first_not_of(L" \t\r\n", start);
    // The search for a first character may run past the separator into the next token. A position
    // at or after end therefore means that this token is blank.
    if (first != std::wstring::npos && first < end) {
      const size_t last = list.find_last_not_of(L" \t\r\n", end - 1);
      tokens.push_back(list.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return tokens;
}

}  // namespace

// Drops the priorities but keeps the order GroupFeatures sorted the depths into.
std::vector<const CHtmlPresentation::SFeatureNode*> CHtmlPresentation::CFeatureGroups::DepthRecords() const
{
  std::vector<const SFeatureNode*> records;
  records.reserve(depths.size());
  for (const auto& [record, priority] : depths) records.push_back(record);
  return records;
}

std::vector<const CHtmlPresentation::SFeatureNode*> CHtmlPresentation::CFeatureGroups::FirstFeatureGroup() const
{
  // The order of this list is the precedence: a pick with points and areas but no aids gives the
  // points alone.
  for (const std::vector<const SFeatureNode*>* group : {&aids, &points, &lines, &areas})
    if (!group->empty()) return *group;
  return {};
}

// The order is depths, then the first filled feature group, then metadata, each cell once. Marks
// systems, magnetic variations, restricted areas and caution areas add no cells of their own.
std::vector<SCellIdentifier> CHtmlPresentation::CFeatureGroups::CellIdentifiers() const
{
  std::vector<SCellIdentifier> cells;
  AddRecordCells(cells, DepthRecords());
  AddRecordCells(cells, FirstFeatureGroup());
  AddRecordCells(cells, metadata);
  return cells;
}

bool CHtmlPresentation::ShowsAs(const SFeatureNode& record, int kind, bool showInvisible, const CSencState* state,
                                uint8_t cellVersion)
{
  if (const CFeature* feature = GroupLookUp(record, state, cellVersion)) {
    // A visible record counts by what was drawn. With showInvisible the feature's own geometry is
    // enough as well, so one record may answer to two kinds, and the order in which GroupFeatures
    // asks decides.
    if (record.invisibilityReason == 0 && record.drawnPrimitive == kind) return true;
    if (showInvisible && feature->Geometry() == kind) return true;
  }
  // A record also shows as whatever its slaves show as, at any depth, even when its own feature is
  // not found.
  return std::any_of(record.slaves.begin(), record.slaves.end(), [&](const SFeatureNode& slave) {
    return ShowsAs(slave, kind, showInvisible, state, cellVersion);
  });
}

CHtmlPresentation::CFeatureGroups CHtmlPresentation::GroupFeatures(const std::vector<SFeatureNode>& records,
                                                                   bool showInvisible, uint8_t cellVersion,
                                                                   const CSencState* state)
{
  // The groups hold pointers into records, so the caller has to keep that vector alive and
  // unchanged for as long as it uses them.
  CFeatureGroups groups;
  int32_t base = 0;
  uint16_t usage = 0;
  for (const SFeatureNode& record : records) {
    // Each change of band starts a new range of priorities, so that the
    // depths of one band stay together in the order the bands were drawn.
    if (record.identifier.cell.productAndUsage != usage) {
      base += kGroupUsageStep;
      usage = record.identifier.cell.productAndUsage;
    }
    const CFeature* feature = GroupLookUp(record, state, cellVersion);
    if (feature == nullptr) continue;
    const uint32_t code = feature->ObjectCode();
    const bool encCell = record.identifier.cell.Product() == PD_ENC;
    // A surface is listed whether it is visible or not; the test below applies visibility only to
    // land elevations and soundings.
    const bool surface = feature->IsArea() || IsDepthListClass(code);
    if (surface || code == kGroupLandElevation || code == kGroupSounding) {
      if (surface || record.HasVisiblePart() || showInvisible)
        groups.depths.emplace_back(&record, base + FeatureClassPriority(record, feature));
      // Reached also by an invisible sounding or elevation that was not added, so it appears in no
      // other group.
      continue;
    }
    // These class tests come before those of the drawn kind and ignore visibility. Restricted and
    // caution areas of other products than ENC fall through and are grouped by how they show.
    if (code == kGroupMarksSystem) {
      groups.marksSystems.push_back(&record);
    } else if (code == kGroupMagneticVariation) {
      groups.magneticVariations.push_back(&record);
    } else if (code == kGroupRestrictedArea && encCell) {
      groups.restrictedAreas.push_back(&record);
    } else if (code == kGroupCautionArea && encCell) {
      groups.cautionAreas.push_back(&record);
    } else if (ShowsAs(record, 1, showInvisible, state, cellVersion)) {
      // The aid test comes before the metadata test, so a record that holds an aid is listed with
      // the aids whatever its own class. Records that show only as areas are not tested for aids.
      if (ContainsNavigationalAid(record, showInvisible, state, cellVersion))
        groups.aids.push_back(&record);
      else
        (IsMetaOrInternalWatersClass(code) ? groups.metadata : groups.points).push_back(&record);
    } else if (ShowsAs(record, 2, showInvisible, state, cellVersion)) {
      if (ContainsNavigationalAid(record, showInvisible, state, cellVersion))
        groups.aids.push_back(&record);
      else
        (IsMetaOrInternalWatersClass(code) ? groups.metadata : groups.lines).push_back(&record);
    } else if (ShowsAs(record, 3, showInvisible, state, cellVersion)) {
      (IsMetaOrInternalWatersClass(code) ? groups.metadata : groups.areas).push_back(&record);
    }
  }
  // Stable, so depths of equal priority keep the order of the records. Apart from depths and aids,
  // the groups stay in that order without sorting.
  std::stable_sort(groups.depths.begin(), groups.depths.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  SortLightsBySequence(groups.aids, state, cellVersion);
  return groups;
}

std::vector<CHtmlPresentation::SCellSummaryEntry> CHtmlPresentation::AioCellSummary(const CFeature& feature,
                                                                                     CSenc& senc)
{
  std::vector<SCellSummaryEntry> entries;
  if (!IsOverlayClass(feature.ObjectCode())) return entries;
  const CCellsIntersectingArea inArea(feature, senc);

  // A set, so a cell listed twice counts once, and each one found in the area can be struck off.
  std::set<SCellIdentifier> named;
  std::wstring list;
  if (feature.FindAttribute(kGroupEncaff, list))
    for (const std::wstring& token : CellListTokens(list)) named.insert(SCellIdentifier::FromName(token, PD_ENC));
  std::set<uint8_t> usages;
  // Collected before the loop below starts to remove names; otherwise usageNamed would depend on
  // the order of the result.
  for (const SCellIdentifier& cell : named) usages.insert(cell.Usage());

  for (const std::shared_ptr<const CCellDirectoryEntry>& entry : inArea.GetResult()) {
    SCellSummaryEntry summary;
    summary.cell = entry->identifier;
    summary.record = entry;
    summary.inArea = true;
    summary.named = named.count(entry->identifier) != 0;
    summary.usageNamed = usages.count(entry->identifier.Usage()) != 0;
    // Must follow the lookup for summary.named. What remains in the set are the cells that the
    // list names but the area did not give.
    named.erase(entry->identifier);
    entries.push_back(std::move(summary));
  }
  // With "A;B" in the list and B and C in the area, the first loop adds B as named and C as not
  // named, and this one adds A. Its usage came from the list, so usageNamed holds without a
  // lookup.
  for (const SCellIdentifier& cell : named) {
    SCellSummaryEntry summary;
    summary.cell = cell;
    summary.named = true;
    summary.usageNamed = true;
    entries.push_back(std::move(summary));
  }
  // The two loops add their entries one after the other, so this sort merges them into one list by
  // name.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SCellSummaryEntry& a, const SCellSummaryEntry& b) { return a.cell.name < b.cell.name; });
  return entries;
}

}  // namespace s57
