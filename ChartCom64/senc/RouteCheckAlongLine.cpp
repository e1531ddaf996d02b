/*
 * Finds the charted features a leg meets and the parts of it that no cell covers. Search walks the
 * ENC bands in their listed order and hands SearchCell the pieces of the leg not yet claimed.
 * SearchCell cuts out the pieces inside the cell's coverage, turns them into edges and tests the
 * cell's features against these; the rest passes to later cells. Finish measures and sorts the
 * hits, and reports what is still unclaimed as no data. The order of the cells therefore matters:
 * the first to cover a stretch is the one whose features count there.
 */
#include "senc/RouteCheckAlongLine.h"

#include "senc/CategoryRules.h"
#include "senc/CellQuery.h"
#include "senc/FeatureDepth.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/FeatureSpatialIndex.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Sounding.h>
#include <s57/store/CellDirectory.h>

#include <geo/GeoLine_ParametricGC.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/Brg.h>
#include <pvc/GeoPoint.h>
#include <qvx/ProfileLocalMachine.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace s57 {

namespace {

constexpr wchar_t kAlongSettingsSection[] = L"S57 Chart Settings";
constexpr wchar_t kAlongMaxHitDistance[] = L"Max Safety Distance For Hit Test";
constexpr double kAlongDefaultMaxHitDistance = 10000.0;
constexpr uint8_t kAlongProductEnc = 1;
constexpr double kAlongNoDataMinimum = 50.0; // metres: shorter gaps are not reported
constexpr uint16_t kAlongClassSounding = 129;
constexpr uint16_t kAlongAttrExpsou = 93;

pvc::CGeoPoint AlongPoint(const pvc::CGeoPos& pos) { return pvc::CGeoPoint::FromPos(pos); }

// Whether the leg segment a-b passes within the hit distance of p: the
// perpendicular from p to the rhumb line a-b is no longer than the hit
// distance and its foot lies within the hit distance beyond either end.
bool AlongSegmentHit(const pvc::CGeoPoint& p, const pvc::CGeoPos& a, const pvc::CGeoPos& b, double hit,
                     pvc::CGeoPos& foot) {
  const pvc::CGeoPoint pa = AlongPoint(a), pb = AlongPoint(b);
  const geo::CGeoLine_Rhumb segment(pa, pb);
  const geo::CGeoLine_ParametricGC perpendicular(p, segment);
  const pvc::CGeoPoint f = perpendicular.Point2();
  const double distance = perpendicular.Length(p, f).GetMetres();
  const double along = segment.Length(pa, pb).GetMetres();
  const double fromA = geo::CGeoLine_Rhumb_Impl::RhumbLength(f, pa).GetMetres();
  const double fromB = geo::CGeoLine_Rhumb_Impl::RhumbLength(f, pb).GetMetres();
  // With a hit distance of 100 and a segment of 1000, a foot 50 beyond b is 1050 from a and
  // passes, as 1100 exceeds it; a foot 150 beyond is 1150 from a and fails. Both end tests are
  // needed, one for each side. The negated form also makes a NaN distance a miss.
  if (!(hit >= distance && hit + along > fromA && hit + along > fromB)) return false;
  foot = f.ToPos();
  return true;
}

// The first segment of the edge that the point hits; false when none does.
bool AlongEdgeHit(const pvc::CGeoPoint& p, const vc::CEdge& edge, double hit, pvc::CGeoPos& foot,
                  pvc::CGeoPos& segmentEnd) {
  vc::CEdge::CPositionWalk walk(edge, true);
  pvc::CGeoPos previous, current;
  // An edge without positions has no hit, and one with a single position has no segment to test.
  if (!walk.Next(previous)) return false;
  while (walk.Next(current)) {
    if (AlongSegmentHit(p, previous, current, hit, foot)) {
      // Handed back beside the foot because the callers differ: a point feature is reported at the
      // foot, a sounding at this segment end.
      segmentEnd = current;
      return true;
    }
    previous = current;
  }
  return false;
}

// 2 inside a face of the area, else 1 on the boundary of one, else 0.
int AlongClassify(const CVector_Areas& areas, const pvc::CGeoPos& pos) {
  int result = 0;
  for (CVector_Areas::CFaceIterator faces(areas); faces.Next();) {
    const int c = vc::CFace::Locate(*faces.Get(), pos);
    // Inside one face settles it, while a boundary result must wait, since the position may still
    // lie inside a later face.
    if (c == 2) return 2;
    if (c == 1) result = 1;
  }
  return result;
}

pvc::CGeoPos AlongCentre(const pvc::CGeoPos& a, const pvc::CGeoPos& b) {
  return pvc::CGeoRect::FromCorners(a, b).Centre();
}

// Whether the stretch u-v of a leg edge lies in the area, from its middle:
// a middle on the boundary tests the middle of its first half, and one on
// the boundary again the middle of its second half.
bool AlongStretchInside(const CVector_Areas& areas, const pvc::CGeoPos& u, const pvc::CGeoPos& v) {
  // For a stretch from 0 to 8 the tests fall at 4, then 2, then 6, each later one only if the one
  // before lay on the boundary. If all three do, the stretch runs along the boundary and counts as
  // outside.
  const pvc::CGeoPos m = AlongCentre(u, v);
  const int middle = AlongClassify(areas, m);
  if (middle != 1) return middle == 2;
  const int first = AlongClassify(areas, AlongCentre(u, m));
  if (first != 1) return first == 2;
  return AlongClassify(areas, AlongCentre(m, v)) == 2;
}

// A place where a leg edge may enter or leave an area: a boundary crossing or an end of the edge.
// The inside flag is set just for an edge end within a face; distance is in metres from the edge's
// start and serves for sorting.
struct SAlongEntry {
  pvc::CGeoPos position;
  bool inside = false;
  double distance = 0.0;
};

// Cuts each leg edge at the area's boundary and records the parts between neighbouring cuts that
// lie inside. Crossings at 100, 300, 500 and 700 m of a two-armed area give the records 100 to 300
// and 500 to 700, with the gap between the arms left out.
void AlongAreaHits(const CFeature_Area& area, const LineEdges& edges, const geo::CGeoLine& leg,
                   std::vector<CIntersectingFeaturesAndNoData_Line::SIntersection>& records) {
  const CVector_Areas& rings = *area.Rings();
  std::vector<pvc::CGeoPos> crossings;
  for (const auto& edge : edges) {
    const pvc::CGeoPos s = edge->PositionAt(0);
    const pvc::CGeoPos t = edge->PositionAt(edge->PositionCount() - 1);
    const pvc::CGeoPoint sp = AlongPoint(s);
    const int sClass = AlongClassify(rings, s);
    const int tClass = AlongClassify(rings, t);
    std::vector<SAlongEntry> entries;
    for (CFeature_Area::CEdgeIterator it(area, true, edge->BoundingRect()); it.Next();) {
      vc::CEdge::IntersectionPoints(*it.Get(), crossings, *edge);
      for (const pvc::CGeoPos& x : crossings)
        entries.push_back({x, false, leg.Length(sp, AlongPoint(x)).GetMetres()});
    }
    // Edge ends in or on the area are cuts too. Without them an edge wholly inside would have no
    // crossing and give no record. An end outside is left out, so no stretch starts or finishes
    // there.
    if (sClass != 0) entries.push_back({s, sClass == 2, 0.0});
    if (tClass != 0) entries.push_back({t, tClass == 2, leg.Length(sp, AlongPoint(t)).GetMetres()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SAlongEntry& a, const SAlongEntry& b) { return a.distance < b.distance; });
    // A corner of the boundary can be reported by both area edges that meet there; kept twice, it
    // would give a stretch of length 0.
    std::vector<SAlongEntry> unique;
    for (const SAlongEntry& entry : entries)
      if (std::none_of(unique.begin(), unique.end(),
                       [&](const SAlongEntry& u) { return u.position == entry.position; }))
        unique.push_back(entry);
    // Fewer than two cuts leave no stretch, so an area touched at a single place gives no record.
    for (size_t i = 1; i < unique.size(); ++i) {
      const SAlongEntry& u = unique[i - 1];
      const SAlongEntry& v = unique[i];
      // No crossing lies between neighbouring cuts, so one end inside means the whole stretch is
      // inside. With both ends on the boundary it may just as well run outside or through a hole,
      // and its middle has to be tested.
      if (!(u.inside || v.inside || AlongStretchInside(rings, u.position, v.position))) continue;
      CIntersectingFeaturesAndNoData_Line::SIntersection record;
      record.p0 = u.position;
      record.p1 = v.position;
      record.p2 = s;
      record.p3 = t;
      records.push_back(record);
    }
  }
}

CIntersectingFeaturesAndNoData_Line::SIntersection AlongAt(const pvc::CGeoPos& pos) {
  CIntersectingFeaturesAndNoData_Line::SIntersection record;
  // Entry and exit coincide, so the record stands for a place and not a stretch.
  record.p0 = record.p1 = record.p2 = record.p3 = pos;
  return record;
}

// Keeps the first of equal items and their order, which a sort would disturb. It needs only
// operator==, and each item is compared with all those kept, so the cost grows with the square of
// the count.
template <class T>
void AlongRemoveRepeats(std::vector<T>& items) {
  std::vector<T> kept;
  kept.reserve(items.size());
  for (T& item : items)
    if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
  items = std::move(kept);
}

} // namespace

