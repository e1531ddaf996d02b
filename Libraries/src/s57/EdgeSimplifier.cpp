/*
 * Thins a chain of positions within a tolerance while keeping its two ends, by splitting at the
 * farthest point as Douglas-Peucker does. A chord replaces a stretch only if it also crosses
 * neither the original segments elsewhere in the chain nor the chords already accepted. Trees of
 * rectangles narrow those crossing tests on longer chains. Simplify replaces the positions with
 * the selected ones and drops the segments and their tree, which SelectPoints builds again when
 * needed.
 */
#include <s57/EdgeSimplifier.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <pvc/Angle.h>

namespace s57 {

namespace {

// Longitudes are in ten-millionths of a degree; a full turn exceeds int32_t, hence the 64-bit
// arithmetic.
constexpr int64_t kUnits360 = 3600000000LL;
constexpr int32_t kMinimumSpan = 4098;
constexpr int32_t kPoleLimit = 899000000;  // 89.9 degrees

} // namespace

// Moves lon by a full turn when it lies over 180 degrees from c, so that differences near the date
// line are short. With c at -179 degrees, 179 becomes -181. The result may leave the usual
// longitude range.
int64_t UnwrapLongitude(int64_t lon, int64_t c) {
  if (std::llabs(lon - c) > kUnits360 / 2) return c <= 0 ? lon - kUnits360 : lon + kUnits360;
  return lon;
}

// ---------------------------------------------------------------- segments

CEdgeSimplifier::CSegment::CSegment(int32_t first, int32_t second, const pvc::CGeoPos& a, const pvc::CGeoPos& b)
    : m_first(first), m_second(second), m_a(a), m_b(b), m_rect(pvc::CGeoRect::FromCorners(a, b)) {}

bool CEdgeSimplifier::CSegment::Crosses(const CSegment& other) const {
  if (!m_rect.Intersects(other.m_rect)) return false;
  // A shared end position counts as a crossing, so callers must leave out segments that
  // legitimately join.
  if (m_a == other.m_a || m_a == other.m_b || m_b == other.m_a || m_b == other.m_b) return true;
  // All four ends are unwrapped about one common centre; separate centres could put the segments a
  // full turn apart.
  const int64_t c = m_rect.Union(other.m_rect).Centre().lon;
  const double a1y = m_a.lat, a1x = static_cast<double>(UnwrapLongitude(m_a.lon, c));
  const double b1y = m_b.lat, b1x = static_cast<double>(UnwrapLongitude(m_b.lon, c));
  const double a2y = other.m_a.lat, a2x = static_cast<double>(UnwrapLongitude(other.m_a.lon, c));
  const double b2y = other.m_b.lat, b2x = static_cast<double>(UnwrapLongitude(other.m_b.lon, c));
  const double d1y = b1y - a1y, d1x = b1x - a1x, d2y = b2y - a2y, d2x = b2x - a2x;
  const double w = d1y * d2x - d1x * d2y;
  // The cross product w is near zero for parallel directions, and the divisions below need it
  // clear of zero.
  if (std::fabs(w) < 1) return false;
  const double ey = a2y - a1y, ex = a2x - a1x;
  const double t = (ey * d2x - ex * d2y) / w;
  const double u = (ey * d1x - ex * d1y) / w;
  // t and u are the fractions along this segment and the other where their lines meet. The bounds
  // are inclusive, so merely touching counts.
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// ---------------------------------------------------------------- chain rectangles

CEdgeSimplifier::CChainRects::CChainRects(const std::vector<CSegment>& segments)
    : m_count(segments.size()), m_levels(1) {
  // The lowest level has one rectangle per kRun consecutive segments, the last run possibly
  // shorter.
  std::vector<pvc::CGeoRect>& runs = m_levels[0];
  runs.reserve((m_count + kRun - 1) / kRun);
  for (size_t i = 0; i < m_count; i += kRun) {
    pvc::CGeoRect rect = segments[i].m_rect;
    for (size_t j = i + 1; j < std::min(m_count, i + kRun); ++j) rect = rect.Union(segments[j].m_rect);
    runs.push_back(rect);
  }
  // Each level joins the one below in pairs, an odd last rectangle going up unchanged: 5
  // rectangles give 3, then 2, then 1.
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
  // The old count selects the run, and halving it gives the parent on each level. The third run
  // has index 2, so it falls under rectangle 1 of the next level.
  size_t index = m_count++ / kRun;
  for (size_t level = 0;; ++level, index /= 2) {
    std::vector<pvc::CGeoRect>& rects = m_levels[level];
    // An index equal to the size opens a new rectangle; otherwise the existing one grows to cover
    // the addition.
    if (index == rects.size())
      rects.push_back(rect);
    else
      rects[index] = rects[index].Union(rect);
    if (level + 1 == m_levels.size()) {
      // The top has grown a second rectangle: a new top over both.
      if (rects.size() > 1) {
        // The union is taken before push_back, which may move the levels and invalidate rects.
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
  // The subtraction is done in 64 bits because a spread of 360 degrees would overflow int32_t.
  if (west >= -pvc::Units180 && east <= pvc::Units180 && int64_t{east} - west < pvc::Units180)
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
  // Longitude is widened towards zero, away from the date line.
  if (m_rect.WidthUnits() < static_cast<uint32_t>(kMinimumSpan)) {
    const pvc::CGeoPos c = m_rect.Centre();
    m_rect = m_rect.UnionPos(pvc::CGeoPos(c.lat, c.lon < 0 ? m_rect.lonW + kMinimumSpan : m_rect.lonE - kMinimumSpan));
  }
  // One scale serves the whole chain: a degree of longitude at latitude 60 counts as half a degree
  // of latitude.
  m_lonScale = pvc::DegCos(static_cast<double>(m_rect.Centre().lat) / pvc::UnitsPerDegree);
}

inline double CEdgeSimplifier::SquaredLength(const pvc::CGeoPos& a, const pvc::CGeoPos& b, double& dLat, double& dLon) const {
  dLat = (static_cast<double>(b.lat) - a.lat) / pvc::UnitsPerDegree;
  double lon = (static_cast<double>(b.lon) - a.lon) / pvc::UnitsPerDegree;
  // Takes the short way round: from 179 to -179 the difference is -358, which becomes 2.
  if (lon > 180.0) lon -= 360.0;
  if (lon < -180.0) lon += 360.0;
  dLon = lon * m_lonScale;
  return dLat * dLat + dLon * dLon;
}

// Returns the position between v and k farthest from their chord, with its squared distance in
// degrees of latitude. Ties keep the earliest; with nothing between, the distance is -1.
std::pair<int32_t, double> CEdgeSimplifier::FarthestPoint(int32_t v, int32_t k) const {
  if (k <= v + 1) return {v, -1.0};
  double kLat = 0, kLon = 0;
  const double d = SquaredLength(m_points[v], m_points[k], kLat, kLon);
  int32_t best = v;
  double bestDistance = -1.0;
  for (int32_t i = v + 1; i < k; ++i) {
    // Near a pole the flat longitude scale fails, so the huge distance forces a split here and the
    // position is kept.
    if (std::abs(m_points[i].lat) > kPoleLimit) return {i, 1e100};
    double iLat = 0, iLon = 0, gLat = 0, gLon = 0;
    const double a = SquaredLength(m_points[v], m_points[i], iLat, iLon);
    const double g = SquaredLength(m_points[k], m_points[i], gLat, gLon);
    double distance = 0;
    // When the angle at k, or in the next branch at v, is not acute, the nearest chord point is
    // that end. If both ends coincide, d is 0 and one of these branches is taken, so the division
    // below never sees zero.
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
  // The tree is reused until Simplify resets it along with the positions it describes.
  if (m_segmentRects) return;
  BuildSegments();
  m_segmentRects = std::make_unique<CChainRects>(m_segments);
}

// Fills kept with the start index of each resulting piece, in ascending order. The chain's last
// index is never among them, and fewer than three positions leave it empty.
void CEdgeSimplifier::SelectPoints(std::vector<int32_t>& kept, const pvc::CDistance& tolerance) {
  kept.clear();
  const int32_t n = static_cast<int32_t>(m_points.size());
  if (n < 3) return;
  // A minute of latitude is taken as 1852 metres, so 1852 metres gives 1/60 degree. The limit is
  // squared to match FarthestPoint.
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
  // The first split happens whatever the tolerance, so at least one interior position survives and
  // a closed chain cannot collapse onto its start.
  const int32_t first = FarthestPoint(0, n - 1).first;
  // The later part is pushed first so that the earlier is popped first, which keeps the indices
  // ascending.
  stack.emplace_back(first, n - 1);
  stack.emplace_back(0, first);
  while (!stack.empty()) {
    const auto [v, k] = stack.back();
    stack.pop_back();
    // An original segment needs no crossing test and is not added to accepted: later chords meet
    // it in m_segments.
    if (k - v < 2) {
      kept.push_back(v);
      continue;
    }
    const auto [m, s] = FarthestPoint(v, k);
    bool accept = false;
    // The comparison is strict, so a tolerance of zero accepts no chord and keeps every position.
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
        // Skips the segments the chord replaces and the neighbour at each end, which would count
        // as crossings through their shared position. A chord from 3 to 6 skips segments 2 to 6.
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
        // Must follow each push to accepted, because the tree finds chords by their index there.
        if (!everySegment) acceptedRects->Append(chord.m_rect);
      }
    }
    if (!accept) {
      // m lies strictly between v and k, so both parts are shorter and the loop ends.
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
    // Supplies the last position, which SelectPoints leaves out; three positions give kept 0 and
    // 1, and 2 is added here.
    if (kept.empty() || static_cast<size_t>(kept.back()) + 1 != n) points.push_back(m_points.back());
    m_points = std::move(points);
  }
  m_segmentRects.reset();
  m_segments.clear();
}

// Leaves out both ends, so a chain reduced to two positions gives an empty list.
std::vector<pvc::CGeoPos> CEdgeSimplifier::GetInternalPoints() const {
  if (m_points.size() < 2) return {};
  return std::vector<pvc::CGeoPos>(m_points.begin() + 1, m_points.end() - 1);
}

} // namespace s57
