#include <s57/EdgeSimplifier.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>

#include <pvc/Angle.h>

namespace s57 {

namespace {

constexpr size_t kBucketSplitSize = 8;
constexpr int64_t kUnits360 = 3600000000LL;
constexpr int32_t kMinimumSpan = 4098;
constexpr int32_t kPoleLimit = 899000000;  // 89.9 degrees

int NodeDepth(int node) {
  int depth = 0;
  while ((node >> (depth + 1)) != 0) ++depth;
  return depth;
}

// The cell numbers of a node at its depth: the bit chosen at depth t
// (t = 1 first) cuts longitude when t is odd, latitude when it is even.
void NodeCells(int node, int depth, int& lonCell, int& latCell) {
  const int j = node - (1 << depth);
  lonCell = latCell = 0;
  for (int t = 1; t <= depth; ++t) {
    const int bit = (j >> (depth - t)) & 1;
    if (t % 2 == 1)
      lonCell = lonCell * 2 + bit;
    else
      latCell = latCell * 2 + bit;
  }
}

int NodeOfCells(int lonCell, int latCell, int depth) {
  const int lonBits = (depth + 1) / 2, latBits = depth / 2;
  int j = 0, li = lonBits, ai = latBits;
  for (int t = 1; t <= depth; ++t) {
    const int bit = t % 2 == 1 ? (lonCell >> --li) & 1 : (latCell >> --ai) & 1;
    j = j * 2 + bit;
  }
  return (1 << depth) + j;
}

int32_t WrapLongitudeUnits(int64_t lon) {
  while (lon > pvc::Units180) lon -= kUnits360;
  while (lon < -pvc::Units180) lon += kUnits360;
  return static_cast<int32_t>(lon);
}

int64_t LonSpanUnits(const pvc::CGeoRect& r) {
  int64_t span = static_cast<int64_t>(r.lonE) - r.lonW;
  if (r.lonE < r.lonW) span += kUnits360;
  return span;
}

} // namespace

int64_t UnwrapLongitude(int64_t lon, int64_t c) {
  if (std::llabs(lon - c) > kUnits360 / 2) return c <= 0 ? lon - kUnits360 : lon + kUnits360;
  return lon;
}

// ---------------------------------------------------------------- segments

CEdgeSimplifier::CSegment::CSegment(int32_t first, int32_t second, const pvc::CGeoPos& a, const pvc::CGeoPos& b)
    : m_first(first), m_second(second), m_a(a), m_b(b), m_rect(pvc::CGeoRect::FromCorners(a, b)) {}

bool CEdgeSimplifier::CSegment::Crosses(const CSegment& other) const {
  if (!m_rect.Intersects(other.m_rect)) return false;
  if (m_a == other.m_a || m_a == other.m_b || m_b == other.m_a || m_b == other.m_b) return true;
  const int64_t c = m_rect.Union(other.m_rect).Centre().lon;
  const double a1y = m_a.lat, a1x = static_cast<double>(UnwrapLongitude(m_a.lon, c));
  const double b1y = m_b.lat, b1x = static_cast<double>(UnwrapLongitude(m_b.lon, c));
  const double a2y = other.m_a.lat, a2x = static_cast<double>(UnwrapLongitude(other.m_a.lon, c));
  const double b2y = other.m_b.lat, b2x = static_cast<double>(UnwrapLongitude(other.m_b.lon, c));
  const double d1y = b1y - a1y, d1x = b1x - a1x, d2y = b2y - a2y, d2x = b2x - a2x;
  const double w = d1y * d2x - d1x * d2y;
  if (std::fabs(w) < 1) return false;
  const double ey = a2y - a1y, ex = a2x - a1x;
  const double t = (ey * d2x - ex * d2y) / w;
  const double u = (ey * d1x - ex * d1y) / w;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// ---------------------------------------------------------------- segment index

CEdgeSimplifier::CSegmentIndex::CSegmentIndex(const pvc::CGeoRect& rect)
    : m_rect(rect), m_lonSpan(LonSpanUnits(rect)), m_latSpan(static_cast<int64_t>(rect.latN) - rect.latS),
      m_buckets(2) {
  m_buckets[1].rect = rect;
}

int CEdgeSimplifier::CSegmentIndex::LonCell(int32_t lon, int parts) const {
  if (m_lonSpan <= 0) return 0;
  int64_t off = static_cast<int64_t>(lon) - m_rect.lonW;
  if (off < 0) off += kUnits360;
  const int64_t cell = off * parts / m_lonSpan;
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(cell, 0), parts - 1));
}

