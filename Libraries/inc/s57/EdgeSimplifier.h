// Thinning an edge's chain of positions within the edge tolerance without
// making it cross itself: a Douglas-Peucker selection in a local
// latitude/longitude plane (longitudes scaled by the cosine of the chain's
// middle latitude) in which a chord may replace a run of positions only when
// it stays within the tolerance of every dropped position and crosses
// neither another segment of the input chain nor a chord already accepted.
// The end positions (the nodes) are always kept, and so is any position
// beyond 89.9 degrees of latitude. Two bucket trees of segment rectangles
// keep the crossing tests local.
#pragma once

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

  // A tree of buckets over a rectangle: node 1 the whole, the children of k
  // are 2k and 2k+1, cutting longitude and latitude in turn, down to node
  // 4095; a bucket splits when it holds 8 segments.
  class CSegmentIndex {
  public:
    explicit CSegmentIndex(const pvc::CGeoRect& rect);
    void Insert(const CSegment* segment);
    int NodeForRect(const pvc::CGeoRect& rect) const;
    pvc::CGeoRect NodeRect(int node) const;
    void Split(int node);

    // Whether any segment whose rectangle meets the rectangle passes the test;
    // the segments are those CQuery gives, in its order, up to the first that passes.
    template <class Test>
    bool Any(const pvc::CGeoRect& rect, Test test) const;

    // The segments whose rectangles meet a rectangle.
    class CQuery {
    public:
      CQuery(const CSegmentIndex& index, const pvc::CGeoRect& rect);
      bool Next();
      const CSegment* Current() const { return m_current; }

    private:
      std::vector<const CSegment*> m_found;
      size_t m_next = 0;
      const CSegment* m_current = nullptr;
    };

  private:
    struct SBucket {
      std::vector<const CSegment*> segments;
      // NodeRect of the node, set when its parent splits.
      pvc::CGeoRect rect;
      bool split = false;
    };
    // Cell of a longitude / latitude at a level with the given number of cells.
    int LonCell(int32_t lon, int parts) const;
    int LatCell(int32_t lat, int parts) const;
    // The bucket of a node, or none when nothing was ever put there.
    const SBucket* Bucket(int node) const {
      return static_cast<size_t>(node) < m_buckets.size() ? &m_buckets[static_cast<size_t>(node)] : nullptr;
    }

    static constexpr int kLastNode = 4095;

    pvc::CGeoRect m_rect;
    int64_t m_lonSpan = 0;
    int64_t m_latSpan = 0;
    // By node number, grown as nodes split: most chains never leave the root.
    std::vector<SBucket> m_buckets;
  };

  CEdgeSimplifier(const pvc::CGeoPos& start, const std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end);

  void Simplify(const pvc::CDistance& tolerance);
  std::vector<pvc::CGeoPos> GetInternalPoints() const;
  const std::vector<pvc::CGeoPos>& Points() const { return m_points; }
  const pvc::CGeoRect& Rect() const { return m_rect; }

  void SelectPoints(std::vector<int32_t>& kept, const pvc::CDistance& tolerance);
  // The point of v+1..k-1 farthest from the chord v-k and its squared
  // distance (degrees); (v, -1) when there is none.
  std::pair<int32_t, double> FarthestPoint(int32_t v, int32_t k) const;
  void BuildSegmentIndex();

private:
  void BuildSegments();
  // Defined (inline) in EdgeSimplifier.cpp, its only user.
  inline double SquaredLength(const pvc::CGeoPos& a, const pvc::CGeoPos& b, double& dLat, double& dLon) const;

  std::vector<pvc::CGeoPos> m_points;
  std::vector<CSegment> m_segments;
  std::unique_ptr<CSegmentIndex> m_index;
  pvc::CGeoRect m_rect;
  double m_lonScale = 1.0;
};

template <class Test>
bool CEdgeSimplifier::CSegmentIndex::Any(const pvc::CGeoRect& rect, Test test) const {
  const auto take = [&](const SBucket* bucket) {
    if (bucket != nullptr)
      for (const CSegment* s : bucket->segments)
        if (s->m_rect.Intersects(rect) && test(*s)) return true;
    return false;
  };
  const int start = NodeForRect(rect);
  // Depth first below the start node: never more pending nodes than levels.
  int stack[32];
  size_t pending = 0;
  stack[pending++] = start;
  while (pending != 0) {
    const int node = stack[--pending];
    const SBucket* bucket = Bucket(node);
    if (take(bucket)) return true;
    if (bucket != nullptr && bucket->split)
      for (int child : {2 * node, 2 * node + 1})
        if (child <= kLastNode && m_buckets[static_cast<size_t>(child)].rect.Intersects(rect)) stack[pending++] = child;
  }
  for (int node = start / 2; node >= 1; node /= 2)
    if (take(Bucket(node))) return true;
  return false;
}

} // namespace s57