bool operator==(const CIntersectingFeaturesAndNoData_Line::SIntersection& a,
                const CIntersectingFeaturesAndNoData_Line::SIntersection& b) {
  if (a.p0 != b.p0 || a.p2 != b.p2 || a.p3 != b.p3) return false;
  // An undefined p1 equals another undefined one by its latitude alone; the longitude is not
  // looked at. The distances d0 and d1 are left out of the comparison, as Finish derives them from
  // p0 and p1.
  const bool aUndefined = a.p1.lat == pvc::GeoUndefined, bUndefined = b.p1.lat == pvc::GeoUndefined;
  if (aUndefined || bUndefined) {
    if (aUndefined != bUndefined) return false;
  } else if (a.p1 != b.p1) {
    return false;
  }
  const bool aNaN = std::isnan(a.depth), bNaN = std::isnan(b.depth);
  if (aNaN || bNaN) return aNaN && bNaN;
  // Depths less than 0.01 apart count as equal, in either direction: 5.004 and 5.000 match, 5.02
  // and 5.00 do not.
  return std::trunc((a.depth - b.depth) / 0.01) == 0.0;
}

double MaxRouteHitDistance() {
  // Read once, on the first call, so a changed setting has no effect while the program runs. A
  // negative or NaN value fails the test below and gives the default.
  static const double maximum = [] {
    qvx::CProfileLocalMachine settings(kAlongSettingsSection);
    const double value = settings.GetDouble(kAlongMaxHitDistance, kAlongDefaultMaxHitDistance, true);
    return value >= 0.0 ? value : kAlongDefaultMaxHitDistance;
  }();
  return maximum;
}

