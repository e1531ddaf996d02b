// The coverage a drawing pass has met: the coverage pieces of the current
// cell, the coverage records by (band number, compilation scale), the
// overscale regions made at the end of a band, the drawn coverage of the
// current usage band, the overlap regions and the information overlay
// features held until the ENC cells of their band are known. Owned by a
// drawing list; the list runs the operations on it.
#pragma once

#include "portrayal/PixelRegionSet.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CFeature;

class CCoverageState {
public:
  using RecordKey = std::pair<int32_t, uint32_t>; // band number, compilation scale

  // Everything emptied; band number 0, largest scale 1, new records awaited.
  void Reset();
  // The current piece, less the other coverage, joins the record of (band
  // number, current scale); a piece collected under scale 0 is dropped.
  void ClosePiece();
  // Whether the region holds no block of 3 by 3 pixels: no rectangle of its
  // scans is that large, nor do three rows of them share 3 columns.
  static bool IsRegionNegligible(const plat::gdi::Region& region);

  int32_t currentScale = 0;
  CPixelPolygons currentPiece;
  CPixelPolygons otherCoverage;
  std::map<RecordKey, CPixelRegionSet> records;
  CPixelRegionSet firstOverscale;
  CPixelRegionSet secondOverscale;
  int32_t bandNumber = 0;
  CPixelRegionSet moreDetailedData;
  uint32_t largestScale = 1;
  bool coverageSeen = false;
  CPixelRegionSet drawnCoverage;
  std::vector<std::shared_ptr<plat::gdi::Region>> overlapRegions;
  bool wholeViewOverscaled = false;
  bool newRecords = true;
  bool addingHeld = false;
  uint8_t overlayUsage = 0;
  std::vector<CFeature*> heldOverlayFeatures;
  std::vector<std::wstring> displayedCellNames;

  // What the cells portrayed so far hide of the cells of smaller scales:
  // each cell's coverage (its coverage areas, or its extent when it has
  // none) under its compilation scale, the cells of the band being read
  // kept apart until the band ends. The hiding region is the coverage of
  // the ended bands' cells of larger scales than the current cell's; null
  // when there is none.
  const CCellDirectoryEntry* coverageCell = nullptr;
  CPixelPolygons cellCoverage;
  std::map<uint32_t, CPixelPolygons> bandCoverage;
  std::map<uint32_t, CPixelPolygons> betterCoverage;
  std::shared_ptr<plat::gdi::Region> hiding;
  plat::gdi::RectF hidingBounds;
  // How many compilation scales of better coverage the hiding region
  // unites (0 without one), and whether a cell is being read.
  size_t hidingDepth = 0;
  bool cellOpen = false;
  // What the layer entries of the band part being read are clipped to
  // outside of: the smallest hiding region of its cells (those of one band
  // nest, as they unite the first scales of the same coverage), null when
  // one of them is hidden by nothing; partDepth is SIZE_MAX before a cell.
  size_t partDepth = SIZE_MAX;
  std::shared_ptr<const plat::gdi::Region> partHiding;
};

} // namespace s57
