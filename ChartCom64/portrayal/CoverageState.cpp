#include "portrayal/CoverageState.h"

namespace s57 {

void CCoverageState::Reset() {
  *this = CCoverageState();
}

void CCoverageState::ClosePiece() {
  if (currentScale != 0) {
    const CPixelRegionSet piece(currentPiece, otherCoverage);
    records[RecordKey(bandNumber, uint32_t(currentScale))].AddSet(piece);
  }
  currentScale = 0;
  currentPiece.Clear();
  otherCoverage.Clear();
}

bool CCoverageState::IsRegionNegligible(const plat::gdi::Region& region) {
  for (const plat::gdi::Rect& r : region.GetRegionScans())
    if (r.Width >= 3 && r.Height >= 3)
      return false;
  return true;
}

} // namespace s57