double RouteHitDistance(uint32_t scale, double safetyDistance) {
  // At scale 50000 the scale term is 20 * 10 = 200 m, so a safety distance of 100 is raised to 200
  // and one of 300 stays. At 3500000 it is 14000 m, which the default maximum cuts to 10000. The
  // maximum also limits the caller's own distance.
  return std::min(std::max(safetyDistance, 20.0 * (static_cast<double>(scale) * 0.0002)), MaxRouteHitDistance());
}

double RouteHitDistanceForUsage(uint8_t usage, double safetyDistance) {
  // Indexed by usage. Usage 0 and those above 6 take scale 1, whose term is 0.004 m, so in
  // practice the safety distance decides.
  static constexpr uint32_t kScales[] = {1, 3500000, 500000, 100000, 50000, 20000, 5000};
  return RouteHitDistance(usage < std::size(kScales) ? kScales[usage] : 1, safetyDistance);
}

pvc::CGeoRect ExpandRectByDistance(const pvc::CGeoRect& rect, double distance) {
  // The four points are measured from the centre, not from the corners. With a distance of 1000
  // they lie about 707 m north or south and east or west of it, so a rectangle that already
  // reaches further is returned unchanged.
  const pvc::CGeoPoint centre = rect.CentrePoint();
  pvc::CGeoRect result = rect;
  for (const double bearing : {45.0, 135.0, 225.0, 315.0})
    result = result.UnionPoint(
        geo::CGeoLine_Rhumb_Impl::RhumbEnd(centre, pvc::CBrg(bearing), pvc::CDistance::Metres(distance)));
  return result;
}

