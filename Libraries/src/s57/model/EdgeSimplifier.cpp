#include <s57/model/EdgeSimplifier.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <pvc/Angle.h>

#include <plat/Thread.h>

namespace s57 {

namespace {

constexpr int64_t kUnits360 = 3600000000LL;
constexpr int32_t kMinimumSpan = 4098;
constexpr int32_t kPoleLimit = 899000000;  // 89.9 degrees

// The extent of a segment or of a run of them in a chain within less than
// 180 degrees of longitude: there it is the rectangle the segments'
// rectangles and their unions would give, none of them wrapping.
struct SThinBox {
  int32_t north, south, east, west;

  static SThinBox Of(const pvc::CGeoPos& a, const pvc::CGeoPos& b) {
    return {std::max(a.lat, b.lat), std::min(a.lat, b.lat), std::max(a.lon, b.lon), std::min(a.lon, b.lon)};
  }
  bool Meets(const SThinBox& o) const {
    return north >= o.south && o.north >= south && east >= o.west && o.east >= west;
  }
  void Add(const SThinBox& o) {
    north = std::max(north, o.north);
    south = std::min(south, o.south);
    east = std::max(east, o.east);
    west = std::min(west, o.west);
  }
};

// Whether the segments a1-b1 and a2-b2 (latitude y, longitude x, in units,
// on one side of any wrap) meet; parallel segments never do.
bool ThinLinesMeet(double a1y, double a1x, double b1y, double b1x, double a2y, double a2x, double b2y, double b2x) {
  const double d1y = b1y - a1y, d1x = b1x - a1x, d2y = b2y - a2y, d2x = b2x - a2x;
  const double w = d1y * d2x - d1x * d2y;
  if (std::fabs(w) < 1) return false;
  const double ey = a2y - a1y, ex = a2x - a1x;
  const double t = (ey * d2x - ex * d2y) / w;
  const double u = (ey * d1x - ex * d1y) / w;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// CSegment::Crosses for segments whose boxes meet, of a chain within less
// than 180 degrees of longitude: no longitude is unwrapped there.
bool ThinSegmentsCross(const pvc::CGeoPos& a1, const pvc::CGeoPos& b1, const pvc::CGeoPos& a2,
                       const pvc::CGeoPos& b2) {
  if (a1 == a2 || a1 == b2 || b1 == a2 || b1 == b2) return true;
  return ThinLinesMeet(a1.lat, a1.lon, b1.lat, b1.lon, a2.lat, a2.lon, b2.lat, b2.lon);
}

// CChainRects over boxes, grown as boxes are appended; its levels keep
// their room from one chain to the next.
class CThinBoxRuns {
public:
  static constexpr size_t kRun = CEdgeSimplifier::CChainRects::kRun;

  void Clear() {
    m_count = 0;
    m_height = 1;
    for (std::vector<SThinBox>& level : m_levels) level.clear();
    if (m_levels.empty()) m_levels.emplace_back();
  }

  // The runs over the boxes, at once.
  void Build(const std::vector<SThinBox>& boxes) {
    Clear();
    m_count = boxes.size();
    std::vector<SThinBox>& runs = m_levels[0];
    for (size_t i = 0; i < m_count; i += kRun) {
      SThinBox box = boxes[i];
      for (size_t j = i + 1; j < std::min(m_count, i + kRun); ++j) box.Add(boxes[j]);
      runs.push_back(box);
    }
    while (m_levels[m_height - 1].size() > 1) {
      if (m_levels.size() == m_height) m_levels.emplace_back();
      const std::vector<SThinBox>& below = m_levels[m_height - 1];
      std::vector<SThinBox>& level = m_levels[m_height++];
      for (size_t i = 0; i < below.size(); i += 2) {
        level.push_back(below[i]);
        if (i + 1 < below.size()) level.back().Add(below[i + 1]);
      }
    }
  }

  void Append(const SThinBox& box) {
    size_t index = m_count++ / kRun;
    for (size_t level = 0;; ++level, index /= 2) {
      std::vector<SThinBox>& boxes = m_levels[level];
      if (index == boxes.size())
        boxes.push_back(box);
      else
        boxes[index].Add(box);
      if (level + 1 == m_height) {
        if (boxes.size() > 1) {
          SThinBox top = boxes[0];
          top.Add(boxes[1]);
          if (m_levels.size() == m_height) m_levels.emplace_back();
          m_levels[m_height++].push_back(top);
        }
        return;
      }
    }
  }

  // Whether test(i) holds for some index i outside skipFirst..skipLast
  // whose run's box meets the box (every box meeting it is among them).
  template <class Test>
  bool Any(const SThinBox& box, int64_t skipFirst, int64_t skipLast, Test test) const {
    if (m_count == 0) return false;
    // Depth first from the top: never more pending than two per level. Left
    // uninitialised: clearing it would cost more than most searches.
    struct {
      size_t level, index;
    } stack[128];
    size_t pending = 0;
    stack[pending++] = {m_height - 1, 0};
    while (pending != 0) {
      const auto [level, index] = stack[--pending];
      const size_t width = kRun << level;
      const int64_t first = static_cast<int64_t>(index * width);
      const int64_t last = static_cast<int64_t>(std::min(m_count, (index + 1) * width)) - 1;
      if ((first >= skipFirst && last <= skipLast) || !m_levels[level][index].Meets(box)) continue;
      if (level == 0) {
        for (int64_t i = first; i <= last; ++i)
          if ((i < skipFirst || i > skipLast) && test(static_cast<size_t>(i))) return true;
        continue;
      }
      const size_t child = 2 * index;
      if (child + 1 < m_levels[level - 1].size()) stack[pending++] = {level - 1, child + 1};
      stack[pending++] = {level - 1, child};
    }
    return false;
  }

private:
  size_t m_count = 0;
  size_t m_height = 1;
  std::vector<std::vector<SThinBox>> m_levels;
};

// For a position between a chord's ends: its offsets and squared length
// from the chord's first end, and its squared length from the last.
struct SThinOffsets {
  double lat, lon, fromFirst, fromLast;
};

struct SThinChord {
  int32_t first, second;
};

// What thinning a chain within 180 degrees of longitude works in, kept by
// each thread from one chain to the next.
struct SThinScratch {
  std::vector<SThinOffsets> offsets;
  std::vector<SThinBox> segments;
  CThinBoxRuns segmentRuns;
  std::vector<SThinChord> accepted;
  CThinBoxRuns acceptedRuns;
  // Chords to look at, with which of their positions' offsets are there.
  struct SPending {
    int32_t v, k;
    bool fromV, toK;
  };
  std::vector<SPending> pending;
  std::vector<int32_t> kept;
};

SThinScratch& ThinScratch() {
  return plat::thread::ThreadOwned<SThinScratch>();
}

const bool g_thinScratchPrimed = (plat::thread::AddThreadPrimer([] { ThinScratch(); }), true);

} // namespace

struct CEdgeSimplifier::SFarthest {
  int32_t index;
  double distance;
  bool complete; // every position v+1..k-1 looked at (none beyond the pole limit)
};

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
  return ThinLinesMeet(m_a.lat, static_cast<double>(UnwrapLongitude(m_a.lon, c)), m_b.lat,
                       static_cast<double>(UnwrapLongitude(m_b.lon, c)), other.m_a.lat,
                       static_cast<double>(UnwrapLongitude(other.m_a.lon, c)), other.m_b.lat,
                       static_cast<double>(UnwrapLongitude(other.m_b.lon, c)));
}

// ---------------------------------------------------------------- chain rectangles

CEdgeSimplifier::CChainRects::CChainRects(const std::vector<CSegment>& segments)
    : m_count(segments.size()), m_levels(1) {
  std::vector<pvc::CGeoRect>& runs = m_levels[0];
  runs.reserve((m_count + kRun - 1) / kRun);
  for (size_t i = 0; i < m_count; i += kRun) {
    pvc::CGeoRect rect = segments[i].m_rect;
    for (size_t j = i + 1; j < std::min(m_count, i + kRun); ++j) rect = rect.Union(segments[j].m_rect);
    runs.push_back(rect);
  }
  while (m_levels.back().size() > 1) {
    const std::vector<pvc::CGeoRect>& below = m_levels.back();
    std::vector<pvc::CGeoRect> level;
    level.reserve((below.size() + 1) / 2);
    for (size_t i = 0; i < below.size(); i += 2)
      level.push_back(i + 1 < below.size() ? below[i].Union(below[i + 1]) : below[i]);
    m_levels.push_back(std::move(level));
  }
}

void CEdgeSimplifier::CChainRects::Append(const pvc::CGeoRect& rect) {
  size_t index = m_count++ / kRun;
  for (size_t level = 0;; ++level, index /= 2) {
    std::vector<pvc::CGeoRect>& rects = m_levels[level];
    if (index == rects.size())
      rects.push_back(rect);
    else
      rects[index] = rects[index].Union(rect);
    if (level + 1 == m_levels.size()) {
      // The top has grown a second rectangle: a new top over both.
      if (rects.size() > 1) {
        const pvc::CGeoRect top = rects[0].Union(rects[1]);
        m_levels.push_back({top});
      }
      return;
    }
  }
}

// ---------------------------------------------------------------- simplifier

CEdgeSimplifier::CEdgeSimplifier(const pvc::CGeoPos& start, const std::vector<pvc::CGeoPos>& interior,
                                 const pvc::CGeoPos& end) {
  m_points.reserve(interior.size() + 2);
  m_points.push_back(start);
  m_points.insert(m_points.end(), interior.begin(), interior.end());
  m_points.push_back(end);
  // The union of the segments' rectangles. Within less than 180 degrees of
  // longitude every segment and every union of them takes the short way,
  // without the wrap: the union is the positions' extent.
  int32_t north = m_points[0].lat, south = north, east = m_points[0].lon, west = east;
  for (const pvc::CGeoPos& p : m_points) {
    north = std::max(north, p.lat);
    south = std::min(south, p.lat);
    east = std::max(east, p.lon);
    west = std::min(west, p.lon);
  }
  m_within180 = west >= -pvc::Units180 && east <= pvc::Units180 && int64_t{east} - west < pvc::Units180;
  if (m_within180)
    m_rect = pvc::CGeoRect(north, south, east, west);
  else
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

CEdgeSimplifier::SFarthest CEdgeSimplifier::FarthestAlong(int32_t v, int32_t k, bool fromV, bool toK) const {
  if (k <= v + 1) return {v, -1.0, true};
  SThinOffsets* const offsets = ThinScratch().offsets.data();
  double kLat = 0, kLon = 0;
  const double d = SquaredLength(m_points[v], m_points[k], kLat, kLon);
  int32_t best = v;
  double bestDistance = -1.0;
  // Below this the square of a cross product, divided by d, cannot come
  // out above bestDistance (with room for the roundings of the product).
  double below = -1.0;
  for (int32_t i = v + 1; i < k; ++i) {
    if (std::abs(m_points[i].lat) > kPoleLimit) return {i, 1e100, false};
    SThinOffsets& o = offsets[i];
    if (!fromV) o.fromFirst = SquaredLength(m_points[v], m_points[i], o.lat, o.lon);
    if (!toK) {
      double gLat = 0, gLon = 0;
      o.fromLast = SquaredLength(m_points[k], m_points[i], gLat, gLon);
    }
    const double a = o.fromFirst, g = o.fromLast;
    double distance = 0;
    if (a >= g + d)
      distance = g;
    else if (g >= a + d)
      distance = a;
    else {
      const double cross = o.lat * kLon - o.lon * kLat;
      const double square = cross * cross;
      if (square < below) continue;
      distance = square / d;
    }
    if (distance > bestDistance) {
      best = i;
      bestDistance = distance;
      const double product = bestDistance * d * (1.0 - 0x1p-50);
      below = product > 1e-290 ? product : -1.0;
    }
  }
  return {best, bestDistance, true};
}

std::pair<int32_t, double> CEdgeSimplifier::FarthestPoint(int32_t v, int32_t k) const {
  std::vector<SThinOffsets>& offsets = ThinScratch().offsets;
  if (offsets.size() < m_points.size()) offsets.resize(m_points.size());
  const SFarthest farthest = FarthestAlong(v, k, false, false);
  return {farthest.index, farthest.distance};
}

void CEdgeSimplifier::SelectPointsWithin180(std::vector<int32_t>& kept, double limit) {
  const int32_t n = static_cast<int32_t>(m_points.size());
  SThinScratch& scratch = ThinScratch();
  if (scratch.offsets.size() < m_points.size()) scratch.offsets.resize(m_points.size());
  std::vector<SThinBox>& segments = scratch.segments;
  segments.clear();
  std::vector<SThinChord>& accepted = scratch.accepted;
  accepted.clear();
  scratch.acceptedRuns.Clear();
  constexpr int64_t kSkipNone = -2;

  std::vector<SThinScratch::SPending>& pending = scratch.pending;
  pending.clear();
  const SFarthest first = FarthestAlong(0, n - 1, false, false);
  pending.push_back({first.index, n - 1, false, first.complete});
  pending.push_back({0, first.index, true, false});
  while (!pending.empty()) {
    const SThinScratch::SPending chord = pending.back();
    pending.pop_back();
    const int32_t v = chord.v, k = chord.k;
    if (k - v < 2) {
      kept.push_back(v);
      continue;
    }
    const SFarthest farthest = FarthestAlong(v, k, chord.fromV, chord.toK);
    bool accept = false;
    if (limit > farthest.distance) {
      if (segments.empty()) {
        for (int32_t i = 1; i < n; ++i) segments.push_back(SThinBox::Of(m_points[i - 1], m_points[i]));
        scratch.segmentRuns.Build(segments);
      }
      const pvc::CGeoPos& a = m_points[v];
      const pvc::CGeoPos& b = m_points[k];
      const SThinBox box = SThinBox::Of(a, b);
      // Segments v-1..k touch the chord at an end or are replaced by it.
      accept = !scratch.segmentRuns.Any(box, v - 1, k, [&](size_t i) {
        return segments[i].Meets(box) && ThinSegmentsCross(a, b, m_points[i], m_points[i + 1]);
      });
      accept = accept && !scratch.acceptedRuns.Any(box, kSkipNone, kSkipNone, [&](size_t i) {
        const SThinChord& c = accepted[i];
        return c.first != v && c.second != v && c.first != k && c.second != k &&
               SThinBox::Of(m_points[c.first], m_points[c.second]).Meets(box) &&
               ThinSegmentsCross(a, b, m_points[c.first], m_points[c.second]);
      });
      if (accept) {
        kept.push_back(v);
        accepted.push_back({v, k});
        scratch.acceptedRuns.Append(box);
      }
    }
    if (!accept) {
      const int32_t m = farthest.index;
      pending.push_back({m, k, false, farthest.complete});
      pending.push_back({v, m, true, false});
    }
  }
}

void CEdgeSimplifier::BuildSegments() {
  m_segments.clear();
  m_segments.reserve(m_points.size());
  for (size_t i = 1; i < m_points.size(); ++i)
    m_segments.emplace_back(static_cast<int32_t>(i - 1), static_cast<int32_t>(i), m_points[i - 1], m_points[i]);
}

void CEdgeSimplifier::BuildSegmentIndex() {
  if (m_segmentRects) return;
  BuildSegments();
  m_segmentRects = std::make_unique<CChainRects>(m_segments);
}

void CEdgeSimplifier::SelectPoints(std::vector<int32_t>& kept, const pvc::CDistance& tolerance) {
  if (!m_within180) {
    SelectPointsAnywhere(kept, tolerance);
    return;
  }
  kept.clear();
  if (m_points.size() < 3) return;
  const double t = tolerance.GetMetres() / 1852.0 / 60.0;
  SelectPointsWithin180(kept, t * t);
}

void CEdgeSimplifier::SelectPointsAnywhere(std::vector<int32_t>& kept, const pvc::CDistance& tolerance) {
  kept.clear();
  const int32_t n = static_cast<int32_t>(m_points.size());
  if (n < 3) return;
  const double t = tolerance.GetMetres() / 1852.0 / 60.0;
  const double limit = t * t;
  // A chain of at most one run of positions is tested against every
  // segment, with no rectangles; longer chains make them when the first
  // chord is tested.
  const bool everySegment = n <= static_cast<int32_t>(CChainRects::kRun);
  std::optional<CChainRects> acceptedRects;
  std::vector<CSegment> accepted;
  const auto anyOf = [&](const auto& segments, const CChainRects* rects, const pvc::CGeoRect& rect,
                         const auto& test) {
    if (rects != nullptr)
      return rects->Any(rect, [&](size_t i) {
        const CSegment& s = segments[i];
        return s.m_rect.Intersects(rect) && test(s);
      });
    for (const CSegment& s : segments)
      if (test(s)) return true;
    return false;
  };

  std::vector<std::pair<int32_t, int32_t>> stack;
  const int32_t first = FarthestPoint(0, n - 1).first;
  stack.emplace_back(first, n - 1);
  stack.emplace_back(0, first);
  while (!stack.empty()) {
    // Plain variables, not structured bindings: the lambdas below capture
    // them, which C++20 compilers before clang 16 refuse for bindings.
    const int32_t v = stack.back().first;
    const int32_t k = stack.back().second;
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
      } else if (!acceptedRects) {
        BuildSegmentIndex();
        acceptedRects.emplace();
      }
      // Crosses() itself refuses segments whose rectangles do not meet.
      accept = !anyOf(m_segments, everySegment ? nullptr : m_segmentRects.get(), chord.m_rect, [&](const CSegment& s) {
        const int32_t o = s.m_first;
        return (o < v - 1 || o > k) && chord.Crosses(s);
      });
      accept = accept && !anyOf(accepted, everySegment ? nullptr : &*acceptedRects, chord.m_rect,
                                [&](const CSegment& c) {
                                  return c.m_first != v && c.m_second != v && c.m_first != k && c.m_second != k &&
                                         chord.Crosses(c);
                                });
      if (accept) {
        kept.push_back(v);
        accepted.push_back(chord);
        if (!everySegment) acceptedRects->Append(chord.m_rect);
      }
    }
    if (!accept) {
      stack.emplace_back(m, k);
      stack.emplace_back(v, m);
    }
  }
}