int CEdgeSimplifier::CSegmentIndex::LatCell(int32_t lat, int parts) const {
  if (m_latSpan <= 0) return 0;
  const int64_t cell = (static_cast<int64_t>(lat) - m_rect.latS) * parts / m_latSpan;
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(cell, 0), parts - 1));
}

pvc::CGeoRect CEdgeSimplifier::CSegmentIndex::NodeRect(int node) const {
  const int depth = NodeDepth(node);
  const int lonParts = 1 << ((depth + 1) / 2), latParts = 1 << (depth / 2);
  int a = 0, b = 0;
  NodeCells(node, depth, a, b);
  auto lonAt = [&](int cell) { return static_cast<int64_t>(m_rect.lonW) + m_lonSpan * cell / lonParts; };
  auto latAt = [&](int cell) { return static_cast<int64_t>(m_rect.latS) + m_latSpan * cell / latParts; };
  pvc::CGeoRect r;
  r.lonW = WrapLongitudeUnits(lonAt(a));
  r.lonE = WrapLongitudeUnits(a == lonParts - 1 ? static_cast<int64_t>(m_rect.lonW) + m_lonSpan : lonAt(a + 1) - 1);
  r.latS = static_cast<int32_t>(latAt(b));
  r.latN = static_cast<int32_t>(b == latParts - 1 ? m_rect.latN : latAt(b + 1) - 1);
  return r;
}

int CEdgeSimplifier::CSegmentIndex::NodeForRect(const pvc::CGeoRect& rect) const {
  if (rect.IsEmpty() || LonSpanUnits(rect) >= m_lonSpan) return 1;
  constexpr int kDepth = 11;  // 64 longitude by 32 latitude cells
  int n1 = NodeOfCells(LonCell(rect.lonW, 64), LatCell(rect.latS, 32), kDepth);
  int n2 = NodeOfCells(LonCell(rect.lonE, 64), LatCell(rect.latN, 32), kDepth);
  while (n1 != n2) {
    n1 >>= 1;
    n2 >>= 1;
  }
  return n1;
}

void CEdgeSimplifier::CSegmentIndex::Insert(const CSegment* segment) {
  // A split node's children are there, with their rectangles.
  int node = 1;
  while (2 * node + 1 <= kLastNode) {
    if (!m_buckets[static_cast<size_t>(node)].split) break;
    const bool first = segment->m_rect.Intersects(m_buckets[static_cast<size_t>(2 * node)].rect);
    const bool second = segment->m_rect.Intersects(m_buckets[static_cast<size_t>(2 * node + 1)].rect);
    if (first == second) break;  // meets both (or, by rounding, neither): stays here
    node = first ? 2 * node : 2 * node + 1;
  }
  SBucket& bucket = m_buckets[static_cast<size_t>(node)];
  if (bucket.segments.empty()) bucket.segments.reserve(kBucketSplitSize);
  bucket.segments.push_back(segment);
  if (bucket.segments.size() >= kBucketSplitSize && !bucket.split && 2 * node + 1 <= kLastNode) Split(node);
}

void CEdgeSimplifier::CSegmentIndex::Split(int node) {
  if (m_buckets[static_cast<size_t>(node)].split) return;
  const size_t left = static_cast<size_t>(2 * node), right = left + 1;
  if (m_buckets.size() <= right) m_buckets.resize(std::max(right + 1, 2 * m_buckets.size()));
  SBucket& bucket = m_buckets[static_cast<size_t>(node)];
  SBucket& first = m_buckets[left];
  SBucket& second = m_buckets[right];
  first.rect = NodeRect(2 * node);
  second.rect = NodeRect(2 * node + 1);
  // Those meeting one child only move there; the others stay, in order.
  size_t stay = 0;
  for (const CSegment* s : bucket.segments) {
    const bool a = s->m_rect.Intersects(first.rect), b = s->m_rect.Intersects(second.rect);
    if (a && !b)
      first.segments.push_back(s);
    else if (b && !a)
      second.segments.push_back(s);
    else
      bucket.segments[stay++] = s;
  }
  bucket.segments.resize(stay);
  bucket.split = true;
}