pvc::CGeoRect RouteSearchRect(const pvc::CGeoRect& legRect, double distance) {
  pvc::CGeoRect result = ExpandRectByDistance(legRect, distance);
  const pvc::CDistance radius = pvc::CDistance::Metres(distance);
  // A circle round each corner pushes all four sides out by the distance, also for a long leg
  // whose rectangle the step above leaves as it was.
  for (const pvc::CGeoPos& corner : {pvc::CGeoPos(legRect.latN, legRect.lonE), pvc::CGeoPos(legRect.latN, legRect.lonW),
                                     pvc::CGeoPos(legRect.latS, legRect.lonE), pvc::CGeoPos(legRect.latS, legRect.lonW)})
    result = result.Union(pvc::CGeoRect::FromPosAndRadius(corner, radius));
  return result;
}

bool IsShoalSounding(const CFeature& feature) {
  std::wstring expsou;
  // Compared as text, so the attribute must be exactly "2"; a list that contains 2 does not match.
  return feature.ObjectCode() == kAlongClassSounding && feature.FindAttribute(kAlongAttrExpsou, expsou) &&
         expsou == L"2";
}

// Points and soundings count when they lie within the hit distance of an edge. Lines and areas
// count only where they meet the edges themselves, so hitDistance plays no part for them. The
// records must come in empty, because the result tells whether there are any.
bool IntersectFeatureWithEdges(const CFeature& feature, const LineEdges& edges, const pvc::CGeoRect& search,
                               double hitDistance, const geo::CGeoLine& leg,
                               std::vector<CIntersectingFeaturesAndNoData_Line::SIntersection>& records) {
  switch (feature.Geometry()) {
  case FG_Point: {
    const auto& point = static_cast<const CFeature_Point&>(feature);
    if (!point.HasPoint()) break;
    const pvc::CGeoPos position = point.Position();
    const pvc::CGeoPoint p = AlongPoint(position);
    // Stops at the first edge hit, so a point feature gives one record however many leg edges pass
    // near it.
    for (const auto& edge : edges) {
      pvc::CGeoPos foot, end;
      if (!AlongEdgeHit(p, *edge, hitDistance, foot, end)) continue;
      auto record = AlongAt(foot);
      record.featurePosition = position;
      records.push_back(record);
      break;
    }
    break;
  }
  case FG_Sounding: {
    const CVector_Sounding& soundings = *static_cast<const CFeature_Sounding&>(feature).Soundings();
    for (CVector_Sounding::CPointIterator it(soundings, search); it.Next();) {
      const CVector_Sounding::SSounding& sounding = it.Current();
      const pvc::CGeoPoint p = AlongPoint(sounding.position);
      // Runs through all edges, so a sounding near the joint of two edges gives a record for each;
      // Finish removes those that are equal.
      for (const auto& edge : edges) {
        pvc::CGeoPos foot, end;
        if (!AlongEdgeHit(p, *edge, hitDistance, foot, end)) continue;
        auto record = AlongAt(end);
        record.featurePosition = sounding.position;
        record.depth = sounding.depth;
        records.push_back(record);
      }
    }
    break;
  }
  case FG_Line: {
    const auto& line = static_cast<const CFeature_Line&>(feature);
    std::vector<pvc::CGeoPos> crossings;
    for (CFeature_Line::CEdgeIterator it(line, true, search); it.Next();)
      for (const auto& edge : edges) {
        vc::CEdge::IntersectionPoints(*it.Get(), crossings, *edge);
        for (const pvc::CGeoPos& x : crossings) records.push_back(AlongAt(x));
      }
    break;
  }
  case FG_Area:
    AlongAreaHits(static_cast<const CFeature_Area&>(feature), edges, leg, records);
    break;
  default:
    break;
  }
  return !records.empty();
}