std::vector<pvc::CGeoPos> CEdgeSimplifier::ThinnedInterior(const pvc::CDistance& tolerance) {
  std::vector<int32_t>& kept = ThinScratch().kept;
  SelectPoints(kept, tolerance);
  const size_t n = m_points.size();
  if (kept.size() == n) return std::vector<pvc::CGeoPos>(m_points.begin() + 1, m_points.end() - 1);
  // Simplify's positions without the ends: the kept ones, after the start
  // when it is not among them.
  const size_t from = !kept.empty() && kept.front() == 0 ? 1 : 0;
  std::vector<pvc::CGeoPos> interior;
  interior.reserve(kept.size() - from);
  for (size_t i = from; i < kept.size(); ++i) interior.push_back(m_points[static_cast<size_t>(kept[i])]);
  // The last kept one is the end itself when the end was kept.
  if (!kept.empty() && static_cast<size_t>(kept.back()) + 1 == n) interior.pop_back();
  return interior;
}

const std::vector<int32_t>& CEdgeSimplifier::KeptInterior(const pvc::CDistance& tolerance) {
  std::vector<int32_t>& kept = ThinScratch().kept;
  SelectPoints(kept, tolerance);
  // Positions 1..n-2 are the interior; the ends go.
  const int32_t last = static_cast<int32_t>(m_points.size()) - 2;
  size_t count = 0;
  for (const int32_t k : kept)
    if (k >= 1 && k <= last) kept[count++] = k - 1;
  kept.resize(count);
  return kept;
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
  m_segmentRects.reset();
  m_segments.clear();
}

std::vector<pvc::CGeoPos> CEdgeSimplifier::GetInternalPoints() const {
  if (m_points.size() < 2) return {};
  return std::vector<pvc::CGeoPos>(m_points.begin() + 1, m_points.end() - 1);
}

} // namespace s57