CEdgeSimplifier::CSegmentIndex::CQuery::CQuery(const CSegmentIndex& index, const pvc::CGeoRect& rect) {
  index.Any(rect, [&](const CSegment& s) {
    m_found.push_back(&s);
    return false;
  });
}

bool CEdgeSimplifier::CSegmentIndex::CQuery::Next() {
  if (m_next >= m_found.size()) return false;
  m_current = m_found[m_next++];
  return true;
}

// ---------------------------------------------------------------- simplifier

CEdgeSimplifier::CEdgeSimplifier(const pvc::CGeoPos& start, const std::vector<pvc::CGeoPos>& interior,
                                 const pvc::CGeoPos& end) {
  m_points.reserve(interior.size() + 2);
  m_points.push_back(start);
  m_points.insert(m_points.end(), interior.begin(), interior.end());
  m_points.push_back(end);
  for (size_t i = 1; i < m_points.size(); ++i)
    m_rect = m_rect.Union(pvc::CGeoRect::FromCorners(m_points[i - 1], m_points[i]));
  if (m_rect.IsEmpty()) m_rect = pvc::CGeoRect::FromPos(start);
  // A chain too thin for the bucket tree is widened away from the pole.
  if (m_rect.HeightUnits() < static_cast<uint32_t>(kMinimumSpan)) {
    const pvc::CGeoPos c = m_rect.Centre();
    m_rect = m_rect.UnionPos(pvc::CGeoPos(c.lat < 0 ? m_rect.latN + kMinimumSpan : m_rect.latS - kMinimumSpan, c.lon));
  }
  if (m_rect.WidthUnits() < static_cast<uint32_t>(kMinimumSpan)) {
    const pvc::CGeoPos c = m_rect.Centre();
    m_rect = m_rect.UnionPos(pvc::CGeoPos(c.lat, c.lon < 0 ? m_rect.lonW + kMinimumSpan : m_rect.lonE - kMinimumSpan));
  }
  m_lonScale = pvc::DegCos(static_cast<double>(m_rect.Centre().lat) / pvc::UnitsPerDegree);
}

inline double CEdgeSimplifier::SquaredLength(const pvc::CGeoPos& a, const pvc::CGeoPos& b, double& dLat, double& dLon) const {
  dLat = (static_cast<double>(b.lat) - a.lat) / pvc::UnitsPerDegree;
  double lon = (static_cast<double>(b.lon) - a.lon) / pvc::UnitsPerDegree;
  if (lon > 180.0) lon -= 360.0;
  if (lon < -180.0) lon += 360.0;
  dLon = lon * m_lonScale;
  return dLat * dLat + dLon * dLon;
}

