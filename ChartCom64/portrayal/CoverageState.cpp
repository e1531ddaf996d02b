#include "portrayal/CoverageState.h"

#include <algorithm>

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
  // A scan of 3 by 3 pixels or more is never negligible. A slanted edge
  // breaks a region into scans one row high, so rows are also compared:
  // three rows whose runs share 3 columns hold a 3 by 3 block too.
  const std::vector<plat::gdi::Rect> scans = region.GetRegionScans();
  if (scans.empty())
    return true;
  for (const plat::gdi::Rect& r : scans)
    if (r.Width >= 3 && r.Height >= 3)
      return false;
  using Runs = std::vector<std::pair<int32_t, int32_t>>;
  std::map<int32_t, Runs> rows;
  for (const plat::gdi::Rect& r : scans)
    for (int32_t y = r.Y; y < r.Y + r.Height; ++y)
      rows[y].emplace_back(r.X, r.X + r.Width);
  // The columns two run lists share.
  const auto shared = [](const Runs& a, const Runs& b) {
    Runs out;
    for (const auto& [a0, a1] : a)
      for (const auto& [b0, b1] : b)
        if (std::max(a0, b0) < std::min(a1, b1))
          out.emplace_back(std::max(a0, b0), std::min(a1, b1));
    return out;
  };
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    const auto second = rows.find(it->first + 1), third = rows.find(it->first + 2);
    if (second == rows.end() || third == rows.end())
      continue;
    for (const auto& [x0, x1] : shared(shared(it->second, second->second), third->second))
      if (x1 - x0 >= 3)
        return false;
  }
  return true;
}

} // namespace s57
