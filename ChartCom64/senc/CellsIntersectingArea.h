// Which cells of an open SENC have data coverage over the area of a
// feature: the feature pages ask it for the overlay information areas and
// compare the cells found with the cells the area's own attribute names.
// A coverage area is an M_COVR area whose CATCOV is 1; cells are compared
// face by face (the feature's faces against the coverage area's faces), so
// a cell whose coverage only shares the bounding rectangle is not listed.
//
// The query registers as an area interest: the cells its walk visited stay
// pinned until the object is destroyed.
#pragma once

#include <s57/store/CellIdentifier.h>
#include <s57/store/SencState.h>

#include <memory>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CSenc;
class CFeature;
class CSpatialIterator_Features;
class CVector_Areas;

class CCellsIntersectingArea : public CSencAreaInterest {
public:
  using Result = std::vector<std::shared_ptr<const CCellDirectoryEntry>>;

  // Registers with the state and finds the cells at once: every band of
  // every product, each cell read for its coverage features only.
  CCellsIntersectingArea(const CFeature& feature, const std::shared_ptr<CSencState>& state);
  // The same on the SENC's current state, registered with the SENC.
  CCellsIntersectingArea(const CFeature& feature, CSenc& senc);
  // Unregisters, which releases the cells the walk visited.
  ~CCellsIntersectingArea() override;

  // The directory entries of the cells found, in the order found, each cell
  // once (the ENC bands of a full band list are walked twice).
  const Result& GetResult() const { return m_result; }

private:
  void Find(const CFeature& feature, const std::shared_ptr<CSencState>& state);

  Result m_result;
};

// Whether a face of the area overlaps a face of a data coverage area among
// the features; stops at the first such pair.
bool CoverageMeetsArea(const CVector_Areas& area, CSpatialIterator_Features& features);

} // namespace s57