CIntersectingFeaturesAndNoData_Line::CIntersectingFeaturesAndNoData_Line(CSenc& senc,
                                                                         std::shared_ptr<const geo::CGeoLine> leg,
                                                                         double safetyDistance) {
  // Registered before the search, because the query names this object as the interest and Search
  // works on the state obtained through it.
  Register(senc);
  try {
    if (leg) Search(GetState(), *leg, safetyDistance);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the registration is
    // taken back here before the exception goes on.
    Unregister();
    throw;
  }
}

CIntersectingFeaturesAndNoData_Line::CIntersectingFeaturesAndNoData_Line(const std::shared_ptr<CSencState>& state,
                                                                         std::shared_ptr<const geo::CGeoLine> leg,
                                                                         double safetyDistance) {
  // A null state is accepted: no cell is searched and the whole leg is left as a no-data
  // candidate.
  if (state) state->RegisterInterest(*this, state);
  try {
    if (leg) Search(state, *leg, safetyDistance);
  } catch (...) {
    Unregister();
    throw;
  }
}

CIntersectingFeaturesAndNoData_Line::~CIntersectingFeaturesAndNoData_Line() { Unregister(); }

void CIntersectingFeaturesAndNoData_Line::Search(const std::shared_ptr<CSencState>& state, const geo::CGeoLine& leg,
                                                 double safetyDistance) {
  // Starts as a copy of the whole leg. Each cell's coverage cuts parts away, and whatever is left
  // at the end is the no-data part.
  LinePieces remaining{std::shared_ptr<geo::CGeoLine>(leg.Clone())};
  const pvc::CGeoRect legRect = leg.BoundingRect();
  if (state) {
    for (const uint16_t band : SencBandList()) {
      // The high byte of a band is the product and the low byte the usage: 0x0105 is product 1,
      // usage 5.
      if ((band >> 8) != kAlongProductEnc) continue;
      // SearchCell takes the hit distance from the cell's compilation scale, which can be coarser
      // than the scale assumed for the band. For usage 5 and a small safety distance the margin is
      // 2 * 80 = 160 m, enough for a cell compiled at 40000.
      const double margin = 2.0 * RouteHitDistanceForUsage(static_cast<uint8_t>(band & 0xFF), safetyDistance);
      CCellQuery query;
      query.interest = this;
      query.mode = 0;
      query.area = RouteSearchRect(legRect, margin);
      query.bands = {{band, 0}};
      CSencSpatialIterator usages(state, query);
      while (usages.Next())
        for (CSpatialIterator_Cells& cells = usages.Cells(); cells.Next();) {
          const CCellDirectoryEntry& cell = cells.Current();
          // The query area is wider than the leg, so it also yields cells beside it. Their
          // coverage cannot contain any of the leg, and they are skipped before their features are
          // read.
          if (!cell.extent.Intersects(legRect)) continue;
          SearchCell(cells.Features(), cell, query.area, leg, safetyDistance, remaining);
        }
    }
  }
  Finish(leg, remaining);
}

