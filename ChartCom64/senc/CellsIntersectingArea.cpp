/*
 * Finds the cells whose coverage areas overlap an area feature. Each constructor registers the
 * object as an interest and then runs Find, which walks every band through a spatial iterator and
 * tests each cell's coverage faces against the feature's. The result is complete when the
 * constructor returns, and stays empty for a missing state, a feature that is not an area or an
 * area without faces.
 */
#include "senc/CellsIntersectingArea.h"

#include "senc/CellQuery.h"
#include "senc/SencIterator.h"

#include <s57/store/CellDirectory.h>

#include <s57/model/Feature.h>
#include <s57/model/FeatureSpatialIndex.h>
#include <s57/model/Vector_Areas.h>

#include <vc/Face.h>

#include <set>

namespace s57 {

namespace {

bool CiaAreasOverlap(const CVector_Areas& area, const CVector_Areas& coverage) {
  for (CVector_Areas::CFaceIterator outer(area); outer.Next();)
    for (CVector_Areas::CFaceIterator inner(coverage); inner.Next();)
      if (vc::FacesIntersect(*outer.Get(), *inner.Get())) return true;
  return false;
}

} // namespace

bool CoverageMeetsArea(const CVector_Areas& area, CSpatialIterator_Features& features) {
  if (area.Faces().empty()) return false;
  // Advances the caller's iterator and leaves it at the first match, so the features cannot be
  // scanned again from the start.
  while (features.Next()) {
    const CFeature* feature = features.Current();
    // The geometry test also makes the cast to CFeature_Area below valid.
    if (feature == nullptr || feature->Geometry() != FG_Area || !feature->IsCoverage()) continue;
    if (CiaAreasOverlap(area, *static_cast<const CFeature_Area*>(feature)->Rings())) return true;
  }
  return false;
}

CCellsIntersectingArea::CCellsIntersectingArea(const CFeature& feature, const std::shared_ptr<CSencState>& state) {
  if (!state) return;
  // Registration comes before the walk, since the query hands this object over as the interest
  // that pins the visited cells.
  state->RegisterInterest(*this, state);
  Find(feature, state);
}

CCellsIntersectingArea::CCellsIntersectingArea(const CFeature& feature, CSenc& senc) {
  Register(senc);
  if (auto state = GetState()) Find(feature, state);
}

CCellsIntersectingArea::~CCellsIntersectingArea() { Unregister(); }

void CCellsIntersectingArea::Find(const CFeature& feature, const std::shared_ptr<CSencState>& state) {
  if (feature.Geometry() != FG_Area) return;
  const CVector_Areas& area = *static_cast<const CFeature_Area&>(feature).Rings();
  if (area.Faces().empty()) return;
  CCellQuery query;
  query.interest = this;
  // Mode 4 ignores the display scale, so query.scale can keep its default.
  query.mode = 4;
  query.area = area.Bounds();
  query.primary = false;
  BuildBandList(query, AllProductAndUsages());
  std::set<SCellIdentifier> found;
  CSencSpatialIterator bands(state, query);
  while (bands.Next())
    for (CSpatialIterator_Cells& cells = bands.Cells(); cells.Next();) {
      const SCellIdentifier& id = cells.Current().identifier;
      // The cheap set lookup runs first and spares a cell already found the face-by-face test on
      // its band's second visit.
      if (found.count(id) != 0 || !CoverageMeetsArea(area, cells.Features())) continue;
      found.insert(id);
      // A cell without a directory entry is left out, though its identifier stays in found and is
      // not tried again.
      if (auto entry = state->FindCellEntry(id)) m_result.push_back(std::move(entry));
    }
}

} // namespace s57
