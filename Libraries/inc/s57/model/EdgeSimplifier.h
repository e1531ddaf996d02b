// Thinning an edge's chain of positions within the edge tolerance without
// making it cross itself: a Douglas-Peucker selection in a local
// latitude/longitude plane (longitudes scaled by the cosine of the chain's
// middle latitude) in which a chord may replace a run of positions only when
// it stays within the tolerance of every dropped position and crosses
// neither another segment of the input chain nor a chord already accepted.
// The end positions (the nodes) are always kept, and so is any position
// beyond 89.9 degrees of latitude. Rectangles over runs of segments (of the
// input chain, and of the chords accepted) keep the crossing tests local.
// A chain within less than 180 degrees of longitude (nearly every one)
// takes a path of its own: there no rectangle wraps and no longitude needs
// unwrapping, so plain boxes stand for the rectangles, and each chord's
// search for its farthest position takes over the offsets its parent chord
// found from the end they share. Both paths select the same positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <pvc/Distance.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

namespace s57 {

// A longitude (1e-7 degree) moved by 360 degrees when it lies more than 180
// degrees from the centre c: down when c <= 0, up otherwise.
int64_t UnwrapLongitude(int64_t lon, int64_t c);

class CEdgeSimplifier {
public:
  class CSegment {
  public:
    CSegment() = default;
    CSegment(int32_t first, int32_t second, const pvc::CGeoPos& a, const pvc::CGeoPos& b);
    // Whether the two segments meet: a shared end position counts; parallel
    // segments never do.
    bool Crosses(const CSegment& other) const;

    int32_t m_first = -1, m_second = -1;
    pvc::CGeoPos m_a, m_b;
    pvc::CGeoRect m_rect;
  };

  // Rectangles over runs of consecutive segments of a chain, by segment
  // index: level 0 holds one per run of kRun segments, each level above one
  // per two of the level below, up to one for all. A chain keeps to its
  // neighbourhood, so the rectangles stay small and a query goes down into
  // few of them. Built at once, or grown as segments are appended.
  class CChainRects {
  public:
    static constexpr size_t kRun = 8;

    CChainRects() : m_levels(1) {}
    explicit CChainRects(const std::vector<CSegment>& segments);
    void Append(const pvc::CGeoRect& rect);
    size_t Count() const { return m_count; }

    // Whether test(i) holds for some segment index i of a run whose
    // rectangle meets the rectangle (every segment meeting it is among them).
    template <class Test>
    bool Any(const pvc::CGeoRect& rect, Test test) const;

  private:
    size_t m_count = 0;
    std::vector<std::vector<pvc::CGeoRect>> m_levels;
  };

  CEdgeSimplifier(const pvc::CGeoPos& start, const std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end);

  void Simplify(const pvc::CDistance& tolerance);
  std::vector<pvc::CGeoPos> GetInternalPoints() const;
  const std::vector<pvc::CGeoPos>& Points() const { return m_points; }
  const pvc::CGeoRect& Rect() const { return m_rect; }

  // The positions kept, by index, in order (the end position left out).
  void SelectPoints(std::vector<int32_t>& kept, const pvc::CDistance& tolerance);
  // The same through the path that takes any chain, near the 180th
  // meridian too.
  void SelectPointsAnywhere(std::vector<int32_t>& kept, const pvc::CDistance& tolerance);
  // The interior positions Simplify followed by GetInternalPoints gives,
  // leaving this simplifier as it is.
  std::vector<pvc::CGeoPos> ThinnedInterior(const pvc::CDistance& tolerance);
  // The same as indices into the interior positions this simplifier was
  // made from, ascending: kept in this thread's scratch until its next
  // thinning.
  const std::vector<int32_t>& KeptInterior(const pvc::CDistance& tolerance);
  // The point of v+1..k-1 farthest from the chord v-k and its squared
  // distance (degrees); (v, -1) when there is none.
  std::pair<int32_t, double> FarthestPoint(int32_t v, int32_t k) const;
  void BuildSegmentIndex();

private:
  struct SFarthest;
  // FarthestPoint through this thread's scratch offsets (room for every
  // position): those from v are there already when fromV holds, those to k
  // when toK does; it leaves both there for v+1..k-1 (up to a position
  // beyond the pole limit, where it stops).
  SFarthest FarthestAlong(int32_t v, int32_t k, bool fromV, bool toK) const;
  void SelectPointsWithin180(std::vector<int32_t>& kept, double limit);
  void BuildSegments();
  // Defined (inline) in EdgeSimplifier.cpp, its only user.
  inline double SquaredLength(const pvc::CGeoPos& a, const pvc::CGeoPos& b, double& dLat, double& dLon) const;

  std::vector<pvc::CGeoPos> m_points;
  std::vector<CSegment> m_segments;
  std::unique_ptr<CChainRects> m_segmentRects;
  pvc::CGeoRect m_rect;
  double m_lonScale = 1.0;
  bool m_within180 = false; // every position within less than 180 degrees of longitude
};

template <class Test>
bool CEdgeSimplifier::CChainRects::Any(const pvc::CGeoRect& rect, Test test) const {
  if (m_count == 0) return false;
  // Depth first from the top: never more pending than two per level.
  std::pair<size_t, size_t> stack[128];
  size_t pending = 0;
  stack[pending++] = {m_levels.size() - 1, 0};
  while (pending != 0) {
    const auto [level, index] = stack[--pending];
    if (!m_levels[level][index].Intersects(rect)) continue;
    if (level == 0) {
      const size_t end = std::min(m_count, (index + 1) * kRun);
      for (size_t i = index * kRun; i < end; ++i)
        if (test(i)) return true;
      continue;
    }
    const size_t child = 2 * index;
    if (child + 1 < m_levels[level - 1].size()) stack[pending++] = {level - 1, child + 1};
    stack[pending++] = {level - 1, child};
  }
  return false;
}

} // namespace s57
