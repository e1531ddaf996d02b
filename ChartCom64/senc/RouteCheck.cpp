/*
 * Sorts what a leg meets into route-check types and joins it into runs along the leg. CheckLeg
 * searches the leg and files one stretch per intersection record or no-data gap under its type.
 * MakeAreas then orders and merges the stretches without changing them, so it has to follow
 * CheckLeg and may be called repeatedly. CheckRouteLeg does both with a checker of its own.
 */
#include "senc/RouteCheck.h"

#include "senc/CategoryRules.h"
#include "senc/FeatureDepth.h"
#include "senc/RouteCheckAlongLine.h"
#include "senc/Senc.h"

#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>

#include <pvc/GeoPoint.h>

#include <algorithm>
#include <cmath>

namespace s57 {

namespace {

constexpr uint16_t kCheckAttrDrval1 = 87;
constexpr uint16_t kCheckAttrValsou = 179;
// Runs closer than this along the leg touch: crossings of two areas' shared
// boundary are found apart from each other to a position unit or so.
constexpr double kCheckTouchingMetres = 0.5;

// What a run reports as the feature's depth.
double CheckFeatureDepth(const CFeature& feature, double recordDepth) {
  // A sounding record brings its own depth. For the other hits the attribute is read, and a
  // missing one gives NaN here, even though RouteCheckType may have judged the feature by its
  // class default.
  if (!std::isnan(recordDepth)) return recordDepth;
  double value = 0.0;
  switch (feature.ObjectCode()) {
  case kClassDepthArea:
  case kClassDredgedArea:
    if (feature.GetAttributeDouble(kCheckAttrDrval1, value)) return value;
    break;
  case kClassObstruction:
  case kClassUnderwaterRock:
  case kClassWreck:
    if (feature.GetAttributeDouble(kCheckAttrValsou, value)) return value;
    break;
  default:
    break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

bool CheckSameFeature(const SRouteFeature& a, const SRouteFeature& b) {
  // NaN is unequal to itself, so without the second test a feature without depth would be added
  // again at each merge.
  return a.id == b.id && (a.depth == b.depth || (std::isnan(a.depth) && std::isnan(b.depth)));
}

void CheckAddFeatures(std::vector<SRouteFeature>& into, const std::vector<SRouteFeature>& from) {
  for (const SRouteFeature& feature : from)
    if (std::none_of(into.begin(), into.end(), [&](const SRouteFeature& f) { return CheckSameFeature(f, feature); }))
      into.push_back(feature);
}

} // namespace

std::optional<int32_t> RouteCheckType(const CFeature& feature, int32_t category, double recordDepth,
                                      double safetyContourDepth) {
  // A category settles the type before any depth is looked at, so a regulated area is reported
  // under its category even in deep water.
  if (category >= InsideSafetyContour && category < NoCategory) return category;
  if (!IsClearAtDepth(feature, safetyContourDepth)) return InsideSafetyContour;
  // A NaN record depth makes this comparison false, so a record without a sounding is not reported
  // through this rule.
  if (IsShoalSounding(feature) && recordDepth < safetyContourDepth) return InsideSafetyContour;
  return std::nullopt;
}

CRouteChecker::CRouteChecker(CSenc& senc, double safetyContourDepth, double safetyDistance)
    : m_senc(senc), m_safetyContour(safetyContourDepth), m_safetyDistance(safetyDistance) {}

CRouteChecker::~CRouteChecker() = default;

void CRouteChecker::CheckLeg(const std::shared_ptr<const geo::CGeoLine>& leg) {
  // Cleared before the null test, so a null leg leaves no stretches of an earlier leg behind.
  m_stretches.clear();
  if (!leg) return;
  const CIntersectingFeaturesAndNoData_Line found(m_senc, leg, m_safetyDistance);
  for (const auto& hit : found.Features()) {
    const CFeature& feature = *hit.feature;
    const int32_t category = FeatureCategory(feature);
    const SFeatureIdentifier id{hit.cell->identifier, feature.Foid()};
    for (const auto& record : hit.intersections) {
      // Asked for each record and not once per feature, since the soundings of one feature differ
      // in depth and may fall on both sides of the contour.
      const std::optional<int32_t> type = RouteCheckType(feature, category, record.depth, m_safetyContour);
      if (!type) continue;
      SRouteStretch stretch;
      stretch.run.features.push_back({id, CheckFeatureDepth(feature, record.depth)});
      stretch.run.start = record.p0;
      stretch.from = record.d0;
      // An undefined latitude in p1 marks a record without an exit. Such an area hit is handled
      // like a point: start and end coincide and the stretch has length 0.
      if (feature.Geometry() == FG_Area && record.p1.lat != pvc::GeoUndefined) {
        stretch.run.end = record.p1;
        stretch.to = record.d1;
      } else {
        stretch.run.end = record.p0;
        stretch.to = record.d0;
        stretch.run.pointFeature = record.featurePosition;
      }
      m_stretches[*type].push_back(std::move(stretch));
    }
  }
  const pvc::CGeoPoint first = leg->Point1();
  // Gaps come as positions without distances, so both ends are measured from the leg's start to
  // sort and merge like the other stretches.
  for (const auto& gap : found.NoData()) {
    SRouteStretch stretch;
    stretch.run.start = gap.from;
    stretch.run.end = gap.to;
    stretch.from = leg->Length(first, pvc::CGeoPoint::FromPos(gap.from)).GetMetres();
    stretch.to = leg->Length(first, pvc::CGeoPoint::FromPos(gap.to)).GetMetres();
    m_stretches[NoData].push_back(std::move(stretch));
  }
}

std::vector<SRouteArea> CRouteChecker::MakeAreas() const {
  std::vector<SRouteArea> areas;
  for (const auto& [type, found] : m_stretches) {
    // A copy, because the merge below sorts it and moves runs out of it while m_stretches must
    // stay intact.
    std::vector<SRouteStretch> stretches = found;
    // The merge compares a stretch with the latest run alone, which works only in ascending start
    // order. The stable sort keeps equal stretches in the order found, which decides whose point
    // position a merged run keeps.
    std::stable_sort(stretches.begin(), stretches.end(), [](const SRouteStretch& a, const SRouteStretch& b) {
      return a.from < b.from || (a.from == b.from && a.to < b.to);
    });
    SRouteArea area;
    area.type = type;
    std::optional<SRouteStretch> current;
    for (SRouteStretch& stretch : stretches) {
      // Runs of 100 to 200 m and 200.3 to 250 m become one of 100 to 250 m; a stretch from 250.6 m
      // then opens a new run.
      if (current && stretch.from <= current->to + kCheckTouchingMetres) {
        // A stretch that ends within the current run adds its features but must not pull the end
        // back.
        if (stretch.to > current->to) {
          current->to = stretch.to;
          current->run.end = stretch.run.end;
        }
        CheckAddFeatures(current->run.features, stretch.run.features);
        // A run longer than a point is no point hit: it keeps no point.
        if (current->to > current->from) current->run.pointFeature.reset();
        continue;
      }
      if (current) area.runs.push_back(std::move(current->run));
      current = std::move(stretch);
    }
    // A run is stored when the next one opens, so the last is still pending after the loop.
    if (current) area.runs.push_back(std::move(current->run));
    areas.push_back(std::move(area));
  }
  return areas;
}

std::vector<SRouteArea> CheckRouteLeg(CSenc& senc, const std::shared_ptr<const geo::CGeoLine>& leg,
                                      double safetyContourDepth, double safetyDistance) {
  CRouteChecker checker(senc, safetyContourDepth, safetyDistance);
  checker.CheckLeg(leg);
  return checker.MakeAreas();
}

} // namespace s57
