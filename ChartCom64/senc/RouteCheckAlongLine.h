// The charted features on or close to a route leg and the stretches of the
// leg that no ENC covers. The search goes band by band from berthing to
// overview: in each band every ENC cell near the leg claims the parts of the
// leg that lie inside its coverage areas (M_COVR with CATCOV 1); the cell's
// features are tested only against the parts it claimed, and the claimed
// parts are taken away before the next cell and band. What no cell claims
// is no data.
//
// The object does the whole search when it is made and then holds the two
// lists. It is an area interest of the SENC while it lives, so the cells it
// visited stay loaded for the caller that reads the cell entries and
// features of the results.
#pragma once

#include "senc/RouteCheckLineSplit.h"

#include <s57/store/SencState.h>

#include <geo/GeoLine.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace s57 {

class CCellDirectoryEntry;
class CFeature;
class CSenc;
class CSpatialIterator_Features;

class CIntersectingFeaturesAndNoData_Line : public CSencAreaInterest {
public:
  // One place where a feature meets the leg. Point: p0 to p3 the foot on
  // the leg, the feature position the point. Sounding: p0 to p3 the leg
  // vertex ending the segment where the sounding was found, with its depth
  // and position. Line: p0 to p3 a crossing. Area: p0 the entry into the
  // area along the leg, p1 the exit, p2 and p3 the ends of the leg edge.
  struct SIntersection {
    pvc::CGeoPos p0, p1, p2, p3;  // undefined: both coordinates 0x80000000
    double d0 = std::numeric_limits<double>::quiet_NaN();  // along the leg to p0, metres
    double d1 = std::numeric_limits<double>::quiet_NaN();  // along the leg to p1, metres
    double depth = std::numeric_limits<double>::quiet_NaN();
    std::optional<pvc::CGeoPos> featurePosition;

    // p0, p2 and p3 equal; p1 equal or both latitudes undefined; depths both
    // NaN or within 0.01 m. Distances and feature positions are not compared.
    friend bool operator==(const SIntersection& a, const SIntersection& b);
  };

  struct SFeature {
    const CCellDirectoryEntry* cell = nullptr;  // of the state the interest holds
    const CFeature* feature = nullptr;          // of a cell the interest holds loaded
    std::vector<SIntersection> intersections;

    friend bool operator==(const SFeature& a, const SFeature& b) {
      return a.cell == b.cell && a.feature == b.feature && a.intersections == b.intersections;
    }
  };

  // A stretch of the leg without coverage, in the leg's direction.
  struct SNoData {
    pvc::CGeoPos from, to;
    friend bool operator==(const SNoData& a, const SNoData& b) { return a.from == b.from && a.to == b.to; }
  };

  // Runs the whole search over the SENC's current state (a closed SENC has
  // no cells: the whole leg longer than 50 m is no data). The SENC and
  // geometry layers' exceptions pass; the interest is released on the way
  // out.
  CIntersectingFeaturesAndNoData_Line(CSenc& senc, std::shared_ptr<const geo::CGeoLine> leg, double safetyDistance);
  // The same over a state (registered with it).
  CIntersectingFeaturesAndNoData_Line(const std::shared_ptr<CSencState>& state,
                                      std::shared_ptr<const geo::CGeoLine> leg, double safetyDistance);
  ~CIntersectingFeaturesAndNoData_Line() override;

  // In the order of bands, cells and candidates; each feature's records by
  // d0.
  const std::vector<SFeature>& Features() const { return m_features; }
  const std::vector<SNoData>& NoData() const { return m_noData; }

private:
  void Search(const std::shared_ptr<CSencState>& state, const geo::CGeoLine& leg, double safetyDistance);
  void SearchCell(CSpatialIterator_Features& features, const CCellDirectoryEntry& cell, const pvc::CGeoRect& search,
                  const geo::CGeoLine& leg, double safetyDistance, LinePieces& remaining);
  void Finish(const geo::CGeoLine& leg, const LinePieces& remaining);

  std::vector<SFeature> m_features;
  std::vector<SNoData> m_noData;
};

// The machine setting "Max Safety Distance For Hit Test" (section "S57
// Chart Settings"), metres, default 10000; read once per process and written
// back. A value that is not a number or is negative counts as the default.
double MaxRouteHitDistance();

// min(max(safety distance, 20 x scale x 0.0002), the maximum above).
double RouteHitDistance(uint32_t scale, double safetyDistance);
// The same at the usage's nominal scale: 1 overview 3,500,000, 2 general
// 500,000, 3 coastal 100,000, 4 approach 50,000, 5 harbour 20,000, 6
// berthing 5,000; any other usage 1.
double RouteHitDistanceForUsage(uint8_t usage, double safetyDistance);

// The rectangle united with the four positions reached from its centre
// along rhumb lines of that length at 45, 135, 225 and 315 degrees: not a
// margin on every side (a rectangle holding those positions is unchanged).
pvc::CGeoRect ExpandRectByDistance(const pvc::CGeoRect& rect, double distance);

// The rectangle the route check reads a band's cells for: the leg's
// rectangle expanded as above and also grown by the distance on every side,
// so that features within the distance of any part of the leg are read.
pvc::CGeoRect RouteSearchRect(const pvc::CGeoRect& legRect, double distance);

// Appends the places where the feature meets the leg edges to the list and
// answers whether the list is then non-empty. Points and soundings hit a
// leg segment within the hit distance; lines must cross a leg edge; areas
// give the stretches of each leg edge inside them; other geometries
// nothing.
bool IntersectFeatureWithEdges(const CFeature& feature, const LineEdges& edges, const pvc::CGeoRect& search,
                               double hitDistance, const geo::CGeoLine& leg,
                               std::vector<CIntersectingFeaturesAndNoData_Line::SIntersection>& records);

// A sounding (SOUNDG, 129) whose EXPSOU (93) is exactly "2".
bool IsShoalSounding(const CFeature& feature);

} // namespace s57
