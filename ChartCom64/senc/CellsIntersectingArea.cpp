#include "senc/CellsIntersectingArea.h"

#include <s57/Feature.h>
#include <s57/FeatureSpatialIndex.h>
#include <s57/Vector_Areas.h>

#include <vc/Face.h>

namespace s57 {

namespace {

bool AreasOverlap(const CVector_Areas& area, const CVector_Areas& coverage) {
  for (CVector_Areas::CFaceIterator outer(area); outer.Next();)
    for (CVector_Areas::CFaceIterator inner(coverage); inner.Next();)
      if (vc::FacesIntersect(*outer.Get(), *inner.Get())) return true;
  return false;
}

} // namespace

bool CoverageMeetsArea(const CVector_Areas& area, CSpatialIterator_Features& features) {
  if (area.Faces().empty()) return false;
  while (features.Next()) {
    const CFeature* feature = features.Current();
    if (feature == nullptr || feature->Geometry() != FG_Area || !feature->IsCoverage()) continue;
    if (AreasOverlap(area, *static_cast<const CFeature_Area*>(feature)->Rings())) return true;
  }
  return false;
}

} // namespace s57
