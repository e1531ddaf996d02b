// The route check of a SENC, leg by leg: which stretches of a leg run into
// water shallower than the safety contour, into areas without chart data,
// past navigational hazards and through traffic, restricted and other
// regulated areas, and which charted features lie behind each stretch.
//
// A leg is searched with CIntersectingFeaturesAndNoData_Line. Each feature
// found counts under its route-check category (0 to 14); a feature of no
// category counts as InsideSafetyContour when it is not clear at the safety
// contour depth (IsClearAtDepth), or when it is a shoal sounding whose
// sounding is shallower than that depth, and is not reported otherwise.
// The no-data stretches count as NoData. An area hit gives the stretch from
// its entry to its exit; a point, line or sounding hit the place on the leg
// with the feature's position.
#pragma once

#include "senc/SencIteratorLookup.h"

#include <geo/GeoLine.h>
#include <pvc/GeoPos.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace s57 {

class CFeature;
class CSenc;

// A feature behind a run: its identifier and its depth in metres (NaN when
// it has none: the sounding of a sounding hit, DRVAL1 of a depth or dredged
// area, VALSOU of an obstruction, rock or wreck).
struct SRouteFeature {
  SFeatureIdentifier id;
  double depth = std::numeric_limits<double>::quiet_NaN();
};

struct SRouteRun {
  std::vector<SRouteFeature> features;
  pvc::CGeoPos start;
  pvc::CGeoPos end;
  std::optional<pvc::CGeoPos> pointFeature;  // the feature's position, for point and sounding hits
};

struct SRouteArea {
  int32_t type = 0;
  std::vector<SRouteRun> runs;
};

// A stretch of one leg as CheckLeg finds it: its run and where the run
// starts and ends along the leg, in metres from the leg's start.
struct SRouteStretch {
  SRouteRun run;
  double from = 0.0;
  double to = 0.0;
};
using RouteStretchMap = std::map<int32_t, std::vector<SRouteStretch>>;

class CRouteChecker {
public:
  CRouteChecker(CSenc& senc, double safetyContourDepth, double safetyDistance);
  virtual ~CRouteChecker();
  CRouteChecker(const CRouteChecker&) = delete;
  CRouteChecker& operator=(const CRouteChecker&) = delete;

  // Replaces the stretches by those of the leg, by area type.
  virtual void CheckLeg(const std::shared_ptr<const geo::CGeoLine>& leg);
  // The stretches as areas in ascending type, each area's runs along the
  // leg, runs that touch (within 0.5 m) or overlap merged (keeping the
  // features of both, each once; a merged run keeps a point-feature position
  // only while it is one point: the first of the point hits there).
  virtual std::vector<SRouteArea> MakeAreas() const;

  const RouteStretchMap& Stretches() const { return m_stretches; }

private:
  CSenc& m_senc;
  double m_safetyContour;
  double m_safetyDistance;
  RouteStretchMap m_stretches;
};

// The areas of one leg: one checker for the leg.
std::vector<SRouteArea> CheckRouteLeg(CSenc& senc, const std::shared_ptr<const geo::CGeoLine>& leg,
                                      double safetyContourDepth, double safetyDistance);

// The route-check type of a feature of that category (0 to 15) at a record
// of that depth (NaN for hits that are no soundings): the category itself
// below 15, else InsideSafetyContour (0) or none as above.
std::optional<int32_t> RouteCheckType(const CFeature& feature, int32_t category, double recordDepth,
                                      double safetyContourDepth);

} // namespace s57