std::pair<int32_t, double> CEdgeSimplifier::FarthestPoint(int32_t v, int32_t k) const {
  if (k <= v + 1) return {v, -1.0};
  double kLat = 0, kLon = 0;
  const double d = SquaredLength(m_points[v], m_points[k], kLat, kLon);
  int32_t best = v;
  double bestDistance = -1.0;
  for (int32_t i = v + 1; i < k; ++i) {
    if (std::abs(m_points[i].lat) > kPoleLimit) return {i, 1e100};
    double iLat = 0, iLon = 0, gLat = 0, gLon = 0;
    const double a = SquaredLength(m_points[v], m_points[i], iLat, iLon);
    const double g = SquaredLength(m_points[k], m_points[i], gLat, gLon);
    double distance = 0;
    if (a >= g + d)
      distance = g;
    else if (g >= a + d)
      distance = a;
    else {
      const double cross = iLat * kLon - iLon * kLat;
      distance = cross * cross / d;
    }
    if (distance > bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return {best, bestDistance};
}

void CEdgeSimplifier::BuildSegments() {
  m_segments.clear();
  m_segments.reserve(m_points.size());
  for (size_t i = 1; i < m_points.size(); ++i)
    m_segments.emplace_back(static_cast<int32_t>(i - 1), static_cast<int32_t>(i), m_points[i - 1], m_points[i]);
}

void CEdgeSimplifier::BuildSegmentIndex() {
  if (m_index) return;
  BuildSegments();
  m_index = std::make_unique<CSegmentIndex>(m_rect);
  for (const CSegment& s : m_segments) m_index->Insert(&s);
}

void CEdgeSimplifier::SelectPoints(std::vector<int32_t>& kept, const pvc::CDistance& tolerance) {
  kept.clear();
  const int32_t n = static_cast<int32_t>(m_points.size());
  if (n < 3) return;
  const double t = tolerance.GetMetres() / 1852.0 / 60.0;
  const double limit = t * t;
  // A chain of at most kBucketSplitSize positions never splits a bucket of
  // either tree (it has fewer segments, and accepts fewer chords): a test
  // then looks at every segment, as the trees' root would give them. Longer
  // chains build the trees when the first chord is tested.
  const bool everySegment = n <= static_cast<int32_t>(kBucketSplitSize);
  std::optional<CSegmentIndex> acceptedIndex;
  std::deque<CSegment> accepted;
  const auto anyOf = [&](const auto& segments, const CSegmentIndex* index, const pvc::CGeoRect& rect,
                         const auto& test) {
    if (index != nullptr) return index->Any(rect, test);
    for (const CSegment& s : segments)
      if (test(s)) return true;
    return false;
  };

  std::vector<std::pair<int32_t, int32_t>> stack;
  const int32_t first = FarthestPoint(0, n - 1).first;
  stack.emplace_back(first, n - 1);
  stack.emplace_back(0, first);
  while (!stack.empty()) {
    const auto [v, k] = stack.back();
    stack.pop_back();
    if (k - v < 2) {
      kept.push_back(v);
      continue;
    }
    const auto [m, s] = FarthestPoint(v, k);
    bool accept = false;
    if (limit > s) {
      const CSegment chord(v, k, m_points[v], m_points[k]);
      if (everySegment) {
        if (m_segments.empty()) BuildSegments();
      } else if (!acceptedIndex) {
        BuildSegmentIndex();
        acceptedIndex.emplace(m_rect);
      }
      // Crosses() itself refuses segments whose rectangles do not meet.
      accept = !anyOf(m_segments, everySegment ? nullptr : m_index.get(), chord.m_rect, [&](const CSegment& s) {
        const int32_t o = s.m_first;
        return (o < v - 1 || o > k) && chord.Crosses(s);
      });
      accept = accept && !anyOf(accepted, everySegment ? nullptr : &*acceptedIndex, chord.m_rect,
                                [&](const CSegment& c) {
                                  return c.m_first != v && c.m_second != v && c.m_first != k && c.m_second != k &&
                                         chord.Crosses(c);
                                });
      if (accept) {
        kept.push_back(v);
        accepted.push_back(chord);
        if (!everySegment) acceptedIndex->Insert(&accepted.back());
      }
    }
    if (!accept) {
      stack.emplace_back(m, k);
      stack.emplace_back(v, m);
    }
  }
}

void CEdgeSimplifier::Simplify(const pvc::CDistance& tolerance) {
  std::vector<int32_t> kept;
  SelectPoints(kept, tolerance);
  const size_t n = m_points.size();
  if (kept.size() != n) {
    std::vector<pvc::CGeoPos> points;
    points.reserve(kept.size() + 2);
    if (kept.empty() || kept.front() != 0) points.push_back(m_points.front());
    for (int32_t i : kept) points.push_back(m_points[static_cast<size_t>(i)]);
    if (kept.empty() || static_cast<size_t>(kept.back()) + 1 != n) points.push_back(m_points.back());
    m_points = std::move(points);
  }
  m_index.reset();
  m_segments.clear();
}

std::vector<pvc::CGeoPos> CEdgeSimplifier::GetInternalPoints() const {
  if (m_points.size() < 2) return {};
  return std::vector<pvc::CGeoPos>(m_points.begin() + 1, m_points.end() - 1);
}

} // namespace s57
