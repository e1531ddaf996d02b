/*
 * Finds cells and features by trying a slot's loaded versions in an order that each caller
 * chooses. The feature look-ups build on FindCell, so they search the current version, or the
 * coverage version when that is all that is loaded. Nothing is pinned here.
 */
#include "senc/SencIteratorLookup.h"

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>
#include <s57/store/SencFolderName.h>

#include <set>

namespace s57 {

namespace {

// The order of the kinds is the order of preference; the first loaded version wins.
CCell* LookupLoaded(const CSencState& state, const SCellIdentifier& id, std::initializer_list<int> kinds) {
  const CCellAccess* slot = state.FindCellAccess(id);
  if (slot == nullptr) return nullptr;
  for (int kind : kinds)
    if (CCell* cell = slot->GetLoadedCell(kind)) return cell;
  return nullptr;
}

} // namespace

CCell* FindCell(const CSencState& state, const SCellIdentifier& cell, int kind) {
  if (kind == CellVersion_Coverage) return LookupLoaded(state, cell, {CellVersion_Coverage});
  return LookupLoaded(state, cell, {CellVersion_Current, CellVersion_Coverage});
}

CCell* FindCellRecord(const CSencState& state, const SCellIdentifier& cell) {
  return LookupLoaded(state, cell, {CellVersion_Current, CellVersion_Previous, CellVersion_Coverage});
}

std::vector<CFeature*> FindFeatures(const CSencState& state, const SFeatureIdentifier& id, int kind) {
  CCell* cell = FindCell(state, id.cell, kind);
  // An unloaded cell and a FOID without a match both give an empty list.
  return cell != nullptr ? cell->FindFeatures(id.foid) : std::vector<CFeature*>{};
}

CFeature* FindFeature(const CSencState& state, const SFeatureIdentifier& id, int kind) {
  const std::vector<CFeature*> found = FindFeatures(state, id, kind);
  return found.empty() ? nullptr : found.front();
}

// The named cell must be in the state, as its extent selects the others, but it need not be
// loaded.
std::vector<CFeature*> FindFeaturesById(const CSencState& state, const SFoid& foid, const SCellIdentifier& cell) {
  std::vector<CFeature*> out;
  const std::shared_ptr<const CCellDirectoryEntry> named = state.FindCellEntry(cell);
  if (!named) return out;
  // Compares feature addresses, not FOIDs, so features of different cells that share the FOID all
  // stay in the result.
  std::set<const CFeature*> seen;
  const auto collect = [&](const SCellIdentifier& id) {
    if (CCell* loaded = FindCell(state, id))
      for (CFeature* f : loaded->FindFeatures(foid))
        if (seen.insert(f).second) out.push_back(f);
  };
  collect(cell);
  for (const auto& [id, slot] : state.GetSlots())
    if (!(id == cell) && slot->GetEntry().extent.Intersects(named->extent)) collect(id);
  return out;
}

file::CFolderName AuxiliaryFolderOfCell(const CSencState& state, const SCellIdentifier& cell) {
  return GetSencCellAuxFolder(state.GetFolder(), cell);
}

} // namespace s57