void CIntersectingFeaturesAndNoData_Line::SearchCell(CSpatialIterator_Features& features,
                                                     const CCellDirectoryEntry& cell, const pvc::CGeoRect& search,
                                                     const geo::CGeoLine& leg, double safetyDistance,
                                                     LinePieces& remaining) {
  const double hitDistance = RouteHitDistance(cell.compilationScale, safetyDistance);
  std::vector<const CFeature_Area*> coverage;
  std::vector<const CFeature*> candidates;
  // The index holds the discrete features only: a hazard that another
  // feature lists (a beacon of a collection, a light of its structure) is
  // reached through the features that list it, each feature once however
  // many list it.
  std::unordered_set<const CFeature*> seen;
  // The lambda receives itself as an argument so that it can recurse into slaves. A feature
  // already seen returns at once, which also ends the recursion where slave lists form a loop.
  const auto visit = [&](const auto& self, const CFeature& feature) -> void {
    if (!seen.insert(&feature).second) return;
    // Coverage features decide which part of the leg belongs to this cell and are not hazards
    // themselves, so they do not become candidates.
    if (feature.IsCoverage()) {
      if (feature.Geometry() == FG_Area) coverage.push_back(static_cast<const CFeature_Area*>(&feature));
    } else if (FeatureCategory(feature) != NoCategory || IsDepthFeature(feature) || IsShoalSounding(feature)) {
      candidates.push_back(&feature);
    }
    // Slaves are visited even if the feature itself was not taken, so a plain collection still
    // leads to the hazards it lists.
    for (CFeature::CSlaveIterator slaves(feature); slaves.Next();)
      if (slaves.Current()) self(self, *slaves.Current());
  };
  while (features.Next())
    if (const CFeature* feature = features.Current()) visit(visit, *feature);
  // Has to come before the pieces are moved out below, so that a cell without coverage passes them
  // on untouched.
  if (coverage.empty()) return;

  // The pieces inside a coverage face are the cell's; the rest go on to the
  // next face, and what no face takes on to the next cell.
  LinePieces working = std::move(remaining);
  LinePieces claimed, inside, outside;
  for (const CFeature_Area* area : coverage)
    for (CVector_Areas::CFaceIterator faces(*area->Rings()); faces.Next();) {
      LinePieces next;
      for (const auto& piece : working) {
        inside.clear();
        outside.clear();
        SplitLineAtArea(*piece, *faces.Get(), cell.compilationScale, inside, outside);
        claimed.insert(claimed.end(), inside.begin(), inside.end());
        next.insert(next.end(), outside.begin(), outside.end());
      }
      // The next face sees just what this one left over, so overlapping faces claim a stretch
      // once.
      working = std::move(next);
    }
  // Given back before the return below. The pieces were moved out of this argument, and without
  // this step later cells and the no-data report would lose them.
  remaining = std::move(working);
  if (claimed.empty()) return;

  LineEdges edges;
  for (const auto& piece : claimed) {
    // Edges are made from the claimed pieces alone, so the cell's features count only along the
    // part of the leg that it covers.
    LineEdges pieceEdges = LineToEdges(*piece, cell.extent, cell.compilationScale);
    edges.insert(edges.end(), pieceEdges.begin(), pieceEdges.end());
  }
  for (const CFeature* candidate : candidates) {
    // A new list for each candidate, as IntersectFeatureWithEdges returns true for any list that
    // is not empty.
    std::vector<SIntersection> records;
    if (IntersectFeatureWithEdges(*candidate, edges, search, hitDistance, leg, records))
      m_features.push_back({&cell, candidate, std::move(records)});
  }
}

void CIntersectingFeaturesAndNoData_Line::Finish(const geo::CGeoLine& leg, const LinePieces& remaining) {
  const pvc::CGeoPoint first = leg.Point1();
  for (SFeature& feature : m_features) {
    for (SIntersection& record : feature.intersections) {
      // Distances are measured from the start of the whole leg and not of a piece, so hits from
      // different cells can be compared. The sort below depends on them.
      record.d0 = leg.Length(first, AlongPoint(record.p0)).GetMetres();
      if (record.p1.lat != pvc::GeoUndefined) record.d1 = leg.Length(first, AlongPoint(record.p1)).GetMetres();
    }
    std::stable_sort(feature.intersections.begin(), feature.intersections.end(),
                     [](const SIntersection& a, const SIntersection& b) { return a.d0 < b.d0; });
  }
  for (const auto& piece : remaining) {
    const pvc::CGeoPoint a = piece->Point1(), b = piece->Point2();
    // A gap of exactly 50 m is dropped, as are the slivers left where the coverages of
    // neighbouring cells do not quite meet.
    if (piece->Length(a, b).GetMetres() > kAlongNoDataMinimum) m_noData.push_back({a.ToPos(), b.ToPos()});
  }
  AlongRemoveRepeats(m_noData);
  // Two claimed pieces can share an end, and a line crossed just there is recorded from both.
  // Removal after the sort leaves the records in order along the leg.
  for (SFeature& feature : m_features) AlongRemoveRepeats(feature.intersections);
  AlongRemoveRepeats(m_features);
}

} // namespace s57
